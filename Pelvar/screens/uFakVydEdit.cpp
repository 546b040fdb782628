/*
 * Edits an issued invoice for produced electricity and lets the user pick the production months it
 * covers. The plant's billing period and the rows in mdVyroba decide its kind: monthly, cumulative
 * over several months, or text only. Field changes run through onZmena and Prepocet, which keep
 * dates, VAT and totals consistent, while TFormLockEvent stops the form's own writes from starting
 * them again. The plant has to be loaded before the kind is asked for, and the VAT rate before the
 * amounts are computed. After saving, the chosen months carry the invoice number in cFak.
 */
#include "uFakVydEdit.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DBNumberEdit.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "FormatSettings.h"
#include "GridColumn.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uDBEditCisRada.h"
#include "uDBEls.h"
#include "uDBGridMX.h"
#include "uFrmVyroba.h"
#include "uPvrCisClass.h"
#include "uPvrEditUtils.h"
#include "uPvrModul.h"
#include "uPvrVyber.h"
#include "uTabUr.h"
#include "uTiskPvr.h"
#include "uUkonceniVyroby.h"
#include "uUrEvUtils.h"
#include "uUrPripojeni.h"
#include "uUrSpolClass.h"
#include "uValidateMsg.h"
#include "uZaznamDelete.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The total with VAT exists only in the dataset, as an extra field added in Init, so each path
// that changes or loads the amounts has to fill it again.
const QString kCenaSDz = QStringLiteral("_CenaSDz");

// The money fields the form recomputes from, and the fields it keeps consistent.
constexpr const char *PolePrepoctu[] = {"VykupniCena", "DecentralniVyrobniCena", "VykupPrebytkuCena",
                                        "TransformacniZtrata", "ZelenyBonus"};

QString nazevMesice(int mesic)
{
    // Month 3 reads index 2 of the names; a number outside 1 to 12, such as the 0 stored on
    // invoices without a month, gives an empty text.
    return mesic >= 1 && mesic <= 12 ? FormatSettings().LongMonthNames.value(mesic - 1) : QString();
}
} // namespace

// --- Picker of production months ---

TfInputVyroba::TfInputVyroba(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputVyroba"));
    setWindowTitle(QStringLiteral("Přiřadit výrobu do faktury"));
    resize(450, 300);
    auto *l = new QVBoxLayout(this);
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Rok"), QStringLiteral("Měsíc"), QStringLiteral("Výroba")});
    grid->verticalHeader()->hide();
    // This blocks typing into the cells, but the check boxes in the first column still react to a
    // click.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->addWidget(grid);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto *zrusit = buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    zrusit->setObjectName(QStringLiteral("BtnZrusit"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, Guarded([this] {
        // OpenForm decides by Res(), not by the dialog's return code, so the result has to be set
        // before the dialog closes; Zrušit does not set it.
        SetRes(true);
        accept();
    }));
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(buttons);
}

QString TfInputVyroba::SQL(const QString &kodVyrobny)
{
    // Offers months with a nonzero quantity whose cFak is empty or null. AfterSaveHook fills cFak,
    // which takes a month out of this choice once it has been invoiced. The order by year and
    // month is the order of the rows in the picker.
    return Format(QStringLiteral("select * from Vyroba where Vyroba<>0 and (cFak=%s or cFak is null) and KodVyrobny=%s "
                                 "order by rok, mesic"),
                  {QuotedStr(QString()), QuotedStr(kodVyrobny)});
}

int TfInputVyroba::GetRecordCount(const QString &kodVyrobny, TPripojeni pripojeni)
{
    // Runs the same query as OpenForm, so the caller can learn that there is nothing to offer
    // without showing an empty dialog.
    return UrOpenQuery(pripojeni.dbServer, SQL(kodVyrobny))->RecordCount();
}

bool TfInputVyroba::OpenForm(const QString &kodVyrobny, TPripojeni pripojeni, IntegerArray &ids)
{
    // The list is cleared first, so a cancelled dialog returns false with no ids. A return of true
    // with an empty list means that OK was pressed with nothing ticked, and vyberVyrobu treats
    // that case differently from a cancel.
    ids.clear();
    TfInputVyroba f;
    const auto q = UrOpenQuery(pripojeni.dbServer, SQL(kodVyrobny));
    for (q->First(); !q->Eof(); q->Next()) {
        const int row = f.grid->rowCount();
        f.grid->insertRow(row);
        auto *mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Every month starts ticked, so the user only removes those that do not belong on the
        // invoice.
        mark->setCheckState(Qt::Checked);
        // The row's Id travels in the check box item, because none of the visible columns
        // identifies the record.
        mark->setData(Qt::UserRole, q->FieldByName(QStringLiteral("Id"))->AsInteger());
        f.grid->setItem(row, 0, mark);
        f.grid->setItem(row, 1, new QTableWidgetItem(q->FieldByName(QStringLiteral("rok"))->AsString()));
        f.grid->setItem(row, 2, new QTableWidgetItem(nazevMesice(q->FieldByName(QStringLiteral("mesic"))->AsInteger())));
        auto *vyroba = new QTableWidgetItem(
            FormatCurr(QStringLiteral(",0.0 [kWh]"), VarToCurrDef(q->FieldByName(QStringLiteral("Vyroba"))->Value(), Currency())));
        vyroba->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f.grid->setItem(row, 3, vyroba);
    }
    f.grid->resizeColumnsToContents();
    f.ShowModal();
    if (!f.Res()) return false;
    // The dialog is already closed here, but its grid lives until the function returns, so the
    // ticks can still be read.
    for (int r = 0; r < f.grid->rowCount(); ++r)
        if (f.grid->item(r, 0)->checkState() == Qt::Checked) ids << f.grid->item(r, 0)->data(Qt::UserRole).toInt();
    return true;
}

