// The tests' picture helper writes only into the folder PELVAR_SCREENSHOTS
// names, and the checks of what a window shows fail where text is cut off.
#include "Screenshot.h"
#include "ShownWhole.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace {

// PELVAR_SCREENSHOTS for the scope: a folder, or unset; the value before comes back.
class ScopedScreenshotFolder {
public:
    // The old state is read in the member initialisers, before the body changes the variable.
    explicit ScopedScreenshotFolder(const QString &folder)
        : m_had(qEnvironmentVariableIsSet("PELVAR_SCREENSHOTS")), m_before(qgetenv("PELVAR_SCREENSHOTS"))
    {
        // An empty folder removes the variable instead of setting it to an empty value.
        if (folder.isEmpty()) qunsetenv("PELVAR_SCREENSHOTS");
        else qputenv("PELVAR_SCREENSHOTS", folder.toUtf8());
    }
    // Runs also when a failed ASSERT leaves the test early, so the setting can't leak into the
    // next test.
    ~ScopedScreenshotFolder()
    {
        if (m_had) qputenv("PELVAR_SCREENSHOTS", m_before);
        else qunsetenv("PELVAR_SCREENSHOTS");
    }

private:
    // Needed beside the value because qgetenv gives an empty array both for an unset variable and
    // for one set to nothing.
    bool m_had;
    QByteArray m_before;
};

// Lists files only, sorted by name, so results compare with a fixed list. Subfolders are left out,
// and a missing folder gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(Screenshot, WritesOnlyIntoTheNamedFolderAndOnlyWhenItIsNamed)
{
    QTemporaryDir root;
    QLabel widget(QStringLiteral("Výroba"));
    // The size appears in the text file checked below, as 80x20.
    widget.resize(80, 20);
    QFile produced(root.filePath(QStringLiteral("tisk.pdf")));
    ASSERT_TRUE(produced.open(QIODevice::WriteOnly));
    produced.write("%PDF");
    // Closed before it is copied, so that its content is written out.
    produced.close();
    const QString shots = root.filePath(QStringLiteral("obrazky/nove")); // made when missing
    {
        // Lasts to the end of this block; the variable is put back before the folder is set below.
        ScopedScreenshotFolder unset{QString()};
        EXPECT_TRUE(ScreenshotDir().isEmpty());
        EXPECT_TRUE(ScreenshotPath(QStringLiteral("a.png")).isEmpty());
        SaveScreenshot(widget, QStringLiteral("okno"));
        KeepScreenshotCopy(produced.fileName(), QStringLiteral("tisk.pdf"));
        // Only the test's own input file is there: with no folder named, both helpers did nothing
        // and reported no failure.
        EXPECT_EQ(filesIn(root.path()), QStringList{QStringLiteral("tisk.pdf")});
        EXPECT_FALSE(QDir(shots).exists());
    }
    // Stays in force to the end of the test, apart from the inner block below, which puts this
    // folder back when it ends.
    ScopedScreenshotFolder set{shots};
    EXPECT_EQ(ScreenshotDir(), shots);
    SaveScreenshot(widget, QStringLiteral("okno"));
    KeepScreenshotCopy(produced.fileName(), QStringLiteral("kopie.pdf"));
    KeepScreenshotCopy(produced.fileName(), QStringLiteral("kopie.pdf")); // an older copy is replaced
    // One SaveScreenshot call gives two files, the picture and its text, while the copy keeps the
    // name it was given.
    EXPECT_EQ(filesIn(shots),
              (QStringList{QStringLiteral("kopie.pdf"), QStringLiteral("okno.png"), QStringLiteral("okno.tree.txt")}));
    // Loading the file proves that it holds a readable picture, not just that it exists.
    EXPECT_FALSE(QImage(shots + QStringLiteral("/okno.png")).isNull());
    // Beside the picture, what it shows as text.
    QFile tree(shots + QStringLiteral("/okno.tree.txt"));
    ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(tree.readAll()).startsWith(QStringLiteral("QLabel text=\"Výroba\" @0,0 80x20\n")));

    // A name that leaves the folder fails the test and writes nothing, with the folder set or not.
    for (const char *name : {"../ven", "/tmp/pelvar_ven", "podslozka/okno", "..", ""}) {
        // The macro takes the expected failure away from this test's result, and fails the test
        // itself if the call reports none or one without this text.
        EXPECT_NONFATAL_FAILURE(SaveScreenshot(widget, QString::fromUtf8(name)), "plain file name");
        EXPECT_NONFATAL_FAILURE(KeepScreenshotCopy(produced.fileName(), QString::fromUtf8(name)), "plain file name");
    }
    {
        // The name is refused even when nothing would be written, so a bad name shows up in runs
        // without the folder too.
        ScopedScreenshotFolder unset{QString()};
        EXPECT_NONFATAL_FAILURE(SaveScreenshot(widget, QStringLiteral("../ven")), "plain file name");
    }
    EXPECT_EQ(filesIn(shots),
              (QStringList{QStringLiteral("kopie.pdf"), QStringLiteral("okno.png"), QStringLiteral("okno.tree.txt")}));
    // The folder made for the pictures also lies under root, but filesIn skips directories, so the
    // input file is still the only entry.
    EXPECT_EQ(filesIn(root.path()), QStringList{QStringLiteral("tisk.pdf")});
}

