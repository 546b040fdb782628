/*
 * Describes the fields of plants, distributors, production months and issued invoices as
 * compile-time rows, and turns field names into value indexes. The same rows are used twice:
 * AppendPvrPole copies them at run time into the framework's definitions, numbering each by the
 * size of the array so far, while PvrPoleIndex works out the same number during compilation from a
 * start index and the row's place. The two agree only while tables are appended in the order the
 * start indexes assume, with nothing put between them. Inserting, removing or moving a row
 * therefore shifts the index of the rows after it, whereas Order changes no index.
 */
#pragma once
// The field definitions of the product's records as constant tables: one row
// per field, in the order the record classes append them after the
// framework's fields. The value index of a field is its position, so the
// record classes derive their index constants from these tables.

#include "FieldTypes.h"
#include "uClassMX.h"

#include <cstdint>
#include <span>
#include <string_view>

// One bit per yes/no trait, which AppendPvrPole translates one by one into members of TFieldDefMX;
// a new bit has no effect until it is handled there too. The underlying type matches
// TPvrPole::Flags, so bits up to 1 << 15 fit. The enum is unscoped so that rows can join flags
// with a plain |.
enum TPvrPoleFlag : uint16_t {
    // A row without this bit is still appended and still takes up a value index, as TypAg and the
    // Kumul_ rows of the plant do; only its Visible setting is false.
    ppVisible = 1 << 0,       // visible in lists by default
    // Stored inverted, as ExistsInDB = false. The Rez rows carry it to hold their places: dropping
    // one would lower the index of each later invoice field by one. A computed row may give its
    // expression in Sql, as _CenaBD does.
    ppMimoTabulku = 1 << 1,   // computed or reserved, no column of the table
    // Independent of ppVisible in AppendPvrPole; the tables here set it only through pvrpole::VD,
    // which joins the two.
    ppDefault = 1 << 2,       // a default column of lists
    // Sets AlwaysVisible and nothing else, so the distributor's name, the row that uses it, also
    // carries the visible and default bits through VD.
    ppVzdy = 1 << 3,          // always visible
    // Left off the running totals on purpose of arithmetic: months of 10 and 20 have cumulative
    // values 10 and 30, whose sum of 40 counts the first month twice, while the plain column adds
    // up to the right 30.
    ppSuma = 1 << 4,          // a sum in list footers
    // Not implied by ppMimoTabulku, so a computed row has to name both, as _CenaBD and _CenaDPH
    // do; their parts are columns with rows of their own. Without this bit ZapisLog keeps the
    // default of TFieldDefMX.
    ppNelogovat = 1 << 5,     // never written to the change log
    // With neither alignment bit set, the definition keeps the framework's own default alignment.
    ppVpravo = 1 << 6,        // right-aligned
    // Tested after ppVpravo in AppendPvrPole, so a row that carried both would end up
    // left-aligned.
    ppVlevo = 1 << 7,         // left-aligned
    // Switches TypVyhledavani to tvfOba; rows without it keep the default search kind of
    // TFieldDefMX.
    ppHledatObema = 1 << 8,   // searched from the start and inside the text
    // AppendPvrPole fills the whole FieldItem link from this single bit, with the register number
    // and the field name fixed there. A code from another register therefore needs its own flag or
    // a further member, not this one.
    ppEvidenceVyrobny = 1 << 9, // a code of the plants register (its field "kod")
};

