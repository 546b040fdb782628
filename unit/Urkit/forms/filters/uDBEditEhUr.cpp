/*
 * Opens another register's list from the edit's ellipsis button and takes over the picked value.
 */
#include "uDBEditEhUr.h"

#include "ApplicationMX.h"
#include "Exception.h"
#include "FormUrSeznClass.h"

TDBEditEhUr::TDBEditEhUr(QWidget *parent, TFieldType fieldType, const TFieldItem &fieldItem)
    : DBEdit(parent), FFieldType(fieldType), FFieldItem(fieldItem)
{
    AddEditButton(EditButtonStyle::Ellipsis);
}

// An integer edit refuses the minus sign too, so negative numbers cannot be typed; backspace
// passes so that digits can be deleted.
bool TDBEditEhUr::IsValidChar(QChar ch) const
{
    if (FFieldType != ftInteger) return DBEdit::IsValidChar(ch);
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('\b');
}

void TDBEditEhUr::EditButtonClick(int index, bool up)
{
    (void)index, (void)up;
    RunGuarded([this] { Vybrat(); });
}

void TDBEditEhUr::Vybrat()
{
    const TfFormUrSeznBaseClass *cls = EvidenceSeznClass(FFieldItem.IdEvidence);
    MX_ASSERT_MSG(cls && cls->PicksValues(),
                  QStringLiteral("TDBEditEhUr: register %1 of %2 has no record list (unit uUrEvUtils)")
                      .arg(FFieldItem.IdEvidence)
                      .arg(objectName()));
    // Carries the edit's text into the picker and the picked value out; without a confirmed pick
    // the edit is not touched.
    QString value = text();
    if (!cls->VyberHodnotu(FFieldItem.EvdFieldName, value)) return;
    // Written at once, as a lookup's pick is: the user need not leave the edit.
    if (SetUserText(value)) CommitData();
}
