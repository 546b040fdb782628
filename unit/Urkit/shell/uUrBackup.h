#pragma once
// The backup form: backs up a local database into a zip archive with a side
// file ("Záloha na disk") and restores a database from such an archive
// ("Obnova ze zálohy"). Its class-level operations serve the exit backup and
// the date of the last backup that the exit question reads; the product
// registers its descendant as the backup form class.

#include "DateTime.h"
#include "MemTable.h"
#include "DataSource.h"
#include "uFormMX.h"
#include "uUrSpol.h"

#include <QList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TDBGridMX;
class TUrSledovaniDisku;

// A database the form offers: a row of the shared table NSUJ.
struct TUrBackupDb {
    int Id = 0;
    int Cislo = 0;
    QString Zkratka;
    QString Nazev;
};

class TfUrBackup;
// The backup form class: makes the form of the product's class.
using TfUrBackupClass = std::function<TfUrBackup *(QWidget *parent)>;
// The product's class (TShellServices::backupForm); empty: this class.
TfUrBackupClass UrBackupClass();

class TfUrBackup : public TFormMX {
public:
    explicit TfUrBackup(QWidget *parent = nullptr);
    ~TfUrBackup() override;

    // --- Class-level operations ---
    // Refuses a SQL Server database; otherwise shows the form of the class on
    // the backup page (backup true) or the restore page, modally.
    static void OpenBackup(const TfUrBackupClass &cls, bool backup, int cDbAktual, int cVerDB);
    // Backs up database cDB into dirDst; the archive's full path.
    static QString Backup(int cDB, TApl apl, const QString &nazevDatabaze, bool autZaloha, int cVerDB,
                          bool prepsatZalohu, const QString &dirDst);
    static TDateTime GetDatumPosledniZalohy(int cDB, TApl apl, const QString &dirZaloha);
    static QString InfoFileName(const QString &dbFileName, bool zip);
    static QString DatabaseFileName(TApl apl, int cDB);

    // --- Operations a descendant overrides ---
    virtual QString GetDbCaption(const TUrBackupDb &db) const;
    // The storage code list of the target "Úložiště (FTP server)"; none disables it.
    virtual DataSet *GetUlozisteDataSet() const { return nullptr; }
    virtual void UlozisteLookupEvent() {}
    // Sends the archive to the storage chosen for the storage target.
    virtual void OdeslatNaUloziste(const QString &archiv);
    virtual QString GetAktualizaceText() const { return QString(); }
    virtual QString GetDatabazeLabel() const { return QStringLiteral("Databáze"); }
    // Whether the pages offer a choice of the database; without it the one
    // the program works with is backed up and restored.
    virtual bool VolbaDatabaze() const { return true; }
    // The code-list kind of the structure-version row; above 0 the restore
    // also refuses a database in the archive that is newer than the program.
    virtual int GetTypAgVerzeDb() const { return 0; }

    // --- The form's work ---
    // Prepares the page (after the mode, database and version are set).
    void Init(bool backup, int cDbAktual, int cVerDB);
    // The buttons' work; user errors raise.
    void Zalohuj();
    void Obnovit();
    // Refreshes the target controls for the removable drive found.
    void ObnovitVymennyDisk();
    // A volume was mounted or unmounted: looks for the removable drive again.
    void ZmenaDisku();
    // Fills the restore list from the restore folder.
    void NactiSeznamZaloh();
    bool IsBackup() const { return FBackup; }
    const QString &DriverRemovable() const { return FDriverRemovable; }
    QList<TUrBackupDb> NabizeneDatabaze() const { return FDatabaze; }

    // --- Controls ---
    QStackedWidget *pcStranky;
    QWidget *tsZaloha;
    QWidget *tsObnova;
    QLabel *labDatabaze;
    QComboBox *cbDB;
    QRadioButton *rbDirRemovableDisk;
    QLabel *labDirRemovableDisk;
    QRadioButton *rbDir;
    QLineEdit *editDir;
    QToolButton *btnDir;
    QRadioButton *rbEmail;
    QRadioButton *rbUloziste;
    QCheckBox *chbPrepsatZalohu;
    QLabel *Label1;
    QComboBox *cbDBRestore;
    QLineEdit *editDirRestore;
    QToolButton *btnDirRestore;
    TDBGridMX *gridRestore;
    QLabel *labStav;
    QPushButton *btnOK;
    QPushButton *btnZavrit;
    MemTable mdFileRestore;
    DataSource dsFileRestore;

protected:
    QString IniFileName() const;
    void showEvent(QShowEvent *e) override;

private:
    // The form as large as the page shown needs.
    void prizpusobitVelikost();
    void nactiDatabaze();
    void vyplnDatabaze(QComboBox *combo, bool vse);
    void nastavCile();
    void vyberDatabaziRestore();
    QString cilovyAdresar() const;
    // The target folder made ready for the backup (see the .cpp); raises
    // when it is missing and may not be made.
    void pripravitAdresar(const QString &dir);
    // "cDB" and its caption of the items the backup takes.
    QList<std::pair<int, QString>> zalohovaneDatabaze() const;

    bool FBackup = true;
    int FcDbAktual = 1;
    int FcVerDB = 0;
    QString FDriverRemovable;
    // The folder the form was opened with.
    QString FNactenyAdresar;
    QList<TUrBackupDb> FDatabaze;
    std::unique_ptr<TUrSledovaniDisku> FSledovani;
};
