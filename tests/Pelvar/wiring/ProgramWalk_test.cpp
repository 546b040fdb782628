// A walk through the started program as a user would take it: every item of
// the main window's menus, every side button and register, every action and
// button of each list and every button of the product's editors. The walk
// knows the steps it expects; each must be offered and do its work (open its
// window, show its message, change the list's state). A step that did not
// happen fails the walk, unless the program states a condition that hides or
// disables it, and then the walk checks that condition instead.
//
// It runs twice: as a new user meets the program (a fresh program folder, no
// "admin" switch, nothing set that a new installation does not have) and with
// the "admin" switch, where the administrator's tools open with the default
// manager password of a new installation.

#include "ProgramFixture.h"
#include "WalkDialogs.h"

#include "AppUtilsMX.h"
#include "DBEdit.h"
#include "EditButton.h"
#include "uDBEls.h"
#include "ApplicationMX.h"
#include "HostedSezn.h"
#include "PvrSettingsFile.h"
#include "uFormMX.h"
#include "uFormUrEdit.h"
#include "uFormUrSezn.h"
#include "uFormUrSeznBase.h"
#include "uDBNavigatorMX.h"
#include "uInputValueMX.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uToolBarMX.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// The manager password of a new installation (the README names it).
const char *const VychoziMngrHeslo = "pvr";

// Texts that stand for a feature the program does not have.
const QStringList Zastupne = {cz("zatím není k dispozici"), cz("není v této instalaci k dispozici"),
                              cz("Není nastaven formulář")};

// How the program was started.
enum class Beh { NovyUzivatel, Admin };

// When the program offers a step, as it states the condition.
enum class Kdy {
    Vzdy,
    // The administrator's tools (the "Admin" menus, "Zaznam data"): only
    // with the "admin" switch.
    JenAdmin,
    // The filter menus: while the list offers filters (the plants list hides them).
    SFiltry,
    // "Časový filtr": a list with a quick-filter date column.
    SCasovymFiltrem,
    // "Nastavení výchozího filtru": a list with a default-filter setting.
    SVychozimFiltrem,
    // "Nová položka dle vzoru": a record class with a template flag.
    SVzorem,
    // "Tisk dokladu": a list whose document-print button has a handler.
    STiskemDokladu,
    // "Speciální označování": a list that fills the special-marking
    // categories; none of this program's lists does.
    SeSpecialnimOznacovanim,
    // "Výběr sloupců před tiskem", "Výběr sloupců z definic": enabled for
    // a list with a code list of list-print settings.
    STiskovymiNastavenimi,
    // "Uživatelský tisk": enabled for a list with a template list of user prints.
    SUzivatelskymTiskem,
    // "Zrušit filtr" of the filter menu: enabled once a filter is applied;
    // a list opens with its default one.
    SFiltremPouzitym,
};

const char *podminka(Kdy kdy)
{
    switch (kdy) {
    case Kdy::Vzdy: return "always";
    case Kdy::JenAdmin: return "only with the \"admin\" switch";
    case Kdy::SFiltry: return "while the list offers filters";
    case Kdy::SCasovymFiltrem: return "for a list with a quick-filter date column";
    case Kdy::SVychozimFiltrem: return "for a list with a default-filter setting";
    case Kdy::SVzorem: return "for a record class with a template flag";
    case Kdy::STiskemDokladu: return "while the document-print button has a handler";
    case Kdy::SeSpecialnimOznacovanim: return "for a list that fills special-marking categories";
    case Kdy::STiskovymiNastavenimi: return "for a list with a code list of list-print settings";
    case Kdy::SUzivatelskymTiskem: return "for a list with a template list of user prints";
    case Kdy::SFiltremPouzitym: return "once a filter is applied";
    }
    return "";
}

// Whether the condition is one of the list the step belongs to.
bool seznamova(Kdy kdy)
{
    return kdy != Kdy::Vzdy && kdy != Kdy::JenAdmin;
}

// What the condition says in the running program; `seznam` is the list a
// step belongs to, for the conditions of a list.
bool plati(Kdy kdy, TfFormUrSezn *seznam)
{
    QString pole;
    switch (kdy) {
    case Kdy::Vzdy: return true;
    case Kdy::JenAdmin: return IsAdminParam();
    case Kdy::SFiltry: return seznam->FiltrVisible();
    case Kdy::SCasovymFiltrem:
        seznam->GetQuickFiltrFieldName(pole);
        return seznam->FiltrVisible() && !pole.isEmpty();
    case Kdy::SVychozimFiltrem:
        seznam->GetDefFiltrFieldName(pole);
        return seznam->FiltrVisible() && !pole.isEmpty();
    case Kdy::SVzorem:
        try {
            return !seznam->GetZaznamClass()->GetFieldDefVzor().FieldName.isEmpty();
        } catch (const Exception &) {
            return false;
        }
    case Kdy::STiskemDokladu: return seznam->MaTiskDokladu();
    case Kdy::SeSpecialnimOznacovanim: return false;
    case Kdy::STiskovymiNastavenimi: return seznam->CisTiskClass() != nullptr;
    case Kdy::SUzivatelskymTiskem: return seznam->CisPrintSeznClass() != nullptr;
    case Kdy::SFiltremPouzitym: return !seznam->BtnZrusFiltr->isHidden() || seznam->checkboxQuickFiltr->isChecked();
    }
    return false;
}

