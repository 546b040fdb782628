// The wrapper and the template print class: system variables, the outputs
// through ShowReport, the failed-preparation path, design and e-mail hooks.

#include "ReportTestSupport.h"
#include "PdfText.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "SysUtilsMX.h"
#include "uPrintUr.h"
#include "uPrintUrServices.h"
#include "QtTestText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Gives the hooks fixed answers so that texts and file names can be compared exactly. The user
// code "ADM", for example, turns up in the note about an edited result and in the name of the
// e-mail attachment. The information memo is not demanded unless a test sets required before
// printing.
class TestPrint : public TPrintUr {
public:
    QString GetNazevApl() const override { return QStringLiteral("Pelvar"); }
    QString GetInfoProgram() const override { return qs("Vytiskl Pelvar 1.0"); }
    QString GetKodUziv() const override { return QStringLiteral("ADM"); }
    bool InfoProgramRequired() const override { return required; }
    bool required = false;
};

// Builds one memo as raw XML. The text is inserted without escaping, so callers must pass text
// that is already valid inside an element. A memo is 18 high, so a second one in the same band
// needs a top of at least 18 to stay clear of the first.
QString memo(const char *name, const char *text, int top = 0)
{
    return qs("<memo name=\"%1\" left=\"0\" top=\"%2\" width=\"360\" height=\"18\">%3</memo>")
        .arg(qs(name))
        .arg(top)
        .arg(qs(text));
}

// The three-argument form of arg fills the places in a single pass, so a percent sign with a digit
// inside the bands or variables is not replaced a second time. Margins are zero, which puts the
// bands at the edge of the page.
QString report(const QString &name, const QString &bands, const QString &variables = QString())
{
    return qs("<report name=\"%1\">%2<page name=\"Page1\" paperWidth=\"100\" paperHeight=\"60\" marginLeft=\"0\" "
             "marginTop=\"0\" marginRight=\"0\" marginBottom=\"0\">%3</page></report>")
        .arg(name, variables, bands);
}

QString title(const QString &objects) { return qs("<reportTitle name=\"RT\" height=\"200\">%1</reportTitle>").arg(objects); }

// Sets two hooks, the address and the company number, and leaves the rest unset. Prints that use
// it must therefore cope with hooks that hold no function.
TPrintUrServices company()
{
    TPrintUrServices s;
    s.GetAdrRec = [] {
        TAdrRec a;
        a.Nazev = qs("Elektrárna O'Brien s.r.o.");
        a.mesto = qs("Písek");
        return a;
    };
    s.GetIC = [] { return QStringLiteral("12345678"); };
    return s;
}

} // namespace

TEST(TiskMX, BitmapReportTextForm)
{
    struct Case {
        const char *text;
        const char *file;
        bool stretched;
    };
    // The suffix "0" turns stretching off; no suffix, "1" and even "10" leave it on. Empty text is
    // valid input and gives an empty file name with stretching on.
    for (const Case &c : {Case{"logo.png", "logo.png", true}, Case{"logo.png;0", "logo.png", false},
                          Case{"logo.png;1", "logo.png", true}, Case{"", "", true}, Case{"a.bmp;10", "a.bmp", true}}) {
        const TBitmapReport b = StrToBitmapReport(qs(c.text));
        EXPECT_EQ(b.FileName, qs(c.file)) << c.text;
        EXPECT_EQ(b.Stretched, c.stretched) << c.text;
    }
    // Stretching switched off is written out as ";0". Without that suffix the text would be read
    // back as stretched, which the round trip in the next check would reveal.
    EXPECT_EQ(BitmapReportToStr({qs("/x/razítko.jpg"), false}), qs("/x/razítko.jpg;0"));
    EXPECT_EQ(StrToBitmapReport(BitmapReportToStr({qs("a.png"), false})).Stretched, false);
}

