/*
 * Builds a form layout row by row, with controls bound to one data source. The plain editors go
 * through bind, which names, binds and captions the control; the number with a unit and the check
 * box do this themselves because their rows are built differently. The Qt parent owns the layout
 * and the controls, so the returned pointers must not outlive the group.
 */
#include "uPvrEditRadky.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "uUrClass.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

// The new layout installs itself on the group, so the group must not have one already. The record
// class is kept by reference and must outlive this object.
TPvrEditRadky::TPvrEditRadky(QWidget *group, DataSource *source, const TZaznamClass &cls)
    : m_group(group), m_layout(new QFormLayout(group)), m_source(source), m_cls(cls)
{
    m_layout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_layout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Field names match without regard to case. A label "A|B" gives "B", a label without "|" is used
// whole, and an unknown field or an empty label falls back to the field name.
QString TPvrEditRadky::caption(const QString &field) const
{
    for (const TFieldDefMX &d : m_cls.GetFieldDefsMX())
        if (d.FieldName.compare(field, Qt::CaseInsensitive) == 0 && !d.DisplayLabel.isEmpty())
            return d.DisplayLabel.section(QLatin1Char('|'), -1);
    return field;
}

template <class T>
T *TPvrEditRadky::bind(T *control, const QString &field, const QString &text)
{
    control->setObjectName(field);
    control->SetDataSource(m_source);
    control->SetDataField(field);
    m_layout->addRow((text.isEmpty() ? caption(field) : text) + QLatin1Char(':'), control);
    return control;
}

DBEdit *TPvrEditRadky::Edit(const QString &field, const QString &text)
{
    return bind(new DBEdit(m_group), field, text);
}

DBNumberEdit *TPvrEditRadky::Number(const QString &field, const QString &text)
{
    return bind(new DBNumberEdit(m_group), field, text);
}

DBNumberEdit *TPvrEditRadky::NumberJednotka(const QString &field, const QString &unit, const QString &labelName,
                                            const QString &text)
{
    // The row holds a box with the edit and its unit, so bind cannot add it: it would put the bare
    // edit into the row. The caller still gets the edit, not the box.
    auto *box = new QWidget(m_group);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *edit = new DBNumberEdit(box);
    edit->setObjectName(field);
    edit->SetDataSource(m_source);
    edit->SetDataField(field);
    // Stretch 1 gives the spare width to the edit and keeps the unit right beside it.
    row->addWidget(edit, 1);
    auto *label = new QLabel(unit, box);
    label->setObjectName(labelName);
    row->addWidget(label);
    m_layout->addRow((text.isEmpty() ? caption(field) : text) + QLatin1Char(':'), box);
    return edit;
}

DBDateEdit *TPvrEditRadky::Date(const QString &field, const QString &text)
{
    return bind(new DBDateEdit(m_group), field, text);
}

DBComboBox *TPvrEditRadky::Combo(const QString &field, const QStringList &items, const QStringList &keys,
                                 const QString &text)
{
    auto *combo = new DBComboBox(m_group);
    combo->SetItems(items, keys);
    return bind(combo, field, text);
}

DBCheckBox *TPvrEditRadky::Check(const QString &field, const QString &text)
{
    // The text stands on the check box itself and the row's label stays empty. There is no
    // fallback to the record class's label, so an empty text leaves the box without a caption.
    auto *check = new DBCheckBox(m_group);
    check->setText(text);
    check->setObjectName(field);
    check->SetDataSource(m_source);
    check->SetDataField(field);
    m_layout->addRow(QString(), check);
    return check;
}

void TPvrEditRadky::Row(const QString &text, QWidget *w)
{
    // An empty text stays empty, so no lone colon appears.
    m_layout->addRow(text.isEmpty() ? QString() : text + QLatin1Char(':'), w);
}
