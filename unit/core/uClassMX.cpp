/*
 * Searches, copies, sorts and filters arrays of field definitions and turns them into SQL select
 * lists, with small helpers for periods, year-months and integer slices. Name lookups are linear,
 * ignore case and return the first match. BuildSelectList is the longest path: it picks the names,
 * lets AddRequiredFields extend them, then passes them to AddFieldsToSelect, which asks
 * GetFieldSqlExpr for the text of each column. The period functions form a pair, ReadObdobiIni
 * reading the keys that WriteObdobiIni stores.
 */
#include "uClassMX.h"

#include "Format.h"
#include "IniFile.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <algorithm>

// Indexed by TTypDB, so the order must follow that enum.
const std::array<QString, 3> TypDBNazev = {QString(), QStringLiteral("MSSQL"), QStringLiteral("MSJet")};
const std::array<QString, 8> NazvyDnu = {QString(),
                                         QStringLiteral("pondělí"),
                                         QStringLiteral("úterý"),
                                         QStringLiteral("středa"),
                                         QStringLiteral("čtvrtek"),
                                         QStringLiteral("pátek"),
                                         QStringLiteral("sobota"),
                                         QStringLiteral("neděle")};
const std::array<QString, 8> NazvyDnuAscii = {QString(),
                                              QStringLiteral("Pondeli"),
                                              QStringLiteral("Utery"),
                                              QStringLiteral("Streda"),
                                              QStringLiteral("Ctvrtek"),
                                              QStringLiteral("Patek"),
                                              QStringLiteral("Sobota"),
                                              QStringLiteral("Nedele")};
bool AutoOdpoved = false;

void ClearFieldDefMX(TFieldDefMX &def)
{
    def = TFieldDefMX();
}

int IndexOfFieldDef(const QString &fieldName, TFieldDefsMXView defs)
{
    for (size_t i = 0; i < defs.size(); ++i)
        if (AnsiSameText(defs[i].FieldName, fieldName)) return static_cast<int>(i);
    return -1;
}

int IndexOfFieldDefInTable(const QString &fieldName, const QString &tableName, TFieldDefsMXView defs)
{
    for (size_t i = 0; i < defs.size(); ++i)
        if (AnsiSameText(defs[i].FieldName, fieldName) && AnsiSameText(defs[i].TableName, tableName))
            return static_cast<int>(i);
    return -1;
}

// Returns a copy, so changing it does not touch the array. An unknown name gives a cleared
// definition, recognisable by its empty FieldName.
TFieldDefMX FindFieldDef(const QString &fieldName, TFieldDefsMXView defs)
{
    const int i = IndexOfFieldDef(fieldName, defs);
    return i < 0 ? TFieldDefMX() : defs[i];
}

TFieldDefMX FindFieldDefInTable(const QString &fieldName, const QString &tableName, TFieldDefsMXView defs)
{
    const int i = IndexOfFieldDefInTable(fieldName, tableName, defs);
    return i < 0 ? TFieldDefMX() : defs[i];
}

QString GetFieldDefLabel(const TFieldDefMX &def)
{
    return def.FDisplayLabelSezn.isEmpty() ? def.DisplayLabel : def.FDisplayLabelSezn;
}

QString GetFieldDefFullLabel(const TFieldDefMX &def)
{
    // The label is returned by value, so the replacement leaves the definition intact:
    // "Cena|Celkem" becomes "Cena - Celkem".
    return GetFieldDefLabel(def).replace(QLatin1Char('|'), QStringLiteral(" - "));
}

TFieldType GetFieldDefDataType(const TFieldDefMX &def)
{
    switch (def.FieldType) {
    case ftString: return ftWideString;
    case ftAutoInc: return ftInteger;
    case ftMemo: return ftWideMemo;
    default: return def.FieldType;
    }
}

// Searching needs a source (a database column, an FSql text or IsVP) and no ban. A definition with
// FSql but with FNelzeHledatSql set therefore returns true.
bool CannotSearchBySql(const TFieldDefMX &def)
{
    return !((def.ExistsInDB || !def.FSql.isEmpty() || def.IsVP) && !def.FNelzeHledatSql);
}

// Returns the raw text with "%s" still in it; GetFieldSqlExpr is the one that fills in the alias.
QString GetFieldDefSql(const TFieldDefMX &def, TTypDB typDB)
{
    if (typDB == tdMSJet && !def.FSqlAccess.isEmpty()) return def.FSqlAccess;
    return def.FSql;
}

