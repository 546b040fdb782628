#pragma once
// The library's toolbox for texts, arrays, Variants, numbers and dates, and
// the converters between the text forms other parts store or send. Several
// forms here are stored in files and database columns and are reproduced
// exactly: the compact date-time "ddmmyyyynnhh" (minutes before hours), the
// compact time "nnhhss", the line-break escapes "#Enter", "#Str10", "#Tab",
// "#nula", and the lenient number parser.
//
// Searches in string arrays compare items trimmed and without regard to case.

#include "ArraysMX.h"
#include "DateTime.h"
#include "ObdobiMX.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

// Variants ("absent" is Empty or Null).
int VarToIntDef(const Variant &v, int def);
bool VarToBoolDef(const Variant &v, bool def);
Currency VarToCurrDef(const Variant &v, Currency def);
double VarToFloatDef(const Variant &v, double def);
bool IsStringVarType(int varType);
bool IsStringVariant(const Variant &v);
Variant IfThenVar(bool condition, const Variant &a, const Variant &b);

// Numbers.
// Blanks and no-break spaces ignored, "." and "," both taken as the decimal
// separator; with onlyNumberChars everything but digits, "-", "," and "." is
// dropped first. A failed conversion raises EConvertError or gives 0.
double StrToFloatLoose(const QString &text, bool raiseOnError = false, bool onlyNumberChars = false);
int64_t DigitsToInt64(const QString &text);
int HexStrToInt(const QString &text);
QString IntToStrZero(int64_t value, int digits);
// Bytes 0..254 from the pseudo-random generator; letters and digits only on request.
QByteArray RandomString(int length, bool lettersAndDigitsOnly);
QString BoolToChar(bool b);
bool CharToBoolDef(const QString &text, bool def);

// Strings.
QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText);
QString PadStr(const QString &text, QChar ch, int length, bool left);
QString PadStrSpace(const QString &text, int length, bool left);
QString Enclose(const QString &text, const QString &quote);
QString RemoveChars(const QString &text, const QString &chars);
QString ReplaceChars(const QString &text, const QString &fromChars, const QString &toChars);
QString RemoveDiacritics(const QString &text);
// Whether any character of the text is one of the accented letters RemoveDiacritics replaces.
bool ContainsDiacritics(const QString &text);
int PosText(const QString &sub, const QString &text);
QString BreakAfterFirstWord(const QString &text);
TNV SplitNameValue(const QString &text);
// Lines joined with CR LF, a final one added. UTF-8 (BOM or valid), else Windows-1250.
QString LoadTextFile(const QString &fileName);
QString EscapeLineBreaks(const QString &text, bool escape);
QString UnescapeLineBreaks(const QString &text);

// Dynamic arrays.
int StrArrayIndexOf(const StringArray &arr, const QString &text);
int IntArrayIndexOf(const IntegerArray &arr, int value);
void StrArrayDelete(StringArray &arr, int index);
void StrArrayRemove(StringArray &arr, const QString &text, bool onlyFirst);
void StrArrayRemoveArray(StringArray &arr, const StringArray &items, bool onlyFirst);
void AddToStrArray(StringArray &arr, const QString &text, bool allowDuplicates, int index = -1);
void AddStrArray(StringArray &arr, const StringArray &items, bool allowDuplicates);
void AddToIntArray(IntegerArray &arr, int value, bool allowDuplicates);
void AddToBoolArray(BooleanArray &arr, bool value, int index = -1);
void AddNVVArray(NVVArray &dest, const NVVArray &source);
void PrefixNVVArrayNames(NVVArray &arr, const QString &prefix);
StringArray MakeStrArray(const StringArray &items, const StringArray &base = {});
IntegerArray MakeIntArray(std::initializer_list<int> items);
StringArray StrArrayExcept(const StringArray &a, const StringArray &b);
QString JoinStrArray(const StringArray &arr, const QString &separator, bool trailingSeparator = false,
                     bool quote = false);
QString IntArrayToStr(const IntegerArray &arr, const QString &separator);
QString BoolArrayToStr(const BooleanArray &arr);
BooleanArray StrToBoolArray(const QString &text);
StringArray SplitToStrArray(const QString &text, const QString &separator, bool reverse = false,
                            bool allowDuplicates = true, bool trim = false);
// The pieces as string Variants (a list stands in for a Variant array).
VariantArray SplitToVarArray(const QString &text, const QString &separator);
QStringList SplitToStringList(const QString &text, const QString &separator, bool reverse = false);
QString StringListToText(const QStringList &list, const QString &separator);

// Dates.
QString DateTimeToStrCompact(TDateTime dt);
TDateTime StrCompactToDateTime(const QString &text);
QString TimeToStrCompact(TDateTime dt);
TDateTime StrCompactToTime(const QString &text, TDateTime def);
TDateTime FirstDayOfMonth(TDateTime date);
TDateTime LastDayOfMonth(TDateTime date);
TDateTime FirstDayOfWeek(TDateTime dt);
void DecodeQuarter(TDateTime date, int &quarter, int &year);
void QuarterBounds(int quarter, int year, TDateTime &first, TDateTime &last);
QString MonthName(int month);
QString QuarterCaption(TDateTime date);
QString HalfYearCaption(TDateTime date);
QString PeriodCaption(const TObdobi &obdobi);

// Text converters.
extern const std::array<QString, 14> LinkLabelTags;
QByteArray StrToHex(const QByteArray &data);
QByteArray HexToStr(const QByteArray &hex);
QString XmlEscape(const QString &text);
// RTF body text (no header, no group braces) as stored notes hold it: "\",
// "{" and "}" escaped, line ends as \par, tabs as \tab, Windows-1250
// characters above 127 as \'xx, others as \uN?.
QString TextToRtf(const QByteArray &ansiText);
QString TextToRtf(const QString &text);
bool IsXmlText(const QString &text);
QString TrimToFirstTag(const QString &text);
bool HasLinkLabelTags(const QString &text);
QString StripLinkLabelTags(const QString &text);
QString ExtractUrlPath(const QString &url);
QString ExtractUrlName(const QString &url);
// "(" + " Prefix (1, 2) Joiner Prefix (3)" + ")": chunks of at most chunkSize values.
QString IntArrayToSqlIn(const IntegerArray &ids, const QString &prefix, const QString &joiner, int emptyId,
                        int chunkSize);
QString StrArrayToSqlIn(const StringArray &items, const QString &prefix, const QString &joiner,
                        const QString &emptyValue, int chunkSize);
// The chunks of an IN condition over values already written as SQL:
// "( Prefix (v1, v2) Joiner Prefix (v3))"; empty for no values.
QString ChunkedSqlIn(const QStringList &sqlValues, const QString &prefix, const QString &joiner, int chunkSize);
QString TranslateName(const StringArray &items, const QString &name, bool reverse);

// A string list read from and written back through a file descriptor that
// the caller keeps open (and locked).
class TStringListMX : public QStringList {
public:
    using QStringList::QStringList;
    // Replaces the lines with the file's content; an empty file leaves them.
    void LoadFromHandle(int handle);
    // Truncates the file and writes the lines, each ended by CR LF.
    void SaveToHandle(int handle) const;
    void RemoveEmptyLines();
};
