/*
 * Prepares e-mail messages from templates and attachments and hands them to the application's
 * registered message form, or to the desktop's mail program when none is registered. Templates are
 * stored as one delimited text, which EmailSablonaFromStr and EmailSablonaToStr read and write.
 * VytvoritEmailZaznamu is the main path: it lets the user choose a template, fills the message
 * from it, adds the attachments and shows the form. The template choice is built by
 * SestavVolbuSablon and run by VyberSablonuZCis, which takes its type rules as callbacks and so is
 * not tied to e-mail.
 */
#include "uEmailUr.h"

#include "UndeliveredEmail.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCategoryButtonsMX.h"
#include "uCisZaznam.h"
#include "uDocasnePrilohy.h"
#include "uUrPripojeni.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>

// Stored templates are split at exactly this three-character sequence, so changing it would make
// the existing ones unreadable.
const QString OddelovacEmailSablony = QString(QChar(0x02D9)) + QLatin1Char('|') + QChar(0x02D9);

namespace {

[[noreturn]] void poskozenaSablona(const QString &pole, const QString &hodnota)
{
    RaiseError(QStringLiteral("Poškozená e-mailová šablona: %1 \"%2\" není platná hodnota.").arg(pole, hodnota),
               MB_ICONERROR);
}

// Surrounding spaces are accepted; anything else that is not a whole number, such as "12a" or an
// empty text, raises the damaged-template error. Callers therefore test for a blank part first.
int cislo(const QString &pole, const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) poskozenaSablona(pole, text);
    return v;
}

// Returns a reference to the pointer so that one function serves both reading and registering. The
// local static is initialized before its first use, even if a form registers itself during program
// start.
const TEmailFormClass *&registeredForm()
{
    static const TEmailFormClass *form = nullptr;
    return form;
}

} // namespace

// Parts are taken by position, and those absent at the end read as empty. A text of five parts
// thus fills everything up to Text and leaves the type and the attachment format at their
// defaults.
TEmailSablona EmailSablonaFromStr(const QString &data)
{
    TEmailSablona s;
    if (data.isEmpty()) return s;
    const QStringList parts = data.split(OddelovacEmailSablony);
    auto part = [&](int i) { return i < parts.size() ? parts[i] : QString(); };
    s.KodEmailUcet = part(0);
    s.Prijemce = part(1);
    s.Predmet = part(2);
    s.Prilohy = part(3);
    s.Text = part(4);
    if (!part(5).trimmed().isEmpty()) s.TypEmailSablony = cislo(QStringLiteral("TypEmailSablony"), part(5));
    if (parts.size() > 6 && !part(6).trimmed().isEmpty()) {
        const int f = cislo(QStringLiteral("FormatPrilohy"), part(6));
        // Checked before the cast so that no number outside 0 to TypTiskCount - 1 becomes a
        // TTypTisk.
        if (f < 0 || f >= TypTiskCount) poskozenaSablona(QStringLiteral("FormatPrilohy"), part(6));
        s.FormatPrilohy = TTypTisk(f);
    }
    return s;
}

QString EmailSablonaToStr(const TEmailSablona &s)
{
    // The order must match the positions in EmailSablonaFromStr. The format is appended only when
    // it is set, so the text has six or seven parts and an unset format stays unset when read
    // back.
    QStringList parts{s.KodEmailUcet, s.Prijemce, s.Predmet, s.Prilohy, s.Text, QString::number(s.TypEmailSablony)};
    if (s.FormatPrilohy) parts << QString::number(int(*s.FormatPrilohy));
    return parts.join(OddelovacEmailSablony);
}

const TEmailFormClass *RegisteredEmailFormClass()
{
    return registeredForm();
}

void RegisterEmailFormClass(const TEmailFormClass *formClass)
{
    // Keeps the pointer without taking ownership: the form class must stay alive while it is
    // registered, and a later call replaces it.
    registeredForm() = formClass;
}

TEmailSablona LoadEmailSablona(const TCisZaznamClass &sablonaClass, int kod)
{
    // Codes of zero or less stand for no template and give an empty one without a query.
    if (kod <= 0) return {};
    return EmailSablonaFromStr(DataSablony(sablonaClass, kod));
}

