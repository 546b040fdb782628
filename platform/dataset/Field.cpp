/*
 * Describes one column of a dataset and converts its values between variants, native types and
 * text. A field stores no value itself: Value() and SetValue() pass to the owner, and the As...
 * readers convert what comes back. Coerce() and the free CoerceFieldValue() share one template, so
 * values are checked alike with or without a Field object. Text for the user comes from
 * FormatValue(), unless an OnGetText handler supplies it, and typed text returns through
 * SetText().
 */
#include "Field.h"

#include "DatabaseError.h"
#include "DateTime.h"
#include "FloatFormat.h"
#include "Format.h"
#include "FormatSettings.h"
#include "StringFunctions.h"

#include <cmath>
#include <limits>

// The owner must not be null, as it is asked for its dataset at once. Later calls go through it as
// well, so it has to outlive the field's use.
Field::Field(FieldOwner *owner, const QString &name, TFieldType type, int size, TFieldKind kind)
    : m_dataSet(owner->OwnerDataSet()), m_owner(owner), m_fieldName(name), m_dataType(type), m_size(size), m_kind(kind)
{
    m_currency = type == ftCurrency;
}

Field::~Field() = default;

void Field::SetFieldKind(TFieldKind kind)
{
    // Kind and size can change only while the owner is inactive; otherwise this throws and the old
    // setting stays.
    if (m_owner->OwnerActive()) DatabaseError(QString::fromLatin1(DbText::DataSetOpen), m_owner->OwnerName());
    m_kind = kind;
}

void Field::SetSize(int size)
{
    if (m_owner->OwnerActive()) DatabaseError(QString::fromLatin1(DbText::DataSetOpen), m_owner->OwnerName());
    m_size = size;
}

TAlignment Field::Alignment() const
{
    // An alignment once set wins over the type's default, even if it is the same one.
    if (m_alignmentSet) return m_alignment;
    return IsNumericFieldType(m_dataType) ? taRightJustify : taLeftJustify;
}

void Field::SetAlignment(TAlignment alignment)
{
    m_alignment = alignment;
    m_alignmentSet = true;
}

int Field::DisplayWidth() const
{
    // An explicit width comes first, then the size for string fields: size 30 gives 30, an unsized
    // string 20. The other types have fixed widths.
    if (m_displayWidth > 0) return m_displayWidth;
    if (IsStringFieldType(m_dataType)) return m_size > 0 ? m_size : 20;
    switch (m_dataType) {
    case ftSmallint: return 6;
    case ftWord: return 5;
    case ftBoolean: return 5;
    case ftDate: return 10;
    case ftTime: return 10;
    case ftDateTime: return 18;
    default: return 10;
    }
}

void Field::SetVisible(bool visible)
{
    if (m_visible == visible) return;
    m_visible = visible;
    // Grids rebuild their columns on a layout change.
    if (m_owner->OwnerActive()) m_owner->OwnerLayoutChanged();
}

void Field::SetDisplayValues(const QString &values)
{
    // "Yes;No" gives Yes and No. Only the first semicolon splits, so "A;B;C" leaves "B;C" as the
    // false text, and without one the false text is empty.
    const qsizetype sep = values.indexOf(QLatin1Char(';'));
    m_trueText = sep < 0 ? values : values.left(sep);
    m_falseText = sep < 0 ? QString() : values.mid(sep + 1);
}

// --- Values ---

Variant Field::Value() const
{
    return m_owner->OwnedFieldValue(*this);
}

void Field::SetValue(const Variant &value)
{
    m_owner->SetOwnedFieldValue(*this, value);
}

bool Field::IsNull() const
{
    return Value().isClear();
}

Variant Field::OldValue() const
{
    return m_owner->OwnedOldFieldValue(*this);
}

