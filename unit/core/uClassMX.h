#pragma once
// The value types every layer passes around: arrays, name-value pairs,
// periods, year-months, addresses, and the field definition TFieldDefMX that
// describes one column of a record class, with the helpers over arrays of
// definitions.

#include "ArraysMX.h"
#include "DateTime.h"
#include "FieldTypes.h"
#include "ObdobiMX.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

struct TYMD {
    uint16_t Y = 0;
    uint16_t M = 0;
    uint16_t D = 0;
};

struct TMesicRok {
    uint16_t Mesic = 0; // 1..12
    uint16_t Rok = 0;
};

struct TFieldDefSql {
    QString SqlSelect;
    bool MaSql = false; // the expression comes from the definition's own SQL text
};

struct TNasVyhledatText {
    bool CaseSensitive = false;
    bool Diakritika = false;
};

struct TAdrRec {
    QString Nazev;
    QString ko;
    QString ulice;
    QString ulice_BezCisla;
    QString ulice_PouzeCislo;
    QString mesto;
    QString psc;
    QString KodZeme;
    QString tel;
    QString fax;
    QString email;
    QString url;
    QString mobil;
};

enum TTypDB : uint8_t { tdNull, tdMSSQL, tdMSJet };
enum TDefaultIcons : uint8_t { icCustom, icWarning, icError, icInformation, icConfirmation, icNone };
enum TCalcTotal : uint8_t { ctNull, ctSum, ctCount, ctAvg, ctMin, ctMax };
// A field created from a definition is aligned left, right, centre by value - 1.
enum TAlignmentMX : uint8_t { aldNull, aldLeft, aldRight, aldCenter };
enum TFormStyleMX : uint8_t { fsHidden, fsShowSingle, fsShowMultiple, fsShowModal };
enum TTypFieldItem : uint8_t { tfiNull, tfiItem, tfiCis, tfiEvidence };
enum TTypVyhledavani : uint8_t { tvfNull, tvfOba };
enum TZapisLog : uint8_t { zlData, zlNazev, zlNull };
enum TKodDPH : uint8_t { kdNull, kdZakladni, kdSnizena, kdNulova };

// How a field's value is chosen from a list. Apl..KeyField serve tfiItem and
// tfiCis, IdEvidence and EvdFieldName serve tfiEvidence.
struct TFieldItem {
    TTypFieldItem TypFieldItem = tfiNull;
    int Apl = 0;
    int TypTab = 0;
    int TypAg = 0;
    int DropDownBox_Width = 0;
    QString KeyField;     // at most 23 characters
    int IdEvidence = 0;   // -1 until the application supplies it
    QString EvdFieldName; // at most 35 characters
};

using TSimpleMethod = std::function<void()>;
using TSimpleProcedure = std::function<void()>;
using TBooleanMethod = std::function<bool()>;

enum TFieldDefsMXVlastnost : uint8_t {
    fdvProtokol,
    fdvHromadneOpravy,
    fdvHromadneOpravy_BezRozsireneZmeny,
    fdvCiselnaRada_Datum,
    fdvNoDefaultValue,
    fdvNaseptavacZacatek,
    fdvNaseptavacJenZobrazit,
    fdvVariabilniTabulka,
    fdvNekontrolovatDatum,
    fdvNeexportovat,
    fdvRtfFormat,
    fdvDisablovatelny,
    fdvDatumJakoText,
    fdvNoSave,
    fdvFixedWidth,
};

