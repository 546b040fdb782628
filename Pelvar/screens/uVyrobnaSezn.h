#pragma once
// The plants register: a record list of TVyrobna whose new and edited
// records open the plant's edit form; "Nastavení výrobny" opens the only
// plant's card directly.

#include "FormUrSeznClass.h"
#include "uPvrSezn.h"

class TfVyrobnaSezn : public TfPvrSezn {
public:
    explicit TfVyrobnaSezn(QWidget *owner = nullptr);
    const TZaznamClass *GetZaznamClass() const override;
    TEditFormFactory GetEditFormClass() const override;
    void Init() override;

    // With exactly one plant its card in edit mode, else the plants list; both modal.
    static void OpenVyrobna();

protected:
    QString NapovedaCaption() const override;
    QString NapovedaText() const override;
    QString DotazDeleteText() const override;
};

class TfVyrobnaSeznClass : public TfFormUrSeznClassOf<TfVyrobnaSeznClass, TfFormUrSeznClass, TfVyrobnaSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TfVyrobnaSezn"); }
};
