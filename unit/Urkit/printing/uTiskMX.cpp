/*
 * Prepares a report template into pages and hands those pages to a printer, the preview, a file
 * export or the designer. PrepareReport runs the engine over FReport, FDataSources and FVariables
 * and leaves the result in FPrepared, which every output reads, so it has to come first. While
 * preparing, ReportBeforePrint fills the information memo and sets a flag; PrintReport later
 * refuses to print when the memo is required and the flag is not set. Stored headers and footers
 * are spliced into FReport before preparing. The free functions convert and load picture
 * references and rebuild an editable template from finished pages.
 */
#include "uTiskMX.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "DialogService.h"
#include "Exception.h"
#include "FileUtilsMX.h"
#include "ReportError.h"
#include "ReportOutputFile.h"
#include "ReportPictureDecode.h"
#include "ReportPreviewServices.h"
#include "ReportPreviewWindow.h"
#include "ReportPrinting.h"
#include "ReportRtfCodec.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uPrintUrServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <unistd.h>

// Indexed by the TTypTisk ordinal, so the empty entries hold places: ttTiskShowDialog is 6 and has
// no caption, which keeps ttDesign, 7, on "Návrh". A new mode needs its entry at the same
// position.
const std::array<QString, TypTiskCount> NazvyTypTisk = {
    QString(),
    QStringLiteral("Tisk"),
    QStringLiteral("Náhled"),
    QStringLiteral("PDF"),
    QStringLiteral("HTML"),
    QStringLiteral("RTF"),
    QString(),
    QStringLiteral("Návrh"),
    QStringLiteral("Email"),
    QStringLiteral("SMS"),
    QStringLiteral("Upravit výsledek"),
    QStringLiteral("JPEG"),
    QStringLiteral("Excel"),
    QStringLiteral("OpenOfficeCalc"),
    QStringLiteral("OpenOfficeWriter"),
    QStringLiteral("Text"),
    QStringLiteral("CSV"),
    QString(),
    QString(),
    QString(),
    QString(),
    QString(),
};

const std::array<TTypTisk, 9> ExportniTypyTisk = {ttPDF,   ttHtml,           ttRtf,              ttImage, ttExcel,
                                                  ttOpenOfficeCalc, ttOpenOfficeWriter, ttText, ttCSV};

bool JeExportniTypTisk(TTypTisk typTisk)
{
    return std::find(ExportniTypyTisk.begin(), ExportniTypyTisk.end(), typTisk) != ExportniTypyTisk.end();
}

// ---------------------------------------------------------------- pictures

QString BitmapReportToStr(const TBitmapReport &bitmap)
{
    return bitmap.FileName + QLatin1Char(';') + (bitmap.Stretched ? QLatin1Char('1') : QLatin1Char('0'));
}

TBitmapReport StrToBitmapReport(const QString &text)
{
    TBitmapReport bitmap;
    const QStringList items = text.split(QLatin1Char(';'));
    bitmap.FileName = items.value(0);
    // "a.png" splits into one item and counts as stretched; "a.png;" gives an empty second item
    // and does not.
    bitmap.Stretched = items.size() < 2 || items[1].startsWith(QLatin1Char('1'));
    return bitmap;
}

namespace {

void ShowBitmapReportError(const QString &fileName)
{
    MsgBox(QStringLiteral("Chyba načtení obrázku.") + QLatin1Char('\n') + fileName + QStringLiteral("\n\n")
               + QStringLiteral("Opravte v nastavení tisku"),
           MB_ICONERROR);
}

// The printable area of the page holding `picture`, as the designer reads
// a picture into it; an A4 page's where no page of `report` holds it.
QSizeF PrintableAreaOf(const ReportTemplate &report, const ReportPicture &picture)
{
    // A4 in pixels at 96 per inch: 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 = 1122.5, rounded
    // up.
    QSizeF printable(794, 1123);
    const ReportPage *page = nullptr;
    bool found = false;
    // Relies on a page being visited before its contents: the last page seen when the picture
    // turns up is its owner. The walk cannot be stopped, so `found` makes the remaining visits do
    // nothing and keeps later pages from replacing that owner.
    report.forEachComponent([&](ReportComponent &c) {
        if (found)
            return;
        if (c.kind() == ReportComponentKind::Page)
            page = static_cast<const ReportPage *>(&c);
        else if (&c == &picture)
            found = true;
    });
    if (found && page)
        printable = page->printableRect().size();
    return printable;
}

} // namespace

