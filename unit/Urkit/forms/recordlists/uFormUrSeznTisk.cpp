// The record list's prints: the document button of the print page and its
// menu item, and the print tables: the rows a print takes are read again
// from the database with the fields the print needs, rather than copied from
// the list, which holds only its columns.

#include "uFormUrSezn.h"

#include "AdoMD.h"
#include "Exception.h"
#include "Field.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"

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

// Creates the group on the print page and the matching menu item, both hidden until
// SetTiskDokladuClick() gets an action. The print page must already have a vertical box layout and
// mTisk its menu.
void TfFormUrSezn::buildTiskDokladu()
{
    gbTiskDokl = new QGroupBox(QStringLiteral("Tisk dokladu"), panelTisk);
    gbTiskDokl->setObjectName(QStringLiteral("gbTiskDokl"));
    auto *box = new QVBoxLayout(gbTiskDokl);
    labTiskDokl = new QLabel(QStringLiteral("Náhled, tisk, odeslat e-mailem, export PDF, HTML, RTF"), gbTiskDokl);
    labTiskDokl->setObjectName(QStringLiteral("labTiskDokl"));
    labTiskDokl->setWordWrap(true);
    btnTiskDokl = new QPushButton(QStringLiteral("Tisk dokladu"), gbTiskDokl);
    btnTiskDokl->setObjectName(QStringLiteral("btnTiskDokl"));
    box->addWidget(labTiskDokl);
    box->addWidget(btnTiskDokl);
    static_cast<QVBoxLayout *>(panelTisk->layout())->insertWidget(0, gbTiskDokl);

    QMenu *menu = mTisk->menu();
    // Null for an empty menu, in which case Qt appends. With items A and B the menu becomes the
    // print item, the separator, A, B.
    QAction *first = menu->actions().value(0);
    mTiskDokladu = new QAction(btnTiskDokl->text(), menu);
    mTiskDokladu->setObjectName(QStringLiteral("mTiskDokladu"));
    menu->insertAction(first, mTiskDokladu);
    mTiskDokladuOddelovac = menu->insertSeparator(first);
    // The menu item clicks the button instead of running the action itself, so both ways share the
    // handler below, and a disabled button stops both.
    connect(mTiskDokladu, &QAction::triggered, btnTiskDokl, &QPushButton::click);
    // The print page's dialog closes first, then the action runs.
    connect(btnTiskDokl, &QPushButton::clicked, this, [this] {
        // Works on a copy, so the function stays alive even if SetTiskDokladuClick() replaces the
        // member while the action is being run.
        if (const std::function<void()> click = FTiskDokladuClick) spustitTiskovouAkci(click);
    });
    SetTiskDokladuClick({});
}

// An empty function hides the group, the menu item and its separator; any other shows them. The
// menu text goes back to the plain button text until DoAfterScroll() adds the document number.
// Call it only after buildTiskDokladu() has made the widgets.
void TfFormUrSezn::SetTiskDokladuClick(const std::function<void()> &click)
{
    FTiskDokladuClick = click;
    const bool visible = bool(click);
    mTiskDokladu->setText(btnTiskDokl->text());
    for (QAction *a : {mTiskDokladu, mTiskDokladuOddelovac}) a->setVisible(visible);
    gbTiskDokl->setVisible(visible);
    RefreshMenu();
}

QPushButton *TfFormUrSezn::DefaultPrintButton() const
{
    return MaTiskDokladu() ? btnTiskDokl : TfFormUrSeznBase::DefaultPrintButton();
}

void TfFormUrSezn::TiskDokladu(int id, TTypTisk typTisk)
{
    const TZaznamClass *cls = GetZaznamClass();
    // Without a record class there is no access right to ask for, and -1 is passed in its place.
    TfFormUrSeznBase::TiskDokladu(id, typTisk, cls ? cls->GetPristup(tpTisk) : -1);
}

