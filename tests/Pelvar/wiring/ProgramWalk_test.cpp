// A walk through the started program as a user would take it: every item of
// the main window's menus, every side button and register, every action of
// each list's toolbar and context menu and every button of the product's
// editors. Each must open its window or show its message; no assertion may
// fire, no placeholder text may show, and no action may be disabled unless
// the program disables it on purpose.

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
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uTabSpol.h"
#include "uToolBarMX.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QSet>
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
#include <set>

namespace {

// Texts that stand for a feature the program does not have.
const QStringList Zastupne = {cz("zatím není k dispozici"), cz("není v této instalaci k dispozici"),
                              cz("Není nastaven formulář")};

// Actions the program disables on purpose, with the condition.
const QMap<QString, QString> Zakazane = {
    {cz("Zrušit filtr"), cz("enabled only while a filter other than the default one is applied")},
};

// What a step must show: a window of the class whose title or text holds
// the fragment; "stav", a change of the list's or editor's own state (marks,
// current row, a toggled action); "stránka", the register's page in front;
// "odkaz", an address handed to the desktop.
struct Ocekavano {
    const char *trida;
    const char *text = nullptr;
};

// By the step's whole name first, else by its last part (the action).
const QMap<QString, Ocekavano> &ocekavani()
{
    static const QMap<QString, Ocekavano> tabulka = {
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
        {cz("Admin / Exception"), {"TfExceptDlgUr"}},
        {cz("Admin / Threaded exception"), {"TfExceptDlgUr"}},
        {cz("Admin / Self test"), {"TUserDlgForm", "Self test výrobny proběhl bez chyby."}},
        {cz("Admin / Aktivní záznamy"), {"TFormMX", "TabUr.AktivniZaznamy"}},
        {cz("Admin / SendLog"), {"TfSendLog"}},
        {cz("Admin / Pruvodce"), {"TfPrvniSpusteni"}},
        {cz("Admin / ListClassDataSet"), {"TfListClassDataset", "UrClassDataSets"}},
        {cz("Admin / Uživatelé"), {"TfInputValueMX", "Kontrola přístupu"}},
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
        // The lists' actions.
        {cz("Výpis sloupců"), {"QDialog", "Info"}},
        {cz("Výpis FieldDefsMX"), {"QDialog", "Info"}},
        {cz("Označit aktuální položku"), {"stav"}},
        {cz("Označit vše"), {"stav"}},
        {cz("Zrušit označení"), {"stav"}},
        {cz("Prohodit označení"), {"stav"}},
        {cz("Vyhledat"), {"TfInputValueFind", "Vyhledávání"}},
        {cz("Vyhledat od pozice"), {"TfInputValueFind", "Vyhledávání"}},
        {cz("Označit dle filtru"), {"TfCisSpecialFiltr"}},
        {cz("Výběr filtru"), {"TfCisSpecialFiltr"}},
        {cz("Tisk seznamu"), {"TUserDlgForm", "Tisk seznamu"}},
        {cz("Měsíčního výkazu"), {"TfInputValueMX", "Měsíční výkaz"}},
        {cz("Měsíční výkaz \"leden\""), {"TfInputValueMX", "Měsíční výkaz"}},
        {cz("Čtvrtletní výkaz"), {"TfObdobi"}},
        {cz("Export seznamu"), {"TfInputPanelMX", "Tisk"}},
        {cz("Změnit pořadí sloupců"), {"TUserDlgForm", "Pořadí sloupců změníte"}},
        {cz("Třídění"), {"TSeznSortDialog"}},
        {cz("Zobrazit detaily"), {"stav"}},
        {cz("Nastavení sloupců"), {"TfColumnsUrEdit"}},
        {cz("Vydané faktury / Nová položka"), {"TfZapisVyuctovani"}},
        {cz("Vydané faktury / Kopie položky"), {"TfZapisVyuctovani"}},
        {cz("Výroba / Nová položka"), {"TfZapisVyuctovani"}},
        {cz("Výroba / Kopie položky"), {"TfZapisVyuctovani"}},
        {cz("Distributoři / Nová položka"), {"TfDistributorEdit"}},
        {cz("Distributoři / Kopie položky"), {"TfDistributorEdit"}},
        {cz("Výrobny / Nová položka"), {"TfVyrobnaEdit"}},
        {cz("Výrobny / Kopie položky"), {"TfVyrobnaEdit"}},
        {cz("Vydané faktury / Oprava"), {"TfFakVydEdit"}},
        {cz("Výroba / Oprava"), {"TfVyrobaEdit"}},
        {cz("Distributoři / Oprava"), {"TfDistributorEdit"}},
        {cz("Výrobny / Oprava"), {"TfVyrobnaEdit"}},
        {cz("Hromadná oprava"), {"TfInputValueMX", "Vyberte pole pro hromadnou opravu"}},
        {cz("Smazání-storno"), {"TUserDlgForm", "Mazání záznamů"}},
        // The editors' buttons.
        {cz("Opravit údaje"), {"stav"}},
        {cz("Textová poznámka"), {"TfdbRtfEdit", "Textová poznámka"}},
        {cz("Protokol změn"), {"TfLog", "Protokol změn"}},
        // The invoice of the walk has no distributor: the print says so and shows the invoice.
        {cz("Editor TfFakVydEdit / Tisk"), {"ReportPreviewWindow"}},
        {cz("Zaznam data"), {"TfInputValueMX", "Kontrola přístupu"}},
        {cz("elsVyrobna …"), {"TfVyrobnaSezn"}},
        {cz("editCislo …"), {"TfCisRadaSezn", "Číselná řada"}},
        {cz("elsDistributor …"), {"TfDistributorSezn"}},
        {cz("icAdr …"), {"TfDistributorSezn"}},
        // The production of the walk belongs to no invoice.
        {cz("editFak …"), {"TUserDlgForm", "Fakturu nelze přidělit dodatečně."}},
        {cz("Email …"), {"odkaz", "mailto:info@distributor.cz"}},
        {cz("URL …"), {"odkaz", "www.distributor.cz"}},
        {cz("VykupniCena …"), {"TfInputValueMX", "Zjistit výkupní cenu"}},
        {cz("Předešlá výroba"), {"TfInputPanelMX", "Kumulované hodnoty výrobny"}},
    };
    return tabulka;
}

struct Krok {
    QString nazev;
    QList<WalkDialog> dialogy;
    QStringList okna;   // top-level windows it opened (class names)
    int evidence = 0;   // the register in front afterwards
    bool zmenaStavu = false;
    QStringList odkazy; // addresses handed to the desktop
};

// The state a step may change without opening anything: the marks and the
// current row of a list, and the captions and check marks of its actions
// and buttons.
QString stavOkna(const QWidget *okno)
{
    if (!okno) return {};
    QStringList s;
    if (const auto *seznam = dynamic_cast<const TfFormUrSeznBase *>(okno))
        s << QString::number(seznam->SelCount()) << QString::number(seznam->AdoMd()->RecNo());
    for (const QAction *a : okno->findChildren<QAction *>()) s << a->text() + QString::number(a->isChecked());
    for (const QAbstractButton *b : okno->findChildren<QAbstractButton *>())
        if (b->isCheckable()) s << b->text() + QString::number(b->isChecked());
    return s.join(QLatin1Char('|'));
}

struct ProgramWalk : ProgramFixture {
    std::unique_ptr<ScopedWalkDialogs> walk;
    QList<Krok> kroky;
    QStringList mimoSluzbu; // modal windows that bypassed the dialog service
    QTimer hlidac;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Nothing may reach the maker's servers: the addresses point to a closed local port.
        WritePvrSettings({{"WebServer", cz("http://127.0.0.1:9")}, {"WebServis", cz("http://127.0.0.1:9")}});
        walk = std::make_unique<ScopedWalkDialogs>();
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
    Krok krok(const QString &nazev, const std::function<void()> &akce, const QWidget *okno = nullptr)
    {
        const qsizetype pred = (*walk)->zaznamy.size();
        const QList<QWidget *> okna = viditelnaOkna();
        const QPointer<const QWidget> sledovane(okno);
        const QString stav = stavOkna(okno);
        const qsizetype odkazuPred = odkazy.size();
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
        QApplication::processEvents();
        kroky << k;
        return k;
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
        return k.nazev + QStringLiteral(":\n    ") + p.join(QStringLiteral("\n    "));
    }

