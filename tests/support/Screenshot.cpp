/*
 * Each save starts by asking for a target path and returns at once when that path is empty, so a
 * missing folder setting and a refused name leave by the same exit. The name is checked before the
 * folder is looked up. Failures are recorded as non-fatal googletest failures, so the calling test
 * runs on.
 */
#include "Screenshot.h"

#include "WidgetTreeDump.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Checked on every run, with the folder or without, so that a name reaching
// out of the folder shows before anyone sets it.
bool screenshotNameIsPlain(const QString &name)
{
    // The backslash is refused on every platform, though only some treat it as a separator.
    const bool plain = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
                       !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    if (!plain) ADD_FAILURE() << "a screenshot is named by a plain file name, not \"" << name.toStdString() << '"';
    return plain;
}

// The path of "<name>.png" in the folder.
QString pngPath(const QString &name)
{
    // The bare name is checked before the extension is added: an empty name would become ".png"
    // and pass the check in ScreenshotPath.
    return screenshotNameIsPlain(name) ? ScreenshotPath(name + QStringLiteral(".png")) : QString();
}

} // namespace

QString ScreenshotDir()
{
    const QString dir = qEnvironmentVariable("PELVAR_SCREENSHOTS");
    if (dir.isEmpty()) return {};
    if (!QDir().mkpath(dir)) {
        ADD_FAILURE() << "cannot make the screenshot folder " << dir.toStdString();
        return {};
    }
    // A relative folder is resolved against the working directory at the time of the call.
    return QDir(dir).absolutePath();
}

QString ScreenshotPath(const QString &fileName)
{
    if (!screenshotNameIsPlain(fileName)) return {};
    const QString dir = ScreenshotDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + fileName;
}

void SaveScreenshot(QWidget &widget, const QString &name)
{
    const QString path = pngPath(name);
    if (path.isEmpty()) return;
    EXPECT_TRUE(widget.grab().save(path, "PNG")) << path.toStdString();
    // Beside the picture its widgets as text, to compare two builds of a window.
    QFile tree(path.chopped(4) + QStringLiteral(".tree.txt"));
    EXPECT_TRUE(tree.open(QIODevice::WriteOnly | QIODevice::Truncate)) << tree.fileName().toStdString();
    // The last four characters, ".png", are cut from the path: "main.png" gets its text in
    // "main.tree.txt".
    tree.write((WidgetTreeText(widget) + QStringLiteral("tab order: ") +
                TabOrderNames(widget).join(QStringLiteral(", ")) + QLatin1Char('\n'))
                   .toUtf8());
}

void SavePdfScreenshot(const QString &pdf, const QString &name)
{
    const QString path = pngPath(name);
    if (path.isEmpty()) return;
    // pdftoppm adds ".png" to the root it is given.
    const int rc = QProcess::execute(QStringLiteral("pdftoppm"),
                                     {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                      QStringLiteral("-singlefile"), pdf, path.chopped(4)});
    // QProcess::execute gives a negative code when the program cannot start or crashes, so a
    // missing pdftoppm fails here too.
    EXPECT_EQ(rc, 0) << "pdftoppm " << pdf.toStdString();
}

void KeepScreenshotCopy(const QString &file, const QString &fileName)
{
    const QString path = ScreenshotPath(fileName);
    if (path.isEmpty()) return;
    // QFile::copy never overwrites, so the copy of an earlier run has to go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(file, path)) << file.toStdString() << " -> " << path.toStdString();
}

QString ScreenshotTestName()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // There is no current test outside a running one, for example in global set-up.
    if (!test) return QStringLiteral("test");
    QString name = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('_') + QString::fromUtf8(test->name());
    // Parameterised tests carry slashes, which the name check would refuse: "Sizes/GridTest" and
    // "Fits/0" become "Sizes_GridTest_Fits_0".
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}
