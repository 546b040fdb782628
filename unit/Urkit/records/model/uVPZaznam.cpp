/*
 * Holds the definition of one user field, decodes it from a packed record or an XML element, and
 * writes it back as XML. Both loaders pass the stored column name through CheckNazevPoleVP, which
 * ties the column number to the range VPRozsah gives for the kind, before they change a member.
 * The kind also governs the items table: SetTypVP creates one for vpCis and drops it for other
 * kinds. Edits to items run through three table events, which Assign and fillItemsFromXML silence
 * with FLockDataSetVP while they fill the table. Deleted items stay in it with a mark, and
 * GetMaxDelkaKodCis and SaveToXML skip them.
 */
#include "uVPZaznam.h"

#include "AdoMD.h"
#include "DataSource.h"
#include "Field.h"
#include "Format.h"
#include "JclSimpleXMLMX.h"
#include "StringFunctions.h"
#include "Win1250.h"
#include "dbUtilsMX.h"
#include "uClassMX.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtEndian>

// Indexed by TTypVP, so the order must follow the enum: vpCis is 5 and finds the sixth entry.
const std::array<QString, TypVPCount> TypVPNazev = {
    QString(),
    QStringLiteral("Alfanumerický"),
    QStringLiteral("Číselný"),
    QStringLiteral("Datumový"),
    QStringLiteral("Logický"),
    QStringLiteral("Výběr z číselníku"),
    QStringLiteral("Procentní"),
    QStringLiteral("Cena"),
};

const std::array<QString, TypVPZboziCount> TypVPZboziNazev = {
    QString(),
    QStringLiteral("Pouze na hlavní kartě"),
    QStringLiteral("Na hl. kartách i podkartách"),
    QStringLiteral("Pouze na podkartách"),
};

const QString VPTableName = QStringLiteral("VolnePozice");

namespace {
// Last id handed out by NextCisVPId; it only goes down, so an id is not reused when items are
// deleted or tables emptied.
int g_cisVPId = 0;

const QString FId = QStringLiteral("Id");
const QString FKod = QStringLiteral("Kod");
const QString FNazevItem = QStringLiteral("Nazev");
const QString FPozn = QStringLiteral("Pozn");
const QString FEditMode = QStringLiteral("EditMode");
const QString FDelItem = QStringLiteral("_del");

TFieldDefMX itemDef(const QString &name, TFieldType type, int width, const QString &label, bool visible, bool inDb)
{
    TFieldDefMX d;
    d.FieldName = name;
    d.FieldType = type;
    d.Width = width;
    d.DisplayLabel = label;
    d.Visible = visible;
    d.ExistsInDB = inDb;
    return d;
}

// A short string of the packed record: a length byte and at most `max` characters.
QString shortString(const char *data, int max)
{
    // The cast to unsigned keeps a length byte above 127 from turning negative. The cap keeps the
    // read inside the field: a length byte of 200 with max 30 yields 30 characters.
    const int len = std::min<int>(static_cast<uint8_t>(data[0]), max);
    return FromWin1250(QByteArray(data + 1, len));
}

// The attribute's integer, refused when it does not fit the range.
int checkedInt(const SimpleXmlProps &p, const QString &name, int min, int max, const QString &nazev,
               const TTypTabAg &t)
{
    // A missing attribute counts as 0, which passes wherever min is 0. Checking the int before the
    // callers narrow it matters: a Delka of 70000 is refused here, while a cast to uint16_t would
    // store 4464.
    const int v = p.IntValue(name, 0);
    if (v < min || v > max)
        throw EVPDefinice(Format("Volný údaj \"%s\" (%s) má neplatnou hodnotu atributu %s: %s.",
                                 {nazev, TypTabAgToStr(t), name, p.Value(name)}));
    return v;
}
} // namespace

int NextCisVPId()
{
    return --g_cisVPId;
}

