#pragma once
// The monthly statements of one production month of one plant: the
// production statement ("MesicniVykaz.fr3"), the consumption statement
// ("MesicniVykazSpotreba.fr3") and the OTE statement ("VykazOTE.fr3") of a
// plant paid by green bonus. They share one computation: a header with the
// plant and producer, and the numbered fields "Pole1" to "Pole13" and
// "RES_18", for the month and from the start of the year, in MWh with three
// decimals and the two money fields in crowns. The source is a production
// record or a monthly invoice; its record class chooses the statement's kind
// (GetPrintZaznamuMesicniVykazBaseClass), which CreatePrintMesicniVykaz
// (uTiskPvr.h) maps to one of the classes below.

#include "Currency.h"
#include "uPrintZaznamuPvr.h"
#include "uPvrClass.h"

#include <QString>
#include <memory>

class TPrintZaznamuMesicniVykazBase : public TPrintZaznamuPvr {
public:
    explicit TPrintZaznamuMesicniVykazBase(int aID);
    ~TPrintZaznamuMesicniVykazBase() override;

    void AfterLoadReport(bool design) override;
    bool GetFieldAliases() const override { return false; }
    // Whether the month is paid by green bonus.
    virtual bool GetZelenyBonus() const = 0;

    // "2+8=3+4+6+7" on the month's values: technological consumption with
    // the loss, own consumption, and the two kinds of supply add up to
    // production plus purchase.
    static bool KontrolaSouctu(Currency v, Currency o, Currency tm, Currency pole4, Currency pole6, Currency pole7);

protected:
    const TVyrobna &Vyrobna() const { return *FVyrobna; }

private:
    std::unique_ptr<TVyrobna> FVyrobna;
};

class TPrintZaznamuMesicniVykazVyrobaBase : public TPrintZaznamuMesicniVykazBase {
public:
    using TPrintZaznamuMesicniVykazBase::TPrintZaznamuMesicniVykazBase;
    QString GetFileNameSestava() const override;
};
class TPrintZaznamuMesicniVykazSpotrebaBase : public TPrintZaznamuMesicniVykazBase {
public:
    using TPrintZaznamuMesicniVykazBase::TPrintZaznamuMesicniVykazBase;
    QString GetFileNameSestava() const override;
};
class TPrintZaznamuOTEBase : public TPrintZaznamuMesicniVykazBase {
public:
    using TPrintZaznamuMesicniVykazBase::TPrintZaznamuMesicniVykazBase;
    QString GetFileNameSestava() const override;
};

// The source record's class and where its green bonus comes from: a
// production row takes its plant's flag, an invoice its own; an empty flag
// is not set, as for the invoice computed from the same plant, so the
// statements of a month agree with its invoice and with the statement kind
// chosen for it.
template <class Base>
class TPrintZaznamuMesicniVykazVyroba_T : public Base {
public:
    using Base::Base;
    const TZaznamClass &GetMasterZaznamClass() const override { return TVyrobaClass::Instance(); }
    bool GetZelenyBonus() const override { return this->Vyrobna().ZelenyBonus(); }
};
template <class Base>
class TPrintZaznamuMesicniVykazFak_T : public Base {
public:
    using Base::Base;
    const TZaznamClass &GetMasterZaznamClass() const override { return TFakVydClass::Instance(); }
    bool GetZelenyBonus() const override { return static_cast<const TFakVyd &>(*this->Zaznam()).ZelenyBonus(); }
};

using TPrintZaznamuMesicniVykazVyroba_Vyroba = TPrintZaznamuMesicniVykazVyroba_T<TPrintZaznamuMesicniVykazVyrobaBase>;
using TPrintZaznamuMesicniVykazVyroba_Fak = TPrintZaznamuMesicniVykazFak_T<TPrintZaznamuMesicniVykazVyrobaBase>;
using TPrintZaznamuMesicniVykazSpotreba_Vyroba =
    TPrintZaznamuMesicniVykazVyroba_T<TPrintZaznamuMesicniVykazSpotrebaBase>;
using TPrintZaznamuMesicniVykazSpotreba_Fak = TPrintZaznamuMesicniVykazFak_T<TPrintZaznamuMesicniVykazSpotrebaBase>;
using TPrintZaznamuOTE_Vyroba = TPrintZaznamuMesicniVykazVyroba_T<TPrintZaznamuOTEBase>;
using TPrintZaznamuOTE_Fak = TPrintZaznamuMesicniVykazFak_T<TPrintZaznamuOTEBase>;
