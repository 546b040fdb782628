#pragma once
// A fresh database file in a temporary folder, opened through the layer.

#include "SqliteConnection.h"
#include "SqliteError.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class TempDatabase : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.open({path()});
    }
    QString path() const { return dir.filePath(QStringLiteral("Data/test.mdb")); }
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant value(const QString &jet)
    {
        SqliteCursor c = db.query(jet);
        return c.next() ? c.value(0) : QVariant();
    }
    int rows(const QString &jet)
    {
        SqliteCursor c = db.query(jet);
        int n = 0;
        while (c.next()) ++n;
        return n;
    }

    QTemporaryDir dir;
    SqliteConnection db;
};