// The numbers are pinned because a mode inserted in the middle would shift those after it.
// NazvyTypTisk is indexed by the mode itself, so its texts have to follow the same order.
TEST(TiskMX, OutputModesKeepTheirStoredOrder)
{
    EXPECT_EQ(int(ttDesignPreview), 10);
    EXPECT_EQ(int(ttCSV), 16);
    EXPECT_EQ(int(ttPrepare), 21);
    EXPECT_EQ(NazvyTypTisk[ttDesignPreview], qs("Upravit výsledek"));
    EXPECT_EQ(NazvyTypTisk[ttImage], qs("JPEG"));
    EXPECT_TRUE(NazvyTypTisk[ttTiskShowDialog].isEmpty());
    EXPECT_EQ(TTiskMX::GetExportFilter(ttHtml, true).HtmlObrazky, false);
    EXPECT_EQ(TTiskMX::GetExportFilter(ttCSV, false).Format, ReportExportFormat::Csv);
    // Preview is an output mode but not an export, so asking for its filter is treated as a
    // programming error and not as a user message.
    EXPECT_THROW(TTiskMX::GetExportFilter(ttNahled, false), EAssertionFailed);
}

// The system variables stand in their categories as typed values; a company
// name with an apostrophe prints as written; variables the template defines
// itself are dropped.
TEST(PrintUr, SystemVariablesAndTheirCategories)
{
    // The hooks must be in place before ShowReport, which fills the variables from them while it
    // prepares the document.
    const ScopedServices<TPrintUrServices> services(company());
    TestPrint print;
    print.SetDataSablona(report(qs("Faktura"),
                                title(memo("M1", "[Název firmy], [Město firma], IČ [IČ firma]")
                                      + memo("M2", "[Vytiskl]", 20)),
                                qs("<variables><category name=\"Vlastní\"><variable name=\"Cizí\">x</variable>"
                                  "</category></variables>")));
    print.ShowReport(ttPrepare, true);

    const ReportVariables &v = print.Variables();
    struct Case {
        const char *name;
        const char *category;
    };
    // "DIČ firma" and "Email uživatele" are in the list although company() sets no hook for them:
    // a system variable stands in its category even when there is no source for its value.
    for (const Case &c : {Case{"Název firmy", "Adresa"}, Case{"DIČ firma", "Adresa"},
                          Case{"Jméno uživatele", "Uživatel"}, Case{"Email uživatele", "Uživatel"},
                          Case{"Vytiskl", "Systém"}})
        EXPECT_EQ(v.categoryOf(qs(c.name)), qs(c.category)) << c.name;
    // The template's own variable has to be gone from both places, the print's variables and the
    // loaded report.
    EXPECT_FALSE(v.contains(qs("Cizí")));
    EXPECT_TRUE(print.Report().variables.isEmpty());
    EXPECT_EQ(v.value(QStringLiteral("SelfTest")).toBool(), false);

    ASSERT_EQ(print.Prepared().pages.size(), 1u);
    EXPECT_EQ(texts(print.Prepared().pages[0]),
              (QStringList{qs("Elektrárna O'Brien s.r.o., Písek, IČ 12345678"), qs("Vytiskl Pelvar 1.0")}));
    // The document is named after the template and the application.
    EXPECT_EQ(print.Prepared().title, qs("Faktura - Pelvar"));
}

TEST(PrintUr, AnUnnamedTemplateTakesTheApplicationName)
{
    // With no name in the template, the name falls back to GetNazevApl, here "Pelvar".
    TestPrint print;
    print.SetDataSablona(report(QString(), title(memo("M1", "x"))));
    print.ShowReport(ttPrepare, true);
    EXPECT_EQ(print.NazevSestavy(), qs("Pelvar"));
}

