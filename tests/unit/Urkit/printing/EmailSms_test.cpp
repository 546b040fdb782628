// E-mail and SMS composition: stored templates, the template choice, filling
// a message, the desktop mail program's arguments (no shell), the clean-up of
// the program's own attachments, and the SMS text rules.

#include "ControlsServices.h"
#include "UndeliveredEmail.h"
#include "AppUtilsMX.h"
#include "ChildControls.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "UrTestClasses.h"
#include "uCategoryButtonsMX.h"
#include "uCisZaznam.h"
#include "uDocasnePrilohy.h"
#include "uEmailUr.h"
#include "uPrintUr.h"
#include "uSmsUr.h"
#include "QtTestText.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace urtest;

namespace {

// Returns the path it was given, so a test can create a file and name it in one expression.
QString writeFile(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

class TCisEmailClass : public TZaznamClassOf<TCisEmailClass, TCisZaznamClass, TCisZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TCisEmail"); }
    // Type 31 selects the template rows and reappears in the expected query as TypAg=31.
    int GetTyp() const override { return 31; }
    TApl GetApl() const override { return aplPelvar; }
};

// Stands in for the e-mail form: a test sets the accounts, the user's default account and the
// result of showing, then reads back what was shown. The recording members are mutable because the
// overridden methods are const.
class FakeEmailForm : public TEmailFormClass {
public:
    const TCisZaznamClass &SablonaClass() const override { return TCisEmailClass::Instance(); }
    int PocetTypuSablon() const override { return 2; }
    QString NazevTypuSablony(int typ) const override { return QStringLiteral("Typ %1").arg(typ); }
    // 77 matches no template row of the tests, so seeing it proves that the code came from the
    // definitions and not from the list.
    bool VybratZDefinic(int &kod) const override { kod = 77; return true; }
    QString PrijemceZaznamu(int typ, const TZaznamBase &) const override { return QStringLiteral("zaznam%1@x.cz").arg(typ); }
    bool UcetExistuje(const QString &kod) const override { return ucty.contains(kod); }
    QString VychoziUcetUzivatele() const override { return vychozi; }
    QStringList Ucty() const override { return ucty; }
    TEmailZprava NactiZpravu(int id) const override
    {
        // Echoes the requested id with a fixed subject, so a forward can be checked for both the
        // loaded message and the prefix put before its subject.
        TEmailZprava z;
        z.Id = id;
        z.Predmet = QStringLiteral("Faktura 5");
        return z;
    }
    bool Zobrazit(TEmailZprava &z) const override
    {
        // The copy is taken before returning, since the message and its attachments may change
        // once the form is closed.
        shown = z;
        // The attachments are still there while the form is open.
        for (const TEmailPriloha &p : z.Prilohy) existedWhileOpen << QFile::exists(p.Path());
        return result;
    }
    QStringList ucty;
    QString vychozi;
    bool result = true;
    mutable TEmailZprava shown;
    // Gets one entry per attachment and is not emptied between calls.
    mutable QList<bool> existedWhileOpen;
};

// Clicks the n-th button of the template choice.
ScriptedAnswer clickButton(int n)
{
    // Buttons are counted from 0 across the categories, headings not included. With one template,
    // 0 is "Bez šablony", 1 the template and 2 "Definice šablon".
    return ScriptedAnswer::Do([n](QDialog &dialog) {
        auto *c = FindChildControl<TCategoryButtonsMX>(dialog, QStringLiteral("CategoryButtons"));
        ASSERT_TRUE(c);
        int i = 0;
        for (int k = 0; k < c->CategoryCount(); ++k)
            for (int b = 0; b < c->Category(k)->Count(); ++b, ++i)
                if (i == n) {
                    // The click goes to the viewport because that is the widget ButtonRect's
                    // coordinates are used for here; the centre keeps it clear of the button's
                    // edges.
                    QTest::mouseClick(c->viewport(), Qt::LeftButton, {}, c->ButtonRect(*c->Category(k)->Item(b)).center());
                    return;
                }
        // Reached when n is past the last button, so a wrong index is reported as a test failure.
        FAIL() << "no button " << n;
    });
}

// Ties the registration to a scope. Declare it after the form it registers: it is then destroyed
// first and no pointer to a dead form stays registered.
struct ScopedEmailForm {
    explicit ScopedEmailForm(const TEmailFormClass *f) { RegisterEmailFormClass(f); }
    ~ScopedEmailForm() { RegisterEmailFormClass(nullptr); }
};

// Replaces both ways out to the desktop with recorders that report success, so no program starts.
// The lambdas hold this, so the object must stay where it was built.
struct DesktopCapture {
    ScopedServices<TControlsServices> desktop;
    QList<QUrl> urls;
    QList<QStringList> runs;
    DesktopCapture()
    {
        desktop->openUrl = [this](const QUrl &url) { urls << url; return true; };
        desktop->runMailClient = [this](const QStringList &args) { runs << args; return true; };
    }
};

struct TemplateDb : testing::Test {
    UrFramework framework;
    ScopedServices<TUrServices> services;
    ScriptedSql sql;
    TemplateDb() { services->defaultPripojeni = [](TApl) { return TPripojeni{}; }; }
    // The template rows answer "select * ..." and the row of a code.
    void rows(const std::vector<std::vector<Variant>> &r)
    {
        // The rows are captured by value because the answer is called long after this function has
        // returned.
        sql.answer = [r](const QString &q) {
            const QStringList cols{QStringLiteral("kod"), QStringLiteral("nazev"), QStringLiteral("IdMaster"),
                                   QStringLiteral("Data")};
            const std::vector<TFieldType> types{ftWideString, ftWideString, ftInteger, ftWideMemo};
            if (q.startsWith(QLatin1String("select *"))) return table(cols, types, r);
            std::vector<std::vector<Variant>> hit;
            // Other queries are matched by their ending, Kod='5' for example. A code without a row
            // yields an empty table with the same columns, which is how a missing template is
            // simulated.
            for (const auto &row : r)
                if (q.endsWith(QStringLiteral("Kod='%1'").arg(VarToStr(row[0])))) hit.push_back(row);
            return table(cols, types, hit);
        };
    }
};

} // namespace

