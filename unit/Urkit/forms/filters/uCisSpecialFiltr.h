#pragma once
// The saved filters of one register: a code-list window over the rows of the
// register's filter agenda, in which filters are picked, made, copied, edited
// in the filter editor or deleted.
//
// The window writes its rows to "Cis" itself and keeps the memory table in
// step (re-reading a written row by its id), so the table it is given must
// not write its changes through on its own.

#include "uCisSpecial.h"
#include "uClassMX.h"
#include "uUrPripojeni.h"

#include <memory>

class TAdoMD;
class TFiltr;
class TZaznamClass;

class TfCisSpecialFiltr : public TfCisSpecial {
public:
    // The filter gives the register (its agenda and name) and takes the
    // rows the editor builds; fieldDefs are the fields a filter may use.
    TfCisSpecialFiltr(TFiltr &filtr, const TPripojeni &pripojeni, const TZaznamClass *zaznamClass,
                      const TFieldDefsMXArray &fieldDefs, QWidget *parent = nullptr);

    // The saved-filter window of a register, not shown, owned by the caller:
    // the table is limited to the agenda, the window captioned "Filtr" with
    // the row of kod current. An agenda that is not set is an internal error.
    static std::unique_ptr<TfCisSpecialFiltr> OpenCis(const TTypTabAg &typTabAg, TAdoMD &dataSet, bool btnVyber,
                                                      TFiltr &filtr, const QString &kod, QWidget *owner = nullptr);

    // Lets the user pick a saved filter of the filter's register, kod
    // preselected; True and the picked code, or False. Without a table the
    // agenda's rows are read into one of the window's own on pripojeni; a
    // given table that was closed is closed again.
    static bool VyberKodFiltru(QString &kod, const TPripojeni &pripojeni, TAdoMD *mdCisSpecial, TFiltr &filtr,
                               QWidget *owner = nullptr);
    // The same for the register of a record class (its field definitions,
    // filter agenda and name).
    static bool VyberKodFiltru(QString &kod, const TPripojeni &pripojeni, TAdoMD *mdCisSpecial,
                               const TZaznamClass &zaznamClass, QWidget *owner = nullptr);

    void Init(const TTypTabAg &typTabAg, const QString &nadpis, DataSet *dataSet, bool vytvoritColumn,
              const QString &kod) override;
    // The navigator's handler: new (a copy with the copy flag or Ctrl) and
    // edit open the filter editor and write the row after its OK; delete
    // runs the code list's deletion.
    void ClickEdit(QObject *sender, TNavigateBtn button);

    const TZaznamClass *ZaznamClass() const { return FZaznamClass; }

protected:
    // A protected filter may still go, after the manager's access check.
    void AllowDeleteLocked(bool &allowed) override;
    // The row leaves the database before it leaves the table.
    void AfterDeleteConfirm() override;

private:
    TAdoMD &table() const;
    // Writes the row (id -1: a new one) and returns its id.
    int zapsat(int id, const QString &kod, const QString &nazev, const QString &pozn, const QString &data,
               const QString &data1);

    TFiltr &FFiltr;
    const TZaznamClass *FZaznamClass;
    TFieldDefsMXArray FFieldDefsMX;
};
