#pragma once
// The registry of open list forms. Whoever changes records tells it which rows
// of which table identity changed, and it brings every open list of that kind
// up to date. The list forms belong to a higher layer: here they are seen
// through the interface IFormUrSezn, which every list form implements.

#include "uClassMX.h"
#include "uUrClass.h"

#include <QList>
#include <QString>
#include <functional>
#include <typeinfo>

class MemTable;
class TfProgressBarMX;
class TTypTabAgIdRecList;

// Which register and sub-register a list shows; text form "%d,%s".
struct TEvidenceIdentifikace {
    int IdEvidence = 0;
    QString KodFiltruPodevidence;
};
bool EvidenceIdentifikaceEqual(const TEvidenceIdentifikace &a, const TEvidenceIdentifikace &b);

// The kind of detail card shown under a list's grid.
enum class TDetailCardKind { None, GridBase, Grid, MX }; // Grid is also a GridBase

// What the registry needs of a record list form.
class IFormUrSezn {
public:
    virtual ~IFormUrSezn() = default;

    // The record class whose rows the list shows; null for none.
    virtual const TZaznamClass *GetZaznamClass() const = 0;
    // The list's in-memory table.
    virtual MemTable *MemoryTable() const = 0;
    virtual TEvidenceIdentifikace EvidenceIdentifikace() const = 0;
    virtual QString FormName() const = 0;
    virtual QString Caption() const = 0;

    // Reloads the whole list keeping position, marks and filter.
    virtual void RefreshTable() = 0;
    // Reloads those rows.
    virtual void RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                               bool afterInsertLocateRec) = 0;
    virtual void DeleteRecordAdoMD(const IntegerArray &poleId) = 0;
    virtual void RefreshFieldDefsDS() = 0;
    virtual bool CanOpen(bool vyvolatChybu) const = 0;
    virtual void DestroyUpzn() = 0;
    virtual void Close() = 0;

    // The list's grid font; row heights are recomputed.
    virtual void SetGridFont(int size, const QString &name) = 0;
    virtual TDetailCardKind DetailCardKind() const = 0;
    // Whether the detail card has a grid ("DBGridMX1"), and its font.
    virtual bool DetailHasGrid() const = 0;
    virtual void SetDetailGridFont(int size, const QString &name) = 0;
    virtual int TabSetDetailIndex() const = 0;
    // Rebuilds the detail card of a tab (0 or more).
    virtual void TabSetDetailChange(int newTab) = 0;
    virtual bool GetDetailMultiThread() const = 0;
};

class TfFormUrSeznList {
public:
    static constexpr int MaxIdsInsertUpdate = 50; // more reload whole lists
    static constexpr int MaxIdsUpdateBatch = 500; // the same in a batch

    TfFormUrSeznList() = default;
    // Frees the forms still registered.
    ~TfFormUrSeznList();
    TfFormUrSeznList(const TfFormUrSeznList &) = delete;
    TfFormUrSeznList &operator=(const TfFormUrSeznList &) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    void Add(IFormUrSezn *form) { m_items.append(form); }
    void Insert(int index, IFormUrSezn *form) { m_items.insert(index, form); }
    int IndexOf(const IFormUrSezn *form) const;
    // Unregisters and frees the form.
    void Remove(IFormUrSezn *form);
    IFormUrSezn *GetItem(int index) const { return m_items.at(index); }
    template <class T>
    int FindInstanceOf(bool exact, int startAt = 0) const
    {
        for (int i = std::max(startAt, 0); i < m_items.size(); ++i) {
            IFormUrSezn *f = m_items[i];
            if (exact ? (f && typeid(*f) == typeid(T)) : dynamic_cast<T *>(f) != nullptr) return i;
        }
        return -1;
    }
    // Unregisters without freeing (a form's destructor calls it).
    void Delete(IFormUrSezn *form);

    IFormUrSezn *StdClassToSezn(const TZaznamClass &stdClass) const;
    int FindEvidence(const TEvidenceIdentifikace &evidence) const;

    void InsertUpdateRecord(const TTypTabAg &typTabAg, const IntegerArray &idRec, bool zaznamSeradit = false,
                            TfProgressBarMX *progressBar = nullptr);
    void InsertUpdateRecord(const TTypTabAg &typTabAg, int idRec, bool zaznamSeradit = false);
    void UpdateRecords(const TTypTabAgIdRecList &list);
    void DeleteRecord(const TTypTabAg &typTabAg, int idRec);
    void DeleteRecords(const TTypTabAg &typTabAg, const IntegerArray &poleId);
    void DeleteRecords(const TTypTabAgIdRecList &list);
    // A key of `zaznam` changed; the relation only corrects open lists.
    void RefreshRelace(const TZaznamBase &zaznam, const TRel &rel);
    void RefreshVP(const TTypTabAg &typTabAg);
    void RefreshUpzn();
    void RefreshFontSize(int aFontSize, const QString &aFontName);
    void ReconnectDetailFormMX();
    void ZavriZakazaneSeznamy();
    // Frees every form from the last to the first with the main window's
    // drawing locked (lockDrawing(true) ... lockDrawing(false)).
    void CloseAll(const std::function<void(bool lock)> &lockDrawing = {});

    // One line per open list: name, two spaces, caption.
    QString GetOtevreneSeznamyText() const;

private:
    static bool SameIdentity(const IFormUrSezn *form, const TTypTabAg &typTabAg);
    QList<IFormUrSezn *> m_items;
    const IFormUrSezn *m_freeing = nullptr;
};

void CreateFormUrSeznList();
void FreeFormUrSeznList();
// Null outside InitUrClass..DoneUrClass.
TfFormUrSeznList *FormUrSeznList();