// --- The invoice editor ---

TfFakVydEdit::TfFakVydEdit(TFormUrEditFlags flags, QWidget *parent)
    : TfPvrEditZaklad(flags, parent, TFakVydClass::Instance(), "fFakVydEdit", "Faktura", mdFakVyd, dsFakVyd)
{
    NaplnMesice(mdMesic);
    // The fields have to be defined before CreateDataSet. The month is kept as a name, not a
    // number, so the chronological order of the rows comes from the query that fills them.
    mdVyroba.AddField(QStringLiteral("id"), ftInteger);
    mdVyroba.AddField(QStringLiteral("rok"), ftInteger)->SetDisplayLabel(QStringLiteral("Rok"));
    mdVyroba.AddField(QStringLiteral("mesic"), ftWideString, 30)->SetDisplayLabel(QStringLiteral("Měsíc"));
    mdVyroba.AddField(QStringLiteral("vyroba"), ftCurrency)->SetDisplayLabel(QStringLiteral("Svorková výroba"));
    mdVyroba.AddField(QStringLiteral("dodavka"), ftCurrency)->SetDisplayLabel(QStringLiteral("Dodávka elektřiny"));
    mdVyroba.CreateDataSet();
    // The id is not meant for the user, but vyberVyrobu needs it to read the months again and
    // AfterSaveHook to link them to the invoice.
    mdVyroba.FieldByName(QStringLiteral("id"))->SetVisible(false);
    // The toolbar's print: the saved invoice in the preview.
    sbTisk->setVisible(true);
    QObject::connect(sbTisk, &QToolButton::clicked, this, Guarded([this] {
        // The print works from the record's id, so an invoice that has none yet is refused with a
        // message.
        if (ID() <= 0) RaiseError(QStringLiteral("Fakturu nejdříve uložte."), MB_ICONINFORMATION);
        TiskFakVyd(ID(), ttNahled);
    }));
}

TfFakVydEdit::~TfFakVydEdit()
{
    // The controls go before the datasets they show.
    DeleteChildWidgets(tsZakladni);
}

TFakVyd &TfFakVydEdit::fak() const
{
    // The cast is unchecked and relies on the constructor, which passes TFakVydClass as the class
    // of the record.
    return static_cast<TFakVyd &>(*FZaznam);
}

Field *TfFakVydEdit::pole(const char *name) const
{
    // The method is const but returns a field that can be written, so callers change the invoice
    // through it.
    return mdFakVyd.FieldByName(QString::fromLatin1(name));
}

Currency TfFakVydEdit::castka(const char *name) const
{
    // A null amount reads as zero, so sums work on a new invoice with nothing filled in.
    return VarToCurrDef(pole(name)->Value(), Currency());
}

void TfFakVydEdit::setCastka(const char *name, Currency value)
{
    pole(name)->SetValue(Variant(value));
}

void TfFakVydEdit::zajistitEdit()
{
    // An edit or insert already in progress is left running; from any other state the dataset goes
    // into edit, so that its fields can be written.
    if (mdFakVyd.State() != dsEdit && mdFakVyd.State() != dsInsert) mdFakVyd.Edit();
}

TTypFaktury TfFakVydEdit::TypFaktury() const
{
    // The kind is worked out on each call and not stored. A plant billed monthly always gives
    // tfMesicni; for other periods, three months in mdVyroba give tfKumulovana and an empty table
    // gives tfTextova. The answer therefore changes as soon as nactiVyrobnu or the filling of
    // mdVyroba changes either input.
    if (FVyuctovaciObdobi == voMesicni) return tfMesicni;
    return mdVyroba.IsEmpty() ? tfTextova : tfKumulovana;
}

