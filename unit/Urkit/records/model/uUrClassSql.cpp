// The SQL text a record class builds for its table and the queries over the class's rows.

#include "uUrClass.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uVPZaznam.h"

namespace {
// Reads the whole data set from its first row and leaves it at the end. The field is looked up
// once, since the same Field follows the cursor from row to row.
IntegerArray integerColumn(DataSet &ds, const QString &fieldName)
{
    IntegerArray values;
    Field *f = ds.FieldByName(fieldName);
    for (ds.First(); !ds.Eof(); ds.Next()) values << f->AsInteger();
    return values;
}

} // namespace

// --- SQL text ---

void TZaznamClass::GetSelectSQL(const TFieldDefsMXArray *fieldDefs, QString &sSelect, QString &sSelectVP) const
{
    if (GetMaVP()) MX_ASSERT(UrVPDefinitions() != nullptr && UrVPDefinitions()->Loaded());
    // The class's own definitions are copied into a local only when the caller passes none, so
    // that the reference defs has an object to refer to for the rest of the method.
    const TFieldDefsMXArray own = fieldDefs ? TFieldDefsMXArray() : GetFieldDefsMX();
    const TFieldDefsMXArray &defs = fieldDefs ? *fieldDefs : own;
    sSelect = QStringLiteral("id");
    // Calculated fields, VP fields and fields marked fdvNoSave stay out of the main column list.
    // The id column is put first regardless of the definitions.
    for (const TFieldDefMX &def : defs)
        if (def.ExistsInDB && !def.IsVP && !def.Vlastnosti.contains(fdvNoSave))
            sSelect += QStringLiteral(", ") + def.FieldName;
    // Slots count from 0 but the columns from 1, so slot 0 adds Pole1. Only slots the class really
    // uses are added.
    sSelectVP = GetSelectVPZaklad();
    if (GetMaVP())
        for (int i = 0; i < UrVPSlotCount; ++i)
            if (HasVPField(i)) sSelectVP += QStringLiteral(", Pole") + QString::number(i + 1);
}

// For table T with type column Druh and TypAg 3 this starts as (T.Druh = 3), and T.Del = 0 is
// added when the class has a delete column Del and deleted rows are not wanted. A class with
// neither column gets an empty string, so callers must not write WHERE without checking.
QString TZaznamClass::GetWhereSQL(bool aPripojitSmazane) const
{
    QString where;
    if (!GetFieldType().isEmpty()) where = Format("(%s.%s = %d)", {GetTableName(), GetFieldType(), GetTypAg()});
    if (!aPripojitSmazane && !GetFieldDel().isEmpty())
        UrAddSqlCondition(where, Format("%s.%s = 0", {GetTableName(), GetFieldDel()}), QStringLiteral("AND"));
    return where;
}

QString TZaznamClass::GetWhereSQL(int aId, const QString &aWhereCislo, bool aPripojitSmazane) const
{
    // A positive id identifies the row alone, so the type and deleted conditions are not applied.
    // Any id below 1 means a search by aWhereCislo, which then must not be empty.
    if (aId >= 1) return Format("%s.Id = %d", {GetTableName(), aId});
    MX_ASSERT(!aWhereCislo.isEmpty());
    QString where = GetWhereSQL(aPripojitSmazane);
    UrAddSqlCondition(where, aWhereCislo, QStringLiteral("AND"));
    return where;
}

QString TZaznamClass::GetWhereSQL(const IntegerArray &aPoleId, const QString &aWhereCislo,
                                  bool aPripojitSmazane) const
{
    // A list of ids takes precedence over aWhereCislo. Only when it is empty does the number
    // condition apply, with -1 passed to select that branch of the overload above.
    if (!aPoleId.isEmpty())
        return IntArrayToSqlIn(aPoleId, GetTableName() + QStringLiteral(".Id IN"), QStringLiteral("OR"), -1, 200);
    return GetWhereSQL(-1, aWhereCislo, aPripojitSmazane);
}

QString TZaznamClass::GetTypeWhereSQL(bool pridatAnd) const
{
    // Without a type column the result is empty even when pridatAnd is set, so the caller never
    // appends a dangling AND.
    if (GetFieldType().isEmpty()) return QString();
    const QString cond = Format("(%s = %d)", {GetFieldType(), GetTypAg()});
    return pridatAnd ? QStringLiteral(" AND ") + cond : cond;
}

QString TZaznamClass::GetWhereVP(const IntegerArray &idMasterArray) const
{
    // The text begins with WHERE, so it can be appended directly to a FROM clause. The parentheses
    // around the id condition are needed because its parts may be joined by OR, which binds weaker
    // than the AND before it. An empty id array means no limit by master record.
    QString where = Format(" WHERE TypTab = %d", {GetTypTab()});
    if (!idMasterArray.isEmpty())
        where += QStringLiteral(" AND (") +
                 IntArrayToSqlIn(idMasterArray, QStringLiteral("IdRec IN"), QStringLiteral("OR"), -1, 200) +
                 QStringLiteral(") ");
    if (!GetFieldType().isEmpty()) where += QStringLiteral(" AND TypAg = ") + QString::number(GetTypAg());
    return where;
}

