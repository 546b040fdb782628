/*
 * Drives IniFile against real files and compares both what it returns and the exact bytes it
 * leaves on disk. A typical test puts bytes at one path in a temporary folder, opens an IniFile on
 * it, reads or writes, and then compares content() or the answer of a fresh object. Other tests
 * cover files that cannot be read, written or moved, and files whose encoding is in doubt. There
 * SetAsideUnreadableIniFile moves the file, converts it or takes it into memory, and
 * ForgetIniFilesInMemory has to clear that shared state before the next case.
 */
#include "DateTime.h"
#include "IniFile.h"
#include "LockedPaths.h"
#include "SmallDisk.h"
#include "FileBytes.h"
#include "FolderEntries.h"

#include "Exception.h"
#include "Win1250.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

// Readable failure messages.
void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << QString::fromUtf8(bytes.toPercentEncoding(" =[];,.%$\"'")).toStdString() << '"';
}
// Both overloads stand in the global namespace because GoogleTest finds PrintTo by the argument's
// type, and the Qt types live there; inside the unnamed namespace below they would not be found.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("test.ini"));

    void put(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file gives a marker text, so that a comparison with an empty file cannot pass by
    // mistake.
    QByteArray content() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Inode and modification time tell whether the file was replaced or written. If stat fails,
    // the zeroed structure is returned.
    struct stat stamp() const
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st;
    }
};

// The lines exercise the reading rules: padding around names and values, a closing backslash,
// paired and unpaired quotes, a second "=", a commented key, a line without "=", and a section
// name repeated in another case.
const char *const kSample =
    "; settings written by hand\n"
    "TopKey = top value\n"
    "[Main]\n"
    "  Name = Value with spaces  \n"
    "Percent=100%\n"
    "Path=C:\\Pelvar\\ini\\\n"
    "List=a,b,,c\n"
    "Quoted=\"quoted value\"\n"
    "Single='single'\n"
    "Inner=a \"b\" c\n"
    "Unmatched=\"abc\n"
    "Empty=\n"
    "Equals=a=b\n"
    ";Commented=x\n"
    "NoEquals\n"
    "[ spaced ]\n"
    "k=v\n"
    "[main]\n"
    "Name=second section of the same name\n";

TEST_F(IniFileTest, ReadsWindowsSemantics)
{
    put(kSample);
    const IniFile ini(path);
    struct Case {
        const char *section, *key, *expected;
    };
    // Values lose their outer blanks and one matching pair of quotes, but a lone opening quote
    // stays, and so do quotes inside the text. Only the first "=" splits a line, so "Equals=a=b"
    // reads "a=b". Of [Main] and [main] the first one answers, which gives "Value with spaces".
    const Case cases[] = {
        {"", "TopKey", "top value"},
        {"MAIN", "name", "Value with spaces"},
        {"main", "Percent", "100%"},
        {"Main", "Path", "C:\\Pelvar\\ini\\"},
        {"Main", "List", "a,b,,c"},
        {"Main", "Quoted", "quoted value"},
        {"Main", "Single", "single"},
        {"Main", "Inner", "a \"b\" c"},
        {"Main", "Unmatched", "\"abc"},
        {"Main", "Empty", ""},
        {"Main", "Equals", "a=b"},
        {"Main", ";Commented", "<default>"},
        {"Main", "NoEquals", "<default>"},
        {"spaced", "K", "v"},
        {" spaced ", "k", "v"},
        {"Main", "Missing", "<default>"},
        {"Missing", "Name", "<default>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;

    // Keys come in file order and with the case on disk; the commented line and the line without
    // "=" are no keys, and Name is listed once although [main] repeats it.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("MAIN")),
              QStringList({"Name", "Percent", "Path", "List", "Quoted", "Single", "Inner", "Unmatched", "Empty", "Equals"}));
    EXPECT_EQ(ini.ReadSections(), QStringList({"", "Main", "spaced"}));
    // Skips Name, Percent, Path and List, indexes 0 to 3, and checks the next three, whose quotes
    // are treated as in ReadString.
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("main")).mid(4, 3),
              QStringList({"Quoted=quoted value", "Single=single", "Inner=a \"b\" c"}));
    EXPECT_TRUE(ini.SectionExists(QString()));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("SPACED")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Missing")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("main"), QStringLiteral("EMPTY")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("main"), QStringLiteral("NoEquals")));
}

TEST_F(IniFileTest, SectionWithoutKeysDoesNotExist)
{
    // A comment does not make a section exist, yet the header alone is enough for ReadSections to
    // list it.
    put("[Bare]\n; only a comment\n[Full]\nk=1\n");
    const IniFile ini(path);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Bare")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Full")));
    EXPECT_EQ(ini.ReadSections(), QStringList({"Bare", "Full"}));
}