// An aggregate of literals, so whole tables can be constexpr. Rows use designated initializers,
// which C++ requires in declaration order: swapping two members here breaks the rows that name
// both. Members a row omits take the defaults below.
struct TPvrPole {
    // The one text member without a default, so each row has to give it: PvrPolePozice builds a
    // string_view from it, which must not get a null pointer. Matching is case-sensitive, so the
    // invoice's "rez3" is not found as "Rez3". Converted as Latin-1, so keep it to plain ASCII.
    const char *Name;
    // Also picks the list column's width in SirkaSloupce. Reserved rows may leave it at ftUnknown,
    // which falls to that function's default of 90 pixels.
    TFieldType Type = ftUnknown;
    // A length in characters, given for text rows and left at 0 for the others. The definition
    // receives it unchanged, while the column's pixel width limits it to 4 to 30 first: 50 gives
    // 30 * 7 + 8 = 218, and 3 gives 4 * 7 + 8 = 36.
    int Width = 0;
    const char *Label = "";
    // A sum of TPvrPoleFlag bits, for example VD | ppSuma = 1 + 4 + 16 = 21. Zero means a stored
    // column that is hidden by default and has no footer sum.
    uint16_t Flags = 0;
    // Becomes OrderIndex and is separate from the value index. VykupPrebytkuCena of the plant is
    // at position 14 but has order 1071, right after DecentralniVyrobniCena at position 6 with
    // 1070. To move a column, change this number and leave the row where it is.
    int Order = 0;
    // Passed on as it stands; the number of decimals is chosen per field, such as ",0.00" for
    // amounts and ",0.000" for prices per kWh.
    const char *Format = "";
    // Copied whole into the definition, so a further framework property can be used in a row
    // without touching AppendPvrPole, unlike a new bit in Flags.
    TFieldDefsMXVlastnosti Vlastnosti = {};
    // The expression behind a computed field. Its "%0:s" placeholders are copied unfilled, so each
    // column in it needs its own prefix, as in the three parts of _CenaBD.
    const char *Sql = "";
    // Field names separated by ";", for example "_SplatnostDnu;dSplat" for ZbyvaUhradit. They are
    // plain text that the compiler does not compare with the tables, so renaming a row means
    // searching these lists as well.
    const char *Requires = "";
};

namespace pvrpole {
constexpr uint16_t V = ppVisible;
// 1 | 4 = 5. Further bits are joined on in the row itself.
constexpr uint16_t VD = ppVisible | ppDefault;
// Shared by the street, town, postcode and country rows of both distributor addresses, so the two
// addresses behave alike.
constexpr TFieldDefsMXVlastnosti Adresa = {fdvHromadneOpravy, fdvNaseptavacJenZobrazit};
// Property sets are not joined with | as flags are; a row that needs more than this lists its full
// set, as icAdr of the invoice does.
constexpr TFieldDefsMXVlastnosti HO = {fdvHromadneOpravy};
// For the invoice's stored tax bases, tax amounts, foreign price and currency code; the computed
// totals _CenaBD and _CenaDPH go without it.
constexpr TFieldDefsMXVlastnosti Prot = {fdvProtokol};
// For the issue date and the tax date only. The due and payment dates take HO, so they have no
// part in fdvCiselnaRada_Datum.
constexpr TFieldDefsMXVlastnosti Datum = {fdvProtokol, fdvHromadneOpravy, fdvCiselnaRada_Datum};
} // namespace pvrpole