TEST(EmailSablona, StoredFormIsReadFieldByField)
{
    // The stored order is account, recipient, subject, attachment, body, type and an optional
    // attachment format. In the third case the five separators after "U" leave four fields empty,
    // then 1 is the type and 3 reads as ttPDF.
    const QString D = OddelovacEmailSablony;
    struct Case {
        QString data;
        TEmailSablona expected;
    };
    const QString body = qs("Dobrý den,\r\nposíláme fakturu.");
    const Case cases[] = {
        {QString(), {}},
        {qs("UCET") + D + "a@b.cz" + D + qs("Předmět") + D + "p.pdf" + D + body + D + "2",
         {qs("UCET"), qs("a@b.cz"), qs("Předmět"), qs("p.pdf"), body, 2, std::nullopt}},
        {qs("U") + D + D + D + D + D + "1" + D + "3", {qs("U"), {}, {}, {}, {}, 1, ttPDF}},
        // A short text fills what it has.
        {qs("U") + D + "x@y.cz", {qs("U"), qs("x@y.cz"), {}, {}, {}, 0, std::nullopt}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EmailSablonaFromStr(c.data), c.expected) << c.data.toStdString();
        // Writing need not reproduce the original text, as short forms are accepted; what counts
        // is that the written text reads back as the same template.
        EXPECT_EQ(EmailSablonaFromStr(EmailSablonaToStr(c.expected)), c.expected);
    }
    // Damaged numbers are named, not read as 0.
    for (const QString &bad : {QString(D + D + D + D + D + "dva"), QString(D + D + D + D + D + "1" + D + "99")}) {
        try {
            EmailSablonaFromStr(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const EErrorMX &e) {
            EXPECT_TRUE(e.message().contains(qs("Poškozená e-mailová šablona"))) << e.message().toStdString();
        }
    }
}

// "Bez šablony" first, then the categories of the wanted and the default
// type with rows under a master, then "Definice šablon".
TEST(EmailSablona, ChoiceButtons)
{
    // The last two numbers of a row are its type and its master. "Skupina" drops out because its
    // master is 0, and "Jiný typ" because type 2 is neither the wanted type 1 nor the default type
    // 0.
    const std::vector<TRadekSablony> radky{{qs("1"), qs("Upomínka"), 1, 1}, {qs("2"), qs("Faktura"), 0, 1},
                                           {qs("3"), qs("Skupina"), 1, 0},  {qs("x"), qs("Bez čísla"), 1, 2},
                                           {qs("4"), qs("Jiný typ"), 2, 1}};
    const TVolbaSablony v =
        SestavVolbuSablon(radky, 2, [](int t) { return QStringLiteral("Typ %1").arg(t); }, 1, 0);
    // A leading "+" marks a category heading; the names after it are its buttons.
    EXPECT_EQ(v.Tlacitka, (StringArray{qs("+Bez šablony"), qs("Bez šablony"), qs("+Typ 0"), qs("Faktura"), qs("+Typ 1"),
                                       qs("Upomínka"), qs("Bez čísla"), qs("+Nastavení"), qs("Definice šablon")}));
    // One code per button and none for a heading: nine texts with four headings leave five codes.
    // "Bez šablony" is 0, "Definice šablon" is -1, and the code "x", which is no number, also
    // becomes 0.
    EXPECT_EQ(v.Kody, (IntegerArray{0, 2, 1, 0, -1}));
}

TEST_F(TemplateDb, ChoosingAndFillingAMessage)
{
    const QString D = OddelovacEmailSablony;
    // Recipient and attachment are left empty. The 1 is the type and the 4 is the format, which is
    // expected below as ttHtml.
    const QString data = qs("SMTP2") + D + D + qs("Faktura za #MESIC#") + D + D + qs("Text") + D + "1" + D + "4";
    rows({{Variant(qs("5")), Variant(qs("Upomínka")), Variant(1), Variant(data)}});
    FakeEmailForm form;
    form.ucty = {qs("SMTP1")};
    ScopedScriptedDialogs dialogs;
    int kod = 0;
    dialogs->push(clickButton(1)); // "Upomínka"
    ASSERT_TRUE(VyberEmailSablonu(form, 1, kod));
    EXPECT_EQ(kod, 5);
    EXPECT_EQ(sql.queries.first(), qs("select * from cis where TypAg=31"));
    // This button stands for the code -1, which is not handed out: the form's VybratZDefinic is
    // asked instead and its 77 comes back.
    dialogs->push(clickButton(2)); // "Definice šablon"
    ASSERT_TRUE(VyberEmailSablonu(form, 1, kod));
    EXPECT_EQ(kod, 77);
    dialogs->push(ScriptedAnswer::Esc());
    EXPECT_FALSE(VyberEmailSablonu(form, 1, kod));

    EXPECT_EQ(LoadEmailSablona(TCisEmailClass::Instance(), 5).FormatPrilohy, ttHtml);
    // No row has the code 6, so the scripted table is empty and loading must stop instead of
    // returning a blank template.
    EXPECT_THROW(LoadEmailSablona(TCisEmailClass::Instance(), 6), EAssertionFailed);

    // An unknown account of the template gives way to the only account; no
    // record: the template's texts as written, no recipient.
    TEmailZprava z;
    FillEmailFromSablona(form, z, 5, nullptr);
    EXPECT_EQ(z.KodEmailUcet, qs("SMTP1"));
    EXPECT_EQ(z.Predmet, qs("Faktura za #MESIC#"));
    EXPECT_TRUE(z.Prijemce.isEmpty());
    // Now SMTP2 exists, so the account named by the template wins.
    form.ucty = {qs("SMTP1"), qs("SMTP2")};
    FillEmailFromSablona(form, z, 5, nullptr);
    EXPECT_EQ(z.KodEmailUcet, qs("SMTP2"));
    // Code 0 means no template. With two accounts and no default there is nothing to decide by, so
    // the SMTP2 left in z by the previous call must be cleared.
    form.ucty = {qs("A"), qs("B")};
    FillEmailFromSablona(form, z, 0, nullptr);
    EXPECT_TRUE(z.KodEmailUcet.isEmpty());
    // The user's default account settles the choice that was open a moment ago.
    form.vychozi = qs("B");
    FillEmailFromSablona(form, z, 0, nullptr);
    EXPECT_EQ(z.KodEmailUcet, qs("B"));
}

// Every argument goes to xdg-email as one argument, whatever it holds; only
// existing attachments go along; an address that would read as an option
// is refused.
TEST(EmailDesktop, XdgEmailArguments)
{
    QTemporaryDir dir;
    // The file name is full of characters a shell would act on. It must come back unchanged as one
    // list element.
    const QString a = writeFile(dir.filePath(qs("faktura 1; $(rm -rf ~).pdf")));
    const QStringList args = XdgEmailArgumenty(qs("a@b.cz; c@d.cz"), qs("Předmět `id` $HOME"), qs("Tělo\n'x'"),
                                               {a, dir.filePath(QStringLiteral("chybi.pdf"))});
    // The two addresses are split at the semicolon, trimmed and placed last, after the options.
    // The file chybi.pdf was not created, so it gets no --attach.
    EXPECT_EQ(args, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), qs("Předmět `id` $HOME"),
                                 QStringLiteral("--body"), qs("Tělo\n'x'"), QStringLiteral("--attach"), a,
                                 QStringLiteral("a@b.cz"), QStringLiteral("c@d.cz")}));
    // Besides the two values with a leading dash, an address with a space inside is refused as
    // well.
    for (const char *bad : {"--attach", "-x@y.cz", "a b@c.cz"})
        EXPECT_THROW(XdgEmailArgumenty(qs(bad), QString(), QString(), {}), EErrorMX) << bad;
}