TEST_F(IniFileTest, WritesValuesVerbatimAndReadsThemBack)
{
    // Quotes are written as given and stripped only on reading, so a quoted value does not come
    // back the same. Outer blanks go before writing, and a line break becomes one blank, "\r\n"
    // too: left in, it would end the value and start a stray line.
    const struct {
        const char *value, *onDisk, *readBack;
    } cases[] = {
        {"100%", "100%", "100%"},
        {"C:\\data\\", "C:\\data\\", "C:\\data\\"},
        {"a,b;c", "a,b;c", "a,b;c"},
        {"%s=%d", "%s=%d", "%s=%d"},
        {"\"quoted\"", "\"quoted\"", "quoted"},
        {"  padded  ", "padded", "padded"},
        {"two\r\nlines\nhere", "two lines here", "two lines here"},
        {"Příliš žluťoučký kůň", "Příliš žluťoučký kůň", "Příliš žluťoučký kůň"},
    };
    {
        IniFile ini(path);
        int i = 0;
        for (const auto &c : cases) ini.WriteString(QStringLiteral("S"), QStringLiteral("K%1").arg(i++), QString::fromUtf8(c.value));
    }
    const QByteArray disk = content();
    const IniFile ini(path);
    int i = 0;
    for (const auto &c : cases) {
        EXPECT_TRUE(disk.contains("K" + QByteArray::number(i) + "=" + QByteArray(c.onDisk) + "\n")) << c.value;
        EXPECT_EQ(ini.ReadString(QStringLiteral("s"), QStringLiteral("k%1").arg(i++), QString()), QString::fromUtf8(c.readBack));
    }
}

TEST_F(IniFileTest, EditsKeepTheLayoutAndTheCaseOnDisk)
{
    put("; comment\n[Main]\nName = 1\nOther=x\n\n[Second]\nk=v\n");
    IniFile ini(path);
    ini.WriteString(QStringLiteral("MAIN"), QStringLiteral("NAME"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("main"), QStringLiteral("Added"), QStringLiteral("3"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("4"));
    ini.WriteString(QString(), QStringLiteral("Top"), QStringLiteral("5"));
    // Name keeps its case but loses the blanks around "=", as the whole line is rewritten. Added
    // goes after the last key, above the blank line that closes [Main]; Top goes above the first
    // header; [New] is appended after a blank line of its own.
    EXPECT_EQ(content(), QByteArray("; comment\nTop=5\n[Main]\nName=2\nOther=x\nAdded=3\n\n[Second]\nk=v\n\n[New]\nKey=4\n"));

    ini.DeleteKey(QStringLiteral("MAIN"), QStringLiteral("other"));
    ini.EraseSection(QStringLiteral("second"));
    // Erasing [Second] takes one blank line along, so one blank line and not two separates [Main]
    // from [New].
    EXPECT_EQ(content(), QByteArray("; comment\nTop=5\n[Main]\nName=2\nAdded=3\n\n[New]\nKey=4\n"));
    EXPECT_EQ(IniFile(path).ReadString(QString(), QStringLiteral("top"), QString()), QStringLiteral("5"));
}

TEST_F(IniFileTest, EraseSectionRemovesEveryCopy)
{
    put("[A]\nk=1\n[B]\nk=2\n[a]\nk=3\n");
    IniFile ini(path);
    ini.EraseSection(QStringLiteral("A"));
    // Both [A] and [a] go: removing just the first match would let the second answer for the same
    // name afterwards.
    EXPECT_EQ(content(), QByteArray("[B]\nk=2\n"));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("a")));
    ini.WriteString(QString(), QStringLiteral("Top"), QStringLiteral("1"));
    EXPECT_EQ(content(), QByteArray("Top=1\n[B]\nk=2\n"));
}

TEST_F(IniFileTest, NoWriteWhenNothingChanges)
{
    put("[Main]\nName=Value\nNumber=5\nFlag=1\n");
    const struct stat before = stamp();
    IniFile ini(path);
    // Each of these calls leaves the content equal: names match without regard to case, " Value "
    // is trimmed before it is compared, 5 and true are written as "5" and "1", and there is
    // nothing to delete or erase.
    ini.WriteString(QStringLiteral("main"), QStringLiteral("NAME"), QStringLiteral("Value"));
    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Name"), QStringLiteral(" Value "));
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Number"), 5);
    ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Flag"), true);
    ini.DeleteKey(QStringLiteral("Main"), QStringLiteral("Missing"));
    ini.DeleteKey(QStringLiteral("Missing"), QStringLiteral("Name"));
    ini.EraseSection(QStringLiteral("Missing"));
    const struct stat after = stamp();
    // The inode shows a replaced file, the modification time one written in place; both must be
    // unchanged.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);

    ini.WriteString(QStringLiteral("Main"), QStringLiteral("Name"), QStringLiteral("value")); // case of a value matters
    // A real change puts a new file in place of the old one, hence another inode; this also proves
    // that the check above can fail.
    EXPECT_NE(stamp().st_ino, before.st_ino);
}