// The ranges do not overlap, so a column number settles the field type of its values. vpString and
// vpCis share 1 to 15 and therefore compete for the same columns.
TVPRozsah VPRozsah(TTypVP typ)
{
    switch (typ) {
    case vpString:
    case vpCis:
        return {1, 15};
    case vpNumber:
        return {16, 25};
    case vpDate:
        return {26, 30};
    case vpBool:
        return {31, 35};
    case vpProc:
        return {36, 38};
    case vpCurrency:
        return {39, 43};
    case vpNull:
        break;
    }
    return {};
}

TFieldType TypVPFieldType(TTypVP typ)
{
    switch (typ) {
    case vpString:
    case vpCis:
        return ftWideString;
    case vpNumber:
    case vpProc:
    case vpCurrency:
        return ftBCD;
    case vpDate:
        return ftDateTime;
    case vpBool:
        return ftBoolean;
    case vpNull:
        break;
    }
    return ftUnknown;
}

int NazevPoleVPToIndex(const QString &name)
{
    MX_ASSERT_MSG(name.size() > 1, name);
    // Looks at the second-to-last character to tell one digit from two: "Pole7" has "e" there and
    // gives 7, "Pole12" has "1" and gives 12.
    const int digits = name.at(name.size() - 2).isDigit() ? 2 : 1;
    const int n = StrToInt(name.right(digits));
    MX_ASSERT_MSG(n >= 1 && n <= VPPocetPoli, name);
    return n;
}

TVPOld TVPOld::FromBytes(const char *data)
{
    // The fields lie back to back without alignment, and a short string takes its maximum plus one
    // length byte: the name starts at 7 and takes 31 bytes, so the kind is at 38. Integers are
    // read byte-wise in little-endian order because offsets such as 39 and 55 are unaligned. Bytes
    // from 65 on are not read. Nothing is validated here; LoadFromVPOld does that.
    TVPOld r;
    r.NazevPoleVP = shortString(data, 6);
    r.Nazev = shortString(data + 7, 30);
    r.TypVP = static_cast<uint8_t>(data[38]);
    r.Delka = qFromLittleEndian<uint16_t>(data + 39);
    r.Jednotka = shortString(data + 41, 10);
    r.DM = qFromLittleEndian<uint16_t>(data + 52);
    r.TypTabAg.Apl = static_cast<TApl>(static_cast<uint8_t>(data[54]));
    r.TypTabAg.TypTab = qFromLittleEndian<int32_t>(data + 55);
    r.TypTabAg.TypAg = qFromLittleEndian<int32_t>(data + 59);
    r.TypVPZbozi = static_cast<uint8_t>(data[63]);
    r.PodskladySync = data[64] != 0;
    return r;
}

// ---------------------------------------------------------------- TVPZaznam

TVPZaznam::TVPZaznam() : FDataSourceVP(std::make_unique<DataSource>()) {}

TVPZaznam::~TVPZaznam()
{
    // The data source goes first: it must not outlive the table it points at.
    FDataSourceVP.reset();
    FDataSetVP.reset();
}

int TVPZaznam::CisloVP() const
{
    // Skips the four letters of "Pole": "Pole12" gives 12, and an empty name falls back to 0.
    return StrToIntDef(FNazevPoleVP.mid(4, 3), 0);
}

// Builds the items table but leaves it closed; Assign and fillItemsFromXML open it when they have
// items to put in.
void TVPZaznam::createDataSetVP()
{
    auto t = std::make_unique<TAdoMD>();
    t->SetName(QStringLiteral("DataSetVP"));
    // The last two arguments are visibility and presence in the database. The delete mark is
    // hidden and has no database column, so it lives only in this table.
    const TFieldDefsMXArray defs = {
        itemDef(FId, ftInteger, 0, FId, false, true),
        itemDef(FKod, ftWideString, 15, QStringLiteral("Kód"), true, true),
        itemDef(FNazevItem, ftWideString, 50, QStringLiteral("Název"), true, true),
        itemDef(FPozn, ftWideString, 100, QStringLiteral("Poznámka"), true, true),
        itemDef(FEditMode, ftInteger, 0, FEditMode, false, true),
        itemDef(FDelItem, ftBoolean, 0, FDelItem, false, false),
    };
    for (const TFieldDefMX &d : defs) CreateFieldFromFieldDefMX(d, *t);
    // The handlers capture this, which stays valid because the class can be neither copied nor
    // moved and owns the table.
    t->OnNewRecord = [this](DataSet &ds) { itemNewRecord(ds); };
    t->BeforePost = [this](DataSet &ds) { itemBeforePost(ds); };
    t->BeforeDelete = [this](DataSet &ds) { itemBeforeDelete(ds); };
    FDataSetVP = std::move(t);
    FDataSourceVP->SetDataSet(FDataSetVP.get());
}

