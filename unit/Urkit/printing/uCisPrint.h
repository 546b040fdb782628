#pragma once
// Users' own report templates kept as rows of the code list "Cis": each row
// one template (code, name, note, the template text in "Data", the list
// template's settings in "Data1"). Here: the per-template access rights, the
// list template's settings, the record-class interfaces that take part in
// record templates, finding a class's template rows and a computer's default
// template, printing a record with it, and the rules the template list
// applies to system templates (codes beginning with "*").

#include "uTiskMX.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class DataSet;
class TPrintUr;
class TZaznamClass;

// --- Access rights per template -------------------------------------------

struct TKodCisPristup {
    QString KodCis;
    int Pristup = 0; // the right printing the template requires
};
using TKodCisPristupy = std::vector<TKodCisPristup>;

class TKodCisPristupClass {
public:
    static void AddPristup(const QString &kodCis, int pristup, TKodCisPristupy &aKodCisPristupy);
    // The first pair whose code equals kodCis exactly; -1 when none.
    static int Find(const QString &kodCis, const TKodCisPristupy &aKodCisPristupy);
};

// Before a template prints: a template listed with a right is checked by the
// rights module for the current user, which refuses by raising. Without a
// rights checker such a template is refused. Unlisted templates print for
// everybody.
void OveritPristupSablony(const QString &kodCis, const TKodCisPristupy &aKodCisPristupy);

// --- The list template's settings ("Data1") --------------------------------

// Which records a list template prints: 0 asks, 1 the whole list, 2 the current record.
constexpr int dtazDotaz = 0;
constexpr int dtazVse = 1;
constexpr int dtazAktualni = 2;
// "Před tiskem zobrazit dotaz", "Vytisknout celý seznam", "Vytisknout aktuální záznam".
extern const QStringList TiskOmezitNaTexty;

struct TNastaveniSablonySezn {
    int DotazovatNaTiskAZ = dtazDotaz;
    bool ZobrazitVMenu = false;
    bool operator==(const TNastaveniSablonySezn &) const = default;
};
// "Data1" as name=value lines ("_DotazovatNaTiskAZ", "_ZobrazitVMenu").
QString NastaveniSablonySeznToData1(const TNastaveniSablonySezn &nastaveni);
// An empty text, unknown names and unreadable values give the defaults
// (0 and false); a value outside 0..2 is an error naming the setting.
TNastaveniSablonySezn Data1ToNastaveniSablonySezn(const QString &data1);

// --- Record-class interfaces -----------------------------------------------

// A record whose class keeps a default template per computer.
class IVychoziSablonaZaznamu {
public:
    virtual ~IVychoziSablonaZaznamu() = default;
    // The "TypAg" of the class's template rows.
    virtual int GetTypAgSablony() const = 0;
    virtual QString GetVychoziKodSablony() const = 0;
    virtual void SetVychoziKodSablony(const QString &kod) = 0;
};

// A record whose class names the print class of its records.
class ITiskZaznamu {
public:
    virtual ~ITiskZaznamu() = default;
    // A print object of the class's record print for record id.
    virtual std::unique_ptr<TPrintUr> CreatePrintZaznamu(int id) const = 0;
};

// --- Template rows and default templates -----------------------------------

class TCisPrintZaznamuClass {
public:
    // The template rows of the record class's template kind, open, with the
    // fields "id" and "Data": the row of the code when it exists, else (and
    // for an empty code, the class's default template code) every row of the kind.
    static std::unique_ptr<DataSet> GetCisUloziste(const TZaznamClass &aRecordClass, const QString &aKodCisPrint);
    // "DefaultKod" of section aClassName in the computer's INI file.
    static QString GetDefaultKod(const QString &aClassName);
    static void SetDefaultKod(const QString &aClassName, const QString &aKod);
    // The template text ("Data") of the template row in the record XML file
    // fileNameSablona, read as a row of the template class aSablonyClass;
    // empty when the file does not exist. A damaged file raises EUrError
    // naming what is wrong; nothing is stored.
    static QString GetSestava(const QString &fileNameSablona, const TZaznamClass &aSablonyClass);
    // Prints record aID with the class's print class and its default template.
    static void Tisk(const TZaznamClass &aRecordClass, int aID, int pocetKopii, TTypTisk typTisk);
};

// --- System templates ------------------------------------------------------

// What the user chose for a system template he wanted to change.
enum class TZmenaSystemoveSablony { Zrusit, VytvoritKopii, ZadatHeslo };
// The question before a system template is changed ("Vytvořit kopii" or
// "Zadat heslo"); closing cancels.
TZmenaSystemoveSablony DotazZmenaSystemoveSablony(const QString &caption);
// The question before a system template is deleted: true when the user asks
// for the manager password ("Zadat heslo"), false when he closed it.
bool DotazSmazaniSystemoveSablony(const QString &caption);
// The question before a template becomes the computer's default.
bool DotazNastavitVychoziSablonu(const QString &nazev, const QString &pocitac);
// The mark drawn after a row's name or code in the template list: "<Výchozí>"
// for the default template (blue), "<Originál>" for a system template (red);
// empty when none.
QString ZnackaSablony(const QString &kod, const QString &vychoziKod, bool sloupecKod);
