/*
 * Sets up the memory tables that the product's forms and calculations share, reads the program's
 * ini settings and answers questions about the producer. One TPvrModul may exist at a time; its
 * constructor registers it in g_modul, through which PvrModul and PvrModulNutny reach it. The
 * tables are defined first, then BindMemoryTables hands three of them to their record classes and
 * SetActiveTables opens or closes those three. The producer's details come from mdParSys_Lokal,
 * and its getters fall back to empty or false while that table has no data.
 */
#include "uPvrModul.h"

#include "AdoMD.h"
#include "DataSource.h"
#include "Field.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "IniFile.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "uPvrCisClass.h"
#include "uPvrClass.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"

#include <QDir>
#include <QUuid>

namespace {
// Does not own the object: the constructor sets it as its last step and the destructor clears it.
TPvrModul *g_modul = nullptr;

// Field names are plain ASCII, while the labels carry Czech letters and have to be decoded as
// UTF-8.
void label(TAdoMD &table, const char *field, const char *text)
{
    table.FieldByName(QString::fromLatin1(field))->SetDisplayLabel(QString::fromUtf8(text));
}
} // namespace

// The ini file is read again on each call, so a changed setting is seen by the next caller without
// a restart. Every read passes the member's present value as the default, so a missing key leaves
// what TPvrNastaveni starts with.
TPvrNastaveni PvrNastaveni()
{
    TPvrNastaveni n;
    // The folder is appended without a separator, so GetAppDir has to end with a slash.
    const IniFile ini(GetAppDir() + QStringLiteral("ini/PelvarApp.ini"));
    const QString sekce = QStringLiteral("Pelvar");
    n.WebServer = ini.ReadString(sekce, QStringLiteral("WebServer"), n.WebServer);
    n.WebAdresa = ini.ReadString(sekce, QStringLiteral("WebAdresa"), n.WebAdresa);
    n.EmailInfo = ini.ReadString(sekce, QStringLiteral("EmailInfo"), n.EmailInfo);
    n.EmailChyby = ini.ReadString(sekce, QStringLiteral("EmailChyby"), n.EmailChyby);
    n.VychoziMngrHeslo = ini.ReadString(sekce, QStringLiteral("VychoziMngrHeslo"), n.VychoziMngrHeslo);
    n.HesloDb = ini.ReadString(sekce, QStringLiteral("HesloDb"), n.HesloDb);
    n.WebServis = ini.ReadString(sekce, QStringLiteral("WebServis"), n.WebServis);
    n.WebServisTimeout = ini.ReadInteger(sekce, QStringLiteral("WebServisTimeout"), n.WebServisTimeout);
    // Trimming makes a value of blanks count as empty, and PvrIdZakaznika then generates a new
    // identifier.
    n.IdZakaznika = ini.ReadString(sekce, QStringLiteral("IdZakaznika"), n.IdZakaznika).trimmed();
    n.AktualizaceKlic = ini.ReadString(sekce, QStringLiteral("AktualizaceKlic"), n.AktualizaceKlic).trimmed();
    n.SifraUloziste = ini.ReadString(sekce, QStringLiteral("SifraUloziste"), n.SifraUloziste);
    n.SifraAktualizace = ini.ReadString(sekce, QStringLiteral("SifraAktualizace"), n.SifraAktualizace);
    n.SifraProxy = ini.ReadString(sekce, QStringLiteral("SifraProxy"), n.SifraProxy);
    n.SifraFtp = ini.ReadString(sekce, QStringLiteral("SifraFtp"), n.SifraFtp);
    return n;
}

QString PvrWebServer(const QString &nastaveni)
{
    // Blanks go first, since a trailing space would hide the slashes from the loop. A bare
    // "host//" becomes "host" with the HTTPS scheme in front, while a setting with its own scheme
    // keeps it. An empty setting returns the scheme alone, so test for emptiness on the setting
    // itself.
    QString server = nastaveni.trimmed();
    while (server.endsWith(QLatin1Char('/'))) server.chop(1);
    // The setting usually names only the host; the program speaks HTTPS to it.
    return server.contains(QStringLiteral("://")) ? server : QStringLiteral("https://") + server;
}

// Returns the stored identifier or, when there is none, creates one and writes it to the ini file,
// so that later calls find the same value. A call can therefore have a side effect on disk.
QString PvrIdZakaznika()
{
    const QString id = PvrNastaveni().IdZakaznika;
    if (!id.isEmpty()) return id;
    const QString nove = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The folder must exist before the file can be written; mkpath also succeeds when it is
    // already there.
    QDir().mkpath(GetAppDir() + QStringLiteral("ini"));
    IniFile(GetAppDir() + QStringLiteral("ini/PelvarApp.ini"))
        .WriteString(QStringLiteral("Pelvar"), QStringLiteral("IdZakaznika"), nove);
    return nove;
}