void TVPZaznam::SetTypVP(TTypVP value)
{
    // Setting the same kind again keeps the items table and its items. On a real change the data
    // source is detached before the table is freed, so it does not point at a destroyed object.
    if (value == FTypVP) return;
    FDataSourceVP->SetDataSet(nullptr);
    FDataSetVP.reset();
    FTypVP = value;
    if (value == vpCis) createDataSetVP();
}

void TVPZaznam::Clear()
{
    FNazevPoleVP.clear();
    FNazev.clear();
    SetTypVP(vpNull);
    FDelka = 0;
    FJednotka.clear();
    FDM = 0;
    ClearTypTabAg(FTypTabAg);
    FTypVPZbozi = vpzNull;
    FPodskladySync = false;
    FLockDataSetVP = false;
    FDel = false;
    FPuvodniNazevPoleVP.clear();
}

void TVPZaznam::Assign(const TVPZaznam &source)
{
    if (&source == this) return;
    FNazevPoleVP = source.FNazevPoleVP;
    FNazev = source.FNazev;
    // Goes through SetTypVP so that the items table appears or disappears with the kind. If both
    // sides are already vpCis, the existing table stays and is emptied below.
    SetTypVP(source.FTypVP);
    FDelka = source.FDelka;
    FJednotka = source.FJednotka;
    FDM = source.FDM;
    FTypTabAg = source.FTypTabAg;
    FTypVPZbozi = source.FTypVPZbozi;
    FPodskladySync = source.FPodskladySync;
    FPuvodniNazevPoleVP = source.FPuvodniNazevPoleVP;
    // The kind alone does not prove that a table exists: LoadFromVPOld sets vpCis without creating
    // one.
    if (FTypVP != vpCis || !FDataSetVP) return;

    TAdoMD &own = *FDataSetVP;
    if (own.Active()) own.EmptyTable();
    TAdoMD *src = source.FDataSetVP.get();
    if (!src || !src->Active()) {
        own.Close();
        return;
    }
    own.Open();
    // The copy must run with the events silent. Otherwise itemNewRecord would hand out fresh ids
    // and itemBeforePost would check each copied row. The guard lifts the lock even if the copy
    // throws.
    FLockDataSetVP = true;
    const auto unlock = qScopeGuard([this] { FLockDataSetVP = false; });
    // Copying walks the source table, so its current row is remembered and restored afterwards;
    // the source may be on screen.
    const Bookmark position = src->GetBookmark();
    TTableDump dump;
    // Every item travels, those marked deleted with their mark.
    dump.NazevPoleDel.clear();
    dump.Dump(*src, own);
    GotoBookmarkSafe(*src, position);
}

bool TVPZaznam::SameVPZaznam(const TVPZaznam &vp1, const TVPZaznam &vp2)
{
    return vp1.FNazevPoleVP == vp2.FNazevPoleVP && vp1.FNazev == vp2.FNazev && vp1.FTypVP == vp2.FTypVP &&
           vp1.FDelka == vp2.FDelka && vp1.FJednotka == vp2.FJednotka && vp1.FDM == vp2.FDM &&
           vp1.FTypTabAg == vp2.FTypTabAg && vp1.FTypVPZbozi == vp2.FTypVPZbozi &&
           vp1.FPodskladySync == vp2.FPodskladySync;
}

