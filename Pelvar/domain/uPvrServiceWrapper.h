#pragma once
// The product's multi-user coordinator: the framework's, with the shared
// database's name and the footer of printed reports.

#include "uUrServiceWrapper.h"

// The class-level answers: the database name of each application.
class TPvrServiceBase : public TUrServiceBase {
public:
    // "PvrSpol" for the shared database, otherwise the framework's answer.
    QString GetAplDatabase(TApl apl) const override;
    // The product's version row (kind 13) and the shared database's (kind 1),
    // with the versions their tables show.
    TUrVerzeStruktury GetAplVerzeStruktury(TApl apl) const override;
    static const TPvrServiceBase &Instance();
};

class TPvrServiceWrapper : public TUrServiceWrapper {
public:
    using TUrServiceWrapper::TUrServiceWrapper;
    // "Vytiskl program Pelvar, <the product's web address>".
    QString VytisklProgram() const override;
    // The factory the shared data module creates the coordinator with.
    static TUrServiceWrapperFactory Factory();
};
