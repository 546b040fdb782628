#pragma once
// The stored filters a record list narrows itself by, as the list sees them,
// and the error of a filter that does not exist.

#include "uClassMX.h"
#include "uUrSpol.h"

#include <QString>

// A stored filter that does not exist.
class EUrErrorFiltr : public EUrError {
public:
    using EUrError::EUrError;
    QString className() const override { return QStringLiteral("EUrErrorFiltr"); }
};

// The stored filters a list narrows itself by.
class ISeznFiltrEngine {
public:
    virtual ~ISeznFiltrEngine() = default;
    // Whether the filter of the code exists; its condition (may be empty) and its name.
    virtual bool GetFiltrSqlWhere(const QString &kod, bool bezDotazu, QString &where, QString &nazev) = 0;
    // The user's choice of a stored filter; False when cancelled.
    virtual bool VyberKodFiltru(QString &kod) = 0;
    // The list's field definitions changed.
    virtual void SetFieldDefs(const TFieldDefsMXArray &defs) { (void)defs; }
};
