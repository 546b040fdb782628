#pragma once
// What a record list's refresh asks of its list beyond the list base: the
// record class, the condition it is loaded with and the reload with a
// condition, the marked ids a list class keeps across reloads, and the
// notification of a re-read row.

#include <QString>

class TAdoConnectionMX;
class TIntegerList;
class TZaznamClass;
class TfFormUrSeznBase;

class ISeznRefreshHost {
public:
    virtual ~ISeznRefreshHost() = default;
    // The list form itself.
    virtual TfFormUrSeznBase &RefreshHostList() = 0;
    virtual const TZaznamClass *RefreshHostZaznamClass() const = 0;
    virtual TAdoConnectionMX *RefreshHostConnection() = 0;
    virtual QString RefreshHostPravePouzivaneSQLWhere() const = 0;
    // Loads the rows with the condition.
    virtual void RefreshHostOpenTable(const QString &where) = 0;
    // The marked ids kept across reloads (none: nullptr), and whether marking skips them now.
    virtual TIntegerList *RefreshHostIdListSel() = 0;
    virtual bool RefreshHostSkipIdListSel() const = 0;
    // Rows were re-read: the notification follows when its window is showing.
    virtual void RefreshHostUpznIfShowing() = 0;
};
