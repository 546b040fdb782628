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
#include <QGridLayout>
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
const QString kCenaSDz = QStringLiteral("_CenaSDz");

// The money fields the form recomputes from, and the fields it keeps consistent.
constexpr const char *PolePrepoctu[] = {"VykupniCena", "DecentralniVyrobniCena", "VykupPrebytkuCena",
                                        "TransformacniZtrata", "ZelenyBonus"};

QString nazevMesice(int mesic)
{
    return mesic >= 1 && mesic <= 12 ? FormatSettings().LongMonthNames.value(mesic - 1) : QString();
}

template <class W>
W *bound(W *w, const char *name, DataSource &source, const char *field)
{
    w->setObjectName(QString::fromLatin1(name));
    w->SetDataSource(&source);
    w->SetDataField(QString::fromLatin1(field));
    return w;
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
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->addWidget(grid);
    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto *zrusit = buttons->addButton(QStringLiteral("Zrušit"), QDialogButtonBox::RejectRole);
    zrusit->setObjectName(QStringLiteral("BtnZrusit"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, Guarded([this] {
        SetRes(true);
        accept();
    }));
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    l->addWidget(buttons);
}

QString TfInputVyroba::SQL(const QString &kodVyrobny)
{
    return Format(QStringLiteral("select * from Vyroba where Vyroba<>0 and (cFak=%s or cFak is null) and KodVyrobny=%s "
                                 "order by rok, mesic"),
                  {QuotedStr(QString()), QuotedStr(kodVyrobny)});
}

int TfInputVyroba::GetRecordCount(const QString &kodVyrobny, TPripojeni pripojeni)
{
    return UrOpenQuery(pripojeni.dbServer, SQL(kodVyrobny))->RecordCount();
}

bool TfInputVyroba::OpenForm(const QString &kodVyrobny, TPripojeni pripojeni, IntegerArray &ids)
{
    ids.clear();
    TfInputVyroba f;
    const auto q = UrOpenQuery(pripojeni.dbServer, SQL(kodVyrobny));
    for (q->First(); !q->Eof(); q->Next()) {
        const int row = f.grid->rowCount();
        f.grid->insertRow(row);
        auto *mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        mark->setCheckState(Qt::Checked);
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
    for (int r = 0; r < f.grid->rowCount(); ++r)
        if (f.grid->item(r, 0)->checkState() == Qt::Checked) ids << f.grid->item(r, 0)->data(Qt::UserRole).toInt();
    return true;
}

// --- The invoice editor ---

TfFakVydEdit::TfFakVydEdit(TFormUrEditFlags flags, QWidget *parent) : TfFormUrEdit(flags, parent)
{
    setObjectName(QStringLiteral("fFakVydEdit"));
    setWindowTitle(QStringLiteral("Faktura"));
    NaplnMesice(mdMesic);
    mdVyroba.AddField(QStringLiteral("id"), ftInteger);
    mdVyroba.AddField(QStringLiteral("rok"), ftInteger)->SetDisplayLabel(QStringLiteral("Rok"));
    mdVyroba.AddField(QStringLiteral("mesic"), ftWideString, 30)->SetDisplayLabel(QStringLiteral("Měsíc"));
    mdVyroba.AddField(QStringLiteral("vyroba"), ftCurrency)->SetDisplayLabel(QStringLiteral("Svorková výroba"));
    mdVyroba.AddField(QStringLiteral("dodavka"), ftCurrency)->SetDisplayLabel(QStringLiteral("Dodávka elektřiny"));
    mdVyroba.CreateDataSet();
    mdVyroba.FieldByName(QStringLiteral("id"))->SetVisible(false);
    // The toolbar's print: the saved invoice in the preview.
    sbTisk->setVisible(true);
    QObject::connect(sbTisk, &QToolButton::clicked, this, Guarded([this] {
        if (ID() <= 0) RaiseError(QStringLiteral("Fakturu nejdříve uložte."), MB_ICONINFORMATION);
        TiskFakVyd(ID(), ttNahled);
    }));
}

TfFakVydEdit::~TfFakVydEdit()
{
    // The controls go before the datasets they show.
    DeleteChildWidgets(tsZakladni);
}

const TZaznamClass *TfFakVydEdit::GetZaznamClass() const
{
    return &TFakVydClass::Instance();
}

TFakVyd &TfFakVydEdit::fak() const
{
    return static_cast<TFakVyd &>(*FZaznam);
}

Field *TfFakVydEdit::pole(const char *name) const
{
    return mdFakVyd.FieldByName(QString::fromLatin1(name));
}

Currency TfFakVydEdit::castka(const char *name) const
{
    return VarToCurrDef(pole(name)->Value(), Currency());
}

void TfFakVydEdit::setCastka(const char *name, Currency value)
{
    pole(name)->SetValue(Variant(value));
}

void TfFakVydEdit::zajistitEdit()
{
    if (mdFakVyd.State() != dsEdit && mdFakVyd.State() != dsInsert) mdFakVyd.Edit();
}

TTypFaktury TfFakVydEdit::TypFaktury() const
{
    if (FVyuctovaciObdobi == voMesicni) return tfMesicni;
    return mdVyroba.IsEmpty() ? tfTextova : tfKumulovana;
}

void TfFakVydEdit::Init()
{
    const TZaznamClass &cls = *GetZaznamClass();
    PripravMasterDataset(cls, mdFakVyd, {{kCenaSDz, ftCurrency}, {QStringLiteral("_IdCisRady"), ftInteger}});
    // The amounts read as money beside the total: two decimals, thousands and the currency.
    for (const char *name : {"CenaBDz", "CenaDPHz", "CenaKUhrade"}) {
        Field *f = mdFakVyd.FieldByName(QString::fromLatin1(name));
        f->SetDisplayFormat(QString());
        f->SetCurrency(true);
    }
    FZaznam = VytvoritAktivniZaznam(cls, FPripojeni, &mdFakVyd);
    FdsMaster = &mdFakVyd;

    auto *l = new QVBoxLayout(tsZakladni);
    auto *hv = new QHBoxLayout;
    hv->addWidget(new QLabel(QStringLiteral("Výrobna:"), tsZakladni));
    elsVyrobna = NovyLookupVyrobny(tsZakladni, dsFakVyd);
    hv->addWidget(elsVyrobna, 1);
    l->addLayout(hv);

    pcFaktura = new QTabWidget(tsZakladni);
    pcFaktura->setObjectName(QStringLiteral("pcFaktura"));
    l->addWidget(pcFaktura);

    // "Údaje elektroměru"
    tsElektromer = new QWidget(pcFaktura);
    tsElektromer->setObjectName(QStringLiteral("tsElektromer"));
    auto *el = new QVBoxLayout(tsElektromer);
    frmVyroba = new TfrmVyroba(tsElektromer);
    frmVyroba->VyrobaBase = &fak();
    frmVyroba->FormLocked = [this] { return LockEvent(); };
    frmVyroba->SetDatasource(&dsFakVyd);
    frmVyroba->OnPrepocetEvent = [this] { Prepocet(); };
    el->addWidget(frmVyroba);
    el->addStretch();
    pcFaktura->addTab(tsElektromer, QStringLiteral("Údaje elektroměru"));

    // "Fakturační údaje"
    tsFakturacni = new QWidget(pcFaktura);
    tsFakturacni->setObjectName(QStringLiteral("tsFakturacni"));
    auto *fl = new QGridLayout(tsFakturacni);
    auto *gbZaklad = new QGroupBox(QStringLiteral("Základní údaje"), tsFakturacni);
    auto *zl = new QGridLayout(gbZaklad);
    editdVystav = bound(new DBDateEdit(gbZaklad), "editdVystav", dsFakVyd, "dVystav");
    editdSplat = bound(new DBDateEdit(gbZaklad), "editdSplat", dsFakVyd, "dSplat");
    editdZdan = bound(new DBDateEdit(gbZaklad), "editdZdan", dsFakVyd, "dZdan");
    editCislo = bound(new TDBEditCisRada(gbZaklad), "editCislo", dsFakVyd, "cislo");
    FEditCisRada = editCislo;
    const struct {
        const char *caption;
        QWidget *edit;
    } zaklad[] = {{"Vystaveno:", editdVystav}, {"Splatnost:", editdSplat}, {"Zdaň. plnění:", editdZdan},
                  {"Číslo faktury:", editCislo}};
    int r = 0;
    for (const auto &z : zaklad) {
        zl->addWidget(new QLabel(QString::fromUtf8(z.caption), gbZaklad), r, 0);
        zl->addWidget(z.edit, r++, 1);
    }
    fl->addWidget(gbZaklad, 0, 0, 2, 1);

    auto *gbUhrada = new QGroupBox(QStringLiteral("Úhrada faktury"), tsFakturacni);
    auto *ul = new QGridLayout(gbUhrada);
    editdUhrady = bound(new DBDateEdit(gbUhrada), "editdUhrady", dsFakVyd, "dUhrady");
    ul->addWidget(new QLabel(QStringLiteral("Datum úhrady:"), gbUhrada), 0, 0);
    ul->addWidget(editdUhrady, 0, 1);
    fl->addWidget(gbUhrada, 0, 1);

    auto *gbDistributor = new QGroupBox(QStringLiteral("Distributor"), tsFakturacni);
    auto *dl = new QGridLayout(gbDistributor);
    elsDistributor = bound(new TDBEls(gbDistributor), "elsDistributor", dsFakVyd, "icAdr");
    elsDistributor->SetListSource(PvrModulNutny().DSmdAdrDistributor);
    elsDistributor->SetKeyField(QStringLiteral("ic"));
    elsDistributor->SetListField(QStringLiteral("ic;nazev"));
    elsDistributor->SetKeyFieldEditInfo(QStringLiteral("nazev"));
    // A whole company number before the name.
    elsDistributor->SetWidthComboBox(elsDistributor->fontMetrics().horizontalAdvance(QStringLiteral("88888888")) + 16);
    elsDistributor->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) {
        RunGuarded([this] {
            int id = -1;
            if (!VyberDistributora(id)) return;
            auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), FPripojeni);
            d->Load(id);
            if (d->Id() > 0) elsDistributor->SetKeyValue(d->GetVariant(QStringLiteral("IC")));
        });
    };
    dl->addWidget(new QLabel(QStringLiteral("IČ:"), gbDistributor), 0, 0);
    dl->addWidget(elsDistributor, 0, 1);
    fl->addWidget(gbDistributor, 1, 1);

    auto *gbCeny = new QWidget(tsFakturacni);
    gbCeny->setObjectName(QStringLiteral("panelSazby"));
    // The amounts keep their height; the space left goes to the parts below.
    gbCeny->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *cl = new QGridLayout(gbCeny);
    const char *hlavicky[] = {"Sazby", "Základ DPH", "DPH", "Celkem s DPH"};
    for (int c = 0; c < 4; ++c) {
        auto *h = new QLabel(QString::fromUtf8(hlavicky[c]), gbCeny);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        cl->addWidget(h, 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    lblSazbaZ = new QLabel(gbCeny);
    lblSazbaZ->setObjectName(QStringLiteral("lblSazbaZ"));
    editCenaBDz = bound(new DBNumberEdit(gbCeny), "editCenaBDz", dsFakVyd, "CenaBDz");
    editCenaDPHz = bound(new DBNumberEdit(gbCeny), "editCenaDPHz", dsFakVyd, "CenaDPHz");
    editCenaSDz = bound(new DBNumberEdit(gbCeny), "editCenaSDz", dsFakVyd, "_CenaSDz");
    editCenaSDz->SetReadOnly(true);
    cl->addWidget(lblSazbaZ, 1, 0);
    cl->addWidget(editCenaBDz, 1, 1);
    cl->addWidget(editCenaDPHz, 1, 2);
    cl->addWidget(editCenaSDz, 1, 3);
    editCenaKUhrade = bound(new DBNumberEdit(gbCeny), "editCenaKUhrade", dsFakVyd, "CenaKUhrade");
    auto *lblCenaKUhrade = new QLabel(QStringLiteral("Cena k úhradě:"), gbCeny);
    lblCenaKUhrade->setObjectName(QStringLiteral("lblCenaKUhrade"));
    lblCenaKUhrade->setBuddy(editCenaKUhrade);
    cl->addWidget(lblCenaKUhrade, 2, 2, Qt::AlignRight);
    cl->addWidget(editCenaKUhrade, 2, 3);
    fl->addWidget(gbCeny, 2, 0, 1, 2);

    auto *gbSymbol = new QGroupBox(QStringLiteral("Symbol"), tsFakturacni);
    auto *sl = new QGridLayout(gbSymbol);
    editKS = bound(new DBEdit(gbSymbol), "editKS", dsFakVyd, "KS");
    sl->addWidget(new QLabel(QStringLiteral("KS:"), gbSymbol), 0, 0);
    sl->addWidget(editKS, 0, 1);
    fl->addWidget(gbSymbol, 3, 0);
    pcFaktura->addTab(tsFakturacni, QStringLiteral("Fakturační údaje"));

    // "Nastavení výkupu"
    tsVykup = new QWidget(pcFaktura);
    tsVykup->setObjectName(QStringLiteral("tsVykup"));
    auto *vl = new QGridLayout(tsVykup);
    const QString mena = TPvrModul::GetMena(Variant::null());
    editVyrobniCislo = bound(new DBEdit(tsVykup), "editVyrobniCislo", dsFakVyd, "VyrobniCisloElektromeru");
    editDecentralni = bound(new DBNumberEdit(tsVykup), "editDecentralni", dsFakVyd, "DecentralniVyrobniCena");
    editVykupni = bound(new DBNumberEdit(tsVykup), "editVykupni", dsFakVyd, "VykupniCena");
    editPrebytky = bound(new DBNumberEdit(tsVykup), "editPrebytky", dsFakVyd, "VykupPrebytkuCena");
    editZtrata = bound(new DBNumberEdit(tsVykup), "editZtrata", dsFakVyd, "TransformacniZtrata");
    const struct {
        const char *caption;
        QWidget *edit;
        bool cena;
    } vykup[] = {{"Výrobní číslo elektroměru:", editVyrobniCislo, false},
                 {"Cena za decentrální výrobu:", editDecentralni, true},
                 {"Výkupní cena:", editVykupni, true},
                 {"Cena za výkup přebytků:", editPrebytky, true},
                 {"Transformační ztráta:", editZtrata, false}};
    r = 0;
    for (const auto &v : vykup) {
        vl->addWidget(new QLabel(QString::fromUtf8(v.caption), tsVykup), r, 0);
        vl->addWidget(v.edit, r, 1);
        if (v.cena) vl->addWidget(new QLabel(QStringLiteral("[%1/kWh]").arg(mena), tsVykup), r, 2);
        ++r;
    }
    cbZelenyBonus = bound(new DBCheckBox(tsVykup), "cbZelenyBonus", dsFakVyd, "ZelenyBonus");
    cbZelenyBonus->setText(QStringLiteral("Dodávka elektřiny v režimu bonusů"));
    vl->addWidget(cbZelenyBonus, r, 0, 1, 3);
    vl->setRowStretch(r + 1, 1);
    pcFaktura->addTab(tsVykup, QStringLiteral("Nastavení výkupu"));

    // One of three groups below the pager, by the kind of the invoice.
    gbObdobi = new QGroupBox(QStringLiteral("Vyúčtování za "), tsZakladni);
    gbObdobi->setObjectName(QStringLiteral("gbObdobi"));
    auto *ol = new QHBoxLayout(gbObdobi);
    elsMesic = NovyLookupMesice(gbObdobi, dsFakVyd, dsMesic);
    editRok = NovyEditRoku(gbObdobi, dsFakVyd);
    ol->addWidget(new QLabel(QStringLiteral("Měsíc:"), gbObdobi));
    ol->addWidget(elsMesic);
    ol->addWidget(new QLabel(QStringLiteral("rok"), gbObdobi));
    ol->addWidget(editRok);
    ol->addStretch();
    l->addWidget(gbObdobi);
    gbRozpis = new QGroupBox(QStringLiteral("Rozpis výroby"), tsZakladni);
    gbRozpis->setObjectName(QStringLiteral("gbRozpis"));
    auto *rl = new QVBoxLayout(gbRozpis);
    gridVyroba = new TDBGridMX(gbRozpis);
    gridVyroba->setObjectName(QStringLiteral("gridVyroba"));
    gridVyroba->SetDataSource(&dsVyroba);
    // The grid shows only the columns it is given: the months and their quantities.
    for (const char *pole : {"rok", "mesic", "vyroba", "dodavka"}) {
        GridColumn *c = gridVyroba->AddColumn();
        c->SetFieldName(QString::fromLatin1(pole));
        if (mdVyroba.FieldByName(c->FieldName())->DataType() == ftCurrency) c->SetDisplayFormat(QStringLiteral(",0"));
        c->SetWidth(std::max(70, gridVyroba->fontMetrics().horizontalAdvance(c->Title()) + 24));
    }
    gridVyroba->setMinimumHeight(110);
    rl->addWidget(gridVyroba);
    l->addWidget(gbRozpis);
    gbText = new QGroupBox(QStringLiteral("Text na faktuře"), tsZakladni);
    gbText->setObjectName(QStringLiteral("gbText"));
    auto *tl = new QVBoxLayout(gbText);
    memoText = bound(new DBMemo(gbText), "memoText", dsFakVyd, "TextFak");
    memoText->setMinimumHeight(90);
    tl->addWidget(memoText);
    l->addWidget(gbText);

    elsVyrobna->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [this](bool) {
        RunGuarded([this] {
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
    auto baseAfterEdit = mdFakVyd.AfterEdit;
    mdFakVyd.AfterEdit = [this, baseAfterEdit](DataSet &ds) {
        if (baseAfterEdit) baseAfterEdit(ds);
        if (!LockEvent() && FVyuctovaciObdobi == voMesicni) frmVyroba->InitPredchoziKumulUdaje();
    };
    for (const char *name : {"dVystav", "dZdan", "KodVyrobny", "icAdr", "mesic", "rok", "CenaBDz", "CenaDPHz",
                             "CenaKUhrade"})
        pole(name)->OnChange = [this, name](Field &) { onZmena(name); };
    for (const char *name : PolePrepoctu)
        pole(name)->OnChange = [this](Field &) {
            if (!LockEvent()) Prepocet();
        };
}

void TfFakVydEdit::onZmena(const char *name)
{
    if (LockEvent()) return;
    const QString p = QString::fromLatin1(name);
    if (p == QLatin1String("dVystav")) {
        const TDateTime vystav = pole("dVystav")->AsDateTime();
        {
            TFormLockEvent lock(*this);
            pole("dSplat")->SetValue(Variant::fromDateTime(vystav + FSplatnostDnu));
        }
        pole("dZdan")->SetValue(Variant::fromDateTime(vystav));
    } else if (p == QLatin1String("dZdan")) {
        nactiDPH();
        Prepocet();
    } else if (p == QLatin1String("KodVyrobny")) {
        nactiVyrobnu(true);
        nactiDistributora();
        if (FVyuctovaciObdobi == voMesicni) frmVyroba->InitPredchoziKumulUdaje();
        Prepocet();
    } else if (p == QLatin1String("icAdr")) {
        nactiDistributora();
    } else if (p == QLatin1String("mesic") || p == QLatin1String("rok")) {
        if (FVyuctovaciObdobi != voMesicni) return;
        frmVyroba->InitPredchoziKumulUdaje();
        Prepocet();
    } else if (p == QLatin1String("CenaBDz")) {
        TFormLockEvent lock(*this);
        const Currency zaklad = castka("CenaBDz");
        setCastka("CenaDPHz", CalcDPH(true, zzaokHaler, tzaokNull, zaklad, FDPH.DPHz) - zaklad);
        setCastka("_CenaSDz", zaklad + castka("CenaDPHz"));
        setCastka("CenaSD", castka("_CenaSDz"));
        setCastka("CenaKUhrade", castka("CenaSD"));
    } else if (p == QLatin1String("CenaDPHz")) {
        // Base and VAT make the total on a saved invoice.
        TFormLockEvent lock(*this);
        setCastka("_CenaSDz", castka("CenaBDz") + castka("CenaDPHz"));
        setCastka("CenaSD", castka("_CenaSDz"));
        setCastka("CenaKUhrade", castka("CenaSD"));
    } else if (p == QLatin1String("CenaKUhrade")) {
        TFormLockEvent lock(*this);
        const Currency celkem = castka("CenaKUhrade");
        setCastka("_CenaSDz", celkem);
        setCastka("CenaSD", celkem);
        setCastka("CenaBDz", CalcDPH(false, zzaokHaler, tzaokNull, celkem, FDPH.DPHz));
        setCastka("CenaDPHz", celkem - castka("CenaBDz"));
    }
}

void TfFakVydEdit::Prepocet()
{
    TFormLockEvent lock(*this);
    zajistitEdit();
    fak().PrepocetCena(FDPH);
    setCastka("_CenaSDz", castka("CenaSD"));
}

void TfFakVydEdit::nactiDPH()
{
    const TDateTime zdan = pole("dZdan")->IsNull() ? Date() : pole("dZdan")->AsDateTime();
    auto dph = TZaznamDPHPvrClass::Instance().Create(FPripojeni);
    FDPH = static_cast<TZaznamDPH &>(*dph).GetDPH(zdan, nullptr, true);
    lblSazbaZ->setText(CurrToStr(FDPH.DPHz) + QStringLiteral("%"));
}

void TfFakVydEdit::nactiVyrobnu(bool prevzitHodnoty)
{
    const QString kod = pole("KodVyrobny")->AsString();
    if (kod.isEmpty()) return;
    ZajistitVyrobnuVSeznamu(kod);
    auto vyrobna = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), FPripojeni);
    vyrobna->Load(-1, Format(QStringLiteral("Kod=%s"), {QuotedStr(kod)}));
    if (vyrobna->Id() < 1) return;
    if (prevzitHodnoty) {
        TFormLockEvent lock(*this);
        zajistitEdit();
        fak().SetDefaultValuesVyrobna(*vyrobna);
    }
    frmVyroba->AfterVyberVyrobny(*vyrobna);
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
    TFormLockEvent lock(*this);
    zajistitEdit();
    fak().SetDefaultValuesDistributor(*d);
    const int splatnost = d->GetIntegerValue(TDistributor::iSplatnost);
    FSplatnostDnu = splatnost > 0 ? splatnost : 21;
    if (!pole("dVystav")->IsNull())
        pole("dSplat")->SetValue(Variant::fromDateTime(pole("dVystav")->AsDateTime() + FSplatnostDnu));
}

void TfFakVydEdit::NewDataToMD(bool neptatSeNaCisRadu, int typCisRady)
{
    TfFormUrEdit::NewDataToMD(neptatSeNaCisRadu, typCisRady);
    {
        TFormLockEvent lock(*this);
        zajistitEdit();
        const TMesicRok predchozi = PredchoziMesic();
        pole("mesic")->SetValue(Variant(int(predchozi.Mesic)));
        pole("rok")->SetValue(Variant(int(predchozi.Rok)));
        setCastka("_CenaSDz", Currency());
        pole("KodVyrobny")->SetValue(Variant(FPrednastavenKodVyrobny));
        nactiVyrobnu(true);
        nactiDistributora();
        nactiDPH();
        mdFakVyd.Post();
    }
    if (FVyuctovaciObdobi != voMesicni && !FPrednastavenKodVyrobny.isEmpty()) {
        vyberVyrobu();
        Prepocet();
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
    mdVyroba.EmptyTable();
    const QString kod = pole("KodVyrobny")->AsString();
    if (TfInputVyroba::GetRecordCount(kod, FPripojeni) == 0) {
        otazkaZadnaVyroba();
    } else {
        IntegerArray ids;
        if (TfInputVyroba::OpenForm(kod, FPripojeni, ids)) {
            if (ids.isEmpty()) otazkaZadnaVyroba();
            else nactiVyrobu(IntArrayToSqlIn(ids, QStringLiteral("id in"), QStringLiteral("OR"), -1, UrInGroup));
        }
    }
    // The invoice sums the months' quantities and ends where the last month ends.
    TKumulUdaje soucty{}, kumul{};
    if (!mdVyroba.IsEmpty()) {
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
            kumul = TVyrobaBaseClass::GetKumulUdaje(*q);
        }
        mdVyroba.First();
    }
    zajistitEdit();
    for (int k = kuVyroba; k <= kuDodavkaVT; ++k) {
        mdFakVyd.FieldByName(KumulUdajPole[k])->SetValue(Variant(soucty[k]));
        mdFakVyd.FieldByName(KumulUdajPole[k] + QStringLiteral("Kumul"))->SetValue(Variant(kumul[k]));
    }
    SetEnabledControls();
}

void TfFakVydEdit::nactiVyrobu(const QString &where)
{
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
    if (odpoved == 1) FZadnaVyroba = true;
}

void TfFakVydEdit::TableToMD()
{
    TfFormUrEdit::TableToMD();
    TFormLockEvent lock(*this);
    nactiDPH();
    zajistitEdit();
    setCastka("_CenaSDz", castka("CenaBDz") + castka("CenaDPHz"));
    mdFakVyd.Post();
    nactiVyrobnu(false);
    FPuvodniCislo = fak().Cislo();
    mdVyroba.EmptyTable();
    if (FVyuctovaciObdobi != voMesicni) nactiVyrobu(Format(QStringLiteral("cFak=%s"), {QuotedStr(FPuvodniCislo)}));
}

void TfFakVydEdit::SetEnabledControls()
{
    TfFormUrEdit::SetEnabledControls();
    const TTypFaktury typ = TypFaktury();
    frmVyroba->setEnabled(typ != tfKumulovana);
    frmVyroba->SetEnabledControls();
    elsVyrobna->SetReadOnly(true);
    SetReadOnlyLook(elsVyrobna, true, false);
    gbObdobi->setVisible(typ == tfMesicni);
    gbRozpis->setVisible(typ == tfKumulovana);
    gbText->setVisible(typ == tfTextova);
    const bool text = typ == tfTextova;
    pcFaktura->setTabVisible(pcFaktura->indexOf(tsElektromer), !text);
    pcFaktura->setTabVisible(pcFaktura->indexOf(tsVykup), !text);
    if (text) pcFaktura->setCurrentWidget(tsFakturacni);
    adjustSize();
}

void TfFakVydEdit::UpznToMD()
{
    TfFormUrEdit::UpznToMD();
    if (NewRecord() && FVyuctovaciObdobi != voMesicni) {
        zajistitEdit();
        pole("rok")->SetValue(Variant(0));
        pole("mesic")->SetValue(Variant(0));
    }
}

void TfFakVydEdit::AfterSaveHook()
{
    const QString cislo = fak().Cislo();
    if (NewRecord()) {
        if (FVyuctovaciObdobi == voMesicni) return;
        for (mdVyroba.First(); !mdVyroba.Eof(); mdVyroba.Next()) {
            const int id = VarToIntDef(mdVyroba.FieldByName(QStringLiteral("id"))->Value(), -1);
            MX_ASSERT_MSG(id >= 1, QStringLiteral("uFakVydEdit: výroba bez Id"));
            auto v = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), FPripojeni);
            v->Load(id);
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
    FPuvodniCislo = cislo;
}

bool TfFakVydEdit::ValidateData(bool zobrazitInfoWarn)
{
    if (mdFakVyd.State() == dsEdit || mdFakVyd.State() == dsInsert) mdFakVyd.Post();
    TValidateMsg &msg = ValidateMsg();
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
        if (frmVyroba->DuplicitniVyrobaMesic())
            msg.AddValidateMsg(tvmError, QStringLiteral("Na tento měsíc již existuje zapsaná výroba pro výrobnu \"%1\"")
                                             .arg(pole("KodVyrobny")->AsString()));
    }
    if (typ != tfTextova) KontrolaDodavky(mdFakVyd, pole("ZelenyBonus")->AsBoolean(), msg);
    return TfFormUrEdit::ValidateData(zobrazitInfoWarn);
}

bool TfFakVydEdit::DataSave(bool, bool)
{
    const bool ulozeno = TfFormUrEdit::DataSave(false, true);
    if (ulozeno) TfUkonceniVyroby::Konec(*this, feTisk);
    return ulozeno;
}
