#pragma once
// Zip archives for backups, error reports and the copy of the program folder
// made before an update: standard zip files that other tools read.
// Paths may use "\" or "/"; a file pattern is a folder and a name
// pattern with "*" and "?" ("*.*" matches every name), matched without
// regard to case.

#include "Exception.h"

#include <QStringList>
#include <functional>

PELVAR_DECLARE_EXCEPTION(EZipError, Exception);

// Progress and error texts of an extraction.
using TZipMessageEvent = std::function<void(const QString &Message)>;
// Asked when an encrypted entry refuses the password: true and a new password
// to try again, false to give the entry up.
using TZipPasswordErrorEvent = std::function<bool(const QString &EntryName, QString &NewPassword)>;

// Adds to the archive (created when missing) every file named by a line of
// List (a path or a file pattern), or, without List, the file FileName.
// Entries are stored under the bare file name and replace entries of that
// name. The archive is written whole and tested before it replaces an
// earlier one (WholeFileWriter). A missing file or a failure raises
// EZipError and leaves the archive as it was.
// Errors are told in Czech; libzip's own text goes to the log.
void ZipFiles(const QString &ZipFileName, const QString &FileName, const QStringList *List = nullptr);

// A new archive of the files (stored under their bare names) where no file
// is, in a folder of the caller's own: written as libzip writes it, with
// none of ZipFiles' whole-file steps and no test, for an archive the caller
// copies to where it belongs and tests there. Failures raise EZipError.
void ZipFilesToNewArchive(const QString &ZipFileName, const QStringList &Files);

// Adds every file of the folder tree of Spec (a folder followed by a pattern,
// usually "*.*") whose name matches the pattern, stored with its path relative
// to that folder. A file is left out when it matches a line of ExclList
// (folder and pattern): its name matches the pattern and it lies in that
// folder or below it (a relative folder is taken from Spec's folder).
// The archive itself is never added. Failures raise EZipError.
void ZipDir(const QString &ZipFileName, const QString &Spec, const QStringList *ExclList = nullptr);

// Extracts every entry into DestDir, replacing existing files; FileList gets
// the name of every entry in archive order. Password (when not empty) opens
// encrypted entries. The result is false when anything failed; the other
// entries are still extracted and OnMessage hears why.
// An entry whose path would leave DestDir (absolute, or climbing out with
// "..") makes the whole extraction fail before anything is written: the
// result is false and the message names the entry.
// ErrorMessage, when given, receives the first error text.
bool UnZipFiles(const QString &ZipFileName, const QString &DestDir, QStringList &FileList,
                const QString &Password = {}, const TZipMessageEvent &OnMessage = {},
                const TZipPasswordErrorEvent &OnPasswordError = {}, QString *ErrorMessage = nullptr);

// Reads every entry of the archive whole: its directory, and each entry's
// content against its CRC. False when anything does not read; ErrorMessage
// then names the entry and why.
bool ZipTestArchive(const QString &ZipFileName, QString *ErrorMessage = nullptr);

// The content of the entry named EntryName, read whole against its CRC.
// False when the archive or the entry cannot be read, or the entry holds
// more than MaxSize bytes; ErrorMessage then says why.
bool ZipEntryBytes(const QString &ZipFileName, const QString &EntryName, QByteArray &Bytes, qint64 MaxSize,
                   QString *ErrorMessage = nullptr);

// The names of the archive's entries in archive order (folders end with "/").
// False when the archive cannot be read; ErrorMessage then says why.
bool ZipEntryNames(const QString &ZipFileName, QStringList &Names, QString *ErrorMessage = nullptr);
// Extracts the entry at Index (0-based, a file, not a folder) as the file
// Target, replacing it; Target is written as a plain file whatever the entry
// claims to be. False when that failed; ErrorMessage then says why.
bool UnZipEntry(const QString &ZipFileName, qsizetype Index, const QString &Target, QString *ErrorMessage = nullptr);
