#include "PathEdit.h"

#include "DialogService.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Where the dialog opens: the path in the edit, or its nearest folder that
// exists (a folder on a drive that is not mounted); without a full path the
// home folder, never whatever folder the program happens to run in.
QString pathEditStart(const QString &text, bool directory)
{
    QString path = QDir::fromNativeSeparators(text.trimmed());
    if (!QDir::isAbsolutePath(path)) return QDir::homePath();
    if (!directory && QFileInfo(QFileInfo(path).absolutePath()).isDir()) return path;
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(QDir::cleanPath(path)).absolutePath();
        if (up == QDir::cleanPath(path)) return QDir::homePath();
        path = up;
    }
    return path;
}

} // namespace

PathEdit::PathEdit(QWidget *parent, bool directory) : DBEdit(parent), m_directory(directory)
{
    AddEditButton(EditButtonStyle::Ellipsis);
}

void PathEdit::EditButtonClick(int index, bool up)
{
    if (index != 0) {
        DBEdit::EditButtonClick(index, up);
        return;
    }
    QFileDialog dialog(window(), QString(), pathEditStart(text(), m_directory));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(m_directory ? QFileDialog::Directory : QFileDialog::AnyFile);
    if (m_directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    if (Dialogs().exec(dialog, {QStringLiteral("File"), dialog.windowTitle(), text(), {}, 0}) &&
        !dialog.selectedFiles().isEmpty())
        SetUserText(dialog.selectedFiles().constFirst());
}
