#pragma once
// What the product's edit forms share: the base that makes a form of one
// record class (its name and caption, the master memory table with the
// class's own fields, the active record over it, a builder of the main page
// captioned from the class's fields), and the steps they take: the founding
// date and time of a new record, and the refresh of the product data
// module's memory table after a save.

#include "DataFormBuilder.h"
#include "uFormUrEdit.h"
#include "uPvrEditUtils.h"

#include <QString>

class DataSet;
class DataSource;
class MemTable;
class TAdoConnectionMX;
class TValidateMsg;
class TZaznamClass;

class TfPvrEditZaklad : public TfFormUrEdit {
public:
    const TZaznamClass *GetZaznamClass() const override { return &FTrida; }

protected:
    // master and its source are members of the form, used from Init on.
    TfPvrEditZaklad(TFormUrEditFlags flags, QWidget *parent, const TZaznamClass &trida, const QString &name,
                    const QString &title, MemTable &master, DataSource &masterSource);
    // The first step of Init: the master gets the class's own fields (no
    // user fields) and the form's own ones and opens, and the form's record
    // is the class's active record over it, on the form's connection.
    void PripravitMaster(const QList<TPoleFormulare> &vlastni = {});
    // A builder of host, its fields bound to the master; of the main page.
    DataFormBuilder Rozvrzeni(QWidget *host, const Lay &lay);
    DataFormBuilder ZakladniStranka(const Lay &lay) { return Rozvrzeni(tsZakladni, lay); }

private:
    const TZaznamClass &FTrida;
    MemTable &FMaster;
    DataSource &FMasterSource;
};
// dZaloz today, tZaloz now, in the current (edited) row.
void NastavitZalozeni(DataSet &md);
// The memory table of the class gets row id again from the database.
void ObnovitPametovouTabulku(const TZaznamClass &cls, int id);
// "select count(*)...": the integer of the first column, dflt when unreadable.
int PocetZaznamu(const QString &sql, TAdoConnectionMX *db, int dflt);
// An error "text" when the master's field is empty.
void KontrolaVyplneno(TValidateMsg &msg, DataSet &md, const QString &field, const QString &text);
