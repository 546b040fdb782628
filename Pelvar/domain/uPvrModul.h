#pragma once
// The product's own part of its data module: the memory tables of plants,
// distributors and VAT rates, the producer's settings record, and the
// answers the product gives from them (the only plant's billing period, the
// plant choice, the producer's address and register entry). The data module
// over the product database owns one and makes its tables inside itself;
// while it exists it is the global PvrModul() that the record classes reach.
// The classes are bound to its tables from above (uPvrTridy).

#include "uClassMX.h"
#include "uPvrConst.h"
#include "uTabZaklad.h"

#include <QString>

class DataSource;
class MemTable;
class TAdoMD;

// The product's settings that are no user data: read from the program
// folder's "ini/PelvarApp.ini", section "Pelvar", with these defaults.
struct TPvrNastaveni {
    QString WebServer = QStringLiteral("www.pelvar.cz");         // key "WebServer": downloads
    QString WebAdresa = QStringLiteral("https://www.pelvar.cz"); // key "WebAdresa": shown to users
    QString EmailInfo = QStringLiteral("info@pelvar.cz");        // key "EmailInfo"
    QString EmailChyby = QStringLiteral("podpora@pelvar.cz");    // key "EmailChyby": error reports
    // Key "VychoziMngrHeslo": the manager password in force until one is set
    // in the users list ("Změnit manažerské heslo"); the password dialog asks
    // to change it while it holds. An empty value leaves a new installation
    // without one.
    QString VychoziMngrHeslo = QStringLiteral("pvr");
    // Key "HesloDb": the databases' password (a local database keeps none).
    QString HesloDb;
    // Key "WebServis": the maker's web service (scheme and host) and key
    // "WebServisTimeout": the longest wait for one call, in seconds.
    QString WebServis = QStringLiteral("https://www.pelvar.cz");
    int WebServisTimeout = 30;
    // Key "IdZakaznika": the customer identifier the web service knows the
    // producer by (see PvrIdZakaznika).
    QString IdZakaznika;
    // Key "AktualizaceKlic": the maker's public key that signs the program's
    // update packages, the base64 text of a PEM public key on one line. None
    // is built in: without it no downloaded package is accepted.
    QString AktualizaceKlic;
    // Keys "SifraUloziste", "SifraAktualizace", "SifraProxy" and "SifraFtp":
    // the passphrases of the enciphered texts (CipherPassphrases.h); empty
    // keeps the built-in default.
    QString SifraUloziste;
    QString SifraAktualizace;
    QString SifraProxy;
    QString SifraFtp;
};
// Reads the settings (again on every call; the file is small).
TPvrNastaveni PvrNastaveni();
// The maker's web server of a "WebServer" setting: with its scheme (HTTPS
// for a bare host name), without a trailing "/".
QString PvrWebServer(const QString &nastaveni);
// The customer identifier; when the settings hold none, a new random one is
// stored there first, so the same installation always sends the same one.
QString PvrIdZakaznika();

// The program's structure version of the product database and the agenda
// type of its version row.
constexpr int PvrCisloVerDB = 14;
constexpr int PvrTypAgVerze = 13;

class TPvrModul {
public:
    // Makes the tables in the module; the module outlives this object.
    explicit TPvrModul(TTabZaklad &modul);
    ~TPvrModul();
    TPvrModul(const TPvrModul &) = delete;
    TPvrModul &operator=(const TPvrModul &) = delete;

    TTabZaklad &Modul() const { return m_modul; }
    TPripojeni GetPripojeni() const { return m_modul.GetPripojeni(); }

    // Plants: id, Kod, nazev, ic, VyuctovaciObdobi.
    TAdoMD *mdVyrobny = nullptr;
    DataSource *DSmdVyrobny = nullptr;
    // Distributors: id, Kod, nazev, ic.
    TAdoMD *mdAdrDistributor = nullptr;
    DataSource *DSmdAdrDistributor = nullptr;
    // VAT rates.
    TAdoMD *mdDPH = nullptr;
    DataSource *DSmdDPH = nullptr;
    // The producer's settings, one row.
    MemTable *mdParSys_Lokal = nullptr;
    DataSource *DSmdParSys_Lokal = nullptr;

    // Opens or closes the three tables on the product connection.
    void SetActiveTables(bool active);
    // The defaults of a new producer's settings record.
    static void NewRecordParSysLokal(DataSet &dataSet);
    // A new saved filter or other special code-list row is named "Nová položka".
    static void NewRecordCisSpecial(DataSet &dataSet);

    // --- Answers ---
    static QString KlicPrvniSpusteni() { return QStringLiteral("ByloPrvniSpusteni"); }
    static int GetCisloVerDB() { return PvrCisloVerDB; }
    static bool PridelovatCisloPredem() { return true; }
    // The billing period of the only plant; 0 unless there is exactly one.
    TVyuctovaciObdobi GetVyuctovaciObdobi() const;
    bool MesicniVyuctovaciObdobi() const { return GetVyuctovaciObdobi() == voMesicni; }
    // The plant of the plants table's current row; with two or more plants
    // the user chooses (the dialog service's lookup). False when the choice
    // was cancelled.
    bool InputVyrobna(QString &kodVyrobny) const;

    bool PlatceDPH() const;
    QString GetIC() const;
    QString GetDIC() const;
    // The producer's name (the settings record's "firma_nazev").
    QString NazevVyrobce() const;
    TAdrRec GetAdrRec() const;
    bool GetFirmaRejstrikVyplnen() const;
    // "Firma je zapsána v obchodním rejstříku, který vede <court>, oddíl <x>, vložka <y>".
    QString FirmaRejstrik() const;
    // The currency text; "Kč" for Null.
    static QString GetMena(const Variant &mena);
    // A field of the producer's settings record as text; empty without a record.
    QString Lokal(const char *field) const { return lokal(field); }
    static QString DefaultMngrHeslo() { return PvrNastaveni().VychoziMngrHeslo; }
    // Where a user finds that setting, as messages name it.
    static QString DefaultMngrHesloMisto()
    {
        return QStringLiteral("souboru ini/PelvarApp.ini programové složky (sekce Pelvar, klíč VychoziMngrHeslo)");
    }

private:
    QString lokal(const char *field) const;

    TTabZaklad &m_modul;
};

// The product's module while it exists; null otherwise.
TPvrModul *PvrModul();
// The module, or an assertion failure naming what needed it.
TPvrModul &PvrModulNutny();
// The producer's currency, "Kč" when none is set or the module does not exist.
QString PvrKodMenyAgendy();