TEST(PrintUr, PdfExportThroughShowReport)
{
    const ScopedServices<TPrintUrServices> services(company());
    QTemporaryDir dir;
    TestPrint print;
    print.SetDataSablona(report(qs("Měsíční výkaz"), title(memo("M1", "Výroba [Název firmy]"))));
    print.SetShowDialogExport(false);
    print.SetDirDstExport(dir.path());
    // Passing true prepares the document before the export. The returned text is the full path of
    // the written file, which the following checks open.
    const QString file = print.ShowReport(ttPDF, true);
    EXPECT_TRUE(file.startsWith(dir.path()));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(PdfText(file).contains(qs("Výroba Elektrárna O'Brien s.r.o.")));
    KeepScreenshotCopy(file, QStringLiteral("PrintUr.pdf"));

    // Several records into one document: prepared pages accumulate, the
    // output step prepares nothing again.
    print.ShowReport(ttPrepare, true);
    // The call above with true starts over and leaves one page; this one with false adds a second.
    // The CSV export, also with false, finds pages ready and adds none, so the count stays at 2.
    print.ShowReport(ttPrepare, false);
    const QString csv = print.ShowReport(ttCSV, false);
    EXPECT_EQ(print.Prepared().pages.size(), 2u);
    EXPECT_TRUE(QFileInfo(csv).isFile());

    // Without the dialog a missing folder is a programming error.
    print.SetDirDstExport(dir.path() + QStringLiteral("/chybi"));
    // The folder "chybi" was not created. With the dialog off there is nobody to ask for another
    // one, so the call asserts.
    EXPECT_THROW(print.ShowReport(ttPDF, false), EAssertionFailed);
}

TEST(PrintUr, ALockedTargetIsReportedAndKept)
{
    QTemporaryDir dir;
    TestPrint print;
    print.SetDataSablona(report(qs("Vykaz"), title(memo("M1", "nový"))));
    print.SetShowDialogExport(false);
    print.SetDirDstExport(dir.path());
    // The first export is made to learn the name the print chooses. The file is then replaced by
    // one with known content under the same name.
    const QString file = print.ShowReport(ttText, true);
    QFile::remove(file);
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("starý");
    }
    // Without write permission the export cannot open its target, which stands in for a file held
    // by another application. The inner block above has already closed the file, so the old
    // content is on disk by now.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadOther);
    try {
        // Passing false reuses the pages of the first export, so the failure comes from writing
        // the file and not from preparing the document.
        print.ShowReport(ttText, false);
        FAIL() << "exported over a read-only file";
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("Uzamčeno jinou aplikací. Uzavřete soubor \"%1\"").arg(file));
    }
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old bytes must survive: a failed export may neither truncate nor delete the file that is
    // already there.
    EXPECT_EQ(old.readAll(), QByteArray("starý"));
}

// A template that fails to prepare shows its error once; nothing of that
// document is exported, now or by a later output call.
TEST(PrintUr, AFailedPreparationOutputsNothing)
{
    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    TestPrint print;
    // The title band would print, but the data band asks for a dataset the print does not have.
    // The document fails part way, which is the case where half-made pages could slip into an
    // export.
    print.SetDataSablona(report(qs("Chybna"), title(memo("M1", "a"))
                                                 + qs("<masterData name=\"MD\" dataSet=\"Chybi\" height=\"18\"/>")));
    print.SetShowDialogExport(false);
    print.SetDirDstExport(dir.path());
    // The user has already read the error in the dialog, so the caller gets EAbort, which carries
    // no second message.
    EXPECT_THROW(print.ShowReport(ttPDF, true), EAbort);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(dialogs->requests()[0].text.startsWith(qs("Nastala chyba. Opravte tiskovou sestavu.\n\n")));
    EXPECT_TRUE(dialogs->requests()[0].text.contains(qs("Neznámá datová sada \"Chybi\"")));
    EXPECT_EQ(dialogs->requests()[0].icon, MB_ICONERROR);
    // Passing false asks for output of what is already prepared. It must abort again without
    // reopening the dialog, so the request count stays at 1.
    EXPECT_THROW(print.ShowReport(ttPDF, false), EAbort);
    EXPECT_EQ(dialogs->requests().size(), 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(PrintUr, AnEmptyTemplateIsRefusedOutsideTheDesigner)
{
    TestPrint print;
    try {
        print.ShowReport(ttNahled, true);
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("Tisková sestava neobsahuje žádnou definici"));
    }

    // The designer starts on a new report and the saved template lands where it came from.
    TPrintUrServices s;
    bool novy = false;
    // Plays the designer: it swaps in a whole new template and returns true, meaning there are
    // changes to store. The lambda writes to novy by reference, so novy has to live as long as the
    // hook is installed.
    s.Designer = [&](TTiskMX &tisk, const TReportDesignerOptions &o) {
        novy = o.NovaSestava;
        EXPECT_FALSE(o.PovolitSoubory);
        tisk.Report() = ReportTemplate::fromXml(report(qs("Nová"), title(memo("M1", "x"))).toUtf8());
        return true;
    };
    const ScopedServices<TPrintUrServices> scope(s);
    // Here the change is stored with no dialog scripted; the call with false further down asks
    // before it writes.
    EXPECT_TRUE(print.DesignReport(true));
    EXPECT_TRUE(novy);
    EXPECT_TRUE(print.DataSablona().contains(qs("Nová")));

    // Asked and refused: nothing is written.
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(1));
    const QString before = print.DataSablona();
    s.Designer = [](TTiskMX &tisk, const TReportDesignerOptions &) {
        tisk.Report().name = QStringLiteral("Jina");
        return true;
    };
    // Installed on top of the scope above, which is still alive, so the designer called next is
    // the one that renames the report.
    const ScopedServices<TPrintUrServices> refused(s);
    EXPECT_FALSE(print.DesignReport(false));
    EXPECT_EQ(dialogs->requests().value(0).text, qs("Zapsat změny ?"));
    // The designer did change the loaded report's name to "Jina". The stored text must not follow
    // until the user agrees.
    EXPECT_EQ(print.DataSablona(), before);
}

