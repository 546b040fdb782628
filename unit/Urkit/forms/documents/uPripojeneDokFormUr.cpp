/*
 * Shows the documents of one record in a grid over the in-memory dataset mdPripojeneDok and lets
 * the user add, open and remove them. TDetailPripojeneDok hands the same dataset to the detail
 * handling that loads and saves it with its master record. Rows and files change at different
 * moments: adding to a storage sends the file at once, while the file of an already stored row is
 * deleted only after the commit. The sign of the row's Id tells the two kinds apart, negative for
 * rows not yet saved. ZaznamVeFazi collects the files to delete and AfterCommit deletes them.
 */
#include "uPripojeneDokFormUr.h"
#include "FormPieces.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "DateTime.h"
#include "Field.h"
#include "Format.h"
#include "GridColumnsFromFieldDefs.h"
#include "SignalGuard.h"
#include "uCisZaznam.h"
#include "uDBGridMX.h"
#include "uGalerie.h"
#include "ApplicationMX.h"
#include "AppUtilsMX.h"
#include "StrUtilsMX.h"
#include "uPripojeneDok.h"
#include "uUrServiceWrapper.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Lowered before each use, so the first new row gets -1, the next -2. One counter serves all
// forms, which keeps the ids distinct between them, and negative values cannot meet the positive
// ids of stored rows.
int g_noveId = 0; // temporary ids of new rows, over the whole run

// Without a service wrapper the number comes from a default TUloziste, so new rows still get a
// value.
int cProv()
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->Uloziste().cProv : TUloziste().cProv;
}

bool isTrue(const Variant &v)
{
    // A cleared value, such as a "_del" that was not filled in, counts as false.
    return !v.isClear() && v.toBool();
}

// A missing field reads as empty text, which toInt() then turns into 0; callers need no test of
// their own.
QString textPoleDok(const DataSet &ds, const char *name)
{
    const Field *f = ds.FindField(QString::fromLatin1(name));
    return f ? f->AsString() : QString();
}
} // namespace

