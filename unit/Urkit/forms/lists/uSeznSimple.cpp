/*
 * Reduces the list base to a grid over a memory table: Init lets the base set itself up, then
 * derives fields, table and columns in that order, each from the step before.
 */
#include "uSeznSimple.h"

#include "AdoMD.h"
#include "SeznGrid.h"

TfSeznSimple::TfSeznSimple(QWidget *owner) : TfFormUrSeznBase(owner)
{
    setObjectName(QStringLiteral("fSeznSimple"));
}

void TfSeznSimple::Init()
{
    panelHeader->setVisible(false);
    panelTlacitka->setVisible(false);
    FFind_ZobrazitBtnVse = false;
    TfFormUrSeznBase::Init();
    // Fields are defined anew only on a closed table.
    if (FAdoMD->Active()) FAdoMD->Close();
    CreateFieldDefs(FFieldDefsMX, *FAdoMD, true, {});
    FAdoMD->CreateDataSet();
    CreateColumnsAll();
    // Without a footer row.
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) DBGridEh1->Column(i)->FooterValue = FooterValueType::None;
    RecalcSumList();
    DBGridEh1->SetAutoFitColWidths(true);
}

void TfSeznSimple::GetPripojeni(TPripojeni &pripojeni)
{
    ClearPripojeni(pripojeni);
}
