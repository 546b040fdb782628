#pragma once
// A register's user filter: ordered rows, each a field, a comparison and a
// right operand, joined by OR / AND / AND NOT. Rows are kept in a code-list
// row as plain text (one TAB-terminated line per row) and turned into the
// condition a list adds to its SELECT, in the dialect of the register's
// connection. A stored filter comes from the shared database, so every row
// is checked against the register's field definitions before it reaches SQL.

#include "DefFiltrRec.h"
#include "FieldTypes.h"
#include "uClassMX.h"
#include "uUrPripojeni.h"
#include "uUrSpol.h"
#include "uValueFind.h"

#include <vector>

class TfInputValueMX;
struct TInputValue;

struct TFiltrRec {
    QString TypBoolOperator; // "", "OR", "AND" or "AND NOT"
    QString Pole1_nazev;     // "Table.Field", "VolnePozice.Field" or a bare expression field
    QString Pole1_hodnota;   // the field's label
    TFieldType Pole1_FieldType = ftUnknown; // normalized
    TTypOperator TypOperator = toNull;
    // The right operand: a value of the field's type, the other field's
    // name (tpField), Null when empty or asked at run time.
    Variant Pole2_hodnota = Variant::null();
    VariantArray Interval; // tpInterval: [from, to]; a Null (or zero date) bound is open
    TTypPole Pole2_TypPole = tpPoleNull;
    QString Pozn;
};
using TFiltrRecs = std::vector<TFiltrRec>;

struct TFiltrParam {
    bool BezDotazu = false; // never ask for run-time values
};

void ClearFiltrRec(TFiltrRec &rec);
inline void InitFiltrParam(TFiltrParam &param) { param = TFiltrParam(); }
// One row as its stored line (eight TAB-terminated fields, no CR LF).
QString FiltrRecToStr(const TFiltrRec &rec);
// Reads one stored line; EUrError naming what is damaged.
TFiltrRec StrToFiltrRec(const QString &line);
inline QString DefFiltrRecToStr(const TDefFiltrRec &rec) { return DefFiltrRecToText(rec); }
inline TDefFiltrRec StrToDefFiltrRec(const QString &text) { return DefFiltrRecFromText(text); }

// The caption of an operand kind and of a comparison, and a comparison's SQL symbol.
QString TypPoleCaption(TTypPole typ);
QString TypOperatorCaption(TTypOperator op);
QString TypOperatorSymbol(TTypOperator op);
// The name a row stores for a field definition: "Table.Field" for a table
// column, "VolnePozice.Field" for a user-defined field, else the bare name.
QString FiltrPole1Name(const TFieldDefMX &def);

class TFiltr {
public:
    TFiltr(const TPripojeni &pripojeni, TFieldDefsMXArray fieldDefs, const TTypTabAg &typTabAgFiltr,
           const QString &nazevEvidence);
    virtual ~TFiltr() = default;

    TFiltrRecs &Rows() { return FListFiltr; }
    const TFiltrRecs &Rows() const { return FListFiltr; }
    const TFieldDefsMXArray &FieldDefs() const { return FFieldDefsMX; }
    void SetFieldDefs(const TFieldDefsMXArray &defs) { FFieldDefsMX = defs; }
    const QString &NazevEvidence() const { return FNazevEvidence; }
    const TTypTabAg &TypTabAgFiltr() const { return FTypTabAgFiltr; }
    const TPripojeni &Pripojeni() const { return FPripojeni; }
    TTypDB TypDB() const { return FPripojeni.TypDB; }
    // The user's search settings (the collation on SQL Server).
    TNasVyhledatText NasVyhledatText;

    // Replaces all rows by those of a stored text; a damaged or hostile text
    // raises EUrError naming the filter (nazevFiltru, when known) and keeps
    // the rows as they were.
    void StrHexToList(const QString &text, const QString &nazevFiltru = QString());
    QString ListToStrHex() const;
    // The index of the last row with that field label and right operand (as
    // text); -1 when none.
    int FindFilterName(const QString &pole1Hodnota, const QString &pole2Hodnota) const;
    // The condition of all rows (see the source for the joining rule).
    QString ListToSQL(const QString &nazevFiltru, const TFiltrParam &param, bool uzivZobrazeni);
    virtual void SpecialSqlWhere(const QString &fieldName, TTypPole typPole, QString &hodnota) const;
    virtual void GetTextPole2(const QString &pole1Nazev, const Variant &pole2Hodnota, QString &text) const;
    // The condition of a find request.
    QString GetSqlWhere(const TValueFind &find);
    // Loads the saved filter of the code from the code-list table and builds
    // its condition; False (nazev "--") when there is no single such row, or
    // when bezDotazu forbids asking for the run-time values it needs.
    bool GetFiltrSqlWhere(const QString &kod, bool bezDotazu, QString &nazev, QString &sql);
    QString GetFiltrSqlWhere(const QString &kod, bool bezDotazu);

    // Adds to a value dialog the input of a field compared by an operator.
    static TInputValue *InputValueMX_Add(TfInputValueMX &dialog, const TFieldDefMX &def, TTypOperator op);

    // The run-time values dialog; tests and callers may replace it. Fills
    // the tpZadat rows' values; False when cancelled.
    bool ZadatHodnoty(const QString &nazevFiltru);

    static const QString RaiseErrorZadat; // the condition stored for filters that ask at run time

protected:
    // Refuses a row that does not fit the register; the message names the filter.
    void KontrolaRadku(const TFiltrRec &rec, const QString &nazevFiltru) const;
    const TFieldDefMX *FindPole1Def(const QString &name) const;

private:
    QString rowCondition(const TFiltrRec &rec, bool uzivZobrazeni) const;
    QString valueToSql(const TFiltrRec &rec, const QString &left) const;

    TTypTabAg FTypTabAgFiltr;
    QString FNazevEvidence;
    TFieldDefsMXArray FFieldDefsMX;
    TFiltrRecs FListFiltr;
    TPripojeni FPripojeni;
};
