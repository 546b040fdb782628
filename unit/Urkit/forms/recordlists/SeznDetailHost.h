#pragma once
// What a record list's detail panel asks of its list beyond the list base:
// the record class, the list's FROM clause, the fields its rows must carry,
// its links and a reload.

#include "uClassMX.h"

#include <QString>

class TZaznamClass;
class TfFormUrSeznBase;

class ISeznDetailHost {
public:
    virtual ~ISeznDetailHost() = default;
    // The list form itself.
    virtual TfFormUrSeznBase &DetailHostList() = 0;
    virtual const TZaznamClass *DetailHostZaznamClass() const = 0;
    virtual void DetailHostSqlFrom(QString &text) = 0;
    // The fields every loaded row carries from now on.
    virtual void DetailHostAddRequiredFields(const StringArray &fieldNames) = 0;
    // A link of the list's description was clicked.
    virtual void DetailHostLinkClick(const QString &linkParam) = 0;
    // Loads the rows again.
    virtual void DetailHostOpenTable() = 0;
};