// The steps depend on each other: the dataset gets its fields first, is created next, and only
// then are the grid columns built, as some take their label from a dataset field. The storage list
// is loaded last, once its combo box exists.
TfPripojeneDokFormUr::TfPripojeneDokFormUr(QWidget *hostPanel, const TPripojenyDokClass &cls,
                                           const TPripojeni &pripojeni, int typTab)
    : TFormMX(nullptr), FZaznamClass(cls), FPripojeni(pripojeni), FTypTab(typTab)
{
    setObjectName(QStringLiteral("fPripojeneDokFormUr"));
    setWindowTitle(QStringLiteral("Seznam připojených dokumentů"));

    const TFieldDefsMXArray defs = cls.GetFieldDefsMX();
    for (const TFieldDefMX &d : defs) {
        if (d.IsVP) continue;
        // The width is passed on as a size just for text fields; other types get 0.
        Field *f = mdPripojeneDok.AddField(d.FieldName, d.FieldType, d.FieldType == ftWideString ? d.Width : 0);
        if (!d.DisplayLabel.isEmpty()) f->SetDisplayLabel(d.DisplayLabel);
    }
    mdPripojeneDok.AddField(QStringLiteral("_CestaStr"), ftWideString, 300, fkCalculated)
        ->SetDisplayLabel(QStringLiteral("Umístění dokumentu"));
    // Unlike its neighbours "_del" is not calculated: newRecord sets it to false and ZaznamVeFazi
    // reads it during a save, so it has to hold its own value.
    mdPripojeneDok.AddField(QStringLiteral("_del"), ftBoolean);
    mdPripojeneDok.AddField(QStringLiteral("_TypStr"), ftWideString, 30, fkCalculated)
        ->SetDisplayLabel(QStringLiteral("Typ dokumentu"));
    mdPripojeneDok.AddField(QStringLiteral("_JmenoUziv"), ftWideString, 50, fkCalculated);
    // Both handlers are set before the dataset is created, so the first appended row already gets
    // its temporary Id and its calculated texts.
    mdPripojeneDok.OnCalcFields = [this](DataSet &ds) { calcFields(ds); };
    mdPripojeneDok.OnNewRecord = [this](DataSet &ds) { newRecord(ds); };

    // The panel moves into the host; this form stays an invisible owner.
    Panel1 = new QWidget(hostPanel);
    Panel1->setObjectName(QStringLiteral("PanelPripojeneDok"));
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Uložiště nových dokumentů:"), Panel1);
    cbUloziste = new QComboBox(Panel1);
    cbUloziste->setObjectName(QStringLiteral("cbUloziste"));
    label->setBuddy(cbUloziste);
    top->addWidget(label);
    top->addWidget(cbUloziste, 1);
    btnPridat = AddRowButton(top, Panel1, QStringLiteral("Přidat"), QStringLiteral("btnPridat"));
    btnOtevrit = AddRowButton(top, Panel1, QStringLiteral("Otevřít"), QStringLiteral("btnOtevrit"));
    btnOdebrat = AddRowButton(top, Panel1, QStringLiteral("Odebrat"), QStringLiteral("btnOdebrat"));
    btnGalerie = AddRowButton(top, Panel1, QStringLiteral("Obrázky"), QStringLiteral("btnGalerie"));
    layout->addLayout(top);
    Grid = new TDBGridMX(Panel1);
    Grid->setObjectName(QStringLiteral("GridPripojeneDok"));
    Grid->SetDataSource(&dsPripojeneDok);
    Grid->SetUseMultiTitle(true);
    layout->addWidget(Grid, 1);
    if (hostPanel) {
        // A QWidget can have only one layout, so an existing one is reused and the panel is added
        // to it.
        auto *host = hostPanel->layout() ? hostPanel->layout() : new QVBoxLayout(hostPanel);
        host->addWidget(Panel1);
    }

    mdPripojeneDok.CreateDataSet();
    TFieldDefsMXArray columns;
    for (const char *name : {"dZaloz", "tZaloz", "KodUziv", "Nazev", "_TypStr", "NazevSouboru", "_CestaStr"}) {
        TFieldDefMX d = cls.FindFieldDefMX(QString::fromLatin1(name), &defs);
        // "_TypStr" and "_CestaStr" exist only in the dataset, so the class knows no definition
        // for them. One is made up here from the name and the label set above.
        if (d.FieldName.isEmpty()) {
            d.FieldName = QString::fromLatin1(name);
            d.DisplayLabel = mdPripojeneDok.FieldByName(d.FieldName)->DisplayLabel();
            d.FieldType = ftWideString;
        }
        d.Visible = true;
        // Calculated columns get a fixed 30; the size of "_CestaStr" in the dataset, 300, would
        // make a far wider column.
        d.Width = d.FieldName.startsWith(QLatin1Char('_')) ? 30 : d.Width;
        columns.push_back(d);
    }
    AddGridColumnsByNames(Grid, columns, {});

    connect(btnPridat, &QPushButton::clicked, this, Guarded([this] { btnPridatClick(); }));
    connect(btnOtevrit, &QPushButton::clicked, this, Guarded([this] { btnOtevritClick(); }));
    connect(btnOdebrat, &QPushButton::clicked, this, Guarded([this] { btnOdebratClick(); }));
    connect(btnGalerie, &QPushButton::clicked, this, Guarded([this] { btnGalerieClick(); }));
    connect(Grid, &QAbstractItemView::doubleClicked, this, Guarded([this] { btnOtevritClick(); }));
    NactiUloziste();
}

TfPripojeneDokFormUr::~TfPripojeneDokFormUr() = default;

// Derives the display texts from the stored fields. A storage row with code "A1" and sub-folder
// "2024" shows "Uložiště A1: 2024", without a sub-folder just "Uložiště A1"; a local row shows its
// folder.
void TfPripojeneDokFormUr::calcFields(DataSet &ds)
{
    const int typ = textPoleDok(ds, "TypUmisteni").toInt();
    QString cesta = textPoleDok(ds, "Cesta");
    if (typ == updUloziste) {
        const QString kod = textPoleDok(ds, "KodUloziste");
        cesta = QStringLiteral("Uložiště ") + kod + (cesta.isEmpty() ? QString() : QStringLiteral(": ") + cesta);
    }
    ds.FieldByName(QStringLiteral("_CestaStr"))->SetAsString(cesta);
    const QString kodTyp = textPoleDok(ds, "KodTyp");
    // The prefix marks pictures: "JPG" is shown as "Obrázek JPG", "PDF" stays as it is.
    ds.FieldByName(QStringLiteral("_TypStr"))
        ->SetAsString(FZaznamClass.JeObrazek(kodTyp) ? QStringLiteral("Obrázek ") + kodTyp : kodTyp);
    ds.FieldByName(QStringLiteral("_JmenoUziv"))->SetAsString(textPoleDok(ds, "KodUziv"));
}

