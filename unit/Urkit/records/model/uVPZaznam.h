#pragma once
// One user-defined field ("volný údaj") of a table: the generic column of the
// table VolnePozice that holds its values, its kind, the user's name, length,
// unit and decimals, and for a code-list field the items the user picks from.
//
// The columns are typed by number: Pole1..Pole15 texts (and code-list codes),
// Pole16..Pole25 numbers, Pole26..Pole30 dates, Pole31..Pole35 yes/no values,
// Pole36..Pole38 percentages, Pole39..Pole43 amounts. A column name reaches
// SQL only as "Pole" + a number in the range of its definition's kind: names
// read from stored definitions are checked (CheckNazevPoleVP) before a
// definition takes them.

#include "DataSetTypes.h"
#include "Exception.h"
#include "SysUtilsMX.h"
#include "Variant.h"
#include "uUrSpol.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class DataSet;
class DataSource;
class SimpleXmlElem;
class TAdoMD;
class TVPClass;

enum TTypVP : uint8_t { vpNull, vpString, vpNumber, vpDate, vpBool, vpCis, vpProc, vpCurrency };
constexpr int TypVPCount = 8;
// "Alfanumerický", "Číselný", ... by kind; empty for vpNull.
extern const std::array<QString, TypVPCount> TypVPNazev;

// Where a field of goods records is shown; kept and compared only.
enum TTypVPZbozi : uint8_t { vpzNull, vpzHlKarta, vpzPodKarta, vpzVse };
constexpr int TypVPZboziCount = 4;
extern const std::array<QString, TypVPZboziCount> TypVPZboziNazev;

constexpr int VPPocetPoli = 43; // Pole1..Pole43
extern const QString VPTableName; // "VolnePozice"

// The columns a kind may occupy, first and last number; {0, 0} for none. A
// code-list field stores its item's code in a text column.
struct TVPRozsah {
    int Od = 0;
    int Do = 0;
};
TVPRozsah VPRozsah(TTypVP typ);
// The dataset field type of a kind's values; ftUnknown for vpNull.
TFieldType TypVPFieldType(TTypVP typ);
// The number at the end of a column name (the last two characters when the
// second-to-last is a digit); a name of one character or less, or a number
// outside 1..43, is an assertion failure.
int NazevPoleVPToIndex(const QString &name);

// A definition the program refuses to use: its column or kind is not valid.
PELVAR_DECLARE_EXCEPTION(EVPDefinice, EErrorMX);

// A definition of the legacy stored form: a packed record of 321 bytes,
// short strings in Windows-1250, integers little-endian.
struct TVPOld {
    static constexpr int Size = 321;
    QString NazevPoleVP; // at most 6 characters
    QString Nazev;       // at most 30
    uint8_t TypVP = 0;
    uint16_t Delka = 0;
    QString Jednotka; // at most 10
    uint16_t DM = 0;
    TTypTabAg TypTabAg;
    uint8_t TypVPZbozi = 0;
    bool PodskladySync = false;

    // Decodes the record at `data` (Size bytes).
    static TVPOld FromBytes(const char *data);
};

class TVPZaznam {
public:
    TVPZaznam();
    ~TVPZaznam();
    TVPZaznam(const TVPZaznam &) = delete;
    TVPZaznam &operator=(const TVPZaznam &) = delete;

    // Properties.
    const QString &NazevPoleVP() const { return FNazevPoleVP; }
    const QString &Nazev() const { return FNazev; }
    void SetNazev(const QString &value) { FNazev = value; }
    TTypVP TypVP() const { return FTypVP; }
    // A change of kind frees the items table; a code-list field gets a new one (closed).
    void SetTypVP(TTypVP value);
    uint16_t Delka() const { return FDelka; }
    void SetDelka(uint16_t value) { FDelka = value; }
    const QString &Jednotka() const { return FJednotka; }
    void SetJednotka(const QString &value) { FJednotka = value; }
    uint16_t DM() const { return FDM; }
    void SetDM(uint16_t value) { FDM = value; }
    const TTypTabAg &TypTabAg() const { return FTypTabAg; }
    void SetTypTabAg(const TTypTabAg &value) { FTypTabAg = value; }
    TTypVPZbozi TypVPZbozi() const { return FTypVPZbozi; }
    void SetTypVPZbozi(TTypVPZbozi value) { FTypVPZbozi = value; }
    bool PodskladySync() const { return FPodskladySync; }
    void SetPodskladySync(bool value) { FPodskladySync = value; }
    // The items of a code-list field; null for other kinds.
    TAdoMD *DataSetVP() const { return FDataSetVP.get(); }
    bool Del() const { return FDel; }
    void SetDel(bool value) { FDel = value; }
    const QString &PuvodniNazevPoleVP() const { return FPuvodniNazevPoleVP; }
    // The column number; 0 while the definition has no column.
    int CisloVP() const;

