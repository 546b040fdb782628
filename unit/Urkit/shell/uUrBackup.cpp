/*
 * Runs one dialog with two pages: the first writes archives of local databases into a chosen
 * folder, the second overwrites a database from an archive. OpenBackup creates the form, calls
 * Init and shows it modally. Init has to run before either button's work, because it sets the
 * mode, the version and the database list that Zalohuj and Obnovit read. On the backup page the
 * checked target decides the folder, which is made ready before the first archive is written. On
 * the restore page mdFileRestore holds the archives found, and its current row is the one
 * restored.
 */
#include "uUrBackup.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DialogService.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "IniFile.h"
#include "ShellServices.h"
#include "SignalGuard.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "UndeliveredEmail.h"
#include "uDBGridMX.h"
#include "uFormInfo.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"
#include "uTabZaklad.h"
#include "uUrModulDb.h"
#include "uUrServiceWrapper.h"
#include "uUrVymennyDisk.h"
#include "uUrZaloha.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Section of the ini file that Init reads and Zalohuj writes; the keys in it are the names of the
// controls.
const QString kSekce = QStringLiteral("Backup");
const QString kNeniPripojeny = QStringLiteral("<") + QStringLiteral("Není připojený") + QStringLiteral(">");
// Stands in the FileName field when the restore folder has no archive. Obnovit compares against
// this same constant, so the row can't be taken for a real file.
const QString kZadne = QStringLiteral("<") + QStringLiteral("Žádné") + QStringLiteral(">");

// Falls back to aplPelvar when there is no service wrapper, so callers get a usable value without
// testing for null.
TApl aplikace()
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->Apl() : aplPelvar;
}

// Prefers the wrapper's name; with no wrapper, or with an empty name in it, the name is derived
// from aplikace(). It serves as the database caption wherever no entry of the list applies.
QString nazevAplikace()
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w && !w->NazevApl().isEmpty() ? w->NazevApl() : AplNazev(aplikace());
}

// Brings folder texts to one form, trimmed and with a closing delimiter, so that a file name can
// be appended directly and two folders can be compared as strings.
QString withDelimiter(const QString &dir)
{
    return AddPathDelimiter(ToInternalPath(dir.trimmed()));
}

// The backup folder of the system settings, or the program's own (made
// when missing, as the default of a new installation is).
QString nastavenyAdresarZalohy()
{
    // Both sides are cleaned before comparing, so a trailing slash or a "." part doesn't make the
    // program's own folder look like a different one. That folder goes through DirZaloha, which
    // makes it; another configured folder is returned even if it doesn't exist, and
    // pripravitAdresar deals with that later.
    const QString nastaveny = withDelimiter(TTabUr::AdresarZalohyNastaveni());
    if (nastaveny.isEmpty() || QDir::cleanPath(nastaveny) == QDir::cleanPath(GetAppDir() + QStringLiteral("Zaloha/")))
        return TTabUr::DirZaloha();
    return nastaveny;
}

// Where a folder dialog opens: the folder in the edit when it exists, else
// the backup folder that is set, else the program's own; never the folder
// the program happens to run in.
QString zacatekVyberu(const QString &text)
{
    const QString dir = withDelimiter(text);
    // The absolute path test comes first because a relative text would otherwise be resolved
    // against the working directory. The list is built before the loop starts, so DirZaloha is
    // called even when the first candidate fits.
    for (const QString &kandidat : {dir, nastavenyAdresarZalohy(), TTabUr::DirZaloha()})
        if (QDir::isAbsolutePath(kandidat) && QFileInfo(kandidat).isDir()) return kandidat;
    return QDir::homePath();
}

// The edit is both the context of the connection and the target of the choice, so the handler goes
// away with it. For editDirRestore the setText also fires textChanged, which reloads the list of
// archives.
QToolButton *folderButton(QWidget *parent, QLineEdit *edit, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    QObject::connect(b, &QToolButton::clicked, edit, Guarded([edit] {
        QFileDialog dialog(edit->window(), QStringLiteral("Vyberte adresář"), zacatekVyberu(edit->text()));
        // The dialog is run through Dialogs() as a Qt widget, so the native one is switched off;
        // the options are set before the request reads its title and directory.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (Dialogs().exec(dialog, {QStringLiteral("File"), dialog.windowTitle(), dialog.directory().absolutePath(), {}, 0}) &&
            !dialog.selectedFiles().isEmpty())
            edit->setText(AddPathDelimiter(dialog.selectedFiles().constFirst()));
    }));
    return b;
}

} // namespace

TfUrBackupClass UrBackupClass()
{
    return ShellServices().backupForm;
}

