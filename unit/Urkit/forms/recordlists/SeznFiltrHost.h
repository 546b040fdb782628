#pragma once
// What a record list's filters ask of their list beyond the list base: the
// record class, the parts of its SELECT, the reload with a condition, the
// hooks a list class answers about its filters, and the hint it shows.

#include "uClassMX.h"

#include <QString>

class QWidget;
class TAdoConnectionMX;
class TButtonItem;
class TCategoryButtons;
class TCategoryButtonsMX;
class TZaznamClass;
class TfFormUrSeznBase;

class ISeznFiltrHost {
public:
    virtual ~ISeznFiltrHost() = default;
    // The list form itself.
    virtual TfFormUrSeznBase &FiltrHostList() = 0;
    virtual const TZaznamClass *FiltrHostZaznamClass() const = 0;
    virtual TAdoConnectionMX *FiltrHostConnection() = 0;
    virtual TTypDB FiltrHostTypDB() = 0;
    virtual void FiltrHostSqlFrom(QString &text) = 0;
    // The list's mandatory condition and the condition it is loaded with now.
    virtual QString FiltrHostPovinnaPodminka() = 0;
    virtual QString FiltrHostPravePouzivaneSQLWhere() const = 0;
    // Loads the rows with the condition.
    virtual void FiltrHostOpenTable(const QString &where) = 0;
    // The date column of the quick filter, the user-setting field of the
    // default filter (both empty: none) and whether a filter is mandatory.
    virtual QString FiltrHostQuickFiltrFieldName() = 0;
    virtual QString FiltrHostDefFiltrFieldName() = 0;
    virtual bool FiltrHostFiltrPovinny() const = 0;
    // The user sees only the records of their own.
    virtual bool FiltrHostOwnRecordsOnly() const = 0;
    virtual void FiltrHostShowHint(QWidget *at, const QString &text, int timeMs) = 0;
    // The categories of the special-marking chooser and a click in it.
    virtual void FiltrHostFillSpecSelect(TCategoryButtonsMX &buttons) = 0;
    virtual void FiltrHostSpecSelectClick(TCategoryButtons &sender, const TButtonItem &item) = 0;
};
