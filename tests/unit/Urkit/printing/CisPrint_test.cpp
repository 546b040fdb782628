// Report template code lists: access rights per template (refused without a
// rights checker), the list template's settings, finding the template rows
// and the default template, and the questions about system templates.

#include "ProgramFolder.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "UrTestClasses.h"
#include "uCisPrint.h"
#include "uPrintUr.h"
#include "uUrServiceWrapper.h"
#include "QtTestText.h"

#include <QDir>
#include <QTemporaryDir>

using namespace urtest;

namespace {

// The default template code sits in a static member, so a test can set it without holding a record
// and whatever instance the printing code works with reads the same value. It also outlives a
// test, which is why the fixture clears it.
class TFakturaSablony : public TZaznamBase, public IVychoziSablonaZaznamu, public ITiskZaznamu {
public:
    using TZaznamBase::TZaznamBase;
    // This number comes back as TypAg=1042 in the expected queries below; change both together.
    int GetTypAgSablony() const override { return 1042; }
    QString GetVychoziKodSablony() const override { return vychozi; }
    void SetVychoziKodSablony(const QString &kod) override { vychozi = kod; }
    std::unique_ptr<TPrintUr> CreatePrintZaznamu(int) const override;
    static inline QString vychozi;
};

class TFakturaSablonyClass : public TZaznamClassOf<TFakturaSablonyClass, TZaznamClass, TFakturaSablony> {
public:
    QString ClassName() const override { return QStringLiteral("TFakturaSablony"); }
    QString GetTableName() const override { return QStringLiteral("Faktura"); }
    TApl GetApl() const override { return aplPelvar; }
};

// A print that is no record print.
class PlainPrint : public TPrintUr {
public:
    QString GetNazevApl() const override { return {}; }
    QString GetInfoProgram() const override { return {}; }
    QString GetKodUziv() const override { return {}; }
};

// Defined after PlainPrint because make_unique needs that class to be complete, while the record
// class above it needs just the declaration.
std::unique_ptr<TPrintUr> TFakturaSablony::CreatePrintZaznamu(int) const
{
    return std::make_unique<PlainPrint>();
}

// Its records are bare TZaznamBase objects with neither the default template interface nor the
// print interface, so asking for template rows or a print must end in an assertion.
class TBezSablonClass : public TZaznamClassOf<TBezSablonClass, TZaznamClass, TZaznamBase> {
public:
    QString ClassName() const override { return QStringLiteral("TBezSablon"); }
    TApl GetApl() const override { return aplPelvar; }
};

struct CisPrintTest : testing::Test {
    UrFramework framework;
    ScopedServices<TUrServices> services;
    ScriptedSql sql;
    CisPrintTest()
    {
        // Any application gets a default-constructed connection; the query texts are recorded and
        // answered by the scripted sql member.
        services->defaultPripojeni = [](TApl) { return TPripojeni{}; };
        // Without this, a code set by an earlier test would still be the default here and the
        // result would depend on test order.
        TFakturaSablony::vychozi.clear();
    }
};

} // namespace

TEST(CisPrint, AccessListFindsExactCodes)
{
    TKodCisPristupy p;
    // The longer code FA1 comes first and FA is listed twice, so a prefix match would give 0 and a
    // last match 2. The expected index 1 needs a full comparison that stops at the first hit.
    TKodCisPristupClass::AddPristup(QStringLiteral("FA1"), 9, p);
    TKodCisPristupClass::AddPristup(QStringLiteral("FA"), 3, p);
    TKodCisPristupClass::AddPristup(QStringLiteral("FA"), 4, p);
    EXPECT_EQ(TKodCisPristupClass::Find(QStringLiteral("FA"), p), 1);
    // Neither case folding nor trimming applies: "fa" and "FA1 " with its trailing space both give
    // -1.
    EXPECT_EQ(TKodCisPristupClass::Find(QStringLiteral("fa"), p), -1);
    EXPECT_EQ(TKodCisPristupClass::Find(QStringLiteral("FA1 "), p), -1);
}

