// The product's editors as the program opens them (a list's "OPRAVIT", the
// administrator's users list), put into browse mode as a user puts them
// ("Opravit údaje" up). Every control of the record is then tried with the
// mouse and the keys a user has: typing, deleting and pasting, its edit
// buttons, its drop-down, the list of a lookup, a click on a check box, a
// grid's cells, a button of the record's page. The record stays as it was,
// "Uložit" stays off and no picker or drop-down opens. And a new plant's
// first save leaves its editor in edit mode, as its button then shows.

#include "ProgramFixture.h"
#include "Screenshot.h"
#include "WalkDialogs.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSet.h"
#include "DataSource.h"
#include "EditButton.h"
#include "EvidencePvr.h"
#include "Field.h"
#include "HostedSezn.h"
#include "uCisUziv.h"
#include "uCisZaznam.h"
#include "uDBEls.h"
#include "uDBGridMX.h"
#include "uDBNavigatorMX.h"
#include "uDBRadioButton.h"
#include "uFakVydEdit.h"
#include "uFormUrEdit.h"
#include "uFormUrSezn.h"
#include "uInputPanelMX.h"
#include "uInputValueMX.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uVyrobnaEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

const QString IcDistributora = QStringLiteral("12345678");

// What the datasets hold, every row and field.
QStringList obsah(const QSet<DataSet *> &datasets)
{
    QStringList out;
    for (DataSet *ds : datasets) {
        if (!ds || !ds->Active()) continue;
        for (int row = 0; row < ds->RecordCount(); ++row) {
            QStringList hodnoty;
            for (const auto &f : ds->GetFields()) hodnoty << f->FieldName() + u'=' + VarToStr(ds->RowValue(row, f.get()));
            out << hodnoty.join(u';');
        }
    }
    out.sort();
    return out;
}

// The datasets of the controls bound in a window.
QSet<DataSet *> datasetyOvladacu(QWidget &okno)
{
    QSet<DataSet *> out;
    const auto pridat = [&out](DataSource *s) {
        if (s && s->GetDataSet()) out.insert(s->GetDataSet());
    };
    for (QWidget *w : okno.findChildren<QWidget *>()) {
        if (w->window() != okno.window()) continue;
        if (auto *fc = dynamic_cast<DBFieldControl *>(w)) pridat(fc->GetDataSource());
        else if (auto *els = dynamic_cast<TCustomDBEls *>(w)) pridat(els->GetDataSource());
        else if (auto *g = dynamic_cast<DBGrid *>(w)) pridat(g->GetDataSource());
    }
    return out;
}

// The button QLineEdit shows for an edit button.
QToolButton *ukazaneTlacitko(QLineEdit *edit, const EditButton *b)
{
    for (QToolButton *t : edit->findChildren<QToolButton *>())
        if (t->defaultAction() == b->Action(true) || t->defaultAction() == b->Action(false)) return t;
    return nullptr;
}

// Brings a control's pages to the front as a user clicks their tabs;
// whether it shows then (a page whose tab is hidden is out of reach).
bool ukazat(QWidget *w)
{
    for (QWidget *p = w; p && p->parentWidget(); p = p->parentWidget()) {
        auto *tabs = qobject_cast<QTabWidget *>(p->parentWidget()->parentWidget());
        const int i = tabs ? tabs->indexOf(p) : -1;
        if (i < 0) continue;
        if (!tabs->isTabVisible(i)) return false;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
    }
    QApplication::processEvents();
    return w->isVisible();
}

void kolecko(QWidget *w, int smer)
{
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, 120 * smer), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// A line edit of the record that is no part of another control.
bool samostatnaRadka(QWidget *w)
{
    if (!qobject_cast<QLineEdit *>(w) || dynamic_cast<DBFieldControl *>(w) || dynamic_cast<TCustomDBEls *>(w))
        return false;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QLineEdit *>(p) || qobject_cast<QComboBox *>(p) || dynamic_cast<DBGrid *>(p)) return false;
    return true;
}

