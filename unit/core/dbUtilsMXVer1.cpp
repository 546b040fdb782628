// The field text form and the "ver1" text of a dataset.

#include "dbUtilsMX.h"

#include "Field.h"
#include "FloatFormat.h"
#include "ScopeGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "TextLines.h"

namespace {

// StrPDToVariant compares with this text exactly, case included, and before it looks at the field
// type, so a null can be written for any type of field.
const QString NullText = QStringLiteral("#Null");
const QString Tab = QStringLiteral("\t");

// Without the mark a null is written as empty text, the same as an empty string. On reading,
// integers, booleans, dates and times turn empty text into null, while text fields take it as a
// string.
QString nullText(bool markNull) { return markNull ? NullText : QString(); }

// A stored text must give the same value back: a NUL would come back as
// nothing (a trailing one is written as "#nula"), a CR without LF as a line
// break that splits the record. Such texts are refused, not changed, and
// the reader refuses the same texts, so what it reads can be written again.
void checkStorableText(const QString &text, const QString &fieldName, bool reading = false)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A CR as the last character also counts as lone. "a\r\nb" passes; "a\rb" is refused, and
        // since i counts from 0 the message reports position 2.
        const bool loneCr = c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n');
        if (c == 0 || loneCr)
            throw EConvertError(QStringLiteral("The text of field %1 cannot be %2: it contains %3 at position %4")
                                    .arg(fieldName, reading ? QStringLiteral("read") : QStringLiteral("stored"),
                                         c == 0 ? QStringLiteral("a NUL character")
                                                : QStringLiteral("a carriage return without a line feed"))
                                    .arg(i + 1));
    }
}

// The check comes before the assignment, so a refused text leaves the field as it was.
void readField(Field &field, const QString &text, bool keepValue)
{
    if (IsTextFieldType(field.DataType())) checkStorableText(text, field.FieldName(), true);
    StrPDToField(field, text, keepValue);
}

} // namespace

// The field supplies only the type and the value comes separately, so RecordToStrPD can check and
// format one and the same value.
QString FieldValueToStrPD(const Field &field, const Variant &value, bool markNull)
{
    if (value.isClear()) return nullText(markNull);
    switch (field.DataType()) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: return EscapeLineBreaks(value.toString(), true);
    case ftSmallint:
    case ftInteger:
    case ftWord: return IntToStr(value.toInt64());
    case ftBoolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ftFloat:
    case ftCurrency:
    case ftBCD: return FloatToStr(value.toDouble());
    case ftDate:
    case ftDateTime: return DateTimeToStrCompact(value.toDateTime());
    case ftTime: return TimeToStrCompact(value.toDateTime());
    // A type without a text form gives empty text even for a value that is not null;
    // VariantToStrPD raises an error in the same situation.
    default: return QString();
    }
}

QString FieldToStrPD(const Field &field, bool markNull) { return FieldValueToStrPD(field, field.Value(), markNull); }

// With no field at hand the form follows the variant's own type. A variant date therefore gets the
// full date-time form, where an ftTime field would get the time form.
QString VariantToStrPD(const Variant &value, bool markNull)
{
    switch (value.type()) {
    case varNull: return nullText(markNull);
    case varSmallint:
    case varInteger:
    case varByte:
    case varWord:
    case varLongWord: return IntToStr(value.toInt64());
    case varDouble:
    case varCurrency: return FloatToStr(value.toDouble());
    case varDate: return DateTimeToStrCompact(value.toDateTime());
    case varOleStr:
    case varString:
    case varUString:
    case varByteArray: return EscapeLineBreaks(value.toString(), true);
    case varBoolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: RaiseUnexpected(QStringLiteral("VariantToStrPD, VarType: ") + QString::number(value.type()));
    }
}

Variant StrPDToVariant(TFieldType fieldType, const QString &text)
{
    if (text == NullText) return Variant::null();
    switch (fieldType) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: return Variant(UnescapeLineBreaks(text));
    case ftSmallint:
    case ftInteger:
    case ftWord: {
        // Written in decimal; a damaged text ("x3", "$1F") is an error, not another number.
        const QString t = Trim(text);
        // Blank text is a null, not a zero: " 12 " gives 12, "  " gives null.
        if (t.isEmpty()) return Variant::null();
        int value = 0;
        if (!TryDecimalToInt(t, value)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
        return Variant(value);
    }
    case ftBoolean:
        // Only the exact texts "1" and "0" count, without trimming; "true" or " 1" becomes null
        // and raises no error.
        if (text == u"1") return Variant(true);
        if (text == u"0") return Variant(false);
        return Variant::null();
    case ftFloat:
    case ftCurrency:
    case ftBCD: return Variant(StrToFloatLoose(text, false));
    case ftDate:
    case ftDateTime:
        if (text.isEmpty()) return Variant::null();
        return Variant::fromDateTime(StrCompactToDateTime(text));
    case ftTime:
        if (text.isEmpty()) return Variant::null();
        return Variant::fromDateTime(StrCompactToTime(text, 0));
    default: return Variant();
    }
}

