#include "uInfoResultsPvr.h"

#include "uPvrCisClass.h"

TfInfoResultsPvr::TfInfoResultsPvr(QWidget *owner) : TfInfoResults(owner)
{
    InitInfoParamsPvr(FInfoParams);
}

const TCisZaznamClass *TfInfoResultsPvr::CisTiskClass() const
{
    return &TCisTiskInfoResultClass::Instance();
}

void TfInfoResultsPvr::GetFiltrText(QString &text) const
{
    const QString obdobi = ObdobiCaption(FInfoParams.Obdobi);
    text = QStringLiteral("Výrobna: ") + FInfoParams.KodVyrobny;
    if (obdobi != QStringLiteral("Vše")) text = obdobi + QStringLiteral(" + ") + text;
}
