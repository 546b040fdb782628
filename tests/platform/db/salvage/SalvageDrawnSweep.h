#pragma once
// The sweep of a drawn file (SalvageFileGenerator.h): one bit flipped at a
// time in the pages that are no table leaf, each damaged file repaired by
// the program's compact, and the copy judged by content against what the
// undamaged file held. Every row of every table leaf is intact, so each
// row must be in its own table with its values as stored, no row invented
// and no deleted one back, the account never below the truth, and each
// counter neither lowered nor raised.

#include "SalvageFileGenerator.h"

#include <QList>
#include <QString>

#include <map>
#include <set>

// One flipped bit: the byte's offset in the file, the bit, and what the byte is.
struct DrawnFlip {
    qint64 at = 0;
    int bit = 0;
    QString role;
};

struct DrawnFlips {
    QList<DrawnFlip> flips;
    // How many there are in all, before `budget` chose whole pages.
    qsizetype all = 0;
};

// The flips of a drawn file: of every page that is no table leaf (the
// schema's, the tables' interior pages, the indexes' pages, the freelist's
// trunks) every bit of its header, cell pointers and child pointers, of
// the schema's entries their record headers, types, names and root
// numbers, of every trunk all of it; of the keys and the schema's texts a
// sample, and of the entries' types and names too where `sampleNames`. `budget` bounds flips times the file's KiB (0: none): past it,
// the schema's pages, the first trunk and the roots are taken whole, and
// of the others whole pages drawn at random.
DrawnFlips DrawnFileFlips(const DrawnFile &file, qint64 budget, bool sampleNames = false);

// What a repair did wrong, counted by kind:
// "lost.<why>" rows of intact leaves not in the copy, "changed.<why>" rows
// there with other values or classes, "understated.<why>" an account that
// says fewer rows lost than were (or "exact" where it is not), where <why>
// is the table's oddity (DrawnTable::oddity: a leaf of odd rows may go as
// a whole), else "structure";
// "invented" rows that were not in the file, "deletedBack" rows deleted
// before the file was closed; "counterLowered", "counterRaised";
// "indexDropped" an index of the file's own table missing from the copy;
// "raised" the repair raised; "salvagedWhole" an undamaged file salvaged.
struct DrawnOutcome {
    std::map<QString, qint64> faults;
    bool salvaged = false;
    QString detail;
    // Rows lost of any kind.
    qint64 rowsLost() const;
    // Whether a fault of a kind not in `tolerated` was found.
    bool failed(const std::set<QString> &tolerated = {}) const;
    QString faultText() const;
};

// Repairs `bytes` (the drawn file, damaged or not) in `workDir` through the
// program's compact and judges the copy.
DrawnOutcome JudgeDrawnRepair(const DrawnFile &file, const QByteArray &bytes, const QString &workDir, bool damaged);