// Builds both pages whatever the mode, since the mode is known only in Init. No virtual operation
// is called here: during construction the call would not reach a descendant's override.
TfUrBackup::TfUrBackup(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fUrBackup"));
    auto *main = new QVBoxLayout(this);

    pcStranky = new QStackedWidget(this);
    pcStranky->setObjectName(QStringLiteral("pcStranky"));
    main->addWidget(pcStranky);

    // Backup page.
    tsZaloha = new QWidget(pcStranky);
    tsZaloha->setObjectName(QStringLiteral("tsZaloha"));
    auto *zl = new QVBoxLayout(tsZaloha);
    auto *dbRow = new QHBoxLayout;
    labDatabaze = new QLabel(tsZaloha);
    labDatabaze->setObjectName(QStringLiteral("labDatabaze"));
    cbDB = new QComboBox(tsZaloha);
    cbDB->setObjectName(QStringLiteral("cbDB"));
    cbDB->setMinimumWidth(260);
    labDatabaze->setBuddy(cbDB);
    dbRow->addWidget(labDatabaze);
    dbRow->addWidget(cbDB, 1);
    zl->addLayout(dbRow);

    auto *gbCil = new QGroupBox(QStringLiteral("Cíl zálohy"), tsZaloha);
    gbCil->setObjectName(QStringLiteral("gbCil"));
    auto *cl = new QGridLayout(gbCil);
    rbDirRemovableDisk = new QRadioButton(QStringLiteral("Na výměnný disk do adresáře:"), gbCil);
    rbDirRemovableDisk->setObjectName(QStringLiteral("rbDirRemovableDisk"));
    labDirRemovableDisk = new QLabel(gbCil);
    labDirRemovableDisk->setObjectName(QStringLiteral("labDirRemovableDisk"));
    labDirRemovableDisk->setTextFormat(Qt::PlainText);
    rbDir = new QRadioButton(QStringLiteral("Do adresáře:"), gbCil);
    rbDir->setObjectName(QStringLiteral("rbDir"));
    editDir = new QLineEdit(gbCil);
    editDir->setObjectName(QStringLiteral("editDir"));
    editDir->setMinimumWidth(300);
    btnDir = folderButton(gbCil, editDir, QStringLiteral("btnDir"));
    rbEmail = new QRadioButton(QStringLiteral("Odeslat e-mailem"), gbCil);
    rbEmail->setObjectName(QStringLiteral("rbEmail"));
    rbUloziste = new QRadioButton(QStringLiteral("Úložiště (FTP server)"), gbCil);
    rbUloziste->setObjectName(QStringLiteral("rbUloziste"));
    cl->addWidget(rbDirRemovableDisk, 0, 0);
    cl->addWidget(labDirRemovableDisk, 0, 1, 1, 2);
    cl->addWidget(rbDir, 1, 0);
    cl->addWidget(editDir, 1, 1);
    cl->addWidget(btnDir, 1, 2);
    cl->addWidget(rbEmail, 2, 0, 1, 3);
    cl->addWidget(rbUloziste, 3, 0, 1, 3);
    cl->setColumnStretch(1, 1);
    zl->addWidget(gbCil);
    chbPrepsatZalohu = new QCheckBox(QStringLiteral("Přepsat poslední zálohu"), tsZaloha);
    chbPrepsatZalohu->setObjectName(QStringLiteral("chbPrepsatZalohu"));
    zl->addWidget(chbPrepsatZalohu);
    zl->addStretch(1);
    pcStranky->addWidget(tsZaloha);

    // Restore page.
    tsObnova = new QWidget(pcStranky);
    tsObnova->setObjectName(QStringLiteral("tsObnova"));
    auto *ol = new QGridLayout(tsObnova);
    auto *labDirRestore = new QLabel(QStringLiteral("Adresář záloh:"), tsObnova);
    editDirRestore = new QLineEdit(tsObnova);
    editDirRestore->setObjectName(QStringLiteral("editDirRestore"));
    labDirRestore->setBuddy(editDirRestore);
    btnDirRestore = folderButton(tsObnova, editDirRestore, QStringLiteral("btnDirRestore"));
    ol->addWidget(labDirRestore, 0, 0);
    ol->addWidget(editDirRestore, 0, 1);
    ol->addWidget(btnDirRestore, 0, 2);
    gridRestore = new TDBGridMX(tsObnova);
    gridRestore->setObjectName(QStringLiteral("gridRestore"));
    gridRestore->setMinimumSize(520, 180);
    ol->addWidget(gridRestore, 1, 0, 1, 3);
    Label1 = new QLabel(QStringLiteral("Obnovit do databáze:"), tsObnova);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbDBRestore = new QComboBox(tsObnova);
    cbDBRestore->setObjectName(QStringLiteral("cbDBRestore"));
    Label1->setBuddy(cbDBRestore);
    ol->addWidget(Label1, 2, 0);
    ol->addWidget(cbDBRestore, 2, 1, 1, 2);
    ol->setColumnStretch(1, 1);
    pcStranky->addWidget(tsObnova);
    // The restore page starts out not counting for the size of the stack; prizpusobitVelikost
    // swaps the policies when the page changes.
    tsObnova->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);

    labStav = new QLabel(this);
    labStav->setObjectName(QStringLiteral("labStav"));
    main->addWidget(labStav);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnZavrit = new QPushButton(QStringLiteral("Zavřít"), this);
    btnZavrit->setObjectName(QStringLiteral("BtnZavrit"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnZavrit);
    main->addLayout(buttons);

    // The field definitions must be complete before Open, and the display properties come after it
    // because they are set on the fields of the open table.
    mdFileRestore.SetName(QStringLiteral("mdFileRestore"));
    mdFileRestore.GetFieldDefs().add(QStringLiteral("FileName"), ftWideString, 255);
    mdFileRestore.GetFieldDefs().add(QStringLiteral("DatabaseName"), ftWideString, 255);
    mdFileRestore.GetFieldDefs().add(QStringLiteral("dZalohy"), ftDateTime);
    mdFileRestore.GetFieldDefs().add(QStringLiteral("cVerDB"), ftInteger);
    mdFileRestore.Open();
    mdFileRestore.FieldByName(QStringLiteral("FileName"))->SetDisplayLabel(QStringLiteral("Soubor"));
    mdFileRestore.FieldByName(QStringLiteral("FileName"))->SetDisplayWidth(34);
    mdFileRestore.FieldByName(QStringLiteral("DatabaseName"))->SetDisplayLabel(QStringLiteral("Databáze"));
    mdFileRestore.FieldByName(QStringLiteral("DatabaseName"))->SetDisplayWidth(24);
    mdFileRestore.FieldByName(QStringLiteral("dZalohy"))->SetDisplayLabel(QStringLiteral("D. zálohy"));
    // The version is kept in the row only for the check in Obnovit, so it is hidden from the user.
    mdFileRestore.FieldByName(QStringLiteral("cVerDB"))->SetVisible(false);
    // Moving to another archive preselects the database it was made from. NactiSeznamZaloh takes
    // this handler off while it fills the table.
    mdFileRestore.AfterScroll = [this](DataSet &) { vyberDatabaziRestore(); };
    dsFileRestore.SetDataSet(&mdFileRestore);
    gridRestore->SetDataSource(&dsFileRestore);
    gridRestore->AddDefaultColumns();
    gridRestore->SetAutoFitColWidths(true);
    connect(pcStranky, &QStackedWidget::currentChanged, this, Guarded([this] { prizpusobitVelikost(); }));

    // Two connections are enough for four radio buttons: only these two targets have controls to
    // enable, and choosing another target switches the checked one off, which fires toggled as
    // well.
    connect(rbDirRemovableDisk, &QRadioButton::toggled, this, Guarded([this] { nastavCile(); }));
    connect(rbDir, &QRadioButton::toggled, this, Guarded([this] { nastavCile(); }));
    // Each change of the text reads the folder again, so the list follows typing as well as the
    // folder button.
    connect(editDirRestore, &QLineEdit::textChanged, this, Guarded([this] { NactiSeznamZaloh(); }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
        if (FBackup)
            Zalohuj();
        else
            Obnovit();
    }));
    connect(btnZavrit, &QPushButton::clicked, this, Guarded([this] { reject(); }));
}