struct EditorBrowseMode : ProgramFixture {
    std::unique_ptr<ScopedWalkDialogs> walk;
    // What the test does in the editor opened next.
    std::function<void(TfFormUrEdit &)> vEditoru;
    // The user's row the users list edits.
    QString zkratkaUzivatele;
    // While an editor's controls are tried: what opened, changed or dropped down.
    bool zkousi = false;
    QStringList chyby;
    QStringList vyzkousene;
    QString zkousenyOvladac;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        walk = std::make_unique<ScopedWalkDialogs>();
        (*walk)->naDialog = [this](QDialog &d, const WalkDialog &z) { dialog(d, z); };
    }
    void TearDown() override
    {
        walk.reset();
        ProgramFixture::TearDown();
    }

    void dialog(QDialog &d, const WalkDialog &z)
    {
        if (auto *heslo = dynamic_cast<TfInputValueMX *>(&d); heslo && z.request.title == cz("Kontrola přístupu")) {
            // The manager password of a new installation.
            for (int i = 0; i < heslo->Count(); ++i)
                if (auto *edit = qobject_cast<QLineEdit *>(heslo->Item(i)->wc)) edit->setText(cz("pvr"));
            heslo->btnOK()->click();
            return;
        }
        if (zkousi) {
            // The plant's previous values: a panel of the record's own edits, tried as well.
            if (auto *panel = dynamic_cast<TfInputPanelMX *>(&d)) {
                zkusitOvladace(*panel, *panel);
                return;
            }
            chyby << zkousenyOvladac + cz(": opened ") + z.trida + u' ' + z.request.title + u' ' + z.request.text.left(80);
            return;
        }
        if (auto *cis = dynamic_cast<TfCisUziv *>(&d)) {
            DataSet *uzivatele = cis->DataSetCis();
            ASSERT_TRUE(uzivatele->Locate(QStringLiteral("Zkratka"), Variant(zkratkaUzivatele)));
            QTest::mouseClick(cis->DBNavigatorV1->Button(nbEdit), Qt::LeftButton);
            return;
        }
        if (auto *f = dynamic_cast<TfFormUrEdit *>(&d); f && vEditoru) std::exchange(vEditoru, {})(*f);
    }

    // The list's row with the value, opened with "OPRAVIT" as a user clicks it.
    void opravit(int evidence, const QString &pole, const QString &hodnota)
    {
        auto *sezn = dynamic_cast<TfFormUrSezn *>(hlavni->OpenSezn(evidence)->Form());
        ASSERT_NE(sezn, nullptr);
        ASSERT_TRUE(sezn->AdoMd()->Locate(pole, Variant(hodnota))) << hodnota.toStdString();
        TNavButton *oprava = sezn->DBNavigatorV1->Button(nbEdit);
        ASSERT_TRUE(oprava->isVisible() && oprava->isEnabled());
        QTest::mouseClick(oprava, Qt::LeftButton);
    }

    // Every control of the record in the window tried as a user would;
    // after each, nothing of the form's record may differ, "Uložit" is off
    // and nothing dropped down.
    void zkusitOvladace(QWidget &oblast, QWidget &okno, TfFormUrEdit *formular = nullptr)
    {
        const QSet<DataSet *> datasety = datasetyOvladacu(formular ? static_cast<QWidget &>(*formular) : okno);
        const QStringList pred = obsah(datasety);
        QList<QPointer<QWidget>> ovladace;
        for (QWidget *w : oblast.findChildren<QWidget *>())
            if (w->window() == okno.window()) ovladace << w;
        for (const QPointer<QWidget> &w : ovladace) {
            if (!w || !zkusit(w, true) || !ukazat(w)) continue;
            const QString jmeno = w->objectName();
            zkousenyOvladac = jmeno;
            zkusit(w, false);
            vyzkousene << jmeno;
            if (obsah(datasety) != pred) chyby << jmeno + cz(": the record changed");
            if (formular && formular->btnSave->isEnabled()) chyby << jmeno + cz(": \"Uložit\" enabled");
        }
    }

    // After each click or key: whatever dropped down is noted and closed.
    void po()
    {
        QApplication::processEvents();
        if (QWidget *popup = QApplication::activePopupWidget()) {
            chyby << zkousenyOvladac + cz(": dropped down ") + WalkDialogs::tridaOf(*popup);
            popup->close();
            QApplication::processEvents();
        }
    }
    void klik(QWidget *w, QPoint pos = {})
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, pos);
        po();
    }
    void stisky(QWidget *w, const QList<std::pair<int, Qt::KeyboardModifiers>> &keys)
    {
        for (const auto &[key, modifiers] : keys) {
            if (!w) return;
            QTest::keyClick(w, static_cast<Qt::Key>(key), modifiers);
            po();
        }
    }
    // An edit's buttons: shown off, and clicked all the same.
    void tlacitka(QLineEdit *edit, const QList<EditButton *> &buttons)
    {
        for (EditButton *b : buttons) {
            if (!b->Visible()) continue;
            for (bool horni : {true, false}) {
                QToolButton *t = nullptr;
                for (QToolButton *kandidat : edit->findChildren<QToolButton *>())
                    if (kandidat->defaultAction() == b->Action(horni)) t = kandidat;
                if (!t) continue;
                if (t->isEnabled()) chyby << zkousenyOvladac + cz(": a button shown enabled");
                klik(t);
            }
        }
    }

    // One control tried (or with jenTrida only recognised); false when it is none of the record's.
    bool zkusit(QWidget *w, bool jenTrida)
    {
        if (jenTrida)
            return dynamic_cast<TCustomDBEls *>(w) || dynamic_cast<DBFieldControl *>(w) || dynamic_cast<DBGrid *>(w) ||
                   samostatnaRadka(w) || qobject_cast<QListWidget *>(w) || qobject_cast<QPushButton *>(w);
        QApplication::clipboard()->setText(QStringLiteral("123"));
        if (auto *els = dynamic_cast<TCustomDBEls *>(w)) {
            klik(els, QPoint(8, els->height() / 2));
            stisky(els, {{Qt::Key_F4, {}}, {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Down, {}}, {Qt::Key_Up, {}},
                         {Qt::Key_1, {}}, {Qt::Key_A, {}}, {Qt::Key_Space, {}}, {Qt::Key_Delete, {}},
                         {Qt::Key_Backspace, {}}, {Qt::Key_V, Qt::ControlModifier}});
            kolecko(els, 1);
            po();
            QList<EditButton *> buttons{els->Button()};
            for (int i = 0; i < els->EditButtonCount(); ++i) buttons << els->EditButtonAt(i);
            tlacitka(els, buttons);
        } else if (auto *e = dynamic_cast<DBEdit *>(w)) {
            klik(e);
            stisky(e, {{Qt::Key_7, {}}, {Qt::Key_K, {}}, {Qt::Key_Backspace, {}}, {Qt::Key_Delete, {}},
                       {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                       {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Space, {}}});
            QList<EditButton *> buttons;
            for (int i = 0; i < e->EditButtonCount(); ++i) buttons << e->GetEditButton(i);
            tlacitka(e, buttons);
        } else if (auto *m = dynamic_cast<DBMemo *>(w)) {
            klik(m->viewport());
            stisky(m, {{Qt::Key_X, {}}, {Qt::Key_Return, {}}, {Qt::Key_Backspace, {}}, {Qt::Key_Delete, {}},
                       {Qt::Key_V, Qt::ControlModifier}});
        } else if (auto *cb = dynamic_cast<DBComboBox *>(w)) {
            klik(cb);
            stisky(cb, {{Qt::Key_Down, {}}, {Qt::Key_Up, {}}, {Qt::Key_End, {}}, {Qt::Key_A, {}},
                        {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Space, {}}});
            kolecko(cb, -1);
            po();
        } else if (dynamic_cast<DBCheckBox *>(w) || dynamic_cast<TDBRadioButton *>(w)) {
            klik(w, QPoint(6, w->height() / 2));
            stisky(w, {{Qt::Key_Space, {}}});
        } else if (auto *g = dynamic_cast<DBGrid *>(w)) {
            if (!g->model() || g->model()->rowCount() == 0) return true;
            for (int c = 0; c < g->ColumnCount(); ++c) {
                if (!g->Column(c)->Visible()) continue;
                const QRect cell = g->visualRect(g->model()->index(0, c));
                klik(g->viewport(), cell.center());
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
                po();
                if (g->Editor()) chyby << zkousenyOvladac + cz(": a cell editor opened");
                stisky(g->Editor() ? g->Editor() : g, {{Qt::Key_9, {}}, {Qt::Key_Return, {}}});
                stisky(g, {{Qt::Key_F2, {}}, {Qt::Key_8, {}}, {Qt::Key_Delete, {}}, {Qt::Key_Insert, {}},
                           {Qt::Key_Delete, Qt::ControlModifier}, {Qt::Key_Down, {}}, {Qt::Key_Down, {}}});
            }
        } else if (samostatnaRadka(w)) {
            klik(w);
            stisky(w, {{Qt::Key_7, {}}, {Qt::Key_V, Qt::ControlModifier}});
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            if (list->count() == 0) return true;
            const QRect item = list->visualItemRect(list->item(0));
            klik(list->viewport(), QPoint(item.left() + 8, item.center().y()));
            stisky(list, {{Qt::Key_Space, {}}});
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            klik(b);
        } else {
            return false;
        }
        return true;
    }

    // The editor's "Opravit údaje" clicked up, then its record's controls tried.
    void prochazet(TfFormUrEdit &f, const QStringList &musiZkusit)
    {
        f.activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(f.EditMode()) << "OPRAVIT opens for editing";
        ASSERT_TRUE(f.SBEdit->isChecked());
        QTest::mouseClick(f.SBEdit, Qt::LeftButton);
        ASSERT_FALSE(f.EditMode());
        ASSERT_FALSE(f.SBEdit->isChecked());
        ASSERT_FALSE(f.btnSave->isEnabled());
        SaveScreenshot(f, QStringLiteral("Prohlizeni_") + f.ClassName());
        const qsizetype dialogu = (*walk)->zaznamy.size();
        chyby.clear();
        vyzkousene.clear();
        zkousi = true;
        zkusitOvladace(*f.PanelPozadi, f, &f);
        zkousi = false;
        EXPECT_TRUE(chyby.isEmpty()) << f.ClassName().toStdString() << ":\n"
                                     << chyby.join(QLatin1Char('\n')).toStdString();
        for (const QString &jmeno : musiZkusit)
            EXPECT_TRUE(vyzkousene.contains(jmeno)) << f.ClassName().toStdString() << " " << jmeno.toStdString();
        EXPECT_FALSE(f.DataChanged());
        EXPECT_FALSE(f.btnSave->isEnabled());
        EXPECT_FALSE(f.SBEdit->isChecked());
        EXPECT_EQ(f.Master()->State(), dsBrowse);
        for (const WalkDialog &z : (*walk)->zaznamy.mid(dialogu))
            EXPECT_TRUE(z.trida == QStringLiteral("TfInputPanelMX")) << "opened " << z.trida.toStdString();
    }

    // What a new installation's operator has entered: a distributor, a
    // plant billed monthly with its production, a plant billed quarterly
    // with two months under a cumulative invoice, and invoices of the three
    // kinds (monthly, cumulative, text).
    void data()
    {
        exec(QStringLiteral("INSERT INTO Adr (Kod, nazev, ic, TypAg, del) VALUES ('1', 'Distributor a.s.', '%1', 2, False)")
                 .arg(IcDistributora));
        PvrModul()->mdAdrDistributor->SetActive(false);
        PvrModul()->mdAdrDistributor->SetActive(true);
        for (const auto &[kod, obdobi] : {std::pair{cz("01"), voMesicni}, std::pair{cz("02"), voCtvrtletni}}) {
            auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), TabPvr()->GetPripojeni());
            v->SetDefaultValues();
            v->SetCislo(kod);
            v->SetStringValue(TVyrobna::iNazev, cz("Výrobna ") + kod);
            v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, obdobi);
            v->SetVariant(QStringLiteral("DruhOZE"), Variant(1));
            v->SetVariant(QStringLiteral("TarifniSazba"), Variant(1));
            v->SetVariant(QStringLiteral("icAdr"), Variant(IcDistributora));
            v->Post();
            PvrModul()->mdVyrobny->RefreshRecord(QStringLiteral("id=%1").arg(v->Id()));
        }
        const auto vyroba = [](const QString &kod, int mesic, const QString &cFak) {
            auto v = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), TabPvr()->GetPripojeni());
            v->SetDefaultValues();
            v->SetVariant(QStringLiteral("KodVyrobny"), Variant(kod));
            v->SetVariant(QStringLiteral("mesic"), Variant(mesic));
            v->SetVariant(QStringLiteral("rok"), Variant(2024));
            v->SetVariant(QStringLiteral("Vyroba"), Variant(1000 * mesic));
            v->SetVariant(QStringLiteral("Dodavka"), Variant(900 * mesic));
            if (!cFak.isEmpty()) v->SetVariant(QStringLiteral("cFak"), Variant(cFak));
            v->Post();
        };
        vyroba(cz("01"), 1, QString());
        vyroba(cz("02"), 1, cz("2024/0002"));
        vyroba(cz("02"), 2, cz("2024/0002"));
        const auto faktura = [](const QString &cislo, const QString &kod, const QString &text) {
            auto f = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), TabPvr()->GetPripojeni());
            f->SetDefaultValues();
            f->SetCislo(cislo);
            f->SetVariant(QStringLiteral("KodVyrobny"), Variant(kod));
            f->SetVariant(QStringLiteral("icAdr"), Variant(IcDistributora));
            f->SetVariant(QStringLiteral("mesic"), Variant(1));
            f->SetVariant(QStringLiteral("rok"), Variant(2024));
            if (!text.isEmpty()) f->SetVariant(QStringLiteral("TextFak"), Variant(text));
            f->Post();
        };
        faktura(cz("2024/0001"), cz("01"), QString());
        faktura(cz("2024/0002"), cz("02"), QString());
        faktura(cz("2024/0003"), cz("02"), cz("Za služby"));
    }
};

