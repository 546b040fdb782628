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
    // A table Fak with an index on its amounts and `rows` rows whose texts
    // are `textLength` letters and the row's number, written in one transaction.
    void fillFak(int rows, int textLength)
    {
        exec(QStringLiteral("CREATE TABLE Fak (Id integer identity PRIMARY KEY, Text VarChar(200), Castka Double)"));
        exec(QStringLiteral("CREATE INDEX FakCastka ON Fak (Castka)"));
        db.BeginTrans(QStringLiteral("fill"));
        for (int i = 1; i <= rows; ++i)
            exec(QStringLiteral("INSERT INTO Fak (Text, Castka) VALUES ('%1 %2', %2)")
                     .arg(QString(textLength, QChar(u'a' + i % 26)))
                     .arg(i));
        db.CommitTrans();
    }

    QTemporaryDir dir;
    TAdoConnectionMX db;
};
