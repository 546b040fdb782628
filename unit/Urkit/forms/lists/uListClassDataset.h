#pragma once
// A diagnostic list of the record-class dictionary: every record class with
// the memory table bound to it and that table's owner. The main window's
// administrator menu opens it.

#include "uSeznSimple.h"

class TfListClassDataset : public TfSeznSimple {
public:
    explicit TfListClassDataset(QWidget *owner = nullptr);

    // Builds, fills and shows the window modally, then frees it.
    static void Open();
    // One row per dictionary entry, in its order.
    void Naplnit();

    void Init() override;
    void AddFieldDefVyber(TFieldDefsMXArray &fieldDefs) override;
};

class TfListClassDatasetClass
    : public TfFormUrSeznClassOf<TfListClassDatasetClass, TfSeznSimpleClass, TfListClassDataset> {
public:
    QString ClassName() const override { return QStringLiteral("TfListClassDataset"); }
};