// Puts the number of the current record into the menu text, for example Tisk dokladu "125". With
// an empty table, no record class or no number field the text is that of the button alone.
void TfFormUrSezn::DoAfterScroll(DataSet &dataSet)
{
    TfFormUrSeznBase::DoAfterScroll(dataSet);
    if (!MaTiskDokladu()) return;
    QString caption = btnTiskDokl->text();
    if (const TZaznamClass *cls = GetZaznamClass()) {
        const QString cislo = cls->GetFieldNumber(false);
        if (const Field *f = cislo.isEmpty() ? nullptr : dataSet.FindField(cislo); f && !dataSet.IsEmpty())
            caption += QStringLiteral(" \"%1\"").arg(f->DisplayText());
    }
    mTiskDokladu->setText(caption);
}

// There is no default name: a list that prints through GetDatasetPrintMaster() has to supply its
// own.
QString TfFormUrSezn::GetPrintDatasetName() const
{
    AssertionFailed("GetPrintDatasetName", __FILE__, __LINE__, objectName());
}

// Builds a condition from the chosen range of rows, opens a separate table with it and hands that
// table to the caller, placed on its first row. The list's own table is only read, so its position
// and marks do not change.
std::unique_ptr<TAdoMD> TfFormUrSezn::CreatePrintTable(TDotazTiskVyberZaznamu vyber, const TFieldDefsMXArray &fieldDefs,
                                                       bool useBeforeOpenTable, const StringArray &fieldNames)
{
    const TZaznamClass *cls = GetZaznamClass();
    MX_ASSERT(cls);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back on every way out, including the error for a missing current record.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QString tabulka = cls->GetTableName();

    QString where;
    switch (vyber) {
    case dtvzAktual: {
        const Field *id = FAdoMD->Active() && !FAdoMD->IsEmpty() ? FAdoMD->FindField(QStringLiteral("id")) : nullptr;
        if (!id || id->IsNull()) RaiseError(QStringLiteral("Není vybrán žádný záznam!"), MB_ICONWARNING);
        where = QStringLiteral("%1.id=%2").arg(tabulka).arg(id->AsInteger());
        break;
    }
    case dtvzOznaceny: {
        const IntegerArray ids = GetSelRecList();
        QStringList casti;
        // 450 marked ids give parts of 200, 200 and 50, as mid() stops at the end of the array.
        // The parts are joined inside one pair of brackets so that the "or" stays together when
        // further conditions are added.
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
    // Uses the SQL condition the list was opened with; the marks do not narrow it, they are only
    // shown in the print further down.
    case dtvzVse: where = PravePouzivaneSQLWhere(); break;
    }

    auto table = std::make_unique<TAdoMD>();
    CreateFieldDefs(fieldDefs, *table, false, fieldNames);
    if (useBeforeOpenTable) {
        QString select;
        // Comes between defining the fields and opening, while the table still holds no rows.
        BeforeOpenTable(*table, select);
    }
    OpenTableInternal(*table, where, fieldNames);

    // All rows printed while some are marked: the print shows which.
    Field *vyberPole = table->FindField(QStringLiteral("_vyber"));
    Field *idPole = table->FindField(QStringLiteral("id"));
    // Needs both _vyber and id in the print table; when the print did not ask for one of them, the
    // rows simply stay without the flag. For the current or the marked rows the flag would tell
    // nothing.
    if (vyber == dtvzVse && SelCount() > 0 && vyberPole && idPole) {
        const IntegerArray ids = GetSelRecList();
        // A set, because every printed row is looked up in it.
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

std::unique_ptr<TAdoMD> TfFormUrSezn::GetDatasetPrintMaster(const TFieldDefsMXArray &fieldDefs,
                                                          TDotazTiskVyberZaznamu vyber, QString &name)
{
    // Only the visible fields are asked for by name, and RequiredFieldNames() turns them into the
    // list that is read. BeforeOpenTable() is left out here, unlike in TabulkaTiskuNastaveni().
    StringArray names;
    for (const TFieldDefMX &def : fieldDefs)
        if (def.Visible) names << def.FieldName;
    name = GetPrintDatasetName();
    return CreatePrintTable(vyber, fieldDefs, false, RequiredFieldNames(names));
}

std::unique_ptr<TAdoMD> TfFormUrSezn::TabulkaTiskuNastaveni(TDotazTiskVyberZaznamu vyber, const StringArray &fieldNames)
{
    // Prints with the list's own field definitions, so BeforeOpenTable() gets its turn as well.
    return CreatePrintTable(vyber, FFieldDefsMX, true, RequiredFieldNames(fieldNames));
}
