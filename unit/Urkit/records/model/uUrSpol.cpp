/*
 * Implements the framework's shared helpers: packing, comparing and storing table identities,
 * testing whether locks cover or overlap each other, and building and taking apart database names
 * and connection strings. Database names come from one replaceable service object, so a service
 * class that knows the application has to be installed before names or connection strings are
 * built for it. The storage number sits at a fixed place both in the connection template and in
 * the settings section name, and two functions cut it out by position. Lock folders follow from
 * the storage profile and its database type.
 */
#include "uUrSpol.h"

QString AplKod(TApl apl)
{
    return apl == aplPelvar ? QStringLiteral("Pelvar") : QString();
}

QString AplZkratka(TApl apl)
{
    switch (apl) {
    case aplPelvar: return QStringLiteral("Pvr");
    case aplSpol: return QStringLiteral("Spol");
    default: return QString();
    }
}

QString AplNazev(TApl apl)
{
    switch (apl) {
    case aplPelvar: return QStringLiteral("Pelvar");
    case aplSpol: return QStringLiteral("Společná databáze");
    default: return QString();
    }
}

#include "AdoUtilsMX.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "JclSimpleXMLMX.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"

#include <algorithm>

int TypTabAgToInt(const TTypTabAg &t)
{
    // Three decimal digits each are left for TypTab and TypAg, so both must lie in 0 to 999 for
    // IntToTypTabAg to restore them. Application 6, table 12, kind 3 gives 6012003.
    return t.Apl * 1000000 + t.TypTab * 1000 + t.TypAg;
}

TTypTabAg IntToTypTabAg(int n)
{
    // Undoes the packing: 6012003 / 1000000 is 6, 6012003 / 1000 is 6012 whose remainder by 1000
    // is 12, and the remainder of the whole by 1000 is 3.
    return MakeTypTabAg(static_cast<TApl>(n / 1000000), (n / 1000) % 1000, n % 1000);
}

QString TypTabAgToStr(const TTypTabAg &t)
{
    return Format(QStringLiteral("Apl:%d, TypTab:%d, TypAg: %d"), {int(t.Apl), t.TypTab, t.TypAg});
}

void ClearTypTabAg(TTypTabAg &t)
{
    t = TTypTabAg();
}

bool IsNullTypTabAg(const TTypTabAg &t)
{
    return t == TTypTabAg();
}

TTypTabAg MakeTypTabAg(TApl apl, int typTab, int typAg)
{
    return TTypTabAg{apl, typTab, typAg};
}

bool SameTypTabAgParts(const TTypTabAg &a, const TTypTabAg &b, int parts)
{
    // Each set bit demands equality of one part, so parts 5 compares Apl and TypAg and lets TypTab
    // differ.
    if ((parts & 1) && a.Apl != b.Apl) return false;
    if ((parts & 2) && a.TypTab != b.TypTab) return false;
    if ((parts & 4) && a.TypAg != b.TypAg) return false;
    return true;
}

TTypTabAg TypTabAgFromXml(const SimpleXmlElem &elem)
{
    const SimpleXmlProps &p = elem.Properties();
    // -1 as a one-byte application is 255: no valid application.
    return MakeTypTabAg(static_cast<TApl>(static_cast<uint8_t>(p.IntValue(QStringLiteral("Apl"), -1))),
                        p.IntValue(QStringLiteral("TypTab"), 0), p.IntValue(QStringLiteral("TypAg"), 0));
}

// The attribute names must stay the same as those TypTabAgFromXml reads, or stored identities no
// longer load.
void TypTabAgToXml(SimpleXmlElem &elem, const TTypTabAg &t)
{
    elem.Properties().Add(QStringLiteral("Apl"), int(t.Apl));
    elem.Properties().Add(QStringLiteral("TypTab"), t.TypTab);
    elem.Properties().Add(QStringLiteral("TypAg"), t.TypAg);
}

bool SameTypTabAgIdRec(const TTypTabAgIdRec &a, const TTypTabAgIdRec &b)
{
    return a.TypTabAg == b.TypTabAg && a.IdRec == b.IdRec;
}

TTypTabAgIdRec MakeTypTabAgIdRec(const TTypTabAg &t, int idRec, int data)
{
    return TTypTabAgIdRec{t, idRec, data};
}

