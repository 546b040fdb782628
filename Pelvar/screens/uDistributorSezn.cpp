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
    return [](TFormUrEditFlags flags) { return std::unique_ptr<TfFormUrEdit>(new TfDistributorEdit(flags)); };
}

QString TfDistributorSezn::DotazDeleteText() const
{
    return QStringLiteral("Chcete smazat distributora číslo: \"%s\"?");
}
