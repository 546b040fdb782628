#pragma once
// An export's file: written into a temporary file beside the target and
// renamed over it only when everything was written, so a failed export never
// destroys an earlier file of the same name.

#include <QString>
#include <memory>

class QIODevice;
class QFile;

class ReportOutputFile {
public:
    // Creates the temporary file; EReportError with the cannot-create message
    // when the folder is missing or not writable.
    explicit ReportOutputFile(const QString &fileName);
    // Removes the temporary file unless committed.
    ~ReportOutputFile();
    ReportOutputFile(const ReportOutputFile &) = delete;
    ReportOutputFile &operator=(const ReportOutputFile &) = delete;

    const QString &fileName() const { return m_fileName; }
    // For writers that open the file by its path (it exists, empty).
    QString tempPath() const;
    // The temporary file, open for writing.
    QIODevice &device();
    // Renames the temporary file over the target, keeping the permissions an
    // earlier file had; EReportError when that fails.
    void commit();

private:
    QString m_fileName;
    QString m_tempPath;
    std::unique_ptr<QFile> m_temp;
    bool m_committed = false;
};

// "Nepodařilo se založit soubor …" with the advice to check the folder.
QString ReportCannotCreateMessage(const QString &fileName);
