#pragma once
// Captions of a grid's context menu. "%s" stands for an optional word a caller
// inserts with Format.

#include <QString>

enum class TGridMenuCaption {
    Oznacovat, OznacitVse, OdoznacitVse, InverzeOznaceni, Kopirovat, Vlozit, Hledat, EditorPoli, Tisk,
    FieldValueAdmin
};

QString GridMenuCaption(TGridMenuCaption Caption);