// What a step must show: a window of the class whose title or text holds
// the fragment; "stav", a change of the list's or editor's own state (marks,
// current row, its page, a toggled action); "stránka", the register's page
// in front; "odkaz", an address handed to the desktop; "schránka", a text
// put on the clipboard; "nic", nothing but no error either.
struct Ocekavano {
    const char *trida;
    const char *text = nullptr;
};
// A step this program never offers (its condition never holds here): the
// walk has not seen what it shows.
const Ocekavano Nevideno = {"(a step never offered before: say what it shows)"};

struct OcekavanyKrok {
    QString nazev;
    Ocekavano co;
    Kdy kdy = Kdy::Vzdy;     // shown when it holds, hidden otherwise
    Kdy povolen = Kdy::Vzdy; // enabled when it holds, disabled otherwise
};

// Every step the walk expects, by its whole name.
const QList<OcekavanyKrok> &ocekavaneKroky()
{
    static const QList<OcekavanyKrok> kroky = [] {
        QList<OcekavanyKrok> k = {
            // The main menu.
            {cz("Nastavení / Nastavení výrobce"), {"TfNasPvr", "Nastavení - Nastavení výrobce"}},
            {cz("Nastavení / Nastavení fakturace"), {"TfNasPvr", "Nastavení - Nastavení fakturace"}},
            {cz("Nastavení / Systémové nastavení"), {"TfNasPvr", "Nastavení - Systémové nastavení"}},
            {cz("Nastavení / Nastavení zápisu vyúčtování"), {"TfNasPvr", "Nastavení - Nastavení zápisu vyúčtování"}},
            {cz("Nastavení / Nastavení připomenutí fakturace"), {"TfNasPvr", "Připomenutí vystavení faktury"}},
            {cz("Systém / Záloha dat / Záloha dat na disk"), {"TfPvrBackup", "Záloha na disk"}},
            {cz("Systém / Záloha dat / Obnova zálohy dat"), {"TfPvrBackup", "Obnova ze zálohy"}},
            {cz("Systém / Odeslání námětu k programu"), {"TfInputChybaPvr"}},
            {cz("Systém / Odeslání dotazu k programu"), {"TfInputChybaPvr"}},
            {cz("Systém / Komunikace se servisním technikem"), {"TfInputChybaPvr"}},
            // No update server answers here: the update reports its failure.
            {cz("Systém / Aktualizace programu"), {"TUserDlgForm", "Ruční aktualizace"}},
            {cz("Systém / O programu Pelvar"), {"TfAbout", "O programu Pelvar"}},
            {cz("Admin / Exception"), {"TfExceptDlgUr"}, Kdy::JenAdmin},
            {cz("Admin / Threaded exception"), {"TfExceptDlgUr"}, Kdy::JenAdmin},
            {cz("Admin / Self test"), {"TUserDlgForm", "Self test výrobny proběhl bez chyby."}, Kdy::JenAdmin},
            {cz("Admin / Aktivní záznamy"), {"TFormMX", "TabUr.AktivniZaznamy"}, Kdy::JenAdmin},
            {cz("Admin / SendLog"), {"TfSendLog"}, Kdy::JenAdmin},
            {cz("Admin / Pruvodce"), {"TfPrvniSpusteni"}, Kdy::JenAdmin},
            {cz("Admin / ListClassDataSet"), {"TfListClassDataset", "UrClassDataSets"}, Kdy::JenAdmin},
            // After the default manager password, the users list.
            {cz("Admin / Uživatelé"), {"TfCisUziv"}, Kdy::JenAdmin},
            // The side buttons and the reminder button.
            {cz("Boční tlačítko / Nastavení výrobce"), {"TfNasPvr", "Nastavení - Nastavení výrobce"}},
            {cz("Boční tlačítko / Nastavení fakturace"), {"TfNasPvr", "Nastavení - Nastavení fakturace"}},
            {cz("Boční tlačítko / Nastavení výrobny"), {"TfVyrobnaSezn", "Výrobny"}},
            {cz("Boční tlačítko / Zapsat vyúčtování"), {"TfZapisVyuctovani"}},
            {cz("Boční tlačítko / Aktualizace programu"), {"TUserDlgForm", "Ruční aktualizace"}},
            {cz("Boční tlačítko / Odeslat dotaz"), {"TfInputChybaPvr"}},
            {cz("Připomenutí fakturace"), {"TfNasPvr", "Připomenutí vystavení faktury"}},
            // The registers.
            {cz("Evidence / Vydané faktury"), {"stránka", "1"}},
            {cz("Evidence / Výroba"), {"stránka", "2"}},
            {cz("Evidence / Distributoři"), {"stránka", "3"}},
            {cz("Evidence / Výrobny"), {"stránka", "4"}},
            {cz("Evidence / Faktura"), {"TUserDlgForm", "Fakturu vytiskněte v seznamu faktur."}},
            {cz("Evidence / Měsíční výkaz"), {"TUserDlgForm", "Měsíční výkaz o výrobě/spotřebě vytiskněte"}},
            {cz("Evidence / Výkaz OTE"), {"TUserDlgForm", "Výkaz OTE vytiskněte"}},
            {cz("Evidence / Čtvrtletní výkaz ERÚ 1-12"), {"TfObdobi"}},
            {cz("Evidence / Roční hlášení"), {"TfInputRocniHlaseniOdhad"}},
            {cz("Evidence / Měsíční výkaz ERÚ 1-12"), {"TfInputMesicniERU_1_12"}},
            {cz("Evidence / Hodnocení výroby"), {"TfPvrInfoParam"}},
            {cz("Evidence / Hodnocení zisku"), {"TfPvrInfoParam"}},
        };

        // The lists: what every record list offers, then each list's own.
        // Buttons are "tl." and their caption.
        const QList<OcekavanyKrok> kazdySeznam = {
            {cz("Výpis sloupců"), {"QDialog", "Info"}, Kdy::JenAdmin},
            {cz("Výpis FieldDefsMX"), {"QDialog", "Info"}, Kdy::JenAdmin},
            {cz("Označit aktuální položku"), {"stav"}},
            {cz("Označit vše"), {"stav"}},
            {cz("Zrušit označení"), {"stav"}},
            {cz("Prohodit označení"), {"stav"}},
            {cz("Vyhledat"), {"TfInputValueFind", "Vyhledávání"}},
            {cz("Vyhledat od pozice"), {"TfInputValueFind", "Vyhledávání"}},
            {cz("Označit dle filtru"), {"TfCisSpecialFiltr"}, Kdy::SFiltry},
            {cz("Speciální označování"), {"TfInputPanelMX", "Označování"}, Kdy::SeSpecialnimOznacovanim},
            {cz("Tisk seznamu"), {"TUserDlgForm", "Tisk seznamu"}},
            {cz("Tisk dokladu"), Nevideno, Kdy::STiskemDokladu},
            {cz("Export seznamu"), {"TfInputPanelMX", "Tisk"}},
            {cz("Nastavení sloupců"), {"TfColumnsUrEdit"}},
            {cz("Změnit pořadí sloupců"), {"TUserDlgForm", "Pořadí sloupců změníte"}},
            {cz("Třídění"), {"TSeznSortDialog"}},
            {cz("Zobrazit detaily"), {"stav"}},
            {cz("Nová položka dle vzoru"), Nevideno, Kdy::SVzorem},
            {cz("Hromadná oprava"), {"TfInputValueMX", "Vyberte pole pro hromadnou opravu"}},
            {cz("Smazání-storno"), {"TUserDlgForm", "Mazání záznamů"}},
            {cz("Výběr filtru"), {"TfCisSpecialFiltr"}, Kdy::SFiltry},
            {cz("Časový filtr"), Nevideno, Kdy::SCasovymFiltrem},
            {cz("Zrušit filtr"), Nevideno, Kdy::SFiltry, Kdy::SFiltremPouzitym},
            {cz("Nastavení výchozího filtru"), Nevideno, Kdy::SVychozimFiltrem},
            {cz("tl. VYHLEDAT"), {"TfInputValueFind", "Vyhledávání"}},
            {cz("tl. SMAZAT"), {"TUserDlgForm", "Mazání záznamů"}},
            // Nothing to see: the rows are read again.
            {cz("tl. OBNOVIT"), {"nic"}},
        };
        // The print page of the invoice and production lists ("Tisk").
        const QList<OcekavanyKrok> tiskovaStranka = {
            {cz("Měsíčního výkazu"), {"TfInputValueMX", "Měsíční výkaz"}},
            {cz("Čtvrtletní výkaz"), {"TfObdobi"}},
            {cz("tl. Tisk"), {"stav"}},
            {cz("tl. Výběr sloupců před tiskem"), Nevideno, Kdy::Vzdy, Kdy::STiskovymiNastavenimi},
            {cz("tl. Aktuální seznam"), {"TUserDlgForm", "Tisk seznamu"}},
            {cz("tl. Výběr sloupců z definic"), Nevideno, Kdy::Vzdy, Kdy::STiskovymiNastavenimi},
            {cz("tl. Uživatelský tisk"), Nevideno, Kdy::Vzdy, Kdy::SUzivatelskymTiskem},
            {cz("tl. Textový editor"), {"TUserDlgForm", "Exportovat"}},
            {cz("tl. Tabulkový procesor"), {"TUserDlgForm", "Exportovat"}},
            {cz("tl. Do schránky"), {"TUserDlgForm", "Exportovat"}},
            // "Tisk měsíčního výkazu", named after the current row (no OTE statement in the walk's data).
            {cz("tl. Měsíční výkaz"), {"TfInputValueMX", "Měsíční výkaz"}},
            {cz("tl. Tisk čtvtrletního výkazu"), {"TfObdobi"}},
            {cz("tl. Zpět na seznam"), {"stav"}},
        };
        const auto seznam = [&](const QString &jmeno, const QList<OcekavanyKrok> &vlastni) {
            for (const QList<OcekavanyKrok> *skupina : {&kazdySeznam, &vlastni})
                for (const OcekavanyKrok &o : *skupina)
                    k.append({jmeno + cz(" / ") + o.nazev, o.co, o.kdy, o.povolen});
        };
        // New records of the invoices and the production go through the
        // billing-entry wizard, the others open their editor.
        const auto nove = [](const char *trida, const char *editor) {
            return QList<OcekavanyKrok>{
                {cz("Nová položka"), {trida}}, {cz("Kopie položky"), {trida}}, {cz("tl. PŘIDAT"), {trida}},
                {cz("Oprava"), {editor}},      {cz("tl. OPRAVIT"), {editor}},
            };
        };
        seznam(cz("Vydané faktury"),
               nove("TfZapisVyuctovani", "TfFakVydEdit") + tiskovaStranka +
                   QList<OcekavanyKrok>{{cz("tl. Tisk faktury"), {"TfTiskDotazUr", "Tisk"}}});
        seznam(cz("Výroba"), nove("TfZapisVyuctovani", "TfVyrobaEdit") + tiskovaStranka +
                                 QList<OcekavanyKrok>{{cz("Měsíční výkaz \"leden\""), {"TfInputValueMX", "Měsíční výkaz"}}});
        seznam(cz("Distributoři"), nove("TfDistributorEdit", "TfDistributorEdit"));
        seznam(cz("Výrobny"), nove("TfVyrobnaEdit", "TfVyrobnaEdit"));

        // The editors' buttons, walked in the editor "Oprava" opens.
        const QList<OcekavanyKrok> kazdyEditor = {
            {cz("Opravit údaje"), {"stav"}},
            {cz("Textová poznámka"), {"TfdbRtfEdit", "Textová poznámka"}},
            {cz("Protokol změn"), {"TfLog", "Protokol změn"}},
            // After the default manager password, the record's raw fields.
            {cz("Zaznam data"), {"TfInputDBGrid"}, Kdy::JenAdmin},
        };
        const auto editor = [&](const QString &trida, const QList<OcekavanyKrok> &vlastni) {
            for (const QList<OcekavanyKrok> *skupina : {&kazdyEditor, &vlastni})
                for (const OcekavanyKrok &o : *skupina)
                    k.append({cz("Editor ") + trida + cz(" / ") + o.nazev, o.co, o.kdy});
        };
        editor(cz("TfFakVydEdit"), {
                                       // The invoice of the walk has no distributor: the print says so and shows the invoice.
                                       {cz("Tisk"), {"ReportPreviewWindow"}},
                                       {cz("elsVyrobna …"), {"TfVyrobnaSezn"}},
                                       {cz("editCislo …"), {"TfCisRadaSezn", "Číselná řada"}},
                                       {cz("elsDistributor …"), {"TfDistributorSezn"}},
                                   });
        editor(cz("TfVyrobaEdit"), {
                                       {cz("elsVyrobna …"), {"TfVyrobnaSezn"}},
                                       // The production of the walk belongs to no invoice.
                                       {cz("editFak …"), {"TUserDlgForm", "Fakturu nelze přidělit dodatečně."}},
                                   });
        editor(cz("TfDistributorEdit"), {
                                            {cz("Email …"), {"odkaz", "mailto:info@distributor.cz"}},
                                            {cz("URL …"), {"odkaz", "www.distributor.cz"}},
                                        });
        editor(cz("TfVyrobnaEdit"), {
                                        {cz("icAdr …"), {"TfDistributorSezn"}},
                                        {cz("VykupniCena …"), {"TfInputValueMX", "Zjistit výkupní cenu"}},
                                        {cz("Předešlá výroba"), {"TfInputPanelMX", "Kumulované hodnoty výrobny"}},
                                    });
        return k;
    }();
    return kroky;
}

