/*
 * Connects the general record list to distributors: the record class supplies the data, the
 * factory creates the edit form, and the remaining overrides supply the texts of the list.
 */
#include "uDistributorSezn.h"

#include "uDistributorEdit.h"
#include "uPvrClass.h"

TfDistributorSezn::TfDistributorSezn(QWidget *owner) : TfPvrSezn(owner)
{
    setObjectName(QStringLiteral("fDistributorSezn"));
    setWindowTitle(QStringLiteral("Distributoři"));
}

const TZaznamClass *TfDistributorSezn::GetZaznamClass() const
{
    return &TDistributorClass::Instance();
}

TfFormUrSezn::TEditFormFactory TfDistributorSezn::GetEditFormClass() const
{
    // Each call creates a new form, and the unique_ptr hands its ownership to the caller.
    return [](TFormUrEditFlags flags) { return std::unique_ptr<TfFormUrEdit>(new TfDistributorEdit(flags)); };
}

QString TfDistributorSezn::DotazDeleteText() const
{
    // The %s is left in the returned text as the place for the record's number.
    return QStringLiteral("Chcete smazat distributora číslo: \"%s\"?");
}

QString TfDistributorSezn::NapovedaCaption() const
{
    return QStringLiteral("Rychlá nápověda pro používání evidence ODBĚRATELÉ:");
}

QString TfDistributorSezn::NapovedaText() const
{
    return QStringLiteral("- <b>nového obchodníka</b> pro výkup přebytků nespotřebované energie lze založit volbou <Link=LinkInsert>Přidat (F3)</Link> nebo tl. Přidat<br>- úpravu či <Link=LinkEdit>opravu</Link> existujícího obchodníka můžete provést dvojklikem myši, nebo stisknutím ENTER na editované kartě.<br>");
}
