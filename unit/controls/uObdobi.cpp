/*
 * Lets the user choose a kind of period on the left and edit its date, code or year on the right,
 * then turns the choice into one period value. The selected radio index drives the form: it
 * decides which stack page shows, which control takes the focus, which date must be filled and
 * which editor the result is read from. The modal entry point limits the kinds, presets the
 * editors, runs the form and reads the result while the form still exists. Confirming passes
 * through the closing step, which turns it back when a needed date is missing.
 */
#include "uObdobi.h"

#include "FormPieces.h"
#include "AppUtilsMX.h"
#include "DBDateEdit.h"
#include "ObdobiLogic.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uInputValueMX.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The order must match TTypObdobi from toDen to toVse, because the item index is cast to the kind
// and back. The ampersand marks the access key.
const char *const kinds[] = {"&Den", "&Týden", "&Měsíc", "Čt&vrtletí", "&Rok", "&Jiné období", "&Vše"};

QSpinBox *yearEdit(QWidget *parent, const char *name)
{
    auto *e = new QSpinBox(parent);
    e->setObjectName(QLatin1String(name));
    e->setRange(2000, 2050);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(ScaleByDPI(70));
    return e;
}

// A year outside the editors' range widens it rather than turning into another year.
void setYear(QSpinBox *edit, int year)
{
    // The limit has to move before setValue, since a spin box clamps to its range: a preset from
    // 1998 would otherwise show 2000.
    if (year < edit->minimum()) edit->setMinimum(year);
    if (year > edit->maximum()) edit->setMaximum(year);
    edit->setValue(year);
}

// The year typed, the current one when the edit is empty.
int yearOf(const QSpinBox *edit)
{
    // The text is tested because value() still returns a number when the field has been emptied.
    return edit->cleanText().trimmed().isEmpty() ? YearOf(Date()) : edit->value();
}

// Builds a combo over one of the code tables. The field names here must be those fillCodes
// creates; the key is the number of the month or quarter.
TDBEls *lookup(QWidget *parent, const char *name, DataSource *list, int rows)
{
    auto *e = new TDBEls(parent);
    e->setObjectName(QLatin1String(name));
    e->SetListSource(list);
    e->SetKeyField(QStringLiteral("kod"));
    e->SetListField(QStringLiteral("kod;nazev"));
    e->SetKeyFieldEditInfo(QStringLiteral("nazev"));
    e->SetWidthComboBox(ScaleByDPI(40));
    e->DropDownBox.Rows = rows;
    e->setFixedWidth(ScaleByDPI(190));
    return e;
}

DBDateEdit *dateEdit(QWidget *parent, const char *name)
{
    auto *e = new DBDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFixedWidth(ScaleByDPI(110));
    return e;
}

// Numbers the names from 1 in list order, so a key equals the calendar number: the third month
// gets kod 3, just what MonthOf gives for March.
void fillCodes(MemTable &table, const QStringList &names)
{
    table.GetFieldDefs().add(QStringLiteral("kod"), ftInteger);
    table.GetFieldDefs().add(QStringLiteral("nazev"), ftWideString, 20);
    table.Open();
    for (int i = 0; i < names.size(); ++i) table.AppendRecord({Variant(i + 1), Variant(names[i])});
    table.First();
}

Variant dateValue(const DBDateEdit *edit)
{
    return edit->Value();
}

// An empty edit gives day 0, which done() keeps from being confirmed. A time of day is cut off.
TDateTime dateOf(const DBDateEdit *edit)
{
    const Variant v = dateValue(edit);
    return v.isClear() ? 0 : DateOf(v.toDateTime());
}
} // namespace

