// No text is cut without a word: every edit window of the started program
// takes no more text into a control than the control's field holds, and a
// longer text that reaches a save anyway (from code, an import) is refused
// with a message naming the field, with nothing stored changed.

#include "ProgramFixture.h"

#include "DBComboBox.h"
#include "DBEdit.h"
#include "DBMemo.h"
#include "DataSet.h"
#include "Exception.h"
#include "Field.h"
#include "FieldTypes.h"
#include "HostedSezn.h"
#include "StrUtilsMX.h"
#include "uCisRadaEdit.h"
#include "uCisRadaSezn.h"
#include "uCisUziv.h"
#include "uDBEditCisRada.h"
#include "uDBNavigatorMX.h"
#include "uDistributorEdit.h"
#include "uFakVydEdit.h"
#include "uFormUrSezn.h"
#include "uInputValueMX.h"
#include "uNasPvr.h"
#include "uUzivEdit.h"
#include "uVyrobaEdit.h"
#include "uVyrobnaEdit.h"
#include "EditButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// QLineEdit's own limit, where the field sets none.
constexpr int BezLimitu = 32767;

struct TextLimits : ProgramFixture {
    // What each window's bound text controls take against their fields:
    // "control (field): takes N, the field holds M" for a control that
    // differs; the count of the controls checked per window.
    QStringList rozdily;
    QMap<QString, int> zkontrolovano;

    void zkontrolovat(QWidget &okno, const QString &jmeno)
    {
        int pocet = 0;
        for (QWidget *w : okno.findChildren<QWidget *>()) {
            auto *pole = dynamic_cast<DBFieldControl *>(w);
            if (!pole || !pole->Field()) continue;
            const Field &f = *pole->Field();
            // A text field holds its size; a memo or a field of another type has no limit of its own.
            const int drzi = IsStringFieldType(f.DataType()) && f.Size() > 0 ? f.Size() : BezLimitu;
            int bere = 0;
            if (auto *edit = dynamic_cast<DBEdit *>(w)) {
                bere = edit->maxLength();
            } else if (auto *combo = dynamic_cast<DBComboBox *>(w); combo && combo->lineEdit()) {
                bere = combo->lineEdit()->maxLength();
            } else if (auto *memo = dynamic_cast<DBMemo *>(w)) {
                bere = memo->MaxLength() > 0 ? memo->MaxLength() : BezLimitu;
            } else {
                continue; // check boxes, lists of choices: no typed text
            }
            ++pocet;
            if (bere != drzi)
                rozdily << QStringLiteral("%1 / %2 (%3): takes %4, the field holds %5")
                               .arg(jmeno, w->objectName(), f.FieldName())
                               .arg(bere)
                               .arg(drzi);
        }
        zkontrolovano[jmeno] += pocet;
    }

    // Plants billed monthly and quarterly, a distributor, a production
    // month of the quarterly one and an invoice of the monthly one, as the
    // program's own records store them.
    void data()
    {
        ulozVyrobnu(cz("01"), voMesicni);
        ulozVyrobnu(cz("02"), voCtvrtletni);
        exec(cz("INSERT INTO Adr (Kod, nazev, TypAg, IC, del) VALUES ('D1', 'Distributor a.s.', 2, '27232433', False)"));
        auto vyroba = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), TabPvr()->GetPripojeni());
        vyroba->SetDefaultValues();
        vyroba->SetVariant(cz("KodVyrobny"), Variant(cz("02")));
        vyroba->SetVariant(cz("mesic"), Variant(1));
        vyroba->SetVariant(cz("rok"), Variant(2024));
        vyroba->Post();
        auto faktura = CreatePvrZaznam<TFakVyd>(TFakVydClass::Instance(), TabPvr()->GetPripojeni());
        faktura->SetDefaultValues();
        faktura->SetCislo(QStringLiteral("2024/0001"));
        faktura->SetVariant(cz("KodVyrobny"), Variant(cz("01")));
        faktura->SetVariant(cz("mesic"), Variant(1));
        faktura->SetVariant(cz("rok"), Variant(2024));
        faktura->Post();
    }

    // The editor a register's "OPRAVIT" opens, checked on every page and closed unsaved.
    void editorRegistru(int evidence, const std::function<void(TfFormUrEdit &)> &uvnitr = {})
    {
        auto *seznam = dynamic_cast<TfFormUrSezn *>(hlavni->OpenSezn(evidence)->Form());
        ASSERT_NE(seznam, nullptr) << evidence;
        ASSERT_FALSE(seznam->AdoMd()->IsEmpty()) << evidence;
        dialogs->push(ScriptedAnswer::Do([this, uvnitr](QDialog &d) {
            auto &editor = dynamic_cast<TfFormUrEdit &>(d);
            zkontrolovat(editor, editor.ClassName());
            if (uvnitr) uvnitr(editor);
            editor.SetPriUzavreniNeukladat(true);
            d.reject();
        }));
        seznam->DBNavigatorV1->Button(nbEdit)->click();
        EXPECT_TRUE(dialogs->allAnswered()) << otazky();
    }
};

