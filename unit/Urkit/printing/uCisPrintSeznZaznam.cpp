/*
 * Translates between the single settings text of a list template and the two fields its editor
 * shows. DataToNVV unpacks the text into named values and EncodeData packs the field values back
 * into it, while GetFieldDefsMX declares the fields after those of the base class.
 */
#include "uCisPrintSeznZaznam.h"

#include "StrUtilsMX.h"
#include "uCisPrint.h"

namespace {

TFieldDefMX nastaveni(const char *name, TFieldType type, int index)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.FieldType = type;
    d.Index = index;
    d.Visible = false;
    d.ExistsInDB = false;
    // Together with ExistsInDB this keeps the field out of the saved columns; its value reaches
    // the database through EncodeData.
    d.Vlastnosti.include(fdvNoSave);
    return d;
}

} // namespace

void TCisPrintSeznZaznam::EncodeData(TZaznamList *)
{
    TNastaveniSablonySezn n;
    n.DotazovatNaTiskAZ = VarToIntDef(GetVariantValue(iDotazovatNaTiskAZ), dtazDotaz);
    const Variant menu = GetVariantValue(iZobrazitVMenu);
    // A null field counts as not offered in the menu.
    n.ZobrazitVMenu = !menu.isNull() && menu.toBool();
    SetCisData1(n == TNastaveniSablonySezn{} ? QString() : NastaveniSablonySeznToData1(n));
}

TFieldDefsMXArray TCisPrintSeznZaznamClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TCisZaznamClass::GetFieldDefsMX();
    // EncodeData reads the values by these same index constants, so the definition and the reading
    // must change together.
    AddFieldDefMX(defs, nastaveni("_DotazovatNaTiskAZ", ftInteger, TCisPrintSeznZaznam::iDotazovatNaTiskAZ));
    AddFieldDefMX(defs, nastaveni("_ZobrazitVMenu", ftBoolean, TCisPrintSeznZaznam::iZobrazitVMenu));
    return defs;
}

NVVArray TCisPrintSeznZaznamClass::DataToNVV(const QString &text) const
{
    const TNastaveniSablonySezn n = Data1ToNastaveniSablonySezn(text);
    return {{QStringLiteral("_DotazovatNaTiskAZ"), Variant(n.DotazovatNaTiskAZ)},
            {QStringLiteral("_ZobrazitVMenu"), Variant(n.ZobrazitVMenu)}};
}
