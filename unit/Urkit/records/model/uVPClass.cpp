/*
 * Holds the program's list of user field definitions and answers questions about it. A definition
 * is identified by its table (TTypTabAg) and its column, "Pole" plus a number, and look-ups scan
 * the list in order for that pair. The SQL columns, dataset fields and value conversions all come
 * from the same scan. The list and the registered table type are globals of this unit, so
 * CreateVPClass and SetTypTab have to run before code that depends on them.
 */
#include "uVPClass.h"

#include "AdoMD.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uUrEvUtils.h"
#include "uUrSpolUtils.h"

#include <QAbstractItemModel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <set>

namespace {
std::unique_ptr<TVPClass> g_vpClass;
int g_typTab = 0;

bool isColumnName(const QString &name)
{
    // One or two digits without a leading zero, then the upper bound: "Pole7" passes, while
    // "Pole07", "Pole0" and "pole7" do not.
    static const QRegularExpression pattern(QStringLiteral("^Pole([1-9][0-9]?)$"));
    const QRegularExpressionMatch m = pattern.match(name);
    return m.hasMatch() && m.captured(1).toInt() <= VPPocetPoli;
}

QModelIndex findNodeUnder(const QAbstractItemModel &nodes, const QModelIndex &parent, int imageParent,
                          const TVPZaznam &vpZaznam)
{
    for (int row = 0; row < nodes.rowCount(parent); ++row) {
        const QModelIndex node = nodes.index(row, 0, parent);
        // A node with the parent image is not compared itself, but its children are still
        // searched. The pointer is read back as a TVPZaznam without a check, so the role must hold
        // nothing else and the definition must still exist.
        if (nodes.data(node, VPNodeImageIndexRole).toInt() != imageParent) {
            const auto *vp = static_cast<const TVPZaznam *>(nodes.data(node, VPNodeZaznamRole).value<const void *>());
            if (vp && TVPZaznam::SameVPZaznam(*vp, vpZaznam)) return node;
        }
        const QModelIndex found = findNodeUnder(nodes, node, imageParent, vpZaznam);
        if (found.isValid()) return found;
    }
    return {};
}
} // namespace

TVPClass::TVPClass() = default;
TVPClass::~TVPClass() = default;

// Takes ownership. The returned reference survives later additions, because the vector moves only
// the owning pointers, not the definitions.
TVPZaznam &TVPClass::Add(std::unique_ptr<TVPZaznam> vp)
{
    MX_ASSERT(vp != nullptr);
    FList.push_back(std::move(vp));
    return *FList.back();
}

void TVPClass::CopyVP(const TVPClass &source, TVPClass &dest)
{
    // Appending to the list being iterated would invalidate the loop's iterators, hence two
    // different lists. dest is not emptied first.
    MX_ASSERT(&source != &dest);
    for (const auto &vp : source.FList) {
        auto copy = std::make_unique<TVPZaznam>();
        copy->Assign(*vp);
        dest.FList.push_back(std::move(copy));
    }
}

int TVPClass::Count(const TTypTabAg &typTabAg) const
{
    return static_cast<int>(
        std::count_if(FList.begin(), FList.end(), [&](const auto &vp) { return vp->TypTabAg() == typTabAg; }));
}

TVPZaznamList TVPClass::CreateVPListForClass(const TTypTabAg &typTabAg) const
{
    // The pointers still belong to this list and dangle once StrToList clears it or FreeVPClass
    // destroys it.
    TVPZaznamList result;
    for (const auto &vp : FList)
        if (vp->TypTabAg() == typTabAg) result.push_back(vp.get());
    return result;
}

int TVPClass::IndexPole(const TTypTabAg &typTabAg, const QString &nazevPole, const TVPClass *list) const
{
    // The result is a position in the whole list, not among the table's own definitions; with
    // several matches the first wins.
    const TList &items = list ? list->FList : FList;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->TypTabAg() == typTabAg && SameText(items[i]->NazevPoleVP(), nazevPole)) return static_cast<int>(i);
    return -1;
}