QString BitmapReportFileError(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // Read as a print reads it: all of its data, damage anywhere refused,
    // at the few pixels a check needs.
    ReportEncodedPicture picture(file.readAll());
    if (picture.within(QSize(64, 64)).isNull())
        return picture.error();
    return {};
}

bool CanLoadBitmapReport(const QString &fileName)
{
    if (BitmapReportFileError(fileName).isEmpty())
        return true;
    ShowBitmapReportError(fileName);
    return false;
}

bool NactiBitmapReport(const ReportTemplate &report, ReportPicture &picture, const TBitmapReport &bitmap)
{
    if (!QFileInfo(bitmap.FileName).isFile())
        return false;
    // Both flags are set before the file is read, so they follow the reference even when the image
    // itself cannot be loaded.
    picture.stretched = bitmap.Stretched;
    picture.autoSize = !bitmap.Stretched;
    // Checked and read in one: decoded once, kept at what its page prints.
    QFile file(bitmap.FileName);
    // readImage returns an error text, empty on success. A file that fails to open or decode is
    // reported to the user, yet the result is still true: false means only that there is no such
    // file.
    if (!file.open(QIODevice::ReadOnly) || !picture.readImage(file.readAll(), PrintableAreaOf(report, picture)).isEmpty())
        ShowBitmapReportError(bitmap.FileName);
    return true;
}

// ---------------------------------------------------------------- the wrapper

namespace {

const QString InfoProgramName = QStringLiteral("frxInfoProgram");
const QString InfoProgramPopis = QStringLiteral("údaj o programu, který sestavu vytiskl");

// Both arrays are indexed by HlavPatDoklPaticka (0) and HlavPatDoklHlavicka (1); keep their order
// in step with those constants.
const char *const HlavPatDoklJmena[] = {"frxPatDokl", "frxHlavDokl"};
const char *const HlavPatDoklPopisy[] = {"Patička", "Hlavička"};

// Whether a file that exists may be replaced: not a folder, not marked
// read-only (no write permission for anybody) and in a folder we may write.
bool CanReplace(const QString &fileName)
{
    const QFileInfo info(fileName);
    // exists() follows links and is false for a dangling one; the link test keeps such a name from
    // passing as free.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir())
        return false;
    // The mode bits only: WriteUser is what the running user may do, which
    // for root ignores the read-only mark.
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!(info.permissions() & anyWrite))
        return false;
    // Replacing a file changes the entries of its folder, so write and search permission on the
    // folder is what counts, not on the file alone.
    return ::access(QFile::encodeName(info.absolutePath()).constData(), W_OK | X_OK) == 0;
}

} // namespace

// FPrepared is never left null: it starts as an empty report and is only ever replaced by a new
// one, so the outputs can dereference it without a test.
TTiskMX::TTiskMX() : FPrepared(std::make_shared<PreparedReport>()) {}

TTiskMX::~TTiskMX() = default;

// Recognises the memo by kind and by name, ignoring case, and overwrites its text for this print.
// Setting the flag here proves that the memo reached printing, which PrintReport checks; an
// override that skips this method makes a required memo look unprinted.
void TTiskMX::ReportBeforePrint(ReportComponent &component, const ReportPrintState &)
{
    if (component.kind() != ReportComponentKind::Memo
        || component.name.compare(InfoProgramName, Qt::CaseInsensitive) != 0)
        return;
    QString text = GetInfoProgram();
    if (FIsDesignPreview)
        text += QStringLiteral(", ") + QStringLiteral("Sestava byla upravena uživatelem \"%1\"").arg(GetKodUziv());
    static_cast<ReportMemo &>(component).setPlainText(text);
    FfrxInfoProgramExists = true;
}