    // Whether the step showed what the table expects of it; the failure's text otherwise.
    static QString splneno(const Krok &k)
    {
        const QMap<QString, Ocekavano> &tabulka = ocekavani();
        const QString akce = k.nazev.section(QStringLiteral(" / "), -1);
        const auto it = tabulka.contains(k.nazev) ? tabulka.find(k.nazev) : tabulka.find(akce);
        if (it == tabulka.end()) return QStringLiteral("no expectation for this step");
        const QString trida = QString::fromUtf8(it->trida);
        const QString text = it->text ? QString::fromUtf8(it->text) : QString();
        if (trida == QStringLiteral("stav")) return k.zmenaStavu ? QString() : QStringLiteral("the state did not change");
        if (trida == cz("odkaz"))
            return k.odkazy.join(QLatin1Char(' ')).contains(text) ? QString() : QStringLiteral("%1 not opened").arg(text);
        if (trida == cz("stránka"))
            return QString::number(k.evidence) == text ? QString() : QStringLiteral("register %1 not in front").arg(text);
        for (const WalkDialog &d : k.dialogy)
            if (d.trida == trida && (text.isEmpty() || d.request.title.contains(text) || d.request.text.contains(text)))
                return {};
        if (text.isEmpty() && k.okna.contains(trida)) return {};
        return QStringLiteral("expected %1 \"%2\"").arg(trida, text);
    }