// May return null, before the module is constructed and after it is destroyed, so the caller has
// to check.
TPvrModul *PvrModul()
{
    return g_modul;
}

// For code that cannot work without the module; a missing one fails the assertion here, before the
// pointer is dereferenced.
TPvrModul &PvrModulNutny()
{
    MX_ASSERT_MSG(g_modul != nullptr, QStringLiteral("The product data module does not exist"));
    return *g_modul;
}

// The tables and data sources are created through modul, and this class keeps plain pointers that
// it never deletes. The pointers are usable only as long as modul keeps those objects.
TPvrModul::TPvrModul(TTabZaklad &modul) : m_modul(modul)
{
    // Checked before any table is created, so a second module does not add its tables to modul.
    MX_ASSERT_MSG(g_modul == nullptr, QStringLiteral("The product data module exists already"));

    mdVyrobny = &modul.CreateAdoTable(QStringLiteral("mdVyrobny"));
    AddColumns(*mdVyrobny, {{"id", ftInteger}, {"Kod", ftWideString, 15}, {"nazev", ftWideString, 50},
                            {"ic", ftWideString, 8}, {"VyuctovaciObdobi", ftInteger}});
    label(*mdVyrobny, "Kod", "Kód");
    label(*mdVyrobny, "nazev", "Název");
    mdVyrobny->SetLoadFromAdo(true);
    // The aliases matter: icAdr is selected as "ic" to meet the column defined above.
    // VyuctovaciObdobi has to stay in the select because GetVyuctovaciObdobi reads it from this
    // table.
    mdVyrobny->SetCommandText(
        QStringLiteral("SELECT Id, Kod, Nazev, icAdr AS ic, VyuctovaciObdobi FROM Vyrobny\r\nORDER BY Kod"));
    DSmdVyrobny = &modul.CreateDataSource(QStringLiteral("DSmdVyrobny"), mdVyrobny);

    mdAdrDistributor = &modul.CreateAdoTable(QStringLiteral("mdAdrDistributor"));
    AddColumns(*mdAdrDistributor,
               {{"id", ftInteger}, {"Kod", ftWideString, 15}, {"nazev", ftWideString, 80}, {"ic", ftWideString, 8}});
    label(*mdAdrDistributor, "Kod", "Kód");
    label(*mdAdrDistributor, "nazev", "Název");
    mdAdrDistributor->SetLoadFromAdo(true);
    // Adr is narrowed to the rows with TypAg 2, so other kinds of address do not appear in the
    // distributor list.
    mdAdrDistributor->SetCommandText(
        QStringLiteral("SELECT Id, Kod, Nazev, IC AS ic FROM Adr\r\nWHERE TypAg = 2\r\nORDER BY Kod"));
    DSmdAdrDistributor = &modul.CreateDataSource(QStringLiteral("DSmdAdrDistributor"), mdAdrDistributor);

    mdDPH = &modul.CreateAdoTable(QStringLiteral("mdDPH"));
    AddColumns(*mdDPH, {{"cProvozovny", ftInteger},
                        {"Id", ftInteger},
                        {"yy", ftInteger},
                        {"mm", ftInteger},
                        {"PlatceDPH", ftBoolean},
                        {"DPHs", ftBCD},
                        {"DPHz", ftBCD},
                        {"LimitZDD", ftBCD},
                        {"ZapocitatSlevuDoDPH", ftBoolean},
                        {"ZaokDPH", ftInteger},
                        {"ZaokDPHMaloobchod", ftInteger},
                        {"kod", ftWideString, 15},
                        {"_PlatiOd", ftWideString, 50}});
    mdDPH->SetLoadFromAdo(true);
    mdDPH->SetCommandText(QStringLiteral("SELECT * FROM DPH\r\nORDER BY yy, mm"));
    // The handler captures nothing and goes through the class singleton, so it does not depend on
    // the lifetime of this object.
    mdDPH->OnReadRecordAfter = [](MemTable &table, Bookmark record) {
        TZaznamDPHPvrClass::Instance().ReadRecordAfter(table, record, false, false);
    };
    DSmdDPH = &modul.CreateDataSource(QStringLiteral("DSmdDPH"), mdDPH);

    // The producer's settings, read by field name in lokal, PlatceDPH and GetAdrRec. Those names
    // are plain strings, so renaming a column here is not caught by the compiler.
    mdParSys_Lokal = &modul.CreateParSysTable(QStringLiteral("mdParSys_Lokal"),
                                              {{"firma_nazev", ftWideString},
                                               {"firma_ulice", ftWideString},
                                               {"firma_psc", ftWideString},
                                               {"firma_mesto", ftWideString},
                                               {"firma_ic", ftWideString},
                                               {"firma_dic", ftWideString},
                                               {"firma_RejstrikText", ftWideString},
                                               {"firma_RejstrikOddil", ftWideString},
                                               {"firma_RejstrikVlozka", ftWideString},
                                               {"firma_tel", ftWideString},
                                               {"firma_email", ftWideString},
                                               {"firma_ko", ftWideString},
                                               {"PlatceDPH", ftBoolean},
                                               {"cUctu", ftWideString},
                                               {"KodUctu", ftWideString},
                                               {"NazevBanky", ftWideString},
                                               {"KodMeny", ftWideString},
                                               {"TextFak", ftWideMemo},
                                               {"cLicencePodnikatele", ftWideString},
                                               {"RazitkoPodpis", ftWideString},
                                               {"firma_region", ftWideString},
                                               {"ZapisVyuc_DotazVyroba", ftBoolean},
                                               {"ZapisVyuc_DotazTechSpotreba", ftBoolean},
                                               {"ZapisVyuc_DotazDodavka", ftBoolean},
                                               {"ZapisVyuc_DotazOdber", ftBoolean},
                                               {"firma_IdKraje", ftInteger}});
    // NewRecordParSysLokal is set as the handler without an object, so it can work only with the
    // data set passed to it.
    mdParSys_Lokal->OnNewRecord = &TPvrModul::NewRecordParSysLokal;
    DSmdParSys_Lokal = &modul.CreateDataSource(QStringLiteral("DSmdParSys_Lokal"), mdParSys_Lokal);

    // Published last, so nobody can reach a module whose tables are only partly set up. If an
    // exception leaves the constructor earlier, the destructor does not run, and the pointer is
    // still null instead of dangling.
    g_modul = this;
}

