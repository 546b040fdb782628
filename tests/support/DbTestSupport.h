#pragma once
// Small fixtures shared by the dataset tests.

#include "DataSet.h"
#include "Field.h"
#include "MemTable.h"
#include "QtTestText.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Id, Nazev (string 20), Castka (currency), Datum (date), open and empty.
inline void openSampleTable(MemTable &t)
{
    t.SetName(QStringLiteral("mdTest"));
    t.GetFieldDefs().add(QStringLiteral("Id"), ftInteger);
    t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 20);
    t.GetFieldDefs().add(QStringLiteral("Castka"), ftCurrency);
    t.GetFieldDefs().add(QStringLiteral("Datum"), ftDate);
    t.Open();
}

// Appends rows of (Id, Nazev) through the dataset.
inline void appendRows(DataSet &ds, std::initializer_list<std::pair<int, const char *>> rows)
{
    for (const auto &[id, name] : rows) {
        ds.Append();
        ds.FieldByName(QStringLiteral("Id"))->SetAsInteger(id);
        ds.FieldByName(QStringLiteral("Nazev"))->SetAsString(QString::fromUtf8(name));
        ds.Post();
    }
}

// The Id column in view order.
inline QList<int> ids(DataSet &ds)
{
    QList<int> out;
    Field *f = ds.FieldByName(QStringLiteral("Id"));
    for (int row = 0; row < ds.RecordCount(); ++row) out << ds.RowValue(row, f).toInt();
    return out;
}

// Hooks every dataset event into a list of names.
inline void recordEvents(DataSet &ds, QStringList &log)
{
    auto rec = [&log](const char *name) { return [&log, name](DataSet &) { log << QString::fromLatin1(name); }; };
    ds.BeforeOpen = rec("BeforeOpen");
    ds.AfterOpen = rec("AfterOpen");
    ds.BeforeClose = rec("BeforeClose");
    ds.AfterClose = rec("AfterClose");
    ds.BeforeInsert = rec("BeforeInsert");
    ds.AfterInsert = rec("AfterInsert");
    ds.BeforeEdit = rec("BeforeEdit");
    ds.AfterEdit = rec("AfterEdit");
    ds.BeforePost = rec("BeforePost");
    ds.AfterPost = rec("AfterPost");
    ds.BeforeCancel = rec("BeforeCancel");
    ds.AfterCancel = rec("AfterCancel");
    ds.BeforeDelete = rec("BeforeDelete");
    ds.AfterDelete = rec("AfterDelete");
    ds.BeforeScroll = rec("BeforeScroll");
    ds.AfterScroll = rec("AfterScroll");
    ds.OnNewRecord = rec("OnNewRecord");
}
