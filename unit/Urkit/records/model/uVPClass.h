#pragma once
// The user-defined field definitions of the open database: a list of
// TVPZaznam with what the record framework, the lists and the forms need of
// it - the SQL column list, dataset fields, value conversions, code-list item
// codes, and the stored XML form (the "Data" of the code-list row whose Kod is
// "VolnePozice", or a legacy hexadecimal form that ConvertToXML rewrites).
//
// The program keeps one list, VPClass(): the data module creates it
// (CreateVPClass) and loads it from the settings row; the framework's
// services answer it as the record framework's definitions
// (uUrDataModuleServices.h).

#include "uUrClass.h"
#include "uVPZaznam.h"

#include <QModelIndex>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class QAbstractItemModel;

using TVPModifiedEvent = std::function<void(const TTypTabAg &typTabAg, bool value)>;
using TTypTabAgEvent = std::function<void(const TTypTabAg &typTabAg)>;
// Definitions owned elsewhere.
using TVPZaznamList = std::vector<TVPZaznam *>;

// Tree nodes that stand for definitions carry the definition as a pointer
// (QVariant of const void *) in this role, and their image index in the next.
constexpr int VPNodeZaznamRole = Qt::UserRole;
constexpr int VPNodeImageIndexRole = Qt::UserRole + 1;

class TVPClass : public IUrVPDefinitions {
public:
    using TList = std::vector<std::unique_ptr<TVPZaznam>>;

    TVPClass();
    ~TVPClass() override;
    TVPClass(const TVPClass &) = delete;
    TVPClass &operator=(const TVPClass &) = delete;

    // The definitions in their order (the order of the editors on a form).
    TList &List() { return FList; }
    const TList &List() const { return FList; }
    TVPZaznam &Add(std::unique_ptr<TVPZaznam> vp);

    // Appends copies of another list's definitions.
    void Assign(const TVPClass &list) { CopyVP(list, *this); }
    static void CopyVP(const TVPClass &source, TVPClass &dest);

    // --- Stored form ---
    // Replaces the definitions by those of the XML text. Errors are logged
    // and not raised: an unreadable text keeps what was read before the
    // error, a refused definition (its column or kind not valid) is left out.
    void StrToList(const QString &s);
    // The XML text: sorted first when seradit, deleted definitions left out
    // when vynechatDel, definitions of kind vpNull always.
    QString ListToStr(bool seradit, bool vynechatDel);
    // Loads a new version and tells which tables changed: onRefreshSezn for
    // added, changed and removed definitions, onSetVPModified(table, True)
    // for changed and removed ones.
    void Update(const QString &s, const TTypTabAgEvent &onRefreshSezn, const TVPModifiedEvent &onSetVPModified);
    // On a "Cis" row: a legacy "Data" text that yields definitions is
    // rewritten as XML (posted). A damaged legacy text raises EErrorMX and
    // leaves the row as it was.
    static void ConvertToXML(DataSet &dataSet, bool oriznoutBOM);

    // --- Look-ups ---
    int Count(const TTypTabAg &typTabAg) const;
    bool VPExistuje(const TTypTabAg &typTabAg) const { return Count(typTabAg) > 0; }
    TVPZaznamList CreateVPListForClass(const TTypTabAg &typTabAg) const;
    // The index in `list` (default this one) of the table's definition of that
    // column, compared without regard to case; -1 when none.
    int IndexPole(const TTypTabAg &typTabAg, const QString &nazevPole, const TVPClass *list = nullptr) const;
    bool MaPole(const TTypTabAg &typTabAg, const QString &nazevPole) const { return IndexPole(typTabAg, nazevPole) != -1; }
    // The table's definition whose column is exactly fieldName; null when none.
    TVPZaznam *FindVPZaznam(const TTypTabAg &typTabAg, const QString &fieldName) const;
    // In VPClass(): the column's kind (vpNull when undefined), and whether a
    // text fits the column (any text for texts and codes, an integer for numbers).
    static TTypVP FieldNameToTypVP(const TTypTabAg &typTabAg, const QString &nazevPoleVP);
    static bool HodnotaVyhovuje(const TTypTabAg &typTabAg, const QString &nazevPoleVP, const QString &value);
    // Converts in place the non-null values (texts) of the table's user
    // fields named in fieldNames to the types of their kinds.
    void NastavVarType(const TTypTabAg &typTabAg, VariantArray &pole, const StringArray &fieldNames) const;

    // --- SQL, fields, tree nodes ---
    // The table's columns in list order joined by ",": tableName + "." before
    // each when tableName is given, " as " + tableName + column after each
    // when addTableAlias; empty without user fields.
    QString SelectSQL(const TTypTabAg &typTabAg, const QString &tableName, bool addTableAlias) const;
    // Adds to the (closed) dataset a field for each user field of the table it lacks.
    void CreateFields(DataSet &ds, const TTypTabAg &typTabAg) const;
    // Removes every field whose origin contains "VolnePozice", with its field definition.
    static void DestroyFields(DataSet &ds);
    // The first node (depth first) whose image index is not imageParent and
    // whose definition is SameVPZaznam to vpZaznam; invalid when none.
    static QModelIndex FindNode(const QAbstractItemModel &nodes, int imageParent, const TVPZaznam &vpZaznam);

    // --- Code-list items ---
    // "Apl;TypTab;TypAg;column number;code", the code of an item's code-list row.
    static QString GetKodCis(const TTypTabAg &typTabAg, int cisloVP, const QString &kod);
    // Fewer than five parts is an assertion failure; a column number that is
    // no integer raises EConvertError. The code is everything after the fourth ";".
    static void DecodeKodCis(const QString &kodCis, TTypTabAg &typTabAg, int &cisloVP, QString &kod);
    // After an item's code-list row was saved: the item in its definition's
    // open items table takes the row's code, name and note.
    void AfterPostCisVP(DataSet &dataSet);

    // --- Class level ---
    static QString GetTableName() { return VPTableName; }
    // The table type under which VolnePozice is registered; reading it before
    // a positive number was set is an assertion failure.
    static void SetTypTab(int value);
    static int GetTypTab();
    // The kind of a column number by the ranges (0 gives vpNull, no number gives
    // vpCis); outside 0..43 an assertion failure.
    static TTypVP VPIndexToTypVP(int index);

    // --- What the record framework asks ---
    bool Loaded() const override { return true; }
    bool FindField(const TTypTabAg &typTabAg, const QString &fieldName, TUrVPFieldInfo &info) const override;
    QString SelectSQL(const TTypTabAg &typTabAg) const override { return SelectSQL(typTabAg, QString(), false); }

private:
    // Definitions of the legacy hexadecimal form.
    void loadVPOld(const QString &hex);

    TList FList;
};

// The program's definitions; null while none exist.
TVPClass *VPClass();
// Creates them (empty) and makes them the record framework's definitions.
TVPClass &CreateVPClass();
void FreeVPClass();