// Each widget kind, wide enough and too narrow for its Czech text.
TEST(ShownWhole, TextThatDoesNotFitIsFound)
{
    // The factory takes the parent, so each case gets a new widget in a new window, and what names
    // the case in a failure message.
    struct Case {
        const char *what;
        std::function<QWidget *(QWidget *parent)> make;
    };
    const QString text = QStringLiteral("Přímo na tiskárnu s náhledem");
    const Case cases[] = {
        {"label", [&](QWidget *p) { return new QLabel(text, p); }},
        {"push button", [&](QWidget *p) { return new QPushButton(text, p); }},
        {"check box", [&](QWidget *p) { return new QCheckBox(text, p); }},
        {"line edit", [&](QWidget *p) { return new QLineEdit(text, p); }},
    };
    // Measured in the application's font, so the widths follow the font of the machine and no
    // pixel count is fixed.
    const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(text);
    for (const Case &c : cases) {
        QWidget window;
        // The widget ends at 10 + needed + 60, which leaves 130 pixels free on the right, so at
        // first nothing is cut by the window.
        window.resize(needed + 200, 100);
        QWidget *w = c.make(&window);
        w->setGeometry(10, 10, needed + 60, 30);
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(TextShownWhole(*w)) << c.what;
        // Half the measured width can't hold the text, whatever the kind of widget.
        w->resize(needed / 2, 30);
        EXPECT_FALSE(TextShownWhole(*w)) << c.what;
        // The full width comes back first, so the next failure can only come from the position.
        w->resize(needed + 60, 30);
        w->move(window.width() - 20, 10); // runs out of the window
        EXPECT_FALSE(TextShownWhole(*w)) << c.what;
        w->move(10, 10);
        // Size and position are good again here; being hidden is enough to fail.
        w->hide();
        EXPECT_FALSE(InsideWindow(*w)) << c.what;
    }

    QWidget window;
    auto *wrapped = new QLabel(text + QLatin1Char(' ') + text, &window);
    wrapped->setWordWrap(true);
    // The text is there twice, about 2 * needed wide, in a label a little over needed / 2 wide, so
    // it wraps onto four lines or more; 200 pixels leave room for them.
    wrapped->setGeometry(10, 10, needed / 2 + 10, 200);
    auto *button = new QPushButton(QStringLiteral("Uložit"), &window);
    button->setGeometry(10, 220, 100, 30);
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(TextShownWhole(*wrapped)) << "wrapped onto more lines";
    EXPECT_TRUE(CaptionsShownWhole(window));
    // Same width, but only one line high: wrapped text has to be checked for height too.
    wrapped->resize(needed / 2 + 10, QFontMetrics(wrapped->font()).height());
    EXPECT_FALSE(TextShownWhole(*wrapped)) << "one line of four";
    // The cut label is hidden so that the button, now 20 pixels wide, is the one caption left to
    // fail.
    wrapped->hide();
    button->resize(20, 30);
    // Kept as a result and not only as a bool, because its message must name the caption that is
    // cut.
    const ::testing::AssertionResult captions = CaptionsShownWhole(window);
    EXPECT_FALSE(captions);
    EXPECT_NE(std::string(captions.message()).find("Uložit"), std::string::npos) << captions.message();
}

TEST(ShownWhole, ATableColumnNeedsRoomForItsTitleAndEveryLineOfItsRows)
{
    // Declared before the view, so the view is destroyed first; setModel doesn't take ownership of
    // the model.
    QStandardItemModel model(2, 1);
    model.setHorizontalHeaderLabels({QStringLiteral("Název výrobny")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("MVE Žďár nad Sázavou")));
    // The line break in the value makes two lines even with word wrap off.
    model.setItem(1, 0, new QStandardItem(QStringLiteral("Dodávka\nSpotřeba")));
    QTableView view;
    view.setWordWrap(false);
    view.setModel(&model);
    view.resize(400, 300);
    view.setColumnWidth(0, 300);
    view.show();
    QApplication::processEvents();
    // Two lines and 4 spare pixels for row 1; column 0 is already 300 wide, so width isn't what is
    // tested here.
    view.setRowHeight(1, 2 * view.fontMetrics().lineSpacing() + 4);
    EXPECT_TRUE(ColumnShownWhole(view, 0));
    view.setRowHeight(1, view.fontMetrics().lineSpacing());
    EXPECT_FALSE(ColumnShownWhole(view, 0)) << "the second line is cut";
    // The height is put back so that the narrower column below is the only reason to fail.
    view.setRowHeight(1, 2 * view.fontMetrics().lineSpacing() + 4);
    view.setColumnWidth(0, view.fontMetrics().horizontalAdvance(QStringLiteral("Název výrobny")));
    EXPECT_FALSE(ColumnShownWhole(view, 0)) << "the values are wider than the title";
    // The model has one column, so index 1 is out of range and gives a failed result.
    EXPECT_FALSE(ColumnShownWhole(view, 1)) << "no such column";

    // Wrapped, a long value needs the height of its lines instead.
    view.setWordWrap(true);
    // Wide enough for the first three words, so the last one wraps onto a second line. Row 1 keeps
    // its two-line height from above.
    view.setColumnWidth(0, view.fontMetrics().horizontalAdvance(QStringLiteral("MVE Žďár nad")) + 10);
    view.setRowHeight(0, 2 * view.fontMetrics().lineSpacing() + 4);
    EXPECT_TRUE(ColumnShownWhole(view, 0));
    // One line and 2 pixels is less than the two lines that row 0 now needs.
    view.setRowHeight(0, view.fontMetrics().lineSpacing() + 2);
    EXPECT_FALSE(ColumnShownWhole(view, 0)) << "its second line is cut";
}