TUrServiceLocks MakeServiceLock(const TTypTabAg &t, const IntegerArray &records)
{
    return TUrServiceLocks{t, records};
}

QString ServiceLockToStr(const TUrServiceLocks &lock)
{
    QStringList ids;
    for (int id : lock.Records) ids << QString::number(id);
    const TTypTabAg &t = lock.TypTabAg;
    // The identity is formatted first and passed in as plain text. Table 6;12;3 with records 4 and
    // 7 gives "TTA 6;12;3, Id: 4, 7".
    return Format(QStringLiteral("TTA %s, Id: %s"),
                  {Format(QStringLiteral("%d;%d;%d"), {int(t.Apl), t.TypTab, t.TypAg}), ids.join(QStringLiteral(", "))});
}

bool ServiceLockCovers(const TUrServiceLocks &lock, const TTypTabAg &t, int idRec)
{
    if (!(lock.TypTabAg == t)) return false;
    // Asking about -1 means the whole table, which any lock holding at least one record touches. A
    // lock that itself holds -1 covers every record, and a lock with no records covers nothing.
    return (idRec == -1 && !lock.Records.isEmpty()) || lock.Records.contains(-1) || lock.Records.contains(idRec);
}

bool ServiceLocksOverlap(const TUrServiceLocks &a, const TUrServiceLocks &b)
{
    // A lock without records holds nothing, so it must be ruled out before a -1 on the other side
    // could match it.
    if (!(a.TypTabAg == b.TypTabAg) || a.Records.isEmpty() || b.Records.isEmpty()) return false;
    for (int id : a.Records)
        if (id == -1 || b.Records.contains(id)) return true;
    // The first loop has already found shared ids and a -1 in a; this one is needed for a -1 in b.
    // With a = {5} and b = {-1} only this loop reports the overlap.
    for (int id : b.Records)
        if (id == -1 || a.Records.contains(id)) return true;
    return false;
}

// Returns a copy of the first match. When none matches, the result is a default record with
// IdEvidence 0 and Enabled false, so the caller has to test for that.
TEvidence FindEvidence(int idEvidence, const TEvidenceArray &evidences)
{
    const auto it = std::find_if(evidences.begin(), evidences.end(),
                                 [&](const TEvidence &e) { return e.IdEvidence == idEvidence; });
    return it == evidences.end() ? TEvidence() : *it;
}

void LoadPodEvidenceXml(const QString &xml, TPodEvidenceArray &items)
{
    // Cleared before the blank check, so blank text yields an empty list and not the caller's old
    // items.
    items.clear();
    if (xml.trimmed().isEmpty()) return;
    TJclSimpleXMLMX doc;
    doc.LoadFromString(xml);
    const SimpleXmlElems &children = doc.Root().Items();
    // Children are taken in document order whatever their element names; only the attributes
    // matter. An entry without IdEvidence gets -1.
    for (int i = 0; i < children.Count(); ++i) {
        const SimpleXmlProps &p = children.Item(i).Properties();
        items.push_back({p.IntValue(QStringLiteral("IdEvidence"), -1), p.Value(QStringLiteral("Nazev")),
                         p.Value(QStringLiteral("KodFiltru"))});
    }
}

QString SavePodEvidenceXml(const TPodEvidenceArray &items)
{
    TJclSimpleXMLMX doc;
    doc.Root().Name = QStringLiteral("PodEvidence");
    for (size_t i = 0; i < items.size(); ++i) {
        // The index makes each element name distinct, from Podevidence_0 up; LoadPodEvidenceXml
        // does not depend on it.
        SimpleXmlElem &e = doc.Root().Items().Add(QStringLiteral("Podevidence_%1").arg(i));
        e.Properties().Add(QStringLiteral("IdEvidence"), items[i].IdEvidence);
        e.Properties().Add(QStringLiteral("Nazev"), items[i].Nazev);
        e.Properties().Add(QStringLiteral("KodFiltru"), items[i].KodFiltru);
    }
    return doc.SaveToString();
}

QString ZemeText(TZeme zeme)
{
    // Indexed directly by the enumeration value, so the order must match TZeme and a new country
    // needs its text at the same position.
    static const char *texts[] = {"", "CZ", "SK", "PL"};
    return QString::fromLatin1(texts[zeme]);
}

