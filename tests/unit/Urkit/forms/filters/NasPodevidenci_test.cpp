// The sub-register dialog: adding, editing and deleting sub-registers over a
// copy of the evidence tree, the panel's checks, and saving on close.
#include "uNasPodevidenci.h"

#include "EvidenceNode.h"
#include "FrameworkTables.h"
#include "JetTestDb.h"
#include "ScriptedDialogService.h"
#include "UrTestClasses.h"
#include "uInputPanelMX.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Register ids stored in the nodes; podevidence() prints them first, so an entry that starts with
// "4:" belongs to Výrobny and one with "5:" to Faktury.
constexpr int IdVyrobny = 4, IdFaktury = 5;

class Podevidence : public ::testing::Test {
public: // the cases below point at the nodes
    // Members are destroyed in reverse order, so the dialog goes before the database whose
    // connection it was given in SetUp.
    JetTestDb db;
    ScopedScriptedDialogs dialogs;
    TfNasPodevidenci dlg;
    QTreeWidgetItem *skupina = nullptr, *vyrobny = nullptr, *faktury = nullptr, *velke = nullptr;

    void SetUp() override
    {
        CreateFrameworkTables(db.db, "Pvr", {"Cis"});
        // The lookup is expected to offer the two rows with TypAg 42; the row with 43 has to stay
        // out of the list.
        db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (42, '0001', 'Velké')"));
        db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (42, '0002', 'Malé')"));
        db.exec(QStringLiteral("INSERT INTO Cis (TypAg, Kod, Nazev) VALUES (43, '0003', 'Cizí')"));
        dlg.Pripojeni = db.pripojeni;
        // Invoices share the plants' filters here: two registers, one filter agenda.
        dlg.ZaznamClassEvidence = [](int) -> const TZaznamClass * { return &urtest::TVyrobnaFiltrClass::Instance(); };
        skupina = node(nullptr, "Evidence", {0, tnSkupina, {}});
        vyrobny = node(skupina, "Výrobny", {IdVyrobny, tnEvidence, {}});
        faktury = node(skupina, "Faktury", {IdFaktury, tnEvidence, {}});
        // The sub-register carries its parent's id and a filter code. The registers have an id and
        // no code, the group has id 0 and no code.
        velke = node(vyrobny, "Velké výrobny", {IdVyrobny, tnPodevidence, QStringLiteral("0001")});
    }
    QTreeWidgetItem *node(QTreeWidgetItem *parent, const char *caption, TEvidenceData d)
    {
        // Constructing an item with a parent item or the tree attaches it there and hands over
        // ownership, so the fixture keeps plain pointers and deletes nothing itself.
        auto *item = parent ? new QTreeWidgetItem(parent, {QString::fromUtf8(caption)})
                            : new QTreeWidgetItem(dlg.tvEvidence, {QString::fromUtf8(caption)});
        SetEvidenceNodeData(item, d);
        return item;
    }
    // The panel gets a name and a filter and is confirmed.
    void panelOk(const QString &nazev, const QString &kod)
    {
        // The script runs later, when the panel opens, so it captures the name and code by value;
        // references would dangle once panelOk has returned.
        dialogs->push(ScriptedAnswer::Do([=, this](QDialog &d) {
            dlg.editNazev->setText(nazev);
            // findData returns -1 for a code that isn't listed; std::max turns that into 0, the
            // "<-->" entry, where -1 would clear the selection.
            dlg.cbFiltr->setCurrentIndex(std::max(0, dlg.cbFiltr->findData(kod)));
            static_cast<TfInputPanelMX &>(d).BtnOK->click();
        }));
    }
    // Flattens the dialog's result to "id:name:filter" strings, such as "4:Velké výrobny:0001", so
    // that the state of the tree compares in one expectation, order included.
    QStringList podevidence() const
    {
        QStringList out;
        for (const TPodEvidence &p : dlg.GetPodevidenceArray())
            out << QStringLiteral("%1:%2:%3").arg(p.IdEvidence).arg(p.Nazev, p.KodFiltru);
        return out;
    }
};