// Each editor of the product opened for editing as the program opens it,
// switched to browse mode with "Opravit údaje", and every control of its
// record tried: nothing changes, nothing opens, "Uložit" stays off. The
// controls named are those a user meets first: the lookups with their "…"
// and arrows, the price's drop-down, dates, check boxes, the memo and grid.
TEST_F(EditorBrowseMode, NoControlOfAnEditorBrowsingItsRecordChangesIt)
{
    spustit({cz("admin")});
    data();
    otevritHlavniOkno();
    zkratkaUzivatele = UrAktualniKodUziv();
    struct Editor {
        const char *nazev;
        std::function<void(EditorBrowseMode &)> otevrit;
        QStringList musiZkusit;
    };
    const QList<Editor> editory = {
        {"TfVyrobnaEdit", [](EditorBrowseMode &t) { t.opravit(evVyrobny, cz("Kod"), cz("01")); },
         {cz("icAdr"), cz("VykupniCena"), cz("ZelenyBonus"), cz("dPripojeni"), cz("DruhOZE"), cz("Nazev"),
          cz("btnPredeslaVyroba"), cz("Kumul_rok")}},
        {"TfDistributorEdit", [](EditorBrowseMode &t) { t.opravit(evDistributori, cz("ic"), IcDistributora); },
         {cz("Email"), cz("URL"), cz("splatnost"), cz("sMesto")}},
        {"TfVyrobaEdit", [](EditorBrowseMode &t) { t.opravit(evVyroba, cz("KodVyrobny"), cz("01")); },
         {cz("elsVyrobna"), cz("editFak"), cz("elsMesic"), cz("editRok"), cz("editVyroba")}},
        {"TfFakVydEdit měsíční", [](EditorBrowseMode &t) { t.opravit(evFakVyd, cz("cislo"), cz("2024/0001")); },
         {cz("elsVyrobna"), cz("elsDistributor"), cz("editCislo"), cz("editdVystav"), cz("elsMesic"),
          cz("cbZelenyBonus"), cz("editVykupni")}},
        {"TfFakVydEdit kumulovaná", [](EditorBrowseMode &t) { t.opravit(evFakVyd, cz("cislo"), cz("2024/0002")); },
         {cz("gridVyroba")}},
        {"TfFakVydEdit textová", [](EditorBrowseMode &t) { t.opravit(evFakVyd, cz("cislo"), cz("2024/0003")); },
         {cz("memoText")}},
        {"TfUzivEdit", [](EditorBrowseMode &t) { t.hlavni->mUzivatele->trigger(); },
         {cz("Jmeno"), cz("del"), cz("editHeslo"), cz("lbPrava")}},
    };
    for (const Editor &e : editory) {
        SCOPED_TRACE(e.nazev);
        bool otevren = false;
        vEditoru = [&](TfFormUrEdit &f) {
            otevren = true;
            prochazet(f, e.musiZkusit);
        };
        e.otevrit(*this);
        QApplication::processEvents();
        EXPECT_TRUE(otevren) << e.nazev;
        vEditoru = {};
    }
}

