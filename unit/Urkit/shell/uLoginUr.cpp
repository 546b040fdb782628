/*
 * Authenticates a user against the rows of the users table and, in a running program, makes that
 * user the current one. LoginUr and PrihlasitPriStartu both create the dialog, check the current
 * user's row, call Prepare and run it modally; FPriStartu then separates the two modes in OKClick,
 * KeyDown, closeEvent and UkoncitProgram. OKClick works in a fixed order: password, access rights,
 * switch, closing. FRes carries the outcome back to the static callers. The failure count and the
 * right required for login are static, so all dialogs of one run share them.
 */
#include "uLoginUr.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "DialogService.h"
#include "Field.h"
#include "Format.h"
#include "FormPieces.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCryptMX.h"
#include "uFormUrSeznList.h"
#include "UrPristup.h"
#include "uTabSpolUr.h"
#include "uUrHlavniZaklad.h"
#include "uUrServiceWrapper.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kSaltLength = 4;
constexpr int kMaxDelayMs = 30000;
const QString kPrazdneHeslo = QStringLiteral("Heslo je prázdné. V přihlášení pokračujte stiskem tl. \"%1\"");
} // namespace

// Returns a reference to a function-local static, so a caller sets the right by assigning to the
// result; the value holds for the whole run.
int &TfLoginUr::PristupLogin()
{
    static int pristup = 0;
    return pristup;
}

int &TfLoginUr::FailuresInRow()
{
    static int failures = 0;
    return failures;
}

int TfLoginUr::DelayAfterFailures(int failures)
{
    // The first mistake costs nothing; then 1 s, 2 s, 4 s ... up to 30 s.
    if (failures < 2) return 0;
    // The limit of 15 keeps the shift within int: 1000 << 15 is 32,768,000, while an unbounded
    // count would overflow. Six failures give 1000 << 4 = 16000 ms; seven give 32000, which the
    // next line cuts to 30000.
    const int shift = std::min(failures - 2, 15);
    return std::min(1000 << shift, kMaxDelayMs);
}

TfLoginUr::TfLoginUr(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fLoginUr"));
    setWindowTitle(QStringLiteral("Přihlášení jiného uživatele"));
    // Escape is decided in KeyDown, which rejects the dialog at the start and refuses the key in a
    // running program.
    EscClose = false;
    SetKeyPreview(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsStandard = new QWidget;
    tsStandard->setObjectName(QStringLiteral("tsStandard"));
    tsAlternativni = new QWidget;
    tsAlternativni->setObjectName(QStringLiteral("tsAlternativni"));
    PageControl1->addTab(tsStandard, QStringLiteral("Standardní přihlášení"));
    PageControl1->addTab(tsAlternativni, QStringLiteral("Alternativní přihlášení"));
    // The dialog opens in the name, and Enter walks the fields only: the
    // alternative page is empty, its tab no stop.
    PageControl1->tabBar()->setFocusPolicy(Qt::NoFocus);

    labJmeno = new QLabel(QStringLiteral("Jméno:"), tsStandard);
    DbElsJmeno = new QComboBox(tsStandard);
    DbElsJmeno->setObjectName(QStringLiteral("DbElsJmeno"));
    labJmeno->setBuddy(DbElsJmeno);
    labHeslo = new QLabel(QStringLiteral("Heslo:"), tsStandard);
    DBEEHeslo = new QLineEdit(tsStandard);
    DBEEHeslo->setObjectName(QStringLiteral("DBEEHeslo"));
    DBEEHeslo->setEchoMode(QLineEdit::Password);
    labHeslo->setBuddy(DBEEHeslo);
    labPokladna = new QLabel(QStringLiteral("Pokladna:"), tsStandard);
    DbElsPokladna = new QComboBox(tsStandard);
    DbElsPokladna->setObjectName(QStringLiteral("DbElsPokladna"));
    labPokladna->setBuddy(DbElsPokladna);
    auto *form = new QFormLayout(tsStandard);
    form->addRow(labJmeno, DbElsJmeno);
    form->addRow(labHeslo, DBEEHeslo);
    form->addRow(labPokladna, DbElsPokladna);

    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("btnOK"), QStringLiteral("btnKonec"),
                                                  QStringLiteral("Ukončit program"));
    btnOK = zaver.Ok;
    btnKonec = zaver.Zrusit;
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl1);
    main->addLayout(buttons);
    setMinimumWidth(ScaleByDPI(340));

    // The index signal drives the refusal of groups, the text signal the state of "OK"; code that
    // blocks the combo's signals must therefore call updateOK itself.
    connect(DbElsJmeno, &QComboBox::currentIndexChanged, this, Guarded([this](int index) { userChosen(index); }));
    connect(DbElsJmeno, &QComboBox::currentTextChanged, this, Guarded([this] { updateOK(); }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { OKClick(); }));
    // Enter in the password logs in; in the name it moves on to the password.
    SetEnterConfirmsIn(DBEEHeslo, btnOK);
    connect(btnKonec, &QPushButton::clicked, this, Guarded([this] { UkoncitProgram(); }));
}