// Plant, table Vyrobny.
inline constexpr TPvrPole VyrobnaPole[] = {
    {.Name = "Nazev", .Type = ftString, .Width = 50, .Label = "Název", .Flags = pvrpole::VD, .Order = 1010},
    {.Name = "AdresaVyrobny", .Type = ftString, .Width = 200, .Label = "Adresa výrobny", .Flags = pvrpole::V, .Order = 1015},
    {.Name = "cLicenceVyrobny", .Type = ftString, .Width = 20, .Label = "Číslo licence výrobny", .Order = 1030},
    {.Name = "ZelenyBonus", .Type = ftBoolean, .Label = "Zelený bonus", .Flags = pvrpole::VD, .Order = 1040},
    {.Name = "icAdr", .Type = ftString, .Width = 8, .Label = "IČ distributora", .Flags = pvrpole::V, .Order = 1050},
    {.Name = "VykupniCena", .Type = ftCurrency, .Label = "Výkupní cena", .Flags = pvrpole::V, .Order = 1060, .Format = ",0.00"},
    {.Name = "DecentralniVyrobniCena", .Type = ftCurrency, .Label = "Cena za decentrální výrobu [cena/kWh]",
     .Flags = pvrpole::V, .Order = 1070, .Format = ",0.000"},
    {.Name = "VyrobniCisloElektromeru", .Type = ftString, .Width = 30, .Label = "Výrobní číslo elektroměru", .Order = 1080},
    {.Name = "dPripojeni", .Type = ftDateTime, .Label = "Datum uvedení do provozu", .Flags = pvrpole::V, .Order = 1090},
    {.Name = "NapetiVedeni", .Type = ftInteger, .Label = "Napětí v předávacím místě", .Flags = pvrpole::V, .Order = 1100,
     .Format = ",0"},
    {.Name = "Vykon", .Type = ftCurrency, .Label = "Instalovaný výkon", .Flags = pvrpole::V, .Order = 1110, .Format = ",0.00"},
    {.Name = "cObj", .Type = ftString, .Width = 15, .Label = "Číslo objednávky", .Order = 1100},
    {.Name = "TarifniSazba", .Type = ftInteger, .Label = "Tarifní sazba", .Flags = pvrpole::V, .Order = 1115},
    {.Name = "DruhOZE", .Type = ftInteger, .Label = "Druh OZE", .Flags = pvrpole::V, .Order = 1120},
    {.Name = "VykupPrebytkuCena", .Type = ftCurrency, .Label = "Cena za výkup přebytků [cena/kWh]", .Flags = pvrpole::V,
     .Order = 1071, .Format = ",0.000"},
    {.Name = "VyuctovaciObdobi", .Type = ftInteger, .Label = "Vyúčtovací období", .Flags = pvrpole::V, .Order = 1130},
    {.Name = "PocStav_Vyroba", .Type = ftCurrency},
    {.Name = "PocStav_Dodavka", .Type = ftCurrency},
    {.Name = "PocStav_Odber", .Type = ftCurrency},
    {.Name = "PocStav_TechnologickaSpotreba", .Type = ftCurrency},
    {.Name = "Kumul_Rok", .Type = ftInteger},
    {.Name = "Kumul_Vyroba", .Type = ftCurrency},
    {.Name = "Kumul_Dodavka", .Type = ftCurrency},
    {.Name = "Kumul_Odber", .Type = ftCurrency},
    {.Name = "Kumul_TechnologickaSpotreba", .Type = ftCurrency},
    {.Name = "cSmlouvy", .Type = ftString, .Width = 20, .Label = "Číslo smlouvy", .Order = 1085},
    {.Name = "PredavaciMisto", .Type = ftString, .Width = 30, .Label = "Označení předávacího místa", .Order = 1086},
    {.Name = "TransformacniZtrata", .Type = ftCurrency, .Label = "Transformační ztráta", .Flags = pvrpole::V,
     .Order = 1072, .Format = ",0.0000%"},
    {.Name = "KonstantaElektromeru", .Type = ftCurrency, .Label = "Konstanta elektroměru", .Flags = pvrpole::V,
     .Order = 1073},
};

