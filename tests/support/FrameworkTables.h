#pragma once
// The framework's tables in a test database, made by the statements of the
// shipped template scripts: tests and the program share one definition of
// Cis, Log, Uziv, DPH, VolnePozice and PripojeneDok.

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "TestPaths.h"
#include "uSablonaDb.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <initializer_list>

// Creates the tables (with their indexes) of template sablona ("Pvr" or
// "PvrSpol"), the ones every database has included.
inline void CreateFrameworkTables(TAdoConnectionMX &db, const char *sablona, std::initializer_list<const char *> tables)
{
    QString script;
    for (const QString &name : {QStringLiteral("Ramec"), QString::fromLatin1(sablona)}) {
        QFile f(TestResourcesDir() + QStringLiteral("/Sablony/") + name + QStringLiteral(".sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        script += QString::fromUtf8(f.readAll()) + QStringLiteral(";\n");
    }
    static const QRegularExpression target(QStringLiteral(R"(^CREATE\s+(?:TABLE\s+(\w+)|(?:UNIQUE\s+)?INDEX\s+\w+\s+ON\s+(\w+)))"),
                                           QRegularExpression::CaseInsensitiveOption);
    int created = 0;
    for (const QString &statement : SplitSablonaScript(script)) {
        const QRegularExpressionMatch m = target.match(statement);
        if (!m.hasMatch()) continue;
        const QString table = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        for (const char *name : tables)
            if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                ExecSQL(statement, &db);
                if (!m.captured(1).isEmpty()) ++created;
            }
    }
    ASSERT_EQ(created, int(tables.size())) << sablona;
}
