#pragma once
// The dialog "Volné údaje": the record classes that declare user-defined
// fields as a tree with their definitions; add, edit, delete and reorder
// them on a copy, and on OK store the definitions and convert or clear the
// stored values of changed and deleted fields inside one transaction.

#include "uFormMX.h"
#include "uUrClass.h"
#include "uUrPripojeni.h"

#include <memory>

class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TVPClass;
class TVPZaznam;

// The record class over "VolnePozice", for the bulk updates of values.
class TVPClassObjectClass : public TZaznamClassOf<TVPClassObjectClass, TZaznamClass, TZaznamBase> {
public:
    QString ClassName() const override { return QStringLiteral("TVPClassObject"); }
    TApl GetApl() const override;
    int GetTypTab() const override;
    QString GetTableName() const override { return QStringLiteral("VolnePozice"); }
};

class TfVPSezn : public TFormMX {
public:
    explicit TfVPSezn(QWidget *parent = nullptr);
    ~TfVPSezn() override;

    // True when the definitions were changed and stored. An empty table
    // identity shows every class.
    static bool OpenVPSezn(const TTypTabAg &typTabAg, const TPripojeni &pripojeni, bool povolitZmenuTypu);

    void NaplnStrom();
    void btnPridatClick();
    void btnOpravitClick();
    void btnSmazatClick();
    void Posun(bool nahoru);
    // Stores the definitions and converts or clears the values.
    void DataSave();
    // The right that guards clearing stored values in bulk: the bulk-edit (or
    // else the edit) right of the settings code list holding the definitions;
    // 0 or less when not restricted.
    virtual int PravoNastaveni() const;
    // Whether saving clears the values of a stored field.
    bool MaziHodnoty() const;
    // The data module's interactive check of PravoNastaveni; raises when refused.
    void KontrolaPravaNastaveni() const;

    // The definition of a tree node, null for a class node.
    TVPZaznam *NodeZaznam(QTreeWidgetItem *node) const;
    QTreeWidgetItem *ClassNode(const TTypTabAg &typTabAg) const;

    QTreeWidget *jvStrom = nullptr;
    QPushButton *btnPridat = nullptr, *btnSmazat = nullptr, *btnOpravit = nullptr, *btnOK = nullptr,
                *btnZavrit = nullptr;
    QToolButton *btnNahoru = nullptr, *btnDolu = nullptr;
    std::unique_ptr<TVPClass> FVPClass;
    bool FDataChanged = false;
    TPripojeni FPripojeni;
    int FLockEvent = 0;
    TTypTabAg FTypTabAg;
    bool FPovolitZmenuTypu = true;
    int FIdNastaveni = -1; // the settings row "VolnePozice", -1 while missing

private:
    void setChanged();
    void updateButtons();
    QTreeWidgetItem *addDefinitionNode(QTreeWidgetItem *classNode, TVPZaznam &vp, int before = -1);
    void refreshNode(QTreeWidgetItem *node);
    const TZaznamClass *nodeClass(QTreeWidgetItem *node) const;
    void storeXml(const QString &xml);
    void convertChangedTypes();
    void clearDeleted();
};
