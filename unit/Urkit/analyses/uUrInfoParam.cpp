/*
 * Builds the dialog that collects an analysis's parameters, and the small modal dialog that picks
 * the length of the breakdown intervals. The chosen period and breakdown live in FObdobi and
 * FRozepsani, while read-only edits show only their text, so changes go through the setters, which
 * update both. The ellipsis buttons let the user change a copy and hand it to the setter once the
 * choice is confirmed. OK closes the parameter dialog only after Kontrola accepts the input.
 */
#include "uUrInfoParam.h"

#include "AppUtilsMX.h"
#include "DBDateEdit.h"
#include "EditButton.h"
#include "FormPieces.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uInputValueMX.h"
#include "uObdobi.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

// The edit is created without a parent; the layout or Radek it is handed to gives it one, and with
// it an owner.
QLineEdit *readOnlyEdit(const char *name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

} // namespace

// Builds one captioned row and returns its panel, which takes over the edit. The edit gets the
// spare width, and an empty hint leaves both the label and the edit without a tooltip.
QWidget *TfUrInfoParam::Radek(QWidget *parent, const char *name, const QString &caption, QWidget *edit,
                              const QString &hint)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    auto *label = new QLabel(caption, panel);
    label->setMinimumWidth(130);
    // The label names the edit in its messages too.
    label->setBuddy(edit);
    row->addWidget(label);
    edit->setParent(panel);
    row->addWidget(edit, 1);
    if (!hint.isEmpty()) {
        label->setToolTip(hint);
        edit->setToolTip(hint);
    }
    return panel;
}

TfUrInfoParam::TfUrInfoParam(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fUrInfoParam"));
    setWindowTitle(QStringLiteral("Parametry analýzy"));
    auto *main = new QVBoxLayout(this);

    PageList = new QStackedWidget(this);
    PageList->setObjectName(QStringLiteral("PageList"));
    edObdobi = readOnlyEdit("edObdobi");
    tsTokova = Radek(PageList, "tsTokova", QStringLiteral("Sestavit za období:"), edObdobi,
                     QStringLiteral("Období, za které se bude hodnotit prodej"));
    tsTokova->setToolTip(QStringLiteral("Zadejte, od kdy do kdy se má analýza sestavit."));
    deDatum = new DBDateEdit;
    deDatum->setObjectName(QStringLiteral("deDatum"));
    tsStavova = Radek(PageList, "tsStavova", QStringLiteral("Sestavit k:"), deDatum, {});
    tsStavova->setToolTip(QStringLiteral("Zadejte, k jakému datu se má analýza sestavit"));
    PageList->addWidget(tsTokova);
    PageList->addWidget(tsStavova);
    main->addWidget(PageList);

    panelRozsah = new QWidget(this);
    panelRozsah->setObjectName(QStringLiteral("panelRozsah"));
    auto *rozsah = new QVBoxLayout(panelRozsah);
    rozsah->setContentsMargins(0, 0, 0, 0);
    rgZahrnout = new TRadioGroup(panelRozsah);
    rgZahrnout->setObjectName(QStringLiteral("rgZahrnout"));
    rgZahrnout->setTitle(QStringLiteral("Zahrnout"));
    rgZahrnout->SetItems({QStringLiteral("Všechny záznamy"), QStringLiteral("Záznamy podle filtru")});
    rgZahrnout->SetItemIndex(0);
    rgZahrnout->setToolTip(QStringLiteral("Zadejte, které záznamy mají být zahrnuty do analýzy"));
    edFiltr = readOnlyEdit("edFiltr");
    edFiltr->setToolTip(QStringLiteral("Vyberte prosím filtr, podle kterého se vyberou záznamy"));
    // Matches the preselected first item, which takes all records; ZahrnoutClick shows the edit
    // again when a filter is to be used.
    edFiltr->setVisible(false);
    rozsah->addWidget(rgZahrnout);
    rozsah->addWidget(edFiltr);
    main->addWidget(panelRozsah);

    panelVlastnosti = new QWidget(this);
    panelVlastnosti->setObjectName(QStringLiteral("panelVlastnosti"));
    main->addWidget(panelVlastnosti);

    edRozepsani = readOnlyEdit("edRozepsani");
    panelRozepsani = Radek(this, "panelRozepsani", QStringLiteral("Rozepsat:"), edRozepsani,
                           QStringLiteral("Zde vyberte, do jak velkých časových úseků se mají vypočtené hodnoty "
                                          "sdružovat"));
    panelRozepsani->setToolTip(
        QStringLiteral("Zadejte, po jakých časových úsecích se mají vypočtené údaje shlukovat"));
    main->addWidget(panelRozepsani);
    main->addStretch(1);

    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    BtnOK = zaver.Ok;
    BtnZrusit = zaver.Zrusit;
    main->addLayout(buttons);

    // The handlers are attached after all the controls exist, because they reach across them:
    // ZahrnoutClick, for one, changes edFiltr.
    btnObdobi = std::make_unique<EditButton>(*edObdobi, EditButtonStyle::Ellipsis);
    btnObdobi->OnClick = [this](bool) { ObdobiClick(); };
    btnRozepsani = std::make_unique<EditButton>(*edRozepsani, EditButtonStyle::Ellipsis);
    btnRozepsani->OnClick = [this](bool) { RozepsaniClick(); };
    rgZahrnout->OnClick = [this] { ZahrnoutClick(); };
    connect(BtnOK, &QPushButton::clicked, this, Guarded([this] { BtnOKClick(); }));
    connect(BtnZrusit, &QPushButton::clicked, this, Guarded([this] { reject(); }));

    // A flow analysis never shows the date, yet it is checked: it starts as today.
    deDatum->SetValue(Variant(Date()));
    // DefaultObdobi fills the member directly, so passing it to its own setter serves to write the
    // caption into the edit. The breakdown below gets its first text the same way.
    DefaultObdobi(FObdobi);
    SetObdobi(FObdobi);
    SetRozepsani(FRozepsani);
    SetTypVelicinyAnalyzy(tvaTokova);
    resize(440, sizeHint().height());
}