namespace {

[[noreturn]] void fieldRangeError(double value, const QString &name, double min, double max)
{
    DatabaseError(Format(QString::fromLatin1(DbText::FieldRangeError), {value, name, min, max}));
}

// The conversions of a field of `type`; `name()` gives the field's name for an error.
template <class Name>
Variant coerceToField(const Variant &value, TFieldType type, int size, const QString &trueText,
                      const QString &falseText, Name name)
{
    // Null passes for each type; whether a field requires a value is not checked here.
    if (value.isClear()) return Variant::null();
    const VarTypeCode target = FieldValueVarType(type);
    if (target == varEmpty) return value; // variant fields hold anything
    if (IsIntegerFieldType(type)) {
        int64_t v;
        // Text is trimmed first, and blank text means null, not zero or an error. The boolean,
        // float, currency and date branches keep the same rule.
        if (value.isString()) {
            const QString text = Trim(value.toString());
            if (text.isEmpty()) return Variant::null();
            if (!TryStrToInt64(text, v)) DatabaseErrorFmt(DbText::InvalidIntegerValue, {value.toString(), name()});
        } else {
            v = value.toInt64();
        }
        int64_t min = 0, max = 0;
        // The range check runs on the 64-bit value before it is narrowed to the target type, so a
        // value that does not fit raises an error and does not wrap.
        IntegerFieldRange(type, min, max);
        if (v < min || v > max)
            fieldRangeError(static_cast<double>(v), name(), static_cast<double>(min), static_cast<double>(max));
        return value.type() == target ? value : Variant::fromInteger(v, target);
    }
    // A matching variant type is not enough: a string may exceed the size, and a date or time
    // field must still lose the other half of its value. For example, 45000.75 becomes 45000 in a
    // date field and 0.75 in a time field.
    if (value.type() == target) {
        if (IsStringFieldType(type) && size > 0 && value.toString().size() > size)
            DatabaseError(FieldTextTooLongMessage(name(), value.toString().size(), size));
        if (type == ftDate) return Variant::fromDateTime(DateOf(value.toDateTime()));
        if (type == ftTime) return Variant::fromDateTime(TimeOf(value.toDateTime()));
        return value;
    }
    switch (target) {
    case varBoolean:
        if (value.isString()) {
            const QString text = Trim(value.toString());
            // Tested before the display texts, so blank input gives null even when the false text
            // is empty.
            if (text.isEmpty()) return Variant::null();
            // The field's own texts are tried along with the fixed words, so a field showing
            // "Yes;No" also accepts "True" and "False" in either case.
            if (AnsiSameText(text, trueText) || SameText(text, QStringLiteral("True"))) return Variant(true);
            if (AnsiSameText(text, falseText) || SameText(text, QStringLiteral("False"))) return Variant(false);
            DatabaseErrorFmt(DbText::InvalidBoolValue, {value.toString(), name()});
        }
        return Variant(value.toBool());
    case varDouble:
    case varSingle:
        if (value.isString()) {
            const QString text = Trim(value.toString());
            if (text.isEmpty()) return Variant::null();
            double d;
            if (!TryStrToFloat(text, d)) DatabaseErrorFmt(DbText::InvalidFloatValue, {value.toString(), name()});
            // The result carries the target type, so a single-precision field does not end up
            // holding a double.
            return Variant::fromFloat(d, target);
        }
        return Variant::fromFloat(value.toDouble(), target);
    case varCurrency:
        if (value.isString()) {
            const QString text = Trim(value.toString());
            if (text.isEmpty()) return Variant::null();
            ::Currency c;
            if (!TryStrToCurr(text, c)) DatabaseErrorFmt(DbText::InvalidFloatValue, {value.toString(), name()});
            return Variant(c);
        }
        return Variant(value.toCurrency());
    case varDate: {
        TDateTime dt;
        if (value.isString()) {
            const QString text = Trim(value.toString());
            if (text.isEmpty()) return Variant::null();
            dt = type == ftDate ? StrToDate(text) : type == ftTime ? StrToTime(text) : StrToDateTime(text);
        } else {
            dt = value.toDateTime();
        }
        // Also needed for input that was not text, since a full date and time may arrive for a
        // date-only or time-only field.
        if (type == ftDate) dt = DateOf(dt);
        else if (type == ftTime) dt = TimeOf(dt);
        return Variant::fromDateTime(dt);
    }
    case varByteArray: return Variant(value.toByteArray());
    default: {
        const QString text = value.toString();
        // The length is measured after conversion, so the number 12345 is refused by a string
        // field of size 4. A size of 0 means no limit.
        if (IsStringFieldType(type) && size > 0 && text.size() > size)
            DatabaseError(FieldTextTooLongMessage(name(), text.size(), size));
        return Variant::fromString(text, target);
    }
    }
}

QString valueAsFieldText(const Variant &value, TFieldType type, const QString &trueText, const QString &falseText)
{
    // Gives the plain text without display or edit formats; null and an empty string both come out
    // empty.
    if (value.isClear()) return QString();
    if (type == ftBoolean) return value.toBool() ? trueText : falseText;
    if (IsDateTimeFieldType(type)) {
        const TDateTime dt = value.toDateTime();
        if (type == ftDate) return DateToStr(dt);
        if (type == ftTime) return TimeToStr(dt);
        return DateTimeToStr(dt);
    }
    if (IsFloatFieldType(type)) return FloatToStr(value.toDouble());
    if (IsMoneyFieldType(type)) return CurrToStr(value.toCurrency());
    return value.toString();
}

const QString &defaultTrueText()
{
    // Kept as static strings because the shared conversions take these texts by reference.
    static const QString text = QStringLiteral("True");
    return text;
}

const QString &defaultFalseText()
{
    static const QString text = QStringLiteral("False");
    return text;
}

} // namespace

