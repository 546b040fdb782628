// The product data module's access checks: a right's chain in the rights
// tree, the decision of the shared data module, and the interactive check
// that explains a refusal and lets another authorised person or the manager
// password allow the operation once.
//
// Passwords: an empty stored hash authorises nobody (a user without a
// password cannot vouch for an operation, and without the product's default
// manager password there is none until an administrator sets one). A failed attempt is logged without the
// password and answered only after a wait that grows with each failure in a row.

#include "uTabUr.h"

#include "AdoMD.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCryptMX.h"
#include "uTabSpolUr.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"
#include "uUrServiceWrapper.h"
#include "uUrShellServices.h"

#include <chrono>
#include <thread>

namespace {

const QString KontrolaPristupu = QStringLiteral("Kontrola přístupu");
const QString NeplatneHeslo = QStringLiteral("Zadal/a jste neplatné heslo.");
// Must equal the salt length the stored hashes were made with, or no password would match them.
constexpr int SaltLen = 4;
// The waits double from the first to the longest: 1000, 2000, 4000, 8000 and then 8000 ms for
// every further failure in a row.
constexpr int PrvniCekaniMs = 1000;
constexpr int NejdelsiCekaniMs = 8000;

TUrHesloCekani &hesloCekani()
{
    // The default wait blocks the calling thread. Being a local static, it is made at the first
    // use.
    static TUrHesloCekani cekani = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return cekani;
}

int &neuspesnePokusy()
{
    // One count for the whole process, shared by users' passwords and the manager password. A
    // correct password of either kind sets it back to 0.
    static int pocet = 0;
    return pocet;
}

// Logs the failure (who, never what was typed), waits, and refuses.
[[noreturn]] void neplatneHeslo(const QString &komu)
{
    const int pokus = ++neuspesnePokusy();
    WriteLog(lsWarning, Format(QStringLiteral("Neplatné heslo: %s (%d. neúspěšný pokus za sebou)."), {komu, pokus}));
    int ms = PrvniCekaniMs;
    // The first failure does not double (1000 ms), the third doubles twice (4000 ms). Stopping at
    // the longest wait also keeps ms from overflowing after very many failures.
    for (int i = 1; i < pokus && ms < NejdelsiCekaniMs; ++i) ms *= 2;
    // An empty function means no wait. The failure is already logged by now, and the refusal is
    // shown only after the wait.
    if (const TUrHesloCekani &cekani = hesloCekani()) cekani(std::min(ms, NejdelsiCekaniMs));
    RaiseError(NeplatneHeslo, MB_ICONWARNING);
}

} // namespace

void SetUrHesloCekani(TUrHesloCekani cekani)
{
    hesloCekani() = std::move(cekani);
    // Starts a new row of failures, so the next one gets the shortest wait whatever happened
    // before.
    neuspesnePokusy() = 0;
}

bool UrHesloPlati(const QString &storedHash, const QString &heslo)
{
    // Only the stored hash is trimmed; spaces in the typed password count.
    return !storedHash.trimmed().isEmpty() && CheckSaltedHashSHA1(storedHash.trimmed(), heslo, SaltLen);
}

// ---- the rights tree -------------------------------------------------------------

QString TTabUr::GetPravoStr(int pravo) const
{
    const int i = TPravoClass::IndexOf(pravo);
    // The right must be in GPrava; an unknown number is a programming error, not a refusal.
    MX_ASSERT_MSG(i >= 0, QStringLiteral("Assertion failure (unit\\Urkit\\uTabUr, line 646)"));
    return GPrava().at(size_t(i)).Nazev;
}

int TTabUr::GetPravoRodic(int pravo) const
{
    const int i = TPravoClass::IndexOf(pravo);
    MX_ASSERT_MSG(i >= 0, QStringLiteral("Assertion failure (unit\\Urkit\\uTabUr, line 633)"));
    // A parent of 0 marks the top of the tree, where RightChain stops.
    return GPrava().at(size_t(i)).PravoRodic;
}

void TTabUr::RightChain(int pravo, QString &pravaStr, IntegerArray &pristupy) const
{
    pravaStr.clear();
    pristupy.clear();
    // Stops at the top or at a right already in the list, so a loop in the tree cannot hang it. If
    // right 12 has parent 5 and 5 has none, pristupy is {12, 5} and pravaStr is "name of 5 - name
    // of 12". Right 0 gives both empty.
    for (int p = pravo; p != 0 && !pristupy.contains(p); p = GetPravoRodic(p)) {
        pristupy << p;
        pravaStr = pravaStr.isEmpty() ? GetPravoStr(p) : GetPravoStr(p) + QStringLiteral(" - ") + pravaStr;
    }
}

TPristup TTabUr::MaPristup(int pristup, TApl apl, const QString &effKodUziv, TDateTime datumCas)
{
    QString pravaStr;
    IntegerArray pristupy;
    // The whole chain is passed on, so the shared module decides with the ancestors in view as
    // well; the names are not needed here.
    RightChain(pristup, pravaStr, pristupy);
    // aplNull is this module's application, as in the other form.
    return RequireTabSpolUr().MaPristup(pristupy, apl == aplNull ? GetApl() : apl, datumCas, effKodUziv);
}

