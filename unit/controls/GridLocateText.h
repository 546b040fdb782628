#pragma once
// The text search of a grid's column as the list forms' find uses it: a
// searched text without accented letters also finds cells written with
// them (cerveny finds Červený), a text with an accent compares as written.

#include <QString>

class DBGrid;

enum class TLocateTextMatching { Anywhere, WholeCell, FromBeginning };
// All: from the first record; Down: on from the record after the current one.
enum class TLocateTextDirection { All, Down };
enum TLocateTextOption { ltoCaseInsensitive = 1 };

// Whether one cell's display text matches the searched text.
bool LocateTextMatches(const QString &cellText, const QString &text, TLocateTextMatching matching,
                       bool caseInsensitive);

// Searches the column of fieldName (the grid's search column when empty).
// True leaves the grid on the record found; False leaves it where it was.
bool GridLocateText(DBGrid &grid, const QString &fieldName, const QString &text, TLocateTextMatching matching,
                    TLocateTextDirection direction, int options);
// The same over every shown column that holds text (picture columns have none);
// True leaves the grid on the first row with a matching cell.
bool GridLocateTextAll(DBGrid &grid, const QString &text, TLocateTextMatching matching,
                       TLocateTextDirection direction, int options);