TfLoginUr::~TfLoginUr()
{
    HideBalloonHint(objectName());
}

void TfLoginUr::InitForm()
{
    labPokladna->hide();
    DbElsPokladna->hide();
    adjustSize();
}

void TfLoginUr::Prepare()
{
    // InitForm is virtual and is called here, not in the constructor, where an override in a
    // derived class would not be reached.
    InitForm();
    FUzivatele = LoadUzivatele();
    // Filling an empty combo selects its first item by itself; unblocked, that would run
    // userChosen, which raises an error when the first row is a group.
    const QSignalBlocker block(DbElsJmeno);
    DbElsJmeno->clear();
    // Items are added in the order of FUzivatele and none is left out, because userChosen uses the
    // combo index directly as an index into that vector.
    for (const TUrLoginUziv &u : FUzivatele) DbElsJmeno->addItem(u.Jmeno, u.Zkratka);
    DbElsJmeno->setCurrentIndex(-1);
    // When the current user is not in the list, the index stays at -1 and updateOK leaves "OK"
    // disabled.
    VyberUzivatele(AktualniKodUziv());
    // The blocked signals did not reach userChosen, so the index it falls back to is recorded
    // here.
    FLastIndex = DbElsJmeno->currentIndex();
    PageControl1->setCurrentWidget(tsStandard);
    updateOK();
}

bool TfLoginUr::LoginUr(const Factory &dialogClass, int aPristup)
{
    std::unique_ptr<TfLoginUr> dlg(dialogClass ? dialogClass() : new TfLoginUr(nullptr));
    const QString aktualni = dlg->AktualniKodUziv();
    // Loaded ahead of Prepare just for the check on the next line; Prepare loads the list again.
    dlg->FUzivatele = dlg->LoadUzivatele();
    MX_ASSERT_MSG(dlg->najdi(aktualni), QStringLiteral("Aktuální uživatel %1 není v tabulce uživatelů.").arg(aktualni));
    dlg->FPristup = aPristup;
    dlg->FRes = false;
    dlg->Prepare();
    Dialogs().exec(*dlg, DialogRequest{QStringLiteral("Login"), dlg->windowTitle(), aktualni,
                                       {dlg->btnOK->text(), dlg->btnKonec->text()}, 0});
    return dlg->FRes;
}

void TfLoginUr::PrihlasitPriStartu(const Factory &dialogClass)
{
    std::unique_ptr<TfLoginUr> dlg(dialogClass ? dialogClass() : new TfLoginUr(nullptr));
    const QString kod = dlg->AktualniKodUziv();
    dlg->FUzivatele = dlg->LoadUzivatele();
    const TUrLoginUziv *u = dlg->najdi(kod);
    // An unknown user is refused by the start itself; no password, no question.
    if (!u || u->Heslo.isEmpty()) return;
    // The name is copied now because Prepare replaces FUzivatele, after which u points to a row
    // that no longer exists.
    const QString jmeno = u->Jmeno.isEmpty() ? u->Zkratka : u->Jmeno;
    // Must be set before the dialog runs: it makes OKClick take the single-attempt path and lets
    // Escape, the close box and btnKonec leave the dialog.
    dlg->FPriStartu = true;
    dlg->FRes = false;
    dlg->setWindowTitle(QStringLiteral("Přihlášení uživatele"));
    dlg->Prepare();
    // The program starts for the user it was started with.
    dlg->DbElsJmeno->setEnabled(false);
    dlg->DBEEHeslo->setFocus();
    Dialogs().exec(*dlg, DialogRequest{QStringLiteral("Login"), dlg->windowTitle(), kod,
                                       {dlg->btnOK->text(), dlg->btnKonec->text()}, 0});
    if (dlg->FRes) return;
    // FRes is false both for a wrong password and for a cancelled dialog; FSpatneHeslo tells which
    // of the two messages applies.
    if (dlg->FSpatneHeslo)
        RaiseError(QStringLiteral("Nesprávné uživatelské heslo!<br>Program bude ukončen."), MB_ICONERROR);
    RaiseError(Format(QStringLiteral("Přihlášení uživatele %s bylo zrušeno.<br>Program bude ukončen."), {jmeno}));
}

