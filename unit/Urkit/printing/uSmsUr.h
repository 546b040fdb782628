#pragma once
// SMS composition about a record: the templates users keep as code-list rows
// (an XML document in "Data"), the template choice, the filling of a new
// message and opening the SMS form an application registers.

#include "uEmailUr.h"

#include <QString>

struct TSmsSablona {
    QString KodSmsUcet;
    QString Prijemce;
    QString Text;
    int TypSmsSablony = 0;
    bool operator==(const TSmsSablona &) const = default;
};

// The stored form: element "root" under the top element with the attributes
// "KodSmsUcet", "Prijemce", "Text", "TypSmsSablony". A document without
// "root" is an empty template; a missing type reads -1. A text that is no
// XML is an error naming the SMS template.
TSmsSablona SmsSablonaFromXml(const QString &data);
QString SmsSablonaToXml(const TSmsSablona &sablona);

struct TSmsZprava {
    int Id = -1;
    QString KodSmsUcet;
    QString Prijemce;
    QString Text;
};

// The SMS edit form an application registers, with its template and account
// code lists and the recipient provider.
class TSmsFormClass {
public:
    virtual ~TSmsFormClass() = default;
    virtual const TCisZaznamClass &SablonaClass() const = 0;
    virtual int DefaultTypSablony() const { return 0; }
    virtual int PocetTypuSablon() const = 0;
    virtual QString NazevTypuSablony(int typ) const = 0;
    virtual bool VybratZDefinic(int &kod) const = 0;
    // The recipient for a template type, also without a record.
    virtual QString PrijemceZaznamu(int typ, const TZaznamBase *zaznam) const = 0;
    virtual bool UcetExistuje(const QString &kod) const = 0;
    virtual QString VychoziUcetUzivatele() const { return {}; }
    virtual QStringList Ucty() const = 0;
    virtual bool Zobrazit(TSmsZprava &zprava) const = 0;
};

const TSmsFormClass *RegisteredSmsFormClass();
void RegisterSmsFormClass(const TSmsFormClass *formClass);

TSmsSablona LoadSmsSablona(const TCisZaznamClass &sablonaClass, int kod);
bool VybratSmsSablonu(const TSmsFormClass &formClass, int typSmsSablony, int &kod);
void FillSmsFromSablona(const TSmsFormClass &formClass, TSmsZprava &zprava, int kod, const TZaznamBase *zdroj);
// Opens the SMS form for message id; false when the user refused or no SMS
// form is registered.
bool VytvoritSmsZaznamu(int id, int &kod, bool vybratSablonu, const TZaznamBase *zdroj, int typSmsSablony);

// How many messages a text takes: 160 characters in one (153 per part when
// longer) when every character is of the GSM alphabet, else 70 (67 per part).
// The extension characters of the GSM alphabet count twice. 0 for an empty text.
int PocetSmsZprav(const QString &text);