// Fills what the user does not enter, for each row started by Append. "cProvozovny2" is null only
// until the save, where BeforePostZaznam writes 0.
void TfPripojeneDokFormUr::newRecord(DataSet &ds)
{
    ds.FieldByName(QStringLiteral("Id"))->SetAsInteger(--g_noveId);
    ds.FieldByName(QStringLiteral("_del"))->SetValue(Variant(false));
    ds.FieldByName(QStringLiteral("TypTab"))->SetAsInteger(FTypTab);
    ds.FieldByName(QStringLiteral("cProvozovny"))->SetAsInteger(cProv());
    ds.FieldByName(QStringLiteral("cProvozovny2"))->SetValue(Variant::null());
    ds.FieldByName(QStringLiteral("Rozprac"))->SetValue(Variant(false));
}

void TfPripojeneDokFormUr::NactiUloziste()
{
    cbUloziste->clear();
    // This entry carries an empty code, which PridatSoubor takes as "leave the file where it is".
    // It is added before the early returns, so documents can still be attached when no storage
    // list is available.
    cbUloziste->addItem(QStringLiteral("(soubor zůstane na svém místě)"), QString());
    const TCisUlozisteClass &ul = FZaznamClass.UlozisteClass();
    TAdoConnectionMX *db = ul.PrefDb(FPripojeni);
    if (!db) return;
    int typ = 0;
    try {
        typ = ul.GetTypAg();
    } catch (const Exception &) {
        return; // no storage code list in this program
    }
    const auto q = UrOpenQuery(db, Format("SELECT Kod, Nazev FROM Cis WHERE TypAg = %d ORDER BY Kod", {typ}));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString kod = q->FieldByName(QStringLiteral("Kod"))->AsString();
        const QString nazev = q->FieldByName(QStringLiteral("Nazev"))->AsString();
        // The code travels as the item's data; the text is for display only and may change freely.
        cbUloziste->addItem(nazev.isEmpty() ? kod : kod + QStringLiteral(" - ") + nazev, kod);
    }
}

// Appends one row for the file and, if a storage is chosen, sends the file there first. The row is
// posted last, when the name under which the file was stored is known. The combo box decides the
// target at the moment of the call.
void TfPripojeneDokFormUr::PridatSoubor(const QString &soubor)
{
    const QFileInfo fi(soubor);
    if (!fi.isFile()) throw EUrError(Format("Soubor neexistuje \"%s\"", {soubor}), MB_ICONWARNING);
    const QString kodUloziste = cbUloziste->currentData().toString();
    // Checked before anything is sent: outside edit mode the edit form refuses it.
    mdPripojeneDok.Append();
    // Covers every exit by exception, such as an unknown storage, a failed upload or a refused
    // Post: the half-filled row is dropped and the grid shows no document without a file.
    auto cancel = qScopeGuard([this] { mdPripojeneDok.Cancel(); });
    QString nazevSouboru = fi.fileName();
    if (kodUloziste.isEmpty()) {
        mdPripojeneDok.FieldByName(QStringLiteral("TypUmisteni"))->SetAsInteger(updLokal);
        mdPripojeneDok.FieldByName(QStringLiteral("Cesta"))->SetAsString(fi.absolutePath());
    } else {
        const TUlozisteRec uloziste =
            TCisUlozisteClass::FindUloziste(FZaznamClass.UlozisteClass(), kodUloziste, FPripojeni);
        if (uloziste.Kod.isEmpty())
            throw EUrError(Format("Uložiště %s neexistuje.", {kodUloziste}), MB_ICONWARNING);
        // The storage may answer with another name, for example "a (2).pdf" when "a.pdf" is taken.
        // The row must carry that one, as opening and deleting look the file up by it.
        nazevSouboru = TPripojenyDokClass::OdeslatDokUloziste(soubor, QString(), fi.fileName(), uloziste);
        mdPripojeneDok.FieldByName(QStringLiteral("TypUmisteni"))->SetAsInteger(updUloziste);
        mdPripojeneDok.FieldByName(QStringLiteral("KodUloziste"))->SetAsString(uloziste.Kod);
        // Matches the empty sub-folder passed to the upload; the two have to stay equal for the
        // file to be found again.
        mdPripojeneDok.FieldByName(QStringLiteral("Cesta"))->SetAsString(QString());
    }
    // Read once for both fields, so a call around midnight cannot pair the date of one day with
    // the time of another.
    const TDateTime now = Now();
    mdPripojeneDok.FieldByName(QStringLiteral("NazevSouboru"))->SetAsString(nazevSouboru);
    // The title follows the stored name without its last extension: "a (2).pdf" gives "a (2)".
    mdPripojeneDok.FieldByName(QStringLiteral("Nazev"))->SetAsString(QFileInfo(nazevSouboru).completeBaseName());
    mdPripojeneDok.FieldByName(QStringLiteral("KodTyp"))->SetAsString(TPripojenyDokClass::KodTypSouboru(soubor));
    mdPripojeneDok.FieldByName(QStringLiteral("dZaloz"))->SetValue(Variant::fromDateTime(DateOf(now)));
    mdPripojeneDok.FieldByName(QStringLiteral("tZaloz"))->SetValue(Variant::fromDateTime(TimeOf(now)));
    mdPripojeneDok.FieldByName(QStringLiteral("KodUziv"))->SetAsString(UrAktualniKodUziv());
    mdPripojeneDok.Post();
    // From here on the row is posted and must not be cancelled any more.
    cancel.dismiss();
}