QString TZaznamClass::GetLoadSQL(int aId, const QString &aWhereCislo, const QString &fieldNames) const
{
    // Passing true for aPripojitSmazane leaves out the deleted condition, so a search by number
    // can also load a record flagged as deleted.
    return Format("SELECT %s FROM %s WHERE %s",
                  {GetSelectFields(fieldNames), GetFromSQL(false, false), GetWhereSQL(aId, aWhereCislo, true)});
}

QString TZaznamClass::GetOrderBy(StringArray &fieldNames, BooleanArray &desc, TTypDB typDB,
                                 const DataSet *memoryTable, const TFieldDefsMXArray &fieldDefsMX, bool aSql,
                                 bool aKlasickeTrideniCisla, const QString &sqlFrom) const
{
    // 1. The class's replacements and additional names.
    OrderBy_ReplaceFieldName(fieldNames, desc);
    // Additional names go to the end as ascending keys, and a name the caller already sorts by
    // keeps its place and direction.
    for (const QString &name : OrderBy_GetAdditionalFieldNames()) {
        if (StrArrayIndexOf(fieldNames, name) < 0) {
            fieldNames << name;
            desc << false;
        }
    }
    // 2. Names that cannot be sorted become empty.
    for (qsizetype i = fieldNames.size() - 1; i >= 0; --i) {
        // Unusable names are cleared rather than removed, because desc is matched to fieldNames by
        // index and removing one here would shift the directions.
        const QString &name = fieldNames[i];
        if (name.isEmpty()) continue;
        if (!aSql) {
            // A sort in memory needs only a column of that name in the table. Without a memory
            // table there is nothing to check against, and the name stays.
            if (memoryTable && !memoryTable->FindField(name)) fieldNames[i].clear();
            continue;
        }
        const int d = IndexOfFieldDef(name, fieldDefsMX);
        if (d < 0) {
            fieldNames[i].clear();
            continue;
        }
        const TFieldDefMX &def = fieldDefsMX[static_cast<size_t>(d)];
        // An SQL sort needs a stored column, a VP column or an SQL expression for this database
        // type. A field from another table also needs that table's name to occur in sqlFrom,
        // unless sqlFrom is empty.
        if (!def.ExistsInDB && !def.IsVP && GetFieldDefSql(def, typDB).isEmpty())
            fieldNames[i].clear();
        else if (!def.TableName.isEmpty() && !sqlFrom.isEmpty() && PosText(def.TableName, sqlFrom) == 0)
            fieldNames[i].clear();
    }
    // 3. Warnings.
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        bool twice = false;
        for (qsizetype j = i + 1; j < fieldNames.size() && !twice; ++j)
            twice = !fieldNames[i].isEmpty() && SameText(fieldNames[i], fieldNames[j]);
        if (twice) {
            WriteLog(lsWarning, QStringLiteral("Order by obsahuje duplicity. Procedura TSort.GetOrderBy. ") +
                                   fieldNames.join(QLatin1Char(';')));
            break;
        }
    }
    // The steps below read desc[i] for each name, so both arrays must have the same length from
    // here on.
    if (desc.size() != fieldNames.size()) {
        desc.resize(fieldNames.size());
        WriteLog(lsWarning, QStringLiteral("Pole FDesc nemá stejnou velikost jako pole FFieldNames. Procedura "
                                          "TSort.GetOrderBy"));
    }
    // 4. Without the empty (and repeated) names.
    if (fieldNames.contains(QString())) {
        StringArray names;
        BooleanArray dirs;
        for (qsizetype i = 0; i < fieldNames.size(); ++i) {
            if (fieldNames[i].isEmpty() || StrArrayIndexOf(names, fieldNames[i]) >= 0) continue;
            names << fieldNames[i];
            dirs << desc[i];
        }
        fieldNames = names;
        desc = dirs;
    }
    // 5. The items.
    const QString table = GetTableName();
    const QString numberField = GetFieldNumber(false);
    QStringList items;
    for (qsizetype i = 0; i < fieldNames.size(); ++i) {
        const QString &name = fieldNames[i];
        const QString dir = desc[i] ? QStringLiteral(" desc") : QString();
        const TFieldDefMX def = FindFieldDef(name, fieldDefsMX);
        // In SQL each column is qualified by the VP table or the class's table, while a sort in
        // memory uses bare column names.
        const QString prefix =
            !aSql ? QString() : (def.IsVP ? VPTableName + QLatin1Char('.') : table + QLatin1Char('.'));
        // Fields other than the record number give one item each. In SQL a field's expression
        // replaces the column, with the table name filled in by Format.
        if (numberField.isEmpty() || !SameText(name, numberField)) {
            const QString expr = aSql ? GetFieldDefSql(def, typDB) : QString();
            items << (expr.isEmpty() ? prefix + name + dir : Format(expr, {table}) + dir);
            continue;
        }
        // The number is split or sorted by length only when the definitions hold a matching field
        // ending in Fix and the class numbers from series. Otherwise it sorts as an ordinary
        // column.
        const bool fromSeries =
            IndexOfFieldDef(name + QStringLiteral("Fix"), fieldDefsMX) >= 0 && CislujeZCiselnychRad();
        if (!fromSeries) {
            items << prefix + name + dir;
            continue;
        }
        // Here the number is sorted by its Fix part and then its Var part, both in the same
        // direction. In memory both columns must exist, or the number adds no item.
        if (MaKodVarKodFix()) {
            const bool columns = aSql || !memoryTable ||
                                 (memoryTable->FindField(name + QStringLiteral("Fix")) &&
                                  memoryTable->FindField(name + QStringLiteral("Var")));
            if (columns)
                items << prefix + name + QStringLiteral("Fix") + dir + QStringLiteral(", ") + prefix + name +
                             QStringLiteral("Var") + dir;
        } else if (aKlasickeTrideniCisla) {
            items << prefix + name + dir;
        } else if (aSql) {
            // Sorting by length first puts numbers of different lengths in numeric order: as plain
            // text 10 comes before 9, but by length 9 comes first.
            items << QStringLiteral("Len(") + prefix + name + QLatin1Char(')') + dir + QStringLiteral(", ") + prefix +
                         name + dir;
        } else if (memoryTable && memoryTable->FindField(QStringLiteral("KodVar"))) {
            items << QStringLiteral("KodVar") + dir + QStringLiteral(", ") + name + dir;
        }
    }
    return items.join(QStringLiteral(", "));
}

