/*
 * Edits the name and note of a user group held in the current record of a data source. Init copies
 * the fields into the widgets, and store writes them back when the user confirms, so a cancelled
 * dialog leaves the record untouched. EditSkupina ties these together and returns whether the user
 * confirmed. The record is not posted here: after a true result it is still in edit or insert
 * state, and the caller has to finish it.
 */
#include "uSkEditUr.h"

#include "DataSet.h"
#include "DataSource.h"
#include "DialogService.h"
#include "Field.h"
#include "FormPieces.h"
#include "SignalGuard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfSkEditUr::TfSkEditUr(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fSkEditUr"));
    setWindowTitle(QStringLiteral("Editace skupiny uživatelů"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsZakladni = new QWidget;
    tsPoznamka = new QWidget;
    PageControl1->addTab(tsZakladni, QStringLiteral("Základní údaje"));
    PageControl1->addTab(tsPoznamka, QStringLiteral("Poznámka"));
    Jmeno = new QLineEdit(tsZakladni);
    Jmeno->setObjectName(QStringLiteral("Jmeno"));
    auto *form = new QFormLayout(tsZakladni);
    form->addRow(QStringLiteral("Jméno skupiny:"), Jmeno);
    Pozn = new QPlainTextEdit(tsPoznamka);
    Pozn->setObjectName(QStringLiteral("Pozn"));
    auto *note = new QVBoxLayout(tsPoznamka);
    note->addWidget(Pozn);
    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    btnOK = zaver.Ok;
    btnZrusit = zaver.Zrusit;
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    main->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
        // Storing comes first, so an exception from a field skips accept and the result is not set
        // to true.
        store();
        FRes = true;
        accept();
    }));
    connect(btnZrusit, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        reject();
    }));
}

void TfSkEditUr::Init(DataSource &users)
{
    // Just the address is kept, so the data source must outlive the form; in EditSkupina the form
    // is a local object and ends first.
    FUsers = &users;
    DataSet *ds = users.GetDataSet();
    if (!ds || !ds->Active()) return;
    Jmeno->setText(ds->FieldByName(QStringLiteral("Jmeno"))->AsString());
    // The note column is optional, here and in store, while a missing name column is an error.
    if (Field *pozn = ds->FindField(QStringLiteral("Pozn"))) Pozn->setPlainText(pozn->AsString());
    // Limits typing to the column's width, so a size of 50 allows 50 characters; a size of 0
    // states no limit and leaves the edit's own.
    if (Field *jmeno = ds->FieldByName(QStringLiteral("Jmeno")); jmeno->Size() > 0) Jmeno->setMaxLength(jmeno->Size());
}

void TfSkEditUr::store()
{
    DataSet *ds = FUsers ? FUsers->GetDataSet() : nullptr;
    if (!ds || !ds->Active()) return;
    // A record already being edited or inserted is left in its state, which matters for a new
    // group: it must stay an insert.
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    ds->FieldByName(QStringLiteral("Jmeno"))->SetAsString(Jmeno->text());
    if (Field *pozn = ds->FindField(QStringLiteral("Pozn"))) pozn->SetAsString(Pozn->toPlainText());
}

void TfSkEditUr::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    // The name field lies on this page, so the page has to be current before the field can take
    // the focus.
    PageControl1->setCurrentWidget(tsZakladni);
    Jmeno->setFocus();
}

bool TfSkEditUr::EditSkupina(DataSource &users)
{
    TfSkEditUr form;
    form.Init(users);
    Dialogs().exec(form, DialogRequest{QStringLiteral("SkEdit"), form.windowTitle(), form.Jmeno->text(),
                                       {form.btnOK->text(), form.btnZrusit->text()}, 0});
    return form.Res();
}
