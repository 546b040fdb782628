/*
 * Builds and prints the report of a list. Init loads the template, fits widths and captions and
 * picks one of two builds: rows fill the template's CrossData table, or, for an open detail table
 * with no detail columns in the settings, go into bands made by sestavitPasy. ShowReport and
 * ExportDoSouboru then set the orientation, stretch the layout and call pripravit, during which
 * ReportBeforePrint fills the named objects. SetDataSetDetail has to precede Init, and Init either
 * output. The settings object is shared with the caller and changed on the way; the destructor
 * takes the added columns out again.
 */
#include "uTiskUrSezn.h"

#include "ReportTextLayout.h"

#include "DataSet.h"
#include "Exception.h"
#include "Field.h"
#include "FieldTypes.h"
#include "FileUtilsMX.h"
#include "ReportError.h"
#include "ReportTextLayout.h"
#include "SysUtilsMX.h"
#include "uDBGridMX.h"
#include "uFormInfo.h"
#include "uPrintUr.h"
#include "uTabSpolUr.h"
#include "uTabZaklad.h"
#include "uTiskDotazUr.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace {

const QColor Silver(0xc0, 0xc0, 0xc0);
constexpr double HeaderLift = 15;
// Width for a column whose settings hold none, so that it still gets a share when UpravitSirky
// divides the page.
constexpr int SirkaBezSirky = 40;

// A caption's "|"-separated parts.
QStringList CastiPopisu(const QString &caption)
{
    return caption.split(QLatin1Char('|'));
}

// Check-box fields are centred whatever their own alignment says; a column without a field is
// left-aligned.
ReportHAlign ZarovnaniPole(const Field *field)
{
    if (!field)
        return ReportHAlign::Left;
    if (field->DataType() == ftBoolean)
        return ReportHAlign::Center;
    switch (field->Alignment()) {
    case taRightJustify: return ReportHAlign::Right;
    case taCenter: return ReportHAlign::Center;
    default: return ReportHAlign::Left;
    }
}

// Money and integers are read directly as Currency. The other types pass through double, which
// would bring binary rounding into sums of money.
Currency HodnotaPole(const Field &field)
{
    if (IsMoneyFieldType(field.DataType()) || IsIntegerFieldType(field.DataType()))
        return field.AsCurrency();
    return Currency::fromDouble(field.AsFloat());
}

// The column's own display format goes first; without one the sum is plain currency text.
QString FormatSoucet(const TFieldDefMX &def, Currency value)
{
    return def.DisplayFormat.isEmpty() ? CurrToStr(value) : FormatCurr(def.DisplayFormat, value);
}

// Marks the printed columns that come from the detail table. It keeps a detail field apart from a
// list field of the same name, and naplnCrossData and CrossDataCell recognise detail columns by
// it.
const QString DetailPrefix = QStringLiteral("Detail_");

