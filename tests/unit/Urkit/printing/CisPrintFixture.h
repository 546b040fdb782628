/*
 * Sets up a shared database and a product database with one plant and the given template rows, for
 * tests of the windows that list, edit and print templates. SetUp() registers the record classes
 * and replaces dialogs and services by scripted or recording ones; otevritDb() must follow, since
 * it creates and opens the product database and fills plantId. Windows reach that database through
 * defaultPripojeni. A record print goes from TVyrobnaTisk to TPrintVyrobnyTisk, while list prints
 * end in FakeSezn, whose log the tests compare.
 */
#pragma once
// Report templates kept as code-list rows of a real product database: a
// record class over the plants table that declares the default-template and
// print-class interfaces (its templates of kind 1042, the default kept per
// computer), its record print, a list-template class (kind 1043), and a list
// that records what the template windows ask of it.

#include "TabModulFixture.h"

#include "ControlsServices.h"
#include "ErrorText.h"
#include "ReportPreviewServices.h"
#include "ReportTestSupport.h"
#include "ScriptedDialogService.h"
#include "UrFormsServices.h"
#include "uCis.h"
#include "uCisPrint.h"
#include "uCisPrintSezn.h"
#include "uCisPrintSeznZaznam.h"
#include "uPrintZaznamuUr.h"

