#pragma once
// One column of a dataset as the program sees it: the value of the dataset's
// active record in typed forms, its text for display and editing, and the
// column's presentation settings. The value lives in the dataset; a field
// only knows where to find it.
//
// Values are held as the Variant type of the field type (FieldValueVarType):
// integers by their width, floats as double, money as Currency, dates as
// varDate, binary data as a byte string (one character per byte).

#include "DataSetTypes.h"
#include "FieldOwner.h"
#include "FieldTypes.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>
#include <functional>

class DataSet;
class Field;

// A field's conversions for a value that lives in no dataset, as a field
// of that type and size with the default texts of True and False does
// them (Field::Coerce, Field::AsString); `name` names the field in errors.
Variant CoerceFieldValue(const Variant &value, TFieldType type, int size, const QString &name);
QString FieldValueAsString(const Variant &value, TFieldType type);
// The message for a text longer than its field's size, naming the field by
// its label: a text field never cuts what it is given.
QString FieldTextTooLongMessage(const QString &label, qsizetype length, int size);
// A number of characters in Czech: "1 znak", "3 znaky", "50 znaků".
QString PocetZnakuText(qsizetype n);

using FieldNotifyEvent = std::function<void(Field &)>;
// Fills `text` for display (displayText true) or editing.
using FieldGetTextEvent = std::function<void(Field &, QString &text, bool displayText)>;
using FieldSetTextEvent = std::function<void(Field &, const QString &text)>;

class Field {
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;
    ~Field();

    ::DataSet *GetDataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_kind; }
    void SetFieldKind(TFieldKind kind);
    int Size() const { return m_size; }
    void SetSize(int size);
    // Position among the dataset's fields.
    int Index() const { return m_index; }
    bool IsCalculated() const { return m_kind == fkCalculated || m_kind == fkLookup; }

    // Presentation.
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    QString DisplayName() const { return DisplayLabel(); }
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    const QString &EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format) { m_editFormat = format; }
    // Numbers are right-aligned unless set otherwise.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    const QString &Origin() const { return m_origin; }
    void SetOrigin(const QString &origin) { m_origin = origin; }
    // Float and money fields: format as money when no format is set.
    // Currency fields start with it on.
    bool IsCurrency() const { return m_currency; }
    void SetCurrency(bool currency) { m_currency = currency; }
    // Significant digits of a float field's general format.
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    // Boolean fields: the texts of True and False, "True;False" by default.
    QString DisplayValues() const { return m_trueText + QLatin1Char(';') + m_falseText; }
    void SetDisplayValues(const QString &values);

    // A lookup field takes LookupResultField of the record of LookupDataSet
    // whose LookupKeyFields equal this dataset's KeyFields.
    ::DataSet *LookupDataSet() const { return m_lookupDataSet; }
    void SetLookupDataSet(::DataSet *dataSet) { m_lookupDataSet = dataSet; }
    const QString &KeyFields() const { return m_keyFields; }
    void SetKeyFields(const QString &names) { m_keyFields = names; }
    const QString &LookupKeyFields() const { return m_lookupKeyFields; }
    void SetLookupKeyFields(const QString &names) { m_lookupKeyFields = names; }
    const QString &LookupResultField() const { return m_lookupResultField; }
    void SetLookupResultField(const QString &name) { m_lookupResultField = name; }

    // Values of the dataset's active record.
    Variant Value() const;
    void SetValue(const Variant &value);
    Variant AsVariant() const { return Value(); }
    void SetAsVariant(const Variant &value) { SetValue(value); }
    bool IsNull() const;
    void Clear() { SetValue(Variant::null()); }
    // The value the record had when editing began (the current value outside edit).
    Variant OldValue() const;

    QString AsString() const;
    void SetAsString(const QString &text);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(Variant(value)); }
    int64_t AsLargeInt() const;
    void SetAsLargeInt(int64_t value) { SetValue(Variant(value)); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(Variant(value)); }
    ::Currency AsCurrency() const;
    void SetAsCurrency(::Currency value) { SetValue(Variant(value)); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value) { SetValue(Variant::fromDateTime(value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(Variant(value)); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &bytes);

    // The text shown in lists and controls: the display format applies.
    QString DisplayText() const;
    // The text to edit: the edit format applies; setting it parses it.
    QString Text() const;
    void SetText(const QString &text);

    // Text of a value that is not the active record's (rows read by position),
    // without OnGetText.
    QString FormatValue(const Variant &value, bool displayText) const;
    // The value converted to this field's type, raising the field's errors.
    Variant Coerce(const Variant &value) const;

    FieldNotifyEvent OnValidate; // the new value is readable; raising refuses it
    FieldNotifyEvent OnChange;
    FieldGetTextEvent OnGetText;
    FieldSetTextEvent OnSetText;

private:
    friend class DataSet;
    friend class Fields;
    Field(FieldOwner *owner, const QString &name, TFieldType type, int size, TFieldKind kind);

    QString asStringOf(const Variant &value) const;

    ::DataSet *m_dataSet;
    FieldOwner *m_owner;
    QString m_fieldName;
    TFieldType m_dataType;
    int m_size;
    TFieldKind m_kind;
    int m_index = -1;
    int m_dataIndex = -1; // column of the record data (data and internal-calc fields)
    int m_calcIndex = -1; // slot of the calculated values (calculated and lookup fields)
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    TAlignment m_alignment = taLeftJustify;
    bool m_alignmentSet = false;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    int m_tag = 0;
    QString m_origin;
    bool m_currency = false;
    int m_precision = 15;
    QString m_trueText = QStringLiteral("True");
    QString m_falseText = QStringLiteral("False");
    ::DataSet *m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};
