// Loading a record: by id or condition from its table, or from another item of
// its list that stands for the same row, then its user-defined field values.

#include "uZaznamLoad.h"

#include "uUrClass.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uVPZaznam.h"
#include "uZaznamList.h"

namespace {

bool isForbiddenVPColumn(const QString &name)
{
    for (const char *n : {"Id", "IdRec", "TypTab", "TypAg"})
        if (SameText(name, QString::fromLatin1(n))) return true;
    return false;
}

// A source value converted to the variant type of a definition's field type.
Variant typed(const Variant &value, TFieldType type)
{
    if (value.isClear()) return value;
    const VarTypeCode target = FieldValueVarType(type);
    if (target == varEmpty || target == value.type()) return value;
    try {
        return value.asType(target);
    } catch (const Exception &) {
        return value;
    }
}

} // namespace

void ZaznamLoad::ById(TZaznamBase &zaznam, int aId, const QString &aWhereCislo, const QString &fieldNames)
{
    const TZaznamClass &cls = zaznam.Class();
    const TZaznamRowState state = zaznam.RowState();
    TZaznamValues &values = state.Values();
    const TFieldDefsMXArray &defs = zaznam.FieldDefs();
    const TPripojeni &pripojeni = zaznam.GetPripojeni();
    // 1-2. A list item that stands for the same row gives the values.
    if (TZaznamList *list = zaznam.ZaznamList(); list && aId >= 0) {
        int parent = -1;
        const TTypTabAg identity = cls.GetTypTabAg();
        for (int i = 0; i < list->Count(); ++i) {
            const TZaznamBase *item = list->GetZaznam(i);
            if (item != &zaznam && item->Class().GetTypTabAg() == identity && item->Id() == aId) {
                parent = i;
                break;
            }
        }
        state.SetIdZaznamListParent(parent);
        if (parent >= 0) {
            const TZaznamBase *item = list->GetZaznam(parent);
            bool failed = false;
            for (size_t i = 0; i < defs.size(); ++i) {
                if (!defs[i].ExistsInDB) continue;
                try {
                    zaznam.SetVariantValue(static_cast<int>(i), item->GetVariantValue(static_cast<int>(i)));
                } catch (const Exception &e) {
                    WriteLog(lsError, QStringLiteral("Na formuláři chybí Field: ") + defs[i].FieldName +
                                          QStringLiteral("\r\n") + e.message());
                    failed = true;
                }
            }
            if (!zaznam.GetDataSet()) state.TakeValuesAsOld();
            if (!failed) return;
        }
    }

    // 3-4. The row from the database.
    const auto q = UrOpenQuery(GetConnection(pripojeni, cls.GetLocal()),
                               cls.GetLoadSQL(aId, aWhereCislo, fieldNames));
    if (aId >= 0 && q->RecordCount() != 1) {
        const QString text = QStringLiteral("Záznam nebyl nalezen, pravděpodobně již neexistuje.");
        WriteLog(lsWarning, text + Format(" RecordCount: %d, ClassName: %s, ID: %d",
                                          {q->RecordCount(), zaznam.ClassName(), aId}));
        throw EUrErrorZaznamNenalezen(text, MB_ICONWARNING);
    }

    // 5. Copy: the values, the class's own work on them, then the old values.
    values.CopyRow(*q, {});
    zaznam.AfterLoad();
    values.EndEdit();
    zaznam.LoadOldDataFromDataSet(*q, {});
    if (zaznam.GetDataSet()) {
        zaznam.ReloadBookmark();
        if (!values.HasBookmark()) throw Exception(QStringLiteral("Tenhle DataSet nepodporuje bookmarky!"));
    }

    // 6. User-defined fields.
    if (cls.GetMaVP() && UrVPDefinitions()) {
        const QString list = UrVPDefinitions()->SelectSQL(cls.GetTypTabAg());
        if (!list.isEmpty()) {
            const auto vp = UrOpenQuery(
                zaznam.PrefDb(pripojeni.UseLocal),
                Format("SELECT %s FROM %s WHERE TypTab = %d AND IdRec = %d and TypAg = %d",
                       {list, VPTableName, cls.GetTypTab(), zaznam.Id(), cls.GetTypAg()}));
            if (!vp->IsEmpty()) {
                for (int i = 0; i < UrVPSlotCount; ++i) {
                    const TFieldDefMX &def = defs[static_cast<size_t>(i)];
                    Field *from = isForbiddenVPColumn(def.FieldName) ? nullptr : vp->FindField(def.FieldName);
                    if (!from) continue;
                    const Variant value = typed(from->Value(), def.FieldType);
                    values.Set(i, value);
                    state.SetOldValue(i, value);
                }
            }
            if (zaznam.GetDataSet()) {
                // A bound row's Boolean user fields are never left Null.
                for (int i = 0; i < UrVPSlotCount; ++i) {
                    if (defs[static_cast<size_t>(i)].FieldType != ftBoolean || !cls.HasVPField(i)) continue;
                    const std::optional<Variant> value = values.Find(i);
                    if (value && value->isNull()) values.Set(i, Variant(false));
                }
                values.EndEdit();
            }
        }
    }

    // 7.
    state.SetDataSaved(false);
}

bool ZaznamLoad::ByNumber(TZaznamBase &zaznam, const QString &cislo)
{
    const QString field = zaznam.Class().GetFieldNumber(true);
    // Through the record: a class that loads in its own way does so here too.
    zaznam.Load(-1, field + QLatin1Char('=') + QuotedStr(cislo), QString());
    return zaznam.Id() > 0;
}