const OcekavanyKrok *ocekavany(const QString &nazev)
{
    for (const OcekavanyKrok &o : ocekavaneKroky())
        if (o.nazev == nazev) return &o;
    return nullptr;
}

struct Krok {
    QString nazev;
    QList<WalkDialog> dialogy;
    QStringList okna;   // top-level windows it opened (class names)
    int evidence = 0;   // the register in front afterwards
    bool zmenaStavu = false;
    QStringList odkazy; // addresses handed to the desktop
    bool schranka = false; // the clipboard's text changed
};

// An action or button the walk found, and whether the user could use it.
struct Nabidka {
    bool dosazitelna = false; // visible, and so is what holds it
    bool povolena = false;
};

// The state a step may change without opening anything: the marks, the
// current row and the page of a list, and the captions and check marks of
// its actions and buttons.
QString stavOkna(const QWidget *okno)
{
    if (!okno) return {};
    QStringList s;
    if (const auto *seznam = dynamic_cast<const TfFormUrSeznBase *>(okno))
        s << QString::number(seznam->SelCount()) << QString::number(seznam->AdoMd()->RecNo())
          << QString::number(seznam->PageList->currentIndex());
    for (const QAction *a : okno->findChildren<QAction *>()) s << a->text() + QString::number(a->isChecked());
    for (const QAbstractButton *b : okno->findChildren<QAbstractButton *>())
        if (b->isCheckable()) s << b->text() + QString::number(b->isChecked());
    return s.join(QLatin1Char('|'));
}

