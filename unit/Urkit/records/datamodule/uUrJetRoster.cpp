/*
 * Finds who has a database file open by turning its name into a mask of lock files and testing
 * which of those are still held. UrJetRoster compares the name with the shared database first,
 * then with the name pattern of the running application. A name matching neither leaves the mask
 * empty, and the roster can then hold only this instance, when one of its own connections is on
 * the file.
 */
#include "uUrJetRoster.h"

#include "AdoDbMX.h"
#include "AdoUtilsMX.h"
#include "FileLock.h"
#include "FileUtilsMX.h"
#include "uUrLockFiles.h"
#include "uUrServiceWrapper.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

QString bareName(const QString &fileName)
{
    return QFileInfo(ToInternalPath(fileName)).fileName();
}

// Folders are ignored: "/a/X.mdb" and "/b/x.mdb" count as the same file. An empty first name
// matches nothing, so a connection without a data source is not taken for the file.
bool sameFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && bareName(a).compare(bareName(b), Qt::CaseInsensitive) == 0;
}

// Whether one of this instance's own connections has the file open.
bool ownConnectionOpen(const TUrServiceWrapper &w, const QString &fileName)
{
    for (bool spol : {false, true}) {
        const TAdoConnectionMX *db = w.GetConnection(spol);
        if (db && db->Connected() &&
            sameFile(ToInternalPath(GetConnStrValue(db->ConnectionString(), QStringLiteral("Data source"))), fileName))
            return true;
    }
    return false;
}

} // namespace

QList<TJetRosterEntry> UrJetRoster(const TUrServiceWrapper &w, const QString &fileName)
{
    const TUloziste &uloziste = w.Uloziste();
    const int storage = w.CisloUloziste();
    QString mask;
    if (sameFile(GetDatabaseFileName(MakeConnectionStringSpol(uloziste, w.NazevApl(), w.KodUziv()), tdMSJet), fileName)) {
        mask = LockFileMask(w.FileLockDir(), storage, aplSpol, 0);
    } else if (w.Apl() != aplNull) {
        // "<name>_<storage>_<database number>.mdb" of this application.
        const QRegularExpression re(
            QStringLiteral("^%1_%2_(\\d+)\\.mdb$")
                .arg(QRegularExpression::escape(UrServiceClass().GetAplDatabase(w.Apl())))
                .arg(storage, 2, 10, QLatin1Char('0')),
            QRegularExpression::CaseInsensitiveOption);
        // With the database name "Abc" and storage 3, "Abc_03_12.mdb" matches and gives number 12
        // for the mask; "Abc_3_12.mdb" does not, since the storage has two digits.
        const QRegularExpressionMatch m = re.match(bareName(fileName));
        if (m.hasMatch()) mask = LockFileMask(w.FileLockDir(), storage, w.Apl(), m.captured(1).toInt());
    }

    QList<TJetRosterEntry> roster;
    const QString own = w.HasLockFile() ? QFileInfo(w.OwnLockFileName()).fileName() : QString();
    // The connections are asked as well as the lock files, because the mask may be empty or this
    // instance may have no lock file.
    bool ownListed = ownConnectionOpen(w, fileName);
    if (!mask.isEmpty()) {
        QStringList names;
        FindFilesToList(mask, names);
        names.sort(Qt::CaseInsensitive);
        for (const QString &name : names) {
            // This instance's own file only sets the flag. Together with the connection test it
            // still gives a single entry, put at the head of the list below.
            if (name.compare(own, Qt::CaseInsensitive) == 0) {
                ownListed = true;
                continue;
            }
            // Only a file its instance still holds counts; a left-over one does not.
            if (FileLock::isLockedByOther(w.FileLockDir() + name, FileLock::Mode::Exclusive))
                roster.append({ParseLockFileName(name), QStringLiteral("Admin")});
        }
    }
    if (ownListed) roster.prepend({QSysInfo::machineHostName(), QStringLiteral("Admin")});
    return roster;
}

StringArray UrJetRosterUsers(const TUrServiceWrapper &coordinator, const QString &fileName)
{
    StringArray users;
    for (const TJetRosterEntry &e : UrJetRoster(coordinator, fileName)) users << e.ComputerName + u'\\' + e.LoginName;
    return users;
}