void TfFakVydEdit::Init()
{
    // The extra fields have to exist before the controls are built, because editCenaSDz binds to
    // _CenaSDz.
    PripravitMaster({{kCenaSDz, ftCurrency}, {QStringLiteral("_IdCisRady"), ftInteger}});
    // The amounts read as money beside the total: two decimals, thousands and the currency.
    for (const char *name : {"CenaBDz", "CenaDPHz", "CenaKUhrade"}) {
        Field *f = mdFakVyd.FieldByName(QString::fromLatin1(name));
        f->SetDisplayFormat(QString());
        f->SetCurrency(true);
    }

    DataFormBuilder b = ZakladniStranka(Lay::column());
    b.nest(Lay::row(), [&] {
        b.label("Výrobna:");
        elsVyrobna = b.add(NovyLookupVyrobny(b.host(), dsFakVyd), {.stretch = 1});
    });
    pcFaktura = b.tabs("pcFaktura", [&] {
        tsElektromer = b.page("tsElektromer", "Údaje elektroměru", Lay::column(), [&] {
            frmVyroba = b.add(b.make<TfrmVyroba>({}));
            // The frame works on the same record and dataset as the form. It asks the form for the
            // lock state and reports back through Prepocet, so a quantity changed there recomputes
            // the invoice amounts.
            frmVyroba->VyrobaBase = &fak();
            frmVyroba->FormLocked = [this] { return LockEvent(); };
            frmVyroba->SetDatasource(&dsFakVyd);
            frmVyroba->OnPrepocetEvent = [this] { Prepocet(); };
            b.stretch();
        });
        tsFakturacni = b.page("tsFakturacni", "Fakturační údaje", Lay::grid(), [&] {
            b.group({}, "Základní údaje", Lay::grid(), [&] {
                editdVystav = b.field<DBDateEdit>("dVystav", {.caption = "Vystaveno", .name = "editdVystav"});
                editdSplat = b.field<DBDateEdit>("dSplat", {.caption = "Splatnost", .name = "editdSplat"});
                editdZdan = b.field<DBDateEdit>("dZdan", {.caption = "Zdaň. plnění", .name = "editdZdan"});
                editCislo = b.field<TDBEditCisRada>("cislo", {.caption = "Číslo faktury", .name = "editCislo"});
                FEditCisRada = editCislo;
            }, {.row = 0, .column = 0, .rowSpan = 2});
            b.group({}, "Úhrada faktury", Lay::grid(), [&] {
                editdUhrady = b.field<DBDateEdit>("dUhrady", {.caption = "Datum úhrady", .name = "editdUhrady"});
            }, {.row = 0, .column = 1});
            b.group({}, "Distributor", Lay::grid(), [&] {
                elsDistributor = b.bound<TDBEls>("icAdr", "elsDistributor");
                elsDistributor->SetListSource(PvrModulNutny().DSmdAdrDistributor);
                // The key is the company number, so icAdr holds the IČ and not the Id of the
                // distributor.
                elsDistributor->SetKeyField(QStringLiteral("ic"));
                elsDistributor->SetListField(QStringLiteral("ic;nazev"));
                elsDistributor->SetKeyFieldEditInfo(QStringLiteral("nazev"));
                // A whole company number before the name.
                elsDistributor->SetWidthComboBox(elsDistributor->fontMetrics().horizontalAdvance(QStringLiteral("88888888")) +
                                                 16);
                elsDistributor->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) {
                    RunGuarded([this] {
                        int id = -1;
                        if (!VyberDistributora(id)) return;
                        // The picker returns an Id while the combo is keyed by IČ, so the record
                        // is loaded to translate one into the other. If the load finds nothing,
                        // the current value stays.
                        auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), FPripojeni);
                        d->Load(id);
                        if (d->Id() > 0) elsDistributor->SetKeyValue(d->GetVariant(QStringLiteral("IC")));
                    });
                };
                b.labelled("IČ:", elsDistributor);
            }, {.row = 1, .column = 1});
            QWidget *sazby = b.panel("panelSazby", Lay::grid(), [&] {
                const char *hlavicky[] = {"Sazby", "Základ DPH", "DPH", "Celkem s DPH"};
                for (int c = 0; c < 4; ++c) {
                    QLabel *h = b.label(QString::fromUtf8(hlavicky[c]), {},
                                        {.align = c == 0 ? Qt::AlignLeft : Qt::AlignRight, .row = 0, .column = c});
                    QFont f = h->font();
                    f.setBold(true);
                    h->setFont(f);
                }
                lblSazbaZ = b.label(QString(), "lblSazbaZ", {.row = 1, .column = 0});
                editCenaBDz = b.add(b.bound<DBNumberEdit>("CenaBDz", "editCenaBDz"), {.row = 1, .column = 1});
                editCenaDPHz = b.add(b.bound<DBNumberEdit>("CenaDPHz", "editCenaDPHz"), {.row = 1, .column = 2});
                editCenaSDz = b.add(b.bound<DBNumberEdit>("_CenaSDz", "editCenaSDz"), {.row = 1, .column = 3});
                // This total is always computed from the other amounts. To work backwards from a
                // total, the user types into Cena k úhradě instead.
                editCenaSDz->SetReadOnly(true);
                editCenaKUhrade = b.bound<DBNumberEdit>("CenaKUhrade", "editCenaKUhrade");
                b.label("Cena k úhradě:", "lblCenaKUhrade", {.align = Qt::AlignRight, .row = 2, .column = 2})
                    ->setBuddy(editCenaKUhrade);
                b.add(editCenaKUhrade, {.row = 2, .column = 3});
            }, {.row = 2, .column = 0, .columnSpan = 2});
            // The amounts keep their height; the space left goes to the parts below.
            sazby->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            b.group({}, "Symbol", Lay::grid(), [&] {
                editKS = b.field<DBEdit>("KS", {.caption = "KS", .name = "editKS"});
            }, {.row = 3, .column = 0});
        });
        tsVykup = b.page("tsVykup", "Nastavení výkupu", Lay::grid(), [&] {
            const QString jednotka = QStringLiteral("[%1/kWh]").arg(TPvrModul::GetMena(Variant::null()));
            int r = 0;
            // The edit is created as the argument, so it already stands in its row when the unit
            // label is put beside it in column 2. The counter r has to keep pace with the rows:
            // the meter number takes row 0 without a unit, the decentralised price row 1 with one.
            // A new field on this page therefore has to go through this helper too.
            auto radek = [&](auto *edit, bool cena) {
                if (cena) b.label(jednotka, {}, {.row = r, .column = 2});
                ++r;
                return edit;
            };
            editVyrobniCislo = radek(b.field<DBEdit>("VyrobniCisloElektromeru",
                                                     {.caption = "Výrobní číslo elektroměru", .name = "editVyrobniCislo"}),
                                     false);
            editDecentralni = radek(b.field<DBNumberEdit>("DecentralniVyrobniCena",
                                                          {.caption = "Cena za decentrální výrobu", .name = "editDecentralni"}),
                                    true);
            editVykupni = radek(b.field<DBNumberEdit>("VykupniCena", {.caption = "Výkupní cena", .name = "editVykupni"}), true);
            editPrebytky = radek(b.field<DBNumberEdit>("VykupPrebytkuCena",
                                                       {.caption = "Cena za výkup přebytků", .name = "editPrebytky"}),
                                 true);
            editZtrata = radek(b.field<DBNumberEdit>("TransformacniZtrata",
                                                     {.caption = "Transformační ztráta", .name = "editZtrata"}),
                               false);
            cbZelenyBonus = b.add(b.bound<DBCheckBox>("ZelenyBonus", "cbZelenyBonus"), {.columnSpan = 3});
            cbZelenyBonus->setText(QStringLiteral("Dodávka elektřiny v režimu bonusů"));
            b.stretch(1);
        });
    });

    // One of three groups below the pager, by the kind of the invoice.
    gbObdobi = b.group("gbObdobi", "Vyúčtování za ", Lay::row(), [&] {
        elsMesic = NovyLookupMesice(b.host(), dsFakVyd, dsMesic);
        editRok = NovyEditRoku(b.host(), dsFakVyd);
        b.labelled("Měsíc:", elsMesic);
        b.labelled("rok", editRok);
        b.stretch();
    });
    gbRozpis = b.group("gbRozpis", "Rozpis výroby", Lay::column(), [&] {
        gridVyroba = b.add(b.make<TDBGridMX>("gridVyroba"));
        gridVyroba->SetDataSource(&dsVyroba);
        // The grid shows only the columns it is given: the months and their quantities.
        for (const char *pole : {"rok", "mesic", "vyroba", "dodavka"}) {
            GridColumn *c = gridVyroba->AddColumn();
            c->SetFieldName(QString::fromLatin1(pole));
            // The quantities use the currency type for its exact decimals, so they get a plain
            // format with thousands and no currency.
            if (mdVyroba.FieldByName(c->FieldName())->DataType() == ftCurrency) c->SetDisplayFormat(QStringLiteral(",0"));
            // The title's width plus a margin, but at least 70 pixels, keeps short titles such as
            // Rok from making a column too narrow for its values.
            c->SetWidth(std::max(70, gridVyroba->fontMetrics().horizontalAdvance(c->Title()) + 24));
        }
        gridVyroba->setMinimumHeight(110);
    });
    gbText = b.group("gbText", "Text na faktuře", Lay::column(), [&] {
        memoText = b.add(b.bound<DBMemo>("TextFak", "memoText"));
        memoText->setMinimumHeight(90);
    });

    elsVyrobna->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) {
        RunGuarded([this] {
            // The picker starts from the current plant. Its choice is taken over only while the
            // combo is writable, and SetEnabledControls makes it read-only, after which the button
            // can show the list but not change the plant.
            QString kod = pole("KodVyrobny")->AsString();
            if (VyberVyrobnu(kod) && !elsVyrobna->ReadOnly()) elsVyrobna->SetKeyValue(Variant(kod));
        });
    };
    // Wide enough for the quantity captions and both value columns, and tall
    // enough that no edit is squeezed below its height, as far as the screen allows.
    QSize minimum = layout() ? QSize(780, 600).expandedTo(layout()->minimumSize()) : QSize(780, 600);
    if (const QScreen *obrazovka = screen())
        minimum.setHeight(std::max(600, std::min(minimum.height(), obrazovka->availableGeometry().height() - 40)));
    setMinimumSize(minimum);
    TfFormUrEdit::Init();
}