struct ProgramWalk : ProgramFixture {
    std::unique_ptr<ScopedWalkDialogs> walk;
    QList<Krok> kroky;
    QMap<QString, Nabidka> nalezene; // every action and button found, by step name
    QMap<QString, std::pair<bool, bool>> podminky; // each expected step's conditions (shown, enabled) where it belongs
    QStringList mimoSluzbu;          // modal windows that bypassed the dialog service
    QTimer hlidac;
    bool oprava = false;             // the step opens the editor the walk goes through

    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Nothing may reach the maker's servers: the addresses point to a closed local port.
        WritePvrSettings({{"WebServer", cz("http://127.0.0.1:9")}, {"WebServis", cz("http://127.0.0.1:9")}});
        walk = std::make_unique<ScopedWalkDialogs>();
        (*walk)->naDialog = [this](QDialog &d, const WalkDialog &z) {
            if (mngrHeslo(d, z)) return;
            if (oprava && z.hloubka == 0) editor(d, z);
        };
        // A modal loop outside the dialog service would never end offscreen.
        hlidac.setInterval(300);
        QObject::connect(&hlidac, &QTimer::timeout, [this] {
            if (QWidget *m = QApplication::activeModalWidget(); m && m->isVisible() && !jeVeSluzbe(m)) {
                mimoSluzbu << WalkDialogs::tridaOf(*m);
                m->close();
            }
        });
        hlidac.start();
    }
    void TearDown() override
    {
        hlidac.stop();
        walk.reset();
        ProgramFixture::TearDown();
    }
    bool jeVeSluzbe(QWidget *w) const
    {
        for (const WalkDialog &z : (*walk)->zaznamy)
            if (z.trida == WalkDialogs::tridaOf(*w)) return true;
        return false;
    }

    // The manager password, typed as the administrator of a new installation types it.
    static bool mngrHeslo(QDialog &d, const WalkDialog &z)
    {
        auto *dialog = dynamic_cast<TfInputValueMX *>(&d);
        if (!dialog || z.request.title != cz("Kontrola přístupu")) return false;
        for (int i = 0; i < dialog->Count(); ++i)
            if (auto *edit = qobject_cast<QLineEdit *>(dialog->Item(i)->wc)) edit->setText(cz(VychoziMngrHeslo));
        dialog->btnOK()->click();
        return true;
    }

    QList<QWidget *> viditelnaOkna() const
    {
        QList<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) out << w;
        return out;
    }

    // One step: the action as the program's own event handling runs it; the
    // dialogs it asked, the windows it opened, the register in front and
    // whether the state of the window it belongs to changed.
    void krok(const QString &nazev, const std::function<void()> &akce, const QWidget *okno = nullptr)
    {
        const qsizetype pred = (*walk)->zaznamy.size();
        const QList<QWidget *> okna = viditelnaOkna();
        const QPointer<const QWidget> sledovane(okno);
        const QString stav = stavOkna(okno);
        const qsizetype odkazuPred = odkazy.size();
        QApplication::clipboard()->setText(QStringLiteral("-"));
        RunGuarded(akce);
        QApplication::processEvents();
        Krok k{nazev, (*walk)->zaznamy.mid(pred), {}};
        for (QWidget *w : viditelnaOkna())
            if (!okna.contains(w)) {
                k.okna << WalkDialogs::tridaOf(*w);
                w->close();
            }
        k.evidence = hlavni->AktivniEvidence().IdEvidence;
        k.zmenaStavu = sledovane && stavOkna(sledovane) != stav;
        for (const QUrl &url : odkazy.mid(odkazuPred)) k.odkazy << url.toString();
        k.schranka = QApplication::clipboard()->text() != QStringLiteral("-");
        QApplication::processEvents();
        kroky << k;
    }
    // A found action or button: walked when the user can use it.
    void nabidnuta(const QString &nazev, bool dosazitelna, bool povolena, const std::function<void()> &akce,
                   const QWidget *okno = nullptr)
    {
        Nabidka &n = nalezene[nazev];
        n.dosazitelna = n.dosazitelna || dosazitelna;
        n.povolena = n.povolena || (dosazitelna && povolena);
        if (dosazitelna && povolena) krok(nazev, akce, okno);
    }
    // The conditions of the expected steps: those of a list (whose names
    // begin with `kde`) when the list is open, the others at once.
    void zjistitPodminky(const QString &kde = QString(), TfFormUrSezn *seznam = nullptr)
    {
        for (const OcekavanyKrok &o : ocekavaneKroky()) {
            const bool zSeznamu = seznamova(o.kdy) || seznamova(o.povolen);
            if (seznam ? o.nazev.startsWith(kde) : !zSeznamu)
                podminky[o.nazev] = {plati(o.kdy, seznam), plati(o.povolen, seznam)};
        }
    }

    static QString popis(const Krok &k)
    {
        QStringList p;
        for (const WalkDialog &d : k.dialogy)
            p << QStringLiteral("%1%2[%3] \"%4\" %5")
                     .arg(QString(d.hloubka * 2, QLatin1Char(' ')), d.request.kind, d.trida, d.request.title,
                          d.request.text.left(120).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        for (const QString &o : k.okna) p << QStringLiteral("okno %1").arg(o);
        p << QStringLiteral("stránka %1").arg(k.evidence);
        if (k.zmenaStavu) p << QStringLiteral("změna stavu");
        for (const QString &o : k.odkazy) p << QStringLiteral("odkaz %1").arg(o);
        if (k.schranka) p << QStringLiteral("schránka");
        return k.nazev + QStringLiteral(":\n    ") + p.join(QStringLiteral("\n    "));
    }

    // Whether the step showed what is expected of it; the failure's text otherwise.
    static QString splneno(const Krok &k, const Ocekavano &co)
    {
        const QString trida = QString::fromUtf8(co.trida);
        const QString text = co.text ? QString::fromUtf8(co.text) : QString();
        if (trida == QStringLiteral("stav")) return k.zmenaStavu ? QString() : QStringLiteral("the state did not change");
        if (trida == cz("odkaz"))
            return k.odkazy.join(QLatin1Char(' ')).contains(text) ? QString() : QStringLiteral("%1 not opened").arg(text);
        if (trida == cz("stránka"))
            return QString::number(k.evidence) == text ? QString() : QStringLiteral("register %1 not in front").arg(text);
        if (trida == cz("schránka")) return k.schranka ? QString() : QStringLiteral("nothing put on the clipboard");
        if (trida == cz("nic"))
            return k.dialogy.isEmpty() && k.okna.isEmpty() ? QString() : QStringLiteral("expected nothing to open");
        for (const WalkDialog &d : k.dialogy)
            if (d.trida == trida && (text.isEmpty() || d.request.title.contains(text) || d.request.text.contains(text)))
                return {};
        if (text.isEmpty() && k.okna.contains(trida)) return {};
        return QStringLiteral("expected %1 \"%2\"").arg(trida, text);
    }

    // The leaves of a menu with their paths, hidden ones too.
    static void polozky(QMenu *menu, const QString &cesta, QList<std::pair<QString, QAction *>> &out)
    {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator()) continue;
            const QString nazev = cesta + QStringLiteral(" / ") + a->text().remove(QLatin1Char('&'));
            if (a->menu())
                polozky(a->menu(), nazev, out);
            else
                out.append({nazev, a});
        }
    }

    // An action the user can reach: visible, and so are the menus that hold it.
    static bool dosazitelna(const QAction *a)
    {
        if (!a->isVisible()) return false;
        for (const QObject *o : a->associatedObjects())
            if (const auto *m = qobject_cast<const QMenu *>(o); m && !dosazitelna(m->menuAction())) return false;
        return true;
    }

    // The records every list shows: two of each, so that marking all
    // differs from marking one. They are what a user enters; nothing else
    // of the installation is touched.
    void data()
    {
        ulozVyrobnu(cz("01"), voMesicni);
        ulozVyrobnu(cz("02"), voCtvrtletni);
        exec(cz("INSERT INTO Adr (Kod, nazev, TypAg, email, url, del) VALUES ('D1', 'Distributor a.s.', 2, "
                "'info@distributor.cz', 'www.distributor.cz', False)"));
        exec(cz("INSERT INTO Adr (Kod, nazev, TypAg, del) VALUES ('D2', 'Obchodník s.r.o.', 2, False)"));
        for (int mesic : {1, 2}) {
            auto vyroba = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), TabPvr()->GetPripojeni());
            vyroba->SetDefaultValues();
            vyroba->SetVariant(cz("KodVyrobny"), Variant(cz("02")));
            vyroba->SetVariant(cz("mesic"), Variant(mesic));
            vyroba->SetVariant(cz("rok"), Variant(2024));
            vyroba->Post();
            auto faktura = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), TabPvr()->GetPripojeni());
            faktura->SetDefaultValues();
            faktura->SetCislo(QStringLiteral("2024/000%1").arg(mesic));
            faktura->SetVariant(cz("KodVyrobny"), Variant(cz("01")));
            faktura->SetVariant(cz("mesic"), Variant(mesic));
            faktura->SetVariant(cz("rok"), Variant(2024));
            faktura->Post();
        }
    }

    // The main window: menus, side buttons, registers.
    void hlavniOkno(TfHlavniPvr &okno)
    {
        QList<std::pair<QString, QAction *>> menu;
        for (QAction *a : okno.MainMenu1->actions())
            if (a->menu()) polozky(a->menu(), a->text().remove(QLatin1Char('&')), menu);
        for (const auto &[nazev, akce] : menu) {
            if (nazev.endsWith(cz("Ukončit aplikace"))) continue; // the end comes last
            nabidnuta(nazev, dosazitelna(akce), akce->isEnabled(), [a = akce] { a->trigger(); });
        }
        for (QPushButton *b : okno.SideButtons)
            nabidnuta(cz("Boční tlačítko / ") + b->text(), b->isVisibleTo(&okno), b->isEnabled(), [b] { b->click(); });
        nabidnuta(cz("Připomenutí fakturace"), okno.btnPripominkaFakturace->isVisibleTo(&okno),
                  okno.btnPripominkaFakturace->isEnabled(), [&okno] { okno.btnPripominkaFakturace->click(); });
        okno.OpenSezn(4); // so that every register's click brings its own page to the front
        for (QTreeWidgetItemIterator it(okno.jvStrom); *it; ++it) {
            QTreeWidgetItem *item = *it;
            if (!item->parent()) continue; // a group
            bool skryta = item->isHidden();
            for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent()) skryta = skryta || p->isHidden();
            nabidnuta(cz("Evidence / ") + item->text(0), !skryta, !item->isDisabled(),
                      [&okno, item] { okno.OpenEvidence(item); });
        }
    }

    // The editor of the list's current record ("Oprava"): each page in
    // turn with the buttons it shows, then in edit mode the fields' own
    // buttons that open a list or a dialog.
    void editor(QDialog &d, const WalkDialog &z)
    {
        auto *editor = dynamic_cast<TfFormUrEdit *>(&d);
        if (!editor) return;
        const QString kde = cz("Editor ") + z.trida + cz(" / ");
        const QList<QTabWidget *> stranky = editor->findChildren<QTabWidget *>();
        QSet<QAbstractButton *> prosla;
        QSet<const EditButton *> prosleTlacitkaPoli;
        const auto projit = [&]() {
            for (QAbstractButton *b : editor->findChildren<QAbstractButton *>()) {
                // Check boxes and radio buttons are the record's values; the
                // buttons inside a field are walked below by their kind.
                if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) continue;
                if (qobject_cast<QLineEdit *>(b->parentWidget())) continue;
                if (!b->isVisible() || prosla.contains(b)) continue;
                const QString t = (b->text().isEmpty() ? b->toolTip() : b->text()).remove(QLatin1Char('&'));
                if (t == cz("Zavřít") || t == cz("Uložit")) continue;
                const QString nazev = kde + (t.isEmpty() ? b->objectName() : t);
                if (!b->isEnabled()) {
                    nabidnuta(nazev, true, false, {});
                    continue;
                }
                prosla << b;
                nabidnuta(nazev, true, true, [b] { b->click(); }, editor);
                if (!d.isVisible()) return false;
            }
            const auto tlacitkaPole = [&](QLineEdit *pole, int pocet, const std::function<EditButton *(int)> &tlacitko) {
                if (!pole->isVisible() || !pole->isEnabled()) return true;
                for (int i = 0; i < pocet; ++i) {
                    EditButton *b = tlacitko(i);
                    if (prosleTlacitkaPoli.contains(b) || !b->Visible() || !b->Enabled()) continue;
                    // Drop-down arrows and spin buttons belong to the field.
                    if (b->Style() != EditButtonStyle::Ellipsis && b->Style() != EditButtonStyle::Glyph) continue;
                    prosleTlacitkaPoli << b;
                    nabidnuta(kde + pole->objectName() + cz(" …"), true, true, [b] { b->Click(); }, editor);
                    if (!d.isVisible()) return false;
                }
                return true;
            };
            // The fields' classes have no meta-object of their own: found as line edits.
            for (QLineEdit *edit : editor->findChildren<QLineEdit *>()) {
                if (auto *pole = dynamic_cast<DBEdit *>(edit);
                    pole && !tlacitkaPole(pole, pole->EditButtonCount(), [pole](int i) { return pole->GetEditButton(i); }))
                    return false;
                if (auto *pole = dynamic_cast<TCustomDBEls *>(edit);
                    pole && !tlacitkaPole(pole, pole->EditButtonCount(), [pole](int i) { return pole->EditButtonAt(i); }))
                    return false;
            }
            return true;
        };
        if (!projit()) return;
        // The fields' buttons work in edit mode, as the user switches it on.
        if (editor->SBEdit->isVisible() && editor->SBEdit->isEnabled() && !editor->SBEdit->isChecked()) {
            editor->SBEdit->click();
            QApplication::processEvents();
            if (!projit()) return;
        }
        for (QTabWidget *tabs : stranky)
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i) && tabs->isTabEnabled(i)) {
                    tabs->setCurrentIndex(i);
                    QApplication::processEvents();
                    if (!projit()) return;
                }
    }

    // The buttons on a list's page, and on its print page once "Tisk" shows
    // it; "Zpět na seznam" comes last. Buttons with a menu of their own and
    // the toolbar's (its actions are walked) are left out.
    void tlacitkaSeznamu(TfHlavniPvr &okno, int id, const QString &jmeno)
    {
        QSet<QString> prosla;
        for (;;) {
            IHostedSezn *seznam = okno.OpenSezn(id);
            ASSERT_NE(seznam, nullptr) << id;
            QWidget *panel = seznam->Panel1();
            QAbstractButton *dalsi = nullptr;
            QString nazev;
            for (QAbstractButton *b : panel->findChildren<QAbstractButton *>()) {
                if (!qobject_cast<QPushButton *>(b) && !dynamic_cast<TNavButton *>(b)) continue;
                const QString t = b->text().remove(QLatin1Char('&')).simplified();
                if (t.isEmpty() || t.startsWith(cz("Zavřít")) || !b->isVisibleTo(panel)) continue;
                const QString n = jmeno + cz(" / tl. ") + t;
                if (prosla.contains(n)) continue;
                if (!b->isEnabled()) {
                    prosla << n;
                    nabidnuta(n, true, false, {});
                    continue;
                }
                if (!dalsi || nazev.endsWith(cz("Zpět na seznam"))) {
                    dalsi = b;
                    nazev = n;
                }
            }
            if (!dalsi) return;
            prosla << nazev;
            nabidnuta(nazev, true, true, [dalsi] { dalsi->click(); }, seznam->Form());
        }
    }

    // The lists: the actions of their menus, toolbars and context menus, then their buttons.
    void seznamy(TfHlavniPvr &okno)
    {
        for (int id : {1, 2, 3, 4}) {
            IHostedSezn *seznam = okno.OpenSezn(id);
            ASSERT_NE(seznam, nullptr) << id;
            QPointer<TFormMX> form = seznam->Form();
            const QString jmeno = form->windowTitle();
            auto *zaznamy = dynamic_cast<TfFormUrSezn *>(form.data());
            ASSERT_NE(zaznamy, nullptr) << id;
            zjistitPodminky(jmeno + cz(" / "), zaznamy);
            QList<QAction *> akce;
            for (QAction *a : form->findChildren<QAction *>())
                if (!a->isSeparator() && !a->menu() && !a->text().isEmpty()) akce << a;
            for (QAction *a : akce) {
                if (!form) break;
                const QString nazev = jmeno + cz(" / ") + a->text().remove(QLatin1Char('&'));
                if (nazev.contains(cz("Zavřít"))) continue;
                oprava = a->text().remove(QLatin1Char('&')).startsWith(cz("Oprava"));
                nabidnuta(nazev, dosazitelna(a), a->isEnabled(), [a] { a->trigger(); }, form);
                oprava = false;
                // A list that closed itself is opened again for the next action.
                if (!form) {
                    seznam = okno.OpenSezn(id);
                    form = seznam ? seznam->Form() : nullptr;
                }
            }
            ASSERT_NO_FATAL_FAILURE(tlacitkaSeznamu(okno, id, jmeno));
        }
    }

    // The last item ends the program: with the "admin" switch without a
    // question, where the errors the walk raised on purpose offer the log;
    // a new user is asked, and the walk answers "Ukončit".
    void konec(TfHlavniPvr &okno, Beh beh)
    {
        const qsizetype pred = (*walk)->zaznamy.size();
        (*walk)->naDialog = [](QDialog &d, const WalkDialog &z) {
            if (!z.request.text.contains(cz("Ukončit program ?"))) return;
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->text() == cz("Ukončit")) b->click();
        };
        for (QAction *a : okno.mSystem->actions())
            if (a->text() == cz("Ukončit aplikace")) a->trigger();
        QApplication::processEvents();
        ASSERT_GT((*walk)->zaznamy.size(), pred);
        const WalkDialog &prvni = (*walk)->zaznamy[pred];
        if (beh == Beh::Admin)
            EXPECT_EQ(prvni.trida, cz("TfSendLog"));
        else
            EXPECT_TRUE(prvni.request.text.contains(cz("Ukončit program ?"))) << prvni.request.text.toStdString();
        EXPECT_FALSE(okno.isVisible()) << "the main window is still open";
    }

    // The whole walk, then what it must have seen.
    void projit(Beh beh)
    {
        ASSERT_EQ(IsAdminParam(), beh == Beh::Admin);
        zjistitPodminky();
        data();
        TfHlavniPvr &okno = otevritHlavniOkno();
        ASSERT_NO_FATAL_FAILURE(hlavniOkno(okno));
        ASSERT_NO_FATAL_FAILURE(seznamy(okno));

        // What the walk saw, for a failure's message.
        QStringList prubeh;
        for (const Krok &k : kroky) prubeh << popis(k);
        for (auto it = nalezene.cbegin(); it != nalezene.cend(); ++it)
            if (!it->dosazitelna || !it->povolena)
                prubeh << it.key() + (it->dosazitelna ? QStringLiteral(": disabled") : QStringLiteral(": hidden"));
        const std::string vypis = prubeh.join(QLatin1Char('\n')).toStdString();
        if (qEnvironmentVariableIsSet("PELVAR_WALK_LOG")) std::cout << vypis << std::endl;


        // Every step taken: expected, offered by its condition, and it did its work.
        QSet<QString> provedene;
        for (const Krok &k : kroky) {
            SCOPED_TRACE(popis(k).toStdString());
            provedene << k.nazev;
            const bool vyjimkaZamerne = k.nazev.contains(cz("exception"), Qt::CaseInsensitive);
            for (const WalkDialog &d : k.dialogy) {
                if (!vyjimkaZamerne) {
                    EXPECT_NE(d.request.kind, cz("ExceptDlg")) << d.request.text.toStdString();
                }
                for (const QString &z : Zastupne) EXPECT_FALSE(d.request.text.contains(z)) << d.request.text.toStdString();
            }
            const OcekavanyKrok *o = ocekavany(k.nazev);
            if (!o) {
                ADD_FAILURE() << "a step the walk does not expect: " << k.nazev.toStdString();
                continue;
            }
            if (const auto [ukazany, povoleny] = podminky.value(k.nazev); !ukazany || !povoleny) {
                ADD_FAILURE() << k.nazev.toStdString() << " was offered, although it is "
                              << (!ukazany ? "shown only " : "enabled only ") << podminka(!ukazany ? o->kdy : o->povolen);
                continue;
            }
            const QString chyba = splneno(k, o->co);
            EXPECT_TRUE(chyba.isEmpty()) << chyba.toStdString();
        }
        // Every expected step happened, or its condition says why not.
        for (const OcekavanyKrok &o : ocekavaneKroky()) {
            if (!podminky.contains(o.nazev)) {
                ADD_FAILURE() << "the walk never reached the list of " << o.nazev.toStdString();
                continue;
            }
            const auto [ukazany, povoleny] = podminky.value(o.nazev);
            const auto n = nalezene.constFind(o.nazev);
            const QString stav = n == nalezene.cend() ? QStringLiteral("not found")
                                 : !n->dosazitelna   ? QStringLiteral("hidden")
                                 : !n->povolena      ? QStringLiteral("disabled")
                                                     : QStringLiteral("offered");
            if (ukazany && !povoleny)
                EXPECT_EQ(stav, QStringLiteral("disabled"))
                    << o.nazev.toStdString() << " is enabled only " << podminka(o.povolen);
            else if (ukazany)
                EXPECT_TRUE(provedene.contains(o.nazev))
                    << "an expected step did not happen (" << stav.toStdString() << "): " << o.nazev.toStdString();
            else
                EXPECT_TRUE(stav == QStringLiteral("not found") || stav == QStringLiteral("hidden"))
                    << o.nazev.toStdString() << " is " << stav.toStdString() << ", although it is shown only "
                    << podminka(o.kdy);
        }
        // Nothing else is hidden or disabled without a condition the walk knows.
        for (auto it = nalezene.cbegin(); it != nalezene.cend(); ++it)
            if ((!it->dosazitelna || !it->povolena) && !ocekavany(it.key()))
                ADD_FAILURE() << it.key().toStdString() << " is " << (it->dosazitelna ? "disabled" : "hidden")
                              << " without a condition the walk knows";
        EXPECT_TRUE(mimoSluzbu.isEmpty()) << mimoSluzbu.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE((*walk)->odmitnuteZavreni.isEmpty())
            << "dialogs that Esc does not close: " << (*walk)->odmitnuteZavreni.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(logText().contains(cz("Assertion"))) << logText().toStdString();
        if (HasFailure()) std::cout << "What the walk saw:\n" << vypis << std::endl;

        konec(okno, beh);
    }
};

// A new user on a fresh installation: no "admin" switch, no password set;
// the administrator's tools stay hidden.
TEST_F(ProgramWalk, ANewUserOnAFreshInstallationReachesEveryStep)
{
    spustit();
    projit(Beh::NovyUzivatel);
}

// With the "admin" switch the administrator's tools are walked too, the
// manager password being the default one of a new installation.
TEST_F(ProgramWalk, WithTheAdminSwitchEveryStepAndTheAdministratorsTools)
{
    spustit({cz("admin")});
    projit(Beh::Admin);
}

} // namespace