TEST_F(IniFileTest, MissingFileIsNotCreatedByReadsOrNoOps)
{
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("K"));
    ini.EraseSection(QStringLiteral("S"));
    EXPECT_FALSE(QFile::exists(path));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_EQ(content(), QByteArray("[S]\nK=v\n"));
    // Hidden files are listed as well, since a temporary could have a name starting with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"test.ini"})); // no temporary left
}

TEST_F(IniFileTest, WritesAreSeenByOtherObjectsAndNotLost)
{
    IniFile first(path);
    IniFile second(path);
    first.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("A"), QString()), QStringLiteral("1"));
    EXPECT_EQ(second.ReadString(QStringLiteral("S"), QStringLiteral("A"), QString()), QStringLiteral("1"));
    second.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
    // This object must take in B before it writes: saving its own earlier view, with A alone,
    // would drop the line that the second one added.
    first.WriteString(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("3"));
    EXPECT_EQ(content(), QByteArray("[S]\nA=1\nB=2\nC=3\n"));
}

TEST_F(IniFileTest, ReadsWindows1250AndWritesUtf8)
{
    // Two more things are shown here: "UŽIVATEL" finds "Uživatel", so case is folded for letters
    // outside ASCII too, and the added line ends in "\r\n" like the others.
    put(ToWin1250(QStringLiteral("[Uživatel]\r\nJméno=Příliš žluťoučký kůň\r\n")));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("UŽIVATEL"), QStringLiteral("jméno"), QString()), QStringLiteral("Příliš žluťoučký kůň"));
    ini.WriteString(QStringLiteral("Uživatel"), QStringLiteral("Obec"), QStringLiteral("Čáslav"));
    EXPECT_EQ(content(), QStringLiteral("[Uživatel]\r\nJméno=Příliš žluťoučký kůň\r\nObec=Čáslav\r\n").toUtf8());
}

TEST_F(IniFileTest, KeepsUtf8Bom)
{
    // The three bytes of the mark must not become part of the first line, or "[S]" would not be
    // seen as a header. 0xC4 0x8D is "č" and 0xC5 0x99 is "ř" in UTF-8, and the mark is still
    // there after the write.
    put("\xEF\xBB\xBF[S]\nk=\xC4\x8D\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), QStringList({"S"}));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("č"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("ř"));
    EXPECT_EQ(content(), QByteArray("\xEF\xBB\xBF[S]\nk=\xC5\x99\n"));
}

TEST_F(IniFileTest, IntegersAndBooleansAsDelphiReadsThem)
{
    // Hexadecimal may start with "$", "0x" or "x" and covers 32 bits, so "$FFFFFFFF" wraps to -1,
    // while "$100000000" needs 33 bits and gives the default. Decimal must fit an int: 2147483647
    // passes, 2147483648 does not. The lowest int is spelled -2147483647 - 1 because 2147483648
    // does not fit an int literal.
    const struct {
        const char *text;
        int value; // 99 = the default
    } cases[] = {
        {"12", 12}, {"-7", -7}, {"+3", 3}, {" 42 ", 42}, {"\"7\"", 7}, {"$FF", 255}, {"0x1f", 31}, {"x10", 16},
        {"$FFFFFFFF", -1}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", 99},
        {"$100000000", 99}, {"12a", 99}, {"1.5", 99}, {"", 99}, {"abc", 99}, {"0x", 99}, {"$", 99}, {"-", 99},
    };
    {
        IniFile ini(path);
        int i = 0;
        for (const auto &c : cases) ini.WriteString(QStringLiteral("N"), QStringLiteral("K%1").arg(i++), QString::fromUtf8(c.text));
    }
    const IniFile ini(path);
    int i = 0;
    for (const auto &c : cases) EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("K%1").arg(i++), 99), c.value) << c.text;

    IniFile rw(path);
    rw.WriteInteger(QStringLiteral("B"), QStringLiteral("Int"), -5);
    rw.WriteBool(QStringLiteral("B"), QStringLiteral("Yes"), true);
    rw.WriteBool(QStringLiteral("B"), QStringLiteral("No"), false);
    rw.WriteString(QStringLiteral("B"), QStringLiteral("Word"), QStringLiteral("True"));
    rw.WriteString(QStringLiteral("B"), QStringLiteral("Minus"), QStringLiteral("-1"));
    EXPECT_EQ(rw.ReadSectionValues(QStringLiteral("B")), QStringList({"Int=-5", "Yes=1", "No=0", "Word=True", "Minus=-1"}));
    EXPECT_TRUE(rw.ReadBool(QStringLiteral("B"), QStringLiteral("Yes"), false));
    EXPECT_FALSE(rw.ReadBool(QStringLiteral("B"), QStringLiteral("No"), true));
    // ReadBool goes through the number: -1 is not zero, so it is true, while "True" is no number
    // and yields whichever default the call passes.
    EXPECT_TRUE(rw.ReadBool(QStringLiteral("B"), QStringLiteral("Minus"), false));
    EXPECT_TRUE(rw.ReadBool(QStringLiteral("B"), QStringLiteral("Word"), true)); // not a number: the default
    EXPECT_FALSE(rw.ReadBool(QStringLiteral("B"), QStringLiteral("Word"), false));
    EXPECT_TRUE(rw.ReadBool(QStringLiteral("B"), QStringLiteral("Missing"), true));
}