void TfLoginUr::okPriStartu(const TUrLoginUziv &u)
{
    // One attempt: the password is never shown or logged, only that it was wrong.
    if (!u.Heslo.isEmpty() && !CheckSaltedHashSHA1(u.Heslo, DBEEHeslo->text(), kSaltLength)) {
        FSpatneHeslo = true;
        LogInfo(Format(QStringLiteral("Uživatel %s zadal při spuštění programu nesprávné heslo."), {u.Jmeno}));
        // FRes stays false, so PrihlasitPriStartu goes on to raise its error once the dialog has
        // ended.
        done(QDialog::Rejected);
        return;
    }
    FRes = true;
    accept();
}

// Compares codes without regard to case. The pointer returned leads into FUzivatele and holds
// until that vector is next changed; null means no such user.
const TUrLoginUziv *TfLoginUr::najdi(const QString &kod) const
{
    for (const TUrLoginUziv &u : FUzivatele)
        if (AnsiSameText(u.Zkratka, kod)) return &u;
    return nullptr;
}

QString TfLoginUr::jmeno(const QString &kod) const
{
    const TUrLoginUziv *u = najdi(kod);
    return u ? u->Jmeno : kod;
}

QString TfLoginUr::VybranyKod() const
{
    return DbElsJmeno->currentIndex() < 0 ? QString() : DbElsJmeno->currentData().toString();
}

bool TfLoginUr::VyberUzivatele(const QString &kod)
{
    for (int i = 0; i < DbElsJmeno->count(); ++i)
        if (AnsiSameText(DbElsJmeno->itemData(i).toString(), kod)) {
            DbElsJmeno->setCurrentIndex(i);
            return true;
        }
    return false;
}

void TfLoginUr::userChosen(int index)
{
    if (index >= 0 && index < int(FUzivatele.size()) && FUzivatele[size_t(index)].Skupina) {
        // A group cannot log in: the previous choice stays.
        {
            // Without the blocker, setting the index back would enter userChosen again. If row 2
            // was chosen and row 5 is a group, the combo returns to 2 and FLastIndex remains 2,
            // because RaiseError leaves the method before the assignment below.
            const QSignalBlocker block(DbElsJmeno);
            DbElsJmeno->setCurrentIndex(FLastIndex);
        }
        updateOK();
        RaiseError(QStringLiteral("Nelze vybrat skupinu uživatelů!"));
    }
    FLastIndex = index;
    updateOK();
}

// The one place that decides whether "OK" is enabled, so that a change of the chosen name during a
// delay cannot end the delay early.
void TfLoginUr::updateOK()
{
    btnOK->setEnabled(!FWaiting && !DbElsJmeno->currentText().isEmpty());
}

void TfLoginUr::showEmptyPasswordHint()
{
    const TUrLoginUziv *u = najdi(VybranyKod());
    if (u && u->Heslo.isEmpty())
        ShowBalloonHint(this, btnOK, kPrazdneHeslo.arg(QString(btnOK->text()).remove(QLatin1Char('&'))),
                        TBalloonIcon::Info, QString(), 5000, 0);
    else
        HideBalloonHint(QString());
}

void TfLoginUr::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    showEmptyPasswordHint();
}

void TfLoginUr::changeEvent(QEvent *e)
{
    // ActivationChange arrives on losing the focus as well as on gaining it; isActiveWindow keeps
    // the hint to the second case.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) showEmptyPasswordHint();
    TFormMX::changeEvent(e);
}

bool TfLoginUr::KeyDown(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && FPriStartu) {
        reject();
        return true;
    }
    // RaiseError leaves by an exception, so the base class does not get to handle Escape here.
    if (e->key() == Qt::Key_Escape)
        RaiseError(QStringLiteral("<b>Aplikace je uzamčena.</b><br>Pro odemčení musíte vybrat uživatele a zadat heslo."));
    return TFormMX::KeyDown(e);
}

void TfLoginUr::closeEvent(QCloseEvent *e)
{
    // Only a login ends the dialog (at the start, leaving it ends the start).
    if (!FRes && !FPriStartu) {
        e->ignore();
        return;
    }
    TFormMX::closeEvent(e);
}

