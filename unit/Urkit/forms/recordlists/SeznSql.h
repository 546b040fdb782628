#pragma once
// The SQL text of a record list, as pure functions: the condition it
// remembers, the joining of conditions, the SELECT that fills the list and
// the count before it, the mandatory condition, the quick time filter and
// the re-read of single rows. Values reach the text only through the
// dialect's literals and quoting.

#include "uClassMX.h"

#include <QString>
#include <QStringList>

// How a list treats documents in progress: no mode given (a picker's
// argument), no condition, only finished, only in progress.
enum TRozpracMod : uint8_t { rmNull, rmNeresit, rmNe, rmAno };

// The condition a list keeps as the one in use: trimmed, a leading "where"
// stripped, "()" as no condition. Every "(%s) and ..." made from it stays valid.
QString NormalizeSeznWhere(const QString &where);

// The non-empty parts, each in brackets, joined by " and "; "" for none.
QString SeznSqlAnd(const QStringList &parts);

// The pieces of the SELECT that fills a list.
struct TSeznSelect {
    int Top = 100000;
    QString SelectList;
    QString From;
    QString Where;   // without "where"; empty for none
    QString OrderBy; // without "order by"; empty for none
};
// "Select top N <list> from <from> [where <cond>] [order by <order>]", one clause a line.
QString ComposeSeznSelect(const TSeznSelect &select);
// "select count(*) as Pocet from <from> [where <cond>]".
QString ComposeSeznCount(const QString &from, const QString &where);

// The mandatory condition of a list: the list's own condition, the
// documents-in-progress mode on "<table>.Rozprac" and, when ownUserCode is
// not empty, only the rows of that user ("<table>.KodUziv").
QString SeznPovinnaPodminka(const QString &povinne, TRozpracMod mode, TTypDB typDB, const QString &tableName,
                            const QString &ownUserCode);

// "<column>>=<date literal>" of the quick time filter; "" without a date (0).
QString SeznQuickFiltrWhere(const QString &dateColumn, TDateTime date, TTypDB typDB);

// "<table>.Id IN (1, 2, 3)".
QString SeznIdInWhere(const QString &tableName, const IntegerArray &ids);

// The text of the filter panel: "Filtr: <text>", with the note of the own
// records when they alone are shown.
QString SeznFiltrText(const QString &text, bool ownRecordsOnly);

// A mass edit's new value of one field from its old value.
struct TSeznMassValue {
    enum Kind : uint8_t { Replace, Memo, Text, Number };
    Kind kind = Replace;
    bool AtEnd = true;      // Text: the value after the old text
    QString Separator;      // Text: between old and new
    int Width = 0;          // Text: the result is cut to it when above 0
};
Variant SeznMassEditValue(const TSeznMassValue &how, const Variant &oldValue, const Variant &value);