TVPZaznam *TVPClass::FindVPZaznam(const TTypTabAg &typTabAg, const QString &fieldName) const
{
    for (const auto &vp : FList)
        if (vp->TypTabAg() == typTabAg && vp->NazevPoleVP() == fieldName) return vp.get();
    return nullptr;
}

TTypVP TVPClass::FieldNameToTypVP(const TTypTabAg &typTabAg, const QString &nazevPoleVP)
{
    // Asks the program's list, not an instance. With no list, or an unknown column, the answer is
    // vpNull, which HodnotaVyhovuje turns into False.
    const TVPClass *vps = VPClass();
    if (!vps) return vpNull;
    const int i = vps->IndexPole(typTabAg, nazevPoleVP);
    return i < 0 ? vpNull : vps->FList[static_cast<size_t>(i)]->TypVP();
}

bool TVPClass::HodnotaVyhovuje(const TTypTabAg &typTabAg, const QString &nazevPoleVP, const QString &value)
{
    switch (FieldNameToTypVP(typTabAg, nazevPoleVP)) {
    case vpString:
    case vpCis:
        return true;
    case vpNumber: {
        int n = 0;
        return TryStrToInt(value, n);
    }
    default:
        return false;
    }
}

void TVPClass::NastavVarType(const TTypTabAg &typTabAg, VariantArray &pole, const StringArray &fieldNames) const
{
    for (const auto &vp : FList) {
        if (!(vp->TypTabAg() == typTabAg)) continue;
        const int i = StrArrayIndexOf(fieldNames, vp->NazevPoleVP());
        // The column may be absent from fieldNames, or the value array shorter than the names;
        // both are skipped.
        if (i < 0 || i >= pole.size()) continue;
        Variant &v = pole[i];
        // Null has to stay null: in the boolean case below, any text other than "0" would become
        // True.
        if (v.isClear()) continue;
        switch (vp->TypVP()) {
        case vpString:
        case vpCis:
            break;
        case vpDate:
            // A value that is already a date is left alone, so it is not parsed again from text.
            if (v.type() != varDate) v = Variant::fromDateTime(StrToDate(v.toString()));
            break;
        case vpBool:
            v = Variant(v.toString() != QLatin1String("0"));
            break;
        case vpNumber:
        case vpProc:
        case vpCurrency:
            v = Variant(StrToFloatLoose(v.toString()));
            break;
        case vpNull:
            RaiseUnexpected(QStringLiteral("TVPClass.NastavVarType: ") + vp->NazevPoleVP());
        }
    }
}

QString TVPClass::SelectSQL(const TTypTabAg &typTabAg, const QString &tableName, bool addTableAlias) const
{
    QStringList items;
    for (const auto &vp : FList) {
        if (!(vp->TypTabAg() == typTabAg)) continue;
        const QString &column = vp->NazevPoleVP();
        // Definitions take only checked column names; this keeps it so.
        MX_ASSERT_MSG(isColumnName(column), column);
        // With tableName "t" and column "Pole3" this gives "t.Pole3", and with the alias "t.Pole3
        // as tPole3", which keeps the columns of joined tables apart.
        QString item = tableName.isEmpty() ? column : tableName + QLatin1Char('.') + column;
        if (addTableAlias) item += QStringLiteral(" as ") + tableName + column;
        items << item;
    }
    return items.join(QLatin1Char(','));
}

void TVPClass::CreateFields(DataSet &ds, const TTypTabAg &typTabAg) const
{
    for (const auto &vp : FList) {
        // Fields already present are skipped, so a second call adds no duplicates.
        if (!(vp->TypTabAg() == typTabAg) || ds.FindField(vp->NazevPoleVP())) continue;
        const TFieldType type = TypVPFieldType(vp->TypVP());
        if (type == ftUnknown) continue;
        // The size means decimal places for ftBCD and text length for ftWideString; other types
        // take 0.
        const int size = type == ftBCD ? vp->DM() : type == ftWideString ? vp->Delka() : 0;
        Field *f = ds.AddField(vp->NazevPoleVP(), type, size);
        if (ds.GetFieldDefs().indexOf(vp->NazevPoleVP()) < 0) ds.GetFieldDefs().add(vp->NazevPoleVP(), type, size);
        f->SetDisplayLabel(vp->Nazev());
        // This origin is the mark by which DestroyFields later recognises the field.
        f->SetOrigin(VPTableName + QLatin1Char('.') + vp->NazevPoleVP());
    }
}