// With alias "T", a field Kod without FSql gives "T.Kod" and MaSql false, while FSql "Len(%s.Kod)"
// gives "Len(T.Kod)" and MaSql true.
TFieldDefSql GetFieldSqlExpr(const TFieldDefMX &def, TTypDB typDB, const QString &alias)
{
    TFieldDefSql r;
    if (def.FSql.isEmpty()) {
        r.SqlSelect = Format(QStringLiteral("%s.%s"), {alias, def.FieldName});
        return r;
    }
    r.MaSql = true;
    switch (typDB) {
    case tdMSSQL: r.SqlSelect = Format(def.FSql, {alias}); break;
    case tdMSJet: r.SqlSelect = Format(def.FSqlAccess.isEmpty() ? def.FSql : def.FSqlAccess, {alias}); break;
    // Only definitions with SQL text depend on the database type; a plain column has already
    // returned above, even for tdNull.
    default: RaiseUnexpected();
    }
    return r;
}

// Each definition gets one of the two treatments. A database column without a table takes the
// alias as its TableName, and any FSql it has keeps its "%s" in this call; otherwise the alias is
// written into the SQL texts.
void SetFieldDefsAlias(const QString &alias, TFieldDefsMXArray &defs)
{
    for (auto &def : defs) {
        if (def.ExistsInDB && def.TableName.isEmpty()) {
            def.TableName = alias;
        } else if (!def.FSql.isEmpty()) {
            def.FSql = Format(def.FSql, {alias});
            if (!def.FSqlAccess.isEmpty()) def.FSqlAccess = Format(def.FSqlAccess, {alias});
        }
    }
}

namespace {
template <typename Pred>
StringArray namesWhere(TFieldDefsMXView defs, Pred pred)
{
    StringArray out;
    for (const auto &def : defs)
        if (pred(def)) out << def.FieldName;
    return out;
}

bool containsIgnoringCase(const QStringList &items, const QString &text)
{
    return std::any_of(items.begin(), items.end(), [&](const QString &s) { return AnsiSameText(s, text); });
}
} // namespace

StringArray GetVisibleFieldNames(TFieldDefsMXView defs)
{
    return namesWhere(defs, [](const TFieldDefMX &d) { return d.Visible; });
}

// DefaultField alone is not enough: a hidden field is left out here, as it is in
// GetAlwaysVisibleFieldNames.
StringArray GetDefaultFieldNames(TFieldDefsMXView defs)
{
    return namesWhere(defs, [](const TFieldDefMX &d) { return d.Visible && d.DefaultField; });
}

StringArray GetAlwaysVisibleFieldNames(TFieldDefsMXView defs)
{
    return namesWhere(defs, [](const TFieldDefMX &d) { return d.Visible && d.AlwaysVisible; });
}

void AddRequiredFields(StringArray &fieldNames, TFieldDefsMXView defs)
{
    // The loop walks a copy because fieldNames grows inside it, which could invalidate its
    // iterators. It also means one level only: if A requires B and B requires C, the list [A]
    // gains B but not C.
    const StringArray original = fieldNames;
    for (const QString &name : original) {
        const int i = IndexOfFieldDef(name, defs);
        if (i < 0 || defs[i].Requires.isEmpty()) continue;
        const StringArray required = SplitToStrArray(defs[i].Requires, QStringLiteral(";"), false, true, true);
        for (const QString &req : required)
            if (!req.isEmpty()) AddToStrArray(fieldNames, req, false);
    }
}

void AddFieldsToSelect(const StringArray &fieldNames, TFieldDefsMXView defs, QString &selectList, TTypDB typDB,
                       const QString &alias)
{
    QStringList items;
    // Trims the existing items and drops empty ones, so "a ,b,," ends up as "a, b".
    for (const QString &item : selectList.split(QLatin1Char(','))) {
        const QString t = Trim(item);
        if (!t.isEmpty()) items << t;
    }
    for (const QString &name : fieldNames) {
        // An unknown name yields a cleared definition, which passes none of the conditions below,
        // so nothing is added for it.
        const TFieldDefMX def = FindFieldDef(name, defs);
        const QString qualifier = alias.isEmpty() ? def.TableName : alias;
        const TFieldDefSql expr = GetFieldSqlExpr(def, typDB, qualifier);
        const QString asName = expr.SqlSelect + QStringLiteral(" as ") + name;
        // A column counts as present in three spellings, ignoring case. For Kod in table T these
        // are "Kod", "T.Kod as Kod" and "T.Kod".
        if (containsIgnoringCase(items, name) || containsIgnoringCase(items, asName)
            || containsIgnoringCase(items, qualifier + QLatin1Char('.') + name))
            continue;
        // IsVP is tested before ExistsInDB, so such a field comes from VolnePozice unless it has
        // its own SQL expression.
        if (def.IsVP)
            items << (expr.MaSql ? asName : QStringLiteral("VolnePozice.") + name);
        else if (def.ExistsInDB || expr.MaSql)
            items << (expr.MaSql ? asName : def.TableName + QLatin1Char('.') + name);
    }
    selectList = items.join(QStringLiteral(", "));
}

