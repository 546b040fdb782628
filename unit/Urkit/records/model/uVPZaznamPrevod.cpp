// Converting a stored user-field value when its definition changes kind.

#include "Currency.h"
#include "DateTime.h"
#include "StringFunctions.h"
#include "uVPZaznam.h"

#include <cmath>

namespace {
// These three kinds share the field type ftBCD, so values pass between them without conversion.
bool isNumberKind(TTypVP t)
{
    return t == vpNumber || t == vpProc || t == vpCurrency;
}

// A text read as the destination's number: money when it has decimals, else an integer.
Variant textToNumber(const QString &text, const TVPZaznam &dst)
{
    // Tested first because StrToInt raises on an empty text. With DM 2 the text "12" becomes a
    // currency value, with DM 0 the integer 12.
    if (text.isEmpty()) return Variant::null();
    if (dst.DM() > 0) return Variant(StrToCurr(text));
    return Variant(StrToInt(text));
}
} // namespace

// Handles number sources first, then switches on the remaining source kinds. Only the type, length
// and decimals of the destination are used; its items are not consulted, so a text turned into a
// code is not looked up among them.
Variant TVPZaznam::PrevodVPZaznam(TTypVP typVPSrc, const TVPZaznam &vpZaznamDst, const Variant &vSrc)
{
    const TTypVP dst = vpZaznamDst.TypVP();
    const Variant null = Variant::null();
    if (typVPSrc == vpNull || dst == vpNull) return null;
    const bool hasValue = !vSrc.isClear();

    if (isNumberKind(typVPSrc)) {
        // Returned untouched, null included; the destination's decimals are not applied.
        if (isNumberKind(dst)) return vSrc;
        if (dst == vpString) {
            if (!hasValue) return null;
            // Cut to the destination's length: with Delka 3, "12345" is stored as "123".
            return Variant(CurrToStr(vSrc.toCurrency()).left(vpZaznamDst.Delka()));
        }
        // Refused even when the value is null, because hasValue is tested only for a text
        // destination.
        Abort(); // to a date, a yes/no value or a code-list item
    }

    switch (typVPSrc) {
    case vpString: {
        if (!hasValue) return null;
        const QString text = vSrc.toString();
        switch (dst) {
        case vpString:
        case vpCis:
            return Variant(text.left(vpZaznamDst.Delka()));
        case vpNumber:
        case vpProc:
        case vpCurrency:
            return textToNumber(text, vpZaznamDst);
        case vpDate:
            return text.isEmpty() ? null : vSrc;
        case vpBool:
            // Only the exact text "1" means true; "0", an empty text and anything else give false.
            // The opposite conversion below writes "1" and "0", so a yes/no value survives the
            // round trip through text.
            return Variant(text == QLatin1String("1"));
        case vpNull:
            break;
        }
        break;
    }
    case vpDate:
        switch (dst) {
        case vpString:
        case vpCis:
            return hasValue ? Variant(DateToStr(vSrc.toDateTime())) : null;
        case vpNumber:
        case vpProc:
            // Keeps the whole days and drops the time of day: 45000.75 becomes 45000.
            return hasValue ? Variant(static_cast<int>(std::trunc(vSrc.toDateTime()))) : null;
        case vpDate:
            return vSrc;
        case vpBool:
            Abort();
        default:
            break;
        }
        break;
    case vpBool:
        switch (dst) {
        case vpString:
            return hasValue ? Variant(vSrc.toBool() ? QStringLiteral("1") : QStringLiteral("0")) : null;
        case vpNumber:
        case vpProc:
            return hasValue ? Variant(vSrc.toBool() ? 1 : 0) : null;
        case vpBool:
            return vSrc;
        case vpDate:
        case vpCis:
            Abort();
        default:
            break;
        }
        break;
    case vpCis:
        switch (dst) {
        case vpString:
        case vpCis:
            return hasValue ? vSrc : null;
        case vpNumber:
        case vpProc:
            // Works only for codes that are whole numbers; a code such as "A1" raises
            // EConvertError.
            return hasValue ? Variant(StrToInt(vSrc.toString())) : null;
        case vpDate:
        case vpBool:
            Abort();
        default:
            break;
        }
        break;
    default:
        break;
    }
    // Reached by pairs without a rule of their own, such as a date or a yes/no value to
    // vpCurrency.
    return null;
}