// The members mdFileRestore and dsFileRestore are destroyed before the QWidget base deletes its
// children, so the grid outlives them. It is detached here so as not to be left with a pointer to
// a dead data source.
TfUrBackup::~TfUrBackup()
{
    gridRestore->SetDataSource(nullptr);
    mdFileRestore.AfterScroll = nullptr;
}

// ---- class-level operations ---------------------------------------------------

void TfUrBackup::OpenBackup(const TfUrBackupClass &cls, bool backup, int cDbAktual, int cVerDB)
{
    // The connection of the module database decides when there is one, then the storage of the
    // shared one. With neither the type is tdNull, which passes the check.
    const TUrModulDb *modul = UrModulDb();
    const TTypDB typDB = modul ? modul->Pripojeni().TypDB : TabSpolUr() ? TabSpolUr()->Uloziste().TypDB : tdNull;
    if (typDB == tdMSSQL) RaiseErrorClass<EUrError>(QStringLiteral("Záloha databáze se provádí na SQL serveru."));
    QWidget *parent = QApplication::activeWindow();
    // The unique_ptr frees the form when the dialog ends and also when Init raises. Deleting a
    // child before its parent is fine in Qt, as it removes itself from the parent.
    std::unique_ptr<TfUrBackup> form(cls ? cls(parent) : new TfUrBackup(parent));
    // Init is separate from the constructor so that the descendant's overrides of the captions,
    // the storage and the database choice take effect. It must also precede the request, which
    // reads the window title and the button text that Init sets.
    form->Init(backup, cDbAktual, cVerDB);
    DialogRequest request;
    request.kind = QStringLiteral("Form");
    request.title = form->windowTitle();
    request.buttons = {form->btnOK->text(), form->btnZavrit->text()};
    Dialogs().exec(*form, request);
}

