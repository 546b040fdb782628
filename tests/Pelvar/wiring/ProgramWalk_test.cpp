// A walk through the started program as a user would take it: every item of
// the main window's menus, every side button and register, every action of
// each list's toolbar and context menu and every button of the product's
// editors. Each must open its window or show its message; no assertion may
// fire, no placeholder text may show, and no action may be disabled unless
// the program disables it on purpose.

#include "ProgramFixture.h"
#include "WalkDialogs.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "HostedSezn.h"
#include "PvrSettingsFile.h"
#include "uFormMX.h"
#include "uFormUrEdit.h"
#include "uFormUrSezn.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uTabSpol.h"
#include "uToolBarMX.h"

#include <QAbstractButton>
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

// The actions of the parallel branch of this work (the column editor, the
// number series, the registered-classes list): not walked until it is joined.
const QStringList ParalelniVetev = {cz("Nastavení sloupců"), cz("ListClassDataSet"), cz("Číselné řady")};

struct Krok {
    QString nazev;
    QList<WalkDialog> dialogy;
    QStringList okna; // top-level windows it opened (class names)
    QStringList stranky; // list pages it opened
};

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
    // dialogs it asked, the windows and list pages it opened.
    Krok krok(const QString &nazev, const std::function<void()> &akce)
    {
        const qsizetype pred = (*walk)->zaznamy.size();
        const QList<QWidget *> okna = viditelnaOkna();
        const TEvidenceIdentifikace aktivni = hlavni->AktivniEvidence();
        RunGuarded(akce);
        QApplication::processEvents();
        Krok k{nazev, (*walk)->zaznamy.mid(pred), {}, {}};
        for (QWidget *w : viditelnaOkna())
            if (!okna.contains(w)) {
                k.okna << WalkDialogs::tridaOf(*w);
                w->close();
            }
        const TEvidenceIdentifikace nyni = hlavni->AktivniEvidence();
        if (nyni.IdEvidence != aktivni.IdEvidence || nyni.KodFiltruPodevidence != aktivni.KodFiltruPodevidence)
            k.stranky << QString::number(nyni.IdEvidence);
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
        for (const QString &s : k.stranky) p << QStringLiteral("stránka %1").arg(s);
        return k.nazev + QStringLiteral(":\n    ") + p.join(QStringLiteral("\n    "));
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

    void data()
    {
        ulozVyrobnu(cz("01"), voMesicni);
        ulozVyrobnu(cz("02"), voCtvrtletni);
        exec(cz("INSERT INTO Adr (Kod, nazev, TypAg, del) VALUES ('D1', 'Distributor a.s.', 2, False)"));
        auto vyroba = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), TabPvr()->GetPripojeni());
        vyroba->SetDefaultValues();
        vyroba->SetVariant(cz("KodVyrobny"), Variant(cz("02")));
        vyroba->SetVariant(cz("mesic"), Variant(1));
        vyroba->SetVariant(cz("rok"), Variant(2024));
        vyroba->Post();
        auto faktura = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), TabPvr()->GetPripojeni());
        faktura->SetDefaultValues();
        faktura->SetCislo(cz("2024/0001"));
        faktura->SetVariant(cz("KodVyrobny"), Variant(cz("01")));
        faktura->SetVariant(cz("mesic"), Variant(1));
        faktura->SetVariant(cz("rok"), Variant(2024));
        faktura->Post();
    }
};

TEST_F(ProgramWalk, EveryMenuItemButtonRegisterListActionAndEditorButtonDoesItsWork)
{
    spustit({cz("admin")});
    data();
    TfHlavniPvr &okno = otevritHlavniOkno();

    // --- The main window: menus, side buttons, registers ---
    QList<std::pair<QString, QAction *>> menu;
    for (QAction *a : okno.MainMenu1->actions())
        if (a->menu()) polozky(a->menu(), a->text().remove(QLatin1Char('&')), menu);
    QStringList zakazane;
    for (const auto &[nazev, akce] : menu) {
        if (nazev.endsWith(cz("Ukončit aplikace"))) continue; // last
        bool paralelni = false;
        for (const QString &p : ParalelniVetev) paralelni |= nazev.contains(p);
        if (paralelni) continue;
        if (!akce->isEnabled()) {
            zakazane << nazev;
            continue;
        }
        krok(nazev, [a = akce] { a->trigger(); });
    }
    for (QPushButton *b : okno.SideButtons) krok(cz("Boční tlačítko / ") + b->text(), [b] { b->click(); });
    krok(cz("Připomenutí fakturace"), [&okno] { okno.btnPripominkaFakturace->click(); });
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
        // The editors' buttons, walked whenever an editor opens from the list.
        (*walk)->naDialog = [this](QDialog &d, const WalkDialog &z) {
            auto *editor = dynamic_cast<TfFormUrEdit *>(&d);
            if (!editor || z.hloubka > 0) return;
            for (QAbstractButton *b : editor->findChildren<QAbstractButton *>()) {
                if (!b->isVisible() || b->text().isEmpty()) continue;
                const QString t = b->text().remove(QLatin1Char('&'));
                if (t == cz("Zavřít") || t == cz("Uložit")) continue;
                if (!b->isEnabled()) continue;
                krok(cz("Editor ") + z.trida + cz(" / ") + t, [b] { b->click(); });
                if (!d.isVisible()) return;
            }
        };
        QList<QAction *> akce;
        for (QAction *a : form->findChildren<QAction *>())
            if (!a->isSeparator() && !a->menu() && !a->text().isEmpty()) akce << a;
        for (QAction *a : akce) {
            if (!form) break;
            const QString nazev = jmeno + cz(" / ") + a->text().remove(QLatin1Char('&'));
            bool paralelni = false;
            for (const QString &p : ParalelniVetev) paralelni |= nazev.contains(p);
            if (paralelni || nazev.contains(cz("Zavřít"))) continue;
            if (!a->isVisible()) continue;
            if (!a->isEnabled()) {
                zakazane << nazev;
                continue;
            }
            krok(nazev, [a] { a->trigger(); });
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
        SCOPED_TRACE(k.nazev.toStdString());
        const bool vyjimkaZamerne = k.nazev.contains(cz("exception"), Qt::CaseInsensitive);
        for (const WalkDialog &d : k.dialogy) {
            if (!vyjimkaZamerne) EXPECT_NE(d.request.kind, cz("ExceptDlg")) << d.request.text.toStdString();
            for (const QString &z : Zastupne) EXPECT_FALSE(d.request.text.contains(z)) << d.request.text.toStdString();
        }
        EXPECT_FALSE(k.dialogy.isEmpty() && k.okna.isEmpty() && k.stranky.isEmpty()) << "nothing happened\n" << vypis;
    }
    EXPECT_TRUE(mimoSluzbu.isEmpty()) << mimoSluzbu.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(zakazane.isEmpty()) << zakazane.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(logText().contains(cz("Assertion"))) << logText().toStdString();

    // The last item ends the program through its question.
    const Krok &konec = krok(cz("Systém / Ukončit aplikace"), [&okno] {
        for (QAction *a : okno.mSystem->actions())
            if (a->text() == cz("Ukončit aplikace")) a->trigger();
    });
    ASSERT_FALSE(konec.dialogy.isEmpty());
    EXPECT_EQ(konec.dialogy.first().request.text, cz("Ukončit program ?"));
}

} // namespace
