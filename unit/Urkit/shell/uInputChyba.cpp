/*
 * Builds and sends an e-mail with a user's remark or error report. InputChyba creates the form,
 * fills it through Init and runs it modally; OK calls Odeslat, which has SestavZpravu compose the
 * message from the widgets and stored fields and hands it to SendEmailOrKeep. With the log box
 * checked, GetPriloha first copies the log and the local Jet databases into a temporary folder and
 * zips the copies. The form's result becomes true only after the message was taken.
 */
#include "uInputChyba.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "DialogService.h"
#include "Exception.h"
#include "FileUtilsMX.h"
#include "FormPieces.h"
#include "Format.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "ZipUtilsMX.h"
#include "uTabSpolUr.h"
#include "uTabZaklad.h"
#include "uUrModulDb.h"
#include "uUrVyrobce.h"
#include "uUrZaloha.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString kNeniKDispozici = QStringLiteral("<není k dispozici>");

// The local database file of a connection; empty unless it is Jet.
QString jetFile(const TAdoConnectionMX *db, TTypDB typDB)
{
    // Only a Jet connection names a database file; for others the empty result tells GetPriloha
    // that there is nothing to copy.
    if (!db || typDB != tdMSJet) return QString();
    QString file = ToInternalPath(GetConnStrValue(db->ConnectionString(), QStringLiteral("Data source")));
    // Strips the quotes around a quoted path: "a.mdb" with its quotes has 7 characters, and mid(1,
    // 5) leaves a.mdb. The size test keeps a lone quote character from counting as a pair.
    if (file.size() > 1 && file.startsWith(QLatin1Char('"')) && file.endsWith(QLatin1Char('"'))) file = file.mid(1, file.size() - 2);
    return file;
}

} // namespace

QString PopisPripominky(TTypPripominky typ)
{
    switch (typ) {
    case tprNamet: return QStringLiteral("Odeslání námětu k programu");
    case tprDotaz: return QStringLiteral("Odeslání dotazu k programu");
    case tprChyba: return QStringLiteral("Zde prosím popište okolnosti vzniku chyby a požadované správné chování.");
    default: return QString();
    }
}

