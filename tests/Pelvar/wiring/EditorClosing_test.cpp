// Every editor of the program as its user opens it (a list's "OPRAVIT", the
// administrator's users list, the producer's settings), a value changed and
// the editor closed: Esc, the close box and "Zavřít" all ask whether to save.
// "Ano" stores the change, "Ne" drops it, "Storno" keeps the editor open with
// what was typed. Judged by the database.

#include "ProgramFixture.h"

#include "DataSet.h"
#include "EvidencePvr.h"
#include "Field.h"
#include "HostedSezn.h"
#include "uCisUziv.h"
#include "uCisZaznam.h"
#include "uDBNavigatorMX.h"
#include "uFormUrEdit.h"
#include "uFormUrSezn.h"
#include "uInputValueMX.h"
#include "uNasPvr.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uUkonceniVyroby.h"
#include "uUrSpolClass.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString IcEditoru = QStringLiteral("12345678");

// Typed a character at a time, Czech letters too (QTest's key clicks take ASCII only).
void napsat(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// How the user closes the window.
enum class Zavreni { Esc, KrizekOkna, Zavrit };

struct EditorClosing : ProgramFixture {
    void SetUp() override
    {
        ProgramFixture::SetUp();
        spustit({QStringLiteral("admin")});
        data();
        otevritHlavniOkno();
    }

    // A distributor, a plant with its production and an invoice.
    void data()
    {
        exec(QStringLiteral("INSERT INTO Adr (Kod, nazev, ic, kMesto, TypAg, del) "
                            "VALUES ('1', 'Distributor a.s.', '%1', 'Brno', 2, False)")
                 .arg(IcEditoru));
        PvrModul()->mdAdrDistributor->SetActive(false);
        PvrModul()->mdAdrDistributor->SetActive(true);
        for (const auto &[kod, obdobi] : {std::pair{QStringLiteral("01"), voMesicni},
                                          std::pair{QStringLiteral("02"), voCtvrtletni}}) {
            auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), TabPvr()->GetPripojeni());
            v->SetDefaultValues();
            v->SetCislo(kod);
            v->SetStringValue(TVyrobna::iNazev, cz("Výrobna ") + kod);
            v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, obdobi);
            v->SetVariant(QStringLiteral("DruhOZE"), Variant(1));
            v->SetVariant(QStringLiteral("TarifniSazba"), Variant(1));
            v->SetVariant(QStringLiteral("AdresaVyrobny"), Variant(cz("Dolní 1")));
            v->SetVariant(QStringLiteral("icAdr"), Variant(IcEditoru));
            v->Post();
            PvrModul()->mdVyrobny->RefreshRecord(QStringLiteral("id=%1").arg(v->Id()));
        }
        // Entered by hand only for a plant not billed monthly.
        auto p = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), TabPvr()->GetPripojeni());
        p->SetDefaultValues();
        p->SetVariant(QStringLiteral("KodVyrobny"), Variant(QStringLiteral("02")));
        p->SetVariant(QStringLiteral("mesic"), Variant(1));
        p->SetVariant(QStringLiteral("rok"), Variant(2024));
        p->SetVariant(QStringLiteral("Vyroba"), Variant(1000));
        p->SetVariant(QStringLiteral("Dodavka"), Variant(900));
        p->Post();
        auto f = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), TabPvr()->GetPripojeni());
        f->SetDefaultValues();
        f->SetCislo(QStringLiteral("2024/0001"));
        f->SetVariant(QStringLiteral("KodVyrobny"), Variant(QStringLiteral("01")));
        f->SetVariant(QStringLiteral("icAdr"), Variant(IcEditoru));
        f->SetVariant(QStringLiteral("mesic"), Variant(1));
        f->SetVariant(QStringLiteral("rok"), Variant(2024));
        f->SetVariant(QStringLiteral("KS"), Variant(QStringLiteral("0308")));
        f->SetVariant(QStringLiteral("dSplat"), Variant::fromDateTime(EncodeDate(2024, 2, 15)));
        f->Post();
    }

    void odpovedi(const QList<ScriptedAnswer> &a)
    {
        for (const ScriptedAnswer &x : a) dialogs->push(x);
    }
    QString hodnota(const QString &sql) { return VarToStr(SelectFirstValue(sql, TabPvr()->GetPripojeni().dbServer)); }
    // A field's value in the settings row as stored: a line of the names and
    // a line of the values, tab-separated (a yes/no one as "1" or "0").
    QString nastaveniPole(const QString &pole)
    {
        const QString data = hodnota(QStringLiteral("SELECT Data FROM Cis WHERE Data LIKE '%firma_nazev%'"));
        const QStringList radky = data.split(QRegularExpression(QStringLiteral("\\r?\\n")));
        const qsizetype i = radky.value(1).split(u'\t').indexOf(pole);
        const QStringList hodnoty = radky.value(2).split(u'\t');
        return i >= 0 && i < hodnoty.size() ? hodnoty[i] : data.left(300);
    }
    // The settings row as stored: the text when it holds it (no other value has it).
    QString nastaveni(const QString &text)
    {
        const QString data = hodnota(QStringLiteral("SELECT Data FROM Cis WHERE Data LIKE '%firma_nazev%'"));
        return data.contains(text) ? text : data.left(300);
    }

    // The list's row with the value, opened with "OPRAVIT" as a user clicks it.
    void opravit(int evidence, const QString &pole, const QString &hodnota)
    {
        auto *sezn = dynamic_cast<TfFormUrSezn *>(hlavni->OpenSezn(evidence)->Form());
        ASSERT_NE(sezn, nullptr);
        ASSERT_TRUE(sezn->AdoMd()->Locate(pole, Variant(hodnota))) << hodnota.toStdString();
        QTest::mouseClick(sezn->DBNavigatorV1->Button(nbEdit), Qt::LeftButton);
    }

    // Admin → Uživatelé: the manager password, then the user's row edited
    // in the list, which is closed once the editor is.
    void uzivatel(const QList<ScriptedAnswer> &vEditoru)
    {
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto &heslo = dynamic_cast<TfInputValueMX &>(d);
            for (int i = 0; i < heslo.Count(); ++i)
                if (auto *e = qobject_cast<QLineEdit *>(heslo.Item(i)->wc)) e->setText(QStringLiteral("pvr"));
            heslo.btnOK()->click();
        }));
        dialogs->push(ScriptedAnswer::Do([vEditoru, this](QDialog &d) {
            auto &cis = dynamic_cast<TfCisUziv &>(d);
            ASSERT_TRUE(cis.DataSetCis()->Locate(QStringLiteral("Zkratka"), Variant(UrAktualniKodUziv())));
            for (const ScriptedAnswer &a : vEditoru) dialogs->push(a);
            QTest::mouseClick(cis.DBNavigatorV1->Button(nbEdit), Qt::LeftButton);
            d.close();
        }));
        hlavni->mUzivatele->trigger();
    }

    static QPushButton *tlacitkoZavrit(QDialog &okno)
    {
        for (QPushButton *b : okno.findChildren<QPushButton *>())
            if (b->isVisible() && b->text() == cz("Zavřít")) return b;
        ADD_FAILURE() << "no Zavřít";
        return nullptr;
    }
    // Closes the window as the user does.
    static void zavrit(QDialog &okno, Zavreni jak, QPushButton *zavrit)
    {
        switch (jak) {
        case Zavreni::Esc:
            // The window active again after a question, its focus where it was.
            okno.activateWindow();
            QApplication::processEvents();
            QTest::keyClick(okno.focusWidget() ? okno.focusWidget() : &okno, Qt::Key_Escape);
            break;
        case Zavreni::KrizekOkna: okno.windowHandle()->close(); break;
        case Zavreni::Zavrit: QTest::mouseClick(zavrit, Qt::LeftButton); break;
        }
        QApplication::processEvents();
    }
};