// Makes names unique by adding page and index: "Memo1" as the fifth object of the first page
// becomes "Memo1_0_4". The two exempt memos keep their names, so ReportBeforePrint still
// recognises frxInfoProgram when the edited result is prepared again.
void TTiskMX::SetDesignPreviewName(ReportObject &object, int index, int page)
{
    if (object.kind() == ReportComponentKind::Memo
        && (object.name.compare(InfoProgramName, Qt::CaseInsensitive) == 0
            || object.name.compare(QStringLiteral("frxNazevDodav"), Qt::CaseInsensitive) == 0))
        return;
    object.name = QStringLiteral("%1_%2_%3").arg(object.name).arg(page).arg(index);
}

void TTiskMX::AfterLoadReport(bool)
{
    // Each call collects the template's names afresh, so the footer is checked for duplicates
    // against the header objects already spliced in.
    LoadHlavPatDokl(HlavPatDoklHlavicka);
    LoadHlavPatDokl(HlavPatDoklPaticka);
}

void TTiskMX::LoadHlavPatDokl(int index)
{
    // In design mode the placeholder band stays as the template has it, so the stored part does
    // not get mixed into the template being edited.
    if (FTypTisk == ttDesign)
        return;
    auto *target = FReport.findAs<ReportBand>(QString::fromLatin1(HlavPatDoklJmena[index]));
    if (!target || !UseHlavPatDokl(index))
        return;
    const QString stored = GetHlavPatDokl(index);
    if (stored.isEmpty())
        return;
    const QString popis = QString::fromUtf8(HlavPatDoklPopisy[index]);
    ReportTemplate part;
    try {
        part = ReportTemplate::fromXml(stored.toUtf8());
    } catch (const EReportError &e) {
        RaiseError(e.message(), MB_ICONWARNING);
    }

    // Names must stay unique: what the part brings is reported, and loading goes on.
    QSet<QString> names;
    // Names are compared case-folded, so "Memo1" and "memo1" count as duplicates. A duplicate is
    // only announced; the object is still added under its name.
    auto note = [&](const QString &name) {
        const QString key = name.toCaseFolded();
        if (names.contains(key))
            MsgBox(QStringLiteral("V tiskové šabloně \"%1\" byl nalezen duplicitní object \"%2\"").arg(popis, name),
                   MB_ICONINFORMATION);
        names.insert(key);
    };
    FReport.forEachComponent([&](ReportComponent &c) { note(c.name); });
    ReportPage *page1 = nullptr;
    for (const auto &p : part.pages)
        if (p->name.compare(QStringLiteral("Page1"), Qt::CaseInsensitive) == 0)
            page1 = p.get();
    // Raised before the target band is touched, so a stored part without Page1 leaves the template
    // unchanged.
    if (!page1)
        RaiseError(QStringLiteral("Page1 neexistuje v grafickém návrhu \"%1\"").arg(popis), MB_ICONWARNING);

    // Page1's bands, one below the other, become the component's objects.
    std::vector<const ReportBand *> bands;
    for (const ReportBand *b : {page1->reportTitle.get(), page1->pageHeader.get(), page1->columnHeader.get()})
        if (b)
            bands.push_back(b);
    for (const auto &b : page1->bands)
        bands.push_back(b.get());
    for (const ReportBand *b : {page1->reportSummary.get(), page1->columnFooter.get(), page1->pageFooter.get()})
        if (b)
            bands.push_back(b);
    // From here the placeholder's own objects are replaced. `top` is the summed height of the
    // bands already copied: after a band 40 high, an object at 10 in the next band lands at 50,
    // and if that band is 60 high the target ends up 100 high.
    target->objects.clear();
    double top = 0;
    for (const ReportBand *b : bands) {
        for (const auto &object : b->objects) {
            note(object->name);
            // Cloned because `part` owns the originals and is destroyed when this method returns.
            std::unique_ptr<ReportObject> copy = object->clone();
            copy->top += top;
            target->objects.push_back(std::move(copy));
        }
        top += b->height;
    }
    target->height = top;
    // A placeholder may be hidden in the template; it is shown once it has content. The early
    // returns above leave its visibility alone.
    target->visible = true;
}

std::vector<ReportRequiredText> TTiskMX::PovinneTexty() const
{
    if (!InfoProgramRequired())
        return {};
    return {{InfoProgramName, InfoProgramPopis}};
}