// One dialog goes through the whole sequence, and later expectations build on the nodes left by
// earlier steps.
TEST_F(Podevidence, AddEditDeleteThenSaveOnClose)
{
    dlg.show();
    EXPECT_EQ(dlg.tvEvidence->currentItem(), skupina);
    EXPECT_FALSE(dlg.btnUpravit->isEnabled());
    EXPECT_FALSE(dlg.btnUlozit->isEnabled());

    // Adding on a sub-register adds to its register; the lookup lists the register's filters.
    dlg.tvEvidence->setCurrentItem(velke);
    EXPECT_TRUE(dlg.btnUpravit->isEnabled());
    QString caption, evidence;
    QStringList filtry;
    // The answer must be queued before Pridat, which runs the panel and returns after the script
    // has closed it. Capturing by reference works here because the locals outlive that call.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        caption = d.windowTitle();
        evidence = dlg.editEvidence->text();
        for (int i = 0; i < dlg.cbFiltr->count(); ++i) filtry << dlg.cbFiltr->itemText(i);
        dlg.editNazev->setText(QStringLiteral("Malé výrobny"));
        dlg.cbFiltr->setCurrentIndex(dlg.cbFiltr->findData(QStringLiteral("0002")));
        static_cast<TfInputPanelMX &>(d).BtnOK->click();
    }));
    dlg.Pridat();
    EXPECT_EQ(filtry, (QStringList{QStringLiteral("<-->"), QStringLiteral("Velké"), QStringLiteral("Malé")}));
    EXPECT_EQ(caption, QStringLiteral("Vytvoření nové podevidence"));
    EXPECT_EQ(evidence, QStringLiteral("Výrobny"));
    EXPECT_TRUE(dlg.btnUlozit->isEnabled());

    // The same filter under another register is fine.
    dlg.tvEvidence->setCurrentItem(faktury);
    // Velké výrobny already uses 0001 under register 4; a filter has to be unique within its
    // register, not across the tree.
    panelOk(QStringLiteral("Velké faktury"), QStringLiteral("0001"));
    dlg.Pridat();

    // Editing keeps its own name; the panel shows the node's filter.
    dlg.tvEvidence->setCurrentItem(velke);
    QString shownFiltr;
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        shownFiltr = dlg.cbFiltr->currentText();
        caption = d.windowTitle();
        // OK is pressed with nothing altered. The name and filter checks have to leave out the
        // edited node, or it would collide with itself.
        static_cast<TfInputPanelMX &>(d).BtnOK->click();
    }));
    dlg.Upravit();
    EXPECT_EQ(shownFiltr, QStringLiteral("Velké"));
    EXPECT_EQ(caption, QStringLiteral("Podevidence"));
    EXPECT_EQ(podevidence(), (QStringList{QStringLiteral("4:Velké výrobny:0001"), QStringLiteral("4:Malé výrobny:0002"),
                                          QStringLiteral("5:Velké faktury:0001")}));

    dlg.tvEvidence->setCurrentItem(velke);
    dlg.Smazat();
    EXPECT_EQ(podevidence(), (QStringList{QStringLiteral("4:Malé výrobny:0002"), QStringLiteral("5:Velké faktury:0001")}));

    dialogs->push(ScriptedAnswer::Press(0)); // "Uložit provedené změny ?" Yes
    dlg.btnZavrit->click();
    EXPECT_EQ(dialogs->requests().last().text, QStringLiteral("Uložit provedené změny ?"));
    EXPECT_TRUE(dlg.Res());
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(Podevidence, PanelChecksKeepThePanelOpen)
{
    struct Case {
        QTreeWidgetItem *Podevidence::*at;
        const char *nazev;
        const char *kod;
        const char *message;
    };
    // Names are compared without regard to case over the whole tree, register captions included:
    // "velké výrobny" is refused under Faktury because a node under Výrobny has it. A filter is
    // refused within the same register.
    const Case cases[] = {
        {&Podevidence::vyrobny, "", "0002", "Zadejte název podevidence"},
        {&Podevidence::vyrobny, "Nová", "", "Zadejte filtr"},
        {&Podevidence::vyrobny, "Nová", "0001", "Zadaný filtr Velké již existuje v této evidenci"},
        {&Podevidence::vyrobny, "VÝROBNY", "0002", "Název \"VÝROBNY\" již existuje. Zadejte jiný název podevidence"},
        {&Podevidence::faktury, "velké výrobny", "0002",
         "Název \"velké výrobny\" již existuje. Zadejte jiný název podevidence"},
        // Editing: its register's caption is refused, in any case.
        {&Podevidence::velke, "výrobny", "0001", "Název \"výrobny\" již existuje. Zadejte jiný název podevidence"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        QTreeWidgetItem *at = this->*c.at;
        dlg.tvEvidence->setCurrentItem(at);
        // Answers are consumed in the order queued: OK on the panel, the warning it raises, then
        // the panel again, still open, where the typed name is read back and the panel is
        // cancelled.
        panelOk(QString::fromUtf8(c.nazev), QString::fromLatin1(c.kod));
        dialogs->push(ScriptedAnswer::Press(0)); // the warning
        QString kept;
        dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
            kept = dlg.editNazev->text();
            static_cast<TfInputPanelMX &>(d).BtnZrusit->click();
        }));
        if (EvidenceNodeData(at).TypNode == tnPodevidence) dlg.Upravit();
        else dlg.Pridat();
        EXPECT_EQ(dialogs->requests().last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(kept, QString::fromUtf8(c.nazev));
        EXPECT_TRUE(dialogs->allAnswered());
    }
    // The cases share one dialog, so a refused entry that slipped through into the tree would show
    // here.
    EXPECT_EQ(podevidence(), QStringList{QStringLiteral("4:Velké výrobny:0001")});
    EXPECT_FALSE(dlg.DataChanged());
}