TEST_F(TextLimits, EveryEditWindowsTextControlsStopAtTheirFieldsSize)
{
    spustit({cz("admin")});
    data();
    otevritHlavniOkno();

    // The registers' editors: invoice, production, distributor, plant; from
    // the invoice's number the number series and a new series' editor.
    editorRegistru(1, [this](TfFormUrEdit &editor) {
        auto &faktura = dynamic_cast<TfFakVydEdit &>(editor);
        dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
            auto &rady = dynamic_cast<TfCisRadaSezn &>(d);
            dialogs->push(ScriptedAnswer::Do([this](QDialog &e) {
                zkontrolovat(e, QStringLiteral("TfCisRadaEdit"));
                e.reject();
            }));
            rady.DBNavigatorV1->Button(nbInsert)->click();
            d.reject();
        }));
        faktura.editCislo->GetEditButton(0)->Click();
    });
    editorRegistru(2);
    editorRegistru(3);
    editorRegistru(4);

    // The users' editor, from the administrator's list of users.
    dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &heslo = dynamic_cast<TfInputValueMX &>(d);
        qobject_cast<QLineEdit *>(heslo.Item(0)->wc)->setText(cz("pvr"));
        heslo.btnOK()->click();
    }));
    dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
        auto &uzivatele = dynamic_cast<TfCisUziv &>(d);
        dialogs->push(ScriptedAnswer::Do([this](QDialog &e) {
            zkontrolovat(e, QStringLiteral("TfUzivEdit"));
            dynamic_cast<TfFormUrEdit &>(e).SetPriUzavreniNeukladat(true);
            e.reject();
        }));
        uzivatele.DBNavigatorV1->Button(nbInsert)->click();
        d.reject();
    }));
    for (QAction *a : hlavni->MainMenu1->actions())
        if (a->menu())
            for (QAction *p : a->menu()->actions())
                if (p->text().remove(QLatin1Char('&')) == cz("Uživatelé")) p->trigger();
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();

    // The product's settings, every page.
    std::unique_ptr<TfNasPvr> nastaveni(TfNasPvr::OpenNasPvr(0, false));
    ASSERT_NE(nastaveni, nullptr);
    zkontrolovat(*nastaveni, QStringLiteral("TfNasPvr"));

    EXPECT_TRUE(rozdily.isEmpty()) << rozdily.join(QLatin1Char('\n')).toStdString();
    for (const char *okno : {"TfFakVydEdit", "TfVyrobaEdit", "TfDistributorEdit", "TfVyrobnaEdit", "TfCisRadaEdit",
                             "TfUzivEdit", "TfNasPvr"})
        EXPECT_GT(zkontrolovano.value(QString::fromLatin1(okno)), 0) << okno << " was not reached";
}