// A template asking for what the engine cannot print, or holding what the
// format has no word for, is refused as it loads, for printing and for the
// designer alike (which would otherwise save it without the part it dropped):
// the user reads what is wrong, nothing is exported and the stored text stays.
TEST(PrintUr, TemplatesTheEngineCannotPrintAreRefusedWhenLoaded)
{
    // The first template sets label columns on a data band inside a group, the second uses an
    // element the format does not know. One is caught by a rule about the content, the other while
    // reading the XML.
    const struct {
        QString bands;
        const char *message;
    } cases[] = {
        {qs("<groupHeader name=\"G\" condition=\"1\" height=\"20\"><masterData name=\"Stitky\" columns=\"3\" height=\"20\"/>"
            "</groupHeader>"),
         "Šablona sestavy: Pás \"Stitky\": štítky (columns) může tisknout jen hlavní datový pás mimo skupiny"},
        {title(qs("<crossView name=\"Kriz\"/>")), "Neznámý prvek <crossView>"},
    };
    TPrintUrServices s;
    bool designerOpened = false;
    s.Designer = [&](TTiskMX &, const TReportDesignerOptions &) { return designerOpened = true; };
    const ScopedServices<TPrintUrServices> scope(s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        QTemporaryDir dir;
        TestPrint print;
        const QString stored = report(qs("Stitky"), c.bands);
        print.SetDataSablona(stored);
        print.SetShowDialogExport(false);
        print.SetDirDstExport(dir.path());
        // Both ways of loading run on the same object, printing first, so the refused print must
        // not leave anything behind that lets the designer open.
        for (const bool design : {false, true}) {
            try {
                if (design)
                    print.DesignReport(true);
                else
                    print.ShowReport(ttPDF, true);
                // ADD_FAILURE records the error and carries on, so the designer path and the
                // second template are still tried. FAIL would leave the test at once.
                ADD_FAILURE() << "accepted, design " << design;
            } catch (const EErrorMX &e) {
                EXPECT_TRUE(e.message().contains(qs(c.message))) << e.message().toStdString();
                EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
            }
        }
        EXPECT_FALSE(designerOpened);
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
        EXPECT_EQ(print.DataSablona(), stored);
    }
}

TEST(PrintUr, PreviewOfAFreshObjectPreparesNothing)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Esc());
    TestPrint print;
    // With false the empty template is not refused, unlike the preview with true in the test
    // above: there is nothing to prepare, so the preview simply opens with no pages.
    print.ShowReport(ttNahled, false);
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].kind, QStringLiteral("ReportPreview"));
    EXPECT_TRUE(print.Prepared().pages.empty());
    EXPECT_TRUE(print.IsEmptyReport());
}