// Passes straight to ZalohovatDatabazi. Zalohuj calls this too, so the button and outside callers
// share one routine.
QString TfUrBackup::Backup(int cDB, TApl apl, const QString &nazevDatabaze, bool autZaloha, int cVerDB,
                           bool prepsatZalohu, const QString &dirDst)
{
    return ZalohovatDatabazi(cDB, apl, nazevDatabaze, autZaloha, cVerDB, prepsatZalohu, dirDst);
}

TDateTime TfUrBackup::GetDatumPosledniZalohy(int cDB, TApl apl, const QString &dirZaloha)
{
    return DatumPosledniZalohy(cDB, apl, dirZaloha);
}

QString TfUrBackup::InfoFileName(const QString &dbFileName, bool zip)
{
    return ZalohaInfoFileName(dbFileName, zip);
}

QString TfUrBackup::DatabaseFileName(TApl apl, int cDB)
{
    return ZalohaDatabaseFileName(apl, cDB);
}

// ---- virtual operations ------------------------------------------------------------

QString TfUrBackup::GetDbCaption(const TUrBackupDb &db) const
{
    // For a Zkratka "ABC" and a Nazev "Firma" gives "ABC - Firma". The text is shown in the
    // combos, passed to Backup as the database name and compared with the name in an archive when
    // restoring, so an override affects all three.
    return db.Zkratka + QStringLiteral(" - ") + db.Nazev;
}

// The base form has no storage and raises. Its GetUlozisteDataSet returns null, which keeps the
// radio button disabled in Init, so a descendant that supplies a data set has to override this as
// well.
void TfUrBackup::OdeslatNaUloziste(const QString &)
{
    RaiseError(QStringLiteral("Není zadáno"));
}

// ---- the page -----------------------------------------------------------------------

QString TfUrBackup::IniFileName() const
{
    // An empty result means there is nowhere to keep settings: Init then uses its defaults and
    // Zalohuj writes nothing.
    return TabSpolUr() ? TabSpolUr()->IniAppLoc() : QString();
}

