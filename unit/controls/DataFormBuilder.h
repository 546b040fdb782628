#pragma once
// The form builder of the program's forms: the layout vocabulary of
// FormBuilder, controls bound to the fields of a data source, and the
// OK/Zrušit row. A field's control is named after the field unless given a
// name, and captioned with the field's label from the record class's field
// definitions (the last level of a grouped "a|b" label, the field's name
// when it has none) and ":", unless given a caption.
//
//   DataFormBuilder b(tsZakladni, Lay::column(), &dsVyrobna, cls.GetFieldDefsMX());
//   b.group("gbZakladniUdaje", "Základní údaje", Lay::fields(), [&] {
//       b.field<DBEdit>("Kod", {.caption = "Kód"});
//       b.field<DBEdit>("Nazev");
//   });

#include "FormBuilder.h"
#include "FormPieces.h"
#include "uClassMX.h"

#include <QStringList>

class DBCheckBox;
class DBComboBox;
class DataSource;

// How a field's control differs from the usual.
struct FieldOptions {
    QString caption; // without the ":"; empty: the field's label
    QString name;    // empty: the field's name
    Place at;
    // A text after the control (a unit), in a label of that name.
    QString unit;
    QString unitName;
};

class DataFormBuilder : public FormBuilder {
public:
    // No source: the controls hold values of their own.
    DataFormBuilder(QWidget *host, const Lay &lay, DataSource *source = nullptr, TFieldDefsMXArray defs = {});

    // The field's caption without the ":".
    QString caption(const QString &field) const;

    // A control of class W bound to the field, named (after the field
    // unless named), not yet placed.
    template <class W>
    W *bound(const QString &field, const QString &name = {})
    {
        return bind(make<W>(name.isEmpty() ? field : name), field);
    }
    // A control bound to the field, with its caption.
    template <class W>
    W *field(const QString &field, const FieldOptions &options = {})
    {
        if (options.unit.isEmpty()) return labelled(captionOf(field, options), bound<W>(field, options.name), options.at);
        QWidget *box = unitPanel();
        auto *control = new W(box);
        control->setObjectName(options.name.isEmpty() ? field : options.name);
        bind(control, field);
        placeWithUnit(box, control, field, options);
        return control;
    }
    // A combo box of the field's values (items, their keys) with its caption.
    DBComboBox *combo(const QString &field, const QStringList &items, const QStringList &keys,
                      const FieldOptions &options = {});
    // A check box of the field with its text, in the field column.
    DBCheckBox *check(const QString &field, const QString &text, const FieldOptions &options = {});

    // The closing buttons at the end of the current row, after a stretch:
    // "OK", the default button, and "Zrušit" or the form's own caption.
    TOkZrusitButtons okCancel(const QString &okName, const QString &zrusitName,
                              const QString &zrusitCaption = QStringLiteral("Zrušit"));

private:
    template <class W>
    W *bind(W *control, const QString &field)
    {
        control->SetDataSource(m_source);
        control->SetDataField(field);
        return control;
    }
    QString captionOf(const QString &field, const FieldOptions &options) const;
    QWidget *unitPanel();
    void placeWithUnit(QWidget *box, QWidget *control, const QString &field, const FieldOptions &options);

    DataSource *m_source;
    TFieldDefsMXArray m_defs;
};