void TVPClass::DestroyFields(DataSet &ds)
{
    // Collected first, because RemoveField changes the list being iterated.
    std::vector<Field *> own;
    for (const auto &f : ds.GetFields())
        if (f->Origin().contains(VPTableName, Qt::CaseInsensitive)) own.push_back(f.get());
    for (Field *f : own) {
        // The definition goes first, while f can still be asked for its name.
        const int def = ds.GetFieldDefs().indexOf(f->FieldName());
        if (def >= 0) ds.GetFieldDefs().remove(def);
        ds.RemoveField(f);
    }
}

QModelIndex TVPClass::FindNode(const QAbstractItemModel &nodes, int imageParent, const TVPZaznam &vpZaznam)
{
    return findNodeUnder(nodes, QModelIndex(), imageParent, vpZaznam);
}

QString TVPClass::GetKodCis(const TTypTabAg &typTabAg, int cisloVP, const QString &kod)
{
    return Format("%d;%d;%d", {int(typTabAg.Apl), typTabAg.TypTab, typTabAg.TypAg}) + QLatin1Char(';') +
           QString::number(cisloVP) + QLatin1Char(';') + kod;
}

void TVPClass::DecodeKodCis(const QString &kodCis, TTypTabAg &typTabAg, int &cisloVP, QString &kod)
{
    const QStringList parts = kodCis.split(QLatin1Char(';'));
    MX_ASSERT_MSG(parts.size() >= 5, kodCis);
    // Unreadable table parts become 0, whereas an unreadable column number below raises.
    typTabAg = MakeTypTabAg(static_cast<TApl>(static_cast<uint8_t>(StrToIntDef(parts[0], 0))),
                            StrToIntDef(parts[1], 0), StrToIntDef(parts[2], 0));
    cisloVP = StrToInt(parts[3]);
    // The code may itself contain ";": "1;12;0;7;A;B" gives column 7 and code "A;B".
    kod = parts.mid(4).join(QLatin1Char(';'));
}

void TVPClass::AfterPostCisVP(DataSet &dataSet)
{
    TTypTabAg t;
    int cislo = 0;
    QString kod;
    DecodeKodCis(dataSet.FieldByName(QStringLiteral("Kod"))->AsString(), t, cislo, kod);
    TVPZaznam *vp = FindVPZaznam(t, QStringLiteral("Pole") + QString::number(cislo));
    // Nothing to update unless the definition has an open items table. A set lock means an update
    // of that table is already running, so a nested call returns here.
    if (!vp || !vp->FDataSetVP || !vp->FDataSetVP->Active() || vp->FLockDataSetVP) return;
    TAdoMD &items = *vp->FDataSetVP;
    vp->FLockDataSetVP = true;
    // Releases the lock even when one of the dataset calls below raises.
    const auto unlock = qScopeGuard([vp] { vp->FLockDataSetVP = false; });
    const Variant id = dataSet.FieldByName(QStringLiteral("Id"))->Value();
    // Rows are matched by Id, so an item whose code changed is edited in place rather than added
    // again.
    if (items.Locate(QStringLiteral("Id"), id)) {
        items.Edit();
    } else {
        items.Append();
        items.FieldByName(QStringLiteral("Id"))->SetValue(id);
        items.FieldByName(QStringLiteral("_del"))->SetAsBoolean(false);
    }
    // The bare code, without the table and column prefix that the code-list row carries.
    items.FieldByName(QStringLiteral("Kod"))->SetAsString(kod);
    items.FieldByName(QStringLiteral("Nazev"))->SetValue(dataSet.FieldByName(QStringLiteral("Nazev"))->Value());
    items.FieldByName(QStringLiteral("Pozn"))->SetValue(dataSet.FieldByName(QStringLiteral("Pozn"))->Value());
    items.FieldByName(QStringLiteral("EditMode"))->SetAsInteger(0);
    items.Post();
}