TEST_F(IniFileTest, UnwritableFileRaisesAndChangesNothing)
{
    // The first path has no folder to hold the file, the second lies in /proc, where not even root
    // can create files.
    const QString paths[] = {
        dir.filePath(QStringLiteral("missing/test.ini")),
        QStringLiteral("/proc/pelvar-test.ini"),
    };
    for (const QString &p : paths) {
        IniFile ini(p);
        try {
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            ADD_FAILURE() << "no error for " << p.toStdString();
        } catch (const EIniFileError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Do souboru nastavení \"%1\" nelze zapisovat.").arg(p)))
                << e.message().toStdString();
        }
        // The failed write must not linger in the object: K reads the default, not "v".
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    }
}

// A disk too small for the settings written: the file stays as it was, the
// error says why, and what the object reads is what the file holds.
TEST_F(IniFileTest, AFullDiskKeepsTheSettingsFileAsItWas)
{
    SmallDisk disk(16 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString file = disk.path() + QStringLiteral("PelvarApp.ini");
    // These 9 + 9 + 6000 + 1 = 6,019 bytes fit. The write below adds "Dlouhy=", 13,000 letters and
    // a line end, 13,008 bytes, and the resulting 19,027 exceed 16 * 1024 = 16,384, so the new
    // content would not fit even on an empty disk.
    const QByteArray earlier = "[Pelvar]\nPoznamka=" + QByteArray(6000, 'a') + "\n";
    ASSERT_TRUE(WriteFileBytes(file, earlier));
    IniFile ini(file);
    try {
        ini.WriteString(QStringLiteral("Pelvar"), QStringLiteral("Dlouhy"), QString(13000, QLatin1Char('b')));
        ADD_FAILURE() << "settings written on a full disk";
    } catch (const EIniFileError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("není dost místa"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(disk.path())) << e.message().toStdString();
    }
    EXPECT_EQ(FileBytes(file), earlier);
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PelvarApp.ini")});
    EXPECT_EQ(ini.ReadString(QStringLiteral("Pelvar"), QStringLiteral("Dlouhy"), QStringLiteral("-")), QStringLiteral("-"));
}

TEST_F(IniFileTest, ReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    put("[S]\nK=old\n");
    IniFile ini(path);
    // The file keeps its own write permission; only the folder loses it, so no other file can be
    // created in it or renamed over the old one. The mode is put back before the checks, so that
    // the temporary folder can be removed at the end.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new")), EInOutError);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("old"));
    EXPECT_EQ(content(), QByteArray("[S]\nK=old\n"));
}

// A file that cannot be read reads as empty and is never written over: the
// error names it in Czech, the system's reason follows.
TEST_F(IniFileTest, UnreadableFileIsNotOverwritten)
{
    struct Case {
        const char *what;
        std::function<bool()> makeUnreadable; // false: cannot be made here
        std::function<void()> undo;
        QByteArray left = "[S]\nK=old\n"; // the file after the undo
    };
    // The length is given because the array holds a zero byte, at which the plain constructor
    // would stop: 10 bytes of text and 4 more.
    const QByteArray binary("[S]\nK=old\n\0\x01\x02\xff", 14);
    // Neither 0x81 nor 0x98 is assigned a character in Windows-1250, and 0x81 cannot start a
    // character in UTF-8.
    const QByteArray unknownBytes("[S]\nK=old\x81\x98\n");
    // Mode 0200 allows writing but not reading, so a write that ignored the failed read would go
    // through and lose the old settings. put returns nothing, hence the comma operator that makes
    // the lambdas yield true.
    const Case cases[] = {
        {"no read permission",
         [this] { return ::geteuid() != 0 && ::chmod(QFile::encodeName(path).constData(), 0200) == 0; },
         [this] { ::chmod(QFile::encodeName(path).constData(), 0600); }},
        {"a folder in the file's place",
         [this] { return QFile::remove(path) && QDir().mkdir(path); },
         [this] { QDir().rmdir(path); }},
        {"bytes that are no text", [&] { return put(binary), true; }, [] {}, binary},
        {"bytes neither UTF-8 nor Windows-1250", [&] { return put(unknownBytes), true; }, [] {}, unknownBytes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put("[S]\nK=old\n");
        if (!c.makeUnreadable()) continue;
        {
            IniFile ini(path);
            EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
            try {
                ini.WriteString(QStringLiteral("S"), QStringLiteral("Other"), QStringLiteral("v"));
                ADD_FAILURE() << "written";
            } catch (const EIniFileError &e) {
                EXPECT_TRUE(e.message().startsWith(
                    QStringLiteral("Soubor nastavení \"%1\" nelze přečíst, proto do něj nelze ani zapisovat.\r\n\r\n")
                        .arg(path)))
                    << e.message().toStdString();
            }
        }
        // Must run before the comparison, which has to open the file itself. rmdir removes only an
        // empty folder, so the last check also notices anything written inside it.
        c.undo();
        if (QFileInfo(path).isFile()) EXPECT_EQ(content(), c.left);
        else EXPECT_FALSE(QFileInfo::exists(path));
    }
}

// A settings file that cannot be read goes aside under a name of its own,
// as it is; a readable or missing one stays where it is.
TEST_F(IniFileTest, AnUnreadableFileIsSetAsideAsItIs)
{
    const QByteArray binary("K=\0\x01", 4);
    put(binary);
    const IniFileSetAside aside = SetAsideUnreadableIniFile(path);
    EXPECT_EQ(aside.reason, QStringLiteral("obsahuje znaky, které v textovém souboru nejsou"));
    // \Q and \E make the path literal in the pattern, its dots included, so that only the suffix
    // is matched by form.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\Q%1\\E\\.poskozeny-\\d{4}-\\d{2}-\\d{2}-\\d{4}$").arg(path))
                    .match(aside.keptAs)
                    .hasMatch())
        << aside.keptAs.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    QFile kept(aside.keptAs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), binary);

    // A folder goes aside too, under the next free name; a text written as Windows-1250 is a setting.
    ASSERT_TRUE(QDir().mkdir(path));
    const IniFileSetAside folder = SetAsideUnreadableIniFile(path);
    EXPECT_EQ(folder.reason, QStringLiteral("na jeho místě je složka"));
    // The first name is already taken by the file set aside above, so "-2" is added to it.
    EXPECT_EQ(folder.keptAs, aside.keptAs + QStringLiteral("-2"));
    EXPECT_TRUE(QFileInfo(folder.keptAs).isDir());
    EXPECT_TRUE(SetAsideUnreadableIniFile(path).keptAs.isEmpty());
    // 0xF8, 0xED and 0x9A are "ř", "í" and "š" in Windows-1250. ISO-8859-2 has a control code at
    // 0x9A, which leaves a single sensible reading.
    put("[S]\nK=P\xf8\xedli\x9a\n");
    EXPECT_EQ(SetAsideUnreadableIniFile(path).keptAs, QString());
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("Příliš"));
}

