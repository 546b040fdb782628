#pragma once
// The program's main window: the registers of plants, distributors,
// production and invoices in the framework's tree and pages, the side
// buttons, the settings and system menus, and the first-start check after
// the window is shown.

#include "uUrHlavniZaklad.h"

#include <memory>

class QLabel;
class TUrAktualizaceProgramu;
class QPushButton;
class QStatusBar;

class TfHlavniPvr : public TfUrHlavniZaklad {
public:
    explicit TfHlavniPvr(QWidget *parent = nullptr);
    ~TfHlavniPvr() override;

    void FormCreate() override;
    void Init() override;

    // The first-start wizard (tests put their own in its place).
    std::function<void()> PrvniSpusteniWizard;
    // The program update (tests give one with folders of their own).
    std::function<std::unique_ptr<TUrAktualizaceProgramu>()> AktualizaceProgramuClass;
    // Closes without the exit question (the system asked the program to end).
    void ZavritBezDotazu();
    // The first-start check the window posts itself after its first show.
    static constexpr int WM_PRVNI_SPUSTENI = 0x2401;

    // --- Controls ---
    QStatusBar *StatusBar1;
    QLabel *StatusVerze;
    QPushButton *btnPripominkaFakturace;
    QList<QPushButton *> SideButtons;
    QMenu *mNastaveni;
    QMenu *mSystem;
    QAction *mOProgramu;
    QAction *mZalohaNaDisk;
    QAction *mObnovaZalohy;
    QAction *mUkoncit;
    QAction *mAktualizace;
    QPushButton *sbAktualizace;
    QAction *mPruvodce = nullptr;
    QAction *mUzivatele = nullptr;

    // "Zapsat vyúčtování": the invoice list in front, then the billing-entry wizard for an invoice.
    void ZapsatVyuctovani();
    // "Aktualizace programu": the update is prepared, then the program ends
    // without the exit question so that the update can run.
    void AktualizovatProgram();
    // The backup form: a backup of the data (zaloha) or the restore of one.
    static void ZalohaDB(bool zaloha);
    // The administrator's self-test of the plant record: values written
    // through a field's index read back through its name and the other way;
    // a failure is an assertion naming this unit.
    static void TestVyrobny();
    // "Self test": the plant record's, then a message that it passed.
    void SelfTest() override;
    // The caption: "Pelvar" and the producer's name.
    void NastavCaption();
    // The warning when the program folder cannot be written; empty when it can.
    static QString VarovaniAdresare(const QString &root);

protected:
    void OnRestoreNoConnection() override;
    void OpenDefaultSezn() override;
    void ShortcutCtrlN() override {}
    void OpenEvidenceTyp1(int) override {}
    void OpenEvidenceOther(int idEvidence) override;
    QStringList GetSkupiny() const override;
    TEvidenceArray GetEvidence() const override;
    int GetSkupinaImageIndex() const override { return 3; }
    void AfterFirstShow() override;
    QList<QIcon> StromImages() const override;
    void customEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void prvniSpusteni();
    void odeslatPripominku(int typ);
    QPushButton *addSideButton(const QString &caption, int image);
    bool m_bezDotazu = false;
};
