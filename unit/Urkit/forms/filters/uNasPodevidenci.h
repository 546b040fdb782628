#pragma once
// The dialog in which users define their own sub-registers: extra nodes
// under a register of the evidence tree, each opening the register's list
// with one of its saved filters. The caller fills tvEvidence with the
// evidence tree (nodes carrying TEvidenceData, EvidenceNode.h), tells the
// dialog how to find a register's record class, shows it modally and, when
// it returns with Res() set, takes GetPodevidenceArray().

#include "uFormMX.h"
#include "uUrPripojeni.h"
#include "uUrSpol.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TZaznamClass;

class TfNasPodevidenci : public TFormMX {
public:
    explicit TfNasPodevidenci(QWidget *parent = nullptr);

    // The record class of a register (through its list class); null when none.
    std::function<const TZaznamClass *(int idEvidence)> ZaznamClassEvidence;
    // Where the saved filters are read; empty: the record class's default connections.
    TPripojeni Pripojeni;

    // Every sub-register node in tree order.
    TPodEvidenceArray GetPodevidenceArray() const;
    bool DataChanged() const { return FDataChanged; }

    // The buttons' actions.
    void Pridat();
    void Upravit();
    void Smazat();
    void Ulozit();
    // "Zavřít" (also Esc and the close box): asks to save when something changed.
    void reject() override;

    QTreeWidget *tvEvidence;
    QPushButton *btnPridat, *btnUpravit, *btnSmazat, *btnUlozit, *btnZavrit;
    // The edit panel, shown as an input panel.
    QWidget *PanelEdit;
    QLineEdit *editEvidence, *editNazev;
    QComboBox *cbFiltr; // the register's saved filters: code as data, name as text; "<-->" first
    QToolButton *btnFiltr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // Runs the edit panel for a sub-register of register node evidence;
    // edited is the node being changed (null for a new one). True after OK
    // with nazev and kod set.
    bool editPanel(const QString &caption, QTreeWidgetItem *evidence, QTreeWidgetItem *edited, QString &nazev,
                   QString &kod);
    // The first failing check of the panel's entries; empty when they pass.
    QString kontrola(QTreeWidgetItem *evidence, QTreeWidgetItem *edited) const;
    void nacistFiltry(int idEvidence, const QString &kod);
    void vyberFiltr();
    void zmena();
    void updateButtons();
    TPripojeni pripojeni(const TZaznamClass &cls) const;

    bool FDataChanged = false;
    int FIdEvidencePanel = 0;
};
