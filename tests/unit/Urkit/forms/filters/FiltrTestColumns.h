#pragma once
// A column of the plants table the filter tests search.

#include "uClassMX.h"

inline TFieldDefMX ElektrarnaColumn(const char *name, TFieldType type, const char *label = nullptr)
{
    TFieldDefMX d;
    d.FieldName = QString::fromLatin1(name);
    d.TableName = QStringLiteral("Elektrarna");
    d.DisplayLabel = label ? QString::fromUtf8(label) : d.FieldName;
    d.FieldType = type;
    d.Visible = true;
    d.ExistsInDB = true;
    return d;
}
