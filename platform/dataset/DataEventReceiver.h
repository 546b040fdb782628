#pragma once
// What a dataset tells its data sources, and a data source its links: the
// data events, and that the sender goes away. DataSource and DataLink
// implement it, so the senders know their receivers only through it.

#include "DataSetTypes.h"

class Field;

class DataEventReceiver {
public:
    // A field (or, with null, no one field) changed, or whatever `event` says.
    virtual void DataEvent(TDataEvent event, Field *field) = 0;
    // The dataset or data source this receiver is attached to is going away.
    virtual void SenderDestroyed() = 0;

protected:
    ~DataEventReceiver() = default;
};