TEST(EmailDesktop, MailtoWithoutAttachmentsXdgEmailWith)
{
    QTemporaryDir dir;
    DesktopCapture desktop;
    ASSERT_TRUE(OdeslatDesktopem(qs("a@b.cz"), qs("Výkaz & co"), qs("ř"), {}));
    ASSERT_EQ(desktop.urls.size(), 1);
    EXPECT_EQ(desktop.urls[0].scheme(), QStringLiteral("mailto"));
    // The ampersand must be sent as %26, because a bare one would end the subject and start a new
    // parameter of the address. "ý" goes out as its two UTF-8 bytes, %C3%BD.
    EXPECT_TRUE(desktop.urls[0].toString(QUrl::FullyEncoded).contains(QStringLiteral("subject=V%C3%BDkaz%20%26%20co")));
    EXPECT_TRUE(desktop.runs.isEmpty());

    const QString f = writeFile(dir.filePath(QStringLiteral("Report_ADM.pdf")));
    // An attachment switches to the mail client. The empty recipient and body must leave no trace
    // in the arguments: no --body and no blank address.
    ASSERT_TRUE(OdeslatDesktopem(QString(), qs("Výkaz"), QString(), {f}));
    ASSERT_EQ(desktop.runs.size(), 1);
    EXPECT_EQ(desktop.runs[0], (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), qs("Výkaz"),
                                            QStringLiteral("--attach"), f}));
    // Still the one address from the first message, so the second was not sent both ways.
    EXPECT_EQ(desktop.urls.size(), 1);
}

