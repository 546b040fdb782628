#pragma once
// File and folder helpers. Paths use "/"; a "\" in a path (from stored
// settings written on Windows) is read as a folder separator too.

#include <QString>
#include <QStringList>

// Entry attributes for FindFilesToList.
constexpr int faReadOnly = 1;
constexpr int faHidden = 2;
constexpr int faSysFile = 4;
constexpr int faDirectory = 16;
constexpr int faArchive = 32;

// "\" separators turned into "/".
QString ToInternalPath(const QString &path);

// The program folder (where "ini/", "tmp/" … live), with a trailing "/": the
// program folder service's root once it exists, else the executable's folder.
QString GetAppDir();
// The system's temporary folder, with a trailing "/".
QString GetTempDir();

// Appends the text in Windows-1250 (no line break added), creating the file
// when missing; with deleteFirst an existing file is deleted first. Raises
// EInOutError when a step fails.
void AppendToTextFile(const QString &fileName, const QString &text, bool deleteFirst = false);
// Adds the names (without folder) of the entries matching the mask ("*" and
// "?", without regard to case). attr 0 means files of every kind but folders;
// folders are listed when attr has faDirectory, hidden entries when faHidden.
void FindFilesToList(const QString &mask, QStringList &list, int attr = 0);
QString ExtractFileNameOnly(const QString &fileName);
QString ReplaceFileExt(const QString &fileName, const QString &ext);
// Empty stays empty; else a trailing "/" is added when the path ends with
// neither "/" nor "\".
QString AddPathDelimiter(const QString &path, bool urlMode = false);
// Keeps the folder part; the name keeps ".", digits, ASCII letters and "_"
// (unless noUnderscore); Czech letters are transliterated unless kept.
QString MakeValidFileName(const QString &fileName, bool keepDiacritics = false, bool noUnderscore = false);
// True when the file is missing, unreadable or locked by another open file.
bool IsFileInUse(const QString &fileName);
// Writes and deletes a probe file "_test_<pid>_<n>" in dir; any failure becomes
// one composed message (EErrorMX with icon 48, or a plain Exception with plainException).
void CheckDirWritable(const QString &dir, bool plainException = false, const QString &actionName = QString());
// Copies a file (into `dest` when it is a folder), replacing the target
// atomically. Failures raise EErrorMX with icon 48.
bool CopyFileShell(const QString &source, const QString &dest, bool reraise = true);
// 2 for a web address ("http" or "www" in the text), else 1.
int GetPathKind(const QString &path);
// False when the file does not exist or cannot be deleted (errno tells why);
// a write-protected file is deleted too; a symbolic link is removed itself.
bool ForceDeleteFile(const QString &fileName);

// A settings file the program cannot read (not a file, no permission, not
// text) is moved aside as "<name>.poskozeny-<yyyy-MM-dd-HHmm>", untouched, so
// that defaults take its place and nothing is written over it; one read in
// doubt (not UTF-8, and Windows-1250 only a guess) is kept aside as
// "<name>.puvodni-<yyyy-MM-dd-HHmm>" before it is written in UTF-8. Where the
// folder does not allow it, the file stays untouched and the program uses it
// in memory only: defaults (`defaultsFile`'s, when given) for one that cannot
// be read. Returns the Czech message for the user, empty when the file reads
// without doubt or is missing.
QString SetAsideUnreadableSettings(const QString &fileName, const QString &defaultsFile = QString());