    // The leaves of a menu, with their paths.
    static void polozky(QMenu *menu, const QString &cesta, QList<std::pair<QString, QAction *>> &out)
    {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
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

    void data()
    {
        ulozVyrobnu(cz("01"), voMesicni);
        ulozVyrobnu(cz("02"), voCtvrtletni);
        // Two rows in every list, so that marking all differs from marking one.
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
        // With a manager password "Zaznam data" asks for it.
        TabSpol()->NastavMngrHeslo(cz("tajne"));
    }
};

TEST_F(ProgramWalk, EveryMenuItemButtonRegisterListActionAndEditorButtonDoesItsWork)
{
    spustit({cz("admin")});
    data();
    TfHlavniPvr &okno = otevritHlavniOkno();
    QStringList zakazane;
    const auto zakazana = [&zakazane](const QString &nazev) {
        if (!Zakazane.contains(nazev.section(QStringLiteral(" / "), -1))) zakazane << nazev;
    };

    // --- The main window: menus, side buttons, registers ---
    QList<std::pair<QString, QAction *>> menu;
    for (QAction *a : okno.MainMenu1->actions())
        if (a->menu()) polozky(a->menu(), a->text().remove(QLatin1Char('&')), menu);
    for (const auto &[nazev, akce] : menu) {
        if (nazev.endsWith(cz("Ukončit aplikace"))) continue; // the end comes last
        if (!akce->isEnabled()) {
            zakazana(nazev);
            continue;
        }
        krok(nazev, [a = akce] { a->trigger(); });
    }
    for (QPushButton *b : okno.SideButtons) krok(cz("Boční tlačítko / ") + b->text(), [b] { b->click(); });
    krok(cz("Připomenutí fakturace"), [&okno] { okno.btnPripominkaFakturace->click(); });
    okno.OpenSezn(4); // so that every register's click brings its own page to the front
    for (QTreeWidgetItemIterator it(okno.jvStrom); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (!item->parent()) continue; // a group
        krok(cz("Evidence / ") + item->text(0), [&okno, item] { okno.OpenEvidence(item); });
    }

    // --- The lists: their toolbars and context menus ---
    for (int id : {1, 2, 3, 4}) {
        IHostedSezn *seznam = okno.OpenSezn(id);
        ASSERT_NE(seznam, nullptr) << id;
        QPointer<TFormMX> form = seznam->Form();
        const QString jmeno = form->windowTitle();
        // The editors' buttons, walked in the editor of the list's current
        // record ("Oprava"); a new record's editor has the same buttons.
        bool oprava = false;
        (*walk)->naDialog = [this, &oprava](QDialog &d, const WalkDialog &z) {
            auto *editor = dynamic_cast<TfFormUrEdit *>(&d);
            if (!editor || z.hloubka > 0 || !oprava) return;
            // Each page of the editor in turn, with the buttons it shows.
            QList<QTabWidget *> stranky = editor->findChildren<QTabWidget *>();
            QSet<QAbstractButton *> prosla;
            QSet<const EditButton *> prosleTlacitkaPoli;
            const auto projit = [&]() {
                for (QAbstractButton *b : editor->findChildren<QAbstractButton *>()) {
                    // Check boxes and radio buttons are the record's values; the
                    // buttons inside a field are walked below by their kind.
                    if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) continue;
                    if (qobject_cast<QLineEdit *>(b->parentWidget())) continue;
                    if (!b->isVisible() || !b->isEnabled() || prosla.contains(b)) continue;
                    prosla << b;
                    const QString t = (b->text().isEmpty() ? b->toolTip() : b->text()).remove(QLatin1Char('&'));
                    if (t == cz("Zavřít") || t == cz("Uložit")) continue;
                    krok(cz("Editor ") + z.trida + cz(" / ") + (t.isEmpty() ? b->objectName() : t), [b] { b->click(); },
                         editor);
                    if (!d.isVisible()) return false;
                }
                // The fields' own buttons that open a list or a dialog (an
                // ellipsis or a picture); drop-down arrows and spin buttons
                // belong to the field.
                const auto tlacitkaPole = [&](QLineEdit *pole, int pocet, const std::function<EditButton *(int)> &tlacitko) {
                    if (!pole->isVisible() || !pole->isEnabled()) return true;
                    for (int i = 0; i < pocet; ++i) {
                        EditButton *b = tlacitko(i);
                        if (prosleTlacitkaPoli.contains(b) || !b->Visible() || !b->Enabled()) continue;
                        if (b->Style() != EditButtonStyle::Ellipsis && b->Style() != EditButtonStyle::Glyph) continue;
                        prosleTlacitkaPoli << b;
                        krok(cz("Editor ") + z.trida + cz(" / ") + pole->objectName() + cz(" …"), [b] { b->Click(); },
                             editor);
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
        };
        QList<QAction *> akce;
        for (QAction *a : form->findChildren<QAction *>())
            if (!a->isSeparator() && !a->menu() && !a->text().isEmpty()) akce << a;
        for (QAction *a : akce) {
            if (!form) break;
            const QString nazev = jmeno + cz(" / ") + a->text().remove(QLatin1Char('&'));
            if (nazev.contains(cz("Zavřít"))) continue;
            if (!dosazitelna(a)) continue;
            if (!a->isEnabled()) {
                zakazana(nazev);
                continue;
            }
            oprava = a->text().remove(QLatin1Char('&')).startsWith(cz("Oprava"));
            krok(nazev, [a] { a->trigger(); }, form);
            oprava = false;
            // A list that closed itself is opened again for the next action.
            if (!form) {
                seznam = okno.OpenSezn(id);
                form = seznam ? seznam->Form() : nullptr;
            }
        }
        (*walk)->naDialog = nullptr;
    }

    // What the walk saw, for a failure's message.
    QStringList prubeh;
    for (const Krok &k : kroky) prubeh << popis(k);
    const std::string vypis = prubeh.join(QLatin1Char('\n')).toStdString();
    if (qEnvironmentVariableIsSet("PELVAR_WALK_LOG")) std::cout << vypis << std::endl;

    for (const Krok &k : kroky) {
        SCOPED_TRACE(popis(k).toStdString());
        const bool vyjimkaZamerne = k.nazev.contains(cz("exception"), Qt::CaseInsensitive);
        for (const WalkDialog &d : k.dialogy) {
            if (!vyjimkaZamerne) {
                EXPECT_NE(d.request.kind, cz("ExceptDlg")) << d.request.text.toStdString();
            }
            for (const QString &z : Zastupne) EXPECT_FALSE(d.request.text.contains(z)) << d.request.text.toStdString();
        }
        const QString chyba = splneno(k);
        EXPECT_TRUE(chyba.isEmpty()) << chyba.toStdString();
    }
    EXPECT_TRUE(mimoSluzbu.isEmpty()) << mimoSluzbu.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(zakazane.isEmpty()) << zakazane.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(logText().contains(cz("Assertion"))) << logText().toStdString();

    // The last item ends the program: with the "admin" switch there is no
    // question, and the errors the walk raised on purpose offer the log.
    const qsizetype pred = (*walk)->zaznamy.size();
    for (QAction *a : okno.mSystem->actions())
        if (a->text() == cz("Ukončit aplikace")) a->trigger();
    QApplication::processEvents();
    ASSERT_GT((*walk)->zaznamy.size(), pred);
    EXPECT_EQ((*walk)->zaznamy[pred].trida, cz("TfSendLog"));
    EXPECT_FALSE(okno.isVisible()) << "the main window is still open";
}

} // namespace
