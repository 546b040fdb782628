#pragma once
// INI files with the semantics of the Windows profile API, which the stored
// settings were written for:
// - section and key names compare case-insensitively; the case written first
//   is what stays on disk;
// - no escaping at all: "%", "\", ",", "=" after the first one and quotes are
//   stored as given; on read one matching pair of surrounding double or single
//   quotes is dropped;
// - names and values are trimmed; lines starting with ";" are comments; keys
//   before the first section header belong to the section "";
// - the first of duplicate sections or keys wins.
//
// The file is read once and kept in memory. Every Write/Erase/Delete that
// changes something is written through at once, atomically (temporary file in
// the same folder, synced, renamed over the file), so a new IniFile on the
// same path sees it; a call that changes nothing leaves the file untouched.
// When the file changed on disk since it was read (another IniFile, another
// process), it is read again before the next read or write.
// Files are written in UTF-8 (a BOM found on read is kept); a file that is not
// valid UTF-8 is read as Windows-1250. Where its bytes may as well be
// ISO-8859-2 (the letters "š", "ž", "ť" … lie elsewhere there) the reading is
// in doubt: the reading that gives letters where the other gives symbols
// wins (ties: Windows-1250), and the first write keeps the original aside
// once before it writes the file in UTF-8. A file that cannot be read (not a
// regular file, no permission, or no text: control characters, bytes neither UTF-8
// nor Windows-1250 knows) reads as empty and refuses every write (nothing
// unseen is replaced). Failed writes
// raise EIniFileError naming the file and leave file and object as they were.
// A file the program may neither read nor move can be kept in memory
// instead (UseIniFileInMemory): every object of that name then reads and
// writes the memory's copy, never the file.
// Not thread-safe: one object per thread.

#include "Exception.h"

#include <QString>
#include <QStringList>
#include <memory>

// A settings file that cannot be read or written: the message names the file
// (in Czech, for the user), the system's reason follows.
PELVAR_DECLARE_EXCEPTION(EIniFileError, EInOutError);

class IniFile {
public:
    // A missing file reads as empty and is created by the first write.
    explicit IniFile(const QString &fileName);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    const QString &fileName() const;
    // Why the file cannot be read; empty when it can (or is missing).
    QString readError() const;
    // The file is neither UTF-8 nor surely Windows-1250: it may be ISO-8859-2.
    bool encodingInDoubt() const;
    // Read in doubt as ISO-8859-2: that reading gives letters where
    // Windows-1250 gives symbols. Otherwise a file in doubt reads as Windows-1250.
    bool readAsIso88592() const;
    // Where a write kept the original of a file read in doubt
    // ("<name>.puvodni-yyyy-MM-dd-HHmm", "-2" … when taken); empty: nowhere.
    QString keptOriginal() const;
    // A file read in doubt is kept aside as it is and written anew in UTF-8;
    // nothing happens to any other. Raises EIniFileError when the original
    // cannot be kept (the file is then not written).
    void rewriteInUtf8();

    QString ReadString(const QString &section, const QString &ident, const QString &defaultValue) const;
    // Line breaks in names and values become spaces: they would split the line.
    void WriteString(const QString &section, const QString &ident, const QString &value);

    // Decimal or hexadecimal ("$FF", "0xFF"); the default when the value is
    // missing or not a 32-bit number.
    int ReadInteger(const QString &section, const QString &ident, int defaultValue) const;
    void WriteInteger(const QString &section, const QString &ident, int value);

    // A number other than 0 is True; anything that is not a number gives the default.
    bool ReadBool(const QString &section, const QString &ident, bool defaultValue) const;
    // Writes "1" or "0".
    void WriteBool(const QString &section, const QString &ident, bool value);

    // Numbers and date-times in the program's format settings ("1,5", "5.3.2024 7:08:09");
    // the default when the value is missing or does not parse.
    double ReadFloat(const QString &section, const QString &ident, double defaultValue) const;
    void WriteFloat(const QString &section, const QString &ident, double value);
    double ReadDateTime(const QString &section, const QString &ident, double defaultValue) const;
    void WriteDateTime(const QString &section, const QString &ident, double value);

    // Key names of the section in file order (each name once).
    QStringList ReadSection(const QString &section) const;
    // Section names in file order; the keys before the first header count as
    // section "" when there are any.
    QStringList ReadSections() const;
    // "name=value" per key, values read as ReadString reads them.
    QStringList ReadSectionValues(const QString &section) const;
    // True when the section holds at least one key (a bare header does not count).
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &ident) const;

    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &ident);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

// From now on, in this process, every IniFile of `fileName` reads `bytes`
// (the shipped file's, or none) instead of the file, and keeps what is
// written in memory; the file itself is never written.
void UseIniFileInMemory(const QString &fileName, const QByteArray &bytes);
bool IniFileInMemory(const QString &fileName);
// Every file back to the disk: the program's clean-up.
void ForgetIniFilesInMemory();

// A settings file that cannot be read, moved out of the way so that defaults
// can take its place without writing over it; or one read in doubt, whose
// original is kept before the file is written in UTF-8.
struct IniFileSetAside {
    // "<name>.poskozeny-yyyy-MM-dd-HHmm" for a file that cannot be read,
    // "<name>.puvodni-yyyy-MM-dd-HHmm" for the original of one read in doubt
    // ("-2", "-3" … when taken); empty: nothing kept.
    QString keptAs;
    QString reason;  // why it could not be read; empty for one read in doubt
    bool inDoubt = false;
    bool readAsIso88592 = false; // read in doubt as ISO-8859-2, else as Windows-1250
    // Why the file could not be moved or kept (a folder the program may not
    // write): it stays as it is, and is used in memory only (defaults for one
    // that cannot be read, its reading for one read in doubt). Empty: kept.
    QString inMemory;
};
// Renames a settings file that cannot be read to its kept name; keeps the
// original of one read in doubt and writes the file in UTF-8. Where that is
// not possible, the file is used in memory, seeded from `defaultsFile` when
// it cannot be read. Nothing happens to a missing or readable file.
IniFileSetAside SetAsideUnreadableIniFile(const QString &fileName, const QString &defaultsFile = QString());