void TfFakVydEdit::AfterInit()
{
    TfFormUrEdit::AfterInit();
    // Assigning AfterEdit replaces the handler already there, so the earlier one is kept and
    // called first.
    auto baseAfterEdit = mdFakVyd.AfterEdit;
    mdFakVyd.AfterEdit = [this, baseAfterEdit](DataSet &ds) {
        if (baseAfterEdit) baseAfterEdit(ds);
        // The preceding cumulative values matter only for a monthly invoice, whose quantities are
        // typed in; a cumulative one takes them from its months.
        if (!LockEvent() && FVyuctovaciObdobi == voMesicni) frmVyroba->InitPredchoziKumulUdaje();
    };
    for (const char *name : {"dVystav", "dZdan", "KodVyrobny", "icAdr", "mesic", "rok", "CenaBDz", "CenaDPHz",
                             "CenaKUhrade"})
        pole(name)->OnChange = [this, name](Field &) { onZmena(name); };
    for (const char *name : PolePrepoctu)
        pole(name)->OnChange = [this](Field &) {
            // These fields only feed the calculation, so they go straight to Prepocet and need no
            // branch in onZmena.
            if (!LockEvent()) Prepocet();
        };
}

void TfFakVydEdit::onZmena(const char *name)
{
    // Values written by the form itself under TFormLockEvent stop here; otherwise the amounts,
    // which are derived from each other, would keep triggering one another.
    if (LockEvent()) return;
    const QString p = QString::fromLatin1(name);
    if (p == QLatin1String("dVystav")) {
        const TDateTime vystav = pole("dVystav")->AsDateTime();
        {
            TFormLockEvent lock(*this);
            // With 21 days, an invoice issued on 1 March falls due on 22 March.
            pole("dSplat")->SetValue(Variant::fromDateTime(vystav + FSplatnostDnu));
        }
        // This write is deliberately outside the lock: the change of dZdan has to come back here,
        // load the VAT rate of the new date and recompute.
        pole("dZdan")->SetValue(Variant::fromDateTime(vystav));
    } else if (p == QLatin1String("dZdan")) {
        // The rate depends on the date of the taxable supply, so it is loaded before the amounts
        // are computed from it.
        nactiDPH();
        Prepocet();
    } else if (p == QLatin1String("KodVyrobny")) {
        nactiVyrobnu(true);
        // nactiVyrobnu writes under the lock, so a distributor it fills in would not reach the
        // icAdr branch; it is loaded here explicitly.
        nactiDistributora();
        // The period tested is the one nactiVyrobnu has just read from the new plant, so this must
        // not move above it.
        if (FVyuctovaciObdobi == voMesicni) frmVyroba->InitPredchoziKumulUdaje();
        Prepocet();
    } else if (p == QLatin1String("icAdr")) {
        nactiDistributora();
    } else if (p == QLatin1String("mesic") || p == QLatin1String("rok")) {
        // Outside monthly billing the month and year do not determine the quantities, so their
        // change has no effect.
        if (FVyuctovaciObdobi != voMesicni) return;
        frmVyroba->InitPredchoziKumulUdaje();
        Prepocet();
    } else if (p == QLatin1String("CenaBDz")) {
        TFormLockEvent lock(*this);
        const Currency zaklad = castka("CenaBDz");
        // CalcDPH returns the base with VAT, and taking the base away leaves the VAT. At 21 %, a
        // base of 1000 gives 1210, so the VAT is 210 and the total and the amount to pay become
        // 1210.
        setCastka("CenaDPHz", CalcDPH(true, zzaokHaler, tzaokNull, zaklad, FDPH.DPHz) - zaklad);
        setCastka("_CenaSDz", zaklad + castka("CenaDPHz"));
        setCastka("CenaSD", castka("_CenaSDz"));
        setCastka("CenaKUhrade", castka("CenaSD"));
    } else if (p == QLatin1String("CenaDPHz")) {
        // Base and VAT make the total on a saved invoice.
        TFormLockEvent lock(*this);
        // A VAT amount changed by hand is kept as typed and only the totals follow: 1000 and
        // 209.99 make 1209.99.
        setCastka("_CenaSDz", castka("CenaBDz") + castka("CenaDPHz"));
        setCastka("CenaSD", castka("_CenaSDz"));
        setCastka("CenaKUhrade", castka("CenaSD"));
    } else if (p == QLatin1String("CenaKUhrade")) {
        TFormLockEvent lock(*this);
        const Currency celkem = castka("CenaKUhrade");
        setCastka("_CenaSDz", celkem);
        setCastka("CenaSD", celkem);
        // The calculation runs backwards here: 1210 to pay at 21 % gives a base of 1000. The VAT
        // is then the difference, not a separately rounded amount, so base and VAT always add up
        // to the total typed.
        setCastka("CenaBDz", CalcDPH(false, zzaokHaler, tzaokNull, celkem, FDPH.DPHz));
        setCastka("CenaDPHz", celkem - castka("CenaBDz"));
    }
}