// Distributor, table Adr.
inline constexpr TPvrPole DistributorPole[] = {
    {.Name = "TypAg", .Type = ftInteger},
    {.Name = "nazev", .Type = ftString, .Width = 80, .Label = "Název",
     .Flags = pvrpole::VD | ppVzdy | ppHledatObema, .Order = 1020, .Vlastnosti = pvrpole::HO},
    {.Name = "del", .Type = ftBoolean, .Label = "Neaktivní", .Flags = pvrpole::V, .Order = 5040},
    {.Name = "sUlice", .Type = ftString, .Width = 50, .Label = "Ulice", .Flags = pvrpole::V, .Order = 1210,
     .Vlastnosti = pvrpole::Adresa},
    {.Name = "sMesto", .Type = ftString, .Width = 50, .Label = "Město", .Flags = pvrpole::V, .Order = 1220,
     .Vlastnosti = pvrpole::Adresa},
    {.Name = "sPSC", .Type = ftString, .Width = 6, .Label = "PSČ", .Flags = pvrpole::V, .Order = 1230,
     .Vlastnosti = pvrpole::Adresa},
    {.Name = "sKodZeme", .Type = ftString, .Width = 5, .Label = "Kód země", .Flags = pvrpole::V | ppMimoTabulku,
     .Order = 1240, .Vlastnosti = pvrpole::Adresa},
    {.Name = "kUlice", .Type = ftString, .Width = 50, .Label = "Dodací adresa|Ulice", .Flags = pvrpole::V, .Order = 1310,
     .Vlastnosti = pvrpole::Adresa},
    {.Name = "kMesto", .Type = ftString, .Width = 50, .Label = "Dodací adresa|Město", .Flags = pvrpole::V, .Order = 1320,
     .Vlastnosti = pvrpole::Adresa},
    {.Name = "kPSC", .Type = ftString, .Width = 6, .Label = "Dodací adresa|PSČ", .Flags = pvrpole::V, .Order = 1330,
     .Vlastnosti = pvrpole::Adresa},
    {.Name = "kKodZeme", .Type = ftString, .Width = 5, .Label = "Dodací adresa|Kód země", .Order = 1340,
     .Vlastnosti = pvrpole::Adresa},
    {.Name = "tel", .Type = ftString, .Width = 50, .Label = "Tel.", .Flags = pvrpole::V, .Order = 1420,
     .Vlastnosti = pvrpole::HO},
    {.Name = "Mobil", .Type = ftString, .Width = 50, .Label = "Mobil", .Flags = pvrpole::V, .Order = 1430,
     .Vlastnosti = pvrpole::HO},
    {.Name = "Fax", .Type = ftString, .Width = 50, .Label = "Fax", .Flags = pvrpole::V, .Order = 1440,
     .Vlastnosti = pvrpole::HO},
    {.Name = "email", .Type = ftString, .Width = 50, .Label = "Email", .Flags = pvrpole::V, .Order = 1450,
     .Vlastnosti = pvrpole::HO},
    {.Name = "url", .Type = ftString, .Width = 50, .Label = "WWW", .Flags = pvrpole::V, .Order = 1460,
     .Vlastnosti = pvrpole::HO},
    {.Name = "Pozn", .Type = ftString, .Width = 60, .Label = "Poznámka", .Flags = pvrpole::V, .Order = 1030,
     .Vlastnosti = pvrpole::HO},
    {.Name = "ko", .Type = ftString, .Width = 50, .Label = "Kontaktní osoba", .Flags = pvrpole::VD, .Order = 1410,
     .Vlastnosti = pvrpole::HO},
    {.Name = "dic", .Type = ftString, .Width = 20, .Label = "DIČ", .Flags = pvrpole::V, .Order = 1051},
    {.Name = "IC", .Type = ftString, .Width = 8, .Label = "IČ", .Flags = pvrpole::VD, .Order = 1050,
     .Vlastnosti = {fdvNaseptavacZacatek}},
    {.Name = "CP", .Type = ftString, .Width = 5, .Label = "Číslo pobočky", .Order = 1040, .Requires = "IC"},
    {.Name = "KS", .Type = ftString, .Width = 10, .Label = "Konst. symbol", .Flags = pvrpole::V, .Order = 1060,
     .Vlastnosti = pvrpole::HO},
    {.Name = "Splatnost", .Type = ftInteger, .Label = "Splatnost dnů", .Flags = pvrpole::V, .Order = 1070},
};

