#pragma once
// The named values a record class offers to e-mail and SMS message
// templates: a placeholder #NAME# takes the value of the record's field.

#include <QString>
#include <vector>

struct TParametrZpravy {
    QString FieldName;     // the record field that gives the value
    QString ParameterName; // NAME in the placeholders
    QString Caption;
};
using TParametryZpravy = std::vector<TParametrZpravy>;

// The index of the parameter named name without regard to case; -1 when none.
int IndexOfParametrZpravy(const TParametryZpravy &params, const QString &name);
