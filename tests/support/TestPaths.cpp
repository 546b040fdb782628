/*
 * Looks up folders and programs by key in a text file found by walking up from the running test
 * program. The first lookup reads the file and later ones use the kept table. A missing file or
 * key ends the process with a message, so callers never get an empty path.
 */
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kPathsFile = QStringLiteral("PelvarTestPaths.txt");

// The test programs live below the build folder's top, which holds the file.
QString findPathsFile()
{
    // Dropping the last part leaves the folder: "/b/tests/t1" gives "/b/tests", and the search
    // climbs from there to the root.
    QDir dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    for (;;) {
        if (dir.exists(kPathsFile)) return dir.absoluteFilePath(kPathsFile);
        if (!dir.cdUp()) return {};
    }
}

QHash<QString, QString> readPaths()
{
    const QString fileName = findPathsFile();
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s not found above the test program; run the build first.\n",
                     qPrintable(kPathsFile));
        std::abort();
    }
    QHash<QString, QString> paths;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Lines without a key are skipped, and only the first "=" divides, so a value may contain
        // more.
        if (eq > 0) paths.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return paths;
}

QString path(const char *key)
{
    static const QHash<QString, QString> paths = readPaths();
    const QString value = paths.value(QString::fromLatin1(key));
    if (value.isEmpty()) {
        std::fprintf(stderr, "%s names no \"%s\".\n", qPrintable(kPathsFile), key);
        std::abort();
    }
    return value;
}

} // namespace

QString TestResourcesDir() { return path("resources"); }
QString TestSupportDir() { return path("support"); }
QString TestWebServiceGoldenDir() { return path("webservice_golden"); }
QString TestPelvarProgram() { return path("pelvar"); }
QString TestOtherInstanceProgram() { return path("other_instance"); }