// No mail program takes the print: the user is told, and shown where the
// exported file lies.
TEST(EmailDesktop, APrintNoMailProgramTakesIsShownWithItsAttachment)
{
    QTemporaryDir dir;
    ScopedServices<TControlsServices> desktop; // no launcher
    ScopedScriptedDialogs dialogs;
    const QString f = writeFile(dir.filePath(QStringLiteral("Report_ADM.pdf")));
    QString priloha;
    // The path is read while the dialog is open and kept in an outer variable for the check
    // afterwards. The cast to a reference throws if some other dialog turns up.
    dialogs->push(ScriptedAnswer::Do([&priloha](QDialog &d) {
        priloha = dynamic_cast<TfUndeliveredEmail &>(d).editPriloha->text();
        d.reject();
    }));
    EXPECT_FALSE(OdeslatDesktopem(qs("a@b.cz"), qs("Výkaz"), QString(), {f}));
    EXPECT_TRUE(dialogs->allAnswered());
    // The dialog shows the path with the platform's own separators, so the expected path is
    // converted the same way.
    EXPECT_EQ(priloha, QDir::toNativeSeparators(f));
}

// Only a file the program recorded, lying right in its private temporary
// folder, is deleted: never a caller's file, a link, a folder or anything
// beneath.
TEST(EmailAttachments, OnlyTheProgramsOwnFilesAreDeleted)
{
    // Names are appended directly, so the returned path is expected to end with a separator.
    const QString tmp = PrivatniTmpDir();
    const QString own = writeFile(tmp + QStringLiteral("Report_ADM.pdf"));
    EvidovatDocasnouPrilohu(own);
    // In the right folder but not recorded, which alone must be enough to keep it.
    const QString unrecorded = writeFile(tmp + QStringLiteral("cizi.pdf"));

    QTemporaryDir callerDir;
    const QString caller = writeFile(callerDir.filePath(QStringLiteral("smlouva.pdf")));
    EvidovatDocasnouPrilohu(caller); // recorded by mistake: still outside the folder
    // Recorded and right in the folder, so what must save it is that it is a link; its target is
    // the caller's file.
    const QString link = tmp + QStringLiteral("odkaz.pdf");
    ASSERT_TRUE(QFile::link(caller, link));
    EvidovatDocasnouPrilohu(link);
    QDir(tmp).mkpath(QStringLiteral("sub"));
    const QString folder = tmp + QStringLiteral("sub");
    // Recorded, but one level below the private folder, so it does not count as lying right in it.
    const QString inside = writeFile(folder + QStringLiteral("/a.pdf"));
    EvidovatDocasnouPrilohu(folder);
    EvidovatDocasnouPrilohu(inside);

    // Everything goes in with one call, so a refused entry must not stop the others. The result
    // names just the files that were really deleted.
    const QStringList deleted = SmazatDocasnePrilohy({own, unrecorded, caller, link, folder, inside});
    EXPECT_EQ(deleted, QStringList{own});
    EXPECT_FALSE(QFile::exists(own));
    // For a link, QFileInfo::exists looks at the target, so the entry for the link would also fail
    // if the caller's file were gone.
    for (const QString &kept : {unrecorded, caller, link, folder, inside}) EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    // The private folder does not belong to a QTemporaryDir of this test, so the leftovers are
    // removed by hand. Removing the link leaves its target alone.
    QFile::remove(unrecorded);
    QFile::remove(link);
    QDir(folder).removeRecursively();
}