// The month, plant and metered quantities shared by production and invoices.
inline constexpr TPvrPole VyrobaBasePole[] = {
    {.Name = "mesic", .Type = ftInteger, .Label = "Vyúčtování|Měsíc", .Flags = pvrpole::VD, .Order = 1010},
    {.Name = "rok", .Type = ftInteger, .Label = "Vyúčtování|Rok", .Flags = pvrpole::VD, .Order = 1020},
    {.Name = "KodVyrobny", .Type = ftString, .Width = 15, .Label = "Výrobna",
     .Flags = pvrpole::V | ppVpravo | ppEvidenceVyrobny, .Order = 1005},
    {.Name = "Vyroba", .Type = ftCurrency, .Label = "Svorková výroba", .Flags = pvrpole::VD | ppSuma, .Order = 1200,
     .Format = ",0.00"},
    // The label's misspelling is how the column has always been captioned.
    {.Name = "VyrobaKumul", .Type = ftCurrency, .Label = "Kumulované hodnoty|Svorková výrova", .Flags = pvrpole::V,
     .Order = 1110, .Format = ",0.00"},
    {.Name = "Dodavka", .Type = ftCurrency, .Label = "Dodávka elektřiny", .Flags = pvrpole::VD | ppSuma, .Order = 1220,
     .Format = ",0.00"},
    {.Name = "DodavkaKumul", .Type = ftCurrency, .Label = "Kumulované hodnoty|Dodávka elektřiny", .Flags = pvrpole::V,
     .Order = 1120, .Format = ",0.00"},
    {.Name = "Odber", .Type = ftCurrency, .Label = "Odběr elektřiny", .Flags = pvrpole::VD | ppSuma, .Order = 1240,
     .Format = ",0.00"},
    {.Name = "OdberKumul", .Type = ftCurrency, .Label = "Kumulované hodnoty|Odběr elektřiny", .Flags = pvrpole::V,
     .Order = 1130, .Format = ",0.00"},
    {.Name = "TechnologickaSpotreba", .Type = ftCurrency, .Label = "Technologická spotřeba",
     .Flags = pvrpole::V | ppSuma, .Order = 1260, .Format = ",0.00"},
    {.Name = "TechnologickaSpotrebaKumul", .Type = ftCurrency, .Label = "Kumulované hodnoty|Technologická spotřeba",
     .Flags = pvrpole::V, .Order = 1140, .Format = ",0.00"},
    {.Name = "DodavkaNT", .Type = ftCurrency, .Label = "Dodávka elektřiny|NT", .Flags = pvrpole::V | ppSuma,
     .Order = 1221, .Format = ",0.00"},
    {.Name = "DodavkaVT", .Type = ftCurrency, .Label = "Dodávka elektřiny|VT", .Flags = pvrpole::V | ppSuma,
     .Order = 1222, .Format = ",0.00"},
    {.Name = "DodavkaNTKumul", .Type = ftCurrency, .Label = "Kumulované hodnoty|Dodávka elektřiny|NT",
     .Flags = pvrpole::V, .Order = 1121, .Format = ",0.00"},
    {.Name = "DodavkaVTKumul", .Type = ftCurrency, .Label = "Kumulované hodnoty|Dodávka elektřiny|VT",
     .Flags = pvrpole::V, .Order = 1122, .Format = ",0.00"},
};

// Production adds the number of the invoice that billed the month.
inline constexpr TPvrPole VyrobaPole[] = {
    {.Name = "cFak", .Type = ftString, .Width = 15, .Label = "Číslo faktury", .Flags = pvrpole::VD | ppVpravo,
     .Order = 1040},
};