// A listed template goes to the rights checker with its right and the
// current user; without a checker it is refused; unlisted ones print freely.
TEST(CisPrint, TemplateRightsAreCheckedOrRefused)
{
    TKodCisPristupy p;
    TKodCisPristupClass::AddPristup(QStringLiteral("*FA"), 9, p);

    ScopedServices<TUrServices> services;
    // VLASTNI is not in the list, so it passes although pristupProcedure is still unset at this
    // point.
    EXPECT_NO_THROW(OveritPristupSablony(QStringLiteral("VLASTNI"), p));
    try {
        OveritPristupSablony(QStringLiteral("*FA"), p);
        ADD_FAILURE() << "printed without a rights checker";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("K této operaci nemáte oprávnění."));
    }

    QList<int> asked;
    // The right is recorded before the refusal is raised, so a refused call leaves its trace in
    // the list too.
    services->pristupProcedure = [&](int pristup, const QString &, int, TDateTime, bool, const QString &, bool, bool) {
        asked << pristup;
        if (pristup == 9) RaiseError(QStringLiteral("Nemáte právo tisku."));
    };
    EXPECT_THROW(OveritPristupSablony(QStringLiteral("*FA"), p), EErrorMX);
    EXPECT_NO_THROW(OveritPristupSablony(QStringLiteral("VLASTNI"), p));
    // A single 9 shows that the listed code reached the checker with its own right and that
    // VLASTNI did not reach it.
    EXPECT_EQ(asked, QList<int>{9});
}

// The settings are stored as key=value lines. A text holding just _ZobrazitVMenu=1 reads as
// dtazDotaz and true, so a missing _DotazovatNaTiskAZ line leaves dtazDotaz.
TEST(CisPrint, ListTemplateSettingsInData1)
{
    EXPECT_EQ(Data1ToNastaveniSablonySezn(QString()), TNastaveniSablonySezn{});
    for (const TNastaveniSablonySezn &n :
         {TNastaveniSablonySezn{dtazVse, true}, TNastaveniSablonySezn{dtazAktualni, false},
          TNastaveniSablonySezn{dtazDotaz, true}})
        EXPECT_EQ(Data1ToNastaveniSablonySezn(NastaveniSablonySeznToData1(n)), n);
    // Unknown lines are skipped; a value out of range names the setting.
    EXPECT_EQ(Data1ToNastaveniSablonySezn(qs("jine=5\n_ZobrazitVMenu=1")), (TNastaveniSablonySezn{dtazDotaz, true}));
    // Caught by hand rather than with EXPECT_THROW because the message matters: it must quote the
    // key together with the refused value 7.
    try {
        Data1ToNastaveniSablonySezn(qs("_DotazovatNaTiskAZ=7"));
        ADD_FAILURE();
    } catch (const EErrorMX &e) {
        EXPECT_TRUE(e.message().contains(qs("_DotazovatNaTiskAZ=7"))) << e.message().toStdString();
    }
    EXPECT_EQ(TiskOmezitNaTexty.value(dtazAktualni), qs("Vytisknout aktuální záznam"));
}

// With a code that exists only that row; an unknown code, like no code
// without a default, gives every row of the kind; no code takes the default.
TEST_F(CisPrintTest, TemplateRowsOfAClass)
{
    // The first branch answers the existence check, "select id from ...", with one row for FA-2,
    // which makes it the sole known code. The row query begins "select id, Data from" and so falls
    // through to the empty table; the test looks at its text, not at its rows.
    sql.answer = [](const QString &q) {
        if (q.startsWith(QLatin1String("select id from")) && q.contains(QLatin1String("'FA-2'")))
            return table({QStringLiteral("id")}, {ftInteger}, {{Variant(7)}});
        return table({QStringLiteral("id"), QStringLiteral("Data")}, {ftInteger, ftWideString}, {});
    };
    const TFakturaSablonyClass &cls = TFakturaSablonyClass::Instance();
    struct Case {
        const char *kod;
        const char *vychozi;
        const char *last;
    };
    // The second code contains a quote and is unknown, so none of its text may show up in the row
    // query. The last case passes no code and gets its condition from the default FA-2. The
    // trailing space after 1042 belongs to the expected text when no condition follows.
    for (const Case &c : {Case{"FA-2", "", "select id, Data from cis where TypAg=1042 and Kod='FA-2'"},
                          Case{"X'; drop table cis; --", "", "select id, Data from cis where TypAg=1042 "},
                          Case{"", "", "select id, Data from cis where TypAg=1042 "},
                          Case{"", "FA-2", "select id, Data from cis where TypAg=1042 and Kod='FA-2'"}}) {
        TFakturaSablony::vychozi = qs(c.vychozi);
        // Emptied for each case so that last() is a query of this case.
        sql.queries.clear();
        const auto rows = TCisPrintZaznamuClass::GetCisUloziste(cls, qs(c.kod));
        ASSERT_TRUE(rows);
        EXPECT_EQ(sql.queries.last(), qs(c.last)) << c.kod;
    }
    // The log still holds the queries of the last case, where FA-2 came from the default and not
    // from the argument.
    EXPECT_TRUE(sql.queries.first().contains(qs("'FA-2'")));
    EXPECT_THROW(TCisPrintZaznamuClass::GetCisUloziste(TBezSablonClass::Instance(), QString()), EAssertionFailed);
}

