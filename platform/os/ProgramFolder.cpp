/*
 * Turns a root path into the program's folder tree, creates the folders on demand and fills in
 * shipped files that are missing. Both paths are normalised once, in the constructor, so later
 * code joins them by plain concatenation. Constructing creates nothing on disk;
 * installShippedFiles() makes the parent folders it needs and so does not depend on ensureAll(). A
 * process-wide instance is managed by create() and reset(), while isWritable() and defaultRoot()
 * work without one.
 */
#include "ProgramFolder.h"

#include "Exception.h"
#include "WholeFileWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <memory>

namespace {

std::unique_ptr<ProgramFolder> g_instance;

// Backslashes are replaced first so that cleanPath() sees them as separators: "/srv/a\..\b"
// becomes "/srv/b/". An empty path gives the current folder, and "/" keeps its single slash.
QString folderPath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = QDir::cleanPath(QDir(path).absolutePath());
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    return path;
}

QString ensureFolder(const QString &path)
{
    if (!QDir().mkpath(path)) throw EInOutError(QStringLiteral("Složku %1 nelze vytvořit").arg(path));
    return path;
}

void copyAtomically(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Soubor %1 nelze číst: %2").arg(source, in.errorString()));
    const QByteArray bytes = in.readAll();
    // readAll() returns what it got even when reading broke off, so the error is checked before
    // partial content can reach the target.
    if (in.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Soubor %1 nelze číst: %2").arg(source, in.errorString()));
    // A copy cut short must not look like an installed file at the next start.
    WriteFileWhole(target, bytes);
}

} // namespace

// An empty resourceDir stays empty: folderPath() would turn it into the current folder, and
// installShippedFiles() would copy from there.
ProgramFolder::ProgramFolder(const QString &root, const QString &resourceDir)
    : m_root(folderPath(root))
    , m_resourceDir(resourceDir.isEmpty() ? QString() : folderPath(resourceDir))
{
}

QString ProgramFolder::defaultRoot()
{
    const QString home = qEnvironmentVariable("PELVAR_HOME");
    if (!home.isEmpty()) return folderPath(home);
    return folderPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pelvar"));
}

QString ProgramFolder::subName(Sub sub)
{
    switch (sub) {
    case Sub::Ini: return QStringLiteral("ini");
    case Sub::Tmp: return QStringLiteral("tmp");
    case Sub::Data: return QStringLiteral("Data");
    case Sub::Sestavy: return QStringLiteral("sestavy");
    case Sub::Sablony: return QStringLiteral("Sablony");
    case Sub::Help: return QStringLiteral("Help");
    case Sub::Dfm: return QStringLiteral("dfm");
    }
    return QString();
}

QString ProgramFolder::path(Sub sub) const
{
    return m_root + subName(sub) + QLatin1Char('/');
}

QString ProgramFolder::ensureRoot() const
{
    return ensureFolder(m_root);
}

QString ProgramFolder::ensure(Sub sub) const
{
    return ensureFolder(path(sub));
}

void ProgramFolder::ensureAll() const
{
    ensureRoot();
    // A new Sub value has to be added here as well as in subName(). The first folder that fails
    // ends the loop with its exception.
    for (Sub sub : {Sub::Ini, Sub::Tmp, Sub::Data, Sub::Sestavy, Sub::Sablony, Sub::Help, Sub::Dfm}) ensure(sub);
}

QStringList ProgramFolder::installShippedFiles() const
{
    QStringList copied;
    if (m_resourceDir.isEmpty()) return copied;
    if (!QFileInfo(m_resourceDir).isDir())
        throw EInOutError(QStringLiteral("Chybí složka souborů programu: %1").arg(m_resourceDir));

    const QDir resources(m_resourceDir);
    QDirIterator it(m_resourceDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList sources;
    while (it.hasNext()) sources.append(it.next());
    sources.sort(); // a stable order for the log and the tests
    for (const QString &source : sources) {
        const QString relative = resources.relativeFilePath(source);
        const QString target = m_root + relative;
        // Checked per file, so after a failed copy the next run skips what is already installed
        // and goes on with the rest. A folder at that name counts as existing too.
        if (QFileInfo::exists(target)) continue;
        ensureFolder(QFileInfo(target).absolutePath());
        copyAtomically(source, target);
        copied.append(relative);
    }
    return copied;
}

bool ProgramFolder::isWritable(const QString &dir, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error) *error = why;
        return false;
    };
    if (!QFileInfo(dir).isDir()) return fail(QStringLiteral("The folder does not exist"));

    QTemporaryFile probe(folderPath(dir) + QStringLiteral(".pelvar-probe-XXXXXX"));
    probe.setAutoRemove(false);
    if (!probe.open()) return fail(probe.errorString());
    const QByteArray text("probe");
    // flush() is part of the test: write() may only fill the buffer, and a full disk shows when
    // the bytes go out.
    const bool written = probe.write(text) == text.size() && probe.flush();
    // Kept now, because close() and remove() can reset the error text. The delete is tried before
    // the write is judged, so a failed write does not skip the cleanup.
    const QString writeError = probe.errorString();
    probe.close();
    if (!probe.remove()) return fail(QStringLiteral("Cannot delete %1: %2").arg(probe.fileName(), probe.errorString()));
    if (!written) return fail(writeError);
    if (error) error->clear();
    return true;
}

ProgramFolder &ProgramFolder::create(const QString &root, const QString &resourceDir)
{
    // A second call destroys the earlier instance, and references to it become invalid.
    g_instance = std::make_unique<ProgramFolder>(root, resourceDir);
    return *g_instance;
}

void ProgramFolder::reset()
{
    g_instance.reset();
}

bool ProgramFolder::exists()
{
    return g_instance != nullptr;
}

ProgramFolder &ProgramFolder::instance()
{
    MX_ASSERT(g_instance);
    return *g_instance;
}
