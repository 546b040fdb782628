#pragma once
// The base of the settings window ("Nastavení"): pages of setting controls
// bound to the one-row parameter tables of the data modules, "Uložit" and
// "Zavřít", and an optional help bar that shows a help text for the control
// under the mouse (Ctrl+click edits it). The base tracks which storage
// scopes were changed and saves them together: the product database's
// scopes in one transaction and the shared database's in its own, the
// modified flags cleared only after every commit went through.

#include "uFormMX.h"

#include <memory>

class DataSet;
class QAbstractButton;
class QLabel;
class QPushButton;
class QTabWidget;
class TJclSimpleXMLMX;
class TTabZaklad;
enum class TUrNasSkupina;

class TfNasUr : public TFormMX {
public:
    // The second step runs Init; descendants add their pages in their own constructor.
    explicit TfNasUr(QWidget *parent = nullptr, int tabNas = 0);
    ~TfNasUr() override;

    // Creates the settings of class F and runs Init; with otevrit shows it
    // modally, frees it and returns null; without, returns it unshown.
    template <class F>
    static F *OpenNas(int tabNas, bool otevrit)
    {
        std::unique_ptr<F> f(new F(nullptr, tabNas));
        f->Init();
        if (!otevrit) return f.release();
        f->ShowModal();
        return nullptr;
    }

    QWidget *Panel1 = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;
    QWidget *panelKratkyPopis = nullptr;
    QLabel *LinkLabelPopis = nullptr;
    QTabWidget *PageList1 = nullptr;

    // --- Modified flags (the data modules call the writers) ---
    void SetModifiedUser(bool value);
    void SetModifiedUserSpol(bool value);
    void SetModifiedComputer(bool value);
    void SetModifiedLocal(bool value);
    void SetModifiedProg(bool value);
    void SetModifiedApl(bool value);
    void SetModified(TUrNasSkupina skupina, bool value);
    bool ModifiedUser() const { return FModifiedUser; }
    bool ModifiedUserSpol() const { return FModifiedUserSpol; }
    bool ModifiedComputer() const { return FModifiedComputer; }
    bool ModifiedLocal() const { return FModifiedLocal; }
    bool ModifiedProg() const { return FModifiedProg; }
    bool ModifiedApl() const { return FModifiedApl; }

    virtual bool GetModified() const;
    // Raises when the data module's connection pair is read-only.
    virtual void CheckNotReadOnly();
    virtual void ApplyUserSeznSettings();
    virtual void AfterSave() {}
    // Posts (or stores again) the modified scopes; the flags stay.
    virtual void PostModified();
    virtual void BeforePostProg() {}
    virtual void BeforePostApl() {}
    virtual bool ShowKratkyPopis() const { return false; }
    virtual QString GetColorNeaktivniText() const { return FColorNeaktivniText; }
    virtual void Init();

    // Saves every modified scope; raises after rolling back when anything fails.
    void Save();
    // "Uložit": saves and closes (stays open with the administrator switch);
    // a failure is shown and the window stays open with its changes.
    void btnSaveClick();
    void btnCloseClick();

    bool ZnovuOtevritSeznamy() const { return FZnovuOtevritSeznamy; }
    void SetZnovuOtevritSeznamy(bool value) { FZnovuOtevritSeznamy = value; }
    int TabNas() const { return FTabNas; }

    // The help text of a control (its parent's when it has none); empty when none.
    QString KratkyPopis(const QWidget *control) const;
    // Stores a control's help text into the help file.
    void UlozKratkyPopis(const QWidget *control, const QString &text);
    // Shows a control's help text (the default text when it has none).
    void ZobrazKratkyPopis(const QWidget *control);
    static QString HelpFileName();
    // The help document of the settings (loaded once from its file).
    static TJclSimpleXMLMX &HelpXml();
    static void ResetHelpXml();

    // The open settings window, null when none (the data modules mark through it).
    static TfNasUr *OpenSettings();
    // What the data modules' markNasModified service does.
    static void MarkNasModified(TUrNasSkupina skupina);

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool FModifiedUser = false;
    bool FModifiedUserSpol = false;
    bool FModifiedComputer = false;
    bool FModifiedLocal = false;
    bool FModifiedProg = false;
    bool FModifiedApl = false;
    bool FUvodniNastaveni = false;
    QWidget *FControlMouseFocus = nullptr;
    int FVelikostFontGridSezn = 8;
    QString FFontNameGridSezn;
    bool FZnovuOtevritSeznamy = false;
    bool FLockEvent = true;
    QString FColorNeaktivniText;
    int FTabNas = 0;

private:
    struct Scope;
    std::vector<Scope> scopes() const;
    void refreshSaveButton();
    void discardAll();
    void reloadStoredRows();
    QString controlKey(const QWidget *control) const;
};
