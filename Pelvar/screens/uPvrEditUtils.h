#pragma once
// What the production and invoice editors share: their master dataset, the
// plant, month and year controls, and the checks of the month and the supply.

#include "FieldTypes.h"
#include "uClassMX.h"

#include <QList>

class DataSet;
class DataSource;
class DBNumberEdit;
class MemTable;
class QWidget;
class TDBEls;
class TValidateMsg;
class TZaznamClass;

// Gives the memory table the class's own fields (no user fields) and the
// form's own ones, and opens it.
struct TPoleFormulare {
    QString Name;
    TFieldType Type;
};
void PripravMasterDataset(const TZaznamClass &cls, MemTable &md, const QList<TPoleFormulare> &vlastni = {});
// The plant lookup "elsVyrobna" over the product's plants, bound to "KodVyrobny".
TDBEls *NovyLookupVyrobny(QWidget *parent, DataSource &source);
// A plant or distributor saved past the data module's table (a record
// written directly) is not in it yet: the table is read again, so that the
// lookups over it find the name.
class TAdoMD;
void ZajistitZaznamVSeznamu(TAdoMD &md, const QString &keyField, const QString &key);
void ZajistitVyrobnuVSeznamu(const QString &kod);
// The month lookup "elsMesic" over the months, bound to "mesic".
TDBEls *NovyLookupMesice(QWidget *parent, DataSource &source, DataSource &mesice);
// The year edit "editRok" (2000 to 2050, up and down buttons), bound to "rok".
DBNumberEdit *NovyEditRoku(QWidget *parent, DataSource &source);
// The month of the day before the first day of this month.
TMesicRok PredchoziMesic();
// "Není zadáno pole: ..." for an empty month or year.
void KontrolaMesicRok(DataSet &ds, TValidateMsg &msg);
// The warnings on the supply: more than produced, or none.
void KontrolaDodavky(DataSet &ds, bool zelenyBonus, TValidateMsg &msg);
// "Není zadáno pole: "<label>"" with the field's label, "|" shown as " - ".
QString NeniZadanoPole(const DataSet &ds, const QString &field);
// Deletes the widgets under parent: a form frees its controls before the
// datasets they are bound to, which are members of the form.
void DeleteChildWidgets(QWidget *parent);