// Defined here, where EditButton is a complete type, as destroying the std::unique_ptr members
// requires. The members go before the base class frees the child widgets, so the button objects do
// not outlive their edits.
TfUrInfoParam::~TfUrInfoParam() = default;

void TfUrInfoParam::SetTypVelicinyAnalyzy(TTypVelicinyAnalyzy typ)
{
    switch (typ) {
    case tvaNull:
        // isHidden tells whether the pages themselves were hidden, even while the dialog is not on
        // screen yet. The test keeps a repeated call from shrinking the window twice.
        if (!PageList->isHidden()) {
            PageList->setVisible(false);
            // The window gives up the height of the hidden pages, but not below its minimum: 300
            // high with pages of 40 becomes 260.
            resize(width(), std::max(minimumSizeHint().height(), height() - PageList->height()));
        }
        return;
    case tvaStavova:
        PageList->setVisible(true);
        PageList->setCurrentWidget(tsStavova);
        return;
    case tvaTokova:
        PageList->setVisible(true);
        PageList->setCurrentWidget(tsTokova);
        return;
    }
    RaiseUnexpected(QStringLiteral("TTypVelicinyAnalyzy %1").arg(int(typ)));
}

void TfUrInfoParam::SetObdobi(const TObdobi &obdobi)
{
    FObdobi = obdobi;
    edObdobi->setText(ObdobiCaption(FObdobi));
}

void TfUrInfoParam::SetRozepsani(const TRozepsani &rozepsani)
{
    FRozepsani = rozepsani;
    edRozepsani->setText(RozepsaniText(FRozepsani));
}

void TfUrInfoParam::ObdobiClick()
{
    // The picker works on a copy, so a cancelled choice leaves the period and its caption as they
    // were.
    TObdobi obdobi = FObdobi;
    if (VyberObdobi(obdobi)) SetObdobi(obdobi);
}

void TfUrInfoParam::RozepsaniClick()
{
    TRozepsani rozepsani = FRozepsani;
    if (TfVyberRozepsani::VyberRozepsani(rozepsani)) SetRozepsani(rozepsani);
}

void TfUrInfoParam::ZahrnoutClick()
{
    edFiltr->setVisible(PouzitFiltr());
}

