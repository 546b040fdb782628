#include "PathEdit.h"

#include "DialogService.h"

#include <QFileDialog>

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
    QFileDialog dialog(window(), QString(), text());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(m_directory ? QFileDialog::Directory : QFileDialog::AnyFile);
    if (m_directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    if (Dialogs().exec(dialog, {QStringLiteral("File"), dialog.windowTitle(), text(), {}, 0}) &&
        !dialog.selectedFiles().isEmpty())
        SetUserText(dialog.selectedFiles().constFirst());
}