// The e-mail form gets the message with its attachments; once it is closed
// the program's export is gone and the caller's file stays.
TEST(EmailForm, MessageOpensAndOwnAttachmentsGoAfterwards)
{
    FakeEmailForm form;
    const ScopedEmailForm registered(&form);
    // Five bytes, matched by the Size check below.
    const QString own = writeFile(PrivatniTmpDir() + QStringLiteral("Report_X.pdf"), "12345");
    EvidovatDocasnouPrilohu(own);
    QTemporaryDir callerDir;
    const QString caller = writeFile(callerDir.filePath(QStringLiteral("smlouva.pdf")));
    const QString missing = callerDir.filePath(QStringLiteral("chybi.pdf"));

    int kod = 0;
    form.result = false;
    // The form reports that it was cancelled. The call must return false, and the program's own
    // export must be cleaned up all the same.
    EXPECT_FALSE(VytvoritEmailZaznamu({3, 4}, -1, {own, caller, missing}, kod, false, nullptr, 0));
    // With two records there is no single recipient, so the field gets this general text and the
    // ids travel in the message.
    EXPECT_EQ(form.shown.Prijemce, qs("Hromadný email"));
    EXPECT_EQ(form.shown.Ids, (IntegerArray{3, 4}));
    ASSERT_EQ(form.shown.Prilohy.size(), 3u);
    EXPECT_EQ(form.shown.Prilohy[0].FileName, QStringLiteral("Report_X.pdf"));
    EXPECT_EQ(form.shown.Prilohy[0].Size, 5);
    // A missing file stays in the list and is marked by the size -1 instead of being dropped, so
    // the three positions still match the input.
    EXPECT_EQ(form.shown.Prilohy[2].Size, -1);
    EXPECT_EQ(form.existedWhileOpen, (QList<bool>{true, true, false}));
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(caller));

    // A forward keeps the stored message and marks its subject.
    form.result = true;
    // Here 12 is the id of the stored message, which the fake form loads with the subject "Faktura
    // 5".
    EXPECT_TRUE(VytvoritEmailPrilohy(12, {}, kod, true, nullptr, 0));
    EXPECT_EQ(form.shown.Id, 12);
    EXPECT_EQ(form.shown.Predmet, qs("Fwd: Faktura 5"));
}

TEST(SmsSablona, XmlForm)
{
    // Quotes, angle brackets and an ampersand have a meaning in XML, so the text survives only if
    // it is escaped on writing and restored on reading.
    const TSmsSablona s{qs("GSM"), qs("+420 777 123 456"), qs("Výroba za #MESIC#: \"<ok>\" & hotovo"), 2};
    EXPECT_EQ(SmsSablonaFromXml(SmsSablonaToXml(s)), s);
    EXPECT_EQ(SmsSablonaFromXml(QString()), TSmsSablona{});
    // A foreign element is skipped and leaves the defaults. A root element with nothing but Text
    // fills that one field, and its type reads as -1. XML that breaks off is an error, not an
    // empty template.
    EXPECT_EQ(SmsSablonaFromXml(qs("<xml><jine Text=\"a\"/></xml>")), TSmsSablona{});
    EXPECT_EQ(SmsSablonaFromXml(qs("<xml><root Text=\"a\"/></xml>")), (TSmsSablona{{}, {}, qs("a"), -1}));
    EXPECT_THROW(SmsSablonaFromXml(qs("<xml><root")), EErrorMX);
}

