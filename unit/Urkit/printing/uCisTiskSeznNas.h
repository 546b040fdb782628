#pragma once
// A list's named print settings as a code list ("Výběr sloupců z
// definic"): the rows of the settings' code list that are no user's default,
// edited in the settings dialog (a new row, or a copy of the current one
// with Ctrl held), and the row picked ("Tisk") prints.

#include "uCisSpecial.h"

#include <functional>
#include <memory>

class TAdoMD;
class TTiskSeznNas;

class TfCisTiskSeznNas : public TfCisSpecial {
public:
    // Empty settings of the list.
    using TNasFactory = std::function<std::unique_ptr<TTiskSeznNas>()>;

    // popisDat: the description the settings dialog shows and the print takes.
    TfCisTiskSeznNas(const TCisZaznamClass &nasClass, TNasFactory nas, const TPripojeni &pripojeni,
                     const QString &popisDat, QWidget *parent = nullptr);
    ~TfCisTiskSeznNas() override;

    // Shows the list modally ("Tisk"); the picked row's settings, null when
    // nothing was picked. before gets the prepared window.
    static std::unique_ptr<TTiskSeznNas> Vybrat(const TCisZaznamClass &nasClass, const TNasFactory &nas,
                                                const TPripojeni &pripojeni, const QString &popisDat,
                                                const std::function<void(TfCisTiskSeznNas &)> &before = {});

    // The navigator's insert (novy; a copy of the current row with Ctrl held) and edit.
    void Upravit(bool novy);
    // The current row's settings: read from its "data" (a text that cannot be
    // read is logged and the settings keep their defaults), its note the heading.
    std::unique_ptr<TTiskSeznNas> NastaveniRadku() const;

private:
    const TCisZaznamClass &FNasClass;
    TNasFactory FNas;
    QString FPopisDat;
    std::unique_ptr<TAdoMD> FRadky;
};