// --- Connections and queries ---

TAdoConnectionMX *TZaznamClass::PrefDb(const TPripojeni &pripojeni) const
{
    return GetConnection(pripojeni, GetLocal());
}

TAdoConnectionMX *TZaznamClass::PrefDb(const TPripojeni &pripojeni, TTypDB &typDB) const
{
    return GetConnectionTypDB(pripojeni, GetLocal(), typDB);
}

int TZaznamClass::GetRecordCount() const
{
    // A memory table is opened if needed and all its rows are counted. The database query instead
    // counts only rows of this class's type that are not flagged as deleted.
    if (DataSet *mt = GetMemoryTable()) {
        if (!mt->Active()) mt->Open();
        return mt->RecordCount();
    }
    const QString where = GetWhereSQL(false);
    const auto q = UrOpenQuery(DefaultPripojeni().dbServer,
                               Format("select count(id) as pocet from %s %s",
                                      {GetTableName(), where.isEmpty() ? QString() : QStringLiteral("where ") + where}));
    return VarToIntDef(q->FieldByName(QStringLiteral("pocet"))->Value(), 0);
}

IntegerArray TZaznamClass::GetPoleId(const QString &whereSQL, const TPripojeni &pripojeni) const
{
    QString sql = Format("SELECT Id FROM %0:s", {GetTableName()});
    QString where = whereSQL;
    // The type condition keeps out rows of other classes that share the table. Deleted rows are
    // not filtered here, so a caller that does not want them must say so in whereSQL.
    if (!GetFieldType().isEmpty())
        UrAddSqlCondition(where, Format("%s = %d", {GetFieldType(), GetTypAg()}), QStringLiteral("AND"));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    const auto q = UrOpenQuery(pripojeni.dbServer, sql);
    return integerColumn(*q, QStringLiteral("Id"));
}

IntegerArray TZaznamClass::StringUdajeToIntegerUdaje(const StringArray &poleUdaju, const QString &nazevPoleString,
                                                     const QString &nazevPoleInteger,
                                                     const TPripojeni &pripojeni) const
{
    // An empty input returns before any query is built. Otherwise the result follows the order of
    // the rows returned, not that of poleUdaju, and values not found leave no gap, so the two
    // arrays cannot be matched by index.
    if (poleUdaju.isEmpty()) return {};
    QString sql = Format("SELECT %s FROM %s WHERE %s ",
                         {nazevPoleInteger, GetTableName(),
                          StrArrayToSqlIn(poleUdaju, nazevPoleString + QStringLiteral(" IN"), QStringLiteral("OR"),
                                          QString(), 200)});
    // A kind is told apart only by a type column.
    if (GetTypAg() != 0 && !GetFieldType().isEmpty()) sql += Format(" AND %s = %d", {GetFieldType(), GetTypAg()});
    const auto q = UrOpenQuery(GetConnection(pripojeni, GetLocal()), sql);
    return integerColumn(*q, nazevPoleInteger);
}

IntegerArray TZaznamClass::CislaToId(const StringArray &poleCisel, const TPripojeni &pripojeni) const
{
    return StringUdajeToIntegerUdaje(poleCisel, GetFieldNumber(true), QStringLiteral("Id"), pripojeni);
}

int TZaznamClass::CisloToId(const QString &cislo, const TPripojeni &pripojeni) const
{
    const IntegerArray ids = CislaToId(StringArray{cislo}, pripojeni);
    // Returns -1 when no row has the number, and the first id returned when several do.
    return ids.isEmpty() ? -1 : ids.first();
}
