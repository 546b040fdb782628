#pragma once
// The relations object every record owns: it builds the condition that
// selects the rows referring to the record's key, carries a change of the key
// to those rows and tells the open lists which rows it changed.

#include "uTypTabAgIdRecList.h"
#include "uUrClass.h"

class TRelaceBase {
public:
    virtual ~TRelaceBase() = default;
    virtual QString GetFieldQuote(const QString &fieldName) const = 0;
    virtual QString GetWhereFK(const TRel &rel, bool aGetOldFieldValue, bool &prazdnaPodm) const = 0;
};

class TRelace : public TRelaceBase {
public:
    explicit TRelace(TZaznamBase &aZaznam) : FZaznam(aZaznam) {}

    static void AddRelArray(TRelArray &relArray, const TRel &rel) { relArray.push_back(rel); }
    static TRel ReverseRel(const TRel &rel);
    // The relations of registered classes that point to zaznamClass
    // (TZaznamClass::GetRelArrayReverse), each naming the class that holds it.
    static TRelArray RelArrayReverse(const TZaznamClass &zaznamClass);

    TZaznamBase &Zaznam() const { return FZaznam; }
    TRelArray RelArray() const { return FZaznam.Class().GetRelArray(); }
    // "'" for text columns, nothing for integer columns.
    QString GetFieldQuote(const QString &fieldName) const override;
    // "(Foreign=value) and ..." over the owner's old or current key values;
    // prazdnaPodm tells that every key value was empty.
    QString GetWhereFK(const TRel &rel, bool aGetOldFieldValue, bool &prazdnaPodm) const override;
    QString GetWhereFK(const TRel &rel, bool aGetOldFieldValue) const;
    // Carries a changed key to the rows that refer to it (after a save's update).
    void Aktualizace(const TPripojeni &pripojeni, bool dontSendRefresh);
    // Hands the collected rows to the open lists.
    void InsertUpdateRecords();
    const TTypTabAgIdRecList &TypTabAgIdRecList() const { return FTypTabAgIdRecList; }

private:
    // A key value as an SQL literal for its column.
    QString Literal(const QString &primaryField, const Variant &value) const;

    TZaznamBase &FZaznam;
    TTypTabAgIdRecList FTypTabAgIdRecList;
};