void TfUrBackup::Init(bool backup, int cDbAktual, int cVerDB)
{
    FBackup = backup;
    FcDbAktual = cDbAktual;
    FcVerDB = cVerDB;
    const QString ini = IniFileName();
    std::unique_ptr<IniFile> f;
    if (!ini.isEmpty()) f = std::make_unique<IniFile>(ini);
    // The default is the backup folder of the system settings (the program's
    // own, made when missing, where none is set).
    const QString vychozi = nastavenyAdresarZalohy();
    const QString dir = f ? f->ReadString(kSekce, QStringLiteral("editDir"), vychozi) : vychozi;
    // Remembered so that pripravitAdresar can tell a folder the user typed from one that was only
    // loaded.
    FNactenyAdresar = dir;

    // Must come before vyplnDatabaze, which fills the combos from FDatabaze.
    nactiDatabaze();
    if (backup) {
        // Holding Shift skips the search for a drive. FDriverRemovable then stays empty and the
        // form opens as if no drive were connected.
        if (!IsShiftDown()) {
            TfFormInfo *okno = ShowFormInfo(QStringLiteral("Prověřuji přítomnost výměnného disku."));
            // The information window is deleted at the end of this block, also when the search
            // raises.
            const auto zavrit = qScopeGuard([okno] { delete okno; });
            FDriverRemovable = NajdiVymennyDisk();
        }
        setWindowTitle(QStringLiteral("Záloha na disk"));
        labDatabaze->setText(GetDatabazeLabel() + QStringLiteral(":"));
        btnOK->setText(QStringLiteral("Zálohuj"));
        vyplnDatabaze(cbDB, true);
        chbPrepsatZalohu->setChecked(f ? f->ReadBool(kSekce, QStringLiteral("chbPrepsatZalohu"), true) : true);
        // The saved choice counts only when a drive was found. With a drive and no saved value the
        // removable disk is preselected; without a drive it is the plain folder.
        const bool removable = !FDriverRemovable.isEmpty() &&
                               (f ? f->ReadBool(kSekce, QStringLiteral("rbDirRemovableDisk"), true) : true);
        rbDirRemovableDisk->setChecked(removable);
        rbDir->setChecked(!removable);
        editDir->setText(dir);
        rbUloziste->setEnabled(GetUlozisteDataSet() != nullptr);
        // Called directly because the radio buttons may already have been in the right state, and
        // then no toggled signal would set up the controls.
        ObnovitVymennyDisk();
        // Media plugged in or out while the page shows.
        FSledovani = std::make_unique<TUrSledovaniDisku>();
        FSledovani->OnZmena = [this] { ZmenaDisku(); };
        pcStranky->setCurrentWidget(tsZaloha);
    } else {
        setWindowTitle(QStringLiteral("Obnova ze zálohy"));
        btnOK->setText(QStringLiteral("Obnova"));
        vyplnDatabaze(cbDBRestore, false);
        pcStranky->setCurrentWidget(tsObnova);
        // setText with an unchanged text emits no textChanged, so in that case the list has to be
        // filled by hand.
        if (editDirRestore->text() == dir)
            NactiSeznamZaloh();
        else
            editDirRestore->setText(dir); // fills the list
    }
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored; they are left out so that a size the user has set isn't lost.
void TfUrBackup::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    // Before the first show the layouts still count the controls a
    // descendant hid; shown, they know what the page holds.
    if (!e->spontaneous()) prizpusobitVelikost();
}

void TfUrBackup::prizpusobitVelikost()
{
    // Only the page shown counts for the form's size, and only the controls it shows.
    for (QWidget *page : {tsZaloha, tsObnova}) {
        // QStackedWidget normally takes the size of its largest page. Ignored takes the hidden
        // page out of that calculation, so the form isn't as large as the restore grid while the
        // backup page shows.
        const QSizePolicy::Policy policy =
            page == pcStranky->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(policy, policy);
        if (page->layout()) page->layout()->invalidate();
    }
    // Layouts cache their size hints, so the cached values are dropped from the page outwards
    // before adjustSize reads them.
    pcStranky->updateGeometry();
    layout()->invalidate();
    adjustSize();
}

// Leaves FDatabaze empty when the shared database is not connected or has no NSUJ table. An empty
// list is a valid state: the backup then takes FcDbAktual alone.
void TfUrBackup::nactiDatabaze()
{
    FDatabaze.clear();
    TTabSpolUr *spol = TabSpolUr();
    if (!spol || !spol->dbServer.Connected()) return;
    // The shared database of this program keeps no list of databases: then
    // only the database the program works with is offered.
    QStringList tables;
    spol->dbServer.GetTableNames(tables, spol->GetPripojeni().TypDB, false, false);
    if (!tables.contains(QStringLiteral("NSUJ"), Qt::CaseInsensitive)) return;
    const TApl apl = aplikace();
    const TTypDB typDB = spol->GetPripojeni().TypDB;
    // The first %d takes the SQL form of false, which is made for the type of the database, and
    // the second the number of the application. Rows that are archived, belong to another
    // application or have a negative Skupina are left out.
    const auto ds = OpenQuery(Format(QStringLiteral("select id, cislo, zkratka, nazev, TypObdobi, ObdobiOd, ObdobiDo from NSUJ "
                                                    "where (Archiv=%d) and (Skupina>-1) and apl=%d order by zkratka"),
                                     {BoolToSQL(false, typDB), int(apl)}),
                              true, true, &spol->dbServer);
    const QString dataDir = ZalohaDataDir();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TUrBackupDb db;
        db.Id = ds->FieldByName(QStringLiteral("id"))->AsInteger();
        db.Cislo = ds->FieldByName(QStringLiteral("cislo"))->AsInteger();
        db.Zkratka = ds->FieldByName(QStringLiteral("zkratka"))->AsString();
        db.Nazev = ds->FieldByName(QStringLiteral("nazev"))->AsString();
        // A row is offered only when its database file is in the local data folder, so each entry
        // of FDatabaze had a file at the time of loading.
        if (QFileInfo::exists(dataDir + ZalohaDatabaseFileName(apl, db.Cislo))) FDatabaze << db;
    }
}