// Orders by table first, then by column as a number, so Pole2 comes before Pole10. The 64-bit keys
// are compared rather than subtracted because their difference might not fit the int result.
int TVPZaznam::Compare(const TVPZaznam &item1, const TVPZaznam &item2)
{
    const int64_t a = TypTabAgToInt(item1.FTypTabAg);
    const int64_t b = TypTabAgToInt(item2.FTypTabAg);
    if (a != b) return a < b ? -1 : 1;
    return item1.CisloVP() - item2.CisloVP();
}

DataSource *TVPZaznam::GetDataSourceVP() const
{
    MX_ASSERT(FTypVP == vpCis && FDataSetVP);
    return FDataSourceVP.get();
}

int TVPZaznam::DeleteCisVPVse()
{
    if (!FDataSetVP || !FDataSetVP->Active()) return 0;
    // Counted before emptying, since afterwards the count is gone. The rows are removed outright
    // here, not marked as in itemBeforeDelete.
    const int count = FDataSetVP->RecordCount();
    FDataSetVP->EmptyTable();
    return count;
}

int TVPZaznam::GetMaxDelkaKodCis() const
{
    if (!FDataSetVP || !FDataSetVP->Active()) return 0;
    const TAdoMD &t = *FDataSetVP;
    const Field *kod = t.FieldByName(FKod);
    const Field *del = t.FieldByName(FDelItem);
    int max = 0;
    // Reads rows by index instead of moving the cursor, so an item the user stands on stays
    // current.
    for (int row = 0; row < t.RecordCount(); ++row) {
        if (t.RowValue(row, del).toBool()) continue;
        max = std::max(max, static_cast<int>(t.RowValue(row, kod).toString().size()));
    }
    return max;
}