TEST_F(CisPrintTest, RecordPrintNeedsARecordPrintClass)
{
    // This record can create a print, but it is a PlainPrint; the class on the next line has
    // records that cannot create one. Both must stop with an assertion.
    EXPECT_THROW(TCisPrintZaznamuClass::Tisk(TFakturaSablonyClass::Instance(), 1, 1, ttNahled), EAssertionFailed);
    EXPECT_THROW(TCisPrintZaznamuClass::Tisk(TBezSablonClass::Instance(), 1, 1, ttNahled), EAssertionFailed);
}

TEST(CisPrint, DefaultTemplatePerComputer)
{
    QTemporaryDir home;
    ProgramFolder::create(home.path() + QLatin1Char('/'));
    QDir(home.path()).mkpath(QStringLiteral("ini"));
    // The program folder is global state. The guard is declared after the temporary directory, so
    // it resets the folder before that directory is removed, also when the test leaves early.
    const auto reset = qScopeGuard([] { ProgramFolder::reset(); });
    TCisPrintZaznamuClass::SetDefaultKod(QStringLiteral("TfCisPrintFaktura"), qs("FA-č2"));
    // Stored in mixed case and read in lower case, so the name is matched without regard to case,
    // and the "č" must survive the round through storage. An unknown name gives an empty string.
    EXPECT_EQ(TCisPrintZaznamuClass::GetDefaultKod(QStringLiteral("tfcisprintfaktura")), qs("FA-č2"));
    EXPECT_EQ(TCisPrintZaznamuClass::GetDefaultKod(QStringLiteral("Jina")), QString());
}

TEST(CisPrint, SystemTemplateQuestionsAndMarks)
{
    ScopedScriptedDialogs dialogs;
    ScopedServices<TUrServices> services;
    QStringList texts;
    // The index of the pressed button, -1 standing for a dialog closed without a choice. The
    // lambda holds it by reference, so each assignment below changes the next reply.
    int answer = 0;
    services->userDialog = [&](const QString &, int, const QString &text, const QStringList &buttons) {
        texts << text + QLatin1Char('|') + buttons.join(QLatin1Char(','));
        return answer;
    };
    EXPECT_EQ(DotazZmenaSystemoveSablony(qs("Faktury")), TZmenaSystemoveSablony::VytvoritKopii);
    answer = 1;
    EXPECT_EQ(DotazZmenaSystemoveSablony(qs("Faktury")), TZmenaSystemoveSablony::ZadatHeslo);
    answer = -1;
    EXPECT_EQ(DotazZmenaSystemoveSablony(qs("Faktury")), TZmenaSystemoveSablony::Zrusit);
    // The answer is still -1 here, so the deletion is declined; with 0, the sole button "Zadat
    // heslo", it goes ahead.
    EXPECT_FALSE(DotazSmazaniSystemoveSablony(qs("Faktury")));
    answer = 0;
    EXPECT_TRUE(DotazSmazaniSystemoveSablony(qs("Faktury")));
    EXPECT_TRUE(texts.first().endsWith(qs("Můžete vytvořit kopii tiskové sestavy.|Vytvořit kopii,Zadat heslo")));
    EXPECT_TRUE(texts.last().contains(qs("nelze ji smazat.</b><br><br>Managerské heslo dočasně přístup uvolní.|Zadat heslo")));

    // A mark needs the template code to equal the default code, and the flag then picks the
    // wording. Two empty codes are equal as well but get no mark.
    EXPECT_EQ(ZnackaSablony(qs("*FA"), qs("*FA"), true), qs("<Originál>"));
    EXPECT_EQ(ZnackaSablony(qs("*FA"), qs("*FA"), false), qs("<Výchozí>"));
    EXPECT_EQ(ZnackaSablony(qs("FA"), qs("FB"), true), QString());
    EXPECT_EQ(ZnackaSablony(QString(), QString(), false), QString());
}