void TVPClass::SetTypTab(int value)
{
    g_typTab = value;
}

int TVPClass::GetTypTab()
{
    // The value starts at 0, so this fails until SetTypTab has set a positive number.
    MX_ASSERT(g_typTab > 0);
    return g_typTab;
}

TTypVP TVPClass::VPIndexToTypVP(int index)
{
    MX_ASSERT_MSG(index >= 0 && index <= VPPocetPoli, QString::number(index));
    for (const TTypVP t : {vpString, vpNumber, vpDate, vpBool, vpProc, vpCurrency}) {
        const TVPRozsah r = VPRozsah(t);
        // Both ends of a range belong to the kind.
        if (index >= r.Od && index <= r.Do) return t;
    }
    return vpNull;
}

bool TVPClass::FindField(const TTypTabAg &typTabAg, const QString &fieldName, TUrVPFieldInfo &info) const
{
    const int i = IndexPole(typTabAg, fieldName);
    // info is left untouched when the column is unknown.
    if (i < 0) return false;
    const TVPZaznam &vp = *FList[static_cast<size_t>(i)];
    info.Nazev = vp.Nazev();
    info.Delka = vp.Delka();
    // The caller may reuse info; without this a text field would keep the mask of an earlier
    // number field.
    info.NumberMask.clear();
    switch (vp.TypVP()) {
    case vpString:
    case vpCis:
        info.kind = TUrVPFieldInfo::Text;
        break;
    case vpNumber:
    case vpCurrency:
        info.kind = TUrVPFieldInfo::Number;
        info.NumberMask = GetFloatMask(vp.DM(), true);
        break;
    case vpProc:
        info.kind = TUrVPFieldInfo::Percent;
        info.NumberMask = GetFloatMask(vp.DM(), true);
        break;
    default:
        info.kind = TUrVPFieldInfo::Other;
        break;
    }
    return true;
}

TVPClass *VPClass()
{
    return g_vpClass.get();
}

TVPClass &CreateVPClass()
{
    // The old list is destroyed first, so every pointer obtained from it is invalid from here on.
    FreeVPClass();
    g_vpClass = std::make_unique<TVPClass>();
    return *g_vpClass;
}

void FreeVPClass()
{
    g_vpClass.reset();
}

// The record takes the first free slot of its kind among the list's
// definitions of the same table, so it lives with the list.
void TVPZaznam::SetNazevPoleVP(const TVPClass &aVPClass)
{
    const TVPRozsah r = VPRozsah(FTypVP);
    std::set<int> used;
    // Characters 5 and 6 of the name hold the number: "Pole12" gives 12. A name without a number
    // gives 0, which the search below never tries.
    for (const auto &vp : aVPClass.List())
        if (vp && vp.get() != this && vp->FTypTabAg == FTypTabAg && vp->FNazevPoleVP != FNazevPoleVP)
            used.insert(StrToIntDef(vp->FNazevPoleVP.mid(4, 2), 0));
    // Takes the lowest free number: in a range 1 to 5 with 1 and 2 used, the result is "Pole3". A
    // range starting below 1 yields no slot.
    for (int n = r.Od; n >= 1 && n <= r.Do; ++n) {
        if (used.count(n)) continue;
        FNazevPoleVP = QStringLiteral("Pole") + QString::number(n);
        return;
    }
    ShowPozorAndLog(QStringLiteral("Překročen maximální povolený počet definic volných údajů"), ProgramLog());
    // Abort raises EAbort, which HandleAppException ignores, so the user sees just the warning
    // above; the column name stays unchanged.
    Abort();
}