TZeme StrToZeme(const QString &text)
{
    // Compares against ZemeText itself, so both directions share one table. A new country must be
    // added to this list too, or its text reads back as zNull.
    for (TZeme z : {zNull, zCZ, zSK, zPL})
        if (AnsiSameText(ZemeText(z), text)) return z;
    return zNull;
}

namespace {
// Returns a reference to the pointer so that SetUrServiceClass can replace it. Function-local
// statics are built on first use, which makes the call valid even during static initialisation.
// The pointer is never null, and UrServiceClass relies on that when it dereferences it.
const TUrServiceBase *&serviceClass()
{
    static const TUrServiceBase base;
    static const TUrServiceBase *current = &base;
    return current;
}

QString &univHeslo()
{
    // A setting with a built-in default; the start-up may replace it.
    static QString value = QStringLiteral("Ur2013");
    return value;
}

// Position of the last folder separator, "\" or "/".
qsizetype lastSeparator(const QString &path)
{
    // A missing separator counts as -1, so the larger value is the last one of either kind, and -1
    // means there is no folder at all. Callers taking the text from the result + 1 then get the
    // whole name.
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}
} // namespace

QString TUrServiceBase::UnivHeslo() const
{
    return univHeslo();
}

QString TUrServiceBase::GetAplDatabase(TApl apl) const
{
    // The base knows aplPelvar alone; any other application, aplSpol included, ends in the
    // assertion until a derived service class is installed.
    const QString name = apl == aplPelvar ? QStringLiteral("Pvr") : QString();
    MX_ASSERT_MSG(!name.isEmpty(), QStringLiteral("Assertion failure (unit\\Urkit\\uUrServiceBase, line 31)"));
    return name;
}

TUrVerzeStruktury TUrServiceBase::GetAplVerzeStruktury(TApl) const
{
    return {};
}

void SetUnivHeslo(const QString &value)
{
    univHeslo() = value;
}

const TUrServiceBase &UrServiceClass()
{
    return *serviceClass();
}

// Only the pointer is kept, so the object must outlive its use here.
void SetUrServiceClass(const TUrServiceBase *service)
{
    static const TUrServiceBase base;
    serviceClass() = service ? service : &base;
}

QString MakeDatabaseName(TApl apl, int storageNumber, int dbNumber)
{
    // The precision pads with zeros: storage 3 and database 17 of aplPelvar give "Pvr_03_0017"
    // with the base service class.
    return Format(QStringLiteral("%s_%.2d_%.4d"), {UrServiceClass().GetAplDatabase(apl), storageNumber, dbNumber});
}

QString MakeDatabaseNameSpol(int storageNumber)
{
    return Format(QStringLiteral("%s_%.2d"), {UrServiceClass().GetAplDatabase(aplSpol), storageNumber});
}

QString MakeConnectionString(const TUloziste &uloziste, TApl apl, int dbNumber)
{
    // The template's arguments are, in order, the application's database name, the database number
    // with its underscore, the user and the password. A template part "%0:s_03%1:s" with database
    // 17 becomes "Pvr_03_0017", the same name MakeDatabaseName builds.
    return Format(uloziste.ConnectString, {UrServiceClass().GetAplDatabase(apl), Format(QStringLiteral("_%.4d"), {dbNumber}),
                                           uloziste.UserName, uloziste.Password});
}

QString MakeConnectionStringSpol(const TUloziste &uloziste, const QString &nazevApl, const QString &kodUziv)
{
    // The second argument stays in place though empty, because the user and password are found by
    // position.
    QString cs = Format(uloziste.ConnectString,
                        {UrServiceClass().GetAplDatabase(aplSpol), QString(), uloziste.UserName, uloziste.Password});
    if (uloziste.TypDB == tdMSSQL)
        cs += Format(QStringLiteral(";Application Name=%s;Workstation ID=%s"), {nazevApl, kodUziv});
    return cs;
}

