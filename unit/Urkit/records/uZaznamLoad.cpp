// Loading a record: by id or condition from its table, or from another item of
// its list that stands for the same row, then its user-defined field values.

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

void TZaznamBase::Load(int aId, const QString &aWhereCislo, const QString &fieldNames)
{
    // 1-2. A list item that stands for the same row gives the values.
    if (FZaznamList && aId >= 0) {
        FIdZaznamListParent = -1;
        const TTypTabAg identity = m_class.GetTypTabAg();
        for (int i = 0; i < FZaznamList->Count(); ++i) {
            const TZaznamBase *item = FZaznamList->GetZaznam(i);
            if (item != this && item->Class().GetTypTabAg() == identity && item->Id() == aId) {
                FIdZaznamListParent = i;
                break;
            }
        }
        if (FIdZaznamListParent >= 0) {
            const TZaznamBase *item = FZaznamList->GetZaznam(FIdZaznamListParent);
            bool failed = false;
            for (size_t i = 0; i < FFieldDefs.size(); ++i) {
                if (!FFieldDefs[i].ExistsInDB) continue;
                try {
                    SetVariantValue(static_cast<int>(i), item->GetVariantValue(static_cast<int>(i)));
                } catch (const Exception &e) {
                    WriteLog(lsError, QStringLiteral("Na formuláři chybí Field: ") + FFieldDefs[i].FieldName +
                                          QStringLiteral("\r\n") + e.message());
                    failed = true;
                }
            }
            if (!GetDataSet()) OldData = m_values->OwnValues();
            if (!failed) return;
        }
    }

    // 3-4. The row from the database.
    const auto q = UrOpenQuery(GetConnection(Pripojeni, m_class.GetLocal()),
                               m_class.GetLoadSQL(aId, aWhereCislo, fieldNames));
    if (aId >= 0 && q->RecordCount() != 1) {
        const QString text = QStringLiteral("Záznam nebyl nalezen, pravděpodobně již neexistuje.");
        WriteLog(lsWarning, text + Format(" RecordCount: %d, ClassName: %s, ID: %d",
                                          {q->RecordCount(), ClassName(), aId}));
        throw EUrErrorZaznamNenalezen(text, MB_ICONWARNING);
    }

    // 5. Copy: the values, the class's own work on them, then the old values.
    m_values->CopyRow(*q, {});
    AfterLoad();
    m_values->EndEdit();
    CopyRowToOldData(*q, {});
    if (GetDataSet()) {
        ReloadBookmark();
        if (!m_values->HasBookmark()) throw Exception(QStringLiteral("Tenhle DataSet nepodporuje bookmarky!"));
    }

    // 6. User-defined fields.
    if (m_class.GetMaVP() && UrVPDefinitions()) {
        const QString list = UrVPDefinitions()->SelectSQL(m_class.GetTypTabAg());
        if (!list.isEmpty()) {
            const auto vp = UrOpenQuery(
                PrefDb(Pripojeni.UseLocal),
                Format("SELECT %s FROM %s WHERE TypTab = %d AND IdRec = %d and TypAg = %d",
                       {list, VPTableName, m_class.GetTypTab(), Id(), m_class.GetTypAg()}));
            if (!vp->IsEmpty()) {
                for (int i = 0; i < UrVPSlotCount; ++i) {
                    const TFieldDefMX &def = FFieldDefs[static_cast<size_t>(i)];
                    Field *from = isForbiddenVPColumn(def.FieldName) ? nullptr : vp->FindField(def.FieldName);
                    if (!from) continue;
                    const Variant value = typed(from->Value(), def.FieldType);
                    m_values->Set(i, value);
                    OldData[i] = value;
                }
            }
            if (GetDataSet()) {
                // A bound row's Boolean user fields are never left Null.
                for (int i = 0; i < UrVPSlotCount; ++i) {
                    if (FFieldDefs[static_cast<size_t>(i)].FieldType != ftBoolean || !m_class.HasVPField(i)) continue;
                    const std::optional<Variant> value = m_values->Find(i);
                    if (value && value->isNull()) m_values->Set(i, Variant(false));
                }
                m_values->EndEdit();
            }
        }
    }

    // 7.
    FDataSaved = false;
}

bool TZaznamBase::Load(const QString &cislo)
{
    const QString field = m_class.GetFieldNumber(true);
    Load(-1, field + QLatin1Char('=') + QuotedStr(cislo), QString());
    return Id() > 0;
}