QString PocetZnakuText(qsizetype n)
{
    // Czech has three plural forms here: 1 znak, 2 to 4 znaky, and znaků for 0 and from 5 up, so
    // 22 also takes znaků.
    if (n == 1) return QStringLiteral("1 znak");
    if (n >= 2 && n <= 4) return QStringLiteral("%1 znaky").arg(n);
    return QStringLiteral("%1 znaků").arg(n);
}

QString FieldTextTooLongMessage(const QString &label, qsizetype length, int size)
{
    // A bar in the label is replaced by a dash, so "A|B" reads "A - B". All three arguments go
    // into one arg() call, so a "%2" inside the label is not taken for a placeholder.
    return QStringLiteral("Text v poli \"%1\" má %2, pole pojme nejvýše %3.")
        .arg(QString(label).replace(QLatin1Char('|'), QStringLiteral(" - ")), PocetZnakuText(length), PocetZnakuText(size));
}

Variant CoerceFieldValue(const Variant &value, TFieldType type, int size, const QString &name)
{
    return coerceToField(value, type, size, defaultTrueText(), defaultFalseText(), [&name] { return name; });
}

QString FieldValueAsString(const Variant &value, TFieldType type)
{
    return valueAsFieldText(value, type, defaultTrueText(), defaultFalseText());
}

Variant Field::Coerce(const Variant &value) const
{
    // The name is passed as a function, so DisplayName() is called only when an error message
    // needs it.
    return coerceToField(value, m_dataType, m_size, m_trueText, m_falseText, [this] { return DisplayName(); });
}

QString Field::asStringOf(const Variant &value) const
{
    return valueAsFieldText(value, m_dataType, m_trueText, m_falseText);
}

QString Field::AsString() const
{
    return asStringOf(Value());
}

void Field::SetAsString(const QString &text)
{
    // Empty text clears a number, date or boolean field, while text and binary fields receive it
    // as a value.
    if (text.isEmpty() && !IsTextFieldType(m_dataType) && !IsBinaryFieldType(m_dataType)) {
        Clear();
        return;
    }
    SetValue(Variant(text));
}

int Field::AsInteger() const
{
    const Variant v = Value();
    if (IsTextFieldType(m_dataType)) return StrToInt(v.toString());
    // Null reads as 0, as in the other numeric readers; callers who must tell the two apart need
    // IsNull().
    return v.isClear() ? 0 : v.toInt();
}

int64_t Field::AsLargeInt() const
{
    const Variant v = Value();
    if (IsTextFieldType(m_dataType)) return StrToInt64(v.toString());
    return v.isClear() ? 0 : v.toInt64();
}

double Field::AsFloat() const
{
    const Variant v = Value();
    if (IsTextFieldType(m_dataType)) return StrToFloat(v.toString());
    return v.isClear() ? 0.0 : v.toDouble();
}

::Currency Field::AsCurrency() const
{
    const Variant v = Value();
    if (IsTextFieldType(m_dataType)) return StrToCurr(v.toString());
    return v.isClear() ? ::Currency() : v.toCurrency();
}