// A text that is not UTF-8 is read as Windows-1250; where ISO-8859-2 would
// read its letters otherwise (a file written elsewhere), the reading is in
// doubt, and the file is never written over before its original was kept.
TEST_F(IniFileTest, AFileReadInDoubtIsKeptBeforeItIsWrittenInUtf8)
{
    const QString text = QStringLiteral("[Uživatel]\r\nJméno=Příliš žluťoučký kůň\r\n");
    QStringEncoder latin2("ISO-8859-2");
    const QByteArray iso = latin2.encode(text);
    ASSERT_FALSE(latin2.hasError());
    struct Case {
        const char *what;
        QByteArray bytes;
        bool inDoubt;
    };
    // "š", "ž" and "ť" are 0x9A, 0x9E and 0x9D in Windows-1250, where ISO-8859-2 has control
    // codes, but 0xB9, 0xBE and 0xBB in ISO-8859-2, where Windows-1250 has "ą", "ľ" and "»".
    // "Čeněk" has the same bytes in both, so either reading gives the same text.
    const Case cases[] = {
        {"Windows-1250: š, ž and ť only there", ToWin1250(text), false},
        {"ISO-8859-2: š, ž and ť where Windows-1250 has other letters", iso, true},
        {"Windows-1250 without š, ž or ť", ToWin1250(QStringLiteral("[S]\nK=Čeněk\n")), false},
        {"UTF-8", text.toUtf8(), false},
    };
    const QString keptPattern = QStringLiteral("^\\Q%1\\E\\.puvodni-\\d{4}-\\d{2}-\\d{2}-\\d{4}$").arg(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
        put(c.bytes);
        IniFile ini(path);
        EXPECT_EQ(ini.encodingInDoubt(), c.inDoubt);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("Nový"), QStringLiteral("č"));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        if (c.inDoubt) {
            ASSERT_EQ(files.size(), 2) << files.join(u' ').toStdString();
            EXPECT_TRUE(QRegularExpression(keptPattern).match(ini.keptOriginal()).hasMatch()) << ini.keptOriginal().toStdString();
            QFile kept(ini.keptOriginal());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.bytes);
        } else {
            EXPECT_EQ(files, QStringList{QStringLiteral("test.ini")});
            EXPECT_EQ(ini.keptOriginal(), QString());
        }
        EXPECT_TRUE(content().contains(QStringLiteral("Nový=č").toUtf8()));
        EXPECT_FALSE(IniFile(path).encodingInDoubt());
    }

    // At the start: the original kept, the file written in UTF-8 as it was read, said once.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
    put(iso);
    const IniFileSetAside aside = SetAsideUnreadableIniFile(path);
    EXPECT_TRUE(aside.inDoubt);
    // Empty because the file could be replaced on disk; the tests with a locked file or folder
    // expect it filled.
    EXPECT_EQ(aside.inMemory, QString());
    EXPECT_TRUE(QRegularExpression(keptPattern).match(aside.keptAs).hasMatch()) << aside.keptAs.toStdString();
    QFile kept(aside.keptAs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), iso);
    // Read as ISO-8859-2: "ť" is "»" in Windows-1250, "š" and "ž" foreign letters there.
    EXPECT_TRUE(aside.readAsIso88592);
    EXPECT_EQ(content(), text.toUtf8());
    const IniFileSetAside again = SetAsideUnreadableIniFile(path);
    EXPECT_FALSE(again.inDoubt);
    EXPECT_EQ(again.keptAs, QString());
}