QString DataSablony(const TCisZaznamClass &sablonaClass, int kod)
{
    TAdoConnectionMX *db = sablonaClass.PrefDb(sablonaClass.DefaultPripojeni());
    // The code is compared as quoted text: 7 is looked up as Kod='7'. A missing row is an
    // assertion failure, not an empty template.
    const auto row = UrOpenQuery(db, QStringLiteral("select Data from cis where TypAg=%1 and Kod=%2")
                                         .arg(sablonaClass.GetTypAg())
                                         .arg(QuotedStr(QString::number(kod))));
    if (!row || row->IsEmpty())
        AssertionFailed("Sablona nalezena", __FILE__, __LINE__, QStringLiteral("Kod=%1").arg(kod));
    return row->FieldByName(QStringLiteral("Data"))->AsString();
}

// Builds two lists that must stay in step: each button that is no heading has one entry in Kody,
// while headings, marked with a leading "+", have none. With types 1 sought and 0 default and a
// single row "A" of type 1 and code 5, the buttons are "+Bez šablony", "Bez šablony", the heading
// of type 1, "A", "+Nastavení" and "Definice šablon", and Kody is 0, 5, -1. Choosing "A" is index
// 1 and so code 5.
TVolbaSablony SestavVolbuSablon(const std::vector<TRadekSablony> &radky, int pocetTypu,
                                const std::function<QString(int)> &nazevTypu, int hledanyTyp, int defaultTyp)
{
    TVolbaSablony v;
    const QString bez = QStringLiteral("Bez šablony");
    v.Tlacitka << QLatin1Char('+') + bez << bez;
    v.Kody << 0;
    for (int typ = 0; typ <= pocetTypu; ++typ) {
        // Groups appear in ascending type order, not with the sought type first. If both types are
        // equal there is one group.
        if (typ != hledanyTyp && typ != defaultTyp) continue;
        bool heading = false;
        for (const TRadekSablony &r : radky) {
            if (r.Typ != typ || r.IdMaster < 1) continue;
            // The heading is added with the first matching row, so a type without templates shows
            // no empty group.
            if (!heading) {
                v.Tlacitka << QLatin1Char('+') + nazevTypu(typ);
                heading = true;
            }
            v.Tlacitka << r.Nazev;
            bool ok = false;
            const int kod = r.Kod.trimmed().toInt(&ok);
            // A code that is no number still needs an entry, or the later indexes would shift; it
            // gets 0, the same as no template.
            v.Kody << (ok ? kod : 0);
        }
    }
    v.Tlacitka << QStringLiteral("+Nastavení") << QStringLiteral("Definice šablon");
    // Negative marks the last button, which opens the definitions instead of naming a template;
    // VyberSablonuZCis tests for it.
    v.Kody << -1;
    return v;
}

bool VyberSablonuZCis(const TCisZaznamClass &cls, const QString &titulek, int pocetTypu,
                      const std::function<QString(int)> &nazevTypu, int hledanyTyp, int defaultTyp,
                      const std::function<int(const QString &data)> &typRadku,
                      const std::function<bool(int &)> &vybratZDefinic, int &kod)
{
    const auto rows = UrOpenQuery(cls.PrefDb(cls.DefaultPripojeni()),
                                  QStringLiteral("select * from cis where TypAg=%1").arg(cls.GetTypAg()));
    std::vector<TRadekSablony> radky;
    if (rows)
        for (rows->First(); !rows->Eof(); rows->Next()) {
            TRadekSablony r;
            r.Kod = rows->FieldByName(QStringLiteral("kod"))->AsString();
            r.Nazev = rows->FieldByName(QStringLiteral("nazev"))->AsString();
            r.IdMaster = rows->FieldByName(QStringLiteral("IdMaster"))->AsInteger();
            try {
                r.Typ = typRadku(rows->FieldByName(QStringLiteral("Data"))->AsString());
            } catch (const EErrorMX &) {
                continue;
            }
            radky.push_back(r);
        }
    const TVolbaSablony volba = SestavVolbuSablon(radky, pocetTypu, nazevTypu, hledanyTyp, defaultTyp);
    int index = 0;
    // A cancelled choice returns false with kod unchanged, which callers can tell from the true
    // and 0 of "Bez šablony".
    if (!TCategoryButtonsMX::InputBtn(index, titulek, volba.Tlacitka, false)) return false;
    if (index < 0 || index >= volba.Kody.size()) return false;
    if (volba.Kody[index] < 0) return vybratZDefinic(kod);
    kod = volba.Kody[index];
    return true;
}

