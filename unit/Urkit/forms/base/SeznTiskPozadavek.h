#pragma once
// A list print as a list hands it to the printing layer, which sits above the
// forms: what to print (the list's definitions, the grid's columns, the
// caption), how the settings are made and kept, and the list's own steps the
// printing layer calls back (which records, the copy of the rows, the detail
// table). The wiring fills TUrFormsServices::TiskSeznamu with the run-time
// list report of the printing layer.

#include "uClassMX.h"
#include "uUrPripojeni.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class TAdoMD;
class TCisZaznamClass;
class TDBGridMX;
class TPrintUr;     // the printing layer's report of one template
class TTiskSeznNas; // the printing layer's list-print settings

// The print of one document of a list's row: a print object for the
// record id, made by the printing layer's class the list names.
using TPrintZaznamuFactory = std::function<std::unique_ptr<TPrintUr>(int id)>;

// Which records of a list a print takes.
enum TDotazTiskVyberZaznamu { dtvzAktual, dtvzOznaceny, dtvzVse };

// A settings class a list offers: its caption and how one is made (code-list
// class of stored settings, the list's name, the list's definitions).
using TTiskSeznNasFactory = std::function<std::unique_ptr<TTiskSeznNas>(
    const TCisZaznamClass *cisZaznamClass, const QString &ownerName, const TFieldDefsMXArray &fieldDefs)>;
struct TTiskSeznNasTrida {
    QString Nazev;
    TTiskSeznNasFactory Create;
};

enum class TSeznTiskRezim {
    AktualniSeznam, // the grid's visible columns, plain settings
    VyberSloupcu,   // the user's default settings, edited first
    ZDefinic,       // named settings chosen from their code list
    Excel,          // the grid's columns written to a spreadsheet file
    Word,           // the grid's columns written to a text-document file
    Ciselnik,       // a code list: its settings edited before each print, all its rows
};

struct TSeznTiskPozadavek {
    TSeznTiskRezim Rezim = TSeznTiskRezim::AktualniSeznam;
    QString OwnerName; // the list's component name: stored settings are kept under it
    QString Caption;   // the window caption
    QString PopisDat;  // the description printed under the heading
    const TCisZaznamClass *CisTiskClass = nullptr;
    TFieldDefsMXArray FieldDefsMX;
    // The field names of the grid's visible columns bound to a field, in column order.
    StringArray SloupceMrizky;
    // The settings class chosen; empty Create: the plain settings.
    TTiskSeznNasTrida Trida;
    TPripojeni Pripojeni;
    TDBGridMX *Grid = nullptr;
    bool MaOznacene = false;
    // Ciselnik: the rows printed as they are, and where the caller keeps the
    // settings between prints (made on the first).
    DataSet *Data = nullptr;
    std::shared_ptr<TTiskSeznNas> *Nastaveni = nullptr;
    // Asks which records (EAbort when cancelled).
    std::function<TDotazTiskVyberZaznamu(bool nedotazovatNaAktualni)> Dotaz;
    // The chosen records copied with the given definitions' fields.
    std::function<std::unique_ptr<TAdoMD>(TDotazTiskVyberZaznamu vyber, const TFieldDefsMXArray &fieldDefs)> Kopie;
    // A print by stored settings: the chosen records with the printed columns' fields.
    std::function<std::unique_ptr<TAdoMD>(TDotazTiskVyberZaznamu vyber, const StringArray &fieldNames)> TabulkaNastaveni;
    // The detail table printed under each row, with its key fields ("a;b"),
    // for the settings' detail definitions. Empty: the list has none.
    std::function<std::unique_ptr<TAdoMD>(const TFieldDefsMXArray &detailDefs, QString &masterFields,
                                          QString &detailFields)>
        Detail;
};