// Any previous content of selectList is discarded. fieldNames is taken by value, so the names
// added here do not reach the caller.
void BuildSelectList(TFieldDefsMXView defs, TTypDB typDB, QString &selectList, StringArray fieldNames)
{
    selectList.clear();
    if (fieldNames.isEmpty()) {
        // The default choice takes what the database can deliver: real columns, visible IsVP
        // fields and fields with SQL for this database. Purely calculated fields are left out.
        fieldNames = namesWhere(defs, [typDB](const TFieldDefMX &d) {
            return d.ExistsInDB || (d.IsVP && d.Visible) || !GetFieldDefSql(d, typDB).isEmpty();
        });
    }
    // Must follow the default choice, so that required fields are added to either kind of list.
    AddRequiredFields(fieldNames, defs);
    const TFieldDefsMXArray copy = TFieldDefsMXClass::CopyFieldDefsMX({}, defs, false);
    // The empty alias makes each column use the TableName of its own definition.
    AddFieldsToSelect(fieldNames, copy, selectList, typDB, QString());
}

void SetFieldDefValueList(int firstKey, int lastKey, const StringArray &items, TFieldDefMX &def,
                          const StringArray &itemsPrenos)
{
    def.KeyItems = StringArray();
    // Keys below firstKey are filled with empty strings so that a position equals its key: 2 to 4
    // gives "", "", "2", "3", "4". A negative lastKey leaves the list empty.
    for (int k = 0; k <= lastKey; ++k) def.KeyItems << (k >= firstKey ? IntToStr(k) : QString());
    def.Items = items;
    def.ItemsPrenos = itemsPrenos;
    def.FieldItem.TypFieldItem = tfiItem;
}

TFieldDefsMXArray TFieldDefsMXClass::FieldDefsMXSort(TFieldDefsMXView defs)
{
    TFieldDefsMXArray out(defs.begin(), defs.end());
    // Definitions without an order get 901, 902 and so on in their input order, which puts them
    // after those numbered below 901. Orders 5, 0, 2, 0 become 5, 901, 2, 902 and sort to 2, 5,
    // 901, 902.
    int next = 901;
    for (auto &def : out)
        if (def.OrderIndex == 0) def.OrderIndex = next++;
    // The sort is stable so that equal OrderIndex values keep their input order.
    std::stable_sort(out.begin(), out.end(),
                     [](const TFieldDefMX &a, const TFieldDefMX &b) { return a.OrderIndex < b.OrderIndex; });
    return out;
}

TFieldDefsMXArray TFieldDefsMXClass::CopyFieldDefsMX(const TFieldDefsMXArray &first, TFieldDefsMXView second,
                                                     bool refuseDuplicates)
{
    TFieldDefsMXArray out = first;
    out.reserve(first.size() + second.size());
    for (const auto &def : second) {
        // The search covers the growing result, so a name repeated within second is caught as
        // well. Duplicates already inside first are not looked for.
        if (refuseDuplicates && IndexOfFieldDef(def.FieldName, out) >= 0)
            RaiseUnexpected(QStringLiteral("Duplicita: ") + def.FieldName);
        out.push_back(def);
        // Only appended definitions are renumbered: after a first array of 3, the next one gets
        // Index 3. Those from first keep their Index.
        out.back().Index = static_cast<int>(out.size()) - 1;
    }
    return out;
}

void TFieldDefsMXClass::DeleteFieldDefs(const QString &fieldName, TFieldDefsMXArray &defs)
{
    const int i = IndexOfFieldDef(fieldName, defs);
    // A missing name is an error here, whereas VisibleFieldDefs skips unknown names.
    if (i < 0)
        throw Exception(Format(QStringLiteral("Nenalezena položka \"%s\" ve funkci DeleteFieldDefs "), {fieldName}));
    // Removes only the first match and does not renumber the Index of the definitions behind it.
    defs.erase(defs.begin() + i);
}

TFieldDefsMXArray TFieldDefsMXClass::FieldDefsItem(TFieldDefsMXView defs)
{
    TFieldDefsMXArray out;
    for (const auto &def : defs)
        if (def.Visible && !def.Items.isEmpty()) out.push_back(def);
    return out;
}