void TfFakVydEdit::Prepocet()
{
    // The record writes several fields that have their own change handlers; the lock keeps them
    // from starting another calculation.
    TFormLockEvent lock(*this);
    zajistitEdit();
    // The calculation itself belongs to the record and uses the rate in FDPH, so nactiDPH has to
    // run before the first call.
    fak().PrepocetCena(FDPH);
    // The displayed total is the form's own extra field and has to be copied from CenaSD after
    // each calculation.
    setCastka("_CenaSDz", castka("CenaSD"));
}

void TfFakVydEdit::nactiDPH()
{
    // While the date of supply is missing, today's date picks the rate.
    const TDateTime zdan = pole("dZdan")->IsNull() ? Date() : pole("dZdan")->AsDateTime();
    auto dph = TZaznamDPHPvrClass::Instance().Create(FPripojeni);
    FDPH = static_cast<TZaznamDPH &>(*dph).GetDPH(zdan, nullptr, true);
    lblSazbaZ->setText(CurrToStr(FDPH.DPHz) + QStringLiteral("%"));
}

void TfFakVydEdit::nactiVyrobnu(bool prevzitHodnoty)
{
    const QString kod = pole("KodVyrobny")->AsString();
    // With no code, or with a code that is not found below, the method leaves the invoice and the
    // billing period as they were.
    if (kod.isEmpty()) return;
    ZajistitVyrobnuVSeznamu(kod);
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), FPripojeni);
    // The plant is looked up by its code, since the invoice stores the code and not an Id.
    vyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(kod)}));
    if (vyrobna->Id() < 1) return;
    // True for a newly chosen plant, whose defaults go into the invoice. TableToMD passes false,
    // so a saved invoice keeps the prices and settings it was stored with.
    if (prevzitHodnoty) {
        TFormLockEvent lock(*this);
        zajistitEdit();
        fak().SetDefaultValuesVyrobna(*vyrobna);
    }
    frmVyroba->AfterVyberVyrobny(*vyrobna);
    // This is the value that TypFaktury and the branches on monthly billing depend on; it is
    // refreshed even when no defaults are taken over.
    FVyuctovaciObdobi = vyrobna->VyuctovaciObdobi();
}

