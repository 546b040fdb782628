#pragma once
// Loading a record (TZaznamBase::Load): from another item of its list that
// stands for the same row, or from its table by id or condition, then its
// user-defined field values. It works on the record through the record's
// public members and its row state.

#include <QString>

class TZaznamBase;

namespace ZaznamLoad {
// By id (0 or more) or, with id -1, by a condition.
void ById(TZaznamBase &zaznam, int aId, const QString &aWhereCislo, const QString &fieldNames);
// By number, through the record's Load; whether a row was found.
bool ByNumber(TZaznamBase &zaznam, const QString &cislo);
} // namespace ZaznamLoad
