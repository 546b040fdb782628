#pragma once
// Labelled rows of data-aware controls for the product's edit forms: each
// control is named after its field and captioned with the field's label
// from the record class (the part after "|" of a grouped label) unless a
// caption is given.

#include <QString>
#include <QStringList>

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class DBNumberEdit;
class DataSource;
class QFormLayout;
class QWidget;
class TZaznamClass;

class TPvrEditRadky {
public:
    TPvrEditRadky(QWidget *group, DataSource *source, const TZaznamClass &cls);

    DBEdit *Edit(const QString &field, const QString &caption = {});
    DBNumberEdit *Number(const QString &field, const QString &caption = {});
    // A number with a text after it (a unit), the label named labelName.
    DBNumberEdit *NumberJednotka(const QString &field, const QString &unit, const QString &labelName,
                                 const QString &caption = {});
    DBDateEdit *Date(const QString &field, const QString &caption = {});
    DBComboBox *Combo(const QString &field, const QStringList &items, const QStringList &keys,
                      const QString &caption = {});
    DBCheckBox *Check(const QString &field, const QString &caption);
    // Any widget in a row of its own, captioned.
    void Row(const QString &caption, QWidget *w);
    QFormLayout *Layout() const { return m_layout; }

private:
    template <class T>
    T *bind(T *control, const QString &field, const QString &caption);
    QString caption(const QString &field) const;

    QWidget *m_group;
    QFormLayout *m_layout;
    DataSource *m_source;
    const TZaznamClass &m_cls;
};
