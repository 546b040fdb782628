#pragma once
// The program folder: where settings, templates, data and temporary files
// live. Its root is $PELVAR_HOME when set, else the user's data folder
// (~/.local/share/Pelvar). Paths use "/" and folders end with "/".
//
// One instance, made by the start-up with create() and dropped with reset();
// tests make their own on a temporary root.

#include <QString>
#include <QStringList>

class ProgramFolder {
public:
    enum class Sub { Ini, Tmp, Data, Sestavy, Sablony, Help, Dfm };

    // `resourceDir` holds the files that ship with the program, laid out as
    // they belong in the program folder ("ini/…", "sestavy/…"); may be empty.
    explicit ProgramFolder(const QString &root, const QString &resourceDir = QString());

    // $PELVAR_HOME when set and not empty, else the per-user data folder + "/Pelvar".
    static QString defaultRoot();
    // "ini", "tmp", "Data", "sestavy", "Sablony", "Help", "dfm".
    static QString subName(Sub sub);

    // Absolute, with a trailing "/".
    const QString &root() const { return m_root; }
    const QString &resourceDir() const { return m_resourceDir; }
    // root + name + "/".
    QString path(Sub sub) const;

    // Creates the root or sub-folder when missing and returns its path; raises
    // EInOutError when it cannot be created.
    QString ensureRoot() const;
    QString ensure(Sub sub) const;
    void ensureAll() const;

    // Copies every file of the resource folder whose counterpart in the program
    // folder is missing (existing files, possibly edited by the user, are kept).
    // Returns the copied paths relative to the root. Raises EInOutError when a
    // copy fails or the resource folder is missing; each copy is atomic.
    QStringList installShippedFiles() const;

    // Proves that a file can be created, written and deleted in `dir`; on
    // failure returns False and, when `error` is given, the reason.
    static bool isWritable(const QString &dir, QString *error = nullptr);

    // The start-up's instance.
    static ProgramFolder &create(const QString &root, const QString &resourceDir = QString());
    static void reset();
    static bool exists();
    // Asserts that create() ran.
    static ProgramFolder &instance();

private:
    QString m_root;
    QString m_resourceDir;
};
