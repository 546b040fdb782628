/*
 * Shows and edits a plant's quantities for one month beside the totals since the start of the
 * year. SetDatasource ties the edits to the dataset and sends field changes to UdajChange or
 * UdajKumulChange, which derive one value from the other with the previous totals loaded by
 * InitPredchoziKumulUdaje and then call OnPrepocetEvent. A lock counter stops a derived write from
 * setting off the opposite handler. The host must set VyrobaBase and the datasource before loading
 * the previous totals, and load them again when the plant or month changes. A two-tariff supply is
 * entered in a separate panel and summed.
 */
#include "uFrmVyroba.h"

#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DBNumberEdit.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uInputPanelMX.h"
#include "uPvrModul.h"
#include "uUrEvUtils.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>

namespace {
// The rows of the frame in the order shown, with their captions.
struct Radek {
    TTypKumulUdaj typ;
    const char *caption;
};
constexpr Radek HlavniRadky[] = {
    {kuVyroba, "Svorková výroba elektřiny:"},
    {kuTechnologickaSpotreba, "Technologická vlastní spotřeba elektřiny:"},
    {kuDodavka, "Dodávka elektřiny do distribuční soustavy:"},
    {kuOdber, "Odběr elektřiny z distribuční soustavy:"},
};
constexpr Radek TarifniRadky[] = {
    {kuDodavkaNT, "do distribuční soustavy NT"},
    {kuDodavkaVT, "do distribuční soustavy VT"},
};

// The cumulative field's name is the month field's name plus "Kumul"; the dataset has to keep this
// pairing, as the binding and the calculations both build names this way.
QString kumulPole(TTypKumulUdaj typ)
{
    return KumulUdajPole[typ] + QStringLiteral("Kumul");
}

DBNumberEdit *novaEdit(QWidget *parent, const QString &name, TTypKumulUdaj typ)
{
    auto *e = new DBNumberEdit(parent);
    e->setObjectName(name);
    e->setProperty("tag", int(typ));
    e->setMinimumWidth(110);
    return e;
}

QLabel *kWh(QWidget *parent)
{
    return new QLabel(QStringLiteral("[kWh]"), parent);
}
} // namespace

TfrmVyroba::TfrmVyroba(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVyroba"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *hMesic = new QLabel(QStringLiteral("Za měsíc"), this);
    auto *hKumul = new QLabel(QStringLiteral("Od počátku roku"), this);
    grid->addWidget(hMesic, 0, 1, Qt::AlignHCenter);
    grid->addWidget(hKumul, 0, 3, Qt::AlignHCenter);
    int row = 1;
    for (const Radek &r : HlavniRadky) {
        auto *label = new QLabel(QString::fromUtf8(r.caption), this);
        if (r.typ == kuVyroba)
            label->setToolTip(QStringLiteral("Celková výroba elektřiny měřená na svorkách generátorů instalovaných ve výrobně."));
        grid->addWidget(label, row, 0);
        // The arrays are indexed by quantity, not by row, so reordering HlavniRadky changes the
        // layout but not the binding.
        editMesic[r.typ] = novaEdit(this, QStringLiteral("edit") + KumulUdajPole[r.typ], r.typ);
        editKumul[r.typ] = novaEdit(this, QStringLiteral("edit") + kumulPole(r.typ), r.typ);
        grid->addWidget(editMesic[r.typ], row, 1);
        grid->addWidget(kWh(this), row, 2);
        grid->addWidget(editKumul[r.typ], row, 3);
        grid->addWidget(kWh(this), row, 4);
        ++row;
    }
    {
        auto *pozn = new QLabel(QStringLiteral("Celková výroba elektřiny měřená na svorkách generátorů instalovaných ve "
                                               "výrobně."),
                                this);
        pozn->setObjectName(QStringLiteral("lblPoznVyroba"));
        pozn->setWordWrap(true);
        QFont f = pozn->font();
        f.setItalic(true);
        pozn->setFont(f);
        // row is 5 here, after the header in row 0 and four quantities in rows 1 to 4; the note
        // spans all five columns.
        grid->addWidget(pozn, row, 0, 1, 5);
    }

    // The tariff parts are not shown in place: the supply's buttons open them as a panel.
    gbDvoutarifniSazba = new QGroupBox(QStringLiteral("Dodávka elektřiny"));
    gbDvoutarifniSazba->setObjectName(QStringLiteral("gbDvoutarifniSazba"));
    gbDvoutarifniSazba->setParent(this);
    gbDvoutarifniSazba->hide();
    auto *tg = new QGridLayout(gbDvoutarifniSazba);
    tg->addWidget(new QLabel(QStringLiteral("Za měsíc"), gbDvoutarifniSazba), 0, 1, Qt::AlignHCenter);
    tg->addWidget(new QLabel(QStringLiteral("Od počátku"), gbDvoutarifniSazba), 0, 3, Qt::AlignHCenter);
    int trow = 1;
    for (const Radek &r : TarifniRadky) {
        tg->addWidget(new QLabel(QString::fromUtf8(r.caption), gbDvoutarifniSazba), trow, 0);
        editMesic[r.typ] = novaEdit(gbDvoutarifniSazba, QStringLiteral("edit") + KumulUdajPole[r.typ], r.typ);
        editKumul[r.typ] = novaEdit(gbDvoutarifniSazba, QStringLiteral("edit") + kumulPole(r.typ), r.typ);
        tg->addWidget(editMesic[r.typ], trow, 1);
        tg->addWidget(kWh(gbDvoutarifniSazba), trow, 2);
        tg->addWidget(editKumul[r.typ], trow, 3);
        tg->addWidget(kWh(gbDvoutarifniSazba), trow, 4);
        ++trow;
    }

    for (bool kumul : {false, true}) {
        DBNumberEdit *e = kumul ? editKumul[kuDodavka] : editMesic[kuDodavka];
        EditButton *b = e->AddEditButton(EditButtonStyle::Ellipsis);
        b->SetHint(QStringLiteral("Dvoutarifní sazba"));
        // kumul is captured by value because the loop variable is gone by the time the button is
        // clicked.
        b->OnClick = [this, kumul](bool) { RunGuarded([this, kumul] { DvoutarifniSazba(kumul); }); };
        b->SetVisible(false);
    }
}