TEST_F(Podevidence, WrongNodesAndClosingWithoutSaving)
{
    const struct {
        QTreeWidgetItem *Podevidence::*at;
        void (TfNasPodevidenci::*action)();
        const char *message;
    } cases[] = {
        {&Podevidence::skupina, &TfNasPodevidenci::Pridat, "Označte položku evidence"},
        {&Podevidence::vyrobny, &TfNasPodevidenci::Upravit, "Označte položku podevidence"},
        {&Podevidence::vyrobny, &TfNasPodevidenci::Smazat, "Označte položku podevidence"},
    };
    for (const auto &c : cases) {
        dlg.tvEvidence->setCurrentItem(this->*c.at);
        dialogs->push(ScriptedAnswer::Press(0));
        (dlg.*c.action)();
        EXPECT_EQ(dialogs->requests().last().text, QString::fromUtf8(c.message));
    }
    // A double click on a register does nothing.
    emit dlg.tvEvidence->itemDoubleClicked(vyrobny, 0);
    EXPECT_TRUE(dialogs->allAnswered());

    // Nothing changed: no question.
    const int asked = int(dialogs->requests().size());
    dlg.show();
    dlg.btnZavrit->click();
    EXPECT_EQ(dialogs->requests().size(), asked);
    EXPECT_FALSE(dlg.Res());

    // Changed and "No": closed without the result.
    dlg.show();
    dlg.tvEvidence->setCurrentItem(velke);
    dlg.Smazat();
    // Button 1 answers "No", where 0 meant "Yes" in the first test. The dialog closes either way,
    // and Res() is what tells the two apart.
    dialogs->push(ScriptedAnswer::Press(1));
    dlg.btnZavrit->click();
    EXPECT_FALSE(dlg.Res());
    EXPECT_FALSE(dlg.isVisible());
}

} // namespace
