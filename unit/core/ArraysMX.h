#pragma once
// The array and name-value pair types every layer passes around.

#include "Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

using StringArray = QStringList;
using IntegerArray = QList<int32_t>;
using BooleanArray = QList<bool>;
using VariantArray = QList<Variant>;

struct TNV {
    QString Name;
    QString Value;
};

struct TNVV {
    QString Name;
    Variant Value;
};
using NVVArray = QList<TNVV>;