// Passes at once when the memo is not required or has printed. Otherwise it raises an error, which
// stops the caller before anything reaches the printer.
void TTiskMX::PrintReport()
{
    if (!InfoProgramRequired() || FfrxInfoProgramExists)
        return;
    // A damaged template is the user's to mend, so the message says what to do, not where the program stood.
    const bool chybi = FReport.findAs<ReportMemo>(InfoProgramName) == nullptr;
    RaiseError(QStringLiteral("Poškozená tisková sestava: ")
                   + (chybi ? QStringLiteral("chybí v ní text \"%1\" (%2). Vložte ho v návrhu sestavy, "
                                             "nejlépe do zápatí stránky.")
                            : QStringLiteral("text \"%1\" (%2) se nevytiskl. V návrhu sestavy ho přesuňte do "
                                             "zápatí stránky a nechte viditelný."))
                         .arg(InfoProgramName, InfoProgramPopis),
               MB_ICONWARNING);
}

QString TTiskMX::GetIniFile() const
{
    return GetAppDir() + QStringLiteral("ini/FastReport.ini");
}

// bezObrazku matters for HTML only; the other formats keep the default HtmlObrazky. A mode outside
// ExportniTypyTisk ends in the assertion, so a new export mode needs a case here as well as an
// entry in that list.
TExportFilter TTiskMX::GetExportFilter(TTypTisk typTisk, bool bezObrazku)
{
    TExportFilter filter;
    switch (typTisk) {
    case ttPDF: filter.Format = ReportExportFormat::Pdf; break;
    case ttHtml:
        filter.Format = ReportExportFormat::Html;
        filter.HtmlObrazky = !bezObrazku;
        break;
    case ttRtf: filter.Format = ReportExportFormat::Rtf; break;
    case ttImage: filter.Format = ReportExportFormat::Jpeg; break;
    case ttExcel: filter.Format = ReportExportFormat::Excel; break;
    case ttOpenOfficeCalc: filter.Format = ReportExportFormat::OpenOfficeCalc; break;
    case ttOpenOfficeWriter: filter.Format = ReportExportFormat::OpenOfficeWriter; break;
    case ttText: filter.Format = ReportExportFormat::Text; break;
    case ttCSV: filter.Format = ReportExportFormat::Csv; break;
    default: AssertionFailed("JeExportniTypTisk(typTisk)", __FILE__, __LINE__, QString::number(int(typTisk)));
    }
    return filter;
}

ReportExportOptions TTiskMX::ExportOptions(bool htmlObrazky) const
{
    ReportExportOptions options;
    options.pdf.title = FPrepared->title;
    options.pdf.author = QStringLiteral("Morvex s.r.o.");
    options.pdf.creator = GetNazevApl();
    options.htmlPictures = htmlObrazky;
    return options;
}

QString TTiskMX::ExportToFile(const QString &aFileName, bool showDialog, const TExportFilter &filter)
{
    const QString extension = ReportExportExtension(filter.Format);
    // The extension is added before the name is made valid, so the dialog proposes the complete
    // file name.
    QString fileName = MakeValidFileName(aFileName + extension);
    if (showDialog) {
        fileName = EffectiveReportPreviewServices().saveFileName(nullptr, QStringLiteral("Export"), fileName,
                                                           ReportExportFileFilter(filter.Format));
        if (fileName.isEmpty())
            return QString();
        // A name typed without the extension gets it; the comparison ignores case, so with ".pdf"
        // a typed "Faktura.PDF" stays as it is.
        if (!fileName.endsWith(extension, Qt::CaseInsensitive))
            fileName += extension;
    }
    // Checked after the extension is final, so the test concerns the very file that will be
    // written, and before the export starts any work.
    if (!CanReplace(fileName))
        RaiseError(QStringLiteral("Uzamčeno jinou aplikací. Uzavřete soubor \"%1\"").arg(fileName), MB_ICONWARNING);
    try {
        return ExportReport(filter.Format, *FPrepared, fileName, ExportOptions(filter.HtmlObrazky));
    } catch (const EAbort &) {
        // Caught ahead of Exception so that an abort passes through unchanged and is not reported
        // as a file that could not be created.
        throw;
    } catch (const Exception &) {
        RaiseError(ReportCannotCreateMessage(fileName), MB_ICONWARNING);
    }
}