bool VyberEmailSablonu(const TEmailFormClass &formClass, int typEmailSablony, int &kod)
{
    // The type of a row is not a column of its own, so the whole template text is decoded to get
    // it.
    return VyberSablonuZCis(
        formClass.SablonaClass(), QStringLiteral("Vyberte e-mailovou šablonu"), formClass.PocetTypuSablon(),
        [&](int typ) { return formClass.NazevTypuSablony(typ); }, typEmailSablony, formClass.DefaultTypSablony(),
        [](const QString &data) { return EmailSablonaFromStr(data).TypEmailSablony; },
        [&](int &k) { return formClass.VybratZDefinic(k); }, kod);
}

// The template's account comes first, provided it still exists, then the user's default. Failing
// both, a single available account is taken as the obvious one; with two or more the result is
// empty, so none is picked arbitrarily.
QString ZvolitUcet(const QString &ucetSablony, const std::function<bool(const QString &)> &ucetExistuje,
                   const QString &vychoziUcet, const QStringList &ucty)
{
    if (!ucetSablony.isEmpty() && ucetExistuje(ucetSablony)) return ucetSablony;
    if (!vychoziUcet.isEmpty()) return vychoziUcet;
    return ucty.size() == 1 ? ucty.first() : QString();
}

// Without a template the account is still chosen, and the record may still supply the recipient.
// With a record, subject and text go through its GetTextEmailSMS; without one they are taken as
// written. A recipient in the template has precedence over the one derived from the record.
void FillEmailFromSablona(const TEmailFormClass &formClass, TEmailZprava &zprava, int kod, const TZaznamBase *zdroj)
{
    const TEmailSablona s = kod > 0 ? LoadEmailSablona(formClass.SablonaClass(), kod) : TEmailSablona();
    zprava.KodEmailUcet =
        ZvolitUcet(s.KodEmailUcet, [&](const QString &u) { return formClass.UcetExistuje(u); },
                   formClass.VychoziUcetUzivatele(), formClass.Ucty());
    zprava.Text = zdroj ? zdroj->GetTextEmailSMS(s.Text) : s.Text;
    zprava.Predmet = zdroj ? zdroj->GetTextEmailSMS(s.Predmet) : s.Predmet;
    zprava.Prijemce = s.Prijemce;
    if (zprava.Prijemce.isEmpty() && zdroj) zprava.Prijemce = formClass.PrijemceZaznamu(s.TypEmailSablony, *zdroj);
}

