#pragma once
// A local database file in a temporary folder with a connection on it.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class LocalDb : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.SetConnectionString(connStr(file()));
        db.Open();
    }
    QString file(const QString &name = QStringLiteral("Pvr_01_0001.mdb")) const { return dir.filePath(name); }
    static QString connStr(const QString &file)
    {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x;Data source=\"%1\";")
            .arg(file);
    }
    void exec(const QString &sql, TAdoConnectionMX *c = nullptr) { ExecSQL(sql, c ? c : &db); }
    Variant value(const QString &sql, TAdoConnectionMX *c = nullptr) { return SelectFirstValue(sql, c ? c : &db); }

    QTemporaryDir dir;
    TAdoConnectionMX db;
};
