#pragma once
// The program update from the maker's web server: the newest version is read
// from a text file on the server, the package (a gzipped tar archive of the
// program folder's files) and its detached signature are downloaded, the
// signature is verified with the maker's public key, the databases are
// closed, the program folder is zipped as a safety copy, and a shell script
// is written that, once the program has ended, checks the package again,
// unpacks it over the program folder and starts the program. Nothing that
// was not verified is ever run.
//
// The product derives its class and supplies the names, addresses and key.

#include "SynaUtilsMX.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TUrAktualizaceProgramu {
public:
    virtual ~TUrAktualizaceProgramu() = default;

    // --- What the product supplies ---
    // The package's file name, e.g. "SetupPelvar.tar.gz".
    virtual QString GetSetupName() const = 0;
    // The package's address; its signature lies beside it with ".sig" appended.
    virtual QString GetUrlName() const = 0;
    // The program's executable file name; by default the running one's.
    virtual QString GetSpousteciExe() const;
    // The maker's contact address shown when the service is unavailable.
    virtual QString GetVyrobceEmailInfo() const = 0;
    // Runs when the update fails after the databases were closed.
    virtual void AktualizaceChyba() {}
    // Runs just before the databases are closed.
    virtual void PredUzavrenim() {}
    // The right the update needs, -1 for none.
    virtual int GetPristupAutAktualizace() const = 0;
    // The address of the version file "info.txt".
    virtual QString GetUrlInfo() const = 0;
    // The maker's public key (PEM) that signs the packages.
    virtual QByteArray GetVerejnyKlic() const = 0;
    virtual QString GetUrlPodpis() const { return GetUrlName() + QStringLiteral(".sig"); }

    // --- Places ---
    // The folder of the executable, with a trailing "/".
    virtual QString GetAdresarProgramu() const;
    // The private folder the package is downloaded into.
    virtual QString GetAdresarStazeni() const;

    // --- What the update asks of the running program (the shared data module by default) ---
    // The proxy settings; false when the user did not confirm them.
    virtual bool GetProxy(TProxyNas &proxy);
    // Whether this is the only instance that works with the shared database (tells who else does).
    virtual bool VyhradniPristup();
    // Hands the verified script to the shared data module, which runs it at the end.
    virtual void NastavSkript(const QString &fileName);
    // The enciphered user information of the update notice.
    virtual QString GetUpdateInfoBlok() const;

    // Prepares the update; true when the script is set or the user chose the
    // manual download. EAbort when the user cancelled.
    bool AktualizaceProgramu();
    // The update itself; raises on failure.
    bool ProvestAktualizaci();
};

// The version text of a version file ("ver=..."); empty when there is none.
QString VerzeZInfoSouboru(const QString &text);

// What the update script needs.
struct TUrAktualizaceSkript {
    QString NazevApl;
    QString Balik;           // the verified package
    QString BalikSha256;     // its digest when it was verified
    QString AdresarProgramu; // with a trailing "/"
    QString AdresarRozbaleni;
    QString Exe;             // the executable's full path
    QStringList Argumenty;   // passed to the restarted program
    QString LogSoubor;
    qint64 Pid = 0;          // the script waits for this process to end; 0 does not wait
};

// The script's text: every path and argument a single-quoted shell word.
QByteArray AktualizacniSkriptText(const TUrAktualizaceSkript &s);
// A shell word that stands for the text exactly.
QString ShellQuote(const QString &text);
// Writes the script (owner-only permissions) and remembers its digest.
void ZapsatAktualizacniSkript(const QString &fileName, const TUrAktualizaceSkript &s);
// Starts the script detached, only when it is the one this run wrote and it is unchanged.
bool SpustitAktualizacniSkript(const QString &fileName);