void TfUrBackup::vyplnDatabaze(QComboBox *combo, bool vse)
{
    combo->clear();
    // The entry for all databases carries the key 0, which zalohovaneDatabaze reads as "take each
    // one". Only the backup page asks for it, since a restore has a single destination.
    if (vse && !FDatabaze.isEmpty()) combo->addItem(QStringLiteral("<") + QStringLiteral("Vše") + QStringLiteral(">"), 0);
    for (const TUrBackupDb &db : FDatabaze) combo->addItem(GetDbCaption(db), db.Cislo);
    // When the current database isn't among the entries, findData gives -1 and nothing is
    // selected. Obnovit then falls back to FcDbAktual, while the backup asks the user to choose.
    combo->setCurrentIndex(combo->findData(FcDbAktual));
    // Without a list of databases the one the program works with is meant.
    const bool volba = VolbaDatabaze() && combo->count() > 0;
    combo->setVisible(volba);
    if (QWidget *label = combo == cbDB ? static_cast<QWidget *>(labDatabaze) : Label1) label->setVisible(volba);
}

void TfUrBackup::ObnovitVymennyDisk()
{
    if (FDriverRemovable.isEmpty()) {
        labDirRemovableDisk->setText(kNeniPripojeny);
        // The choice moves to the plain folder before the button is disabled; otherwise a disabled
        // target would stay checked and cilovyAdresar would take the "not connected" text for a
        // path.
        if (rbDirRemovableDisk->isChecked()) rbDir->setChecked(true);
        rbDirRemovableDisk->setEnabled(false);
    } else {
        // This label is also data: cilovyAdresar reads the target path back from it. No separator
        // is put after the drive, so FDriverRemovable has to end with one: "E:/" and a code "XY"
        // give "E:/BackupXY/".
        labDirRemovableDisk->setText(FDriverRemovable + QStringLiteral("Backup") + AplKod(aplikace()) + QLatin1Char('/'));
        rbDirRemovableDisk->setEnabled(true);
    }
    // Needed even if no radio button changed, as toggled fires only on a change.
    nastavCile();
}

// Runs from the disk watcher while the page is open. A drive that disappears moves the target to
// the folder; one that appears only enables its radio button and leaves the user's choice alone.
void TfUrBackup::ZmenaDisku()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back also when the search raises.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    FDriverRemovable = NajdiVymennyDisk();
    ObnovitVymennyDisk();
}

// Keeps the folder edit and its button usable only for the folder target, and the drive label
// active only for the drive. With e-mail or storage chosen all three are off.
void TfUrBackup::nastavCile()
{
    editDir->setEnabled(rbDir->isChecked());
    btnDir->setEnabled(rbDir->isChecked());
    labDirRemovableDisk->setEnabled(rbDirRemovableDisk->isChecked());
}

void TfUrBackup::NactiSeznamZaloh()
{
    const QList<TZalohaSoubor> list = SeznamZaloh(editDirRestore->text(), aplikace());
    const DisableControls off(mdFileRestore);
    // Without this, adding rows would call vyberDatabaziRestore again and again and move the combo
    // while rows are half filled. The guard is declared after the DisableControls object, so on
    // leaving the handler is back before the controls are released.
    const auto scroll = std::exchange(mdFileRestore.AfterScroll, nullptr);
    const auto restoreScroll = qScopeGuard([this, &scroll] { mdFileRestore.AfterScroll = scroll; });
    mdFileRestore.EmptyTable();
    for (const TZalohaSoubor &z : list) {
        mdFileRestore.Append();
        mdFileRestore.FieldByName(QStringLiteral("FileName"))->SetAsString(z.FileName);
        mdFileRestore.FieldByName(QStringLiteral("DatabaseName"))->SetAsString(z.DatabaseName);
        // A zero date means the date isn't known; the field is left unset, so no false date is
        // shown.
        if (z.dZalohy != 0) mdFileRestore.FieldByName(QStringLiteral("dZalohy"))->SetAsDateTime(z.dZalohy);
        mdFileRestore.FieldByName(QStringLiteral("cVerDB"))->SetAsInteger(z.cVerDB);
        mdFileRestore.Post();
    }
    // Nothing of this program to restore: the button stays off.
    if (list.isEmpty()) {
        mdFileRestore.Append();
        mdFileRestore.FieldByName(QStringLiteral("FileName"))->SetAsString(kZadne);
        mdFileRestore.Post();
    }
    // The placeholder row makes the table non-empty, so the button follows the list and not the
    // table.
    btnOK->setEnabled(!list.isEmpty());
    mdFileRestore.First();
    // First() raised no AfterScroll, as the handler is still off here, so the database of the
    // first row is chosen explicitly.
    vyberDatabaziRestore();
}