TPristup TTabUr::MaPristup(int pristup, QString &pravaStr, TPravoEx &pravoEx, TApl apl, const QString &effKodUziv,
                           TDateTime datumCas)
{
    IntegerArray pristupy;
    // The caller gets the names for its message, and pravoEx brings back details such as the time
    // limit.
    RightChain(pristup, pravaStr, pristupy);
    return RequireTabSpolUr().MaPristup(pristupy, apl == aplNull ? GetApl() : apl, datumCas, effKodUziv, pravoEx);
}

// ---- the interactive check ---------------------------------------------------------

void TTabUr::PristupUr(int pristup, const QString &effKodUziv, int, TDateTime datumCas, bool,
                       const QString &btnCaptionKonec, bool povolitMngrHeslo, bool povolitJinou)
{
    QString pravaStr;
    TPravoEx pravoEx;
    const TPristup vysledek = MaPristup(pristup, pravaStr, pravoEx, GetApl(), effKodUziv, datumCas);
    // Allowed operations return without any dialog; everything below only explains a refusal or
    // gets round it with a password.
    if (vysledek == prOK) return;

    const QString nemate = QStringLiteral("<b>K této operaci nemáte přístup.</b>");
    // An expired time limit is explained by its length from pravoEx, other refusals by the chain
    // of rights. The names are escaped because the text is markup: a name with "&" or "<" would
    // spoil it.
    QString text =
        vysledek == prCasVyprsel
            ? Format(QStringLiteral("%s\r\n\r\n%s"),
                     {nemate, Format(QStringLiteral("Záznam smí být změněn nejvýše %s po vytvoření."),
                                     {CasoveOmezeniText(pravoEx.CasoveOmezeni)})})
            : Format(QStringLiteral("%s\r\n\r\n%s\r\n<i>%s</i>"),
                     {nemate, QStringLiteral("<u>Požadovaná přistupová práva:</u>"), XmlEscape(pravaStr)});
    QStringList buttons{QStringLiteral("&Konec akce")};
    // Button numbers, -1 for a button not offered. They depend on what is allowed: with both, jina
    // is 1 and mngr is 2; without the other person, mngr is 1.
    int jina = -1, mngr = -1;
    if (povolitJinou) {
        jina = int(buttons.size());
        buttons << (btnCaptionKonec.isEmpty() ? QStringLiteral("&Zadat heslo") : btnCaptionKonec);
        text += Format(QStringLiteral("\r\n\r\n%s\r\n%s"), {QStringLiteral("Zadáním jména a hesla jiné oprávněné osoby"),
                                                            QStringLiteral("lze operaci jednorázově povolit.")});
    }
    if (povolitMngrHeslo) {
        mngr = int(buttons.size());
        buttons << QStringLiteral("&Zadat manažerské heslo");
    }

    const int tlacitko = UrUserDialog(KontrolaPristupu, MB_ICONWARNING, text, buttons);
    // The test for zero or more keeps a dialog result of -1 from being taken for a button that was
    // not offered.
    if (tlacitko == jina && jina >= 0) {
        const QString kod = PrihlaseniJineOsoby();
        // A correct password is not enough: the other person must pass the same check for the same
        // right and the same datumCas.
        if (MaPristup(pristup, GetApl(), kod, datumCas) != prOK)
            RaiseError(QStringLiteral("Zadaná osoba nemá k této operaci přístup."), MB_ICONWARNING);
        // Recorded in the shared module for this one right. The manager password below leaves no
        // such record; returning is all it does.
        RequireTabSpolUr().SetPristupDocasne(pristup);
        return;
    }
    if (tlacitko == mngr && mngr >= 0) {
        // True goes straight to the password prompt. MngrPristup returns only when the password
        // was right, so reaching the return means the operation is allowed.
        MngrPristup(true);
        return;
    }
    // The first button or a closed dialog ends the operation without a further message.
    Abort();
}