// A settings file behind links, or with "[" and "]" in its name: the first
// write of one read in doubt keeps the bytes it read aside as a file of
// their own (never a second name of a link) beside the name the program
// uses, then writes the file the links lead to in UTF-8; every link stays a
// link. A copy kept by a write that was stopped before it replaced the file
// is used again, not made twice. A file read surely as Windows-1250 is
// written in UTF-8 with nothing kept.
TEST_F(IniFileTest, AFileReadInDoubtBehindLinksKeepsItsOriginalBytes)
{
    const QString text = QStringLiteral("[Pelvar]\r\nVyrobna=Výrobna číš\r\n");
    QStringEncoder latin2("ISO-8859-2");
    const QByteArray iso = latin2.encode(text);
    const QByteArray w1250 = ToWin1250(text);
    struct Link {
        const char *name;
        const char *text;
    };
    const struct {
        const char *what;
        std::vector<const char *> folders;
        std::vector<Link> links;
        const char *file; // where the bytes are
        const char *name; // the name the program uses
        QByteArray bytes;
        bool inDoubt;
        // The name with "[1]" matters for finding such a copy: taken as a wildcard, it would mean
        // "F1.ini" and the kept file would be missed.
        const char *stopped; // a copy a stopped write kept, or nullptr
    } cases[] = {
        {"a link into another folder", {"ini", "real"}, {{"ini/Pelvar.ini", "../real/Pelvar.ini"}}, "real/Pelvar.ini",
         "ini/Pelvar.ini", iso, true, nullptr},
        {"a chain of links", {"ini", "e", "d"}, {{"ini/Pelvar.ini", "../e/l2"}, {"e/l2", "../d/Pelvar.ini"}},
         "d/Pelvar.ini", "ini/Pelvar.ini", iso, true, nullptr},
        {"a link to a Windows-1250 file", {"ini", "real"}, {{"ini/Pelvar.ini", "../real/Pelvar.ini"}},
         "real/Pelvar.ini", "ini/Pelvar.ini", w1250, false, nullptr},
        {"brackets in the name, a copy kept by a stopped write", {"ini"}, {}, "ini/F[1].ini", "ini/F[1].ini", iso, true,
         "ini/F[1].ini.puvodni-2024-01-02-0304"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        // Resolved first, as the temporary folder may itself lie behind a link and the names are
        // cut by root's length below.
        const QString root = QFileInfo(tmp.path()).canonicalFilePath() + u'/';
        const auto at = [&root](const char *name) { return root + QString::fromUtf8(name); };
        for (const char *folder : c.folders) ASSERT_TRUE(QDir().mkpath(at(folder)));
        ASSERT_TRUE(WriteFileBytes(at(c.file), c.bytes));
        if (c.stopped) {
            ASSERT_TRUE(WriteFileBytes(at(c.stopped), c.bytes));
        }
        for (const Link &l : c.links)
            ASSERT_EQ(::symlink(l.text, QFile::encodeName(at(l.name)).constData()), 0) << l.name;
        // Taken before the write; the test then enters just the changes it allows, and the
        // comparison at the end finds any other difference in what FolderEntries lists.
        std::map<QString, QByteArray> expected = FolderEntries(root);

        IniFile ini(at(c.name));
        EXPECT_EQ(ini.encodingInDoubt(), c.inDoubt);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Pelvar"), QStringLiteral("Vyrobna"), QString()), QStringLiteral("Výrobna číš"));
        ini.WriteString(QStringLiteral("Pelvar"), QStringLiteral("Novy"), QStringLiteral("ano"));
        expected[QString::fromUtf8(c.file)] = (text + QStringLiteral("Novy=ano\r\n")).toUtf8();
        if (c.inDoubt) {
            const QString kept = ini.keptOriginal();
            EXPECT_TRUE(kept.startsWith(at(c.name) + QStringLiteral(".puvodni-"))) << kept.toStdString();
            if (c.stopped) {
                EXPECT_EQ(kept, at(c.stopped));
            }
            // Turns the full path into one relative to root. For the stopped write this key names
            // the copy made beforehand, so a second copy beside it would show as an extra entry.
            expected[kept.mid(root.size())] = c.bytes;
        } else {
            EXPECT_EQ(ini.keptOriginal(), QString());
        }
        EXPECT_EQ(FolderEntries(root), expected);
    }
}

// Between the two readings of a file in doubt, the one with letters where the
// other has symbols wins; a symbol standing alone stays a symbol; a tie reads
// as Windows-1250.
TEST_F(IniFileTest, AFileInDoubtReadsAsTheEncodingThatGivesLetters)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QString read;
        bool iso;
    };
    // 0xA9, 0xBB and 0xAE are "Š", "ť" and "Ž" in ISO-8859-2 but "©", "»" and "®" in Windows-1250.
    // 0xB9 and 0xBE are letters in both, "š" and "ž" against "ą" and "ľ", and ISO-8859-2 is still
    // expected. 0xA5 is "Ľ" there and "Ą" in Windows-1250, which wins. The literal is split before
    // "e" because "e" would count as a digit of \xBE.
    const Case cases[] = {
        {"\"©»®\" between letters", QByteArray("[S]\nK=Ko\xA9\xBB\xAEka\n"), QStringLiteral("KoŠťŽka"), true},
        {"only \"š\" and \"ž\", letters in both", QByteArray("[S]\nK=\xB9\xE1\xBE" "e\n"), QStringLiteral("šáže"), true},
        {"a copyright sign standing alone", QByteArray("[S]\nK=Firma \xA9 2024\n"), QStringLiteral("Firma © 2024"), false},
        {"a foreign letter in each reading", QByteArray("[S]\nK=\xA5o\n"), QStringLiteral("Ąo"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        put(c.bytes);
        const IniFile ini(path);
        EXPECT_TRUE(ini.encodingInDoubt());
        EXPECT_EQ(ini.readAsIso88592(), c.iso);
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), c.read);
    }
}

