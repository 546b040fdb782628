/*
 * Builds a small dialog around a read-only text and runs it through the dialog service, together
 * with a description of the same content.
 */
#include "SeznTextWindow.h"

#include "DialogService.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

void ShowSeznTextWindow(QWidget *parent, const QString &caption, const QString &text)
{
    // The dialog lives on the stack and owns its layout, edit and buttons, so they all go when the
    // function returns.
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QPlainTextEdit(text, &dialog);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-width font without wrapping keeps the columns of a listing aligned.
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(700, 450);
    DialogRequest request;
    request.kind = QStringLiteral("TextWindow");
    request.title = caption;
    request.text = text;
    request.buttons = {QStringLiteral("OK")};
    Dialogs().exec(dialog, request);
}