// The recipient provider is asked also without a record.
TEST_F(TemplateDb, SmsMessageIsFilled)
{
    class Form : public TSmsFormClass {
    public:
        const TCisZaznamClass &SablonaClass() const override { return TCisEmailClass::Instance(); }
        int PocetTypuSablon() const override { return 1; }
        QString NazevTypuSablony(int) const override { return {}; }
        bool VybratZDefinic(int &) const override { return false; }
        // Takes a pointer, unlike the e-mail form's reference, so it can be asked with no record.
        // The answer spells out the type and whether a record came along.
        QString PrijemceZaznamu(int typ, const TZaznamBase *z) const override
        {
            return QStringLiteral("typ%1 %2").arg(typ).arg(z ? "zaznam" : "bez");
        }
        bool UcetExistuje(const QString &) const override { return true; }
        QStringList Ucty() const override { return {}; }
        bool Zobrazit(TSmsZprava &z) const override { shown = z; return true; }
        mutable TSmsZprava shown;
    } form;
    rows({{Variant(qs("8")), Variant(qs("Výroba")), Variant(1),
           Variant(SmsSablonaToXml({qs("GSM"), QString(), qs("Výroba hotova"), 1}))}});
    TSmsZprava z;
    FillSmsFromSablona(form, z, 8, nullptr);
    EXPECT_EQ(z.KodSmsUcet, qs("GSM"));
    EXPECT_EQ(z.Text, qs("Výroba hotova"));
    // The type 1 comes from the stored template and "bez" from the null record.
    EXPECT_EQ(z.Prijemce, qs("typ1 bez"));

    int kod = 0;
    EXPECT_FALSE(VytvoritSmsZaznamu(-1, kod, false, nullptr, 0)) << "no form registered";
    RegisterSmsFormClass(&form);
    // Declared after the form, so the registration is taken back before the form is destroyed.
    const auto unregister = qScopeGuard([] { RegisterSmsFormClass(nullptr); });
    ScopedScriptedDialogs dialogs;
    // Button 0 is "Bez šablony", so 1 is the single stored template, with the code 8.
    dialogs->push(clickButton(1));
    EXPECT_TRUE(VytvoritSmsZaznamu(-1, kod, true, nullptr, 1));
    EXPECT_EQ(kod, 8);
    EXPECT_EQ(form.shown.Text, qs("Výroba hotova"));
    EXPECT_EQ(dialogs->requests().first().title, qs("Vyberte SMS šablonu"));
}

TEST(SmsText, MessageCount)
{
    struct Case {
        QString text;
        int count;
    };
    // A plain text fits 160 characters in one message, but a split one carries 153 per part: 306
    // is 2 x 153 and 307 needs a third. A text outside the GSM alphabet fits 70, or 67 per part
    // when split, so 134 still makes two and 135 three. The last case has 106 characters, one
    // message as plain text but two once "ý" forces the shorter limits.
    const Case cases[] = {
        {QString(), 0},
        {QString(160, QLatin1Char('a')), 1},
        {QString(161, QLatin1Char('a')), 2},
        {QString(306, QLatin1Char('a')), 2},
        {QString(307, QLatin1Char('a')), 3},
        {QString(80, QChar(0x20AC)), 1},           // "€" counts twice: 160
        {QString(81, QChar(0x20AC)), 2},
        {QString(70, QChar(0x0159)), 1},           // "ř" is outside the GSM alphabet
        {QString(71, QChar(0x0159)), 2},
        {QString(134, QChar(0x0159)), 2},
        {QString(135, QChar(0x0159)), 3},
        {qs("Výroba") + QString(100, QLatin1Char('a')), 2}, // "ý" forces UCS-2
    };
    // The length is printed on failure to tell which case broke.
    for (const Case &c : cases) EXPECT_EQ(PocetSmsZprav(c.text), c.count) << c.text.size();
}
