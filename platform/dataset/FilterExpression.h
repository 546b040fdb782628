#pragma once
// A dataset's filter text, parsed once and evaluated against the record the
// dataset presents to its fields.
//
//   Kod = 'A*' and (Castka >= 100 or not Aktivni) and Poznamka is not null
//
// Field names may be written in brackets ([Název pole]). Literals compared
// with a field take the field's type. Text compares by the dataset's case
// rule; a text literal ending in * compared with = or <> matches a prefix.

#include "FieldOwner.h"
#include "Variant.h"

#include <QString>
#include <memory>
#include <vector>

class Field;

class FilterExpression {
public:
    // Raises EDatabaseError for a syntax error or an unknown field.
    FilterExpression(const QString &text, const FieldOwner &dataSet);
    ~FilterExpression();

    bool Evaluate() const;

private:
    struct Node;
    class Parser;

    bool eval(int node) const;
    Variant operand(int node) const;

    const FieldOwner &m_dataSet;
    std::vector<Node> m_nodes;
    int m_root = -1;
};