int GetStorageNumberFromTemplate(const QString &databaseName, TTypDB typDB)
{
    // The number passed in is only a label in the message; it does not follow the position of the
    // check in this source.
    auto check = [](bool ok, int line) {
        MX_ASSERT_MSG(ok, QStringLiteral("Assertion failure (unit\\Urkit\\uUrSpol, line %1)").arg(line));
    };
    QString name;
    switch (typDB) {
    case tdMSSQL:
        name = databaseName;
        // The name is still an unfilled template: "%0:s_" takes 5 characters, the storage number 2
        // and a placeholder such as "%1:s" 4, 11 in all.
        check(name.size() == 11, 752);
        break;
    case tdMSJet:
        // A Jet source is a file path, so the folder goes first; the remaining name is the same 11
        // characters plus ".mdb", 15 in all.
        name = databaseName.mid(lastSeparator(databaseName) + 1);
        check(name.size() == 15, 756);
        check(name.mid(11, 4).compare(QLatin1String(".mdb"), Qt::CaseInsensitive) == 0, 757);
        break;
    default: RaiseUnexpected(QStringLiteral("GetStorageNumberFromTemplate"));
    }
    check(name.left(5).compare(QLatin1String("%0:s_"), Qt::CaseInsensitive) == 0, 761);
    int number = 0;
    // In "%0:s_03%1:s" the characters at 5 and 6 are "03", which gives 3.
    check(TryStrToInt(name.mid(5, 2), number), 763);
    return number;
}

QString GetDatabaseFileName(const QString &connectionString, TTypDB typDB)
{
    const QString name = GetDatabaseName(connectionString, typDB, false);
    return name.mid(lastSeparator(name) + 1);
}

QString GetDatabaseDir(const QString &connectionString)
{
    const QString source = GetConnStrValue(connectionString, QStringLiteral("Data source"));
    const qsizetype sep = lastSeparator(source);
    // The trailing separator is kept, so callers such as GetLockDir append a name directly.
    return sep < 0 ? QString() : source.left(sep + 1);
}

void AddDefaultDataDir(QString &connectionString)
{
    const QString source = GetConnStrValue(connectionString, QStringLiteral("Data source"));
    // Only a bare file name is completed; a source with any folder, relative ones included, stays
    // as it is. A second call therefore changes nothing.
    if (lastSeparator(source) >= 0) return;
    connectionString = SetConnStrValue(connectionString, QStringLiteral("Data source"), GetAppDir() + QStringLiteral("Data/") + source);
}

QString JetConnectionString(const QString &fileName, const QString &password)
{
    // The quotes around the file name keep a semicolon in the path from ending the value early.
    return Format(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=%s;Data source=%s;"
                                 "Persist Security Info=False;"),
                  {password, QLatin1Char('"') + fileName + QLatin1Char('"')});
}

QString GetLockDir(const TUloziste &uloziste)
{
    // The override wins for every database type, even one the switch below would reject.
    if (!uloziste.LockDirOverride.isEmpty()) return uloziste.LockDirOverride;
    switch (uloziste.TypDB) {
    case tdMSSQL: return GetAppDir() + QStringLiteral("Data/tmp/");
    // The lock folder lies beside the database file. The connection string must already contain a
    // folder, as AddDefaultDataDir ensures, otherwise the result is just the relative "tmp/".
    case tdMSJet: return GetDatabaseDir(uloziste.ConnectString) + QStringLiteral("tmp/");
    default: RaiseUnexpected(QStringLiteral("GetLockDir"));
    }
}

int GetStorageNumber(const TUloziste &uloziste)
{
    // Reads the two characters after an eight-character prefix: a section name ending in "03"
    // there gives 3, and anything that is not a number gives -1.
    return StrToIntDef(uloziste.IniSection.mid(8, 2), -1);
}

bool IsSafeFileNamePart(const QString &text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..")) return false;
    // Both separators and the colon are in the list, so "a/b", "a\b" and "C:" are all refused, as
    // are control characters.
    for (QChar c : text)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) return false;
    return true;
}

void CheckSafeFileNamePart(const QString &text, const QString &what)
{
    // Both values go in with a single arg call, so a "%1" or "%2" inside the refused text is not
    // taken for a placeholder.
    if (!IsSafeFileNamePart(text))
        RaiseErrorClass<EUrError>(QStringLiteral("%1 \"%2\" nelze použít v názvu souboru.").arg(what, text));
}