QString TVPZaznam::CheckNazevPoleVP(const QString &name, int typVP, const QString &nazev, const TTypTabAg &typTabAg)
{
    // The kind must be checked first, because it is cast to TTypVP below to look up the range.
    if (typVP < 0 || typVP >= TypVPCount)
        throw EVPDefinice(Format("Volný údaj \"%s\" (%s) má neplatný typ %d.", {nazev, TypTabAgToStr(typTabAg), typVP}));
    // Accepts any letter case but no leading zero: "POLE12" matches, "Pole07" does not. A name
    // that fails to match leaves n at 0, which the range test refuses.
    static const QRegularExpression pattern(QStringLiteral("^pole([1-9][0-9]?)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    const TVPRozsah r = VPRozsah(static_cast<TTypVP>(typVP));
    // A definition of no kind may stand in any column; the others only in their range.
    const bool ok = n >= 1 && n <= VPPocetPoli && (typVP == vpNull || (n >= r.Od && n <= r.Do));
    if (!ok)
        throw EVPDefinice(Format("Volný údaj \"%s\" (%s) má neplatný název pole \"%s\" pro typ %d.",
                                 {nazev, TypTabAgToStr(typTabAg), name, typVP}));
    // Rebuilt from the number rather than returned as read, so the text of the stored name never
    // travels further.
    return QStringLiteral("Pole") + QString::number(n);
}

void TVPZaznam::LoadFromVPOld(const TVPOld &vpOld)
{
    // Both checks come before the first assignment, so a refused record leaves this definition as
    // it was.
    const QString column = CheckNazevPoleVP(vpOld.NazevPoleVP, vpOld.TypVP, vpOld.Nazev, vpOld.TypTabAg);
    if (vpOld.TypVPZbozi >= TypVPZboziCount)
        throw EVPDefinice(Format("Volný údaj \"%s\" (%s) má neplatnou hodnotu atributu %s: %d.",
                                 {vpOld.Nazev, TypTabAgToStr(vpOld.TypTabAg), QStringLiteral("TypVPZbozi"),
                                  int(vpOld.TypVPZbozi)}));
    // The old items belong to the previous definition and go even when the kind stays the same.
    // FTypVP is then set directly, not through SetTypVP, so no new table is made for vpCis.
    FDataSourceVP->SetDataSet(nullptr);
    FDataSetVP.reset();
    FNazevPoleVP = column;
    FNazev = vpOld.Nazev;
    FTypVP = static_cast<TTypVP>(vpOld.TypVP);
    FDelka = vpOld.Delka;
    FJednotka = vpOld.Jednotka;
    FDM = vpOld.DM;
    FTypTabAg = vpOld.TypTabAg;
    FTypVPZbozi = static_cast<TTypVPZbozi>(vpOld.TypVPZbozi);
    FPodskladySync = vpOld.PodskladySync;
}

void TVPZaznam::LoadFromXML(const SimpleXmlElem &elemEvidence, const SimpleXmlElem &elemVP)
{
    // The table identity comes from the enclosing element, not from the field's own one; SaveToXML
    // accordingly does not write it.
    const TTypTabAg t = TypTabAgFromXml(elemEvidence);
    const SimpleXmlProps &p = elemVP.Properties();
    const QString nazev = p.Value(QStringLiteral("UzivatelskyNazev"));
    const int typ = p.IntValue(QStringLiteral("TypVP"), 0);
    // Everything is checked before anything changes.
    const QString column = CheckNazevPoleVP(p.Value(QStringLiteral("Nazev")), typ, nazev, t);
    const int delka = checkedInt(p, QStringLiteral("Delka"), 0, 0xFFFF, nazev, t);
    const int dm = checkedInt(p, QStringLiteral("PocetDesMist"), 0, 0xFFFF, nazev, t);
    const int zbozi = checkedInt(p, QStringLiteral("TypVPZbozi"), 0, TypVPZboziCount - 1, nazev, t);

    FNazevPoleVP = column;
    FNazev = nazev;
    // Must precede the filling of items below, because a change to vpCis is what creates their
    // table.
    SetTypVP(static_cast<TTypVP>(typ));
    FDelka = static_cast<uint16_t>(delka);
    FJednotka = p.Value(QStringLiteral("Jednotka"));
    FDM = static_cast<uint16_t>(dm);
    FTypTabAg = t;
    FTypVPZbozi = static_cast<TTypVPZbozi>(zbozi);
    FPodskladySync = p.BoolValue(QStringLiteral("PodskladySync"), false);
    if (FTypVP == vpCis)
        if (const SimpleXmlElem *data = elemVP.Items().ItemNamed(QStringLiteral("Data"))) fillItemsFromXML(*data);
}

// Replaces the items with those of the "Data" element. The items table must already exist.
void TVPZaznam::fillItemsFromXML(const SimpleXmlElem &data)
{
    TAdoMD &t = *FDataSetVP;
    // With the events silent, stored items are taken as they are, without the checks for an empty
    // or duplicate code. It also means itemNewRecord does not run, so the loop sets the id and the
    // delete mark itself.
    FLockDataSetVP = true;
    const auto unlock = qScopeGuard([this] { FLockDataSetVP = false; });
    t.Open();
    t.EmptyTable();
    for (int i = 0; i < data.Items().Count(); ++i) {
        const SimpleXmlProps &item = data.Items().Item(i).Properties();
        t.Append();
        // The XML carries no ids, so each loaded item gets a new temporary negative one.
        t.FieldByName(FId)->SetAsInteger(NextCisVPId());
        t.FieldByName(FKod)->SetAsString(item.Value(QStringLiteral("Kod")));
        t.FieldByName(FNazevItem)->SetAsString(item.Value(QStringLiteral("Nazev")));
        t.FieldByName(FPozn)->SetAsString(item.Value(QStringLiteral("Pozn")));
        t.FieldByName(FEditMode)->SetAsInteger(0);
        t.FieldByName(FDelItem)->SetAsBoolean(false);
        t.Post();
    }
    t.First();
}

void TVPZaznam::SaveToXML(SimpleXmlElem &elem) const
{
    SimpleXmlElem &pole = elem.Items().Add(QStringLiteral("Pole"));
    SimpleXmlProps &p = pole.Properties();
    p.Add(QStringLiteral("Nazev"), FNazevPoleVP);
    p.Add(QStringLiteral("UzivatelskyNazev"), FNazev);
    p.Add(QStringLiteral("TypVP"), int(FTypVP));
    p.Add(QStringLiteral("Delka"), int(FDelka));
    p.Add(QStringLiteral("Jednotka"), FJednotka);
    p.Add(QStringLiteral("PocetDesMist"), int(FDM));
    p.Add(QStringLiteral("TypVPZbozi"), int(FTypVPZbozi));
    p.Add(QStringLiteral("PodskladySync"), FPodskladySync);
    // A definition without an open items table is written without a "Data" element, whereas an
    // open but empty table gives an empty one.
    if (FTypVP != vpCis || !FDataSetVP || !FDataSetVP->Active()) return;

    TAdoMD &t = *FDataSetVP;
    // An item still being edited is part of what the user sees.
    t.CheckBrowseMode();
    SimpleXmlElem &data = pole.Items().Add(QStringLiteral("Data"));
    const Field *kod = t.FieldByName(FKod);
    const Field *nazev = t.FieldByName(FNazevItem);
    const Field *pozn = t.FieldByName(FPozn);
    const Field *del = t.FieldByName(FDelItem);
    for (int row = 0; row < t.RecordCount(); ++row) {
        // Items marked deleted are left out, so they are gone after saving and loading again. Id
        // and EditMode are not written either.
        if (t.RowValue(row, del).toBool()) continue;
        SimpleXmlProps &item = data.Items().Add(QStringLiteral("Item")).Properties();
        item.Add(QStringLiteral("Kod"), t.RowValue(row, kod).toString());
        item.Add(QStringLiteral("Nazev"), t.RowValue(row, nazev).toString());
        item.Add(QStringLiteral("Pozn"), t.RowValue(row, pozn).toString());
    }
}

// ---------------------------------------------------------------- Items table

void TVPZaznam::itemNewRecord(DataSet &ds)
{
    if (FLockDataSetVP) return;
    // The id is needed before the first post: itemBeforePost uses it to tell the row from the
    // others.
    ds.FieldByName(FId)->SetAsInteger(NextCisVPId());
    ds.FieldByName(FDelItem)->SetAsBoolean(false);
}

// Refuses an item without a code or name, or with a code already taken. The trimmed code is
// written back to the row; the name is only tested trimmed and stays as typed.
void TVPZaznam::itemBeforePost(DataSet &ds)
{
    if (FLockDataSetVP) return;
    Field *kod = ds.FieldByName(FKod);
    const QString code = kod->AsString().trimmed();
    if (kod->AsString() != code) kod->SetAsString(code);
    if (code.isEmpty()) RaiseError(QStringLiteral("Zadejte kód"), MB_ICONWARNING);
    if (ds.FieldByName(FNazevItem)->AsString().trimmed().isEmpty())
        RaiseError(QStringLiteral("Zadejte název"), MB_ICONWARNING);
    const Field *id = ds.FieldByName(FId);
    const Variant ownId = id->Value();
    for (int row = 0; row < ds.RecordCount(); ++row) {
        // Skips the row being posted, which would otherwise clash with itself when an existing
        // item is edited.
        if (ds.RowValue(row, id) == ownId) continue;
        // Letter case is ignored, so "ab1" clashes with "AB1". Rows marked deleted take part in
        // the comparison too.
        if (SameText(ds.RowValue(row, kod).toString(), code))
            RaiseError(QStringLiteral("Zadaný kód již existuje. Zadejte nový kód."), MB_ICONWARNING);
    }
}

void TVPZaznam::itemBeforeDelete(DataSet &ds)
{
    if (FLockDataSetVP) return;
    // Items are only marked: the code-list rows behind them go when the definitions are saved.
    ds.Edit();
    ds.FieldByName(FDelItem)->SetAsBoolean(true);
    ds.Post();
    // Raises the silent abort that stops the real deletion; without it the row would vanish along
    // with its mark.
    Abort();
}
