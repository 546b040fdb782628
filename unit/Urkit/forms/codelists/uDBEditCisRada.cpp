/*
 * Calls OnUserUpdate after the base class's write; ValueModified is read before that write.
 */
#include "uDBEditCisRada.h"

TDBEditCisRada::TDBEditCisRada(QWidget *parent) : DBEdit(parent)
{
    AddEditButton(EditButtonStyle::Ellipsis);
}

void TDBEditCisRada::UpdateData()
{
    const bool typed = ValueModified();
    DBEdit::UpdateData();
    if (typed && OnUserUpdate) OnUserUpdate();
}