QString TTabUr::PrihlaseniJineOsoby()
{
    // The users' table must be open. Its records are read by bookmark through a const reference,
    // so its current row is not moved.
    const TAdoMD &uziv = *RequireTabSpolUr().mdUziv;
    MX_ASSERT(uziv.Active());
    const Field *fZkratka = uziv.FieldByName(QStringLiteral("Zkratka"));
    const Field *fJmeno = uziv.FieldByName(QStringLiteral("Jmeno"));
    const Field *fSkupina = uziv.FieldByName(QStringLiteral("Skupina"));
    const Field *fDel = uziv.FieldByName(QStringLiteral("del"));
    const Field *fHeslo = uziv.FieldByName(QStringLiteral("Heslo"));
    // Only live users can vouch for an operation: no group rows, no deleted users.
    const auto zivy = [&](Bookmark r) {
        const Variant del = uziv.RecordValue(r, fDel);
        // An empty group counts as 0 and an empty deletion mark as not deleted, so a row with
        // neither value is a live user.
        return VarToIntDef(uziv.RecordValue(r, fSkupina), 0) == 0 && (del.isNull() || !del.toBool());
    };

    TUrInputValue jmeno;
    jmeno.Label = QStringLiteral("Jméno");
    const TUrServiceWrapper *w = UrServiceWrapper();
    // The signed-in user is offered first, but the name can be changed to any live user's.
    jmeno.Value = w ? w->KodUziv() : QString();
    jmeno.AllowEmpty = false;
    for (int i = 0; i < uziv.StoredRecordCount(); ++i) {
        const Bookmark r = uziv.StoredRecord(i);
        if (!zivy(r)) continue;
        jmeno.ChoiceKeys << VarToStr(uziv.RecordValue(r, fZkratka));
        jmeno.ChoiceTexts << VarToStr(uziv.RecordValue(r, fJmeno));
    }
    TUrInputValue heslo;
    heslo.Label = QStringLiteral("Heslo");
    heslo.PasswordChar = QLatin1Char('*');
    std::vector<TUrInputValue> values{jmeno, heslo};
    if (!UrInputValues(QStringLiteral("Odpovědná osoba"), values)) Abort();

    const QString kod = values[0].Value.trimmed();
    Bookmark nalezeny;
    for (int i = 0; i < uziv.StoredRecordCount() && nalezeny.isNull(); ++i) {
        const Bookmark r = uziv.StoredRecord(i);
        // The entered code is looked up again among live users, without regard to case; the first
        // match ends the search.
        if (zivy(r) && AnsiSameText(VarToStr(uziv.RecordValue(r, fZkratka)), kod)) nalezeny = r;
    }
    if (nalezeny.isNull()) RaiseError(QStringLiteral("Zadaný uživatel nebyl nalezen."), MB_ICONWARNING);
    const QString stored = VarToStr(uziv.RecordValue(nalezeny, fHeslo));
    // Has its own message, since no password could ever match an empty hash and a wrong-password
    // answer would mislead.
    if (stored.trimmed().isEmpty())
        RaiseError(QStringLiteral("Zadaný uživatel nemá nastavené heslo, operaci proto povolit nemůže."), MB_ICONWARNING);
    if (!UrHesloPlati(stored, values[1].Value)) neplatneHeslo(Format(QStringLiteral("uživatel %s"), {kod}));
    neuspesnePokusy() = 0;
    // Gives the code as the table spells it, not as it was typed: "ab" returns "AB" when that is
    // stored.
    return VarToStr(uziv.RecordValue(nalezeny, fZkratka));
}

void TTabUr::MngrPristup(bool rovnouZeptat)
{
    WriteLog(lsInfo, QStringLiteral("Operace vyžadující manažerské heslo."));
    const QString stored = RequireTabSpolUr().MngrHeslo(GetApl()).trimmed();
    if (stored.isEmpty()) {
        // Neither a set password nor the installation's default one: only the
        // setting can open the way, so the message names it.
        QString text = QStringLiteral("Manažerské heslo není nastaveno a výchozí manažerské heslo je prázdné.");
        const QString misto = DefaultMngrHesloMisto();
        if (!misto.isEmpty())
            text += QStringLiteral("<br>Výchozí manažerské heslo nastaví správce programu v %1.").arg(misto);
        RaiseError(text, MB_ICONWARNING);
    }
    // An administrator's run or a caller that asks for it skips the choice window. Otherwise 0
    // goes on to the prompt, 2 prepares the request to change a forgotten password and then ends,
    // and any other answer ends at once. Without shell services the answer counts as 1, so the
    // operation ends.
    if (!IsAdminParam() && !rovnouZeptat) {
        TUrShellServices *shell = UrShellServices();
        switch (shell ? shell->ShowMngrPristup() : 1) {
        case 0: break;
        case 2: GenerujZadostOZmenuMngrHesla(); Abort();
        default: Abort();
        }
    }
    TUrInputValue heslo;
    heslo.Label = QStringLiteral("Zadejte managerské heslo:");
    heslo.PasswordChar = QLatin1Char('*');
    const QString vychozi = DefaultMngrHeslo();
    // The note appears only while the product's default still matches the stored hash; an empty
    // default is never tested.
    if (!vychozi.isEmpty() && UrHesloPlati(stored, vychozi))
        heslo.Note = QStringLiteral("Je stále nastaveno výchozí manažerské heslo. Doporučujeme jej co nejdříve změnit.");
    std::vector<TUrInputValue> values{heslo};
    if (!UrInputValues(KontrolaPristupu, values)) Abort();
    // Logs only that something was entered. Whether it was wrong is logged by neplatneHeslo.
    WriteLog(lsInfo, QStringLiteral("Uživatel zadal manažeské heslo."));
    if (!UrHesloPlati(stored, values[0].Value)) neplatneHeslo(QStringLiteral("manažerské heslo"));
    // Reached only with the right password, because neplatneHeslo never returns.
    neuspesnePokusy() = 0;
}