// The distributor's town of invoicing ("Fakturační adresa" → "Město", 50
// characters) in the distributor's editor and in the record saved from code.
TEST_F(TextLimits, ALongerTextIsRefusedWithTheFieldsNameNeverCut)
{
    spustit();
    data();
    otevritHlavniOkno();
    const QString mesto50 = QString(50, QLatin1Char('m'));
    const QString mesto51 = mesto50 + QLatin1Char('x');
    const auto ulozene = [this] {
        return SelectFirstValue(cz("SELECT sMesto FROM Adr WHERE Kod = 'D1'"), TabPvr()->GetPripojeni().dbServer)
            .toString();
    };

    editorRegistru(3, [&](TfFormUrEdit &editor) {
        auto &f = dynamic_cast<TfDistributorEdit &>(editor);
        if (!f.SBEdit->isChecked()) f.SBEdit->click();
        auto *edit = dynamic_cast<DBEdit *>(f.findChild<QLineEdit *>(QStringLiteral("sMesto")));
        ASSERT_NE(edit, nullptr);
        f.show();
        edit->setFocus();

        // Typed: the edit stops at the field's size.
        QTest::keyClicks(edit, mesto51);
        EXPECT_EQ(edit->text(), mesto50);

        // Pasted: a text that would not fit is refused whole, with a word why.
        edit->clear();
        QApplication::clipboard()->setText(mesto51);
        dialogs->push(ScriptedAnswer::Press(0));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(dialogs->requests().last().text,
                  cz("Vkládaný text se do pole \"Město\" nevejde: text by měl 51 znaků, pole pojme nejvýše 50 znaků."));
        EXPECT_TRUE(edit->text().isEmpty());

        // Written by code into the form's record: refused, the field keeps its value.
        Field *pole = f.mdDistributor.FieldByName(QStringLiteral("sMesto"));
        const QString predtim = pole->AsString();
        f.mdDistributor.Edit();
        try {
            pole->SetAsString(mesto51);
            ADD_FAILURE() << "a text longer than its field was taken";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), cz("Text v poli \"Město\" má 51 znaků, pole pojme nejvýše 50 znaků."));
        }
        EXPECT_EQ(pole->AsString(), predtim);
        f.mdDistributor.Cancel();
    });

    // Saved from code (an import): refused with the field's name, nothing stored changed.
    auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), TabPvr()->GetPripojeni());
    d->Load(VarToIntDef(SelectFirstValue(cz("SELECT Id FROM Adr WHERE Kod = 'D1'"), TabPvr()->GetPripojeni().dbServer), 0));
    d->SetVariant(cz("sMesto"), Variant(mesto51));
    d->SetVariant(cz("nazev"), Variant(cz("Jiný název")));
    try {
        d->Post();
        ADD_FAILURE() << "a text longer than its column was saved";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(cz("Text v poli \"Město\" má 51 znaků, pole pojme nejvýše 50 znaků.")))
            << e.message().toStdString();
    }
    EXPECT_EQ(SelectFirstValue(cz("SELECT nazev FROM Adr WHERE Kod = 'D1'"), TabPvr()->GetPripojeni().dbServer).toString(),
              cz("Distributor a.s."));
    EXPECT_TRUE(ulozene().isEmpty());
}

// A text stored longer than its field (written by another program, or
// before the field was narrowed) is neither refused nor cut when its record
// opens: the editor holds it whole, and a save of another change leaves it
// as it is stored.
TEST_F(TextLimits, ATextStoredLongerThanItsFieldOpensWhole)
{
    spustit();
    data();
    const QString mesto60 = QString(60, QLatin1Char('m'));
    exec(cz("UPDATE Adr SET sMesto = '") + mesto60 + cz("' WHERE Kod = 'D1'"));
    otevritHlavniOkno();
    const auto ulozene = [this](const QString &pole) {
        return SelectFirstValue(cz("SELECT ") + pole + cz(" FROM Adr WHERE Kod = 'D1'"), TabPvr()->GetPripojeni().dbServer)
            .toString();
    };

    editorRegistru(3, [&](TfFormUrEdit &editor) {
        auto &f = dynamic_cast<TfDistributorEdit &>(editor);
        EXPECT_EQ(f.mdDistributor.FieldByName(QStringLiteral("sMesto"))->AsString(), mesto60);
    });

    auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), TabPvr()->GetPripojeni());
    d->Load(VarToIntDef(SelectFirstValue(cz("SELECT Id FROM Adr WHERE Kod = 'D1'"), TabPvr()->GetPripojeni().dbServer), 0));
    EXPECT_EQ(d->GetVariant(cz("sMesto")).toString(), mesto60);
    d->SetVariant(cz("nazev"), Variant(cz("Jiný název")));
    d->Post();
    EXPECT_EQ(ulozene(cz("nazev")), cz("Jiný název"));
    EXPECT_EQ(ulozene(cz("sMesto")), mesto60);
}

} // namespace