// Builds the editors once, each kind on a stack page of its own, and presets them to today, so
// that switching kinds only changes the visible page.
TfObdobi::TfObdobi(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fObdobi"));
    setWindowTitle(QStringLiteral("Vyberte období"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    Position = poMainFormCenter;
    SetKeyPreview(true);

    auto *top = new QVBoxLayout(this);
    // The layout holds the window at its size hint, so the window resizes by itself when
    // panelVyber is shown.
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto *row = new QHBoxLayout;
    top->addLayout(row);

    RadioGroup1 = new TRadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    QStringList items;
    for (const char *k : kinds) items << QString::fromUtf8(k);
    RadioGroup1->SetItems(items);
    RadioGroup1->SetItemIndex(toDen);
    // Attached after the index is set, because the handler switches m_editors, which does not
    // exist yet at this point.
    RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
    row->addWidget(RadioGroup1);

    m_editors = new QStackedWidget(this);
    m_editors->setMinimumWidth(ScaleByDPI(230));
    row->addWidget(m_editors, 1, Qt::AlignTop);
    // Wraps a control in a page. The control must become a direct child of the page, since
    // RadioGroup1Click finds the page through parentWidget(). The stretch keeps the control at the
    // top.
    auto page = [this](QWidget *content = nullptr) {
        auto *p = new QWidget(m_editors);
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(ScaleByDPI(8), ScaleByDPI(12), 0, 0);
        if (content) {
            content->setParent(p);
            l->addWidget(content);
        }
        l->addStretch();
        m_editors->addWidget(p);
        return p;
    };
    // The empty page that SkrytEditory switches to.
    m_none = page();

    DateEdit1 = dateEdit(this, "DateEdit1");
    page(DateEdit1);

    panelTyden = new QWidget;
    panelTyden->setObjectName(QStringLiteral("panelTyden"));
    {
        auto *l = new QVBoxLayout(panelTyden);
        l->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(QStringLiteral("Libovolný den v týdnu"), panelTyden);
        DateEdit2 = dateEdit(panelTyden, "DateEdit2");
        label->setBuddy(DateEdit2);
        l->addWidget(label);
        l->addWidget(DateEdit2);
    }
    page(panelTyden);

    mdMesic.SetName(QStringLiteral("mdMesic"));
    QStringList months;
    for (int m = 1; m <= 12; ++m) months << MonthName(m);
    fillCodes(mdMesic, months);
    m_dsMesic.SetDataSet(&mdMesic);
    mdCtvrtleti.SetName(QStringLiteral("mdCtvrtleti"));
    fillCodes(mdCtvrtleti, {QStringLiteral("První"), QStringLiteral("Druhé"), QStringLiteral("Třetí"),
                            QStringLiteral("Čtvrté")});
    m_dsCtvrtleti.SetDataSet(&mdCtvrtleti);

    auto withYear = [](QWidget *panel, QWidget *els, QSpinBox *year) {
        auto *l = new QVBoxLayout(panel);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(els);
        auto *y = new QHBoxLayout;
        auto *label = new QLabel(QStringLiteral("rok"), panel);
        label->setBuddy(year);
        y->addWidget(label);
        y->addWidget(year);
        y->addStretch();
        l->addLayout(y);
    };
    panelMesic = new QWidget;
    panelMesic->setObjectName(QStringLiteral("panelMesic"));
    DBEls1 = lookup(panelMesic, "DBEls1", &m_dsMesic, 12);
    DBNumberEditEh1 = yearEdit(panelMesic, "DBNumberEditEh1");
    withYear(panelMesic, DBEls1, DBNumberEditEh1);
    page(panelMesic);

    panelCtvrtleti = new QWidget;
    panelCtvrtleti->setObjectName(QStringLiteral("panelCtvrtleti"));
    DBEls2 = lookup(panelCtvrtleti, "DBEls2", &m_dsCtvrtleti, 4);
    DBNumberEditEh2 = yearEdit(panelCtvrtleti, "DBNumberEditEh2");
    withYear(panelCtvrtleti, DBEls2, DBNumberEditEh2);
    page(panelCtvrtleti);

    DBNumberEditEh3 = yearEdit(this, "DBNumberEditEh3");
    page(DBNumberEditEh3);

    panelOdDo = new QWidget;
    panelOdDo->setObjectName(QStringLiteral("panelOdDo"));
    {
        auto *l = new QGridLayout(panelOdDo);
        l->setContentsMargins(0, 0, 0, 0);
        DateEdit3 = dateEdit(panelOdDo, "DateEdit3");
        DateEdit4 = dateEdit(panelOdDo, "DateEdit4");
        auto *od = new QLabel(QStringLiteral("od"), panelOdDo);
        auto *doo = new QLabel(QStringLiteral("do"), panelOdDo);
        od->setBuddy(DateEdit3);
        doo->setBuddy(DateEdit4);
        l->addWidget(od, 0, 0);
        l->addWidget(DateEdit3, 0, 1);
        l->addWidget(doo, 1, 0);
        l->addWidget(DateEdit4, 1, 1);
        l->setColumnStretch(2, 1);
    }
    page(panelOdDo);

    labelVse = new QLabel(QStringLiteral("Všechny záznamy bez omezení"));
    labelVse->setObjectName(QStringLiteral("labelVse"));
    page(labelVse);

    panelVyber = new QWidget(this);
    panelVyber->setObjectName(QStringLiteral("panelVyber"));
    {
        auto *l = new QHBoxLayout(panelVyber);
        l->setContentsMargins(0, 0, 0, 0);
        const TOkZrusitButtons ok = AddOkZrusitRow(l, panelVyber, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
        BtnOK = ok.Ok;
        BtnZrusit = ok.Zrusit;
        QObject::connect(BtnOK, &QPushButton::clicked, this, Guarded([this] { BtnOKClick(); }));
        QObject::connect(BtnZrusit, &QPushButton::clicked, this, Guarded([this] { BtnCloseClick(); }));
    }
    top->addWidget(panelVyber);
    // Shown by VyberObdobi; the window grows by it.
    panelVyber->hide();

    // Today's day, week, month, quarter and year.
    const TDateTime today = Date();
    for (DBDateEdit *e : {DateEdit1, DateEdit2, DateEdit3, DateEdit4}) e->SetValue(Variant::fromDateTime(today));
    // Goes through setYear so that a current year past 2050 still fits.
    for (QSpinBox *e : {DBNumberEditEh1, DBNumberEditEh2, DBNumberEditEh3}) setYear(e, YearOf(today));
    DBEls1->SetKeyValue(Variant(MonthOf(today)));
    DBEls2->SetKeyValue(Variant(CtvrtletiOf(today)));
    RadioGroup1Click();
}

TfObdobi::~TfObdobi() = default;

// An index outside toDen to toVse counts as a day, so the switches below can rely on a valid kind.
TTypObdobi TfObdobi::Typ() const
{
    const int i = RadioGroup1->ItemIndex();
    return i >= toDen && i <= toVse ? static_cast<TTypObdobi>(i) : toDen;
}

// Each kind needs a case here, because RadioGroup1Click uses the result without a null test. The
// widget returned must be the one given to page(), not a control inside it.
QWidget *TfObdobi::editorOf(TTypObdobi typ) const
{
    switch (typ) {
    case toDen: return DateEdit1;
    case toTyden: return panelTyden;
    case toMesic: return panelMesic;
    case toCtvrtleti: return panelCtvrtleti;
    case toRok: return DBNumberEditEh3;
    case toJine: return panelOdDo;
    case toVse: return labelVse;
    }
    return nullptr;
}

// Differs from editorOf where the page holds a panel: there the first control to fill in is named
// instead. The kind everything has nothing to edit and gives null.
QWidget *TfObdobi::focusOf(TTypObdobi typ) const
{
    switch (typ) {
    case toDen: return DateEdit1;
    case toTyden: return DateEdit2;
    case toMesic: return DBEls1;
    case toCtvrtleti: return DBEls2;
    case toRok: return DBNumberEditEh3;
    case toJine: return DateEdit3;
    case toVse: return nullptr;
    }
    return nullptr;
}

void TfObdobi::SkrytEditory()
{
    m_editors->setCurrentWidget(m_none);
}

void TfObdobi::RadioGroup1Click()
{
    SkrytEditory();
    QWidget *editor = editorOf(Typ());
    // The editor sits on its page: the page is what the stack shows.
    m_editors->setCurrentWidget(editor->parentWidget());
}

// Reads the editor of the selected kind alone; values left in the others are ignored.
TObdobi TfObdobi::GetObdobi() const
{
    switch (Typ()) {
    case toDen: return ObdobiDen(dateOf(DateEdit1));
    case toTyden: return ObdobiTyden(dateOf(DateEdit2));
    case toMesic: {
        // A missing or impossible key falls back to 1, so no choice means January. Key 5 with the
        // year 2024 gives ObdobiMesic(5, 2024).
        const int mesic = VarToIntDef(DBEls1->KeyValue(), 1);
        return ObdobiMesic(mesic >= 1 && mesic <= 12 ? mesic : 1, yearOf(DBNumberEditEh1));
    }
    case toCtvrtleti: {
        const int q = VarToIntDef(DBEls2->KeyValue(), 1);
        return ObdobiCtvrtleti(q >= 1 && q <= 4 ? q : 1, yearOf(DBNumberEditEh2));
    }
    case toRok: return ObdobiRok(yearOf(DBNumberEditEh3));
    case toJine: return ObdobiJine(dateOf(DateEdit3), dateOf(DateEdit4));
    case toVse: return ObdobiVse();
    }
    return ObdobiVse();
}

// The reverse of GetObdobi: the start date is broken down into what the kind's editor holds. For a
// quarter starting on 1 April 2024 the lookup gets key 2 and the year edit 2024. Dod is read for
// another range alone.
void TfObdobi::NastavObdobi(const TObdobi &obdobi)
{
    const TTypObdobi typ = obdobi.Typ <= toVse ? obdobi.Typ : toDen;
    RadioGroup1->SetItemIndex(typ);
    const TDateTime odd = obdobi.Odd;
    switch (typ) {
    case toDen: DateEdit1->SetValue(Variant::fromDateTime(DateOf(odd))); break;
    case toTyden: DateEdit2->SetValue(Variant::fromDateTime(DateOf(odd))); break;
    case toMesic:
        setYear(DBNumberEditEh1, YearOf(odd));
        DBEls1->SetKeyValue(Variant(MonthOf(odd)));
        break;
    case toCtvrtleti:
        DBEls2->SetKeyValue(Variant(CtvrtletiOf(odd)));
        setYear(DBNumberEditEh2, YearOf(odd));
        break;
    case toRok: setYear(DBNumberEditEh3, YearOf(odd)); break;
    case toJine:
        DateEdit3->SetValue(Variant::fromDateTime(DateOf(odd)));
        DateEdit4->SetValue(Variant::fromDateTime(DateOf(obdobi.Dod)));
        break;
    case toVse: break;
    }
    // The page is switched explicitly, so the result does not depend on whether the radio group
    // reports an index set in code.
    RadioGroup1Click();
}

// Shows the page first, since the control to focus lies on it. The values in the editors stay as
// they are; NastavObdobi fills them.
void TfObdobi::FokusObdobi(const TObdobi &obdobi)
{
    const TTypObdobi typ = obdobi.Typ <= toVse ? obdobi.Typ : toDen;
    RadioGroup1->SetItemIndex(typ);
    RadioGroup1Click();
    QWidget *w = focusOf(typ);
    if (w && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

// Month, quarter and year need no check, because GetObdobi falls back to key 1 and yearOf to the
// current year. In another range the start is tested before the end, so the focus goes to the
// first gap.
DBDateEdit *TfObdobi::missingDate() const
{
    switch (Typ()) {
    case toDen: return dateValue(DateEdit1).isClear() ? DateEdit1 : nullptr;
    case toTyden: return dateValue(DateEdit2).isClear() ? DateEdit2 : nullptr;
    case toJine:
        if (dateValue(DateEdit3).isClear()) return DateEdit3;
        return dateValue(DateEdit4).isClear() ? DateEdit4 : nullptr;
    default: return nullptr;
    }
}

void TfObdobi::BtnOKClick()
{
    // A second click while closing does nothing.
    BtnOK->setEnabled(false);
    // Must be set before accept(), which ends in done(), where the flag decides whether the dates
    // are checked.
    FRes = true;
    accept();
}

void TfObdobi::BtnCloseClick()
{
    // Cleared first, so that done() skips the date check and a cancel works with empty dates too.
    FRes = false;
    reject();
}

// Returning without the base call keeps the dialog open. FRes is then taken back so that a later
// cancel is not held up by the same check, and the button that BtnOKClick disabled is enabled
// again.
void TfObdobi::done(int r)
{
    if (FRes) {
        // A kind that needs a date is not confirmed without one: no period of day 0.
        if (DBDateEdit *empty = missingDate()) {
            FRes = false;
            BtnOK->setEnabled(true);
            MsgBox(QStringLiteral("Zadejte datum."), MB_ICONWARNING, windowTitle());
            empty->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    TFormMX::done(r);
}

bool VyberObdobi(TObdobi &obdobi, bool povolitVse, const QString &caption, TTypObdobi jedinyTyp)
{
    const TObdobiDruhy druhy = ObdobiDruhy(obdobi.Typ, povolitVse, jedinyTyp);
    obdobi.Typ = druhy.Typ;

    TfObdobi form;
    // Kinds that are not allowed stay in the list but disabled. The button's index is the value of
    // the kind.
    for (int i = toDen; i <= toVse; ++i) form.RadioGroup1->Button(i)->setEnabled(druhy.Povoleno[size_t(i)]);
    // The kind is selected also without a preset date, so that a single
    // allowed kind is the one shown.
    form.RadioGroup1->SetItemIndex(obdobi.Typ);
    form.RadioGroup1Click();
    // An Odd of 0 means no preset period, so the editors keep today's values from the constructor.
    if (obdobi.Odd > 0) {
        form.NastavObdobi(obdobi);
        form.FokusObdobi(obdobi);
    }
    form.panelVyber->show();
    if (!caption.isEmpty()) form.setWindowTitle(caption);
    form.ShowModal({QStringLiteral("Obdobi"), form.windowTitle(), PeriodCaption(obdobi), {}, 0});
    if (!form.Res()) return false;
    obdobi = form.GetObdobi();
    return true;
}
