#pragma once
// The small types of the record model: value layout, record states, edit
// and deletion modes, key relations and what the model needs of the
// user-defined field definitions.

#include "DataSetTypes.h"
#include "uClassMX.h"
#include "uUrSpol.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TAdoConnectionMX;
class TZaznamClass;

// Value layout: the user-field slots first, then the key, then the subclass's fields.
constexpr int UrVPSlotCount = 43;      // "Pole1".."Pole43" at indices 0..42
constexpr int UrIdIndex = 43;          // "Id"
constexpr int UrFirstSubclassIndex = 44;

enum TZaznamState : uint8_t { zsUnModified, zsModified, zsDeleted };
enum TEditMode : uint8_t { emEditAll, emDenyDelete, emReadOnly };
extern const std::array<QString, 3> EditModeNazev;
enum TTypStornoDokl : uint8_t { tsdNull, tsdStorno, tsdSmazat, tsdSmazatPosledni };
enum TTypSmazaniDokl : uint8_t { tsmSmazatPosledni = 1, tsmSmazatRelace = 2, tsmPouzeSmazat = 4 };
using TTypSmazaniDoklSet = uint8_t; // bits of TTypSmazaniDokl
enum TTypRelace : uint8_t { trUpdate = 0, trRefresh = 1 };

// A key relation: rows of ZaznamClass refer to the key of PrimaryZaznamClass.
struct TRel {
    const TZaznamClass *PrimaryZaznamClass = nullptr;
    const TZaznamClass *ZaznamClass = nullptr;
    QString PrimaryFieldName; // several separated by ";"
    QString ForeignFieldName; // in the same order
    TTypRelace TypRelace = trUpdate;
    QString AdditionalWhere;
    TAdoConnectionMX *Db = nullptr; // a connection of its own, or none
    bool IgnorujFieldType = false;
};
using TRelArray = std::vector<TRel>;

// What the record model needs of the user-defined field definitions.
struct TUrVPFieldInfo {
    enum Kind : uint8_t { Text, Number, Percent, Other }; // Text covers code-list fields
    QString Nazev;
    Kind kind = Other;
    int Delka = 0;
    QString NumberMask; // display mask for the field's decimals
};
class IUrVPDefinitions {
public:
    virtual ~IUrVPDefinitions() = default;
    virtual bool Loaded() const = 0;
    // The definition of a column ("Pole7") of a table, false when none.
    virtual bool FindField(const TTypTabAg &typTabAg, const QString &fieldName, TUrVPFieldInfo &info) const = 0;
    // The user-field column list of a table, joined by ","; empty when none.
    virtual QString SelectSQL(const TTypTabAg &typTabAg) const = 0;
};
// The definitions of the open database (the framework's services); null while none are loaded.
const IUrVPDefinitions *UrVPDefinitions();
// The column type of a user-field slot (1..43 by column number).
TFieldType VPSlotFieldType(int columnNumber);

PELVAR_DECLARE_EXCEPTION(EAbstractError, Exception);

class EUrErrorZaznamNenalezen : public EUrError {
public:
    using EUrError::EUrError;
    QString className() const override { return QStringLiteral("EUrErrorZaznamNenalezen"); }
};
