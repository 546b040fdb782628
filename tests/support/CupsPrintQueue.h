#pragma once
// A print server of the test's own: a CUPS scheduler (cupsd) listening only
// on a socket in a temporary folder, with its own configuration, spool, cache
// and logs, and PDF printers added to it by lpadmin. A printer takes the PDF
// that a client sends through CUPS's pdftopdf filter (as a printer that reads
// PDF does; the filter makes the copies asked for) and writes each job into
// "<name>.pdf" in the folder. While the
// object lives, this process's CUPS client (Qt's print support) and the
// command-line tools it starts talk to this server; the destructor stops the
// scheduler and points the client back at the system's.
//
// Where no scheduler can run (CUPS or its PDF filter not installed, the
// daemon refusing to start), skipReason() says why.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class CupsPrintQueue {
public:
    CupsPrintQueue();
    ~CupsPrintQueue();
    CupsPrintQueue(const CupsPrintQueue &) = delete;
    CupsPrintQueue &operator=(const CupsPrintQueue &) = delete;

    // Empty when the scheduler runs.
    const QString &skipReason() const { return m_skip; }

    // Adds an A4 PDF printer; the first one added becomes the server's default
    // printer. An error text (empty on success).
    QString addPdfPrinter(const QString &name);
    // The printer stops accepting jobs (cupsreject); an error text.
    QString refuseJobs(const QString &name);
    // The scheduler ends, as a print service that stopped: the client still
    // talks to its socket, where nothing answers now. An error text.
    QString stopScheduler();
    // The file the printer's last job was written into.
    QString outputFile(const QString &name) const;
    // Waits until no job is pending or printing; an error text (with the end
    // of the scheduler's log) when one is still there after the time-out or
    // a printer stopped on an error.
    QString waitForJobs(int timeoutMs = 60000);
    // The printers' jobs that have ended, as lpstat lists them.
    QStringList completedJobs();
    // The end of the scheduler's log, for a failure's message.
    QString logTail(int lines = 40) const;

private:
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr);
    bool start();

    QTemporaryDir m_dir;
    QString m_root;
    QString m_socket;
    QProcess m_cupsd;
    QString m_skip;
    QByteArray m_previousServer;
    bool m_hadServer = false;
    bool m_clientPointed = false;
    int m_printers = 0;
};
