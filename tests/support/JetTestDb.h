#pragma once
// A database file of the program's local engine in a temporary folder, opened
// through the program's connection, with the connection pair that records use.

#include "AdoDbMX.h"
#include "uUrPripojeni.h"

#include <QTemporaryDir>

class JetTestDb {
public:
    // Opens (creating) fileName in the temporary folder.
    explicit JetTestDb(const QString &fileName = QStringLiteral("Pvr_01_0001.mdb"));

    void exec(const QString &sql);
    // The first column of the first row.
    Variant value(const QString &sql);
    QString dbFile() const { return m_file; }

    QTemporaryDir dir;
    TAdoConnectionMX db;
    TPripojeni pripojeni;

private:
    QString m_file;
};