void TfUrBackup::vyberDatabaziRestore()
{
    if (!mdFileRestore.Active() || mdFileRestore.IsEmpty()) return;
    // The name in the archive must equal a caption exactly, including case. With no match the
    // combo keeps its selection, so the destination isn't necessarily the database the archive
    // came from.
    const int i = cbDBRestore->findText(mdFileRestore.FieldByName(QStringLiteral("DatabaseName"))->AsString());
    if (i >= 0) cbDBRestore->setCurrentIndex(i);
}

QString TfUrBackup::cilovyAdresar() const
{
    if (rbDir->isChecked()) return withDelimiter(editDir->text());
    if (rbDirRemovableDisk->isChecked()) return withDelimiter(labDirRemovableDisk->text());
    // For e-mail and storage the archive is written to the temporary folder first and sent from
    // there.
    return TTabZaklad::DirTmp();
}

// Called once before the loop in Zalohuj, so a missing folder is settled before any database is
// touched.
void TfUrBackup::pripravitAdresar(const QString &dir)
{
    if (QFileInfo(dir).isDir() && QDir::isAbsolutePath(dir)) return;
    // The program's own folder is made without a question.
    if (QDir::cleanPath(dir) == QDir::cleanPath(GetAppDir() + QStringLiteral("Zaloha/"))) {
        TTabUr::DirZaloha();
        return;
    }
    // A folder the form was opened with (the settings', the last backup's)
    // that is gone is an error: it may be a drive that is not mounted, and a
    // new folder made in its place would hold the backup where nobody looks.
    // The same for a path that is no full path of this system. Only a folder
    // the user typed now, or the one on the removable drive found, is made.
    const bool zadanyTed = rbDirRemovableDisk->isChecked() ||
                           withDelimiter(editDir->text()) != withDelimiter(FNactenyAdresar);
    // Example: the form opened with "D:/Zal/" and that folder is gone. With the text unchanged
    // zadanyTed is false and the missing folder is reported here; after typing "D:/Nova/" it is
    // true and the question below follows. Both texts pass through withDelimiter, so a missing
    // closing slash doesn't count as a new folder.
    if (!QDir::isAbsolutePath(dir) || !zadanyTed) ZalohaCilovyAdresar(rbDir->isChecked() ? editDir->text() : dir, false);
    if (MsgBox(QStringLiteral("Cílový adresář neexistuje. Mohu jej vytvořit?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        Abort();
    // mkpath also makes the missing parent folders.
    if (!QDir().mkpath(dir)) RaiseError(Format(QStringLiteral("Adresář \"%s\" nelze vytvořit."), {dir}));
}

// With databases numbered 1, 3 and 7 in the list, key 0 returns all three and key 3 only the
// second. With an empty list the result is the current database under the application's name.
QList<std::pair<int, QString>> TfUrBackup::zalohovaneDatabaze() const
{
    if (FDatabaze.isEmpty()) return {{FcDbAktual, nazevAplikace()}};
    if (cbDB->currentIndex() < 0) {
        if (cbDB->count() > 1) RaiseError(QStringLiteral("Vyberte soubor databáze"));
        return {{FcDbAktual, nazevAplikace()}};
    }
    const int klic = cbDB->currentData().toInt();
    QList<std::pair<int, QString>> list;
    for (const TUrBackupDb &db : FDatabaze)
        if (klic == 0 || db.Cislo == klic) list.append({db.Cislo, GetDbCaption(db)});
    return list;
}

// ---- backup ------------------------------------------------------------------------

void TfUrBackup::Zalohuj()
{
    // Disabled first, as the events processed below must not start a second backup. The guard
    // enables the button and clears the status on every way out, including an exception.
    btnOK->setEnabled(false);
    const auto enable = qScopeGuard([this] {
        btnOK->setEnabled(true);
        labStav->clear();
    });
    labStav->setText(QStringLiteral("Prosím čekejte..."));
    // Lets the status text be painted before the long work; user input is held back in the queue.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Resolved before the folder is prepared, so a missing selection is reported before any folder
    // is made.
    const QList<std::pair<int, QString>> databaze = zalohovaneDatabaze();
    labStav->setText(QStringLiteral("Provádím zálohu"));

    const QString dir = cilovyAdresar();
    pripravitAdresar(dir);
    const TApl apl = aplikace();
    QString archiv;
    for (const auto &[cDB, nazev] : databaze) {
        // Made anew in each pass and true only for the database the program itself works with. It
        // stays alive until the archive has been sent, then ends before the next database.
        TUrZavrenaDb zavrena(cDB == FcDbAktual);
        archiv = Backup(cDB, apl, nazev, false, FcVerDB, chbPrepsatZalohu->isChecked(), dir);
        // The archive stays where it was written; without a mail client the
        // user is told so and shown where it is.
        if (rbEmail->isChecked())
            SendEmailOrKeep({QString(), QStringLiteral("Záloha databáze") + QLatin1Char(' ') + nazev, QString(), archiv},
                            this);
        else if (rbUloziste->isChecked())
            OdeslatNaUloziste(archiv);
    }

    // Reached only when no backup or sending raised, so a failed attempt doesn't overwrite the
    // saved choices.
    const QString ini = IniFileName();
    if (!ini.isEmpty()) {
        IniFile f(ini);
        f.WriteBool(kSekce, QStringLiteral("chbPrepsatZalohu"), chbPrepsatZalohu->isChecked());
        f.WriteBool(kSekce, QStringLiteral("rbDirRemovableDisk"), rbDirRemovableDisk->isChecked());
        f.WriteString(kSekce, QStringLiteral("editDir"), editDir->text());
    }
    // For one database the message names the archive, for more of them the common folder. E-mail
    // is left out, as its archive is only in the temporary folder.
    if (!rbEmail->isChecked())
        MsgBox(QStringLiteral("Záloha databáze byla úspěšně ukončena.") + CRLF +
                   (databaze.size() > 1 ? dir : archiv),
               MB_ICONINFORMATION);
    accept();
}

// ---- restore -----------------------------------------------------------------------

void TfUrBackup::Obnovit()
{
    if (mdFileRestore.IsEmpty()) return;
    const QString soubor = mdFileRestore.FieldByName(QStringLiteral("FileName"))->AsString();
    if (soubor == kZadne) return;
    const int cVer = mdFileRestore.FieldByName(QStringLiteral("cVerDB"))->AsInteger();
    // Checked before any question is asked. An archive of version 12 is refused by a program at
    // version 11, while an equal or older one goes on.
    if (cVer > FcVerDB) RaiseError(ZalohaNovejsiVerzeText(cVer, FcVerDB, GetAktualizaceText()));

    // The number and the caption fall back together, so the question names the same database that
    // will be overwritten.
    const int cDB = cbDBRestore->currentIndex() >= 0 ? cbDBRestore->currentData().toInt() : FcDbAktual;
    const QString caption = cbDBRestore->currentIndex() >= 0 ? cbDBRestore->currentText() : nazevAplikace();
    if (MsgBox(Format(QStringLiteral("Obnovit databázi \"%s\" ze zálohy \"%s\" a smazat tak stávající data ?"),
                      {caption, soubor}),
               MB_YESNOCANCEL | MB_ICONWARNING) != IDYES)
        return;
    // A second confirmation, as the data can't be brought back. Only result 0, the first button,
    // continues; any other result leaves the database alone.
    if (UserDialog(QStringLiteral("Skutečně si přejete smazat stávající data ?") + CRLF +
                       QStringLiteral("<b><color=255>VAROVÁNÍ: Operace je nevratná !</color></b>"),
                   windowTitle(), {QStringLiteral("Obnovit data"), QStringLiteral("Ukončit operaci")}, true,
                   MB_ICONWARNING) != 0)
        return;

    QStringList ignorovane;
    {
        // The block limits the life of zavrena to the user check and the restore, so it has ended
        // before the closing message waits for the user.
        TUrZavrenaDb zavrena(cDB == FcDbAktual);
        const StringArray users = ZalohaPripojeniUzivatele(false, cDB);
        if (!users.isEmpty()) {
            // Opened again explicitly before the error is raised, since nothing was replaced and
            // the program goes on with the same database.
            zavrena.Otevrit();
            RaiseError(QStringLiteral("Databázi nelze obnovit. Následující uživatelé jsou připojeni:") + CRLF + CRLF +
                       users.join(QStringLiteral(", ")));
        }
        ignorovane = ObnovitDatabazi(withDelimiter(editDirRestore->text()) + soubor,
                                     ZalohaDataDir() + ZalohaDatabaseFileName(aplikace(), cDB), GetTypAgVerzeDb(),
                                     FcVerDB, GetAktualizaceText());
    }
    MsgBox(ZalohaObnovaHotovaText(ignorovane), MB_ICONINFORMATION);
    accept();
}