TEST(TiskMX, EditingTheResultKeepsTheInformationMemo)
{
    TestPrint print;
    // The text "?" is a placeholder. During preparation the memo named frxInfoProgram gets the
    // program information in its place.
    print.SetDataSablona(report(qs("Vykaz"), title(memo("frxInfoProgram", "?") + memo("Memo3", "text", 20))));
    print.ShowReport(ttPrepare, true);
    EXPECT_TRUE(print.InfoProgramExists());

    QStringList names;
    TPrintUrServices s;
    s.Designer = [&](TTiskMX &tisk, const TReportDesignerOptions &o) {
        EXPECT_TRUE(o.UpravaVysledku);
        // In this mode the designer receives the prepared result turned back into a report, so the
        // walk collects names of printed objects and not those of the original template.
        tisk.Report().forEachComponent([&](ReportComponent &c) {
            if (c.kind() == ReportComponentKind::Memo)
                names << c.name;
        });
        return false;
    };
    const ScopedServices<TPrintUrServices> scope(s);
    print.ShowReport(ttDesignPreview, false);
    EXPECT_TRUE(print.IsDesignPreview());
    // An ordinary memo gets a suffix, "Memo3" becoming "Memo3_0_1", while the information memo
    // must keep its exact name. The next preparation finds it by that name.
    EXPECT_EQ(names, (QStringList{QStringLiteral("frxInfoProgram"), QStringLiteral("Memo3_0_1")}));

    // Preparing the edited result again refills the information memo, now with a note naming the
    // user code "ADM". The note appears although the designer returned false.
    print.PrepareReport(true);
    EXPECT_EQ(texts(print.Prepared().pages.at(0)).value(0),
              qs("Vytiskl Pelvar 1.0, Sestava byla upravena uživatelem \"ADM\""));
}

// A template without the information memo the print requires, or with one
// that does not print, stops the print saying in Czech which text and what
// to do, without the program's source lines.
TEST(TiskMX, APrintWithoutTheRequiredInformationMemoStops)
{
    // In the second case the memo exists, but its band has rowCount 0 and so prints no row.
    // Looking for the name in the template would not be enough; the prepared pages have to contain
    // it.
    const struct {
        const char *name;
        QString body;
        const char *message;
    } cases[] = {
        {"missing", title(memo("M1", "x")),
         "Poškozená tisková sestava: chybí v ní text \"frxInfoProgram\" (údaj o programu, který sestavu vytiskl). "
         "Vložte ho v návrhu sestavy, nejlépe do zápatí stránky."},
        {"in a band that does not print",
         title(memo("M1", "x")) + qs("<masterData name=\"Prazdny\" rowCount=\"0\" height=\"20\">") +
             memo("frxInfoProgram", "?") + qs("</masterData>"),
         "Poškozená tisková sestava: text \"frxInfoProgram\" (údaj o programu, který sestavu vytiskl) se nevytiskl. "
         "V návrhu sestavy ho přesuňte do zápatí stránky a nechte viditelný."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestPrint print;
        // Must be set before ShowReport; with the default false both templates would be accepted.
        print.required = true;
        print.SetDataSablona(report(qs("Vykaz"), c.body));
        try {
            print.ShowReport(ttTisk, true);
            ADD_FAILURE() << "printed";
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), qs(c.message));
            EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
        }
        // The check comes before the output, so no job may have been counted as printed.
        EXPECT_FALSE(print.BylPrint());
    }
}

