#pragma once
// The transaction-timing log ("tmp/UrLogTrans.txt", written only at the
// debug log level): one line per named transaction of the product
// connection, appended when it begins and completed in place with "Commit"
// or "RollBack" and the seconds it took when it ends. Columns, separated by
// TAB: "yyyymmdd hhnn", the name padded to 40, the user code padded to 10,
// the kind padded to 8 (eight spaces while it runs), the seconds right-aligned
// in 9 ("0" while it runs, -1 when nothing was measured). Instances share the
// file; every error of the timing log is ignored.

#include <QElapsedTimer>
#include <QString>

class TLogTrans {
public:
    explicit TLogTrans(QString fileName) : FFileName(std::move(fileName)) {}

    const QString &FileName() const { return FFileName; }
    // Appends the line of a transaction that begins now.
    void Begin(const QString &nazevTrans, const QString &kodUziv);
    // Completes the remembered line ("Commit" or "RollBack") and forgets it.
    void End(const QString &typ);
    bool Running() const { return FCnt.isValid(); }

    // The line's text without the line end.
    static QString Line(const QString &datum, const QString &nazevTrans, const QString &kodUziv, const QString &typ,
                        const QString &sekundy);

private:
    // Writes the line (with CR LF) at pos, or at the file's end when pos is
    // below 0; the position written at, -1 on failure.
    qint64 Write(const QString &text, qint64 pos) const;

    QString FFileName;
    qint64 FBeginPos = -1;
    QString FDatum;
    QString FNazev;
    QString FKodUziv;
    QString FText;
    QElapsedTimer FCnt;
};
