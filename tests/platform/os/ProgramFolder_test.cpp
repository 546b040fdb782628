/*
 * Checks on a real file system how a program's root folder is found, its subfolders made, its
 * writability probed and its shipped files copied in. Each test works in a temporary folder of its
 * own. What the tests share is process-wide: environment variables, which a guard puts back at the
 * end of its scope, and the single instance, which the last test resets before and after use.
 */
#include "ProgramFolder.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parent folders are made first, because opening a file for writing does not create them. A failed
// ASSERT here returns from this helper only; the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text tells a file that cannot be opened from one that is empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sets or clears an environment variable for the scope of a test.
class EnvGuard {
public:
    // A null value unsets the variable, while a pointer to an empty array sets it to empty. The
    // old state is read in the initialisers, before the body changes it. Only the name's pointer
    // is kept, so the name must outlive the guard.
    EnvGuard(const char *name, const QByteArray *value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~EnvGuard()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so m_had
        // decides which of the two comes back.
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(ProgramFolder, RootComesFromPelvarHome)
{
    QTemporaryDir home;
    {
        const QByteArray value = home.path().toLocal8Bit();
        EnvGuard env("PELVAR_HOME", &value);
        EXPECT_EQ(ProgramFolder::defaultRoot(), home.path() + QStringLiteral("/"));
    }
    {
        const QByteArray empty;
        EnvGuard env("PELVAR_HOME", &empty);
        // Cleared so that the machine's own setting cannot change the expected path under the home
        // folder.
        EnvGuard data("XDG_DATA_HOME", nullptr);
        EXPECT_EQ(ProgramFolder::defaultRoot(), QDir::homePath() + QStringLiteral("/.local/share/Pelvar/"));
    }
}

TEST(ProgramFolder, SubFoldersKeepTheirNamesAndAreCreated)
{
    QTemporaryDir home;
    // A root given as "<home>\Pelvar" is expected back as "<home>/Pelvar/", with the separator
    // turned and a closing slash added.
    const ProgramFolder folder(home.path() + QStringLiteral("\\Pelvar"));
    const QString root = home.path() + QStringLiteral("/Pelvar/");
    EXPECT_EQ(folder.root(), root);
    const struct {
        ProgramFolder::Sub sub;
        const char *name;
    } cases[] = {
        {ProgramFolder::Sub::Ini, "ini"},         {ProgramFolder::Sub::Tmp, "tmp"},   {ProgramFolder::Sub::Data, "Data"},
        {ProgramFolder::Sub::Sestavy, "sestavy"}, {ProgramFolder::Sub::Sablony, "Sablony"},
        {ProgramFolder::Sub::Help, "Help"},       {ProgramFolder::Sub::Dfm, "dfm"},
    };
    for (const auto &c : cases) EXPECT_EQ(folder.path(c.sub), root + QString::fromLatin1(c.name) + QStringLiteral("/"));

    // Constructing the folder and asking for paths creates nothing; ensure() then has to make the
    // missing root as well as "ini".
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_EQ(folder.ensure(ProgramFolder::Sub::Ini), root + QStringLiteral("ini/"));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("ini")).isDir());
    folder.ensureAll();
    for (const auto &c : cases) EXPECT_TRUE(QFileInfo(folder.path(c.sub)).isDir()) << c.name;

    // A plain file stands where the root should be, so "tmp" cannot be made below it, whatever the
    // user's rights.
    writeFile(home.filePath(QStringLiteral("file")), "x");
    EXPECT_THROW(ProgramFolder(home.filePath(QStringLiteral("file"))).ensure(ProgramFolder::Sub::Tmp), EInOutError);
}

TEST(ProgramFolder, WritableProbeLeavesNothingBehind)
{
    QTemporaryDir home;
    // Starts non-empty to show that a successful probe clears the text.
    QString error = QStringLiteral("stale");
    EXPECT_TRUE(ProgramFolder::isWritable(home.path(), &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    EXPECT_FALSE(ProgramFolder::isWritable(home.filePath(QStringLiteral("missing")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ProgramFolder::isWritable(QStringLiteral("/proc"), &error));
    // Root ignores the mode bits, so a 0555 folder would still be writable for it.
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(home.path()).constData(), 0555);
        EXPECT_FALSE(ProgramFolder::isWritable(home.path()));
        ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    }
}

TEST(ProgramFolder, ShippedFilesAreCopiedOnlyWhenMissing)
{
    QTemporaryDir resources, home;
    writeFile(resources.filePath(QStringLiteral("ini/PvrLogin.ini")), "[connect_1]\nTypDb=1\n");
    writeFile(resources.filePath(QStringLiteral("sestavy/Fak.fr3")), "template");
    writeFile(resources.filePath(QStringLiteral("Data/Pvr.db")), QByteArray(100000, 'd'));
    writeFile(home.filePath(QStringLiteral("ini/PvrLogin.ini")), "edited by the user");

    const ProgramFolder folder(home.path(), resources.path());
    // The list holds only what was copied, relative to the root; the ini file already in place is
    // left out.
    EXPECT_EQ(folder.installShippedFiles(), QStringList({"Data/Pvr.db", "sestavy/Fak.fr3"}));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("ini/PvrLogin.ini"))), QByteArray("edited by the user"));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("sestavy/Fak.fr3"))), QByteArray("template"));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("Data/Pvr.db"))), QByteArray(100000, 'd'));
    EXPECT_TRUE(folder.installShippedFiles().isEmpty());

    // Without a resource folder there is nothing to install and no error, whereas a named one that
    // does not exist throws.
    EXPECT_TRUE(ProgramFolder(home.path()).installShippedFiles().isEmpty());
    EXPECT_THROW(ProgramFolder(home.path(), resources.filePath(QStringLiteral("missing"))).installShippedFiles(), EInOutError);
}

TEST(ProgramFolder, StartUpInstance)
{
    ProgramFolder::reset();
    EXPECT_FALSE(ProgramFolder::exists());
    EXPECT_THROW(ProgramFolder::instance(), EAssertionFailed);
    QTemporaryDir home;
    ProgramFolder &created = ProgramFolder::create(home.path());
    // Compares addresses, so an equal copy would not pass.
    EXPECT_EQ(&ProgramFolder::instance(), &created);
    EXPECT_EQ(ProgramFolder::instance().root(), home.path() + QStringLiteral("/"));
    ProgramFolder::reset();
    EXPECT_FALSE(ProgramFolder::exists());
}

} // namespace