void TFieldDefsMXClass::VisibleFieldDefs(const StringArray &fieldNames, TFieldDefsMXArray &defs, bool value)
{
    for (const QString &name : fieldNames) {
        const int i = IndexOfFieldDef(name, defs);
        if (i >= 0) defs[i].Visible = value;
    }
}

void ClearStringArray(StringArray &arr)
{
    arr.clear();
}

void ClearAdrRec(TAdrRec &adr)
{
    adr = TAdrRec();
}

bool SameYMD(const TYMD &a, const TYMD &b)
{
    return a.Y == b.Y && a.M == b.M && a.D == b.D;
}

void DefaultObdobi(TObdobi &obdobi)
{
    // "Everything" has an open end: the last day a date can hold, so that
    // records of any later year stay in it.
    obdobi.Odd = EncodeDate(1990, 1, 1);
    obdobi.Dod = EncodeDate(9999, 12, 31);
    obdobi.Typ = toVse;
}

QString ObdobiCaption(const TObdobi &obdobi)
{
    return PeriodCaption(obdobi);
}

bool ReadObdobiIni(TObdobi &obdobi, const QString &iniFileName, const QString &section)
{
    const IniFile ini(iniFileName);
    const TDateTime odd =
        StrCompactToDateTime(ini.ReadString(section, QStringLiteral("OddObdobi"), DateTimeToStrCompact(0)));
    // A missing start reads as date 0 and ends here, before any assignment, so the caller's period
    // stays unchanged when false is returned.
    if (odd <= 0) return false;
    const QString today = DateTimeToStrCompact(Date());
    obdobi.Odd = odd;
    // A missing end means today, and a missing type below means toMesic.
    obdobi.Dod = StrCompactToDateTime(ini.ReadString(section, QStringLiteral("DodObdobi"), today));
    obdobi.Typ = static_cast<TTypObdobi>(ini.ReadInteger(section, QStringLiteral("TypObdobi"), toMesic));
    return true;
}

void WriteObdobiIni(const TObdobi &obdobi, const QString &iniFileName, const QString &section)
{
    IniFile ini(iniFileName);
    ini.WriteString(section, QStringLiteral("OddObdobi"), DateTimeToStrCompact(obdobi.Odd));
    ini.WriteString(section, QStringLiteral("DodObdobi"), DateTimeToStrCompact(obdobi.Dod));
    ini.WriteInteger(section, QStringLiteral("TypObdobi"), obdobi.Typ);
}

// The month is tested first, so if both parts are wrong the month is the one reported. Years 1950
// and 2050 are both still accepted.
bool CheckMesicRok(const TMesicRok &mesic, bool raiseError)
{
    if (mesic.Mesic < 1 || mesic.Mesic > 12) {
        if (raiseError) RaiseError(QStringLiteral("Chybně zadaný měsíc"), 48);
        return false;
    }
    if (mesic.Rok < 1950 || mesic.Rok > 2050) {
        if (raiseError) RaiseError(QStringLiteral("Chybně zadaný rok"), 48);
        return false;
    }
    return true;
}

// Gives the first day of the month, so 3/2024 becomes 1 March 2024. The range is not checked here;
// CheckMesicRok does that.
TDateTime MesicRokToDate(const TMesicRok &mesic)
{
    return EncodeDate(mesic.Rok, mesic.Mesic, 1);
}

TMesicRok PrevMesicRok(const TMesicRok &mesic)
{
    // January steps back to December of the year before: 1/2024 gives 12/2023.
    if (mesic.Mesic <= 1) return TMesicRok{12, static_cast<uint16_t>(mesic.Rok - 1)};
    return TMesicRok{static_cast<uint16_t>(mesic.Mesic - 1), mesic.Rok};
}

TIntegerArrayIterator::TIntegerArrayIterator(IntegerArray aPole, int aSeparation)
    : Pole(std::move(aPole)), Separation(aSeparation)
{
    // A step of zero would never move the position, and GetNext would return empty slices from the
    // start.
    MX_ASSERT(aSeparation > 0);
}

IntegerArray TIntegerArrayIterator::GetNext()
{
    // The last slice may be shorter: 5 items in steps of 2 give 2, 2 and 1 items, then empty
    // arrays.
    IntegerArray slice = FPozice < Pole.size() ? Pole.mid(FPozice, Separation) : IntegerArray();
    // The position moves by the full step even past the end, so after those three slices Pozice()
    // is 6 while Count() is 5.
    FPozice += Separation;
    return slice;
}
