#pragma once
// An edit form class as a value: its name, the record class it edits and how
// to open it, with what opening takes and leaves. Code that opens the editor
// of any record (the document history, a code list's rows) looks the class up
// in a list of them; below the edit forms an opened form is seen only as
// IFormUrEditRun.

#include "uClassMX.h"
#include "uUrPripojeni.h"
#include "uUrSpol.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class TZaznamClass;
class TfFormUrEdit;
class TfFormUrSeznBase;

// The set of TFormUrEditFlag.
class TFormUrEditFlags {
public:
    TFormUrEditFlags() = default;
    TFormUrEditFlags(std::initializer_list<TFormUrEditFlag> flags)
    {
        for (auto f : flags) m_bits |= uint8_t(1u << f);
    }
    bool contains(TFormUrEditFlag f) const { return (m_bits & (1u << f)) != 0; }

private:
    uint8_t m_bits = 0;
};

// What OpenForm is given.
struct TFormUrEditOpen {
    int Id = -1; // -1 a new record
    TFormStyleMX Style = fsShowModal;
    TPripojeni Pripojeni;
    TFormUrEditFlags Flags;
    TfFormUrSeznBase *Sender = nullptr; // the list refreshed after a save
    int IdSablona = -1;                 // template record of a new one, -1 none
    int TypCisRady = 0;                 // document type of the series choice
    bool JeVzor = false;
};

// What a modal run leaves the caller: the form is gone by then.
struct TFormUrEditResult {
    bool Saved = false; // the record was saved at least once
    int Id = -1;        // its id after the last save
};

// What code below the edit forms does with an opened (hidden) edit form.
class IFormUrEditRun {
public:
    virtual ~IFormUrEditRun() = default;
    virtual TfFormUrEdit &EditForm() = 0;
    // Runs the form modally through the dialog service.
    virtual void RunModal() = 0;
    // After the run: whether the record was saved, and its id.
    virtual bool RunSaved() const = 0;
    virtual int RunId() const = 0;
};

struct TfFormUrEditClass {
    QString Name;
    const TZaznamClass *ZaznamClass = nullptr;
    // Opens the editor as TfFormUrEdit::OpenForm does; null when run modally.
    std::function<IFormUrEditRun *(const TFormUrEditOpen &, TFormUrEditResult *)> Open;

    template <class F>
    static TfFormUrEditClass Of(QString name, const TZaznamClass &zaznamClass)
    {
        return {std::move(name), &zaznamClass,
                [](const TFormUrEditOpen &args, TFormUrEditResult *result) -> IFormUrEditRun * {
                    return F::template OpenForm<F>(args, result);
                }};
    }
};

// The first class of the list that edits records of zaznamClass; null when none.
const TfFormUrEditClass *FindEditFormClass(const std::vector<const TfFormUrEditClass *> &classList,
                                           const TZaznamClass &zaznamClass);