void TfFakVydEdit::nactiDistributora()
{
    const QString ic = pole("icAdr")->AsString();
    if (ic.isEmpty()) return;
    ZajistitZaznamVSeznamu(*PvrModulNutny().mdAdrDistributor, QStringLiteral("ic"), ic);
    auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), FPripojeni);
    d->Load(-1, Format(QStringLiteral("ic=%s"), {QuotedStr(ic)}));
    if (d->Id() < 1) return;
    // The lock keeps the defaults, and the due date below, from coming back through onZmena.
    TFormLockEvent lock(*this);
    zajistitEdit();
    fak().SetDefaultValuesDistributor(*d);
    const int splatnost = d->GetIntegerValue(TDistributor::iSplatnost);
    // A distributor with 14 days gets 14; with zero or a negative value the invoice falls back to
    // 21.
    FSplatnostDnu = splatnost > 0 ? splatnost : 21;
    // The due date is moved at once, because the new term would otherwise show only after the next
    // change of the issue date.
    if (!pole("dVystav")->IsNull())
        pole("dSplat")->SetValue(Variant::fromDateTime(pole("dVystav")->AsDateTime() + FSplatnostDnu));
}

void TfFakVydEdit::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    TfFormUrEdit::NewDataToMD(neptatSeNaCisRadu, typCisRady);
    {
        // The whole block is locked, so each value is written once and the loading steps run in
        // the order given here and not as reactions to single fields.
        TFormLockEvent lock(*this);
        zajistitEdit();
        const TMesicRok predchozi = PredchoziMesic();
        pole("mesic")->SetValue(Variant(int(predchozi.Mesic)));
        pole("rok")->SetValue(Variant(int(predchozi.Rok)));
        setCastka("_CenaSDz", Currency());
        pole("KodVyrobny")->SetValue(Variant(FPrednastavenKodVyrobny));
        // The plant is read from the field written just above. The distributor follows because it
        // reads icAdr, which the plant's defaults may fill.
        nactiVyrobnu(true);
        nactiDistributora();
        nactiDPH();
        mdFakVyd.Post();
    }
    // Only a plant already known and not billed monthly leads to the choice of months; the period
    // tested here was set by nactiVyrobnu above.
    if (FVyuctovaciObdobi != voMesicni && !FPrednastavenKodVyrobny.isEmpty()) {
        vyberVyrobu();
        Prepocet();
        // Prepocet has put the dataset back into edit, so the computed amounts are posted before
        // the form goes on.
        if (mdFakVyd.State() == dsEdit) mdFakVyd.Post();
        SetDataChanged(true);
    }
    // The wizard's month and quantities go in as typed: the cumulative values
    // and the amounts follow. Not for an invoice that will not be made.
    if (FPrednastaveni && !FZadnaVyroba) ZapsatPrednastaveni(mdFakVyd, *FPrednastaveni);
}

void TfFakVydEdit::vyberVyrobu()
{
    TFormLockEvent lock(*this);
    // Emptying the table first means that a cancelled picker leaves no months behind, and the
    // invoice becomes a text one.
    mdVyroba.EmptyTable();
    const QString kod = pole("KodVyrobny")->AsString();
    if (TfInputVyroba::GetRecordCount(kod, FPripojeni) == 0) {
        otazkaZadnaVyroba();
    } else {
        IntegerArray ids;
        if (TfInputVyroba::OpenForm(kod, FPripojeni, ids)) {
            // OK with nothing ticked ends in the same question as a plant that has no months to
            // offer; a cancel asks nothing.
            if (ids.isEmpty()) otazkaZadnaVyroba();
            else nactiVyrobu(IntArrayToSqlIn(ids, QStringLiteral("id in"), QStringLiteral("OR"), -1, UrInGroup));
        }
    }
    // The invoice sums the months' quantities and ends where the last month ends.
    TKumulUdaje soucty{}, kumul{};
    if (!mdVyroba.IsEmpty()) {
        // The months are read from the database again, because mdVyroba holds just the columns
        // shown in the grid and not all the quantities to be summed.
        const auto q = UrOpenQuery(FPripojeni.dbServer,
                                   QStringLiteral("select * from Vyroba where ") +
                                       IntArrayToSqlIn(
                                           [&] {
                                               IntegerArray ids;
                                               for (mdVyroba.First(); !mdVyroba.Eof(); mdVyroba.Next())
                                                   ids << mdVyroba.FieldByName(QStringLiteral("id"))->AsInteger();
                                               return ids;
                                           }(),
                                           QStringLiteral("id in"), QStringLiteral("OR"), -1, UrInGroup) +
                                       QStringLiteral(" order by rok, mesic"));
        for (q->First(); !q->Eof(); q->Next()) {
            for (int k = kuVyroba; k <= kuDodavkaVT; ++k)
                soucty[k] += VarToCurrDef(q->FieldByName(KumulUdajPole[k])->Value(), Currency());
            // The quantities add up, while the cumulative values are overwritten by each month, so
            // the last one by year and month remains. Months of 100, 120 and 80 with cumulative
            // values 1100, 1220 and 1300 give a sum of 300 and a cumulative value of 1300. The
            // query's order by is essential for this.
            kumul = TVyrobaBaseClass::GetKumulUdaje(*q);
        }
        mdVyroba.First();
    }
    zajistitEdit();
    for (int k = kuVyroba; k <= kuDodavkaVT; ++k) {
        mdFakVyd.FieldByName(KumulUdajPole[k])->SetValue(Variant(soucty[k]));
        // Each quantity field has a counterpart with the same name and the suffix Kumul, so one
        // index serves both.
        mdFakVyd.FieldByName(KumulUdajPole[k] + QStringLiteral("Kumul"))->SetValue(Variant(kumul[k]));
    }
    // Filling or emptying mdVyroba may have changed the kind of the invoice, and with it the
    // visible groups and tabs.
    SetEnabledControls();
}