// A new plant saved with "Uložit" (the "admin" switch keeps the editor
// open) stays in edit mode, and "Opravit údaje" shows it: its fields take
// changes, which light "Uložit". Switched to browse mode afterwards, the
// distributor's "…" and arrow open nothing and the fields take nothing.
TEST_F(EditorBrowseMode, ANewPlantsFirstSaveLeavesItsEditorInTheEditModeItsButtonShows)
{
    spustit({cz("admin")});
    data();
    otevritHlavniOkno();
    bool otevren = false;
    vEditoru = [&](TfFormUrEdit &editor) {
        otevren = true;
        auto &f = dynamic_cast<TfVyrobnaEdit &>(editor);
        f.activateWindow();
        QApplication::processEvents();
        EXPECT_TRUE(f.EditMode());
        EXPECT_TRUE(f.SBEdit->isChecked()) << "a new record opens in edit mode, and its button shows it";
        auto *nazev = f.findChild<QLineEdit *>(QStringLiteral("Nazev"));
        ASSERT_NE(nazev, nullptr);
        QTest::mouseClick(nazev, Qt::LeftButton);
        QTest::keyClicks(nazev, cz("Louka"));
        QTest::keyClick(nazev, Qt::Key_Tab);
        // The distributor from the lookup's list, with the keys.
        f.elsAdr->setFocus();
        QTest::keyClick(f.elsAdr, Qt::Key_F4);
        ASSERT_TRUE(f.elsAdr->ListVisible());
        QTest::keyClick(f.elsAdr->DataList(), Qt::Key_Return);
        QTest::keyClick(f.elsAdr, Qt::Key_Tab);
        ASSERT_EQ(f.mdVyrobna.FieldByName(QStringLiteral("icAdr"))->AsString(), IcDistributora);
        ASSERT_TRUE(f.btnSave->isEnabled());
        QTest::mouseClick(f.btnSave, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_GT(f.ID(), 0) << "saved";
        ASSERT_TRUE(f.isVisible()) << "the \"admin\" switch keeps the editor open";

        EXPECT_TRUE(f.EditMode());
        EXPECT_TRUE(f.SBEdit->isChecked()) << "still in edit mode after the first save";
        EXPECT_FALSE(f.btnSave->isEnabled());
        EXPECT_FALSE(nazev->isReadOnly());
        EXPECT_TRUE(f.elsAdr->EditButtonAt(0)->Enabled());
        QTest::mouseClick(nazev, Qt::LeftButton);
        QTest::keyClick(nazev, Qt::Key_End);
        QTest::keyClicks(nazev, cz(" 2"));
        QTest::keyClick(nazev, Qt::Key_Tab);
        EXPECT_TRUE(f.btnSave->isEnabled()) << "a change in edit mode";
        QTest::mouseClick(f.btnSave, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(f.mdVyrobna.FieldByName(QStringLiteral("Nazev"))->AsString(), cz("Louka 2"));

        // Browsing now: what shows read-only is so.
        QTest::mouseClick(f.SBEdit, Qt::LeftButton);
        ASSERT_FALSE(f.EditMode());
        const qsizetype dialogu = (*walk)->zaznamy.size();
        EXPECT_TRUE(nazev->isReadOnly());
        for (EditButton *b : {f.elsAdr->Button(), f.elsAdr->EditButtonAt(0)}) {
            EXPECT_FALSE(b->Enabled());
            QTest::mouseClick(ukazaneTlacitko(f.elsAdr, b), Qt::LeftButton);
        }
        QTest::mouseClick(f.elsAdr, Qt::LeftButton, {}, QPoint(8, f.elsAdr->height() / 2));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ((*walk)->zaznamy.size(), dialogu) << "no picker";
        QTest::mouseClick(nazev, Qt::LeftButton);
        QTest::keyClicks(nazev, cz("x"));
        QTest::keyClick(nazev, Qt::Key_Tab);
        EXPECT_EQ(f.mdVyrobna.FieldByName(QStringLiteral("Nazev"))->AsString(), cz("Louka 2"));
        EXPECT_FALSE(f.btnSave->isEnabled());
    };
    auto *sezn = dynamic_cast<TfFormUrSezn *>(hlavni->OpenSezn(evVyrobny)->Form());
    ASSERT_NE(sezn, nullptr);
    QTest::mouseClick(sezn->DBNavigatorV1->Button(nbInsert), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(otevren);
    EXPECT_EQ(VarToStr(SelectFirstValue(QStringLiteral("SELECT Nazev FROM Vyrobny WHERE Kod = '03'"),
                                        TabPvr()->GetPripojeni().dbServer)),
              cz("Louka 2"));
}

} // namespace
