#pragma once
// The framework's generic record classes bound to the product's databases:
// the code lists, settings rows, saved filters and number series of table
// Cis, the VAT table, and the shared database's code lists and users; and
// the registration of the product's record classes at start-up.

#include "uCisRada.h"
#include "uCisZaznam.h"
#include "uUrSpolClass.h"

// --- Product database ---

// The product's name of a code-list kind (the low seven bits of the
// agenda); empty where the framework's naming applies.
QString NazevCisPvr(int agenda);

class TCisZaznamPvr : public TCisZaznam {
public:
    using TCisZaznam::TCisZaznam;
};
class TCisZaznamPvrClass : public TZaznamClassOf<TCisZaznamPvrClass, TCisZaznamClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisZaznamPvr"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override;
    // The product's name of the kind; its names are empty, so the framework's applies.
    QString GetName() const override;
    // A code as a decimal number of at least two digits; a code that is no
    // number stays as it is.
    static QString FormatKod(const QString &kod);

protected:
    // The kind a class fixes; -1 for a kind read from the memory table.
    virtual int AgendaPvr() const { return -1; }
};

// Settings rows of the product database.
class TCisNasPvrClass : public TZaznamClassOf<TCisNasPvrClass, TCisZaznamPvrClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisNasPvr"); }

protected:
    int AgendaPvr() const override { return 1; }
};

// Per-user settings rows of the product database; the kind is its table's.
class TCisUzivNasClass : public TZaznamClassOf<TCisUzivNasClass, TCisZaznamPvrClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisUzivNas"); }
};

// The row of the user-defined field definitions.
class TCisVPClass : public TZaznamClassOf<TCisVPClass, TCisZaznamPvrClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisVP"); }

protected:
    int AgendaPvr() const override { return 4; }
};

// Saved list filters: the filter text is not written to the change log.
class TCisFiltrClass : public TZaznamClassOf<TCisFiltrClass, TCisZaznamPvrClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisFiltr"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
};
class TCisFiltrVydFakClass : public TZaznamClassOf<TCisFiltrVydFakClass, TCisFiltrClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisFiltrVydFak"); }

protected:
    int AgendaPvr() const override { return 7; }
};
class TCisFiltrVyrobaClass : public TZaznamClassOf<TCisFiltrVyrobaClass, TCisFiltrClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisFiltrVyroba"); }

protected:
    int AgendaPvr() const override { return 8; }
};
class TCisFiltrDistributorClass : public TZaznamClassOf<TCisFiltrDistributorClass, TCisFiltrClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisFiltrDistributor"); }

protected:
    int AgendaPvr() const override { return 14; }
};

// Stored print settings of analysis results.
class TCisTiskInfoResultClass : public TZaznamClassOf<TCisTiskInfoResultClass, TCisZaznamPvrClass, TCisZaznamPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisTiskInfoResult"); }

protected:
    int AgendaPvr() const override { return 15; }
};

class TCisRadaPvrClass : public TZaznamClassOf<TCisRadaPvrClass, TCisRadaClass, TCisRada> {
public:
    QString ClassName() const override { return QStringLiteral("TCisRadaPvr"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override { return 6; }
};

class TZaznamDPHPvrClass : public TZaznamClassOf<TZaznamDPHPvrClass, TZaznamDPHClass, TZaznamDPH> {
public:
    QString ClassName() const override { return QStringLiteral("TZaznamDPHPvr"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 2; }
    QString GetTableName() const override;
};

// --- Shared database ---

class TCisZaznamSpol : public TCisZaznamUrSpol {
public:
    using TCisZaznamUrSpol::TCisZaznamUrSpol;
};
class TCisZaznamSpolClass : public TZaznamClassOf<TCisZaznamSpolClass, TCisZaznamUrSpolClass, TCisZaznamSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisZaznamSpol"); }
    int GetTypTab() const override { return 2; }
};

// The shared settings row is saved without the code-list checks.
class TCisNasSpol : public TCisZaznamSpol {
public:
    using TCisZaznamSpol::TCisZaznamSpol;
    void Kontrola() override {}
};
class TCisNasSpolClass : public TZaznamClassOf<TCisNasSpolClass, TCisZaznamSpolClass, TCisNasSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisNasSpol"); }
};
class TCisUzivNasSpolClass : public TZaznamClassOf<TCisUzivNasSpolClass, TCisZaznamSpolClass, TCisZaznamSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisUzivNasSpol"); }
};
class TCisPocNasClass : public TZaznamClassOf<TCisPocNasClass, TCisZaznamSpolClass, TCisZaznamSpol> {
public:
    QString ClassName() const override { return QStringLiteral("TCisPocNas"); }
};

class TUziv : public TUzivUr {
public:
    using TUzivUr::TUzivUr;
};
class TUzivClass : public TZaznamClassOf<TUzivClass, TUzivUrClass, TUziv> {
public:
    QString ClassName() const override { return QStringLiteral("TUziv"); }
    int GetTypTab() const override { return 1; }
};

// Registers the product's record classes in the record-class registry, in
// the order the framework relies on (users and settings first), and binds
// the user-defined fields to table type 4.
void RegistrujTridyPvr();