// A negative id starts a new message from a template, while zero or more forwards the stored
// message with that id. The cleanup guard runs on each way out, including a cancelled choice and
// an exception, so the form must have finished with the exported files when Zobrazit returns.
// Files that were not recorded as the program's own are left alone.
bool VytvoritEmailZaznamu(const IntegerArray &ids, int id, const QStringList &prilohy, int &kod, bool vybratSablonu,
                          const TZaznamBase *zdroj, int typEmailSablony)
{
    // Whatever happens, the program's own exports do not outlive the message.
    auto uklid = qScopeGuard([&] { SmazatDocasnePrilohy(prilohy); });
    const TEmailFormClass *form = RegisteredEmailFormClass();
    if (!form) {
        // The desktop's mail program reads the files later: they stay in the
        // private folder, which goes when the program ends.
        uklid.dismiss();
        return OdeslatDesktopem(QString(), QString(), QString(), prilohy);
    }
    TEmailZprava zprava = id >= 0 ? form->NactiZpravu(id) : TEmailZprava();
    zprava.Id = id;
    zprava.Ids = ids;
    if (id < 0 && vybratSablonu && !VyberEmailSablonu(*form, typEmailSablony, kod)) return false;
    // A forwarded message keeps its stored text and account; neither the template nor zdroj is
    // applied to it.
    if (id >= 0) zprava.Predmet = QStringLiteral("Fwd: ") + zprava.Predmet;
    else FillEmailFromSablona(*form, zprava, kod, zdroj);
    // These are added behind attachments the loaded message may already have. A size of -1 marks a
    // file that does not exist.
    for (const QString &f : prilohy) {
        const QFileInfo fi(f);
        zprava.Prilohy.push_back({fi.fileName(), QDir::cleanPath(fi.absolutePath()) + QLatin1Char('/'),
                                  fi.exists() ? fi.size() : -1});
    }
    // Must follow the filling above, since it replaces the recipient with a label when several
    // records are addressed. A single id keeps the real recipient.
    if (ids.size() > 1) zprava.Prijemce = QStringLiteral("Hromadný email");
    zprava.SeSablonou = kod > 0;
    return form->Zobrazit(zprava);
}

bool VytvoritEmailPrilohy(int id, const QStringList &prilohy, int &kod, bool vybratSablonu, const TZaznamBase *zdroj,
                          int typEmailSablony)
{
    // The empty id list means that the bulk label is never set on this way.
    return VytvoritEmailZaznamu({}, id, prilohy, kod, vybratSablonu, zdroj, typEmailSablony);
}

// --- The desktop's mail program -------------------------------------------------

QStringList XdgEmailArgumenty(const QString &prijemce, const QString &predmet, const QString &text,
                              const QStringList &prilohy)
{
    QStringList args{QStringLiteral("--utf8")};
    if (!predmet.isEmpty()) args << QStringLiteral("--subject") << predmet;
    if (!text.isEmpty()) args << QStringLiteral("--body") << text;
    for (const QString &f : prilohy) {
        const QFileInfo fi(f);
        // Missing files and folders are skipped. If nothing remains, the arguments hold no
        // "--attach" and OdeslatDesktopem takes the mailto way.
        if (fi.isFile()) args << QStringLiteral("--attach") << fi.absoluteFilePath();
    }
    static const QRegularExpression bad(QStringLiteral("[\\s\\x00-\\x1f]"));
    // Commas and semicolons both separate recipients, and outer spaces are trimmed before the
    // check. From "a; b c" the first is accepted, and the space inside "b c" raises the error, so
    // no arguments are returned at all.
    for (const QString &raw : prijemce.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const QString a = raw.trimmed();
        if (a.isEmpty()) continue;
        // xdg-email reads anything beginning with "-" as an option.
        if (a.startsWith(QLatin1Char('-')) || a.contains(bad))
            RaiseError(QStringLiteral("Neplatná adresa příjemce: \"%1\"").arg(a), MB_ICONWARNING);
        args << a;
    }
    return args;
}

bool OdeslatDesktopem(const QString &prijemce, const QString &predmet, const QString &text,
                      const QStringList &prilohy)
{
    // Built even when a mailto link will be used, because this also checks the addresses; a bad
    // one raises before anything is opened.
    const QStringList args = XdgEmailArgumenty(prijemce, predmet, text, prilohy);
    bool prevzato;
    // Without attachments a mailto link is enough; files need the mail client call with its
    // "--attach" arguments.
    if (!args.contains(QStringLiteral("--attach"))) {
        QStringList adresy;
        for (const QString &a : prijemce.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
            if (!a.trimmed().isEmpty()) adresy << a.trimmed();
        // The recipients are rejoined with plain commas, so "a; b;" becomes "a,b" in the link.
        prevzato = OpenUrlOnDesktop(MailtoUrl(adresy.join(QLatin1Char(',')), predmet, text));
    } else {
        prevzato = RunDesktopMailClient(args);
    }
    // The user learns that nothing went, and where the attachments lie.
    if (!prevzato) ShowUndeliveredEmail({prijemce, predmet, text, prilohy.join(QStringLiteral("; "))});
    return prevzato;
}