// Reports one problem at a time, the filter before the date: with both missing, only the filter
// message appears. The date is required for every kind of analysis, even when its page is not the
// one shown.
bool TfUrInfoParam::Kontrola()
{
    if (!PouzitFiltr() || !FKodFiltru.isEmpty()) {
        if (deDatum->Value().isClear()) {
            MsgBox(QStringLiteral("Zadejte prosím datum."), MB_ICONWARNING);
            return false;
        }
        return true;
    }
    MsgBox(QStringLiteral("Zadejte prosím filtr."), MB_ICONWARNING);
    return false;
}

void TfUrInfoParam::BtnOKClick()
{
    if (!Kontrola()) return;
    // Only this path sets the result; cancelling goes straight to reject.
    SetRes(true);
    accept();
}

TfVyberRozepsani::TfVyberRozepsani(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fVyberRozepsani"));
    setWindowTitle(QStringLiteral("Vyberte délku intervalu rozepsání"));
    auto *main = new QVBoxLayout(this);
    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // The items must keep the order of TTypRozepsani, because the item index is converted to and
    // from the enum: index 0 is trNerozepisovat and index 7 is trJine.
    RadioGroup1->SetItems({QStringLiteral("Nerozepisovat"), QStringLiteral("Dny"), QStringLiteral("Týdny"),
                           QStringLiteral("Měsíce"), QStringLiteral("Čtvrtletí"), QStringLiteral("Pololetí"),
                           QStringLiteral("Roky"), QString(18, QLatin1Char(' ')) + QStringLiteral("dní")});
    main->addWidget(RadioGroup1);
    // The number of days sits over the blanks of the last item.
    seDni = new QSpinBox(RadioGroup1);
    seDni->setObjectName(QStringLiteral("seDni"));
    seDni->setRange(1, 1000000);
    seDni->setValue(1);
    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    BtnOK = zaver.Ok;
    BtnZrusit = zaver.Zrusit;
    main->addLayout(buttons);
    RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
    connect(BtnOK, &QPushButton::clicked, this, Guarded([this] {
        SetRes(true);
        accept();
    }));
    connect(BtnZrusit, &QPushButton::clicked, this, Guarded([this] { reject(); }));
    adjustSize();
}

// The number of days can be edited only while the last item is chosen, the one kind whose length
// depends on it.
void TfVyberRozepsani::RadioGroup1Click()
{
    seDni->setEnabled(RadioGroup1->ItemIndex() == trJine);
}

// Takes the current choice as the preselection and overwrites it only when the dialog is accepted;
// on cancel it returns false and the argument stays unchanged.
bool TfVyberRozepsani::VyberRozepsani(TRozepsani &rozepsani)
{
    TfVyberRozepsani form;
    form.RadioGroup1->SetItemIndex(rozepsani.Typ);
    // A breakdown that never had a span carries Dni = 0, which is below the spin box's range, so
    // it starts at 1.
    form.seDni->setValue(std::max(1, rozepsani.Dni));
    // Called directly so that the spin box's enabled state fits the preselected item before the
    // user clicks anything.
    form.RadioGroup1Click();
    // Showing the form makes the layout place the radio buttons, whose geometry is read below; it
    // is hidden again before the modal run.
    form.show();
    // Over the blanks of the last item, once the group is laid out.
    if (QAbstractButton *last = form.RadioGroup1->Button(trJine)) {
        // Half the height difference centres the spin box on the button: a button 30 high and a
        // spin box 22 high give an offset of 4.
        const QPoint at = last->geometry().topLeft() + QPoint(22, (last->height() - form.seDni->sizeHint().height()) / 2);
        form.seDni->move(at);
        form.seDni->resize(form.seDni->sizeHint().width() + 20, form.seDni->sizeHint().height());
        // Brings the spin box above the radio button it overlaps, so that it is visible and
        // receives the mouse.
        form.seDni->raise();
    }
    form.hide();
    if (form.ShowModal() != QDialog::Accepted) return false;
    rozepsani.Typ = static_cast<TTypRozepsani>(form.RadioGroup1->ItemIndex());
    // Stored for every kind, not just trJine; RozepsatObdobi reads it for trJine alone, and the
    // next call offers it again.
    rozepsani.Dni = form.seDni->value();
    return true;
}