void StrPDToField(Field &field, const QString &text, bool keepValue)
{
    const Variant v = StrPDToVariant(field.DataType(), text);
    // With keepValue a null never replaces an existing value, not even one written as "#Null". An
    // integer field holding 5 stays 5 on empty text and becomes 7 on "7".
    if (keepValue && v.isNull() && !field.IsNull()) return;
    field.SetValue(v);
}

// A separator follows each field, the last one too: with names and ";" two fields give "A=1;B=x;".
// Columns match a names line only if both were built with the same exclusions.
QString RecordToStrPD(const DataSet &dataSet, const StringArray &excluded, bool withNames, bool markNull,
                      const QString &separator)
{
    QString out;
    for (const auto &f : dataSet.GetFields()) {
        if (StrArrayIndexOf(excluded, f->FieldName()) >= 0) continue;
        if (withNames) out += f->FieldName() + u'=';
        const Variant value = f->Value();
        // The check needs the raw value, before escaping changes the characters and their
        // positions.
        if (IsTextFieldType(f->DataType()) && !value.isClear()) checkStorableText(value.toString(), f->FieldName());
        out += FieldValueToStrPD(*f, value, markNull);
        out += separator;
    }
    return out;
}

// With a names line, values are matched by position; without one, each item carries its own
// "name=value". Names the dataset lacks are skipped, and fields that are not mentioned keep their
// contents.
void StrPDToRecord(DataSet &dataSet, const QString &namesLine, const QString &valuesLine, bool keepValue,
                   const QString &separator)
{
    if (!namesLine.isEmpty()) {
        const QStringList names = SplitToStringList(namesLine, separator);
        const QStringList values = SplitToStringList(valuesLine, separator);
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Fewer values than names is accepted, more is an error. It is raised only when the
            // surplus value is reached, so with 2 names and 3 values two fields may already be
            // set, and the caller has to cancel the record.
            if (i >= names.size())
                throw Exception(QStringLiteral("List index out of bounds (%1)").arg(i));
            if (Field *f = dataSet.FindField(names[i])) readField(*f, values[i], keepValue);
        }
        return;
    }
    for (const QString &item : SplitToStringList(valuesLine, separator)) {
        const TNV nv = SplitNameValue(item);
        if (Field *f = dataSet.FindField(nv.Name)) readField(*f, nv.Value, keepValue);
    }
}

void DataSetToTextVer1(DataSet &dataSet, QStringList &lines, const StringArray &excluded, bool markNull)
{
    // An empty dataset adds nothing, not even the "ver1" line. Otherwise the output is appended to
    // whatever the list already holds.
    if (dataSet.IsEmpty()) return;
    const DisableControls off(dataSet);
    // The position must be taken before First() moves the cursor; it is restored after the last
    // record.
    const Bookmark position = dataSet.GetBookmark();
    dataSet.First();
    lines << QStringLiteral("ver1");
    QString names;
    for (const auto &f : dataSet.GetFields()) {
        if (StrArrayIndexOf(excluded, f->FieldName()) >= 0) continue;
        checkStorableText(f->FieldName(), f->FieldName());
        names += EscapeLineBreaks(f->FieldName(), true) + Tab;
    }
    // Each name ends with a tab, as each value does in the record lines, so fields A and B give
    // "A\tB\t" and both kinds of line split alike.
    lines << names;
    for (; !dataSet.Eof(); dataSet.Next()) lines << RecordToStrPD(dataSet, excluded, false, markNull, Tab);
    GotoBookmarkSafe(dataSet, position);
}

QString DataSetToStringVer1Ex(DataSet &dataSet, const StringArray &excluded, const QString &lineSeparator,
                              bool markNull)
{
    QStringList lines;
    DataSetToTextVer1(dataSet, lines, excluded, markNull);
    QString text;
    for (const QString &line : lines) text += line + CRLF;
    // The replacement runs over the whole joined text, so line breaks inside values must already
    // be escaped by then.
    if (lineSeparator != CRLF) text.replace(CRLF, lineSeparator);
    return text;
}

QString DataSetToStringVer1(DataSet &dataSet, bool markNull) { return DataSetToStringVer1Ex(dataSet, {}, CRLF, markNull); }

void TextVer1ToDataSet(DataSet &dataSet, const QStringList &lines)
{
    const DisableControls off(dataSet);
    if (lines.size() < 2) return;
    const QString &names = lines[1];
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        dataSet.Append();
        // A half-read record must not be posted later by someone else.
        const auto cancel = OnScopeFailure([&dataSet] { dataSet.Cancel(); });
        // keepValue is true, so a null in the text does not wipe a value the new record already
        // has after Append.
        StrPDToRecord(dataSet, names, lines[i], true, Tab);
        // Post is still covered by the guard, so a failing Post cancels the record too. Records
        // posted earlier stay in the dataset.
        dataSet.Post();
    }
}

void StringVer1ToDataSet(DataSet &dataSet, const QString &text, const QString &lineSeparator)
{
    QString t = text;
    // Reverses the replacement made in DataSetToStringVer1Ex, so the separator must be the one
    // used for writing.
    if (lineSeparator != CRLF) t.replace(lineSeparator, CRLF);
    TextVer1ToDataSet(dataSet, SplitTextLines(t));
}
