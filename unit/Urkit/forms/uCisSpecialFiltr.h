#pragma once
// The saved filters of one register: the code-list rows of the register's
// filter agenda, listed to be picked, and made, copied, edited in the
// filter editor or deleted.

#include "uInputDBGrid.h"
#include "uUrPripojeni.h"

class TFiltr;
class TZaznamClass;

class TfCisSpecialFiltr : public TfInputDBGrid {
public:
    TfCisSpecialFiltr(QWidget *owner, TFiltr &filtr);

    // Lets the user pick a saved filter, the given code preselected; True
    // and the picked code, or False.
    static bool VyberKodFiltru(QString &kod, TFiltr &filtr, QWidget *owner = nullptr);
    // The same for the register of a record class, its filters read on those connections.
    static bool VyberKodFiltru(QString &kod, const TPripojeni &pripojeni, const TZaznamClass &zaznamClass,
                               QWidget *owner = nullptr);

    // (Re)reads the agenda's rows; the row of the code becomes current.
    void Nacist(const QString &kod = QString());
    // The navigator's buttons.
    void Novy(bool kopie);
    void Opravit();
    void Smazat();

    QPushButton *btnNovy, *btnKopie, *btnOpravit, *btnSmazat;

private:
    // Opens the editor on the texts; True after OK with the row written.
    bool upravit(int id, QString kod, QString nazev, QString pozn, QString data);

    TFiltr &FFiltr;
};