void TfFakVydEdit::nactiVyrobu(const QString &where)
{
    // The condition goes into the query as it is, so callers have to quote their values. Rows are
    // only appended here; callers empty mdVyroba beforehand.
    const auto q = UrOpenQuery(FPripojeni.dbServer,
                               Format(QStringLiteral("select * from Vyroba where (%s) order by rok, mesic"), {where}));
    for (q->First(); !q->Eof(); q->Next()) {
        mdVyroba.Append();
        mdVyroba.FieldByName(QStringLiteral("id"))->SetValue(q->FieldByName(QStringLiteral("Id"))->Value());
        mdVyroba.FieldByName(QStringLiteral("rok"))->SetValue(q->FieldByName(QStringLiteral("rok"))->Value());
        mdVyroba.FieldByName(QStringLiteral("mesic"))
            ->SetValue(Variant(nazevMesice(q->FieldByName(QStringLiteral("mesic"))->AsInteger())));
        mdVyroba.FieldByName(QStringLiteral("vyroba"))->SetValue(q->FieldByName(QStringLiteral("Vyroba"))->Value());
        mdVyroba.FieldByName(QStringLiteral("dodavka"))->SetValue(q->FieldByName(QStringLiteral("Dodavka"))->Value());
        mdVyroba.Post();
    }
    mdVyroba.First();
}

void TfFakVydEdit::otazkaZadnaVyroba()
{
    const int odpoved = UserDialog(QStringLiteral("<b>Nebyla nalezena žádná výroba</b>.<br>Výrobu zadejte v seznamu "
                                                  "<b>výroba</b>"),
                                   windowTitle(), {QStringLiteral("Samostatná faktura"), QStringLiteral("Zavřít")}, false,
                                   MB_ICONINFORMATION, {}, true, 1);
    // Answer 1 sets FZadnaVyroba, which keeps NewDataToMD from writing the wizard's values. In
    // either case mdVyroba stays empty, so the invoice counts as a text one.
    if (odpoved == 1) FZadnaVyroba = true;
}

void TfFakVydEdit::TableToMD()
{
    TfFormUrEdit::TableToMD();
    TFormLockEvent lock(*this);
    nactiDPH();
    zajistitEdit();
    // The extra field is not stored in the table, so it is rebuilt from the saved base and VAT
    // without recalculating either.
    setCastka("_CenaSDz", castka("CenaBDz") + castka("CenaDPHz"));
    mdFakVyd.Post();
    nactiVyrobnu(false);
    // The number as loaded is remembered, because AfterSaveHook finds the linked months by it
    // after the user has changed it.
    FPuvodniCislo = fak().Cislo();
    mdVyroba.EmptyTable();
    // The period was set by nactiVyrobnu above. The months are found through the invoice number in
    // cFak; if there are none, the invoice opens as a text one.
    if (FVyuctovaciObdobi != voMesicni) nactiVyrobu(Format(QStringLiteral("cFak=%s"), {QuotedStr(FPuvodniCislo)}));
}

void TfFakVydEdit::SetEnabledControls()
{
    TfFormUrEdit::SetEnabledControls();
    const TTypFaktury typ = TypFaktury();
    // On a cumulative invoice the quantities are sums of the listed months, so they must not be
    // typed over.
    frmVyroba->setEnabled(typ != tfKumulovana);
    frmVyroba->SetEnabledControls();
    // The plant is fixed for every kind of invoice, since the months, prices and billing period
    // all come from it.
    elsVyrobna->SetReadOnly(true);
    SetReadOnlyLook(elsVyrobna, true, false);
    gbObdobi->setVisible(typ == tfMesicni);
    gbRozpis->setVisible(typ == tfKumulovana);
    gbText->setVisible(typ == tfTextova);
    const bool text = typ == tfTextova;
    pcFaktura->setTabVisible(pcFaktura->indexOf(tsElektromer), !text);
    pcFaktura->setTabVisible(pcFaktura->indexOf(tsVykup), !text);
    // The page open until now may be one of those just hidden, so the invoicing page, which every
    // kind shows, is brought forward.
    if (text) pcFaktura->setCurrentWidget(tsFakturacni);
    adjustSize();
}