namespace cisprint {

using namespace tabtest;

constexpr int TypAgSablonVyroben = 1042;
constexpr int TypAgSablonSeznamu = 1043;

// The templates of plant prints.
class TCisSablonyVyrobenClass : public TZaznamClassOf<TCisSablonyVyrobenClass, TCisPvrClass, TCisPvr> {
public:
    QString ClassName() const override { return QStringLiteral("TCisSablonyVyrobenTest"); }
    QString GetName() const override { return qs("Šablony výroben"); }
    int GetTyp() const override { return TypAgSablonVyroben; }
    int GetPocetZnakuKod() const override { return 3; }
};

// The templates of a list's user prints.
class TCisSablonySeznamuClass
    : public TZaznamClassOf<TCisSablonySeznamuClass, TCisPrintSeznZaznamClass, TCisPrintSeznZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TCisSablonySeznamuTest"); }
    QString GetName() const override { return qs("Šablony seznamu"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override { return TypAgSablonSeznamu; }
    int GetPocetZnakuKod() const override { return 3; }
};

class TVyrobnaTisk : public TZaznamBase, public IVychoziSablonaZaznamu, public ITiskZaznamu {
public:
    // Counting starts at UrFirstSubclassIndex, so the indexes stay clear of those of the base
    // class; GetFieldDefsMX() must use the same constants.
    static constexpr int iKod = UrFirstSubclassIndex;
    static constexpr int iNazev = UrFirstSubclassIndex + 1;
    using TZaznamBase::TZaznamBase;
    int GetTypAgSablony() const override { return TypAgSablonVyroben; }
    // Getter and setter both use ClassName() as the key, so the default is filed under
    // TVyrobnaTisk, the name under which tests also set and read it.
    QString GetVychoziKodSablony() const override { return TCisPrintZaznamuClass::GetDefaultKod(ClassName()); }
    void SetVychoziKodSablony(const QString &kod) override { TCisPrintZaznamuClass::SetDefaultKod(ClassName(), kod); }
    // Only declared here: the body needs TPrintVyrobnyTisk, which needs TVyrobnaTiskClass, which
    // in turn needs this class complete.
    std::unique_ptr<TPrintUr> CreatePrintZaznamu(int id) const override;
};

class TVyrobnaTiskClass : public TZaznamClassOf<TVyrobnaTiskClass, TZaznamClass, TVyrobnaTisk> {
public:
    QString ClassName() const override { return QStringLiteral("TVyrobnaTisk"); }
    QString GetName() const override { return qs("Výrobny"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 5; }
    QString GetTableName() const override { return QStringLiteral("Vyrobny"); }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        // The base definitions are kept and the two columns appended; starting from an empty array
        // would lose the inherited fields.
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        AddFieldDefMX(defs, urtest::def("Kod", ftWideString, TVyrobnaTisk::iKod, 15));
        AddFieldDefMX(defs, urtest::def("Nazev", ftWideString, TVyrobnaTisk::iNazev, 50));
        return defs;
    }
};

class TPrintVyrobnyTisk : public TPrintZaznamuUr {
public:
    using TPrintZaznamuUr::TPrintZaznamuUr;
    const TZaznamClass &GetMasterZaznamClass() const override { return TVyrobnaTiskClass::Instance(); }
};

inline std::unique_ptr<TPrintUr> TVyrobnaTisk::CreatePrintZaznamu(int id) const
{
    return std::make_unique<TPrintVyrobnyTisk>(id);
}

// A template of one title line over the plant.
inline QString sablona(const char *text)
{
    // The text goes into the XML as it is, so an ampersand or a less-than sign must come already
    // escaped. Quotes may stay plain in element content, as in [Vyrobny."Nazev"].
    return QString::fromUtf8(pageXml((QByteArrayLiteral("<reportTitle name=\"RT\" height=\"30\"><memo name=\"M1\" "
                                                        "left=\"0\" top=\"0\" width=\"360\" height=\"20\">") +
                                      text + "</memo></reportTitle>")
                                         .constData()));
}

// The list the list-template window prints for: it records what it is asked.
struct FakeSezn : ISeznTiskSablony {
    QStringList calls;
    QString navrh; // what the designer leaves in the template
    void UzivatelskyTiskSezn(Field &data) override
    {
        calls << QStringLiteral("tisk:") + data.GetDataSet()->FieldByName(QStringLiteral("Kod"))->AsString();
    }
    bool UzivatelskyTiskSeznNavrh(Field &data, int zaznamy, bool bezDotazuUlozeni) override
    {
        // The flag is written as 1 or 0: two records without a question give navrh:2:1.
        calls << QStringLiteral("navrh:%1:%2").arg(zaznamy).arg(bezDotazuUlozeni);
        DataSet *ds = data.GetDataSet();
        // A row being inserted or edited is left in its state; only a browsed one is switched to
        // editing. Nothing is posted here, so storing the row stays with the caller.
        if (ds->State() == dsBrowse) ds->Edit();
        data.SetAsString(navrh);
        return true;
    }
    void RefreshMenuItemTiskUziv() override { calls << QStringLiteral("menu"); }
};

struct CisPrintDb : TabFixture {
    ScopedScriptedDialogs scripted;
    ScopedServices<TControlsServices> controls;
    ScopedServices<TUrFormsServices> forms;
    std::unique_ptr<ScopedServices<ReportPreviewServices>> preview;
    QStringList mngrChecks;
    QString saveAs; // the export file the save dialog answers
    int plantId = -1;

    void SetUp() override
    {
        TabFixture::SetUp();
        for (const TZaznamClass *cls : std::initializer_list<const TZaznamClass *>{
                 &TCisSablonyVyrobenClass::Instance(), &TCisSablonySeznamuClass::Instance(), &TVyrobnaTiskClass::Instance()})
            RegisterUrClass(*cls);
        prepareSpol({});
        startSpol();
        // The product's classes on the product database, the users on the shared one.
        (**services).defaultPripojeni = [this](TApl apl) {
            // Evaluated at each call, so the product database that otevritDb() opens later is
            // found; before that the answer is an empty connection.
            if (apl == aplSpol) return TabSpolUr() ? TabSpolUr()->GetPripojeni() : TPripojeni();
            return pvr ? pvr->GetPripojeni() : TPripojeni();
        };
        forms->MngrPristup = [this] { mngrChecks << QStringLiteral("mngr"); };
        ReportPreviewServices s;
        // saveAs is read when the dialog is asked, so a test has to set it before it prints.
        s.saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) { return saveAs; };
        s.showError = [](QWidget *, const QString &m) { ADD_FAILURE() << m.toStdString(); };
        preview = std::make_unique<ScopedServices<ReportPreviewServices>>(s);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp(): the lambdas in these services use the fixture,
        // so they go first.
        preview.reset();
        TabFixture::TearDown();
    }

    // The product database with a plant and these template rows (code, name, kind, template text).
    struct Radek {
        const char *kod;
        const char *nazev;
        int typAg;
        QString data;
    };
    void otevritDb(std::initializer_list<Radek> radky)
    {
        ZalozitDatabaziZeSablony(pvrConnStr(), tdMSJet, aplPelvar);
        {
            // The connection lives in its own block, so it is gone before openPvr() opens the same
            // database.
            TAdoConnectionMX db;
            db.SetConnectionString(pvrConnStr());
            db.Open();
            ExecSQL(qs("INSERT INTO Vyrobny (Kod, Nazev) VALUES ('V-07', 'Mlýn Štěpánov')"), &db);
            // The template text is substituted last, so percent signs in it are not taken for
            // placeholders.
            for (const Radek &r : radky)
                ExecSQL(QStringLiteral("INSERT INTO Cis (Kod, Nazev, TypAg, EditMode, Data) VALUES (%1, %2, %3, 0, %4)")
                            .arg(QuotedStr(qs(r.kod)), QuotedStr(qs(r.nazev)))
                            .arg(r.typAg)
                            .arg(QuotedStr(r.data)),
                        &db);
        }
        openPvr();
        plantId = pvrValue(qs("SELECT Id FROM Vyrobny WHERE Kod = 'V-07'")).toInt();
    }
    static void setField(DataSet &ds, const char *name, const Variant &v)
    {
        // A row already being inserted or edited stays so; the value is not posted, the caller
        // saves.
        if (ds.State() == dsBrowse) ds.Edit();
        ds.FieldByName(QString::fromLatin1(name))->SetValue(v);
    }
    QString pvrText(const QString &sql) { return VarToStr(pvrValue(sql)); }
    int cisCount(int typAg) { return pvrValue(QStringLiteral("SELECT COUNT(*) FROM Cis WHERE TypAg = %1").arg(typAg)).toInt(); }
    // Empty when no dialog was asked, so a comparison fails instead of last() being called on an
    // empty list.
    QString lastText() { return scripted->requests().isEmpty() ? QString() : scripted->requests().last().text; }
};

} // namespace cisprint