TDateTime Field::AsDateTime() const
{
    const Variant v = Value();
    if (IsTextFieldType(m_dataType)) return StrToDateTime(v.toString());
    return v.isClear() ? 0.0 : v.toDateTime();
}

bool Field::AsBoolean() const
{
    const Variant v = Value();
    if (v.isClear()) return false;
    if (IsTextFieldType(m_dataType)) {
        const QString s = v.toString();
        // Only the first character counts: "Yes" and "true" are true, "1" and "no" are false. The
        // field's own display texts play no part.
        return !s.isEmpty() && QStringLiteral("TtYy").contains(s[0]);
    }
    return v.toBool();
}

QByteArray Field::AsBytes() const
{
    const Variant v = Value();
    if (v.isClear()) return QByteArray();
    if (IsBinaryFieldType(m_dataType)) return v.toByteArray();
    // Other types are given as the UTF-8 bytes of their text; SetAsBytes decodes the same way.
    return v.toString().toUtf8();
}

void Field::SetAsBytes(const QByteArray &bytes)
{
    if (IsBinaryFieldType(m_dataType)) SetValue(Variant(bytes));
    else SetValue(Variant(QString::fromUtf8(bytes)));
}

// --- Texts ---

QString Field::FormatValue(const Variant &value, bool displayText) const
{
    if (value.isClear()) return QString();
    // The edit text falls back to the display format when no edit format is set; the display text
    // never uses the edit format.
    const QString &format = (displayText || m_editFormat.isEmpty()) ? m_displayFormat : m_editFormat;
    if (IsIntegerFieldType(m_dataType)) {
        if (format.isEmpty()) return IntToStr(value.toInt64());
        return FormatFloat(format, static_cast<double>(value.toInt64()));
    }
    if (IsFloatFieldType(m_dataType)) {
        if (!format.isEmpty()) return FormatFloat(format, value.toDouble());
        if (m_currency)
            return FloatToStrF(value.toDouble(), displayText ? ffCurrency : ffFixed, m_precision,
                               FormatSettings().CurrencyDecimals);
        return FloatToStrF(value.toDouble(), ffGeneral, m_precision, 0);
    }
    if (IsMoneyFieldType(m_dataType)) {
        const ::Currency c = value.toCurrency();
        if (!format.isEmpty()) return FormatCurr(format, c);
        if (m_currency) return CurrToStrF(c, displayText ? ffCurrency : ffFixed, FormatSettings().CurrencyDecimals);
        return CurrToStr(c);
    }
    if (IsDateTimeFieldType(m_dataType)) {
        const TDateTime dt = value.toDateTime();
        // The display format applies to the display text only; the edit text of dates and times
        // follows the global settings.
        if (displayText && !m_displayFormat.isEmpty()) return FormatDateTime(m_displayFormat, dt);
        if (m_dataType == ftDate) return FormatDateTime(FormatSettings().ShortDateFormat, dt);
        if (m_dataType == ftTime) return FormatDateTime(FormatSettings().LongTimeFormat, dt);
        return DateTimeToStr(dt);
    }
    if (IsBinaryFieldType(m_dataType)) {
        const QString kind = m_dataType == ftGraphic ? QStringLiteral("Graphic") : QStringLiteral("Blob");
        // The content itself is never shown. Letter case tells whether there is any: "(blob)" when
        // empty, "(BLOB)" when filled.
        return QLatin1Char('(') + (value.toString().isEmpty() ? kind.toLower() : kind.toUpper()) + QLatin1Char(')');
    }
    return asStringOf(value);
}

QString Field::DisplayText() const
{
    // The handler replaces formatting altogether. It starts from an empty text, so whatever it
    // leaves unset shows as empty; the last argument tells display text from edit text.
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<Field &>(*this), text, true);
        return text;
    }
    return FormatValue(Value(), true);
}

QString Field::Text() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<Field &>(*this), text, false);
        return text;
    }
    return FormatValue(Value(), false);
}

void Field::SetText(const QString &text)
{
    // A handler takes over completely and has to store the value itself, as SetAsString is then
    // not called.
    if (OnSetText) OnSetText(*this, text);
    else SetAsString(text);
}