TPvrModul::~TPvrModul()
{
    // The comparison lets only the registered object clear the pointer.
    if (g_modul == this) g_modul = nullptr;
}

// Connects the record classes with this module's tables. The settings table mdParSys_Lokal has no
// part in it.
void TPvrModul::BindMemoryTables()
{
    TZaznamDPHPvrClass::Instance().SetMemoryTable(mdDPH, DSmdDPH, false);
    TDistributorClass::Instance().SetMemoryTable(mdAdrDistributor, DSmdAdrDistributor, false);
    TVyrobnaClass::Instance().SetMemoryTable(mdVyrobny, DSmdVyrobny, false);
}

// Switches the three list tables together; mdParSys_Lokal is not among them, and its state does
// not change here.
void TPvrModul::SetActiveTables(bool active)
{
    for (TAdoMD *t : {mdDPH, mdAdrDistributor, mdVyrobny}) {
        // The connection is assigned only to a table that is about to open. One that is already
        // active keeps the connection it has.
        if (active && !t->Active()) t->SetADOConnection(GetPripojeni().dbServer);
        t->SetActive(active);
    }
    // Has to follow the loop, so that mdDPH is already open when the VAT store is reloaded.
    if (active) TZaznamDPHPvrClass::Instance().ReloadDPHStore();
}

// Starting values of a new settings record: not registered for VAT, currency "Kč", and the
// questions about recording switched on except the one for technological consumption.
void TPvrModul::NewRecordParSysLokal(DataSet &ds)
{
    ds.FieldByName(QStringLiteral("PlatceDPH"))->SetAsBoolean(false);
    ds.FieldByName(QStringLiteral("KodMeny"))->SetAsString(QStringLiteral("Kč"));
    ds.FieldByName(QStringLiteral("ZapisVyuc_DotazVyroba"))->SetAsBoolean(true);
    ds.FieldByName(QStringLiteral("ZapisVyuc_DotazTechSpotreba"))->SetAsBoolean(false);
    ds.FieldByName(QStringLiteral("ZapisVyuc_DotazDodavka"))->SetAsBoolean(true);
    ds.FieldByName(QStringLiteral("ZapisVyuc_DotazOdber"))->SetAsBoolean(true);
}

void TPvrModul::NewRecordCisSpecial(DataSet &ds)
{
    ds.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Nová položka"));
}

