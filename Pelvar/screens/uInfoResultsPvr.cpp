/*
 * Fits the analyses' result list to the product, with default parameters at creation, a filter
 * text built from them and its own sort.
 */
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

std::unique_ptr<TSortBase> TfInfoResultsPvr::CreateSort()
{
    return std::make_unique<TSortInfoResultsPvr>(this);
}

void TSortInfoResultsPvr::ReplaceFieldNames()
{
    TSortInfoResults::ReplaceFieldNames();
    // The text field gives way to its counterpart for sorting, whatever the letter case: as text,
    // 10 would come before 2.
    for (QString &name : FFieldNames)
        if (name.compare(QLatin1String("_MesicRokStr"), Qt::CaseInsensitive) == 0) name = QStringLiteral("_MesicRok");
}
