/*
 * Makes list forms through descriptors and maps register ids to them. The virtual NewObject
 * decides which form is built, and Create then prepares it. The map holds bare pointers, so a
 * registered descriptor must outlive its use, as the static Instance objects do.
 */
#include "FormUrSeznClass.h"

#include "uFormUrSeznBase.h"

#include <QApplication>
#include <QHash>
#include <QScopeGuard>
#include <memory>

namespace {
// A local static exists from the first call, so registering during static initialisation works
// too.
QHash<int, const TfFormUrSeznBaseClass *> &evidenceRegistry()
{
    static QHash<int, const TfFormUrSeznBaseClass *> classes;
    return classes;
}
} // namespace

const TfFormUrSeznBaseClass &TfFormUrSeznBaseClass::Instance()
{
    static const TfFormUrSeznBaseClass self;
    return self;
}

bool TfFormUrSeznBaseClass::InheritsFrom(const TfFormUrSeznBaseClass &ancestor) const
{
    // Descriptors are compared by address, and a class counts as its own ancestor.
    for (const TfFormUrSeznBaseClass *c = this; c; c = c->Parent())
        if (c == &ancestor) return true;
    return false;
}

TfFormUrSeznBase *TfFormUrSeznBaseClass::NewObject(QWidget *owner) const
{
    return new TfFormUrSeznBase(owner);
}

TfFormUrSeznBase *TfFormUrSeznBaseClass::Create(QWidget *owner) const
{
    // Frees the form if AfterConstruction throws. FFormClass is set before that call so the
    // preparation can already use it.
    std::unique_ptr<TfFormUrSeznBase> form(NewObject(owner));
    form->FFormClass = this;
    form->AfterConstruction();
    return form.release();
}

TfFormUrSeznBase *TfFormUrSeznBaseClass::OpenForm(QWidget *owner) const
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor even when Create throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    return Create(owner);
}

void RegisterEvidenceSeznClass(int idEvidence, const TfFormUrSeznBaseClass &cls)
{
    // A second registration of the same id replaces the first.
    evidenceRegistry().insert(idEvidence, &cls);
}

const TfFormUrSeznBaseClass *EvidenceSeznClass(int idEvidence)
{
    return evidenceRegistry().value(idEvidence, nullptr);
}
