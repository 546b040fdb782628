// The record list's "Přesun na" menu with the document history, and the
// caption of its close button.
#include "uFormUrSezn.h"

#include "AdoMD.h"
#include "ApplicationMX.h"
#include "Field.h"
#include "SeznCloseButton.h"
#include "SeznHistorieDokladu.h"

#include <QMenu>
#include <QMenuBar>

void TfFormUrSezn::buildPresunMenu()
{
    // MainMenu1 is the parent, so the menu and its actions are freed with it.
    auto *menu = new QMenu(QStringLiteral("Přesun na"), MainMenu1);
    mPresun = menu->menuAction();
    mPresun->setObjectName(QStringLiteral("mPresun"));
    MainMenu1->addAction(mPresun);
    mPresunZpet = menu->addAction(QStringLiteral("Zpět na ..."));
    mPresunZpet->setObjectName(QStringLiteral("mPresunZpet"));
    mPresunZpet->setEnabled(false);
    mPresunZpet->setVisible(false); // the main window's moves are not offered here
    mPresunHistorie = menu->addAction(QStringLiteral("Historie dokladu"));
    mPresunHistorie->setObjectName(QStringLiteral("mPresunHistorie"));
    connect(mPresunHistorie, &QAction::triggered, this, [this] { RunGuarded([this] { ShowHistorieDokladu(); }); });

    // Created here, so SetBtnZavritCaption has an effect only after this method has run.
    FCloseButton = new TSeznCloseButton(panelTlacitka, BtnZavrit);
}

// The default is an empty value, which ShowHistorieDokladu passes on to the collecting of the
// history.
THistorieDokladuClass TfFormUrSezn::GetHistorieDokladuClass() const
{
    return {};
}

void TfFormUrSezn::ShowHistorieDokladu()
{
    const TZaznamClass *cls = GetZaznamClass();
    // The history belongs to the current row, so a list that is closed or empty has nothing to
    // show.
    if (!cls || !FAdoMD->Active() || FAdoMD->IsEmpty()) return;
    const TPripojeni pripojeni = Pripojeni();
    std::unique_ptr<TZaznamBase> record = cls->Create(pripojeni);
    // The list holds just columns, so the whole record is loaded by its id before its history is
    // collected.
    record->Load(FAdoMD->FieldByName(QStringLiteral("id"))->Value().toInt());
    THistorieDokladu history;
    CollectHistorieDokladu(history, *record, *cls, pripojeni, GetHistorieDokladuClass());
    TfHistorieDokladu::ZobrazDoklady(history, pripojeni);
}

void TfFormUrSezn::SetBtnZavritCaption(const QString &value)
{
    // Without the close button the caption is dropped silently.
    if (FCloseButton) FCloseButton->SetBtnZavritCaption(value);
}
