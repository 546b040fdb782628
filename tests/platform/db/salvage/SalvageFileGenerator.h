#pragma once
// Database files drawn from a seed, for sweeps that damage them: what a
// user's file can be, varied at random and the same again for the same
// seed. A drawn file has one to four tables of the program's (its
// template, written beside it) and maybe one of its own: trees one to four
// levels deep on pages of 512 to 65 536 bytes, tables with and without
// indexes, two tables of the same columns, rows running onto overflow
// pages, blocks of rows deleted without the freed pages being zeroed (so
// the freelist's pages keep the deleted rows), values of every storage
// class in every kind of column (written under another declaration, as a
// file of another program's writing holds them), a column the program does
// not define, an older structure's columns. What it holds is read back from
// the file itself, values as stored (class and bytes).

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// A value as a record stores it: its class and bytes as text ("n", "i:12",
// "r:<17 digits>", "t:<text>", "b:<hex>").
using DrawnValue = QString;

struct DrawnTable {
    QString name;
    // The program's template defines it (else it is the file's own).
    bool inProgram = true;
    bool autoNumbered = true;
    // Its columns as the file has them, the rowid's alias first.
    QStringList columns;
    // The program's declared type of each column it defines, by the
    // column's name in lower case; a column not here is the file's own.
    QMap<QString, QString> programTypes;
    // The program's columns that are NOT NULL, in lower case.
    QSet<QString> notNull;
    // Every row: rowid -> its values in the order of `columns`.
    QMap<qint64, QStringList> rows;
    // The rowids of rows deleted before the file was closed.
    QSet<qint64> deleted;
    // The AutoNumber counter the file holds; 0: none.
    qint64 counter = 0;
    // The file's indexes of the table.
    QStringList indexes;
    // The levels of its b-tree (1: its root is its only leaf).
    int depth = 0;
    // What its rows have that plain rows have not, the first of: "ownTable"
    // (the program does not define it), "ownColumn" (a value in a column
    // the program does not define), "notNull" (NULL against NOT NULL),
    // "class" (a value of another class than its column's declaration
    // gives: a text in a numeric column, a number in a text one); empty for none.
    QString oddity;
};

struct DrawnFile {
    quint32 seed = 0;
    // What was drawn, as words: "depth3", "page1024", "twins", "indexes",
    // "freelist", "overflow", "classes", "ownColumn", "ownTable",
    // "olderColumns", "bigIds".
    QStringList tags;
    QString path, reference;
    QByteArray bytes;
    int pageSize = 0;
    std::vector<DrawnTable> tables;
};

// Draws the file of `seed` into `dir` (its file and the program's template
// beside it). The same seed gives the same file.
DrawnFile DrawSalvageFile(quint32 seed, const QString &dir);

// A value's class as the engine's column type codes give it: 1 integer,
// 2 real, 3 text, 4 blob, 5 null.
int DrawnValueClass(const DrawnValue &value);
