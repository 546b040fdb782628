// A record list's prints: the document button of the print page and its
// menu item, the print tables (the rows a print takes are read again from
// the database with the fields the print needs, rather than copied from the
// list, which holds only its columns) and the card details of a user print.
#include "SeznTisk.h"

#include "AdoMD.h"
#include "Exception.h"
#include "Field.h"
#include "SeznPrintDetail.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uFormUrSeznBase.h"
#include "uUrClass.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

namespace {
// Ids go into "in (...)" lists of this many, joined by "or".
constexpr int IdsVPodmince = 200;
} // namespace

// The list is fetched from the host once, here, so the host must already be able to return it.
// Build has to run before the other methods touch the controls, because FControls holds null
// pointers until then.
TSeznTisk::TSeznTisk(ISeznTiskHost &host) : FHost(host), FList(host.TiskHostList()) {}

// Defined here and not in the header because FPrintDetail deletes a TSeznPrintDetail, and that
// type is complete only in this unit.
TSeznTisk::~TSeznTisk() = default;

// Creates the button first, then a menu item that presses it, and ends by hiding both through
// SetTiskDokladuClick. The widgets belong to their Qt parents; the returned struct holds plain
// pointers to them.
const TSeznTiskDokladu &TSeznTisk::Build()
{
    TSeznTiskDokladu &c = FControls;
    c.gbTiskDokl = new QGroupBox(QStringLiteral("Tisk dokladu"), FList.panelTisk);
    c.gbTiskDokl->setObjectName(QStringLiteral("gbTiskDokl"));
    auto *box = new QVBoxLayout(c.gbTiskDokl);
    c.labTiskDokl = new QLabel(QStringLiteral("Náhled, tisk, odeslat e-mailem, export PDF, HTML, RTF"), c.gbTiskDokl);
    c.labTiskDokl->setObjectName(QStringLiteral("labTiskDokl"));
    c.labTiskDokl->setWordWrap(true);
    c.btnTiskDokl = new QPushButton(QStringLiteral("Tisk dokladu"), c.gbTiskDokl);
    c.btnTiskDokl->setObjectName(QStringLiteral("btnTiskDokl"));
    box->addWidget(c.labTiskDokl);
    box->addWidget(c.btnTiskDokl);
    static_cast<QVBoxLayout *>(FList.panelTisk->layout())->insertWidget(0, c.gbTiskDokl);

    QMenu *menu = FList.mTisk->menu();
    // Gives null for an empty menu, and inserting before null appends, so the item and its
    // separator land correctly either way.
    QAction *first = menu->actions().value(0);
    c.mTiskDokladu = new QAction(c.btnTiskDokl->text(), menu);
    c.mTiskDokladu->setObjectName(QStringLiteral("mTiskDokladu"));
    menu->insertAction(first, c.mTiskDokladu);
    c.mTiskDokladuOddelovac = menu->insertSeparator(first);
    // The item presses the button instead of running the action itself, so both share one path and
    // a disabled button also stops the menu item.
    QObject::connect(c.mTiskDokladu, &QAction::triggered, c.btnTiskDokl, &QPushButton::click);
    // The print page's dialog closes first, then the action runs.
    QObject::connect(c.btnTiskDokl, &QPushButton::clicked, &FList, Guarded([this] {
        // The function is copied before it runs, so an action that calls SetTiskDokladuClick does
        // not destroy the function being executed.
        if (const std::function<void()> click = FTiskDokladuClick) FHost.TiskHostSpustitTiskovouAkci(click);
    }));
    SetTiskDokladuClick({});
    return FControls;
}

// An empty function withdraws the document print: item, separator and group box hide together, and
// MaTiskDokladu turns false. The caption is reset to the button's text, which drops a record
// number left by AfterScroll.
void TSeznTisk::SetTiskDokladuClick(const std::function<void()> &click)
{
    FTiskDokladuClick = click;
    const bool visible = bool(click);
    FControls.mTiskDokladu->setText(FControls.btnTiskDokl->text());
    for (QAction *a : {FControls.mTiskDokladu, FControls.mTiskDokladuOddelovac}) a->setVisible(visible);
    FControls.gbTiskDokl->setVisible(visible);
    FList.RefreshMenu();
}

void TSeznTisk::AfterScroll(DataSet &dataSet)
{
    if (!MaTiskDokladu()) return;
    // Starts from the button's text on every scroll; extending the item's own text would pile up
    // one number after another.
    QString caption = FControls.btnTiskDokl->text();
    if (const TZaznamClass *cls = FHost.TiskHostZaznamClass()) {
        const QString cislo = cls->GetFieldNumber(false);
        if (const Field *f = cislo.isEmpty() ? nullptr : dataSet.FindField(cislo); f && !dataSet.IsEmpty())
            caption += QStringLiteral(" \"%1\"").arg(f->DisplayText());
    }
    FControls.mTiskDokladu->setText(caption);
}