TfrmVyroba::~TfrmVyroba() = default;

void TfrmVyroba::SetDatasource(DataSource *source)
{
    FDatasource = source;
    // The loops rely on consecutive enum values, with the tariff quantities placed after
    // kuTechnologickaSpotreba so that the handler loop below leaves them out.
    for (int k = kuVyroba; k <= kuDodavkaVT; ++k) {
        const auto typ = static_cast<TTypKumulUdaj>(k);
        editMesic[k]->SetDataSource(source);
        editMesic[k]->SetDataField(KumulUdajPole[k]);
        editKumul[k]->SetDataSource(source);
        editKumul[k]->SetDataField(kumulPole(typ));
    }
    // The source needs its dataset attached beforehand: handlers and display formats are set on
    // the dataset's fields, and without one only the edits are bound.
    DataSet *ds = source ? source->GetDataSet() : nullptr;
    if (!ds) return;
    // The tariff rows have no change handler: the panel links them when it closes.
    for (int k = kuVyroba; k <= kuTechnologickaSpotreba; ++k) {
        const auto typ = static_cast<TTypKumulUdaj>(k);
        if (Field *f = ds->FindField(KumulUdajPole[k])) f->OnChange = [this, typ](Field &) { UdajChange(typ); };
        if (Field *f = ds->FindField(kumulPole(typ))) f->OnChange = [this, typ](Field &) { UdajKumulChange(typ); };
    }
    for (int k = kuVyroba; k <= kuDodavkaVT; ++k)
        for (const QString &name : {KumulUdajPole[k], kumulPole(static_cast<TTypKumulUdaj>(k))})
            if (Field *f = ds->FindField(name)) f->SetDisplayFormat(QStringLiteral(",0"));
}

// An empty quantity counts as zero, so sums and differences also work on a partly filled row.
Currency TfrmVyroba::hodnota(const QString &field) const
{
    const Field *f = FDatasource->GetDataSet()->FieldByName(field);
    return VarToCurrDef(f->Value(), Currency());
}

void TfrmVyroba::setHodnota(const QString &field, Currency value)
{
    FDatasource->GetDataSet()->FieldByName(field)->SetValue(Variant(value));
}

void TfrmVyroba::InitPredchoziKumulUdaje()
{
    // Clearing first means that each early return leaves "no previous totals", and the change
    // handlers then stop deriving values instead of using those of another plant or month.
    FPredchoziKumulUdaje = TKumulUdaje{};
    FPredchoziKumulUdajeExists = false;
    if (!FDatasource || !VyrobaBase) return;
    DataSet &ds = *FDatasource->GetDataSet();
    if (!ds.Active() || ds.IsEmpty()) return;
    const int rok = VarToIntDef(ds.FieldByName(QStringLiteral("rok"))->Value(), 0);
    const int mesic = VarToIntDef(ds.FieldByName(QStringLiteral("mesic"))->Value(), 0);
    const int id = VarToIntDef(ds.FieldByName(QStringLiteral("id"))->Value(), -1);
    const QString kod = ds.FieldByName(QStringLiteral("KodVyrobny"))->AsString();
    // The cast requires the host's record class to derive from TVyrobaBaseClass.
    const auto &cls = static_cast<const TVyrobaBaseClass &>(VyrobaBase->Class());
    FPredchoziKumulUdajeExists = cls.GetPredchoziKumulUdaje(kod, id, FPredchoziKumulUdaje, mesic, rok);
}