void TfLoginUr::OKClick()
{
    btnOK->setEnabled(false);
    // The destructor runs on every way out, including the exceptions of the assertion and the
    // access check. It calls updateOK instead of enabling the button directly, so "OK" stays
    // disabled when FWaiting was set on the way.
    struct Reenable {
        TfLoginUr *d;
        ~Reenable() { d->updateOK(); }
    } reenable{this};

    const QString kod = VybranyKod();
    const TUrLoginUziv *u = najdi(kod);
    MX_ASSERT_MSG(u, QStringLiteral("Uživatel %1 není v tabulce uživatelů.").arg(kod));
    if (FPriStartu) {
        okPriStartu(*u);
        return;
    }
    // Read before the switch, since afterwards AktualniKodUziv would name the new user and the log
    // would lose who was there before.
    const QString predchozi = jmeno(AktualniKodUziv());
    if (!u->Heslo.isEmpty() && !CheckSaltedHashSHA1(u->Heslo, DBEEHeslo->text(), kSaltLength)) {
        // The count outlives this dialog and goes back to 0 after a successful login. A third
        // failure in a row, for instance, gives a delay of 2000 ms.
        const int failures = ++FailuresInRow();
        LogInfo(Format(QStringLiteral("Uživatel %s se neúspěšně pokoušel přihlásit jako uživatel %s."),
                       {predchozi, u->Jmeno}));
        MsgBox(QStringLiteral("Nesprávné uživatelské heslo!"), MB_ICONERROR, QString());
        DBEEHeslo->selectAll();
        SetFocusSafe(DBEEHeslo);
        if (const int delay = DelayAfterFailures(failures); delay > 0) {
            FWaiting = true;
            // With this as the context object, the timer's call is dropped if the dialog is
            // destroyed before the delay ends.
            QTimer::singleShot(delay, this, Guarded([this] {
                FWaiting = false;
                updateOK();
            }));
        }
        return;
    }
    // Has to come before anything is changed: when a right is missing it raises, and the current
    // user, the failure count and the open dialog stay as they were.
    CheckPristup(u->Zkratka);
    FailuresInRow() = 0;
    LogInfo(Format(QStringLiteral("Uživatel %s se úspěšně přihlásil jako uživatel %s"), {predchozi, u->Jmeno}));
    // The switch precedes AfterLogin and the closing of lists, since both are to find the new user
    // in place.
    PrepnoutUzivatele(u->Zkratka);
    AfterLogin();
    // Lists the new user may not open close.
    if (TfFormUrSeznList *lists = FormUrSeznList()) lists->ZavriZakazaneSeznamy();
    FRes = true;
    accept();
}

void TfLoginUr::CheckPristup(const QString &kodUziv)
{
    // This runs before PrepnoutUzivatele, so AktualniKodUziv still gives the previous user here,
    // while kodUziv is the one chosen. A right of 0 skips its check.
    if (PristupLogin() > 0) KontrolaPristupu(PristupLogin(), AktualniKodUziv());
    if (FPristup > 0) KontrolaPristupu(FPristup, kodUziv);
}

std::vector<TUrLoginUziv> TfLoginUr::LoadUzivatele() const
{
    std::vector<TUrLoginUziv> result;
    const TTabSpolUr *spol = TabSpolUr();
    // Without an open users table the list is empty, and the check in LoginUr then fails with its
    // message.
    if (!spol || !spol->mdUziv || !spol->mdUziv->Active()) return result;
    TAdoMD &md = *spol->mdUziv;
    const Field *zkratka = md.FieldByName(QStringLiteral("Zkratka"));
    const Field *jmeno = md.FieldByName(QStringLiteral("Jmeno"));
    const Field *heslo = md.FieldByName(QStringLiteral("Heslo"));
    const Field *skupina = md.FieldByName(QStringLiteral("Skupina"));
    // FindField gives null where the table has no such column, and then no row is skipped as
    // deleted; the four columns above are required.
    const Field *del = md.FindField(QStringLiteral("del"));
    for (int i = 0; i < md.StoredRecordCount(); ++i) {
        const Bookmark r = md.StoredRecord(i);
        if (del && VarToBoolDef(md.RecordValue(r, del), false)) continue;
        TUrLoginUziv u;
        u.Zkratka = VarToStr(md.RecordValue(r, zkratka));
        u.Jmeno = VarToStr(md.RecordValue(r, jmeno));
        u.Heslo = VarToStr(md.RecordValue(r, heslo));
        // A null or non-numeric value counts as 0, that is, as an ordinary user.
        u.Skupina = VarToIntDef(md.RecordValue(r, skupina), 0) != 0;
        result.push_back(u);
    }
    return result;
}

QString TfLoginUr::AktualniKodUziv() const
{
    const TUrServiceWrapper *w = UrServiceWrapper();
    return w ? w->KodUziv() : QString();
}

void TfLoginUr::KontrolaPristupu(int pristup, const QString &kodUziv)
{
    UrKontrolaPristupu(pristup, kodUziv);
}

void TfLoginUr::PrepnoutUzivatele(const QString &kodUziv)
{
    // The coordinator and the shared tables are updated independently, each if it exists.
    if (TUrServiceWrapper *w = UrServiceWrapper()) w->SetKodUziv(kodUziv);
    if (TTabSpolUr *spol = TabSpolUr()) spol->SetIni(kodUziv);
}

void TfLoginUr::LogInfo(const QString &text)
{
    WriteLog(lsInfo, text);
}

void TfLoginUr::UkoncitProgram()
{
    // At the start there is no main window yet: leaving the dialog ends the start.
    if (FPriStartu) {
        reject();
        return;
    }
    if (TfUrHlavniZaklad *main = fUrHlavniZaklad()) main->close();
}