// A file read in doubt that may not be replaced (locked against change) stays
// as it is and is used in memory, at every start: no kept original is made
// for it, so none piles up, while one that can be written is kept once.
TEST_F(IniFileTest, AFileInDoubtThatMayNotBeReplacedLeavesNoKeptOriginalBehind)
{
    const QByteArray iso("[S]\nK=Ko\xA9\xBB\xAEka\n");
    put(iso);
    LockedFile lock(path);
    if (!lock.locked()) GTEST_SKIP() << "the file cannot be locked against change here";
    for (int start = 0; start < 3; ++start) {
        // Each pass stands for one start of the program: the guard drops the copy in memory at its
        // end, so the next pass must judge the file on disk again.
        const auto forget = qScopeGuard([] { ForgetIniFilesInMemory(); });
        const IniFileSetAside aside = SetAsideUnreadableIniFile(path);
        EXPECT_TRUE(aside.inDoubt);
        EXPECT_FALSE(aside.inMemory.isEmpty());
        // An empty name, though the reading is in doubt: nothing replaced the file, so its bytes
        // need no second copy.
        EXPECT_EQ(aside.keptAs, QString());
        EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("KoŠťŽka"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("test.ini")});
    EXPECT_EQ(content(), iso);
}

// A settings file that cannot be read in a folder the program may not write:
// it stays as it is, and the program goes on with defaults kept in memory,
// which every object of that name reads and writes; nothing reaches the disk.
TEST_F(IniFileTest, AFileThatCannotBeMovedIsUsedInMemoryWithDefaults)
{
    const QString folder = dir.filePath(QStringLiteral("ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString file = folder + QStringLiteral("/nastaveni.ini");
    const QString defaults = dir.filePath(QStringLiteral("vychozi.ini"));
    const QByteArray binary("[S]\nK=\0\x01", 8);
    const QByteArray iso("[S]\nK=P\xf8\xedli\xb9\n");
    {
        QFile f(defaults);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[S]\nK=default\n");
    }
    struct Case {
        const char *what;
        QByteArray bytes;
        QString read; // what K reads
        bool inDoubt;
    };
    const Case cases[] = {
        {"no text", binary, QStringLiteral("default"), false},
        {"read in doubt", iso, QStringLiteral("Příliš"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        // Locals end in reverse order: the lock on the folder goes first, then the copy in memory
        // is forgotten, so the next case starts from the disk. A skip or a failed assertion after
        // this point runs the guard as well.
        const auto forget = qScopeGuard([] { ForgetIniFilesInMemory(); });
        LockedFolder lock(folder);
        if (!lock.locked()) GTEST_SKIP() << "the folder cannot be made read-only here";
        const IniFileSetAside aside = SetAsideUnreadableIniFile(file, defaults);
        EXPECT_EQ(aside.keptAs, QString());
        EXPECT_EQ(aside.inDoubt, c.inDoubt);
        EXPECT_FALSE(aside.inMemory.isEmpty());
        EXPECT_TRUE(IniFileInMemory(file));
        IniFile ini(file);
        // No error any more, even for the bytes that are no text: the name is now answered from
        // memory, with the defaults file or, in doubt, the text as it was read.
        EXPECT_EQ(ini.readError(), QString());
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), c.read);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("changed"));
        // Another object sees the change at once, which shows that the memory belongs to the name
        // and not to one object.
        EXPECT_EQ(IniFile(file).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), QStringLiteral("changed"));
        // Said once in a run: asked again, it is settled.
        const IniFileSetAside again = SetAsideUnreadableIniFile(file, defaults);
        EXPECT_EQ(again.inMemory, QString());
        EXPECT_EQ(again.reason, QString());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("nastaveni.ini")});
    }
    // Back on the disk: as it was.
    EXPECT_FALSE(IniFileInMemory(file));
    // The bytes of the last case, cases[1], are still in the file; "changed" went with the memory.
    EXPECT_EQ(IniFile(file).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()), cases[1].read);
}