void TfFakVydEdit::UpznToMD()
{
    TfFormUrEdit::UpznToMD();
    if (NewRecord() && FVyuctovaciObdobi != voMesicni) {
        zajistitEdit();
        // NewDataToMD filled in the preceding month for every new invoice; one not billed monthly
        // stores 0 and 0 instead. These writes start no calculation, because onZmena ignores month
        // and year outside monthly billing.
        pole("rok")->SetValue(Variant(0));
        pole("mesic")->SetValue(Variant(0));
    }
}

void TfFakVydEdit::AfterSaveHook()
{
    const QString cislo = fak().Cislo();
    if (NewRecord()) {
        // A new monthly invoice has no chosen months in mdVyroba, so there is nothing to link
        // here.
        if (FVyuctovaciObdobi == voMesicni) return;
        for (mdVyroba.First(); !mdVyroba.Eof(); mdVyroba.Next()) {
            const int id = VarToIntDef(mdVyroba.FieldByName(QStringLiteral("id"))->Value(), -1);
            // A missing id was turned into -1 above and stops here, before a wrong record could be
            // loaded and marked.
            MX_ASSERT_MSG(id >= 1, QStringLiteral("uFakVydEdit: výroba bez Id"));
            auto v = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), FPripojeni);
            v->Load(id);
            // Writing the number into cFak links the month to the invoice and removes it from the
            // picker's query. For a text invoice the loop has no rows.
            v->SetStringValue(TVyroba::icFak, cislo);
            v->Post();
        }
        return;
    }
    // The months are linked to the invoice by its number: they follow a new one.
    if (FPuvodniCislo.isEmpty() || FPuvodniCislo == cislo) return;
    const auto q = UrOpenQuery(FPripojeni.dbServer, Format(QStringLiteral("select Id from Vyroba where cFak=%s"),
                                                           {QuotedStr(FPuvodniCislo)}));
    for (q->First(); !q->Eof(); q->Next()) {
        auto v = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), FPripojeni);
        v->Load(q->FieldByName(QStringLiteral("Id"))->AsInteger());
        v->SetStringValue(TVyroba::icFak, cislo);
        v->Post();
    }
    // A further save from the same open form has to start from the number just written, not from
    // the one first loaded.
    FPuvodniCislo = cislo;
}

bool TfFakVydEdit::ValidateData(bool zobrazitInfoWarn)
{
    // Values still being edited are posted first, so the checks see what will be saved.
    if (mdFakVyd.State() == dsEdit || mdFakVyd.State() == dsInsert) mdFakVyd.Post();
    TValidateMsg &msg = ValidateMsg();
    // An empty number is accepted while FieldCisRadaPending() reports that the number is still to
    // come from the number series.
    if (Trim(pole("cislo")->AsString()).isEmpty() && !FieldCisRadaPending())
        msg.AddValidateMsg(tvmError, QStringLiteral("Zadejte číslo faktury"));
    if (pole("KodVyrobny")->AsString().isEmpty()) msg.AddValidateMsg(tvmError, QStringLiteral("Zadejte výrobnu"));
    if (pole("icAdr")->AsString().isEmpty())
        msg.AddValidateMsg(tvmError, QStringLiteral("Zadejte distributora v záložce fakturační údaje"));
    for (const char *datum : {"dSplat", "dVystav", "dZdan"})
        if (pole(datum)->IsNull() || pole(datum)->AsDateTime() == 0)
            msg.AddValidateMsg(tvmError, NeniZadanoPole(mdFakVyd, QString::fromLatin1(datum)));
    const TTypFaktury typ = TypFaktury();
    if (typ == tfMesicni) {
        KontrolaMesicRok(mdFakVyd, msg);
        // One plant may have only one production record for a month, so a monthly invoice for a
        // month already recorded is refused.
        if (frmVyroba->DuplicitniVyrobaMesic())
            msg.AddValidateMsg(tvmError, QStringLiteral("Na tento měsíc již existuje zapsaná výroba pro výrobnu \"%1\"")
                                             .arg(pole("KodVyrobny")->AsString()));
    }
    // A text invoice carries no quantities, so the check of the delivery applies only to the other
    // two kinds.
    if (typ != tfTextova) KontrolaDodavky(mdFakVyd, pole("ZelenyBonus")->AsBoolean(), msg);
    // The messages above go into the shared collector first; the base class then gives the result.
    return TfFormUrEdit::ValidateData(zobrazitInfoWarn);
}

bool TfFakVydEdit::DataSave(bool, bool)
{
    // The caller's arguments are ignored, and the base class gets the same fixed pair on every
    // save.
    const bool ulozeno = TfFormUrEdit::DataSave(false, true);
    // The closing step with the print option runs only after a successful save, and it does not
    // affect the value returned.
    if (ulozeno) TfUkonceniVyroby::Konec(*this, feTisk);
    return ulozeno;
}