// Issued invoice, table Fak, after the shared columns.
inline constexpr TPvrPole FakVydPole[] = {
    {.Name = "dVystav", .Type = ftDate, .Label = "Datum vystavení", .Flags = pvrpole::VD, .Order = 1410,
     .Vlastnosti = pvrpole::Datum},
    {.Name = "dSplat", .Type = ftDate, .Label = "Datum splatnosti", .Flags = pvrpole::V, .Order = 1420,
     .Vlastnosti = pvrpole::HO},
    {.Name = "dZdan", .Type = ftDate, .Label = "Datum zdaň. plnění", .Flags = pvrpole::V, .Order = 1430,
     .Vlastnosti = pvrpole::Datum},
    {.Name = "dUhrady", .Type = ftDate, .Label = "Datum úhrady", .Flags = pvrpole::VD, .Order = 1440,
     .Vlastnosti = pvrpole::HO},
    {.Name = "icAdr", .Type = ftString, .Width = 8, .Label = "IČ distributora", .Flags = pvrpole::V, .Order = 1320,
     .Vlastnosti = {fdvProtokol, fdvHromadneOpravy, fdvHromadneOpravy_BezRozsireneZmeny}},
    {.Name = "VS", .Type = ftString, .Width = 10, .Label = "Var. symbol", .Flags = pvrpole::V, .Order = 1330,
     .Vlastnosti = pvrpole::HO},
    {.Name = "KS", .Type = ftString, .Width = 10, .Label = "Konst. symbol", .Flags = pvrpole::V, .Order = 1340,
     .Vlastnosti = pvrpole::HO},
    {.Name = "TypUhrady", .Type = ftInteger, .Label = "Typ úhrady", .Flags = ppVlevo, .Order = 1350},
    {.Name = "CenaBDz", .Type = ftBCD, .Label = "Cena bez DPH (zákl. DPH)", .Order = 1700, .Vlastnosti = pvrpole::Prot},
    {.Name = "CenaBDs", .Type = ftBCD, .Label = "Cena bez DPH (sníž. DPH)", .Order = 1710, .Vlastnosti = pvrpole::Prot},
    {.Name = "CenaBDn", .Type = ftBCD, .Label = "Cena bez DPH (0% DPH)", .Order = 1720, .Vlastnosti = pvrpole::Prot},
    {.Name = "_CenaBD", .Type = ftBCD, .Label = "Celkem (bez\u00A0DPH)",
     .Flags = pvrpole::V | ppMimoTabulku | ppNelogovat | ppSuma, .Order = 1610, .Format = ",0.00",
     .Sql = "%0:s.CenaBDz + %0:s.CenaBDs + %0:s.CenaBDn"},
    {.Name = "CenaDPHz", .Type = ftBCD, .Label = "DPH základní", .Order = 1730, .Vlastnosti = pvrpole::Prot},
    {.Name = "CenaDPHs", .Type = ftBCD, .Label = "DPH snížená", .Order = 1740, .Vlastnosti = pvrpole::Prot},
    {.Name = "_CenaDPH", .Type = ftBCD, .Flags = ppMimoTabulku | ppNelogovat, .Format = ",0.00",
     .Sql = "%0:s.CenaDPHz + %0:s.CenaDPHs "},
    {.Name = "CenaSD", .Type = ftBCD, .Flags = ppSuma, .Order = 1620, .Format = ",0.00"},
    {.Name = "CenaKUhrade", .Type = ftBCD, .Label = "Celkem (s\u00A0DPH)", .Flags = pvrpole::VD | ppSuma, .Order = 1621,
     .Format = ",0.00"},
    {.Name = "CenaUhrada", .Type = ftBCD, .Label = "Uhrazeno", .Flags = pvrpole::V | ppSuma, .Order = 1640,
     .Format = ",0.00"},
    {.Name = "CenaDev", .Type = ftBCD, .Label = "Cena v cizí měně", .Order = 1650, .Format = ",0.00",
     .Vlastnosti = pvrpole::Prot, .Requires = "KodMeny"},
    {.Name = "ZbyvaUhradit", .Type = ftBCD, .Label = "Zbývá uhradit", .Flags = pvrpole::V | ppSuma, .Order = 1660,
     .Format = ",0.00", .Requires = "_SplatnostDnu;dSplat"},
    {.Name = "KodMeny", .Type = ftString, .Width = 3, .Label = "Kód měny", .Vlastnosti = pvrpole::Prot},
    {.Name = "Kurz", .Type = ftBCD, .Label = "Kurz", .Order = 1670},
    {.Name = "cFakDobr", .Type = ftString, .Width = 15, .Label = "Číslo dobropisu", .Order = 1130},
    {.Name = "Pozn", .Type = ftString, .Width = 200, .Label = "Poznámka", .Order = 1140, .Vlastnosti = pvrpole::HO},
    {.Name = "_SplatnostDnu", .Type = ftInteger, .Label = "Splatnost dnů", .Flags = pvrpole::V | ppMimoTabulku | ppVpravo,
     .Order = 1450, .Requires = "ZbyvaUhradit;_SplatnostDnu;del;dSplat"},
    {.Name = "del", .Type = ftBoolean, .Label = "Storno", .Order = 5020, .Vlastnosti = pvrpole::HO},
    {.Name = "Rez1", .Flags = ppMimoTabulku},
    {.Name = "Rez2", .Flags = ppMimoTabulku},
    {.Name = "rez3", .Flags = ppMimoTabulku},
    {.Name = "Rez4", .Flags = ppMimoTabulku},
    {.Name = "Rez5", .Flags = ppMimoTabulku},
    {.Name = "Rez6", .Flags = ppMimoTabulku},
    {.Name = "Rez7", .Flags = ppMimoTabulku},
    {.Name = "Rez8", .Flags = ppMimoTabulku},
    {.Name = "Rez9", .Flags = ppMimoTabulku},
    {.Name = "VyrobniCisloElektromeru", .Type = ftString, .Width = 30, .Label = "Výrobní číslo elektroměru"},
    {.Name = "Rez10", .Type = ftCurrency, .Flags = ppMimoTabulku},
    {.Name = "Rez12", .Type = ftCurrency, .Flags = ppMimoTabulku},
    {.Name = "Rez13", .Type = ftCurrency, .Flags = ppMimoTabulku},
    {.Name = "Rez14", .Type = ftCurrency, .Flags = ppMimoTabulku},
    {.Name = "ZelenyBonus", .Type = ftBoolean, .Label = "Zelený bonus", .Flags = pvrpole::V, .Order = 1200},
    {.Name = "VykupniCena", .Type = ftCurrency, .Label = "Výkupní cena", .Flags = pvrpole::V, .Order = 1210,
     .Format = ",0.00"},
    {.Name = "DecentralniVyrobniCena", .Type = ftCurrency, .Label = "Decentrální výrobní cena", .Flags = pvrpole::V,
     .Order = 1220, .Format = ",0.000"},
    {.Name = "VykupPrebytkuCena", .Type = ftCurrency, .Label = "Výkup přebytků", .Flags = pvrpole::V, .Order = 1221,
     .Format = ",0.000"},
    {.Name = "TextFak", .Type = ftMemo},
    {.Name = "TransformacniZtrata", .Type = ftCurrency, .Label = "Transformační ztráta", .Flags = pvrpole::V,
     .Order = 1022, .Format = ",0.0000%"},
    {.Name = "Rez18", .Flags = ppMimoTabulku},
    {.Name = "Rez19", .Flags = ppMimoTabulku},
    {.Name = "Rez20", .Flags = ppMimoTabulku},
    {.Name = "Rez21", .Flags = ppMimoTabulku},
    {.Name = "Rez22", .Flags = ppMimoTabulku},
    {.Name = "Rez23", .Flags = ppMimoTabulku},
    {.Name = "Rez24", .Flags = ppMimoTabulku},
};