// A pipe at a settings file's name is never opened (reading it would wait
// for a writer for good): it cannot be read, and is set aside as it is.
TEST_F(IniFileTest, APipeAtTheNameIsNotReadAndIsSetAside)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(IniFile(path).readError(), QStringLiteral("na jeho místě není obyčejný soubor"));
    const IniFileSetAside aside = SetAsideUnreadableIniFile(path);
    EXPECT_EQ(aside.reason, QStringLiteral("na jeho místě není obyčejný soubor"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(aside.keptAs.isEmpty());
}

TEST_F(IniFileTest, BackslashPathsAreAccepted)
{
    // A backslash is an ordinary character in a Linux file name: left as it is, it would make a
    // file named like the folder plus "\test.ini" next to the folder.
    IniFile ini(dir.path() + QStringLiteral("\\test.ini"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_EQ(ini.fileName(), path);
    EXPECT_EQ(content(), QByteArray("[S]\nK=v\n"));
}

} // namespace

TEST_F(IniFileTest, FloatsAndDateTimesInTheProgramFormat)
{
    IniFile ini(path);
    ini.WriteFloat(QStringLiteral("F"), QStringLiteral("Koef"), 1.25);
    ini.WriteDateTime(QStringLiteral("F"), QStringLiteral("Kdy"), EncodeDateTime(2024, 3, 5, 7, 8, 9, 0));
    // A point where the program expects a comma: the text is stored, but ReadFloat does not accept
    // it and returns the default, -1.
    ini.WriteString(QStringLiteral("F"), QStringLiteral("Bad"), QStringLiteral("1.25"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("F"), QStringLiteral("Koef"), QString()), QStringLiteral("1,25"));
    // Day, month and hour have no leading zero, minutes and seconds have two digits. There are no
    // milliseconds in the text, so the value written has 0 there and can come back equal.
    EXPECT_EQ(ini.ReadString(QStringLiteral("F"), QStringLiteral("Kdy"), QString()), QStringLiteral("5.3.2024 7:08:09"));
    const IniFile again(path);
    EXPECT_DOUBLE_EQ(again.ReadFloat(QStringLiteral("F"), QStringLiteral("Koef"), 0), 1.25);
    EXPECT_DOUBLE_EQ(again.ReadFloat(QStringLiteral("F"), QStringLiteral("Bad"), -1), -1);
    EXPECT_DOUBLE_EQ(again.ReadDateTime(QStringLiteral("F"), QStringLiteral("Kdy"), 0), EncodeDateTime(2024, 3, 5, 7, 8, 9, 0));
    EXPECT_DOUBLE_EQ(again.ReadDateTime(QStringLiteral("F"), QStringLiteral("Missing"), 7), 7);
}
