#pragma once
// The login of another user into the running program: the user is chosen
// from the shared users table and gives their password (checked against
// the stored salted hash other workstations read too); a right the chosen
// user must hold can be required. On success that user becomes the
// program's current user (coordinator, INI file, allowed lists). The
// dialog cannot be left without a login; "Ukončit program" ends the program
// through the main window's exit instead.
//
// A wrong password is logged (never the password itself) and every further
// failure in a row keeps "OK" disabled for longer.
//
// The start asks the same dialog for the password of the user it starts
// with, when that user has one.

#include "uFormMX.h"

#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// A row of the shared users table.
struct TUrLoginUziv {
    QString Zkratka;
    QString Jmeno;
    QString Heslo;       // the stored salted hash; empty: no password
    bool Skupina = false; // a group of users, not a user
};

class TfLoginUr : public TFormMX {
public:
    explicit TfLoginUr(QWidget *parent = nullptr);
    ~TfLoginUr() override;

    using Factory = std::function<TfLoginUr *()>;
    // Shows the dialog (of the class factory makes, this class when empty);
    // true when a user logged in. The current user must be in the users table.
    static bool LoginUr(const Factory &dialogClass, int aPristup);
    // At the start: the user named on the command line (the current user)
    // gives his password when his row holds one; a user without a password
    // is not asked. A wrong password, "Ukončit program", Esc or the close box
    // raise the user error that ends the start.
    static void PrihlasitPriStartu(const Factory &dialogClass = {});
    bool PriStartu() const { return FPriStartu; }

    // The right every user who logs in must hold; 0: none.
    static int &PristupLogin();
    // How long "OK" stays disabled after the given number of failures in a row.
    static int DelayAfterFailures(int failures);
    // Failures in a row since the last successful login, for the whole run.
    static int &FailuresInRow();

    QTabWidget *PageControl1;
    QWidget *tsStandard;
    QWidget *tsAlternativni;
    QLabel *labJmeno;
    QComboBox *DbElsJmeno;
    QLabel *labHeslo;
    QLineEdit *DBEEHeslo;
    QLabel *labPokladna;
    QComboBox *DbElsPokladna;
    QPushButton *btnOK;
    QPushButton *btnKonec;

    int Pristup() const { return FPristup; }
    void SetPristup(int value) { FPristup = value; }
    // The user chosen in the list; empty when none.
    QString VybranyKod() const;
    // Chooses a user by code; false when there is none.
    bool VyberUzivatele(const QString &kod);
    const std::vector<TUrLoginUziv> &Uzivatele() const { return FUzivatele; }

    // Opening: the users, the current one chosen, the standard page.
    void Prepare();
    void OKClick();

protected:
    // Hides the cash-desk choice.
    virtual void InitForm();
    // Runs after a successful switch; nothing here.
    virtual void AfterLogin() {}
    // The login right of the current user, and FPristup of the chosen user;
    // raises the access check's message when one is missing.
    virtual void CheckPristup(const QString &kodUziv);

    // What the dialog uses of the running program: the users table, the
    // current user, an access check, the switch itself (coordinator and the
    // user's INI file) and the log.
    virtual std::vector<TUrLoginUziv> LoadUzivatele() const;
    virtual QString AktualniKodUziv() const;
    virtual void KontrolaPristupu(int pristup, const QString &kodUziv);
    virtual void PrepnoutUzivatele(const QString &kodUziv);
    virtual void LogInfo(const QString &text);
    // "Ukončit program": the main window's close.
    virtual void UkoncitProgram();

    bool KeyDown(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;

    int FPristup = 0;

private:
    // The start's own login: the user is fixed, one attempt, leaving ends the start.
    void okPriStartu(const TUrLoginUziv &u);

    const TUrLoginUziv *najdi(const QString &kod) const;
    QString jmeno(const QString &kod) const;
    void userChosen(int index);
    void updateOK();
    void showEmptyPasswordHint();

    std::vector<TUrLoginUziv> FUzivatele;
    int FLastIndex = -1;
    bool FWaiting = false; // "OK" is held disabled after a failure
    bool FPriStartu = false;
    bool FSpatneHeslo = false; // at the start: the password given was wrong
};
