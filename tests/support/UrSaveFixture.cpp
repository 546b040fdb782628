/*
 * Creates a Jet database with two tables, registers their record classes and connects the
 * process-wide service wrapper to it, so that tests save and load real rows. SetUp builds on the
 * base fixture, whose temporary directory and uloziste it uses, and TearDown calls the base last.
 * nova() and nacti() make records on the shared connection, while rows(), count() and counter()
 * read back what was stored.
 */
#include "UrSaveFixture.h"

namespace urtest {

void UrSaveDb::SetUp()
{
    UrCoordinator::SetUp();
    fw = std::make_unique<UrFramework>();
    vpDefinitions.emplace(&vp);
    RegisterUrClass(TZakazkaClass::Instance());
    RegisterUrClass(TZakazkaPolClass::Instance());
    db.SetConnectionString(JetConnectionString(dir.filePath(QStringLiteral("Pvr_01_0001.mdb")), QString()));
    db.Open();
    for (const char *sql : {
             "CREATE TABLE Zakazka (Id COUNTER PRIMARY KEY, Cislo TEXT(20), Nazev TEXT(10), Pozn MEMO, "
             "Mnozstvi INTEGER, Castka CURRENCY, Datum DATETIME, Heslo TEXT(50), Del YESNO, Rozprac YESNO, Cas DATETIME, "
             "Obr LONGBINARY)",
             "CREATE TABLE ZakazkaPol (Id COUNTER PRIMARY KEY, IdZakazky INTEGER, Text TEXT(20))"})
        ExecSQL(QString::fromUtf8(sql), &db);
    CreateFrameworkTables(db, "Pvr", {"VolnePozice", "Log"});
    pripojeni.dbServer = &db;
    pripojeni.TypDB = tdMSJet;
    uloziste.cProv = 3;
    CreateUrServiceWrapper(UrServiceWrapperClass(), aplPelvar, QStringLiteral("adm"), uloziste);
    UrServiceWrapper()->SetCisloUloziste(1);
    UrServiceWrapper()->SetCisloDb(1);
    UrServiceWrapper()->SetEnabled(true);
    UrServiceWrapper()->SetConnection(false, &db);
    // As the data module does: deferred counter increments when the outermost transaction ends.
    db.OnCommitTransComplete = [](TAdoConnectionMX &, int level) {
        if (level == 0) UrServiceWrapper()->EndTransaction(false, false);
    };
    db.OnRollbackTransComplete = db.OnCommitTransComplete;
}

void UrSaveDb::TearDown()
{
    // A static flag would otherwise carry one test's setting into the next.
    TZakazkaClass::maVP = false;
    // The wrapper was given the address of db, so it is freed before the connection closes.
    FreeUrServiceWrapper();
    vpDefinitions.reset();
    fw.reset();
    db.Close();
    UrCoordinator::TearDown();
}

QStringList UrSaveDb::rows(const QString &sql)
{
    QStringList out;
    auto q = OpenQuery(sql, true, true, &db);
    for (; !q->Eof(); q->Next()) {
        QStringList cols;
        for (int i = 0; i < q->FieldCount(); ++i) cols << q->GetFields()[i]->AsString();
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

int UrSaveDb::count(const QString &table)
{
    // The fallback of -1 cannot be mistaken for the count of an empty table.
    return VarToIntDef(SelectValue("SELECT COUNT(*) FROM " + table, QString(), &db), -1);
}

int UrSaveDb::counter()
{
    const QByteArray b = fileBytes(QStringLiteral("PoslAkt_1_Pvr_1"));
    // A missing file arrives as the nine bytes of "<missing>", so it gives -1 like any other
    // length but four.
    if (b.size() != 4) return -1;
    // Lowest byte first: the bytes 2, 1, 0, 0 give 2 + 1 * 256 = 258. The top byte is widened to
    // uint32_t before the shift, because 128 or more would not fit a signed int.
    return int32_t(uint8_t(b[0]) | uint8_t(b[1]) << 8 | uint8_t(b[2]) << 16 | uint32_t(uint8_t(b[3])) << 24);
}

std::unique_ptr<TZakazka> UrSaveDb::nova(const QString &cislo, const QString &nazev)
{
    // Ownership passes through release() into a pointer of the concrete type; the cast holds only
    // while this class creates TZakazka records.
    auto z = std::unique_ptr<TZakazka>(static_cast<TZakazka *>(TZakazkaClass::Instance().Create(pripojeni).release()));
    z->SetDefaultValues();
    z->SetStringValue(TZakazka::iCislo, cislo);
    z->SetStringValue(TZakazka::iNazev, nazev);
    return z;
}

std::unique_ptr<TZakazka> UrSaveDb::nacti(int id)
{
    auto z = std::unique_ptr<TZakazka>(static_cast<TZakazka *>(TZakazkaClass::Instance().Create(pripojeni).release()));
    z->Load(id);
    return z;
}

} // namespace urtest
