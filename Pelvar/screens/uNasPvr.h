#pragma once
// The program's settings window: the producer's data and invoicing, the
// application's system settings of the shared database (error reports,
// update checks, backup), the billing-entry wizard's questions and the
// e-mail reminder to issue invoices, which lives on the maker's web service
// only and is stored by its own buttons. The main window opens it on a
// chosen page; others take it unshown to focus a control first.

#include "uNasUr.h"
#include "uPvrServiceConst.h"

class DBCheckBox;
class DBComboBox;
class DBEdit;
class PathEdit;
class QGroupBox;
class QLineEdit;
class TfrmInputBitmapFrame;

class TfNasPvr : public TfNasUr {
public:
    // The pages by index.
    enum Stranka { spVyrobce, spFak, spSysNas, spRejstrik, spPanel, spZapisVyuctovani, spNotifikace };

    explicit TfNasPvr(QWidget *parent = nullptr, int tabNas = 0);

    // Page tabNas first; with otevrit shown modally and freed (null), without
    // returned unshown (the caller owns it).
    static TfNasPvr *OpenNasPvr(int tabNas, bool otevrit);

    void Init() override;
    void BeforePostApl() override;
    // Refuses an empty producer name before anything is stored.
    void PostModified() override;
    bool ShowKratkyPopis() const override { return true; }

    // --- Controls ---
    DBEdit *editNazevVyrobce = nullptr;
    DBComboBox *cbKraje = nullptr;
    QGroupBox *gbRejstrik = nullptr;
    QWidget *panelRazitko = nullptr;
    TfrmInputBitmapFrame *InputBitmapFrame1 = nullptr;
    QGroupBox *gbZaloha = nullptr;
    PathEdit *editZalohaDir = nullptr;
    DBCheckBox *chbZalohaPriUkonceni = nullptr;
    QPushButton *btnRejstrik = nullptr;
    QPushButton *btnRazitko = nullptr;
    QPushButton *btnZaloha = nullptr;
    // The reminder page; none of these is bound to a table.
    DBComboBox *DBCBEFrekvence = nullptr;
    DBEdit *DBNEEDen = nullptr;
    DBEdit *DBEEEmail = nullptr;
    DBEdit *DBEEPredmet = nullptr;
    QLineEdit *editStav = nullptr;
    QPushButton *btnAktivovat = nullptr;
    QPushButton *btnDeaktivovat = nullptr;
    QPushButton *btnNacistNotifikace = nullptr;

    // --- Actions of the buttons (they raise; the application's boundary shows it) ---
    void RejstrikClick();
    void RazitkoClick();
    void ZalohaClick();
    // "Načti nastavení ze serveru PELVAR".
    void NacistNotifikaceClick();
    // "Aktivovat" / "Uložit" and "Deaktivovat".
    void AktivovatClick();
    void DeaktivovatClick();
    // The record "Aktivovat" sends; raises on the first field that is wrong.
    TNotifikace NotifikaceKAktivaci() const;
    // The reminder's settings from the service into the page.
    void NacistNotifikace();

private:
    void zalohaPriUkonceniChange();
    void stranka(int index);
    void povolitNotifikace(bool enabled);
    // Runs one service call with the hourglass; any failure becomes the
    // communication error.
    template <class F>
    auto volatSluzbu(F &&call) -> decltype(call());
    QWidget *page(const QString &name, const QString &caption);
};