// A caption compared as one line: broken word by word it still names the same column.
QString JednimRadkem(const QString &caption)
{
    return QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The fields of a master-detail link ("a;b") in the dataset; EErrorMX naming a missing one.
QList<Field *> PoleVazby(const DataSet &dataSet, const QStringList &names, const QString &kde)
{
    // The order of the names is kept, because the keys of the two tables are compared part by part
    // in that order.
    QList<Field *> fields;
    for (const QString &name : names) {
        Field *f = dataSet.FindField(name);
        if (!f)
            RaiseError(QStringLiteral("Pole vazby \"%1\" v %2 neexistuje").arg(name, kde), MB_ICONWARNING);
        fields << f;
    }
    return fields;
}

// "a; b;" gives "a" and "b": blanks around a name and empty parts are dropped, so a trailing
// semicolon does not change the count that nacistDetailniRadky compares.
QStringList NazvyPoli(const QString &names)
{
    QStringList out;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            out << name.trimmed();
    return out;
}

// The current row's key: its key fields' values as text.
QString KlicRadku(const QList<Field *> &fields)
{
    QString key;
    for (const Field *f : fields) {
        key += f->AsString();
        // The separator after each value keeps keys of several fields apart: "1" with "23" and
        // "12" with "3" would otherwise both read "123".
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

// The texts of the company line are taken once here; ReportBeforePrint joins them when it reaches
// frxFirma.
TTiskUrSezn::TTiskUrSezn()
{
    const TPrintFirma firma = TPrintUr::GetPrintFirma();
    FAdrFirma.Nazev = firma.AdrRec.Nazev;
    FAdrFirma.ko = firma.NazevUziv;
    FAdrFirma.tel = firma.UzivTel;
    FAdrFirma.email = firma.UzivEmail;
}

// Takes the detail columns added by pripravitDetailniSloupce out of the caller's settings, names
// and definitions alike, so that they are not printed or stored later as columns of the list. The
// settings must therefore outlive this object. Without Init there is nothing to undo.
TTiskUrSezn::~TTiskUrSezn()
{
    if (!FTiskSeznNas)
        return;
    for (const QString &name : FPridaneSloupce) {
        const auto stejne = [&name](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; };
        FTiskSeznNas->FieldNamesMaster.removeIf(stejne);
        std::erase_if(FTiskSeznNas->FieldDefsMXMaster(), [&stejne](const TFieldDefMX &d) { return stejne(d.FieldName); });
    }
}

// The texts of the detail rows by the key of the list row they belong to.
struct TTiskUrSezn::DetailniRadky {
    QList<Field *> klicMaster;
    QHash<QString, std::vector<QStringList>> radky;
};

// Usable only after Init has set the settings.
TFieldDefsMXArray &TTiskUrSezn::FieldDefsMX()
{
    MX_ASSERT(FTiskSeznNas);
    return FTiskSeznNas->FieldDefsMXMaster();
}

// Returns the raw template for Init to parse. A file that cannot be opened raises an error with
// its path and the system's reason.
QByteArray TTiskUrSezn::NactiLayout()
{
    const QString fileName = TTabZaklad::DirSestavy() + QStringLiteral("UrSezn.fr3");
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("Šablonu sestavy \"%1\" nelze otevřít: %2").arg(fileName, file.errorString()),
                   MB_ICONWARNING);
    return file.readAll();
}

// A "|" in a caption is a line break: "Datum|splatnosti" prints on two lines.
void TTiskUrSezn::UpravitPopisSloupce(const QString &, QString &caption, bool)
{
    caption.replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// Stands in for the list's AfterScroll while pripravit runs, so each move to another row steps the
// bar. It does nothing while no bar is visible.
void TTiskUrSezn::KrokProgresu(DataSet &)
{
    if (TabSpolUr() && TabSpolUr()->ProgressBarVisible())
        TabSpolUr()->ProgressBarStep(false);
}

// Scales the widths of the named columns in proportion so that together they fill total. With
// total 700, widths 100, 100 and 150 have the sum 350 and become 200, 200 and 300. The sum is
// 64-bit, as is the product of total and width, which could overflow an int.
void TTiskUrSezn::UpravitSirky(TFieldDefsMXArray &defs, const StringArray &names, int total)
{
    long long s = 0;
    for (const QString &name : names) {
        const int i = IndexOfFieldDef(name, defs);
        if (i >= 0)
            s += defs[size_t(i)].DisplayWidth;
    }
    // Division rounds down, so the rest goes to the last column: three equal columns in 100 get 33
    // each and the last one ends with 34.
    int zbyva = total;
    int posledni = -1;
    for (const QString &name : names) {
        const int i = IndexOfFieldDef(name, defs);
        // A name without a definition has no width to adjust. When it is the last one, the rest is
        // not handed out.
        if (i < 0) {
            posledni = -1;
            continue;
        }
        // A column keeps a unit at least: one 0 wide would not print.
        const int w = s == 0 ? 0
                             : std::max(1, static_cast<int>(static_cast<long long>(total) * defs[size_t(i)].DisplayWidth / s));
        defs[size_t(i)].DisplayWidth = w;
        zbyva -= w;
        posledni = i;
    }
    if (posledni >= 0 && s != 0)
        defs[size_t(posledni)].DisplayWidth += zbyva;
}

void TTiskUrSezn::Init(TTiskSeznNas *tiskSeznNas, DataSet *dataSet, const QByteArray &layout, bool, TDBGridMX *dbGrid)
{
    MX_ASSERT(tiskSeznNas && dataSet);
    // Settings, dataset and grid are only pointed to, not owned; they have to live until the print
    // is done.
    FTiskSeznNas = tiskSeznNas;
    FDataSet = dataSet;
    FdbGrid = dbGrid;
    try {
        Report() = ReportTemplate::fromXml(layout);
    } catch (const EReportError &e) {
        RaiseError(QStringLiteral("Šablona sestavy \"UrSezn.fr3\" je poškozená: ") + e.message(), MB_ICONWARNING);
    }
    // Variables stored in the template are dropped before AfterLoadReport runs.
    Report().variables.clear();
    AfterLoadReport(false);

    TFieldDefsMXArray &defs = FieldDefsMX();
    const StringArray &tisknute = FTiskSeznNas->FieldNamesMaster;
    // Widths as the grid shows them.
    if (FdbGrid)
        for (const QString &name : tisknute) {
            // Names missing from the definitions or from the grid keep the width of the settings.
            const int i = IndexOfFieldDef(name, defs);
            GridColumn *column = FdbGrid->GetFieldColumn(name);
            if (i >= 0 && column)
                defs[size_t(i)].DisplayWidth = column->Width();
        }
    // Runs after the grid's widths are taken over, so a column the grid shows with no width is
    // caught too. Widths of at least 1 also keep the sum in UpravitSirky above zero.
    for (TFieldDefMX &def : defs)
        if (def.DisplayWidth < 1)
            def.DisplayWidth = SirkaBezSirky;
    for (TFieldDefMX &def : FTiskSeznNas->FieldDefsMXDetail())
        if (def.DisplayWidth < 1)
            def.DisplayWidth = SirkaBezSirky;

    // A list with a detail table prints in bands built for it, unless the
    // detail part prints the detail rows in the list's own table.
    if (FDataSetDetail && FDataSetDetail->Active() && !MaDetailniRadky()) {
        // From here on naplnCrossData is not used: ReportBeforePrint checks this flag before
        // filling CrossData.
        FManualBuild = true;
        // The orientation is set first because the printable width depends on it.
        const double sirka = nastavitOrientaci().printableRect().width();
        UpravitSirky(defs, tisknute, static_cast<int>(sirka));
        // Ten less, because sestavitPasy starts the detail columns 10 from the left edge.
        UpravitSirky(FTiskSeznNas->FieldDefsMXDetail(), FTiskSeznNas->FieldNamesDetail(), static_cast<int>(sirka - 10));
        // The bands use the widths just computed and treat their captions themselves, so they can
        // be built before the caption steps below.
        sestavitPasy(sirka);
    }

    FPathHeightHeader = true;

    // Many columns (or long caption parts) print their captions word by word.
    const bool nasirku = FTiskSeznNas->PrinterOrientation == TPrinterOrientation::Landscape;
    // Portrait allows 7 columns and landscape 12 before captions are broken: 8 columns break in
    // portrait but not in landscape. A single caption part of 18 or more characters has the same
    // effect.
    bool zalomit = tisknute.size() > (nasirku ? 12 : 7);
    bool triRadky = false;
    for (const QString &name : tisknute) {
        const int i = IndexOfFieldDef(name, defs);
        if (i < 0)
            continue;
        // Parts are counted by "|", so this has to run before UpravitPopisSloupce turns those into
        // line breaks.
        const QStringList casti = CastiPopisu(GetFieldDefLabel(defs[size_t(i)]));
        // One caption of three or more parts switches the breaking off for all columns, since it
        // makes the header tall already.
        triRadky = triRadky || casti.size() >= 3;
        for (const QString &cast : casti)
            zalomit = zalomit || cast.size() > 17;
    }
    if (zalomit && !triRadky)
        for (const QString &name : tisknute) {
            const int i = IndexOfFieldDef(name, defs);
            if (i >= 0)
                defs[size_t(i)].FDisplayLabelSezn = GetFieldDefLabel(defs[size_t(i)]).replace(QLatin1Char(' '), QLatin1Char('\n'));
        }
    // Definitions whose field is not in the dataset keep their caption as it is.
    for (TFieldDefMX &def : defs)
        if (FDataSet->FindField(def.FieldName)) {
            QString popis = GetFieldDefLabel(def);
            UpravitPopisSloupce(def.FieldName, popis, true);
            def.FDisplayLabelSezn = popis;
        }
    // Comes last, because it compares the detail captions with the finished captions of the list.
    pripravitDetailniSloupce();
}

// True when the settings name detail columns and the detail table is open. The detail rows then go
// into the list's own table, each under its list row, and no bands are built.
bool TTiskUrSezn::MaDetailniRadky() const
{
    return !FTiskSeznNas->TiskSeznNasDetail().FieldNames.isEmpty() && FDataSetDetail && FDataSetDetail->Active();
}

// Decides for each detail field which printed column shows it: a list column with the same
// caption, or else a new column of its own. The pairs go to FDetailSloupce, which both the reading
// and the filling of detail rows follow.
void TTiskUrSezn::pripravitDetailniSloupce()
{
    FDetailSloupce.clear();
    if (!MaDetailniRadky())
        return;
    TTiskSeznNasDetail &detail = FTiskSeznNas->TiskSeznNasDetail();
    // Detail captions get the same treatment as those of the list, otherwise the comparison below
    // would miss equal ones.
    for (TFieldDefMX &def : detail.FieldDefsMX)
        if (FDataSetDetail->FindField(def.FieldName)) {
            QString popis = GetFieldDefLabel(def);
            UpravitPopisSloupce(def.FieldName, popis, false);
            def.FDisplayLabelSezn = popis;
        }

    TFieldDefsMXArray &defs = FieldDefsMX();
    StringArray &tisknute = FTiskSeznNas->FieldNamesMaster;
    for (const QString &name : detail.FieldNames) {
        const int d = IndexOfFieldDef(name, detail.FieldDefsMX);
        // Fields without a definition or absent from the detail table are left out, so
        // nacistDetailniRadky finds a field for each stored pair.
        if (d < 0 || !FDataSetDetail->FindField(name))
            continue;
        const TFieldDefMX &detailDef = detail.FieldDefsMX[size_t(d)];
        const QString popis = JednimRadkem(GetFieldDefLabel(detailDef));
        QString sloupec;
        for (const QString &master : tisknute) {
            const int i = IndexOfFieldDef(master, defs);
            // Case and line breaks do not matter: "Cena\ncelkem" in the list matches "cena celkem"
            // in the detail. The first match is taken.
            if (i >= 0 && JednimRadkem(GetFieldDefLabel(defs[size_t(i)])).compare(popis, Qt::CaseInsensitive) == 0) {
                sloupec = master;
                break;
            }
        }
        if (sloupec.isEmpty()) {
            // No list column has this caption, so field "Cena" gets a column "Detail_Cena" with a
            // copy of its definition.
            sloupec = DetailPrefix + name;
            TFieldDefMX kopie = detailDef;
            kopie.FieldName = sloupec;
            if (kopie.DisplayWidth < 1)
                kopie.DisplayWidth = SirkaBezSirky;
            // A definition of this name already in the settings is replaced, not doubled.
            const int i = IndexOfFieldDef(sloupec, defs);
            if (i >= 0)
                defs[size_t(i)] = kopie;
            else
                defs.push_back(kopie);
            // Only names added here are noted for the destructor; one that was already printed
            // stays in the settings.
            if (!tisknute.contains(sloupec, Qt::CaseInsensitive)) {
                tisknute << sloupec;
                FPridaneSloupce << sloupec;
            }
        }
        FDetailSloupce.emplace_back(name, sloupec);
    }
}

// Reads the whole detail table once and groups its texts by link key, so that naplnCrossData can
// look up the rows of each list row without scanning the detail again. Within a key the rows keep
// the order of the table. If both link lists are empty, the key is empty too and each list row
// gets all detail rows.
TTiskUrSezn::DetailniRadky TTiskUrSezn::nacistDetailniRadky() const
{
    DetailniRadky out;
    const QStringList masterNames = NazvyPoli(FMasterFields);
    const QStringList detailNames = NazvyPoli(FDetailFields);
    // Keys are joined by position, so both sides need the same number of fields.
    if (masterNames.size() != detailNames.size())
        RaiseError(QStringLiteral("Počty polí vazby seznamu a detailu se liší (%1 a %2)")
                       .arg(FMasterFields, FDetailFields),
                   MB_ICONWARNING);
    out.klicMaster = PoleVazby(*FDataSet, masterNames, QStringLiteral("seznamu"));
    const QList<Field *> klicDetail = PoleVazby(*FDataSetDetail, detailNames, QStringLiteral("detailu"));
    // The texts of a row follow the order of FDetailSloupce; naplnCrossData relies on it when it
    // places them by index.
    QList<Field *> pole;
    for (const auto &[name, sloupec] : FDetailSloupce)
        pole << FDataSetDetail->FindField(name);

    // Declared before the guard below, so on leaving, also by an exception, the position is
    // restored while the controls are still disabled.
    const DisableControls vypnuto(*FDataSetDetail);
    const Bookmark pozice = FDataSetDetail->GetBookmark();
    const auto obnovit = qScopeGuard([&] {
        if (FDataSetDetail->BookmarkValid(pozice))
            FDataSetDetail->GotoBookmark(pozice);
    });
    for (FDataSetDetail->First(); !FDataSetDetail->Eof(); FDataSetDetail->Next()) {
        QStringList texty;
        for (const Field *f : pole)
            texty << f->DisplayText();
        // Keys are compared as text, so the linked fields of both tables have to give the same
        // text for the same value.
        out.radky[KlicRadku(klicDetail)].push_back(texty);
    }
    return out;
}

// Only stores the link; Init and the filling of the table act on it.
void TTiskUrSezn::SetDataSetDetail(DataSet *detail, const QString &masterFields, const QString &detailFields)
{
    FDataSetDetail = detail;
    FMasterFields = masterFields;
    FDetailFields = detailFields;
}

// Builds a master band from the list's columns, with sums and a nested detail band when wanted,
// and puts it in place of the template's table band.
void TTiskUrSezn::sestavitPasy(double)
{
    // Not checked for null here: Init has just called nastavitOrientaci, which fails when there is
    // no page.
    ReportPage *page = GetFirstReportPage(Report());
    const bool podbarvit = FTiskSeznNas->TiskPodbarvitTitulek;
    int pocetObjektu = 0;
    auto memo = [&pocetObjektu](ReportBand &band, double left, double width, double height, const ReportFont &font) {
        auto m = std::make_unique<ReportMemo>();
        // The counter is shared by the bands, so the names of the created objects do not repeat
        // within the report.
        m->name = QStringLiteral("frxSloupec%1").arg(++pocetObjektu);
        m->left = left;
        m->width = width;
        m->height = height;
        m->font = font;
        m->stretch = ReportStretch::Grow;
        return band.add(std::move(m));
    };
    auto zarovnani = [](const TFieldDefMX &def) {
        switch (def.Alignment) {
        case aldRight: return ReportHAlign::Right;
        case aldCenter: return ReportHAlign::Center;
        default: return ReportHAlign::Left;
        }
    };

    // One data band (with an optional caption row) per table; values framed when the defaults say so.
    auto pasDat = [&](ReportBandType typ, const QString &name, const QString &dataSet, const TFieldDefsMXArray &defs,
                      const StringArray &names, const TDefTiskMD &vychozi, double vyska, double left,
                      const ReportFont &font) {
        auto band = std::make_unique<ReportBand>(typ);
        band->name = name;
        band->dataSet = dataSet;
        band->height = vyska;
        band->stretch = true;
        ReportFont tucne = font;
        tucne.bold = true;
        // With captions on, they stand in a header row repeated on each new page; with captions
        // off, each caption is printed in front of its value instead.
        if (vychozi.Titulek) {
            band->header = std::make_unique<ReportBand>(ReportBandType::Header);
            band->header->name = name + QStringLiteral("Header");
            band->header->height = vyska;
            band->header->stretch = true;
            band->header->reprintOnNewPage = true;
        }
        double x = left;
        for (const QString &field : names) {
            const int i = IndexOfFieldDef(field, defs);
            // A column without a definition is skipped and leaves no gap, as x does not move.
            if (i < 0)
                continue;
            const TFieldDefMX &def = defs[size_t(i)];
            QString popis = GetFieldDefLabel(def);
            double w = def.DisplayWidth;
            if (band->header) {
                ReportMemo *h = memo(*band->header, x, w, vyska, tucne);
                UpravitPopisSloupce(def.FieldName, popis, typ == ReportBandType::MasterData);
                h->setPlainText(popis);
                h->frame.setAll(vychozi.RamecekDat);
                if (podbarvit)
                    h->fill = Silver;
            }
            double xHodnoty = x;
            if (!vychozi.Titulek) {
                ReportMemo *l = memo(*band, x, w, vyska, font);
                // A caption before its value stays on one line.
                l->setPlainText(QString(popis).replace(QLatin1Char('|'), QLatin1Char(' ')) + QLatin1Char(':'));
                l->wordWrap = false;
                // The caption takes just its text, the padding on both sides and 2 to spare. In a
                // column 100 wide, a caption needing 30 leaves 70 for the value; one needing 120
                // is cut to 100 and then halved to 50 and 50 below.
                const double sirkaPopisu = ReportTextMetrics(font.toQFont()).width(l->text) + 2 * l->paddingX + 2;
                l->width = std::min(sirkaPopisu, w);
                if (l->width > w - 1) {
                    // No room left for the value, which a text 0 wide would not print: each takes half, the caption wraps.
                    l->width = w / 2;
                    l->wordWrap = true;
                }
                xHodnoty += l->width;
            }
            // The value takes what the caption left, so the column ends at x + w in either layout.
            ReportMemo *v = memo(*band, xHodnoty, x + w - xHodnoty, vyska, tucne);
            v->dataSet = dataSet;
            v->dataField = def.FieldName;
            // Gives an expression such as [Master."Nazev"]. The name before the dot has to be one
            // registered in DataSources at the end of this method.
            v->text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, def.FieldName);
            v->hAlign = zarovnani(def);
            v->frame.setAll(vychozi.RamecekDat);
            x += w;
        }
        return band;
    };

    const ReportFont font;
    // The band is 3 higher than its memos, which leaves a gap between rows.
    std::unique_ptr<ReportBand> master =
        pasDat(ReportBandType::MasterData, QStringLiteral("MasterBand"), QStringLiteral("Master"), FieldDefsMX(),
               FTiskSeznNas->FieldNamesMaster, FTiskSeznNas->GetDefTiskMaster(), 20 + 3, 0, font);
    // pasDat made the memos as high as the band, 23; they go back to 20. The header's memos belong
    // to another band and keep 23.
    for (auto &o : master->objects)
        o->height = 20;

    if (FTiskSeznNas->TiskSoucty) {
        // The sums are the grid's footer.
        MX_ASSERT(FdbGrid);
        // Without a grid there is nothing to take the sums from, so settings with sums need one in
        // this build.
        master->footer = std::make_unique<ReportBand>(ReportBandType::Footer);
        ReportBand &paticka = *master->footer;
        paticka.name = QStringLiteral("MasterFooter");
        paticka.height = 20;
        ReportFont tucne = font;
        tucne.bold = true;
        double x = 0;
        bool prvni = true;
        for (const QString &field : FTiskSeznNas->FieldNamesMaster) {
            const int i = IndexOfFieldDef(field, FieldDefsMX());
            if (i < 0)
                continue;
            const TFieldDefMX &def = FieldDefsMX()[size_t(i)];
            // A column missing from the grid counts as having no sum.
            const int sloupec = FdbGrid->FindColumn(field);
            const Variant soucet = sloupec >= 0 ? FdbGrid->FooterValue(sloupec) : Variant::null();
            ReportMemo *m = memo(paticka, x, def.DisplayWidth, 20, tucne);
            m->hAlign = ReportHAlign::Right;
            m->frame.setAll(FTiskSeznNas->GetDefTiskMaster().RamecekDat);
            if (podbarvit)
                m->fill = Silver;
            // An existing sum goes first, so the label "Součty:" appears only when the first
            // column has none. Other columns without a sum get an empty memo, which keeps the
            // frame and the shading unbroken.
            if (!soucet.isNull() && !soucet.isEmpty()) {
                const Currency c = Currency::fromDouble(soucet.toDouble());
                m->setPlainText(def.DisplayFormat.isEmpty() ? CurrToStr(c) : FormatCurr(def.DisplayFormat, c));
            } else if (prvni) {
                m->setPlainText(QStringLiteral("Součty:"));
                m->hAlign = ReportHAlign::Left;
            } else {
                m->setPlainText(QString());
            }
            // Cleared after the first column that has a definition, whether or not the label was
            // printed.
            prvni = false;
            x += def.DisplayWidth;
        }
    }

    if (!FTiskSeznNas->FieldNamesDetail().isEmpty()) {
        ReportFont mensi = font;
        // Detail rows are set two sizes smaller than the list rows.
        mensi.size -= 2;
        std::unique_ptr<ReportBand> detail =
            pasDat(ReportBandType::DetailData, QStringLiteral("DetailBand"), QStringLiteral("Detail"),
                   FTiskSeznNas->FieldDefsMXDetail(), FTiskSeznNas->FieldNamesDetail(),
                   FTiskSeznNas->GetDefTiskDetail(), 17, 10, mensi);
        // The link fields tell the report which detail rows belong to the current master row.
        detail->masterFields = FMasterFields;
        detail->detailFields = FDetailFields;
        // A footer with no objects in it: 20 of empty space after the detail rows.
        detail->footer = std::make_unique<ReportBand>(ReportBandType::Footer);
        detail->footer->name = QStringLiteral("DetailFooter");
        detail->footer->height = 20;
        master->details.push_back(std::move(detail));
    }

    // The bands take the table's place; everything around it stays.
    auto &bands = page->bands;
    // Only the band named MasterData1 is replaced; in a template without it the new band is added
    // at the end of the page. Either way master is moved from and must be complete by now.
    auto tabulka = std::find_if(bands.begin(), bands.end(), [](const std::unique_ptr<ReportBand> &b) {
        return b->name.compare(QStringLiteral("MasterData1"), Qt::CaseInsensitive) == 0;
    });
    if (tabulka != bands.end())
        *tabulka = std::move(master);
    else
        bands.push_back(std::move(master));
    // The names here must match those given to pasDat, or the expressions in the memos would find
    // no data.
    DataSources().add(QStringLiteral("Master"), FDataSet);
    DataSources().add(QStringLiteral("Detail"), FDataSetDetail);
}

// Has to be called before anything measures the page, since the printable width follows the
// orientation. A template without a page is an assertion failure, not a user error.
ReportPage &TTiskUrSezn::nastavitOrientaci()
{
    ReportPage *page = GetFirstReportPage(Report());
    if (!page)
        AssertionFailed("GetFirstReportPage", __FILE__, __LINE__,
                        QStringLiteral("Nelze nastavit orientaci tisku. Pravděpodobně neexistuje DataPage"));
    page->orientation = FTiskSeznNas->PrinterOrientation == TPrinterOrientation::Landscape
                            ? ReportOrientation::Landscape
                            : ReportOrientation::Portrait;
    return *page;
}

// Without a page the width is 0.
double TTiskUrSezn::sirkaStranky() const
{
    const ReportPage *page = GetFirstReportPage(Report());
    return page ? page->printableRect().width() : 0;
}

// Needs the orientation already set. Objects missing from the template are passed over.
void TTiskUrSezn::prizpusobitLayout()
{
    // The layout is drawn for portrait: what spans the page spans it in landscape too.
    const double sirka = sirkaStranky();
    for (const char *name : {"frxNadpis", "frxFirma", "frxPopisDat", "CrossTitle", "CrossData"})
        if (auto *o = Report().findAs<ReportObject>(QString::fromLatin1(name)))
            o->width = sirka - o->left;
    if (auto *info = Report().findAs<ReportObject>(QStringLiteral("frxInfoProgram"))) {
        // The page number moves to the right edge and the program text fills the space before it:
        // on a page 1000 wide, a number 80 wide starts at 920 and a text starting at 0 becomes 920
        // wide.
        if (auto *strana = Report().findAs<ReportObject>(QStringLiteral("frxStrana"))) {
            strana->left = sirka - strana->width;
            info->width = strana->left - info->left;
        }
    }
    // The second signature keeps its width and moves to the right edge.
    for (const char *name : {"frxPodpis2", "frxPodpisValue2"})
        if (auto *o = Report().findAs<ReportObject>(QString::fromLatin1(name)))
            o->left = sirka - o->width;
}

// Asks how to print, prepares the report once and sends it to the chosen output. Cancelling the
// dialog ends in Abort, before any row is read for the print. The result is what BylPrint reports,
// not whether the dialog was confirmed.
bool TTiskUrSezn::ShowReport()
{
    MX_ASSERT(FDataSet && FTiskSeznNas);
    if (FDataSet->IsEmpty())
        RaiseError(QStringLiteral("Seznam je prázdný"), MB_ICONWARNING);
    nastavitOrientaci();
    prizpusobitLayout();

    TTypTisk typTisk = ttNahled;
    int pocetKopii = 1;
    int printerIndex = -1;
    QString kod;
    const TNasTiskDotazSet nastaveni = TNasTiskDotazSet(ntdPovolitNahled) | ntdPovolitUpravu | TiskDotazEmail();
    if (!TfTiskDotazUr::Open(typTisk, pocetKopii, nullptr, kod, nullptr, nastaveni, printerIndex))
        Abort();
    // Set before the preparation, so that the report is built with the chosen output known.
    SetTypTisk(typTisk);
    pripravit();

    switch (typTisk) {
    case ttTisk: TiskniPripravenou(true, pocetKopii, printerIndex); break;
    case ttNahled: NahledPripravene(pocetKopii, printerIndex); break;
    // Type 0 lets PosliEmail take the default template type of the registered form; there is no
    // single record the message is about.
    case ttEmail: PosliEmail(0, nullptr); break;
    case ttDesignPreview: DesignPreview(); break;
    default: {
        // What is left must be an export format; another value means the dialog offered a mode
        // this switch does not handle.
        if (!JeExportniTypTisk(typTisk))
            AssertionFailed("JeExportniTypTisk(typTisk)", __FILE__, __LINE__, QString::number(int(typTisk)));
        QString name = QStringLiteral("Report_") + GetKodUziv();
        // The export folder is used only if it is set and exists; otherwise the bare name is
        // passed on.
        const QString dir = TabSpolUr() ? ToInternalPath(TabSpolUr()->GetDirExport()) : QString();
        if (!dir.isEmpty() && QFileInfo(dir).isDir())
            name = AddPathDelimiter(dir) + name;
        ExportToFile(name, true, GetExportFilter(typTisk, false));
        break;
    }
    }
    return BylPrint();
}

// Prepares the report with the list's state saved around it. Both outputs go through here after
// setting orientation, layout and mode.
void TTiskUrSezn::pripravit()
{
    // The list keeps its own filter, handlers and current row.
    const QString filtr = FDataSet->Filter();
    const bool filtrovano = FDataSet->Filtered();
    const auto afterScroll = FDataSet->AfterScroll;
    // The list's own scroll handler is out of action for the time of the print, so moving through
    // the rows does not trigger the form's reactions.
    FDataSet->AfterScroll = [this](DataSet &ds) { KrokProgresu(ds); };
    // Runs on exceptions too. The handler is put back first, then filter text and filter state,
    // each only if it changed, since setting them may move the dataset.
    const auto obnovit = qScopeGuard([&] {
        FDataSet->AfterScroll = afterScroll;
        if (FDataSet->Filter() != filtr)
            FDataSet->SetFilter(filtr);
        if (FDataSet->Filtered() != filtrovano)
            FDataSet->SetFiltered(filtrovano);
    });

    // Without a heading the report is named after the description of the data.
    SetNazevSestavy(FTiskSeznNas->Nadpis.isEmpty() ? FTiskSeznNas->PopisDat : FTiskSeznNas->Nadpis);
    {
        // A bar appears from 51 rows up. The inner block closes it before the list's state is
        // restored.
        const bool progres = FDataSet->RecordCount() > 50 && TabSpolUr();
        if (progres)
            TabSpolUr()->ProgressBarSetMax(FDataSet->RecordCount(), QStringLiteral("Data se připravují k tisku ..."),
                                           QString(), false);
        const auto zavrit = qScopeGuard([progres] {
            if (progres)
                TabSpolUr()->ProgressBarClose();
        });
        PrepareReport(true);
    }
}

// The same preparation as in ShowReport, but without a dialog, so the mode has to be an export
// format. Returns the name that ExportToFile gives.
QString TTiskUrSezn::ExportDoSouboru(TTypTisk typTisk, const QString &fileName)
{
    MX_ASSERT(FDataSet && FTiskSeznNas && JeExportniTypTisk(typTisk));
    if (FDataSet->IsEmpty())
        RaiseError(QStringLiteral("Seznam je prázdný"), MB_ICONWARNING);
    nastavitOrientaci();
    prizpusobitLayout();
    SetTypTisk(typTisk);
    pripravit();
    return ExportToFile(fileName, false, GetExportFilter(typTisk, false));
}

// Fills or hides the template's objects by their names, compared without regard to case, so
// renaming one in the template cuts it off from its data here. Objects of other names keep what
// the base class made of them.
void TTiskUrSezn::ReportBeforePrint(ReportComponent &component, const ReportPrintState &state)
{
    try {
        TTiskMX::ReportBeforePrint(component, state);
        const QString &name = component.name;
        auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        if (component.kind() == ReportComponentKind::Memo) {
            auto &memo = static_cast<ReportMemo &>(component);
            const TPodpisSezn &podpis = FTiskSeznNas->PodpisSezn();
            if (is("frxNadpis"))
                memo.setPlainText(FTiskSeznNas->Nadpis);
            else if (is("frxFirma")) {
                QString text = FAdrFirma.Nazev;
                // Empty parts are left out together with their comma.
                for (const QString &s : {FAdrFirma.ko, FAdrFirma.tel, FAdrFirma.email})
                    if (!s.isEmpty())
                        text += QStringLiteral(", ") + s;
                memo.setPlainText(text);
            } else if (is("frxPopisDat"))
                memo.setPlainText(FTiskSeznNas->PopisDat);
            else if (is("frxPodpis1"))
                memo.setPlainText(podpis.frxPodpis1);
            else if (is("frxPodpis2"))
                memo.setPlainText(podpis.frxPodpis2);
            else if (is("frxPodpisValue1") && !podpis.frxPodpisValue1.isEmpty())
                memo.setPlainText(podpis.frxPodpisValue1);
            else if (is("frxPodpisValue2") && !podpis.frxPodpisValue2.isEmpty())
                memo.setPlainText(podpis.frxPodpisValue2);
        } else if (component.kind() == ReportComponentKind::Band) {
            // Optional bands are switched by the settings; the band Child1 shows only when
            // AddTitleColumnValue has added something.
            if (is("ChildFirma"))
                component.visible = FTiskSeznNas->TiskFirma;
            else if (is("Child1"))
                component.visible = !FTitle.TitleColumns.empty();
            else if (is("PageHeaderOdsazeni"))
                component.visible = FPathHeightHeader;
            else if (is("frx_Podpis"))
                component.visible = FTiskSeznNas->PodpisSezn().Visible;
        } else if (component.kind() == ReportComponentKind::Table) {
            // In the band build the rows are printed by the bands, so this table is not filled.
            if (is("CrossData") && !FManualBuild)
                naplnCrossData(static_cast<ReportTable &>(component));
            else if (is("CrossTitle"))
                naplnCrossTitle(static_cast<ReportTable &>(component));
        }
    } catch (const EAbort &) {
        // Passed on unchanged, so that an abort stays an abort and does not turn into an error
        // with a message.
        throw;
    } catch (const EErrorMX &e) {
        // The name of the component is added to the message to show where the print failed. This
        // handler stands before the general one so that the icon is kept.
        throw EErrorMX(e.message() + QLatin1Char('\n') + component.name, e.Ikona());
    } catch (const Exception &e) {
        throw Exception(e.message() + QLatin1Char('\n') + component.name);
    }
}

// Lays the title pairs out as a table: each title column becomes three table columns, name, value
// and a gap.
void TTiskUrSezn::naplnCrossTitle(ReportTable &table)
{
    table.clear();
    for (int i = 0; i < FTitle.RecordCount; ++i)
        for (size_t j = 0; j < FTitle.TitleColumns.size(); ++j) {
            const TTitleColumn &c = FTitle.TitleColumns[j];
            // The index in the key separates the columns: the first pair uses "0name", "0value"
            // and "0mezera", the second "1name" and so on.
            const QString n = QString::number(j);
            table.addValue(i, n + QStringLiteral("name"), Variant(c.Names.value(i)));
            table.addValue(i, n + QStringLiteral("value"), Variant(c.Values.value(i)));
            table.addValue(i, n + QStringLiteral("mezera"), Variant(QString()));
        }
    // Names and values stand whole on one line: each column as wide as its widest text.
    table.onColumnWidth = [](ReportTable &t, int column, double &width) {
        // The gap is recognised by the end of its key and has a fixed width, as its cells are
        // empty and would measure nothing.
        if (t.columnKey(column).endsWith(QLatin1String("mezera"))) {
            width = 16;
            return;
        }
        const ReportTextMetrics metrics(t.cellStyle.font.toQFont());
        double widest = 0;
        for (const int row : t.rowNumbers())
            widest = std::max(widest, metrics.width(t.value(row, column).toString()));
        // Padding on both sides and 2 to spare, rounded up, so that the widest text is not
        // wrapped.
        width = std::ceil(widest + 2 * t.paddingX + 2);
    };
}

// Styles one cell: alignment by the field behind the column, shading and bold type for the row of
// sums.
void TTiskUrSezn::CrossDataCell(ReportTable &table, int row, int column, ReportTableCellStyle &style)
{
    const QString fieldName = FsListColumnIndex.value(column);
    const Field *field = FDataSet->FindField(fieldName);
    // A detail column is not in the list's dataset; its field is found in the detail under the
    // name without the prefix, "Cena" for "Detail_Cena".
    if (!field && FDataSetDetail && fieldName.startsWith(DetailPrefix, Qt::CaseInsensitive))
        field = FDataSetDetail->FindField(fieldName.mid(DetailPrefix.size()));
    style.hAlign = ZarovnaniPole(field);
    // The row of sums is shaded only if the settings ask for both sums and shading.
    if (FIndexRowSum >= 0 && row == FIndexRowSum && FTiskSeznNas->TiskSoucty && FTiskSeznNas->TiskPodbarvitTitulek) {
        style.fill = Silver;
        style.font.bold = true;
    }
    Q_UNUSED(table);
}

// Fills the table with a row per list row, the detail rows under it and a row of sums at the end.
// It may run more than once for one report: the cells are written again each time, but the sums
// are added up only in the first run.
void TTiskUrSezn::naplnCrossData(ReportTable &table)
{
    std::unique_ptr<TfFormInfo> info;
    // Shown for more than 100 rows, unless such a form is open already; it goes away when info
    // leaves scope.
    if (FDataSet->RecordCount() > 100 && !TfFormInfo::GetForm())
        info.reset(ShowFormInfo(QStringLiteral("Sestavuji tabulku")));

    TFieldDefsMXArray &defs = FieldDefsMX();
    const StringArray &tisknute = FTiskSeznNas->FieldNamesMaster;
    // The table does not start at the page edge, so its left offset is taken off the width to
    // fill.
    UpravitSirky(defs, tisknute, static_cast<int>(sirkaStranky() - table.left));
    if (FDataSet->IsEmpty())
        RaiseError(QStringLiteral("Seznam je prázdný"), MB_ICONWARNING);
    // FArrayCurrency holds the number of list rows at 0 and the sum of printed column c at c + 1.
    // Adding in a second run would double the sums.
    const bool prvni = !FPrintCrossDataProbehl;
    if (prvni)
        FArrayCurrency.assign(size_t(tisknute.size()) + 1, Currency());

    table.clear();
    // The table calls these handlers with a column number, which FsListColumnIndex translates to a
    // field name. defs refers into the settings, not to a local, so the handler stays usable after
    // this method returns.
    table.onColumnWidth = [this, &defs](ReportTable &, int column, double &width) {
        const int i = IndexOfFieldDef(FsListColumnIndex.value(column), defs);
        if (i >= 0)
            width = defs[size_t(i)].DisplayWidth;
    };
    table.onCell = [this](ReportTable &t, int row, int column, ReportTableCellStyle &style) {
        CrossDataCell(t, row, column, style);
    };
    table.onColumnHeader = [this](ReportTable &, int, ReportTableCellStyle &style, double &lift) {
        style.vAlign = ReportVAlign::Center;
        if (FPathHeightHeader)
            lift = HeaderLift;
        if (FTiskSeznNas->TiskPodbarvitTitulek)
            style.fill = Silver;
    };

    // The columns of the print, with their fields looked up once.
    struct Sloupec {
        QString fieldName;
        QString popis;
        Field *field = nullptr;
        bool detail = false;
        int def = -1;
    };
    std::vector<Sloupec> sloupce;
    for (const QString &name : tisknute) {
        Sloupec s;
        s.fieldName = name;
        s.def = IndexOfFieldDef(name, defs);
        s.detail = name.startsWith(DetailPrefix, Qt::CaseInsensitive);
        // Null for a detail column and for a name unknown to the list. Columns are kept even then,
        // so that indexes into sloupce match those of the sums.
        s.field = FDataSet->FindField(name);
        if (s.def >= 0)
            s.popis = GetFieldDefLabel(defs[size_t(s.def)]);
        sloupce.push_back(s);
    }
    // The detail rows under each row, each detail field in the printed column it shares or has.
    std::optional<DetailniRadky> detaily;
    std::vector<size_t> detailDo;
    if (!FDetailSloupce.empty()) {
        detaily = nacistDetailniRadky();
        for (const auto &[name, sloupec] : FDetailSloupce) {
            const auto it = std::find_if(sloupce.begin(), sloupce.end(), [&sloupec = sloupec](const Sloupec &s) {
                return s.fieldName.compare(sloupec, Qt::CaseInsensitive) == 0;
            });
            // Holds because pripravitDetailniSloupce picked the target column from the printed
            // names or added it to them.
            MX_ASSERT(it != sloupce.end());
            detailDo.push_back(size_t(it - sloupce.begin()));
        }
    }
    // The table identifies columns by caption, so a field whose caption already has a column falls
    // into that one. Its name is then not added to FsListColumnIndex, which would shift the names
    // of the columns after it.
    auto pridat = [&](int row, const Sloupec &s, const QString &text) {
        if (!FsListColumnIndex.contains(s.fieldName, Qt::CaseInsensitive) && table.columnOf(s.popis) < 0)
            FsListColumnIndex << s.fieldName;
        table.addValue(row, s.popis, Variant(text));
    };

    int pocet = 0;
    int r = 0;
    {
        // Declared outside the guard below, so the list returns to its row before the controls are
        // enabled again.
        std::optional<DisableControls> vypnuto;
        if (DisableControlsPriTisku())
            vypnuto.emplace(*FDataSet);
        const Bookmark pozice = FDataSet->GetBookmark();
        const auto obnovit = qScopeGuard([&] {
            if (FDataSet->BookmarkValid(pozice))
                FDataSet->GotoBookmark(pozice);
        });
        for (FDataSet->First(); !FDataSet->Eof(); FDataSet->Next()) {
            for (size_t c = 0; c < sloupce.size(); ++c) {
                const Sloupec &s = sloupce[c];
                if (s.detail) {
                    // An empty text in each list row creates the detail column in its printed
                    // place, even if no detail row follows.
                    pridat(r, s, QString());
                    continue;
                }
                if (!s.field || s.def < 0)
                    continue;
                pridat(r, s, s.field->DisplayText());
                // Null values are skipped. Detail values are not added, not even in a column they
                // share with the list.
                if (prvni && IsNumericFieldType(s.field->DataType()) && !s.field->IsNull())
                    FArrayCurrency[c + 1] += HodnotaPole(*s.field);
            }
            ++r;
            if (detaily) {
                // List rows without a detail entry are simply followed by the next list row.
                const auto it = detaily->radky.constFind(KlicRadku(detaily->klicMaster));
                if (it != detaily->radky.cend())
                    for (const QStringList &texty : it.value()) {
                        for (size_t i = 0; i < detailDo.size(); ++i)
                            pridat(r, sloupce[detailDo[i]], texty.at(qsizetype(i)));
                        ++r;
                    }
            }
            // Counts list rows only, while r counts table rows: 2 list rows with 3 detail rows
            // each give a count of 2 and r of 8, so the sums go to row 8.
            ++pocet;
        }
    }
    if (prvni)
        FArrayCurrency[0] = Currency::fromDouble(pocet);

    if (FTiskSeznNas->TiskSoucty) {
        // The count goes into the first column without a sum; a check-box
        // column (the marks) is too narrow for it while another one is free.
        size_t sloupecPoctu = sloupce.size();
        // With columns mark, name and a summed amount, the mark is taken first, then replaced by
        // the name, where the search stops. If the mark is the only column without a sum, it keeps
        // the count. If all columns have sums, the count is not printed.
        for (size_t c = 0; c < sloupce.size(); ++c) {
            const Sloupec &s = sloupce[c];
            if (s.def < 0 || defs[size_t(s.def)].CalcTotal == ctSum)
                continue;
            const bool zaskrtavaci = s.field && s.field->DataType() == ftBoolean;
            if (sloupecPoctu == sloupce.size() || (!zaskrtavaci && sloupce[sloupecPoctu].field &&
                                                   sloupce[sloupecPoctu].field->DataType() == ftBoolean)) {
                sloupecPoctu = c;
                if (!zaskrtavaci)
                    break;
            }
        }
        for (size_t c = 0; c < sloupce.size(); ++c) {
            const Sloupec &s = sloupce[c];
            if (s.def < 0)
                continue;
            const TFieldDefMX &def = defs[size_t(s.def)];
            if (def.CalcTotal != ctSum) {
                // The other columns without a sum get no cell in this row.
                if (c == sloupecPoctu)
                    pridat(r, s, QStringLiteral("Počet: ") + CurrToStr(FArrayCurrency[0]));
            } else if (s.field) {
                // The sum belongs to list values, so a detail column, which has no list field,
                // stays empty here.
                pridat(r, s, FormatSoucet(def, FArrayCurrency[c + 1]));
            }
        }
        // CrossDataCell recognises the row of sums by this number.
        FIndexRowSum = r;
    }
    FPrintCrossDataProbehl = true;
}

// Both parts have to be reset together, as naplnCrossTitle takes its number of lines from
// RecordCount.
void TTiskUrSezn::ClearTitle(TTitle &title)
{
    title.TitleColumns.clear();
    title.RecordCount = 0;
}

// Puts a name and value into the first free line of title column index. All columns are kept
// equally long, so a line exists in each of them. The index must not be negative.
void TTiskUrSezn::AddTitleColumnValue(TTitle &title, const QString &name, const QString &value, int index)
{
    auto &columns = title.TitleColumns;
    // An index past the end adds one column at the end, whatever its value: index 5 with one
    // column present makes the second column.
    if (index >= static_cast<int>(columns.size())) {
        // A new column gets as many lines as the first one has, with the pair in its top line and
        // the rest empty.
        const int lines = columns.empty() ? 1 : static_cast<int>(columns.front().Names.size());
        TTitleColumn column;
        for (int i = 0; i < lines; ++i) {
            column.Names << QString();
            column.Values << QString();
        }
        column.Names[0] = name;
        column.Values[0] = value;
        columns.push_back(column);
        title.RecordCount = std::max(title.RecordCount, lines);
        return;
    }
    TTitleColumn &column = columns[size_t(index)];
    // A line is free when both texts are empty, so a pair of two empty texts does not hold its
    // place.
    for (qsizetype i = 0; i < column.Names.size(); ++i)
        if (column.Names[i].isEmpty() && column.Values[i].isEmpty()) {
            column.Names[i] = name;
            column.Values[i] = value;
            return;
        }
    // The column is full, so every column grows by a line and the pair goes into the new one: a
    // second pair for index 0 makes two lines and RecordCount 2.
    for (TTitleColumn &c : columns) {
        c.Names << QString();
        c.Values << QString();
    }
    column.Names.last() = name;
    column.Values.last() = value;
    title.RecordCount = static_cast<int>(column.Names.size());
}
