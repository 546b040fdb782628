/*
 * Builds captioned controls bound to the fields of one data source. A call such as combo() or
 * check() makes the control, sets its content and object name, binds it to the source and field,
 * and hands it to labelled() with its caption and place. Captions come from the field definitions
 * given to the constructor unless the options carry one. A control with a unit goes through
 * unitPanel() and then placeWithUnit(), which share a box with a horizontal layout.
 */
#include "DataFormBuilder.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"

#include <QHBoxLayout>
#include <QLabel>

DataFormBuilder::DataFormBuilder(QWidget *host, const Lay &lay, DataSource *source, TFieldDefsMXArray defs)
    : FormBuilder(host, lay), m_source(source), m_defs(std::move(defs))
{
}

QString DataFormBuilder::caption(const QString &field) const
{
    // Names match regardless of case. A definition with an empty label is passed over and the
    // search goes on, so the field name is returned only when no match has a label. "Adresa|Obec"
    // gives "Obec"; a label without "|" is returned whole.
    for (const TFieldDefMX &d : m_defs)
        if (d.FieldName.compare(field, Qt::CaseInsensitive) == 0 && !d.DisplayLabel.isEmpty())
            return d.DisplayLabel.section(QLatin1Char('|'), -1);
    return field;
}

QString DataFormBuilder::captionOf(const QString &field, const FieldOptions &options) const
{
    return (options.caption.isEmpty() ? caption(field) : options.caption) + QLatin1Char(':');
}

QWidget *DataFormBuilder::unitPanel()
{
    auto *box = make<QWidget>(QString());
    auto *row = new QHBoxLayout(box);
    // Without margins the control in the box lines up with controls placed without a unit.
    row->setContentsMargins(0, 0, 0, 0);
    return box;
}

void DataFormBuilder::placeWithUnit(QWidget *box, QWidget *control, const QString &field, const FieldOptions &options)
{
    // The unchecked cast relies on the box coming from unitPanel(), which gives it a QHBoxLayout.
    auto *row = static_cast<QHBoxLayout *>(box->layout());
    // Stretch 1 gives the control the spare width, while the unit label stays beside it.
    row->addWidget(control, 1);
    auto *unit = new QLabel(options.unit, box);
    unit->setObjectName(options.unitName);
    row->addWidget(unit);
    labelled(captionOf(field, options), box, options.at);
}

DBComboBox *DataFormBuilder::combo(const QString &field, const QStringList &items, const QStringList &keys,
                                   const FieldOptions &options)
{
    // The items before the binding: the bound value picks one of them.
    auto *combo = make<DBComboBox>(QString());
    combo->SetItems(items, keys);
    combo->setObjectName(options.name.isEmpty() ? field : options.name);
    return labelled(captionOf(field, options), bind(combo, field), options.at);
}

DBCheckBox *DataFormBuilder::check(const QString &field, const QString &text, const FieldOptions &options)
{
    auto *check = make<DBCheckBox>(QString());
    check->setText(text);
    check->setObjectName(options.name.isEmpty() ? field : options.name);
    // The empty caption leaves the label blank, since the box shows its own text; options.caption
    // is not read here.
    return labelled(QString(), bind(check, field), options.at);
}

TOkZrusitButtons DataFormBuilder::okCancel(const QString &okName, const QString &zrusitName,
                                           const QString &zrusitCaption)
{
    auto *row = qobject_cast<QBoxLayout *>(layout());
    Q_ASSERT_X(row, "DataFormBuilder", "the OK/Zrušit row goes into a row");
    return AddOkZrusitRow(row, host(), okName, zrusitName, zrusitCaption);
}
