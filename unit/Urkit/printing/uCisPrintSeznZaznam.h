#pragma once
// A row of a list-template code list: a user's report template for a list,
// with the two settings of its editor kept in "Data1" and shown as the
// memory-only fields "_DotazovatNaTiskAZ" (which records it prints) and
// "_ZobrazitVMenu" (offered in the list's print menu). An application
// derives a class per template kind and answers GetTyp.

#include "uCisZaznam.h"

class TCisPrintSeznZaznam : public TCisZaznam {
public:
    static constexpr int iDotazovatNaTiskAZ = 58;
    static constexpr int iZobrazitVMenu = 59;

    explicit TCisPrintSeznZaznam(const TZaznamClass &cls) : TCisZaznam(cls) {}

    // The settings as "Data1"; both at their defaults leave it empty.
    void EncodeData(TZaznamList *detailList) override;
};

class TCisPrintSeznZaznamClass
    : public TZaznamClassOf<TCisPrintSeznZaznamClass, TCisZaznamClass, TCisPrintSeznZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TCisPrintSeznZaznam"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    QString GetDataFieldName() const override { return QStringLiteral("Data1"); }
    NVVArray DataToNVV(const QString &text) const override;
};
