/*
 * Maps errno values to short Czech phrases for messages and to the system's text for logs. Related
 * codes share a phrase, and a code without one falls back to its number. The phrases carry no
 * capital and no full stop, since WholeFileWriter sets them inside a sentence of its own; its
 * reasonText() words codes such as ENOSPC itself, with folder and sizes, and passes on those it
 * has no case for.
 */
#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>

QString SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("na disku není dost místa");
    // Kept apart from ENOSPC: a quota can run out while the disk still has room.
    case EDQUOT: return QStringLiteral("uživatel vyčerpal místo, které mu disk vyhrazuje");
    case EFBIG: return QStringLiteral("soubor by byl větší, než disk nebo systém dovolí");
    case EROFS: return QStringLiteral("disk je jen pro čtení");
    case EACCES:
    case EPERM: return QStringLiteral("chybí oprávnění");
    case ENOENT: return QStringLiteral("soubor nebo adresář neexistuje");
    case ENOTDIR: return QStringLiteral("část cesty není adresář");
    case EISDIR: return QStringLiteral("na místě souboru je adresář");
    case EEXIST: return QStringLiteral("soubor už existuje");
    case ENOTEMPTY: return QStringLiteral("adresář není prázdný");
    case EIO: return QStringLiteral("disk ohlásil chybu čtení nebo zápisu");
    case ENAMETOOLONG: return QStringLiteral("název souboru nebo cesta je příliš dlouhá");
    case ELOOP: return QStringLiteral("odkazy na cestě k souboru vedou v kruhu");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("soubor nebo zařízení se právě používá");
    // On Linux EWOULDBLOCK has the same value, so adding a case for it would not compile.
    case EAGAIN: return QStringLiteral("soubor je zamčen jiným programem");
    case EMFILE:
    case ENFILE: return QStringLiteral("je otevřeno příliš mnoho souborů");
    case ENOMEM: return QStringLiteral("nedostatek paměti");
    case EXDEV: return QStringLiteral("soubory leží na různých discích");
    case ENODEV:
    case ENXIO: return QStringLiteral("zařízení není připojeno");
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ETIMEDOUT:
    case ECONNREFUSED: return QStringLiteral("síťový disk neodpovídá");
    case EINTR: return QStringLiteral("operace byla přerušena");
    case EOPNOTSUPP: return QStringLiteral("systém souborů tuto operaci nepodporuje");
    case EINVAL: return QStringLiteral("systém operaci odmítl jako neplatnou");
    default: return QStringLiteral("systémová chyba č. %1").arg(error);
    }
}

// strerror() may reuse its buffer on the next call, so the text is copied into a QString at once.
QString SystemErrorLogText(int error)
{
    return QStringLiteral("%1 (errno %2)").arg(QString::fromLocal8Bit(std::strerror(error))).arg(error);
}