ReportPage *TTiskMX::GetFirstReportPage(const ReportTemplate &report)
{
    return report.pages.empty() ? nullptr : report.pages.front().get();
}

void TTiskMX::PrepareReport(bool clearPrepared)
{
    ReportHooks hooks;
    hooks.beforePrint = [this](ReportComponent &c, const ReportPrintState &state) { ReportBeforePrint(c, state); };
    hooks.richTextHeight = ReportRichTextHeight;
    // The row hook is installed only when some data set is to be followed. Rows count from 0 and
    // record numbers from 1, so row 0 moves the data set to record 1. Data sets not registered
    // through SledovatKurzor are left alone.
    if (!FSledovatKurzor.empty())
        hooks.rowEntered = [this](DataSet &dataSet, int row) {
            if (std::find(FSledovatKurzor.begin(), FSledovatKurzor.end(), &dataSet) != FSledovatKurzor.end())
                dataSet.SetRecNo(row + 1);
        };
    // The engine fills a local report, so an exception from it leaves FPrepared untouched.
    PreparedReport out;
    ::PrepareReport(FReport, FDataSources, FVariables, hooks, out);
    // Clearing installs a new object, so whoever still shares the old one keeps its pages;
    // appending changes the shared object in place.
    if (clearPrepared || !FPrepared)
        FPrepared = std::make_shared<PreparedReport>(std::move(out));
    else
        FPrepared->append(std::move(out));
    // Without a name set, the title stays the one the prepared report already has.
    if (!FNazevSestavy.isEmpty())
        FPrepared->title = FNazevSestavy;
}

bool TTiskMX::TiskniPripravenou(bool showDialog, int copies, int printerIndex)
{
    // Called before any print dialog, so a report lacking its required text fails without asking
    // the user anything.
    PrintReport();
    ReportPrintOptions options;
    options.printerIndex = printerIndex;
    // Zero or negative counts become one copy.
    options.copies = std::max(copies, 1);
    options.showDialog = showDialog;
    options.documentName = FPrepared->title;
    try {
        if (!::PrintReport(*FPrepared, options))
            return false;
    } catch (const EReportError &e) {
        RaiseError(e.message(), MB_ICONWARNING);
    }
    // Reached only after a print that was neither cancelled nor failed, so BylPrint() does not
    // report mere attempts.
    FBylPrint = true;
    return true;
}

void TTiskMX::NahledPripravene(int copies, int printerIndex)
{
    ReportPreviewWindow window;
    window.setObjectName(QStringLiteral("ReportPreview"));
    window.setWindowTitle(FPrepared->title);
    window.setReport(FPrepared);
    window.exportOptions() = ExportOptions(true);
    window.exportFile = NavrhExportu();
    window.printOptions().copies = std::max(copies, 1);
    window.printOptions().printerIndex = printerIndex;
    window.printOptions().documentName = FPrepared->title;
    // The preview prints by itself, without TiskniPripravenou, so these two callbacks carry over
    // the required-text check and the record that a print took place. They capture `this`, which
    // is fine because the window is local and modal and is gone before this method returns.
    window.beforePrint = [this] { PrintReport(); };
    window.onPrinted = [this] { FBylPrint = true; };
    DialogRequest request;
    request.kind = QStringLiteral("ReportPreview");
    request.title = FPrepared->title;
    Dialogs().exec(window, request);
}

void TTiskMX::DesignPreview()
{
    const auto &designer = PrintUrServices().Designer;
    if (!designer)
        RaiseError(QStringLiteral("Úprava výsledné sestavy není v této verzi programu k dispozici."),
                   MB_ICONINFORMATION);
    // Set before the designer opens, so that pages prepared from the edited result carry the note
    // naming the user who changed them.
    FIsDesignPreview = true;
    // The order matters: the title and the template are taken from FPrepared before it is replaced
    // by an empty report below.
    const QString title = FPrepared->title;
    FReport = PreparedToTemplate(*FPrepared, [this](ReportObject &o, int index, int page) {
        SetDesignPreviewName(o, index, page);
    });
    FReport.name = title;
    // The rebuilt objects hold finished text and images, so the data the original template was
    // prepared from is no longer needed.
    FDataSources = ReportDataSources();
    FPrepared = std::make_shared<PreparedReport>();
    FPrepared->title = title;
    TReportDesignerOptions options;
    options.PovolitSoubory = true;
    options.UpravaVysledku = true;
    designer(*this, options);
}

