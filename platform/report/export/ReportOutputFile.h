#pragma once
// An export's file, written whole (WholeFileWriter): into a new file beside
// the target, synced and read back, and renamed over the target only when
// everything was written, so a failed export (a full disk among the causes)
// never destroys an earlier file of the same name.

#include <QString>
#include <memory>

class QIODevice;
class WholeFileWriter;

class ReportOutputFile {
public:
    // Creates the new file; EReportError with the cannot-create message
    // when the folder is missing or not writable.
    explicit ReportOutputFile(const QString &fileName);
    // Removes the new file unless committed.
    ~ReportOutputFile();
    ReportOutputFile(const ReportOutputFile &) = delete;
    ReportOutputFile &operator=(const ReportOutputFile &) = delete;

    const QString &fileName() const { return m_fileName; }
    // For writers that open the file by its path (libzip, libxlsxwriter).
    QString tempPath();
    // The new file, open for writing.
    QIODevice &device();
    // Puts the new file in place of the target, keeping the permissions an
    // earlier file had; EReportError, with the reason, when that fails.
    // `zip`: the file is a zip archive (ODS, XLSX) and is read back entry
    // by entry first.
    void commit(bool zip = false);

private:
    QString m_fileName;
    std::unique_ptr<WholeFileWriter> m_writer;
};

// "Nepodařilo se založit soubor …" with the advice to check the folder.
QString ReportCannotCreateMessage(const QString &fileName);