// Turns the choice of rows into an SQL condition, builds a separate table with the requested
// fields, and lets the host load it. The list's own table is only read for ids. The caller owns
// the result, which stands on its first row.
std::unique_ptr<TAdoMD> TSeznTisk::CreatePrintTable(TDotazTiskVyberZaznamu vyber, const TFieldDefsMXArray &fieldDefs,
                                                    bool useBeforeOpenTable, const StringArray &fieldNames)
{
    const TZaznamClass *cls = FHost.TiskHostZaznamClass();
    MX_ASSERT(cls);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including the error for a missing current record.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QString tabulka = cls->GetTableName();
    TAdoMD *list = FList.AdoMd();

    QString where;
    switch (vyber) {
    case dtvzAktual: {
        const Field *id = list->Active() && !list->IsEmpty() ? list->FindField(QStringLiteral("id")) : nullptr;
        // The condition below reads the id, so a closed or empty list, a list without an id column
        // and a null id all have to stop here.
        if (!id || id->IsNull()) RaiseError(QStringLiteral("Není vybrán žádný záznam!"), MB_ICONWARNING);
        where = QStringLiteral("%1.id=%2").arg(tabulka).arg(id->AsInteger());
        break;
    }
    case dtvzOznaceny: {
        const IntegerArray ids = FList.GetSelRecList();
        QStringList casti;
        // With 450 marked ids the loop starts at 0, 200 and 400 and makes three lists of 200, 200
        // and 50 ids. The brackets around the joined parts keep "or" from mixing with other
        // conditions.
        for (qsizetype i = 0; i < ids.size(); i += IdsVPodmince) {
            QStringList cisla;
            for (const int id : ids.mid(i, IdsVPodmince)) cisla << QString::number(id);
            casti << QStringLiteral("%1.id in (%2)").arg(tabulka, cisla.join(QLatin1Char(',')));
        }
        // No marked row prints none.
        where = casti.isEmpty() ? QStringLiteral("%1.id is null").arg(tabulka)
                                : QStringLiteral("(%1)").arg(casti.join(QStringLiteral(" or ")));
        break;
    }
    case dtvzVse: where = FHost.TiskHostPravePouzivaneSQLWhere(); break;
    }

    auto table = std::make_unique<TAdoMD>();
    FList.CreateFieldDefs(fieldDefs, *table, false, fieldNames);
    if (useBeforeOpenTable) {
        QString select;
        FList.BeforeOpenTable(*table, select);
    }
    FHost.TiskHostOpenTableInternal(*table, where, fieldNames);

    // All rows printed while some are marked: the print shows which.
    Field *vyberPole = table->FindField(QStringLiteral("_vyber"));
    Field *idPole = table->FindField(QStringLiteral("id"));
    if (vyber == dtvzVse && FList.SelCount() > 0 && vyberPole && idPole) {
        const IntegerArray ids = FList.GetSelRecList();
        // A set keeps the test quick, as it is made once for every printed row.
        const QSet<int> oznacene(ids.begin(), ids.end());
        for (int row = 0; row < table->RecordCount(); ++row) {
            const Bookmark record = table->RowBookmark(row);
            const Variant id = table->RecordValue(record, idPole);
            if (!id.isClear() && oznacene.contains(id.toInt())) table->SetRecordValue(record, vyberPole, Variant(true));
        }
    }
    table->First();
    return table;
}

// Only definitions marked visible are asked for; the host then adds the fields those need. The
// report name goes back through name.
std::unique_ptr<TAdoMD> TSeznTisk::PrintMaster(const TFieldDefsMXArray &fieldDefs, TDotazTiskVyberZaznamu vyber,
                                               QString &name)
{
    StringArray names;
    for (const TFieldDefMX &def : fieldDefs)
        if (def.Visible) names << def.FieldName;
    name = FHost.TiskHostPrintDatasetName();
    return CreatePrintTable(vyber, fieldDefs, false, FHost.TiskHostRequiredFieldNames(names));
}

std::unique_ptr<TAdoMD> TSeznTisk::TabulkaTiskuNastaveni(TDotazTiskVyberZaznamu vyber, const StringArray &fieldNames)
{
    return CreatePrintTable(vyber, FList.FieldDefsMX(), true, FHost.TiskHostRequiredFieldNames(fieldNames));
}

void TSeznTisk::UzivatelskyTiskMaster(TAdoMD &master)
{
    // Follows the data sets the list knows at this moment; SetUzivatelskyTiskDefinovaneDatasety
    // repeats the call when the template brings its own.
    FPrintDetail =
        std::make_unique<TSeznPrintDetail>(master, FHost.TiskHostDatasetPrintDetail(master, FList.Pripojeni()));
    FPrintDetail->Follow(FList.UzivatelskyTiskDesign(), FList.UzivatelskyTiskDefinovaneDatasety());
}

void TSeznTisk::UzivatelskyTiskDatasety(QList<std::pair<QString, DataSet *>> &datasets)
{
    if (FPrintDetail)
        for (const auto &[name, table] : FPrintDetail->Datasets()) datasets.append({name, table});
}

void TSeznTisk::UzivatelskyTiskKonec()
{
    // Does nothing when no card details were made, so it can close any print.
    FPrintDetail.reset();
}

void TSeznTisk::SetUzivatelskyTiskDefinovaneDatasety(const StringArray &value)
{
    // Known once the template is loaded: the panels it prints follow from now on.
    if (FPrintDetail) FPrintDetail->Follow(FList.UzivatelskyTiskDesign(), value);
}
