#pragma once
// E-mail composition about records: the templates users keep as code-list
// rows, the template choice, the filling of a new message, and opening it.
// An application registers its e-mail edit form class; without one the
// message goes to the desktop's mail program (xdg-email with the
// attachments, a "mailto:" link without). Attachments made by the program
// (exported reports in its private temporary folder) are deleted after the
// e-mail form closes; nothing else is ever deleted.

#include "uClassMX.h"
#include "uTiskMX.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TCisZaznamClass;
class TZaznamBase;

struct TEmailSablona {
    QString KodEmailUcet;
    QString Prijemce;
    QString Predmet;
    QString Prilohy;
    QString Text;
    int TypEmailSablony = 0;
    std::optional<TTypTisk> FormatPrilohy; // absent in templates stored without it
    bool operator==(const TEmailSablona &) const = default;
};

// The separator of a stored template's fields: dot above, "|", dot above.
extern const QString OddelovacEmailSablony;
// Reads a stored template ("Data" of its row). A type or attachment format
// that is not a number (or no output mode) is an error naming the field.
TEmailSablona EmailSablonaFromStr(const QString &data);
QString EmailSablonaToStr(const TEmailSablona &sablona);

// One attachment of a message; Size -1 for a missing file.
struct TEmailPriloha {
    QString FileName;
    QString Dir; // with a trailing "/"
    qint64 Size = -1;
    QString Path() const { return Dir + FileName; }
};

// A message as the e-mail form edits it.
struct TEmailZprava {
    int Id = -1; // -1 a new message
    IntegerArray Ids; // the records it is about
    QString KodEmailUcet;
    QString Prijemce; // "Hromadný email" for several records
    QString Predmet;
    QString Text;
    std::vector<TEmailPriloha> Prilohy;
    bool SeSablonou = false; // filled from a template: the form opens in edit state
};

// The e-mail edit form an application registers, with its template and
// account code lists.
class TEmailFormClass {
public:
    virtual ~TEmailFormClass() = default;
    virtual const TCisZaznamClass &SablonaClass() const = 0;
    // The template class's default type.
    virtual int DefaultTypSablony() const { return 0; }
    // The highest template type and its caption.
    virtual int PocetTypuSablon() const = 0;
    virtual QString NazevTypuSablony(int typ) const = 0;
    // Opens the template definitions for picking; true with the picked code.
    virtual bool VybratZDefinic(int &kod) const = 0;
    // The recipient of a record for a template type.
    virtual QString PrijemceZaznamu(int typ, const TZaznamBase &zaznam) const = 0;
    // Accounts: whether the account code list knows a code, the user's default
    // account, and the codes of all accounts.
    virtual bool UcetExistuje(const QString &kod) const = 0;
    virtual QString VychoziUcetUzivatele() const { return {}; }
    virtual QStringList Ucty() const = 0;
    // An existing message (a forward) as it is stored.
    virtual TEmailZprava NactiZpravu(int id) const = 0;
    // Runs the form modally on the message; true when the user confirmed it.
    virtual bool Zobrazit(TEmailZprava &zprava) const = 0;
};

// The registered form class; null in a program without one.
const TEmailFormClass *RegisteredEmailFormClass();
void RegisterEmailFormClass(const TEmailFormClass *formClass);

// "Data" of the template row of code kod; a missing row is a programming error.
QString DataSablony(const TCisZaznamClass &sablonaClass, int kod);
// The template of code kod (0 or less: an empty one). A missing row is a
// programming error.
TEmailSablona LoadEmailSablona(const TCisZaznamClass &sablonaClass, int kod);

// The template choice: false when the dialog was closed; kod 0 without a template.
bool VyberEmailSablonu(const TEmailFormClass &formClass, int typEmailSablony, int &kod);
// The buttons of the choice ("+" headings) and the template code of each
// button (0 "Bez šablony", -1 "Definice šablon"), from the template rows.
struct TVolbaSablony {
    StringArray Tlacitka;
    IntegerArray Kody;
};
struct TRadekSablony {
    QString Kod;
    QString Nazev;
    int Typ = 0;
    int IdMaster = 0;
};
TVolbaSablony SestavVolbuSablon(const std::vector<TRadekSablony> &radky, int pocetTypu,
                                const std::function<QString(int)> &nazevTypu, int hledanyTyp, int defaultTyp);

// The choice over the rows of a template class, a row's type decoded from
// its "Data" by typRadku (a damaged row is not offered), under the title.
bool VyberSablonuZCis(const TCisZaznamClass &cls, const QString &titulek, int pocetTypu,
                      const std::function<QString(int)> &nazevTypu, int hledanyTyp, int defaultTyp,
                      const std::function<int(const QString &data)> &typRadku,
                      const std::function<bool(int &)> &vybratZDefinic, int &kod);
// The account of a new message: the template's when the account code list
// knows it, else the user's default, else the only account there is.
QString ZvolitUcet(const QString &ucetSablony, const std::function<bool(const QString &)> &ucetExistuje,
                   const QString &vychoziUcet, const QStringList &ucty);

// Fills a new message from template kod (0: none) and the source record.
void FillEmailFromSablona(const TEmailFormClass &formClass, TEmailZprava &zprava, int kod, const TZaznamBase *zdroj);

// Opens the e-mail form (or, without a registered form, the desktop's mail
// program) about records ids with the attachment files. False when the user
// refused; the program's own attachment files are deleted afterwards.
bool VytvoritEmailZaznamu(const IntegerArray &ids, int id, const QStringList &prilohy, int &kod, bool vybratSablonu,
                          const TZaznamBase *zdroj, int typEmailSablony);
bool VytvoritEmailPrilohy(int id, const QStringList &prilohy, int &kod, bool vybratSablonu, const TZaznamBase *zdroj,
                          int typEmailSablony);

// --- The desktop's mail program -----------------------------------------------
// The arguments of xdg-email (no shell in between): every attachment that
// exists, recipients split at "," and ";". A recipient that is no plain
// address (empty, beginning with "-", or holding blanks or control
// characters) is an error.
QStringList XdgEmailArgumenty(const QString &prijemce, const QString &predmet, const QString &text,
                              const QStringList &prilohy);
// xdg-email with the attachments; a "mailto:" link without any.
bool OdeslatDesktopem(const QString &prijemce, const QString &predmet, const QString &text,
                      const QStringList &prilohy);
