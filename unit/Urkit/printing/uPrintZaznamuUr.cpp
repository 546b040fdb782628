/*
 * Prints one record with its detail rows from memory tables that are rebuilt before every loading
 * of the template. BeforeLoadReport drops the previous data, OpenMaster fills the master table
 * through an active record bound to it, and OpenDetail then runs one query for each detail
 * description and copies its rows. The master has to come first, because the details take their
 * condition from its id and their connection from its record.
 */
#include "uPrintZaznamuUr.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "Exception.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "dbUtilsMX.h"
#include "uDataSetUr.h"
#include "uTabUr.h"
#include "uUrClass.h"

// ---------------------------------------------------------------- detail queries

QString TDetailZaznamu::GetUserName() const
{
    return GetZaznamClass().GetName();
}

TFieldDefsMXArray TDetailZaznamu::GetFieldDefsMX() const
{
    return TFieldDefsMXClass::FieldDefsMXSort(GetZaznamClass().GetFieldDefsMX());
}

QString TDetailZaznamu::GetSqlWhere(const DataSet &masterDataset) const
{
    const Field *id = masterDataset.FindField(QStringLiteral("id"));
    // A master without an "id" field gets the condition for id 0.
    return GetZaznamClass().GetWhereSQLDetail(id ? id->AsInteger() : 0);
}

QString TDetailZaznamu::GetSqlFrom() const
{
    return GetZaznamClass().GetFromSQL(true, false);
}

QString TDetailZaznamu::GetSqlSelect() const
{
    return GetZaznamClass().GetTableName() + QStringLiteral(".*");
}

// ---------------------------------------------------------------- the record print

TPrintZaznamuUr::TPrintZaznamuUr(int aID) : FID(aID) {}

TPrintZaznamuUr::~TPrintZaznamuUr()
{
    FreeData();
}

QString TPrintZaznamuUr::GetMasterUserName() const
{
    return GetMasterZaznamClass().GetTableName();
}

QString TPrintZaznamuUr::GetExportFieldName() const
{
    return GetMasterZaznamClass().GetFieldNumber(false);
}

void TPrintZaznamuUr::OdeslatEmail()
{
    PosliEmail(FTypEmailSablony, FZaznam.get());
}

// The order matters: the raw pointers are handed to OdeberDatasety while the tables still live,
// and the record goes before the table it is bound to. Empty members are fine, as before the first
// loading.
void TPrintZaznamuUr::FreeData()
{
    std::vector<const DataSet *> tables;
    for (const auto &t : FListDataset)
        tables.push_back(t.get());
    OdeberDatasety(tables);
    FZaznam.reset();
    FListDataset.clear();
    FFieldDefsMXItems.clear();
}

namespace {
// User-defined slots without a definition have no column to print.
void BezNedefinovanychVP(TFieldDefsMXArray &defs)
{
    std::erase_if(defs, [](const TFieldDefMX &d) { return d.IsVP && !d.Visible; });
}
} // namespace

void TPrintZaznamuUr::SetDisplayText(DataSet &table)
{
    // The handler looks into FFieldDefsMXItems when a text is asked for, not here, so definitions
    // that OpenDetail appends later count for the master's fields as well.
    for (int i = 0; i < table.FieldCount(); ++i)
        table.GetFields()[i]->OnGetText = [this](Field &sender, QString &text, bool displayText) {
            TDataSetUr::FieldGetText(sender, text, displayText, FFieldDefsMXItems, false, {}, true);
        };
}

void TPrintZaznamuUr::BeforeLoadReport(bool design)
{
    TPrintUrDataset::BeforeLoadReport(design);
    FreeData();
    OpenMaster();
    for (const TDetailZaznamu *detail : GetDetailZaznamuClasses())
        OpenDetail(*detail);
}

void TPrintZaznamuUr::OpenMaster()
{
    const TZaznamClass &cls = GetMasterZaznamClass();
    TFieldDefsMXArray defs = TFieldDefsMXClass::FieldDefsMXSort(cls.GetFieldDefsMX());
    QString selectVP;
    BezNedefinovanychVP(defs);
    AplikujAliasy(defs, GetMasterFields(), false, selectVP);

    auto table = std::make_unique<MemTable>();
    table->SetName(GetMasterUserName());
    CreateMissingFields(defs, *table, {}, nullptr);
    FFieldDefsMXItems = defs;
    SetDisplayText(*table);
    table->Open();

    // Kept here until it is whole: a failed load frees it before the table
    // it is bound to, and no active record points at a freed table.
    std::unique_ptr<TZaznamBase> zaznam = VytvoritAktivniZaznam(cls, cls.DefaultPripojeni(), table.get());
    if (FID >= 0) {
        zaznam->Load(FID);
    } else {
        zaznam->SetDefaultValues();
        // A new row still being edited is posted, so that the after-read step and the print find
        // it stored.
        if (table->State() == dsEdit || table->State() == dsInsert)
            table->Post();
    }
    // What the class derives for a row just read (the memory table's after-read step).
    if (!table->IsEmpty())
        cls.ReadRecordAfterEvent(*table, table->GetBookmark());
    // Taken before the move; the pointer stays valid because moving a unique_ptr does not move the
    // table.
    MemTable *master = table.get();
    FListDataset.push_back(std::move(table));
    FZaznam = std::move(zaznam);
    SetDataset(master, GetMasterUserName());
}

void TPrintZaznamuUr::OpenDetail(const TDetailZaznamu &detail)
{
    TFieldDefsMXArray defs = detail.GetFieldDefsMX();
    QString selectVP;
    BezNedefinovanychVP(defs);
    AplikujAliasy(defs, detail.GetAliases(), false, selectVP);
    const DataSet *master = MasterDataset();
    // The condition below reads the master's id, so OpenMaster must have registered its table by
    // now.
    MX_ASSERT_MSG(master != nullptr, QStringLiteral("nejprve volej SetMasterZaznamClass"));
    const QString where = detail.GetSqlWhere(*master);
    // With the select list "T.*", the alias part "a" and the condition "x = 1" this gives "select
    // T.* , a from ... where x = 1". An empty alias part drops its comma, an empty condition its
    // "where".
    const QString sql = Format(QStringLiteral("select %s %s from %s %s"),
                               {detail.GetSqlSelect(), selectVP.isEmpty() ? QString() : QStringLiteral(", ") + selectVP,
                                detail.GetSqlFrom(), where.isEmpty() ? QString() : QStringLiteral("where ") + where});
    const TZaznamClass &cls = detail.GetZaznamClass();
    const auto query = OpenQuery(sql, true, true, cls.PrefDb(FZaznam->GetPripojeni()));

    auto table = std::make_unique<MemTable>();
    table->SetName(detail.GetUserName());
    CreateMissingFields(defs, *table, {}, nullptr);
    // Columns the query returns beyond the definitions get a field too, and must get it before the
    // table opens. A name already present is skipped, so a repeated column is added once.
    for (int i = 0; i < query->FieldCount(); ++i) {
        const Field *f = query->GetFields()[i];
        if (!table->FindField(f->FieldName()))
            table->AddField(f->FieldName(), f->DataType(), f->Size());
    }
    // Appended, not assigned: the list already holds the definitions of the master and of earlier
    // details.
    FFieldDefsMXItems.insert(FFieldDefsMXItems.end(), defs.begin(), defs.end());
    SetDisplayText(*table);
    table->Open();
    table->CopyRows(*query);
    table->First();
    MemTable *raw = table.get();
    FListDataset.push_back(std::move(table));
    SetDataset(raw, detail.GetUserName());
}