// ---------------------------------------------------------------- the result as a template

ReportTemplate PreparedToTemplate(const PreparedReport &prepared,
                                  const std::function<void(ReportObject &, int, int)> &nameObject)
{
    ReportTemplate tpl;
    tpl.name = prepared.title;
    int pageNo = 0;
    for (const PreparedPage &p : prepared.pages) {
        auto page = std::make_unique<ReportPage>();
        // Page and band names count from 1, while nameObject receives the page number from 0: the
        // first page is "Page1" but is passed as 0.
        page->name = QStringLiteral("Page%1").arg(pageNo + 1);
        page->paperWidth = p.paperWidth;
        page->paperHeight = p.paperHeight;
        page->orientation = p.orientation;
        // With no margins and a single band at the top, the item rectangles can be taken over
        // without any shift.
        page->marginLeft = page->marginTop = page->marginRight = page->marginBottom = 0;
        auto band = std::make_unique<ReportBand>(ReportBandType::ReportTitle);
        band->name = QStringLiteral("Vysledek%1").arg(pageNo + 1);
        band->height = p.height;
        int index = 0;
        for (const PreparedItem &item : p.items) {
            std::unique_ptr<ReportObject> object;
            const ReportItemStyle *style = item.style.get();
            // Items may come without a style; this shared default stands in for it, so the cases
            // below can read `style` without a null test.
            static const ReportItemStyle plain;
            if (!style)
                style = &plain;
            // Each case must create the object, since it is dereferenced right after the switch; a
            // new item kind needs its own case here.
            switch (item.kind) {
            case PreparedItemKind::Text: {
                auto m = std::make_unique<ReportMemo>();
                m->setPlainText(item.text);
                m->font = style->font;
                m->frame = style->frame;
                m->fill = style->fill;
                m->hAlign = style->hAlign;
                m->vAlign = style->vAlign;
                m->wordWrap = style->wordWrap;
                m->paddingX = style->paddingX;
                m->paddingY = style->paddingY;
                m->lineSpacing = style->lineSpacing;
                object = std::move(m);
                break;
            }
            case PreparedItemKind::Line: {
                auto l = std::make_unique<ReportLine>();
                l->pen = style->pen;
                object = std::move(l);
                break;
            }
            case PreparedItemKind::Shape: {
                auto s = std::make_unique<ReportShape>();
                s->shape = style->shape;
                s->pen = style->pen;
                s->fill = style->fill;
                s->cornerRadius = style->cornerRadius;
                object = std::move(s);
                break;
            }
            case PreparedItemKind::Picture: {
                auto pic = std::make_unique<ReportPicture>();
                pic->image = style->image;
                pic->stretched = style->stretched;
                pic->keepAspect = style->keepAspect;
                pic->center = style->center;
                pic->frame = style->frame;
                object = std::move(pic);
                break;
            }
            case PreparedItemKind::RichText: {
                auto r = std::make_unique<ReportRichText>();
                r->rtf = item.text;
                r->frame = style->frame;
                r->fill = style->fill;
                object = std::move(r);
                break;
            }
            }
            object->name = item.name;
            object->left = item.rect.left();
            object->top = item.rect.top();
            object->width = item.rect.width();
            object->height = item.rect.height();
            // Called after name and position are set, so the callback can build on the item's own
            // name, as SetDesignPreviewName does. An empty function leaves the names as they were.
            if (nameObject)
                nameObject(*object, index, pageNo);
            band->objects.push_back(std::move(object));
            ++index;
        }
        page->reportTitle = std::move(band);
        tpl.pages.push_back(std::move(page));
        ++pageNo;
    }
    return tpl;
}