TfInputChyba::TfInputChyba(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputChyba"));
    auto *main = new QVBoxLayout(this);
    rgZavaznost = new QGroupBox(QStringLiteral("Závažnost"), this);
    rgZavaznost->setObjectName(QStringLiteral("rgZavaznost"));
    auto *zl = new QVBoxLayout(rgZavaznost);
    rbTrivialni = new QRadioButton(QStringLiteral("Triviální - jedná se o drobný nedostatek, například překlep"), rgZavaznost);
    rbMala = new QRadioButton(QStringLiteral("Malá - chyba způsobuje malé potíže, nebrání práci s programem"), rgZavaznost);
    // Created without a caption because its text names the application, which is known only in
    // Init.
    rbVelka = new QRadioButton(rgZavaznost);
    rbKriticka = new QRadioButton(QStringLiteral("Kritická - s programem nelze vůbec pracovat"), rgZavaznost);
    for (QRadioButton *rb : {rbTrivialni, rbMala, rbVelka, rbKriticka}) zl->addWidget(rb);
    // One button is checked from the start, so SestavZpravu finds a severity even if the user
    // never touches the group.
    rbMala->setChecked(true);
    main->addWidget(rgZavaznost);

    gbPopis = new QGroupBox(QStringLiteral("Popis"), this);
    gbPopis->setObjectName(QStringLiteral("gbPopis"));
    auto *pl = new QVBoxLayout(gbPopis);
    labPopis = new QLabel(gbPopis);
    labPopis->setObjectName(QStringLiteral("labPopis"));
    MEChyba = new QPlainTextEdit(gbPopis);
    MEChyba->setObjectName(QStringLiteral("MEChyba"));
    MEChyba->setMinimumSize(440, 140);
    pl->addWidget(labPopis);
    pl->addWidget(MEChyba);
    main->addWidget(gbPopis, 1);

    labInfo = new QLabel(this);
    labInfo->setObjectName(QStringLiteral("labInfo"));
    labInfo->setTextFormat(Qt::PlainText);
    main->addWidget(labInfo);
    auto *bottom = new QHBoxLayout;
    chbLog = new QCheckBox(QStringLiteral("Odeslat soubory LOG"), this);
    chbLog->setObjectName(QStringLiteral("chbLog"));
    bottom->addWidget(chbLog);
    const TOkZrusitButtons zaver =
        AddOkZrusitRow(bottom, this, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"), QStringLiteral("Storno"));
    BtnOK = zaver.Ok;
    BtnZrusit = zaver.Zrusit;
    main->addLayout(bottom);

    connect(BtnOK, &QPushButton::clicked, this, Guarded([this] { Odeslat(); }));
    connect(BtnZrusit, &QPushButton::clicked, this, Guarded([this] {
        SetRes(false);
        reject();
    }));
}

// Has to run before the form is shown: it stores what SestavZpravu later writes into the mail and
// fills the captions that depend on the application or supplier. aChyba is kept apart from typ; it
// decides the recipient and the subject, while typ decides which widgets are visible.
void TfInputChyba::Init(const QString &userName, const QString &stackList, TTypPripominky typ, TTypDB typDB,
                        bool aChyba, const QString &supplierName, const QString &appName)
{
    FUserName = userName;
    FStackList = stackList;
    FTypDB = typDB;
    FAppName = appName;
    FChyba = aChyba;
    setWindowTitle(Format(QStringLiteral("Odeslání připomínky k programu %s"), {appName}));
    rbVelka->setText(Format(QStringLiteral("Velká - jedná se o zásadní omezení práce s programem %s"), {appName}));
    labInfo->setText(Format(QStringLiteral("Po stisknutí tlačítka 'OK' se vygeneruje e-mail pro společnost\r\n%s a bude "
                                           "vložen do vašeho e-mailového klienta.\r\nOdeslání provedete stiskem "
                                           "tlačítka \"Odeslat\" \r\nve vašem e-mailovém klientovi."),
                            {supplierName}));
    SetTypPripominky(typ);
}

void TfInputChyba::SetTypPripominky(TTypPripominky typ)
{
    FTypPripominky = typ;
    labPopis->setText(PopisPripominky(typ));
    // Suggestions and questions need neither severity nor log. Hiding the widgets does not change
    // their state, so the mail still carries a priority line, taken from the button that is
    // checked.
    const bool feedback = typ == tprNamet || typ == tprDotaz;
    rgZavaznost->setVisible(!feedback);
    chbLog->setVisible(!feedback);
}

bool TfInputChyba::InputChyba(const TfInputChybaClass &cls, const QString &userName, const QString &stackList,
                              TTypPripominky typ, TTypDB typDB, bool aChyba, const QString &supplierName,
                              const QString &appName)
{
    // An empty cls falls back to this class. The unique_ptr destroys the form on leaving the
    // function, also when an exception passes through, so a factory must return an object that
    // nobody else deletes.
    std::unique_ptr<TfInputChyba> form(cls ? cls(QApplication::activeWindow()) : new TfInputChyba(QApplication::activeWindow()));
    form->Init(userName, stackList, typ, typDB, aChyba, supplierName, appName);
    DialogRequest request;
    request.kind = QStringLiteral("Form");
    request.title = form->windowTitle();
    request.buttons = {form->BtnOK->text(), form->BtnZrusit->text()};
    Dialogs().exec(*form, request);
    return form->Res();
}

void TfInputChyba::Odeslat()
{
    // The result is false until the mail is taken, so a failed attempt leaves the form open with a
    // false result and the user can try again.
    SetRes(false);
    if (!SendEmailOrKeep(SestavZpravu(), this)) return;
    SetRes(true);
    accept();
}

QString TfInputChyba::GetEmailAddress() const
{
    return FChyba ? UrVyrobce().EmailChyby : UrVyrobce().EmailInfo;
}

TInputChybaZprava TfInputChyba::SestavZpravu()
{
    // A database type other than the two named here, tdNull included, is written as not available.
    const QString typDB = FTypDB == tdMSSQL ? QStringLiteral("MSSQL")
                          : FTypDB == tdMSJet ? QStringLiteral("MSJet")
                                              : kNeniKDispozici;
    QString zavaznost;
    // The severity is the first word of the checked button's caption: "Kritická - s programem
    // nelze vůbec pracovat" gives "Kritická". Captions must therefore keep that word first,
    // followed by a space.
    for (QRadioButton *rb : {rbTrivialni, rbMala, rbVelka, rbKriticka})
        if (rb->isChecked()) zavaznost = rb->text().section(QLatin1Char(' '), 0, 0);

    TInputChybaZprava z;
    z.Prijemce = GetEmailAddress();
    // FChyba takes precedence over the kind. The kind tprChyba without the flag is a request to
    // technical support and gets that subject.
    if (FChyba)
        z.Predmet = QStringLiteral("Zaslání chybového hlášení") + QLatin1Char(' ') + FAppName;
    else
        switch (FTypPripominky) {
        case tprNamet: z.Predmet = QStringLiteral("Námět k programu") + QLatin1Char(' ') + FAppName; break;
        case tprDotaz: z.Predmet = QStringLiteral("Dotaz k programu") + QLatin1Char(' ') + FAppName; break;
        case tprChyba: z.Predmet = QStringLiteral("Dotaz na technickou podporu") + QLatin1Char(' ') + FAppName; break;
        default: z.Predmet = FAppName; break;
        }
    const QStringList lines{MEChyba->toPlainText(),
                            QString(),
                            QStringLiteral("Priorita") + QStringLiteral(": ") + zavaznost,
                            FAppName + QLatin1Char(' ') + QStringLiteral("Verze") + QStringLiteral(": ") + GetAppVersion(),
                            QStringLiteral("Typ databáze") + QStringLiteral(": ") + typDB,
                            QString(),
                            QStringLiteral("Stack list:"),
                            FStackList,
                            QString(),
                            QStringLiteral("Uživatel") + QStringLiteral(": ") + FUserName};
    z.Telo = lines.join(CRLF);
    if (chbLog->isChecked()) {
        const QString priloha = GetPriloha();
        // GetPriloha returns its path even after a failure it has reported, so the file's
        // existence decides whether the message gets an attachment.
        if (QFileInfo::exists(priloha)) z.Priloha = priloha;
    }
    return z;
}

QString TfInputChyba::GetPriloha()
{
    // A folder of the user's own: the copies hold the user's data.
    const QString dir = TTabZaklad::DirTmp() + QStringLiteral("EmailPriloha/");
    const QString zog = dir + QStringLiteral("Apl.zog");
    try {
        if (!QDir().mkpath(dir)) RaiseError(Format(QStringLiteral("Adresář \"%s\" nelze vytvořit."), {dir}));
        // Sets the rights on each call, so a folder left from an earlier run gets them too.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QStringList soubory;
        if (TLogMX::exists()) {
            // The archive is made from copies, so the clean-up after zipping can delete the listed
            // files without touching the originals.
            const QString log = TLogMX::instance().LogDir() + TLogMX::instance().LogFile();
            if (QFileInfo::exists(log)) {
                const QString kopie = dir + QFileInfo(log).fileName();
                CopyFileShell(log, kopie, true);
                soubory << kopie;
            }
        }
        // Skips an empty path, which jetFile gives for a connection that is missing or not Jet,
        // and a file that does not exist. A copy left under the same name is removed before the
        // new one is made.
        const auto pridatDb = [&](const QString &file) {
            if (file.isEmpty() || !QFileInfo::exists(file)) return;
            const QString kopie = dir + QFileInfo(file).fileName();
            ForceDeleteFile(kopie);
            ZalohaKopieDatabaze(file, kopie);
            soubory << kopie;
        };
        // Databases come from two places, the module's connection and the one of TabSpolUr. Either
        // object may be null and then adds nothing.
        if (const TUrModulDb *modul = UrModulDb()) {
            const TPripojeni p = modul->Pripojeni();
            pridatDb(jetFile(p.dbServer, p.TypDB));
        }
        if (const TTabSpolUr *spol = TabSpolUr()) pridatDb(jetFile(&spol->dbServer, spol->GetPripojeni().TypDB));
        ForceDeleteFile(zog);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard restores the cursor when the try block is left, also by an exception; the wait
        // cursor is thus gone before the handler below shows its message box.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        ZipFiles(zog, QString(), &soubory);
        for (const QString &s : soubory) ForceDeleteFile(s);
    } catch (const Exception &e) {
        // The failure is shown and not passed on, so SestavZpravu can finish the message and the
        // user's text can still be sent.
        MsgBox(QStringLiteral("Nezdařil se pokus o připojení log souboru do přílohy emailu") + CRLF + e.message(),
               MB_ICONERROR);
    }
    return zog;
}