// Gives a period only when the list holds exactly one plant; with several there is no single
// answer, so voNull is returned.
TVyuctovaciObdobi TPvrModul::GetVyuctovaciObdobi() const
{
    if (!mdVyrobny->Active() || mdVyrobny->RecordCount() != 1) return voNull;
    const int obdobi = VarToIntDef(mdVyrobny->RowValue(0, mdVyrobny->FieldByName(QStringLiteral("VyuctovaciObdobi"))), 0);
    // The number comes from the database and is checked before the cast: 3 gives voPulrocni, while
    // 7 or a negative number gives voNull.
    return obdobi >= voNull && obdobi <= voRocni ? static_cast<TVyuctovaciObdobi>(obdobi) : voNull;
}

// Chooses the plant to work with and asks the user only when there are at least two. With none the
// result is still true but the code is empty, so the caller has to check the code as well. False
// means that no lookup dialog is installed or that it was not confirmed; kodVyrobny then already
// holds the current row's code.
bool TPvrModul::InputVyrobna(QString &kodVyrobny) const
{
    kodVyrobny = mdVyrobny->Active() && !mdVyrobny->IsEmpty()
                     ? mdVyrobny->FieldByName(QStringLiteral("Kod"))->AsString()
                     : QString();
    if (!mdVyrobny->Active() || mdVyrobny->RecordCount() < 2) return true;
    const auto &dialog = UrServices().inputLookup;
    if (!dialog) return false;
    // Goes in as the preselected plant and comes back as the chosen one.
    Variant key(kodVyrobny);
    if (!dialog(QStringLiteral("Vyber výrobnu"), QStringLiteral("Výrobna:"), *DSmdVyrobny, QStringLiteral("Kod"),
                QStringLiteral("kod;nazev"), QStringLiteral("nazev"), key))
        return false;
    kodVyrobny = key.toString();
    return true;
}

// The whole "and" expression is the condition of the choice: only a class outside the invoice
// family with zapsatVyrobu set gets the production form. An invoice class gets the invoice form
// whatever the flag says.
QString TPvrModul::GetUrFormClass(const TZaznamClass &vyrobaClass, bool zapsatVyrobu)
{
    return !vyrobaClass.InheritsFrom(TFakVydClass::Instance()) && zapsatVyrobu ? QStringLiteral("TfVyrobaEdit")
                                                                               : QStringLiteral("TfFakVydEdit");
}

// A closed or empty settings table gives an empty string, so the getters built on this can be
// called before the settings are loaded. The caller cannot tell that case from a field left blank.
QString TPvrModul::lokal(const char *field) const
{
    if (!mdParSys_Lokal->Active() || mdParSys_Lokal->IsEmpty()) return QString();
    return mdParSys_Lokal->FieldByName(QString::fromLatin1(field))->AsString();
}

// Without a settings record the producer counts as not registered, and TFakVyd::PrepocetCena then
// computes invoices without VAT.
bool TPvrModul::PlatceDPH() const
{
    if (!mdParSys_Lokal->Active() || mdParSys_Lokal->IsEmpty()) return false;
    return mdParSys_Lokal->FieldByName(QStringLiteral("PlatceDPH"))->AsBoolean();
}

QString TPvrModul::GetIC() const
{
    return lokal("firma_ic");
}

QString TPvrModul::GetDIC() const
{
    return lokal("firma_dic");
}

QString TPvrModul::NazevVyrobce() const
{
    return lokal("firma_nazev");
}

// The country is fixed and not read from the settings. Before the settings are loaded the other
// fields set here are empty, but KodZeme is still "CZ".
TAdrRec TPvrModul::GetAdrRec() const
{
    TAdrRec adr;
    adr.Nazev = NazevVyrobce();
    adr.ulice = lokal("firma_ulice");
    adr.mesto = lokal("firma_mesto");
    adr.psc = lokal("firma_psc");
    adr.KodZeme = QStringLiteral("CZ");
    adr.tel = lokal("firma_tel");
    adr.email = lokal("firma_email");
    return adr;
}

// The register's name alone decides; a missing section or insert number does not change the
// answer.
bool TPvrModul::GetFirmaRejstrikVyplnen() const
{
    return !lokal("firma_RejstrikText").isEmpty();
}

// Does not check that the details are filled in: blank ones would leave gaps in the sentence, so
// ask GetFirmaRejstrikVyplnen first.
QString TPvrModul::FirmaRejstrik() const
{
    return Format(QStringLiteral("%s %s, oddíl %s, vložka %s"),
                  {QStringLiteral("Firma je zapsána v obchodním rejstříku, který vede"), lokal("firma_RejstrikText"),
                   lokal("firma_RejstrikOddil"), lokal("firma_RejstrikVlozka")});
}

// Falls back to the same currency that NewRecordParSysLokal gives a new settings record; keep the
// two texts equal.
QString TPvrModul::GetMena(const Variant &mena)
{
    return mena.isClear() ? QStringLiteral("Kč") : mena.toString();
}
