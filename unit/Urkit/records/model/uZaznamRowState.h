#pragma once
// What the operations on a record (save, load, delete, cancel) reach of it
// beyond its public values interface: the store of its values, and the few
// steps that set its old values and bookkeeping. TZaznamBase::RowState()
// hands it out; the operations work through it and the record's public
// members, never on its fields. Each step keeps the record's rules: the old
// values stay one per field definition, the list parent is an item of the
// record's list.

#include "Exception.h"
#include "uZaznamValues.h"

class TZaznamList;

class TZaznamRowState {
public:
    TZaznamRowState(TZaznamValues &values, VariantArray &oldData, bool &dataSaved, int &idZaznamListParent,
                    const TFieldDefsMXArray &fieldDefs, TZaznamList *const &zaznamList)
        : m_values(values), m_oldData(oldData), m_dataSaved(dataSaved), m_idZaznamListParent(idZaznamListParent),
          m_fieldDefs(fieldDefs), m_zaznamList(zaznamList)
    {
    }

    // The store of the values (own values or the bound row).
    TZaznamValues &Values() const { return m_values; }
    // A bound record puts its dataset on the record's row.
    void Position() const { m_values.Position(); }

    // The stored values become the old ones (after a save or a copy from the list parent).
    void TakeValuesAsOld() const
    {
        for (size_t i = 0; i < m_fieldDefs.size(); ++i)
            if (const std::optional<Variant> v = m_values.Find(static_cast<int>(i)))
                m_oldData[static_cast<qsizetype>(i)] = *v;
    }
    void SetOldValue(int index, const Variant &value) const
    {
        MX_ASSERT(index >= 0 && index < static_cast<int>(m_fieldDefs.size()));
        m_oldData[index] = value;
    }
    void SetDataSaved(bool value) const { m_dataSaved = value; }
    // The item of the record's list that stands for the same row; -1 for none.
    void SetIdZaznamListParent(int index) const
    {
        MX_ASSERT(index < 0 || m_zaznamList != nullptr);
        m_idZaznamListParent = index;
    }

private:
    TZaznamValues &m_values;
    VariantArray &m_oldData;
    bool &m_dataSaved;
    int &m_idZaznamListParent;
    const TFieldDefsMXArray &m_fieldDefs;
    TZaznamList *const &m_zaznamList;
};
