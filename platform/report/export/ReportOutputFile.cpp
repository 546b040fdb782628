/*
 * Wraps the whole-file writer so that exports see only report errors with a message for the user.
 * The constructor creates the writer, an export fills the new file by path or device, and commit
 * hands it over, for zip output with a check that reads the archive back.
 */
#include "ReportOutputFile.h"

#include "ReportError.h"
#include "WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <zip.h>

QString ReportCannotCreateMessage(const QString &fileName)
{
    return QStringLiteral("Nepodařilo se založit soubor %1.").arg(QDir::toNativeSeparators(fileName))
        + QLatin1Char('\n') + QStringLiteral("Ověřte, zda daný adresář existuje, a zda k němu máte přístup pro zápis.");
}

ReportOutputFile::ReportOutputFile(const QString &fileName) : m_fileName(fileName)
{
    const QFileInfo info(fileName);
    // A path that ends in a separator has no file name, and an existing folder cannot be replaced
    // by a file.
    if (info.fileName().isEmpty() || info.isDir())
        throw EReportError(ReportCannotCreateMessage(fileName));
    try {
        m_writer = std::make_unique<WholeFileWriter>(fileName);
    } catch (const EWholeFileError &) {
        throw EReportError(ReportCannotCreateMessage(fileName));
    }
}

// Defined here because deleting m_writer needs the complete WholeFileWriter, which the header only
// declares.
ReportOutputFile::~ReportOutputFile() = default;

QString ReportOutputFile::tempPath()
{
    return m_writer->newFileForWriterByName();
}

QIODevice &ReportOutputFile::device()
{
    return m_writer->device();
}

namespace {

// Every entry of a zip the export wrote reads back against its CRC.
void checkZipWhole(const QString &file)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) throw EReportError(QStringLiteral("zapsaný soubor není celý archiv zip"));
    const auto close = qScopeGuard([zip] { zip_discard(zip); });
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_file_t *entry = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_int64_t n = entry ? 0 : -1;
        // libzip compares the CRC when reading reaches the end of an entry, so the loop runs until
        // 0 (end) or -1 (damaged).
        while (entry && (n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        }
        if (entry) zip_fclose(entry);
        if (n < 0) throw EReportError(QStringLiteral("položka %1 zapsaného archivu se nedá přečíst").arg(i + 1));
    }
}

} // namespace

void ReportOutputFile::commit(bool zip)
{
    try {
        m_writer->commit(zip ? WholeFileWriter::Check(checkZipWhole) : WholeFileWriter::Check());
    } catch (const EWholeFileError &e) {
        throw EReportError(ReportCannotCreateMessage(m_fileName) + QLatin1Char('\n') + e.message());
    }
}
