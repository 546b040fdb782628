// The tests' picture helper writes only into the folder PELVAR_SCREENSHOTS
// names.
#include "Screenshot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// PELVAR_SCREENSHOTS for the scope: a folder, or unset; the value before comes back.
class ScopedScreenshotFolder {
public:
    explicit ScopedScreenshotFolder(const QString &folder)
        : m_had(qEnvironmentVariableIsSet("PELVAR_SCREENSHOTS")), m_before(qgetenv("PELVAR_SCREENSHOTS"))
    {
        if (folder.isEmpty()) qunsetenv("PELVAR_SCREENSHOTS");
        else qputenv("PELVAR_SCREENSHOTS", folder.toUtf8());
    }
    ~ScopedScreenshotFolder()
    {
        if (m_had) qputenv("PELVAR_SCREENSHOTS", m_before);
        else qunsetenv("PELVAR_SCREENSHOTS");
    }

private:
    bool m_had;
    QByteArray m_before;
};

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(Screenshot, WritesOnlyIntoTheNamedFolderAndOnlyWhenItIsNamed)
{
    QTemporaryDir root;
    QLabel widget(QStringLiteral("Výroba"));
    widget.resize(80, 20);
    QFile produced(root.filePath(QStringLiteral("tisk.pdf")));
    ASSERT_TRUE(produced.open(QIODevice::WriteOnly));
    produced.write("%PDF");
    produced.close();
    const QString shots = root.filePath(QStringLiteral("obrazky/nove")); // made when missing
    {
        ScopedScreenshotFolder unset{QString()};
        EXPECT_TRUE(ScreenshotDir().isEmpty());
        EXPECT_TRUE(ScreenshotPath(QStringLiteral("a.png")).isEmpty());
        SaveScreenshot(widget, QStringLiteral("okno"));
        KeepScreenshotCopy(produced.fileName(), QStringLiteral("tisk.pdf"));
        EXPECT_EQ(filesIn(root.path()), QStringList{QStringLiteral("tisk.pdf")});
        EXPECT_FALSE(QDir(shots).exists());
    }
    ScopedScreenshotFolder set{shots};
    EXPECT_EQ(ScreenshotDir(), shots);
    SaveScreenshot(widget, QStringLiteral("okno"));
    KeepScreenshotCopy(produced.fileName(), QStringLiteral("kopie.pdf"));
    KeepScreenshotCopy(produced.fileName(), QStringLiteral("kopie.pdf")); // an older copy is replaced
    EXPECT_EQ(filesIn(shots), (QStringList{QStringLiteral("kopie.pdf"), QStringLiteral("okno.png")}));
    EXPECT_FALSE(QImage(shots + QStringLiteral("/okno.png")).isNull());

    // A name that leaves the folder fails the test and writes nothing, with the folder set or not.
    for (const char *name : {"../ven", "/tmp/pelvar_ven", "podslozka/okno", "..", ""}) {
        EXPECT_NONFATAL_FAILURE(SaveScreenshot(widget, QString::fromUtf8(name)), "plain file name");
        EXPECT_NONFATAL_FAILURE(KeepScreenshotCopy(produced.fileName(), QString::fromUtf8(name)), "plain file name");
    }
    {
        ScopedScreenshotFolder unset{QString()};
        EXPECT_NONFATAL_FAILURE(SaveScreenshot(widget, QStringLiteral("../ven")), "plain file name");
    }
    EXPECT_EQ(filesIn(shots), (QStringList{QStringLiteral("kopie.pdf"), QStringLiteral("okno.png")}));
    EXPECT_EQ(filesIn(root.path()), QStringList{QStringLiteral("tisk.pdf")});
}
