#pragma once
// An edit form class as a value: its name, the record class it edits and how
// to open it. Code that opens the editor of any record (the document history)
// looks the class up in a list of them.

#include "uFormUrEdit.h"

#include <functional>
#include <vector>

struct TfFormUrEditClass {
    QString Name;
    const TZaznamClass *ZaznamClass = nullptr;
    std::function<TfFormUrEdit *(const TFormUrEditOpen &, TFormUrEditResult *)> Open;

    template <class F>
    static TfFormUrEditClass Of(QString name, const TZaznamClass &zaznamClass)
    {
        return {std::move(name), &zaznamClass, [](const TFormUrEditOpen &args, TFormUrEditResult *result) {
                    return static_cast<TfFormUrEdit *>(TfFormUrEdit::OpenForm<F>(args, result));
                }};
    }
};

// The first class of the list that edits records of zaznamClass; null when none.
const TfFormUrEditClass *FindEditFormClass(const std::vector<const TfFormUrEditClass *> &classList,
                                           const TZaznamClass &zaznamClass);
