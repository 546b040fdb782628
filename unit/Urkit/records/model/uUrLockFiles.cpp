/*
 * Builds and takes apart the names and lines by which instances sharing a lock directory find and
 * read each other's files. A lock file's name holds the storage, application, database and user
 * joined by underscores, so the builder, the mask and both parsers must change together, and so
 * must FormatLockLine and ParseLockLine.
 */
#include "uUrLockFiles.h"

#include "Format.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"

#include <QStringList>

QString LockFilePrefix(const QString &lockDir, int cisloUloziste)
{
    return Format(QStringLiteral("%s%s_%d_"), {lockDir, QStringLiteral("LockFile"), cisloUloziste});
}

QString LockFileName(const QString &lockDir, int cisloUloziste, TApl apl, int cisloDb, const QString &kodUziv)
{
    CheckSafeFileNamePart(kodUziv, QStringLiteral("Kód uživatele"));
    return LockFilePrefix(lockDir, cisloUloziste) + Format(QStringLiteral("%s_%d_%s"), {AplZkratka(apl), cisloDb, kodUziv});
}

QString LockFileMask(const QString &lockDir, int cisloUloziste, TApl apl, int cisloDb)
{
    const QString prefix = LockFilePrefix(lockDir, cisloUloziste);
    // Locks of the shared part concern the whole storage, so the mask stops after the storage
    // number. Otherwise the underscore behind the database number keeps database 1 from matching
    // files of database 12.
    if (apl == aplSpol) return prefix + QLatin1Char('*');
    return prefix + AplZkratka(apl) + QLatin1Char('_') + QString::number(cisloDb) + QStringLiteral("_*");
}

QString ParseLockFileName(const QString &fileName)
{
    // The folder is cut off first, since an underscore in its path would shift the parts.
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList parts = name.split(QLatin1Char('_'));
    MX_ASSERT_MSG(parts.size() >= 5, name);
    return parts[4];
}

QString LockFileOwner(const QString &fileName)
{
    return fileName.mid(fileName.lastIndexOf(QLatin1Char('_')) + 1);
}

QString LockGuardFileName(const QString &lockDir, int cisloUloziste)
{
    return Format(QStringLiteral("%sLockGuard_%d"), {lockDir, cisloUloziste});
}

QString FormatLockLine(const TUrServiceLocks &lock)
{
    const TTypTabAg &t = lock.TypTabAg;
    return Format(QStringLiteral("%d;%d;%d"), {int(t.Apl), t.TypTab, t.TypAg}) + QLatin1Char(';')
           + IntArrayToStr(lock.Records, QStringLiteral(","));
}

bool ParseLockLine(const QString &line, TUrServiceLocks &lock)
{
    const QStringList parts = line.split(QLatin1Char(';'));
    if (parts.size() != 4) return false;
    const int apl = StrToIntDef(parts[0], 0);
    const int typTab = StrToIntDef(parts[1], -1);
    const int typAg = StrToIntDef(parts[2], -1);
    // Each default lies outside the accepted values, so an unreadable number fails here too. The
    // range is tested before the cast to TApl.
    if (apl <= int(aplNull) || apl >= AplCount || typTab == -1 || typAg == -1) return false;
    lock.TypTabAg = MakeTypTabAg(TApl(apl), typTab, typAg);
    lock.Records.clear();
    if (!parts[3].isEmpty()) {
        for (const QString &piece : parts[3].split(QLatin1Char(','))) {
            const int id = StrToIntDef(piece, -2);
            // -1 is a real entry, standing for all records of the table, so unreadable pieces
            // become -2 and are dropped.
            if (id >= -1) lock.Records.append(id);
        }
    }
    return true;
}

QString RefreshFileName(const QString &lockDir, int cisloUloziste, bool spol, TApl apl, int cisloDb)
{
    return Format(QStringLiteral("%s%s_%d_%s_%d"), {lockDir, QStringLiteral("PoslAkt"), cisloUloziste,
                                                   spol ? AplZkratka(aplSpol) : AplZkratka(apl), spol ? 0 : cisloDb});
}