    // Every field emptied; the kind vpNull frees the items table.
    void Clear();
    // All fields but Del, and for a code-list field a copy of the items
    // (the items table open or closed like the source's).
    void Assign(const TVPZaznam &source);
    // Equal column, name, kind, length, unit, decimals, table and goods
    // settings; the items are not compared.
    static bool SameVPZaznam(const TVPZaznam &vp1, const TVPZaznam &vp2);
    // By table identity (Apl * 1000000 + TypTab * 1000 + TypAg), then by column number.
    static int Compare(const TVPZaznam &item1, const TVPZaznam &item2);

    // The items' data source; an assertion failure unless this is a code-list field with items.
    DataSource *GetDataSourceVP() const;
    // Empties the items table; the number of items it had.
    int DeleteCisVPVse();
    // The longest code among the items not marked deleted; 0 without items.
    int GetMaxDelkaKodCis() const;

    // The legacy record's fields (checked as stored definitions are); no items table.
    void LoadFromVPOld(const TVPOld &vpOld);
    // One "Pole" element of an "Evidence" element; a definition whose column
    // or kind is not valid raises EVPDefinice and leaves this one unchanged.
    void LoadFromXML(const SimpleXmlElem &elemEvidence, const SimpleXmlElem &elemVP);
    // Adds the "Pole" element (with the live items of an open items table) to elem.
    void SaveToXML(SimpleXmlElem &elem) const;

    // Gives the definition the first column of its kind's range that no other
    // definition of its table in aVPClass uses. None free: the warning
    // "Překročen maximální povolený počet definic volných údajů" is shown and
    // logged, and the operation aborts silently.
    void SetNazevPoleVP(const TVPClass &aVPClass);
    // Remembers the column the field had before its kind was changed.
    void ZmenaTypVP(const QString &aPuvodniNazevPoleVP) { FPuvodniNazevPoleVP = aPuvodniNazevPoleVP; }

    // A stored value of kind typVPSrc converted to the kind of vpZaznamDst;
    // Null where the conversion gives nothing, EAbort where it is refused,
    // EConvertError for a text that is no number.
    static Variant PrevodVPZaznam(TTypVP typVPSrc, const TVPZaznam &vpZaznamDst, const Variant &vSrc);

    // The canonical column name ("Pole" + number) when `name` is a column
    // the kind may occupy; otherwise EVPDefinice naming the definition.
    static QString CheckNazevPoleVP(const QString &name, int typVP, const QString &nazev, const TTypTabAg &typTabAg);

private:
    friend class TVPClass;
    void createDataSetVP();
    void fillItemsFromXML(const SimpleXmlElem &data);
    // Items table events, silent while FLockDataSetVP is set.
    void itemNewRecord(DataSet &ds);
    void itemBeforePost(DataSet &ds);
    void itemBeforeDelete(DataSet &ds);

    QString FNazevPoleVP;
    QString FNazev;
    TTypVP FTypVP = vpNull;
    uint16_t FDelka = 0;
    QString FJednotka;
    uint16_t FDM = 0;
    TTypTabAg FTypTabAg;
    TTypVPZbozi FTypVPZbozi = vpzNull;
    bool FPodskladySync = false;
    std::unique_ptr<TAdoMD> FDataSetVP;
    std::unique_ptr<DataSource> FDataSourceVP;
    bool FLockDataSetVP = false;
    bool FDel = false;
    QString FPuvodniNazevPoleVP;
};

// The next id of a new code-list item: -1, -2, ... for the whole process.
int NextCisVPId();
