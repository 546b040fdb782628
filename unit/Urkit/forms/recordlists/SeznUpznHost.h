#pragma once
// What a record list's notifications ask of their list beyond the list base:
// the class whose notifications it shows and their column, whether a show
// setting shows them while browsing, and the closing of the window.

class TZaznamClass;
class TZobrazitUpozorneni;
class TfFormUrSeznBase;
class QString;

class ISeznUpznHost {
public:
    virtual ~ISeznUpznHost() = default;
    // The list form itself.
    virtual TfFormUrSeznBase &UpznHostList() = 0;
    virtual const TZaznamClass *UpznHostClass() const = 0;
    virtual QString UpznHostFieldName() const = 0;
    virtual bool UpznHostIsZobrazit(const TZobrazitUpozorneni &setting) const = 0;
    // Closes the main window's notification window.
    virtual void UpznHostClose() = 0;
};