struct Editor {
    const char *nazev;
    // Opens the editor through the program: the first answer acts in it,
    // the others answer its questions.
    std::function<void(EditorClosing &, const QList<ScriptedAnswer> &)> otevrit;
    const char *pole; // the edit changed
    QString novy;     // the text typed there
    QString otazka;   // what closing with the change asks
    // The value stored, read from the database.
    std::function<QString(EditorClosing &)> ulozeno;
    // What a save shows besides (the check's warnings, the window after it).
    QList<ScriptedAnswer> poUlozeni = {};
};

QList<Editor> editory()
{
    const QString ulozitZaznam = cz("Uložit záznam?");
    return {
        {"TfVyrobnaEdit",
         [](EditorClosing &t, const QList<ScriptedAnswer> &a) {
             t.odpovedi(a);
             t.opravit(evVyrobny, QStringLiteral("Kod"), QStringLiteral("01"));
         },
         "AdresaVyrobny", cz("Horní 2"), ulozitZaznam,
         [](EditorClosing &t) { return t.hodnota(QStringLiteral("SELECT AdresaVyrobny FROM Vyrobny WHERE Kod = '01'")); }},
        {"TfDistributorEdit",
         [](EditorClosing &t, const QList<ScriptedAnswer> &a) {
             t.odpovedi(a);
             t.opravit(evDistributori, QStringLiteral("ic"), IcEditoru);
         },
         "kMesto", cz("Ostrava"), ulozitZaznam,
         [](EditorClosing &t) { return t.hodnota(QStringLiteral("SELECT kMesto FROM Adr WHERE ic = '%1'").arg(IcEditoru)); }},
        {"TfVyrobaEdit",
         [](EditorClosing &t, const QList<ScriptedAnswer> &a) {
             t.odpovedi(a);
             t.opravit(evVyroba, QStringLiteral("KodVyrobny"), QStringLiteral("02"));
         },
         "editVyroba", QStringLiteral("1234"), ulozitZaznam,
         [](EditorClosing &t) {
             return t.hodnota(QStringLiteral("SELECT Vyroba FROM %1 WHERE KodVyrobny = '02'")
                                  .arg(TVyrobaClass::Instance().GetTableName()));
         },
         {ScriptedAnswer::Do([](QDialog &d) { dynamic_cast<TfUkonceniVyroby &>(d).btnZavrit->click(); })}},
        {"TfFakVydEdit",
         [](EditorClosing &t, const QList<ScriptedAnswer> &a) {
             t.odpovedi(a);
             t.opravit(evFakVyd, QStringLiteral("cislo"), QStringLiteral("2024/0001"));
         },
         "editKS", QStringLiteral("0558"), ulozitZaznam,
         [](EditorClosing &t) {
             return t.hodnota(QStringLiteral("SELECT KS FROM %1 WHERE cislo = '2024/0001'")
                                  .arg(TFakVydClass::Instance().GetTableName()));
         },
         {ScriptedAnswer::Press(0)}}, // an invoice without a delivery: saved all the same
        {"TfUzivEdit", [](EditorClosing &t, const QList<ScriptedAnswer> &a) { t.uzivatel(a); }, "Jmeno", cz("Jana Nová"),
         ulozitZaznam,
         [](EditorClosing &) {
             const TUzivUrClass &uziv = TUzivUrClass::Instance();
             return VarToStr(SelectFirstValue(QStringLiteral("SELECT Jmeno FROM %1 WHERE Zkratka = %2")
                                                  .arg(uziv.GetTableName(), QuotedStr(UrAktualniKodUziv())),
                                              uziv.DefaultPripojeni().dbServer));
         }},
        {"TfNasPvr",
         [](EditorClosing &t, const QList<ScriptedAnswer> &a) {
             t.odpovedi(a);
             for (QPushButton *b : t.hlavni->SideButtons)
                 if (b->text() == cz("Nastavení výrobce")) b->click();
         },
         "editNazevVyrobce", cz("Solární Týn s.r.o."), cz("Uložit provedené změny ?"),
         [](EditorClosing &t) { return t.nastaveni(cz("Solární Týn s.r.o.")); }},
        // Another page of the settings, reached through the menu.
        {"TfNasPvr, Nastavení fakturace",
         [](EditorClosing &t, const QList<ScriptedAnswer> &a) {
             t.odpovedi(a);
             for (QAction *m : t.hlavni->mNastaveni->actions())
                 if (m->text() == cz("Nastavení fakturace")) m->trigger();
         },
         "NazevBanky", cz("Česká spořitelna"), cz("Uložit provedené změny ?"),
         [](EditorClosing &t) { return t.nastaveni(cz("Česká spořitelna")); }},
        {"TfNasPvr, Nastavení zápisu vyúčtování",
         [](EditorClosing &t, const QList<ScriptedAnswer> &a) {
             t.odpovedi(a);
             for (QAction *m : t.hlavni->mNastaveni->actions())
                 if (m->text() == cz("Nastavení zápisu vyúčtování")) m->trigger();
         },
         "ZapisVyuc_DotazTechSpotreba", QStringLiteral("1"), cz("Uložit provedené změny ?"),
         [](EditorClosing &t) { return t.nastaveniPole(QStringLiteral("ZapisVyuc_DotazTechSpotreba")); }},
    };
}