// The position of a field in a table; -1 when the table has none of the name.
constexpr int PvrPolePozice(std::span<const TPvrPole> pole, std::string_view name)
{
    // Compares the characters through string_view, as comparing the const char pointers would test
    // addresses. The first match wins, so a second row of the same name in one table could not be
    // reached by name.
    for (size_t i = 0; i < pole.size(); ++i)
        if (std::string_view(pole[i].Name) == name) return static_cast<int>(i);
    // No valid position is negative, so a caller can tell this result from a field at position 0;
    // it must be checked before it is used in a sum.
    return -1;
}

// The value index of a field whose table starts at index `first`; a name
// the table lacks does not compile.
consteval int PvrPoleIndex(std::span<const TPvrPole> pole, std::string_view name, int first)
{
    // Checked before the addition because -1 would otherwise pass for a real index: with first = 5
    // it would give 4, the field just before this table.
    const int p = PvrPolePozice(pole, name);
    // A throw cannot be part of a constant expression, and a consteval call has to be one, so
    // reaching this line stops the build at the call. Nothing is thrown at run time.
    if (p < 0) throw "no such field";
    // With VyrobaBasePole starting at 5, "Odber" at position 7 gets 12; a table appended after its
    // 15 rows starts at 20. The compiler cannot check first: it must equal the size of the
    // definitions when AppendPvrPole adds this table, or the index silently points to another
    // field.
    return first + p;
}

// Appends a table's fields to definitions; each field's value index is its
// position among them.
void AppendPvrPole(TFieldDefsMXArray &defs, std::span<const TPvrPole> pole);
