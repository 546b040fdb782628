#pragma once
// A code list on real database files: the product data module's settings
// code list (kind 1, bound to the module, so rows are saved by the module),
// a scripted dialog service and the user's administrator right as the test
// sets it.

#include "TabModulFixture.h"

#include "ControlsServices.h"
#include "ScriptedDialogService.h"
#include "UrFormsServices.h"
#include "uCis.h"
#include "uCisEditBase.h"
#include "uFormUrEditClass.h"

#include <QTemporaryDir>

namespace codelist {

using namespace tabtest;

// The window of the settings code list with the plain code-list editor.
class TfCisNas : public TfCis {
public:
    using TfCis::TfCis;
    const TfFormUrEditClass *GetCisEditClass() const override { return &CisEditBaseClass(TCisNasClass::Instance()); }
    std::function<void(TfFormUrEdit &)> beforeOpen;
    void BeforeOpenCisEdit(TfFormUrEdit &form) override
    {
        if (beforeOpen) beforeOpen(form);
    }
};

struct CodeListDb : TabFixture {
    ScopedScriptedDialogs scripted;
    ScopedServices<TControlsServices> controls;
    ScopedServices<TUrFormsServices> forms;
    bool admin = false;
    QTemporaryDir files;
    const TCisNasClass &cls = TCisNasClass::Instance();

    void SetUp() override
    {
        TabFixture::SetUp();
        prepareSpol({QStringLiteral("INSERT INTO Uziv (IdSkupiny, Skupina, Jmeno, Zkratka, Heslo, Prava, del) "
                                    "VALUES (0, 0, 'Jan Novák', 'jan', '', '', False)")});
        startSpol();
        controls->mngrPristup = [this] { return admin; };
        // The users (the print's user line) on the shared database, the rest on the product's.
        (**services).defaultPripojeni = [this](TApl apl) {
            if (apl == aplSpol) return TabSpolUr() ? TabSpolUr()->GetPripojeni() : TPripojeni();
            return pvr ? pvr->GetPripojeni() : TPripojeni();
        };
        forms->MngrPristup = [this] { mngrChecks << QStringLiteral("mngr"); };
    }
    void TearDown() override
    {
        TabFixture::TearDown();
    }
    QStringList mngrChecks;

    // A row of the settings code list before the module opens its tables.
    void insertCis(const QString &kod, const QString &nazev, int editMode, int typAg = 1)
    {
        ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar);
        TAdoConnectionMX db;
        db.SetConnectionString(pvrConnStr());
        db.Open();
        ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, EditMode) VALUES (%1, %2, %3, %4)")
                    .arg(QuotedStr(kod), QuotedStr(nazev))
                    .arg(typAg)
                    .arg(editMode),
                &db);
    }
    TAdoMD &table() { return *pvr->mdCisNas; }
    std::unique_ptr<TfCisNas> openList(bool vyber = false)
    {
        auto f = std::make_unique<TfCisNas>();
        f->SetBtnVyber(vyber);
        f->SetPripojeni(pvr->GetPripojeni());
        f->Init(cls.GetTypTabAg(), qs("Nastavení"), &table(), true, QString());
        return f;
    }
    QString pvrText(const QString &sql) { return VarToStr(pvrValue(sql)); }
    QString lastText() { return scripted->requests().isEmpty() ? QString() : scripted->requests().last().text; }
    template <class F>
    static QString errorOf(F &&action)
    {
        try {
            action();
        } catch (const Exception &e) {
            return e.message();
        }
        return {};
    }
};

} // namespace codelist