void TfPripojeneDokFormUr::btnPridatClick()
{
    QFileDialog dialog(window(), QStringLiteral("Připojit dokument"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!Dialogs().exec(dialog, {QStringLiteral("File"), dialog.windowTitle(), QString(), {}, 0}) ||
        dialog.selectedFiles().isEmpty())
        return;
    PridatSoubor(dialog.selectedFiles().constFirst());
}

void TfPripojeneDokFormUr::btnOtevritClick()
{
    // A double click on the grid ends here too, so an empty list has to be handled.
    if (mdPripojeneDok.IsEmpty()) return;
    const DataSet &ds = mdPripojeneDok;
    FZaznamClass.Zobrazit(&mdPripojeneDok, textPoleDok(ds, "KodTyp"), textPoleDok(ds, "KodUloziste"), textPoleDok(ds, "NazevSouboru"),
                          textPoleDok(ds, "Cesta"), textPoleDok(ds, "TypUmisteni").toInt(), FPripojeni);
}

// Removes the row and, for a document added but not yet saved, its file in the storage. With Id -3
// the file is deleted at once, since the phase check skips rows without a positive Id. With Id 57
// it stays until AfterCommit. A file left in its local folder is not touched.
void TfPripojeneDokFormUr::btnOdebratClick()
{
    if (mdPripojeneDok.IsEmpty()) return;
    const int id = mdPripojeneDok.FieldByName(QStringLiteral("Id"))->AsInteger();
    const bool ulozeny = id > 0;
    // Read before Delete, because afterwards the dataset stands on another row or on none.
    const QString kod = textPoleDok(mdPripojeneDok, "KodUloziste"), cesta = textPoleDok(mdPripojeneDok, "Cesta"),
                  nazev = textPoleDok(mdPripojeneDok, "NazevSouboru");
    const bool vUlozisti = textPoleDok(mdPripojeneDok, "TypUmisteni").toInt() == updUloziste;
    mdPripojeneDok.Delete(); // a stored row is only marked by the edit form
    if (ulozeny || !vUlozisti) return;
    const TUlozisteRec uloziste = TCisUlozisteClass::FindUloziste(FZaznamClass.UlozisteClass(), kod, FPripojeni);
    // If the storage is no longer in the code list, the row still goes and no deletion is tried.
    if (!uloziste.Kod.isEmpty()) TPripojenyDokClass::SmazDokUloziste(cesta, nazev, uloziste);
}

void TfPripojeneDokFormUr::btnGalerieClick()
{
    if (mdPripojeneDok.IsEmpty()) return;
    // The search below moves the current row; the bookmark brings the user back if no picture
    // turns up.
    const Bookmark start = mdPripojeneDok.GetBookmark();
    // The gallery starts at the current picture, or the first one.
    if (!FZaznamClass.JeObrazek(textPoleDok(mdPripojeneDok, "KodTyp"))) {
        bool found = false;
        for (mdPripojeneDok.First(); !mdPripojeneDok.Eof(); mdPripojeneDok.Next())
            if ((found = FZaznamClass.JeObrazek(textPoleDok(mdPripojeneDok, "KodTyp")))) break;
        if (!found) {
            mdPripojeneDok.GotoBookmark(start);
            MsgBox(QStringLiteral("Mezi dokumenty není žádný obrázek."), MB_ICONINFORMATION);
            return;
        }
    }
    // The dataset now stands on a picture, and that position is what tells the gallery where to
    // start.
    TfGalerie::Zobraz(FZaznamClass, mdPripojeneDok, FPripojeni);
}

// --- TDetailPripojeneDok ---

TDetailPripojeneDok::TDetailPripojeneDok(TfPripojeneDokFormUr &form, const TPripojeni &pripojeni,
                                         const TZaznamClass &masterClass, TDetailList &detailList)
    : TDetail(QStringLiteral("Připojené dokumenty"), form.Grid, pripojeni, &masterClass, form.ZaznamClass(),
              form.mdPripojeneDok, detailList),
      FcProvozovny(cProv()), FMasterClass(masterClass), FPripojeni(pripojeni)
{
}

// Documents of several tables share one table and their master ids can coincide: record 5 of one
// table and record 5 of another differ only in TypTab. Without this condition a record would show
// foreign documents too.
QString TDetailPripojeneDok::GetSqlWhere(int idRec) const
{
    return TDetail::GetSqlWhere(idRec) + Format(" and TypTab=%d", {FMasterClass.GetTypTab()});
}

// Returns true for every row and phase, so it filters nothing; it is used as the place to note
// files for deletion. Only phase 0 collects, and only saved rows marked "_del" whose file is in a
// storage. Unsaved rows are left out because btnOdebratClick has dealt with their files.
bool TDetailPripojeneDok::ZaznamVeFazi(const TZaznamBase &zaznam, int faze) const
{
    if (faze == 0 && zaznam.Id() > 0 && isTrue(zaznam.GetVariant(QStringLiteral("_del"))) &&
        VarToIntDef(zaznam.GetVariant(QStringLiteral("TypUmisteni")), 0) == updUloziste)
    {
        // The three values are copied out here so that AfterCommit can work without the row.
        Soubor s{VarToStr(zaznam.GetVariant(QStringLiteral("KodUloziste"))),
                 VarToStr(zaznam.GetVariant(QStringLiteral("Cesta"))),
                 VarToStr(zaznam.GetVariant(QStringLiteral("NazevSouboru")))};
        // A save rolled back before collects the same file again.
        if (std::none_of(FSmazat.begin(), FSmazat.end(), [&s](const Soubor &o) {
                return o.KodUloziste == s.KodUloziste && o.Cesta == s.Cesta && o.NazevSouboru == s.NazevSouboru;
            }))
            FSmazat.push_back(s);
    }
    return true;
}

// Overwrites the values set by newRecord just before the row is written. The number in
// FcProvozovny was read when this detail was created, so all rows of one save get the same.
void TDetailPripojeneDok::BeforePostZaznam(TZaznamBase &zaznam)
{
    zaznam.SetVariant(QStringLiteral("cProvozovny"), Variant(FcProvozovny));
    zaznam.SetVariant(QStringLiteral("cProvozovny2"), Variant(0));
    zaznam.SetVariant(QStringLiteral("Rozprac"), Variant(FRozprac));
}

// Deletes the collected files only now, because a file cannot be brought back by a rollback: a
// save that fails earlier leaves them in place. A failed deletion shows a warning and the loop
// goes on with the next file.
void TDetailPripojeneDok::AfterCommit()
{
    // The cast holds because the constructor passes the class of the documents form to TDetail.
    const auto &cls = static_cast<const TPripojenyDokClass &>(ZaznamClass());
    std::vector<Soubor> smazat;
    // Emptied before the first deletion, so files handled here are not tried again after a later
    // save, even if one of them could not be deleted.
    smazat.swap(FSmazat);
    for (const Soubor &s : smazat) {
        const TUlozisteRec uloziste = TCisUlozisteClass::FindUloziste(cls.UlozisteClass(), s.KodUloziste, FPripojeni);
        if (!uloziste.Kod.isEmpty()) TPripojenyDokClass::SmazDokUloziste(s.Cesta, s.NazevSouboru, uloziste);
    }
}