// A set of TFieldDefsMXVlastnost, one bit per flag.
class TFieldDefsMXVlastnosti {
public:
    constexpr TFieldDefsMXVlastnosti() = default;
    constexpr TFieldDefsMXVlastnosti(std::initializer_list<TFieldDefsMXVlastnost> flags)
    {
        for (auto f : flags) m_bits |= bit(f);
    }
    static constexpr TFieldDefsMXVlastnosti fromRaw(uint16_t raw)
    {
        TFieldDefsMXVlastnosti s;
        s.m_bits = raw;
        return s;
    }
    constexpr bool contains(TFieldDefsMXVlastnost f) const { return (m_bits & bit(f)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr void include(TFieldDefsMXVlastnost f) { m_bits |= bit(f); }
    constexpr void exclude(TFieldDefsMXVlastnost f) { m_bits &= static_cast<uint16_t>(~bit(f)); }
    constexpr uint16_t raw() const { return m_bits; }
    friend constexpr bool operator==(TFieldDefsMXVlastnosti, TFieldDefsMXVlastnosti) = default;

private:
    static constexpr uint16_t bit(TFieldDefsMXVlastnost f) { return static_cast<uint16_t>(1u << f); }
    uint16_t m_bits = 0;
};

// One column of a record class. Default member values are the cleared state,
// so constant tables name only the fields that matter.
struct TFieldDefMX {
    QString FieldName;
    QString TableName;
    QString DisplayLabel;      // "|" separates the levels of a multi-level caption
    QString FDisplayLabelSezn; // caption in lists; DisplayLabel when empty
    TFieldType FieldType = ftUnknown;
    bool Visible = false;
    bool ExistsInDB = false;
    bool CalcField = false;
    int Width = 0;
    int DisplayWidth = 0; // pixels at 96 dpi
    QString DisplayFormat;
    QString FSql;       // SQL expression with "%s" for the table alias
    QString FSqlAccess; // the same for Jet, when it differs
    bool NoSave = false;
    bool IsVP = false;
    QString Group;
    bool IncSave = false;
    int OrderIndex = 0;
    TCalcTotal CalcTotal = ctNull;
    TAlignmentMX Alignment = aldNull;
    int Index = 0;
    StringArray Items;
    StringArray ItemsPrenos;
    StringArray KeyItems;
    QString Requires; // field names separated by ";"
    bool PovolitNull = false;
    int Tag = 0;
    int DisplayFormatType = 0;
    bool JenDS = false;
    TFieldItem FieldItem;
    bool FNelzeHledatSql = false;
    bool DefaultField = false;
    bool AlwaysVisible = false;
    int Pravo = 0;
    TTypVyhledavani TypVyhledavani = tvfNull;
    TZapisLog ZapisLog = zlData;
    TZapisLog DisplayLog = zlData;
    TFieldDefsMXVlastnosti Vlastnosti;
    QString DefaultValue;
};

using TFieldDefsMXArray = std::vector<TFieldDefMX>;
// Read-only definitions: an array or a constant table.
using TFieldDefsMXView = std::span<const TFieldDefMX>;

// Constants.
extern const std::array<QString, 3> TypDBNazev; // "", "MSSQL", "MSJet"
extern const std::array<QString, 8> NazvyDnu;      // 0 empty, 1..7 Monday..Sunday
extern const std::array<QString, 8> NazvyDnuAscii;
// When set, message boxes answer OK/Yes without showing; nothing sets it.
extern bool AutoOdpoved;

// Field definitions.
void ClearFieldDefMX(TFieldDefMX &def);
int IndexOfFieldDef(const QString &fieldName, TFieldDefsMXView defs);
int IndexOfFieldDefInTable(const QString &fieldName, const QString &tableName, TFieldDefsMXView defs);
TFieldDefMX FindFieldDef(const QString &fieldName, TFieldDefsMXView defs);
TFieldDefMX FindFieldDefInTable(const QString &fieldName, const QString &tableName, TFieldDefsMXView defs);
QString GetFieldDefLabel(const TFieldDefMX &def);
QString GetFieldDefFullLabel(const TFieldDefMX &def);
TFieldType GetFieldDefDataType(const TFieldDefMX &def);
bool CannotSearchBySql(const TFieldDefMX &def);
QString GetFieldDefSql(const TFieldDefMX &def, TTypDB typDB);
TFieldDefSql GetFieldSqlExpr(const TFieldDefMX &def, TTypDB typDB, const QString &alias);
void SetFieldDefsAlias(const QString &alias, TFieldDefsMXArray &defs);
StringArray GetVisibleFieldNames(TFieldDefsMXView defs);
StringArray GetDefaultFieldNames(TFieldDefsMXView defs);
StringArray GetAlwaysVisibleFieldNames(TFieldDefsMXView defs);
void AddRequiredFields(StringArray &fieldNames, TFieldDefsMXView defs);
void AddFieldsToSelect(const StringArray &fieldNames, TFieldDefsMXView defs, QString &selectList, TTypDB typDB,
                       const QString &alias);
void BuildSelectList(TFieldDefsMXView defs, TTypDB typDB, QString &selectList, StringArray fieldNames = {});
void SetFieldDefValueList(int firstKey, int lastKey, const StringArray &items, TFieldDefMX &def,
                          const StringArray &itemsPrenos = {});

// Class-level operations over definition arrays (never instantiated).
class TFieldDefsMXClass {
public:
    TFieldDefsMXClass() = delete;
    static TFieldDefsMXArray FieldDefsMXSort(TFieldDefsMXView defs);
    static TFieldDefsMXArray CopyFieldDefsMX(const TFieldDefsMXArray &first, TFieldDefsMXView second,
                                             bool refuseDuplicates);
    static void DeleteFieldDefs(const QString &fieldName, TFieldDefsMXArray &defs);
    static TFieldDefsMXArray FieldDefsItem(TFieldDefsMXView defs);
    static void VisibleFieldDefs(const StringArray &fieldNames, TFieldDefsMXArray &defs, bool value);
};

// Other types.
void ClearStringArray(StringArray &arr);
void ClearAdrRec(TAdrRec &adr);
bool SameYMD(const TYMD &a, const TYMD &b);
void DefaultObdobi(TObdobi &obdobi);
QString ObdobiCaption(const TObdobi &obdobi);
bool ReadObdobiIni(TObdobi &obdobi, const QString &iniFileName, const QString &section);
void WriteObdobiIni(const TObdobi &obdobi, const QString &iniFileName, const QString &section);
bool CheckMesicRok(const TMesicRok &mesic, bool raiseError);
TDateTime MesicRokToDate(const TMesicRok &mesic);
TMesicRok PrevMesicRok(const TMesicRok &mesic);

// Walks an integer array in slices of `Separation` items.
class TIntegerArrayIterator {
public:
    TIntegerArrayIterator(IntegerArray aPole, int aSeparation);
    // The next slice; empty once the array is exhausted.
    IntegerArray GetNext();
    int Pozice() const { return FPozice; }
    int Count() const { return static_cast<int>(Pole.size()); }

    IntegerArray Pole;
    int Separation;

private:
    int FPozice = 0;
};