// Each editor with a change, closed by Esc and answered "Storno", "Ne" and
// "Ano"; after "Storno" the editor is still open with the typed text and is
// closed once more, by its close box or "Zavřít", answered so too.
TEST_F(EditorClosing, EveryWayOfClosingAnEditorWithAChangeAsksWhetherToSave)
{
    enum { Ano, Ne, Storno };
    struct Kolo {
        const char *nazev;
        Zavreni jak;
        int odpoved;
        Zavreni potom; // after "Storno"
        int potomOdpoved;
    };
    const Kolo kola[] = {
        {"Esc: Storno, the close box: Ne", Zavreni::Esc, Storno, Zavreni::KrizekOkna, Ne},
        {"Esc: Ne", Zavreni::Esc, Ne, {}, {}},
        {"Zavřít: Storno, Esc: Ano", Zavreni::Zavrit, Storno, Zavreni::Esc, Ano},
    };
    for (const Editor &e : editory()) {
        const QString puvodni = e.ulozeno(*this);
        ASSERT_NE(puvodni, e.novy) << e.nazev;
        for (const Kolo &k : kola) {
            SCOPED_TRACE(std::string(e.nazev) + ", " + k.nazev);
            const bool podruhe = k.odpoved == Storno;
            const bool ulozit = (podruhe ? k.potomOdpoved : k.odpoved) == Ano;
            const qsizetype dotazu = dialogs->requests().size();
            bool otevreno = false, poOtazceOtevreno = false, naKonciOtevreno = true;
            QString poOtazceText;
            QList<ScriptedAnswer> odpovedi{ScriptedAnswer::Do([&](QDialog &d) {
                otevreno = true;
                d.activateWindow();
                QApplication::processEvents();
                // A text typed over, or a check box ticked ("1") with the mouse.
                auto *edit = d.findChild<QLineEdit *>(QString::fromLatin1(e.pole));
                auto *zaskrtnuti = d.findChild<QAbstractButton *>(QString::fromLatin1(e.pole));
                ASSERT_TRUE(edit || zaskrtnuti) << e.pole;
                if (edit) {
                    QTest::mouseClick(edit, Qt::LeftButton);
                    edit->selectAll();
                    napsat(edit, e.novy);
                    QTest::keyClick(edit, Qt::Key_Tab);
                } else {
                    ASSERT_FALSE(zaskrtnuti->isChecked());
                    QTest::mouseClick(zaskrtnuti, Qt::LeftButton, {}, QPoint(8, zaskrtnuti->height() / 2));
                    QTest::keyClick(zaskrtnuti, Qt::Key_Tab);
                }
                const auto zobrazeno = [edit, zaskrtnuti] {
                    return edit ? edit->text() : zaskrtnuti->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
                };
                const QPointer<QDialog> okno(&d);
                zavrit(d, k.jak, tlacitkoZavrit(d));
                poOtazceOtevreno = naKonciOtevreno = okno && d.isVisible();
                if (!poOtazceOtevreno) return;
                poOtazceText = zobrazeno();
                if (podruhe) zavrit(d, k.potom, tlacitkoZavrit(d));
                naKonciOtevreno = okno && d.isVisible();
            })};
            odpovedi << ScriptedAnswer::Press(k.odpoved);
            if (podruhe) odpovedi << ScriptedAnswer::Press(k.potomOdpoved);
            if (ulozit) odpovedi << e.poUlozeni;
            e.otevrit(*this, odpovedi);
            ASSERT_TRUE(dialogs->allAnswered()) << otazky();
            EXPECT_TRUE(otevreno);
            QStringList otazky;
            for (const DialogRequest &r : dialogs->requests().mid(dotazu))
                if (r.text.contains(u'?')) otazky << r.text;
            EXPECT_EQ(otazky, QStringList(podruhe ? 2 : 1, e.otazka)) << this->otazky();
            EXPECT_EQ(poOtazceOtevreno, podruhe);
            EXPECT_FALSE(naKonciOtevreno);
            // Kept open with what was typed (a number shown with its thousands separated).
            if (podruhe) {
                EXPECT_EQ(poOtazceText.remove(QChar(0x00A0)).remove(u' '), QString(e.novy).remove(u' '));
            }
            EXPECT_EQ(e.ulozeno(*this), ulozit ? e.novy : puvodni);
        }
    }
}

} // namespace