// The e-mail attachment goes into the program's private temporary folder.
TEST(PrintUr, EmailAttachmentInAPrivateFolder)
{
    TPrintUrServices s;
    QString attachment;
    // Plays the user's choice of an e-mail template: it returns the code 3 and the format through
    // the reference parameters. The format decides the attachment's extension, so ttHtml leads to
    // ".html" below.
    s.VyberEmailSablonu = [](int, int &kod, TTypTisk &format) {
        kod = 3;
        format = ttHtml;
        return true;
    };
    s.VytvoritEmailPrilohy = [&](const QString &priloha, int kod, const TZaznamBase *, int) {
        EXPECT_EQ(kod, 3);
        attachment = priloha;
    };
    const ScopedServices<TPrintUrServices> scope(s);
    TestPrint print;
    print.SetDataSablona(report(qs("Vykaz"), title(memo("M1", "x"))));
    print.ShowReport(ttEmail, true);
    EXPECT_EQ(QFileInfo(attachment).fileName(), QStringLiteral("Report_ADM.html"));
    EXPECT_TRUE(QFileInfo(attachment).isFile());
    const QFileInfo folder(QFileInfo(attachment).absolutePath());
    // The attachment must lie in a folder of its own and not directly in the shared temporary
    // folder. The mask in the next check then proves that neither the group nor other users may
    // read that folder.
    EXPECT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // Refusing the template choice aborts silently.
    s.VyberEmailSablonu = [](int, int &, TTypTisk &) { return false; };
    const ScopedServices<TPrintUrServices> refused(s);
    // Returning false from the choice means the user backed out, which ends in EAbort with no
    // dialog to answer.
    EXPECT_THROW(print.ShowReport(ttEmail, false), EAbort);
}

namespace {

// A print whose templates take a stored document header.
class HeaderPrint : public TestPrint {
public:
    // Read through GetHlavPatDokl when a template loads, so a test can change it between two
    // prints. Other indexes get an empty text and are reported as unused.
    QString header;
    bool UseHlavPatDokl(int index) const override { return index == HlavPatDoklHlavicka; }
    QString GetHlavPatDokl(int index) const override { return index == HlavPatDoklHlavicka ? header : QString(); }
};

} // namespace

TEST(TiskMX, AStoredHeaderIsSplicedIntoTheTemplate)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    HeaderPrint print;
    print.header = report(qs("Hlavička"), qs("<reportTitle name=\"RT\" height=\"30\">") + memo("Firma", "Hlavička firmy")
                                             + memo("M1", "dvojí", 12) + qs("</reportTitle>"));
    // The band frxHlavDokl marks the place for the header: invisible and 5 high until the stored
    // part fills it. The memo "M1" in the page header shares its name with one in the part, which
    // triggers the message about a duplicate.
    print.SetDataSablona(report(qs("Dopis"), qs("<reportTitle name=\"frxHlavDokl\" height=\"5\" visible=\"false\"/>"
                                                "<pageHeader name=\"PH\" height=\"20\">")
                                                + memo("M1", "text") + qs("</pageHeader>")));
    print.ShowReport(ttPrepare, true);
    // A name the part shares with the template is reported; loading goes on.
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, qs("V tiskové šabloně \"Hlavička\" byl nalezen duplicitní object \"M1\""));
    EXPECT_EQ(dialogs->requests()[0].icon, 64);
    // The marked band takes over the height of the part's title band, 30 instead of 5, and is
    // switched to visible; otherwise its memos would not print.
    const auto *band = print.Report().findAs<ReportBand>(QStringLiteral("frxHlavDokl"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->visible);
    EXPECT_EQ(band->height, 30);
    // Both memos called "M1" are printed, the header's "dvojí" and the template's "text", so a
    // shared name costs no content.
    EXPECT_EQ(texts(print.Prepared().pages.at(0)), (QStringList{qs("Hlavička firmy"), qs("dvojí"), qs("text")}));

    // A part without "Page1" is refused.
    print.header = qs("<report name=\"H\"><page name=\"Strana\"/></report>");
    try {
        // Passing true loads the template again, which brings in the changed header. The error
        // names the part "Hlavička", not the report name "H" from its XML.
        print.ShowReport(ttPrepare, true);
        FAIL();
    } catch (const EErrorMX &e) {
        EXPECT_EQ(e.message(), qs("Page1 neexistuje v grafickém návrhu \"Hlavička\""));
    }
}
