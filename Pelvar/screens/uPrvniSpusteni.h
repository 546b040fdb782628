#pragma once
// The first-start wizard: it walks a new user through the producer's data,
// the plant, the plant's initial meter states and the readings at the end of
// one month, makes an example production month and invoice from them, offers
// to print both and to switch on the e-mail reminder to issue invoices.

#include "DataSource.h"
#include "MemTable.h"
#include "uPvrClass.h"
#include "uPvrPruvodce.h"
#include "uClassMX.h"

#include <array>
#include <functional>

class DBNumberEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBEls;

class TfPrvniSpusteni : public TfPvrPruvodce {
public:
    enum Faze {
        fUvod,
        fVyrobce,
        fVyrobna,
        fPocStavy,
        fVyroba,
        fTiskFaktury,
        fTiskVykazu,
        fPripominka,
        fKontakt,
        PocetFazi
    };

    TfPrvniSpusteni();
    ~TfPrvniSpusteni() override;

    // Runs the wizard modally from its first phase.
    static void Open();

    void SetFaze(int indexAktual, int indexNext, bool aNext) override;
    QString ClassName() const override { return QStringLiteral("TfPrvniSpusteni"); }

    // The previews of an invoice and of its monthly statement, by the
    // invoice's Id: the invoice list's (tests put their own in their place).
    static std::function<void(int idFakVyd)> TiskniFakturu;
    static std::function<void(int idFakVyd)> TiskniMesicniVykaz;

    // The example records: the production month (or a monthly plant's
    // invoice) and the invoice; -1 while there is none.
    int IdVyrobaBase() const { return FIdVyrobaBase_AktualStav; }
    int IdFakVyd() const { return FIdFakVyd; }
    bool ZelenyBonus() const { return FZelenyBonus; }

    // The month's value of a quantity: the reading at the month's end minus the initial state.
    Currency MesicniHodnota(TTypKumulUdaj typ) const;

    // One row: "mesic", "rok", and per metered quantity its initial state
    // ("PocStav_" + name), reading ("Odecet_" + name) and month's value ("Mesic_" + name).
    MemTable mdPruvodce;
    DataSource dsPruvodce{&mdPruvodce};
    MemTable mdMesic;
    DataSource dsMesic{&mdMesic};

    QLabel *JvLinkLabel1 = nullptr;
    QLineEdit *editNazevVyrobce = nullptr;
    QPushButton *btnNastaveniVyrobce = nullptr;
    QPushButton *btnNastaveniVyrobny = nullptr;
    TDBEls *elsMesic = nullptr;
    DBNumberEdit *editRok = nullptr;
    QLabel *labZapisujte = nullptr;
    // Indexed by quantity: production, supply, consumption, technological consumption.
    std::array<DBNumberEdit *, 5> editPocStav{};
    std::array<DBNumberEdit *, 5> editOdecet{};
    std::array<DBNumberEdit *, 5> editMesic{};
    QPushButton *btnTiskFaktury = nullptr;
    QPushButton *btnTiskVykazu = nullptr;
    QPushButton *btnAno = nullptr;
    QPushButton *btnNe = nullptr;
    QLabel *labKontakt = nullptr;

protected:
    int GetFazeImageIndex(int faze) const override;
    // A quantity's edit that gets the focus shows the quantity's hint.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Field *pole(const QString &prefix, TTypKumulUdaj typ) const;
    Currency hodnota(const QString &prefix, TTypKumulUdaj typ) const;
    void zapsat(const QString &prefix, TTypKumulUdaj typ, Currency value);
    void ulozitRadek();
    void prepocetMesice();
    void ukazMesic();
    void ukazVyrobce();
    void ulozitNazevVyrobce();
    void doplnitVyrobnu();
    void nactiParametryVyrobny();
    void predvyplnitStavy();
    void prikladOdectu();
    void kontrolaVyroby();
    void vytvoritPriklad();
    void smazatPriklad();
    void naplnitHodnoty(TVyrobaBase &zaznam) const;
    void dokoncitFakturu(TFakVyd &fak);
    void volat(const std::function<void(int)> &akce, int argument);

    int FIdVyrobaBase_AktualStav = -1;
    int FIdFakVyd = -1;
    // The example month is a production record (not the monthly invoice itself).
    bool FPrikladVyroba = false;
    int FIdCisRadyPrikladu = 0; // the series the example invoice took its number from
    bool FZelenyBonus = true;
    TTarifniSazba FTarifniSazba = tsJednotarifni;
    TVyuctovaciObdobi FVyuctovaciObdobi = voMesicni;
    // The plant the wizard works on (the plants table's current row when the plant phase was left).
    QString FKodVyrobny;
    QString FKodPredvyplneno;
    QString FJvLinkLabel1Caption;
    QString FZapisujteCaption;
};
