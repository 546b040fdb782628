/*
 * Finds a Qt Designer program, runs it on a card's form file and tells whether the file's content
 * changed. A designer registered in the forms services takes over the whole job when present.
 */
#include "DetailCardDesigner.h"

#include "SysUtilsMX.h"
#include "UrFormsServices.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {
// A file that can't be opened gives an empty hash, so a form that first appears during the session
// counts as changed.
QByteArray fileHash(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(&file);
    return hash.result();
}
} // namespace

// The designer of the Qt installation in use is preferred; otherwise the names are searched on the
// path in the listed order.
QString DetailCardDesignerProgram()
{
    const QString inQt = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/designer");
    if (QFile::exists(inQt)) return inQt;
    for (const char *name : {"designer6", "designer-qt6", "designer"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

bool EditCardDesign(const QString &fileName, const TFieldDefsMXArray &fieldDefs, QWidget *parent)
{
    if (const auto &designer = UrFormsServices().DetailCardDesigner) return designer(fileName, fieldDefs, parent);
    const QString program = DetailCardDesignerProgram();
    if (program.isEmpty()) RaiseError(QStringLiteral("Nebyl nalezen modul DesignForm.dll"), MB_ICONWARNING);
    const QByteArray before = fileHash(fileName);
    QProcess designer;
    QEventLoop loop;
    QObject::connect(&designer, &QProcess::finished, &loop, &QEventLoop::quit);
    // An error such as a crash must end the loop as well, or the caller would keep waiting.
    QObject::connect(&designer, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    designer.start(program, {fileName});
    if (!designer.waitForStarted(10000))
        RaiseError(QStringLiteral("Nebyl nalezen modul DesignForm.dll"), MB_ICONWARNING);
    // The list stays painted while the designer runs; the user works there.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Content decides, not the exit code: saving an unchanged form returns false.
    return fileHash(fileName) != before;
}
