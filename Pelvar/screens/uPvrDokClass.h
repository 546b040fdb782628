#pragma once
// The framework's attachment and document-storage record classes bound to
// the product's database: attachments in table "PripojeneDok", storages as
// code-list rows of their own kind. They derive from the record forms'
// classes, so they live above the product's domain; the product data module
// takes them through its services (PvrDomainServices.h).

#include "uCisUloziste.h"
#include "uPripojeneDok.h"

class TCisUlozistePvrClass : public TZaznamClassOf<TCisUlozistePvrClass, TCisUlozisteClass, TCisUloziste> {
public:
    QString ClassName() const override { return QStringLiteral("TCisUlozistePvr"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override { return 5; }
    // The product's name of the kind, as for its other code lists.
    QString GetName() const override;
};

class TPripojenyDokPvrClass : public TZaznamClassOf<TPripojenyDokPvrClass, TPripojenyDokClass, TPripojenyDok> {
public:
    QString ClassName() const override { return QStringLiteral("TPripojenyDokPvr"); }
    // The attachments lie in the product database.
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 3; }
    QString GetTableName() const override;
    const TCisUlozisteClass &UlozisteClass() const override { return TCisUlozistePvrClass::Instance(); }
};
