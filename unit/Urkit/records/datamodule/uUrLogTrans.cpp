/*
 * Logs each transaction as one line that is written twice: Begin appends it and remembers its
 * position and text, End writes the finished line over it. This works because padded columns keep
 * both versions equally long. The lock is held only for a single write, so other instances may
 * append between Begin and End without moving the remembered position. When Begin could not write,
 * the position is -1 and End appends instead.
 */
#include "uUrLogTrans.h"

#include "DateTime.h"
#include "FileLock.h"
#include "Format.h"
#include "Win1250.h"

#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

const QString Tab = QStringLiteral("\t");
constexpr int LockAttempts = 10000;

// pwrite may store fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// what is done. A result of 0 counts as failure, which keeps the loop from running forever.
bool writeAll(int fd, const QByteArray &bytes, qint64 pos)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(pos + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

} // namespace

// Padding never cuts: a name of 45 characters makes the line longer, but equally so in Begin and
// End. Only the kind and the seconds can change the length between them.
QString TLogTrans::Line(const QString &datum, const QString &nazevTrans, const QString &kodUziv, const QString &typ,
                        const QString &sekundy)
{
    return datum + Tab + nazevTrans.leftJustified(40) + Tab + kodUziv.leftJustified(10) + Tab + typ.leftJustified(8) +
           Tab + sekundy.rightJustified(9) + Tab;
}

qint64 TLogTrans::Write(const QString &text, qint64 pos) const
{
    // Others are denied writing while the line goes in.
    FileLock lock;
    FileLock::Result r = FileLock::Result::Busy;
    // A busy file is tried again after each millisecond, so the caller can be held for ten seconds
    // or more. Any other failure ends the loop at once.
    for (int i = 0; i < LockAttempts; ++i) {
        r = lock.tryLock(FFileName, FileLock::Mode::Exclusive, true);
        if (r != FileLock::Result::Busy) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (r != FileLock::Result::Locked) return -1;
    if (pos < 0) {
        const off_t end = ::lseek(lock.handle(), 0, SEEK_END);
        if (end < 0) return -1;
        pos = end;
    }
    // Windows-1250 has one byte per character, which is why End may compare lengths in characters.
    return writeAll(lock.handle(), ToWin1250(text + QStringLiteral("\r\n")), pos) ? pos : -1;
}

void TLogTrans::Begin(const QString &nazevTrans, const QString &kodUziv)
{
    FDatum = FormatDateTime(QStringLiteral("yyyymmdd hhnn"), Now());
    FNazev = nazevTrans;
    FKodUziv = kodUziv;
    FText = Line(FDatum, FNazev, FKodUziv, QString(8, QLatin1Char(' ')), QStringLiteral("0"));
    FBeginPos = Write(FText, -1);
    FCnt.start();
}

void TLogTrans::End(const QString &typ)
{
    // 1.5 seconds give " 1.50000". From 1000 seconds on the text has ten characters, one more than
    // the column, and the line no longer fits its old place.
    const QString sekundy = FCnt.isValid() ? Format(QStringLiteral("%8.5f"), {double(FCnt.nsecsElapsed()) / 1e9})
                                           : QStringLiteral("-1");
    // Without a Begin there is no date yet; the line then gets the present time and is appended.
    if (FDatum.isEmpty()) FDatum = FormatDateTime(QStringLiteral("yyyymmdd hhnn"), Now());
    const QString text = Line(FDatum, FNazev, FKodUziv, typ, sekundy);
    // A line that grew would overwrite the next one: it is appended instead.
    Write(text, FBeginPos >= 0 && text.size() == FText.size() ? FBeginPos : -1);
    FBeginPos = -1;
    FDatum.clear();
    FText.clear();
    FCnt.invalidate();
}