// With a previous total of 500, a month's value of 120 sets the cumulative one to 620. Without
// previous totals nothing is derived and the two values are entered independently.
void TfrmVyroba::UdajChange(TTypKumulUdaj typ)
{
    if (LockEvent()) return;
    if (FPredchoziKumulUdajeExists) {
        // Writing the cumulative field fires its own handler, which returns at once while the lock
        // is held; otherwise the two handlers would keep answering each other.
        SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
        setHodnota(kumulPole(typ), hodnota(KumulUdajPole[typ]) + FPredchoziKumulUdaje[typ]);
    }
    // Runs after the inner block has released the lock, and also when nothing was derived, so the
    // host recomputes on every unlocked change.
    if (OnPrepocetEvent) OnPrepocetEvent();
}

// The reverse of UdajChange: with 500 before, a total of 620 gives 120 for the month, and a total
// of 450 gives -50, as no lower limit is applied.
void TfrmVyroba::UdajKumulChange(TTypKumulUdaj typ)
{
    if (LockEvent()) return;
    if (FPredchoziKumulUdajeExists) {
        SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
        setHodnota(KumulUdajPole[typ], hodnota(kumulPole(typ)) - FPredchoziKumulUdaje[typ]);
    }
    if (OnPrepocetEvent) OnPrepocetEvent();
}

void TfrmVyroba::AfterVyberVyrobny(const TVyrobna &vyrobna)
{
    // Must be set before SetEnabledControls, which reads it; a plant without a tariff value counts
    // as 0.
    FTarifniSazba = static_cast<TTarifniSazba>(VarToIntDef(vyrobna.GetVariant(QStringLiteral("TarifniSazba")), 0));
    const bool dvoutarifni = FTarifniSazba == tsDvoutarifni;
    // The button is addressed by its number, so adding further buttons to these two edits can make
    // this pick the wrong one.
    for (DBNumberEdit *e : {editMesic[kuDodavka], editKumul[kuDodavka]}) e->GetEditButton(1)->SetVisible(dvoutarifni);
    SetEnabledControls();
}

void TfrmVyroba::SetEnabledControls()
{
    // A two-tariff plant's supply is the sum of its tariff parts.
    const bool dvoutarifni = FTarifniSazba == tsDvoutarifni;
    for (DBNumberEdit *e : {editMesic[kuDodavka], editKumul[kuDodavka]}) SetReadOnlyLook(e, dvoutarifni, false);
}

bool TfrmVyroba::DuplicitniVyrobaMesic() const
{
    if (!FDatasource || !VyrobaBase) return false;
    DataSet &ds = *FDatasource->GetDataSet();
    // The row's own id is excluded so that a saved month does not count as its own duplicate. A
    // row without an id uses -1.
    const QString sql = Format(
        QStringLiteral("select count(id) as Pocet from %s where KodVyrobny=%s and rok=%d and mesic=%d and id<>%d"),
        {VyrobaBase->Class().GetTableName(), QuotedStr(ds.FieldByName(QStringLiteral("KodVyrobny"))->AsString()),
         VarToIntDef(ds.FieldByName(QStringLiteral("rok"))->Value(), 0),
         VarToIntDef(ds.FieldByName(QStringLiteral("mesic"))->Value(), 0),
         VarToIntDef(ds.FieldByName(QStringLiteral("id"))->Value(), -1)});
    return VarToIntDef(SelectValue(sql, QStringLiteral("Pocet"), PvrModulNutny().GetPripojeni().dbServer), 0) > 0;
}

void TfrmVyroba::DvoutarifniSazba(bool kumul)
{
    // Only the column that was asked for can be edited; the other one stays visible but disabled.
    for (TTypKumulUdaj k : {kuDodavkaNT, kuDodavkaVT}) {
        editMesic[k]->setEnabled(!kumul);
        editKumul[k]->setEnabled(kumul);
    }
    DBNumberEdit *aktivni = kumul ? editKumul[kuDodavkaNT] : editMesic[kuDodavkaNT];
    InputPanel(gbDvoutarifniSazba, aktivni, QStringLiteral("Dvoutarifní sazba"), false);
    DataSet &ds = *FDatasource->GetDataSet();
    // Outside edit and insert the panel only shows values, and writing the sums would fail or
    // alter a row nobody is editing.
    if (ds.State() != dsEdit && ds.State() != dsInsert) return;
    {
        // Both sums are written under the lock, since each write would otherwise trigger a handler
        // that recalculates the other field and the host's amounts halfway through.
        SetLockEvent(true);
        const auto unlock = qScopeGuard([this] { SetLockEvent(false); });
        setHodnota(KumulUdajPole[kuDodavka], hodnota(KumulUdajPole[kuDodavkaNT]) + hodnota(KumulUdajPole[kuDodavkaVT]));
        setHodnota(kumulPole(kuDodavka), hodnota(kumulPole(kuDodavkaNT)) + hodnota(kumulPole(kuDodavkaVT)));
    }
    // The lock is already released here, or the handler would return without effect. The edited
    // column wins: NT 30 and VT 70 give a month of 100, and with a previous total of 500 the
    // cumulative supply becomes 600, replacing the sum of the cumulative parts. Without previous
    // totals both sums stay.
    if (kumul) UdajKumulChange(kuDodavka);
    else UdajChange(kuDodavka);
}
