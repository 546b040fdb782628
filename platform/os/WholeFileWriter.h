#pragma once
// Writing a file over an earlier one without ever leaving it cut: the new
// content goes to a new file beside the target (one folder, so the last step
// is a rename within one file system), is synced, its size checked, read
// back from the disk and compared, checked by the caller (a zip's entries, a
// database inside), and only then renamed over the target. Whatever fails
// before that rename removes the new file and leaves the earlier one as it
// was, byte for byte; the error says in Czech which file, which folder and,
// when the disk is full, how much space was needed and how much is free.
//
// The size and read-back checks do not trust the write calls: a file system
// may report a write whole and keep less of it.
//
// A target that is a symbolic link stays one: the links are followed as the
// kernel follows them (each link's text from the folder the link lies in,
// along a chain), the file at the end is replaced, or made where the last
// link points when it is missing, and every link stays a link (unless
// Link::Replace). Links in a loop are refused. The new file takes the
// permissions of the earlier one; an earlier file that is read-only is not
// replaced. A leftover of a stopped writer ("<name>.neuplny-XXXXXX") is
// removed by the next writer of the name once it is an hour old.

#include "Exception.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QCryptographicHash;
class QIODevice;

class EWholeFileError : public EInOutError {
public:
    EWholeFileError(const QString &message, const QString &target, int error, qint64 needed, qint64 available);
    QString className() const override { return QStringLiteral("EWholeFileError"); }

    // The file that was to be written, and its folder (with a trailing "/").
    const QString &target() const { return m_target; }
    QString folder() const;
    // The system's error number behind it; 0 for a check that failed.
    int error() const { return m_error; }
    // The disk (or the size a file may have) was too small.
    bool noSpace() const;
    // Bytes the file needed (-1 when not known) and bytes free in its folder (-1 when not known).
    qint64 needed() const { return m_needed; }
    qint64 available() const { return m_available; }

private:
    QString m_target;
    int m_error = 0;
    qint64 m_needed = -1;
    qint64 m_available = -1;
};

class WholeFileWriter {
public:
    // A check of the complete, synced new file before it replaces anything;
    // it raises to refuse the file.
    using Check = std::function<void(const QString &newFile)>;

    // What a symbolic link at the target means: the file it leads to is
    // replaced, or (for a file that must stay inside its folder, such as an
    // entry extracted from an archive) the link itself.
    enum class Link { Follow, Replace };
    // Creates the new file beside `target`; EWholeFileError when it cannot be.
    explicit WholeFileWriter(const QString &target, Link link = Link::Follow);
    // A new file that did not replace the target is removed.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // The file replaced (a link's target resolved) and the new file.
    const QString &target() const { return m_target; }
    const QString &newFile() const { return m_newFile; }
    // Whether a file stood at the target when the writer began.
    bool hadEarlier() const { return m_hadEarlier; }

    // Sets aside room for `size` bytes, so that a disk too small for them
    // says so before anything is written.
    void reserve(qint64 size);
    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }
    // The bytes of the file `source`, with room set aside for them first. A
    // source that cannot be read raises EInOutError.
    void writeFrom(const QString &source);
    // The new file as a device for writers that stream into one; an error
    // of a write through it is raised by finish().
    QIODevice &device();
    // For writers that open a file by its name (libzip, SQLite): the new
    // file's path, which they may replace or fill. The size and read-back
    // checks are then theirs; finish() syncs what they left and runs `check`.
    QString newFileForWriterByName();

    // How the synced file is read back from the disk: its bytes compared
    // with what was written, or by the caller's check alone, which reads it
    // whole (a zip's test of every entry against its CRC): the file's pages
    // are dropped first, so that the check reads what the disk holds, once,
    // and no digest of the bytes is kept. Chosen before anything is written.
    enum class ReadBack { Compare, ByCheck };
    void setReadBack(ReadBack readBack);
    // Syncs and checks the new file (see the header comment) and runs `check`.
    void finish(const Check &check = {});
    // The size of the finished new file.
    qint64 size() const { return m_size; }
    // Renames the finished new file over the target and syncs the folder.
    void replace();
    void commit(const Check &check = {})
    {
        finish(check);
        replace();
    }

    // The bytes free for this user in the folder of `path`; -1 when unknown.
    static qint64 availableBytes(const QString &path);

    class Device;

private:
    [[noreturn]] void fail(int error, const QString &why = {}, qint64 needed = -1);
    void closeFile();
    void removeNewFile();

    QString m_target;
    QString m_newFile;
    bool m_hadEarlier = false;
    int m_fd = -1;
    bool m_byName = false;
    bool m_finished = false;
    bool m_replaced = false;
    ReadBack m_readBack = ReadBack::Compare;
    qint64 m_written = 0;
    qint64 m_reserved = 0;
    qint64 m_size = 0;
    std::unique_ptr<QCryptographicHash> m_hash; // of what was written
    std::unique_ptr<Device> m_device;
};

// The file `target` with `data` as its content, written whole (see above).
void WriteFileWhole(const QString &target, const QByteArray &data, const WholeFileWriter::Check &check = {});
// A copy of `source` as `target`, written whole; its bytes are compared with
// the source's. A source that cannot be read raises EInOutError.
void CopyFileWhole(const QString &source, const QString &target, const WholeFileWriter::Check &check = {});

// "13 289 B", "1,4 MB": a size as the messages give it.
QString FileSizeText(qint64 bytes);
