/*
 * Holds a register's filter as a list of rows and turns it into a SQL condition. Rows are stored
 * as text, one tab-separated line each, which StrHexToList reads and ListToStrHex writes.
 * ListToSQL checks the rows, asks the user for values left open, turns each row into a condition
 * and joins the conditions. A single-field find and a saved filter from the table Cis take this
 * same path after putting their rows into FListFiltr, so that list is state carried from one call
 * to the next.
 */
#include "uFiltrClass.h"

#include "AdoUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "LogMX.h"
#include "StringFunctions.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "UrFormsServices.h"
#include "dbUtilsMX.h"
#include "uInputValueMX.h"
#include "uUrEvControls.h"

#include <QStringList>

// Stands in for the condition when the filter needs values but no dialog is allowed. It is a whole
// RAISERROR statement, not a boolean expression, and ListToSQL returns it alone.
const QString TFiltr::RaiseErrorZadat =
    QStringLiteral("RAISERROR(") + QuotedStr(QStringLiteral("Tento filtr vyžaduje ruční zadání hodnot při spuštění.")) +
    QStringLiteral(", 1, 1)");

namespace {

const QString Tab = QStringLiteral("\t");
const QString CrLf = QStringLiteral("\r\n");

bool isText(TFieldType t) { return t == ftString || t == ftWideString; }
bool isMemo(TFieldType t) { return t == ftMemo || t == ftWideMemo; }
bool isFloat(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD; }
bool isDate(TFieldType t) { return t == ftDate || t == ftDateTime; }

// The normalized types a filter row can hold.
bool isFiltrFieldType(int t)
{
    switch (t) {
    case ftString:
    case ftInteger:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftDateTime:
    case ftWideString: return true;
    default: return false;
    }
}

// A text field of a line must not carry the separators of the format.
QString storedText(const QString &text)
{
    // Each separator becomes one space, so a CR LF pair leaves two. Without this, a tab in a field
    // name would shift the fields after it and a line break would split the row when the filter is
    // read back.
    QString s = text;
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Accepts only whole numbers from 0 to max, so that the callers can cast the result to an enum
// without leaving its range. Anything else is reported together with the name of the field.
int ordinal(const QString &text, int max, const char *what)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n > max)
        throw EUrError(QStringLiteral("%1 \"%2\" není platná hodnota.").arg(QString::fromUtf8(what), text));
    return n;
}

bool sameFieldName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString afterFirstDot(const QString &name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

// Tells whether one side of an interval was left open. Null is open for every type, a date also
// when it is zero or less, other types when they hold a blank string. A number 0 is therefore a
// real bound.
bool isBoundOpen(const Variant &v, TFieldType type)
{
    if (v.isClear()) return true;
    if (isDate(type)) return v.toDateTime() <= 0;
    return v.isString() && v.toString().trimmed().isEmpty();
}

QString normalizedOperator(const QString &op) { return op.trimmed().toUpper(); }

} // namespace

// --- Rows and their text ------------------------------------------------------

void ClearFiltrRec(TFiltrRec &rec) { rec = TFiltrRec(); }

QString TypPoleCaption(TTypPole typ)
{
    switch (typ) {
    case tpPoleNull: return QString();
    case tpSpecialSQL: return QStringLiteral("tpSpecialSQL");
    case tpField: return QStringLiteral("Údaj");
    case tpHodnota: return QStringLiteral("Hodnota");
    case tpZadat: return QStringLiteral("Zadat při spuštění");
    case tpInterval: return QStringLiteral("Interval");
    }
    return QString();
}

QString TypOperatorCaption(TTypOperator op)
{
    // The ordinal of the operator is the index, so this list and the one in TypOperatorSymbol have
    // to keep the order of the enum. A value past toInterval gives an empty string.
    static const char *const captions[] = {"",      "Rovno", "Přibližně", "Menší", "Menší rovno",
                                           "Větší", "Větší rovno", "Různé", "Interval"};
    return op <= toInterval ? QString::fromUtf8(captions[op]) : QString();
}

QString TypOperatorSymbol(TTypOperator op)
{
    static const char *const symbols[] = {"", "=", "~", "<", "<=", ">", ">=", "<>", "Interval"};
    return op <= toInterval ? QString::fromLatin1(symbols[op]) : QString();
}

// Builds the name by which a row refers to a field. A column Nazev of a table Firma becomes
// Firma.Nazev, an IsVP field gets the VolnePozice prefix, and a field outside the database or
// without a table keeps its bare name. Saved filters contain these names and FindPole1Def compares
// with them, so a change here would leave stored rows without their field.
QString FiltrPole1Name(const TFieldDefMX &def)
{
    if (def.IsVP) return QStringLiteral("VolnePozice.") + def.FieldName;
    if (def.ExistsInDB && !def.TableName.isEmpty()) return def.TableName + QLatin1Char('.') + def.FieldName;
    return def.FieldName;
}

// Writes eight fields, each followed by a tab, in the order in which StrToFiltrRec reads them:
// joining word, field name, label, field type, comparison, value, kind of value, note. Types and
// operators are stored as enum numbers, so reordering those enums would change the meaning of
// saved filters. An interval puts both bounds into the value field with a bar between them.
QString FiltrRecToStr(const TFiltrRec &rec)
{
    QString pole2;
    if (rec.Pole2_TypPole == tpInterval)
        pole2 = VariantToStrPD(rec.Interval.value(0, Variant::null()), true) + QLatin1Char('|') +
                VariantToStrPD(rec.Interval.value(1, Variant::null()), true);
    else if (rec.Pole2_hodnota.isEmpty())
        pole2 = VariantToStrPD(Variant::null(), true);
    else
        pole2 = VariantToStrPD(rec.Pole2_hodnota, true);
    return storedText(rec.TypBoolOperator) + Tab + storedText(rec.Pole1_nazev) + Tab + storedText(rec.Pole1_hodnota) +
           Tab + QString::number(rec.Pole1_FieldType) + Tab + QString::number(rec.TypOperator) + Tab + pole2 + Tab +
           QString::number(rec.Pole2_TypPole) + Tab + storedText(rec.Pozn) + Tab;
}

// A line from FiltrRecToStr splits into nine parts, the last one empty because of the tab after
// the note. Eight are required and further ones are ignored.
TFiltrRec StrToFiltrRec(const QString &line)
{
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f.size() < 8) throw EUrError(QStringLiteral("Řádek filtru nemá osm polí."));
    TFiltrRec rec;
    rec.TypBoolOperator = f[0];
    rec.Pole1_nazev = f[1];
    rec.Pole1_hodnota = f[2];
    const int type = ordinal(f[3], ftWideMemo, "Typ údaje");
    // The range check alone would let through types that a row cannot compare, such as ftWideMemo.
    if (!isFiltrFieldType(type)) throw EUrError(QStringLiteral("Typ údaje \"%1\" nelze filtrovat.").arg(f[3]));
    rec.Pole1_FieldType = static_cast<TFieldType>(type);
    rec.TypOperator = static_cast<TTypOperator>(ordinal(f[4], toInterval, "Znaménko"));
    rec.Pole2_TypPole = static_cast<TTypPole>(ordinal(f[6], tpInterval, "Druh hodnoty"));
    rec.Pozn = f[7];
    try {
        switch (rec.Pole2_TypPole) {
        case tpInterval: {
            // The first bar separates the bounds. A bound that reads as empty is kept as null,
            // which rowCondition treats as an open side.
            const qsizetype bar = f[5].indexOf(QLatin1Char('|'));
            if (bar < 0) throw EUrError(QStringLiteral("Interval \"%1\" nemá dvě meze.").arg(f[5]));
            rec.Interval = {StrPDToVariant(rec.Pole1_FieldType, f[5].left(bar)),
                            StrPDToVariant(rec.Pole1_FieldType, f[5].mid(bar + 1))};
            for (Variant &v : rec.Interval)
                if (v.isEmpty()) v = Variant::null();
            break;
        }
        // The value is the name of another field here, so it stays text instead of being converted
        // to the type of the first field.
        case tpField: rec.Pole2_hodnota = Variant(f[5]); break;
        default: rec.Pole2_hodnota = StrPDToVariant(rec.Pole1_FieldType, f[5]); break;
        }
    } catch (const EUrError &) {
        // The message about the missing bar passes on unchanged. Other conversion errors become
        // EUrError in the next handler, since that is the type to which StrHexToList adds the
        // filter name and line number.
        throw;
    } catch (const Exception &) {
        throw EUrError(QStringLiteral("Hodnota \"%1\" neodpovídá typu údaje.").arg(f[5]));
    }
    if (rec.Pole2_hodnota.isEmpty()) rec.Pole2_hodnota = Variant::null();
    return rec;
}

// --- The filter ------------------------------------------------------------------

TFiltr::TFiltr(const TPripojeni &pripojeni, TFieldDefsMXArray fieldDefs, const TTypTabAg &typTabAgFiltr,
               const QString &nazevEvidence)
    : FTypTabAgFiltr(typTabAgFiltr), FNazevEvidence(nazevEvidence), FFieldDefsMX(std::move(fieldDefs)),
      FPripojeni(pripojeni)
{
}

void TFiltr::StrHexToList(const QString &text, const QString &nazevFiltru)
{
    TFiltrRecs rows;
    QStringList lines = text.split(CrLf);
    // The last line ends with CR LF too: nothing follows it.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        try {
            rows.push_back(StrToFiltrRec(lines[i]));
        } catch (const EUrError &e) {
            throw EUrError(QStringLiteral("Uložený filtr \"%1\" evidence \"%2\" je poškozený (řádek %3): %4")
                               .arg(nazevFiltru, FNazevEvidence)
                               .arg(i + 1)
                               .arg(e.message()),
                           MB_ICONWARNING);
        }
    }
    // Assigned only after all lines were read, so a damaged filter leaves the previous rows in
    // place.
    FListFiltr = std::move(rows);
}

QString TFiltr::ListToStrHex() const
{
    QString s;
    for (const TFiltrRec &rec : FListFiltr) s += FiltrRecToStr(rec) + CrLf;
    return s;
}

const TFieldDefMX *TFiltr::FindPole1Def(const QString &name) const
{
    for (const TFieldDefMX &def : FFieldDefsMX)
        if (sameFieldName(FiltrPole1Name(def), name)) return &def;
    return nullptr;
}

// Refuses a row that cannot be turned into SQL and reports the first problem found. The field
// lookups ensure that names placed into the SQL belong to the register's definitions. The operator
// toInterval and the value kind tpInterval have to occur together, with exactly two bounds; an
// interval operator with a single value is an error.
void TFiltr::KontrolaRadku(const TFiltrRec &rec, const QString &nazevFiltru) const
{
    QString problem;
    const QString op = normalizedOperator(rec.TypBoolOperator);
    if (!op.isEmpty() && op != u"OR" && op != u"AND" && op != u"AND NOT")
        problem = QStringLiteral("neplatná podmínka \"%1\"").arg(rec.TypBoolOperator);
    else if (!FindPole1Def(rec.Pole1_nazev))
        problem = QStringLiteral("evidence nemá údaj \"%1\"").arg(rec.Pole1_nazev);
    else if (rec.TypOperator > toInterval || rec.Pole2_TypPole > tpInterval || !isFiltrFieldType(rec.Pole1_FieldType))
        problem = QStringLiteral("neplatný druh porovnání u údaje \"%1\"").arg(rec.Pole1_nazev);
    else if ((rec.TypOperator == toInterval) != (rec.Pole2_TypPole == tpInterval) ||
             (rec.Pole2_TypPole == tpInterval && rec.Interval.size() != 2))
        problem = QStringLiteral("nesoulad datových typů interval u údaje \"%1\"").arg(rec.Pole1_nazev);
    else if (rec.Pole2_TypPole == tpField && !FindPole1Def(rec.Pole2_hodnota.toString()))
        problem = Format(QStringLiteral("Chybně zadaná hodnota pole ve filtru. Hodnota: \"%s\""),
                         {rec.Pole2_hodnota.toString()});
    if (problem.isEmpty()) return;
    throw EUrError(QStringLiteral("Filtr \"%1\" evidence \"%2\" nelze použít: %3.").arg(nazevFiltru, FNazevEvidence, problem),
                   MB_ICONWARNING);
}

// Replaces a field name by its SQL expression. The name is compared exactly and with the bare
// FieldName, so a qualified name such as Firma.Nazev finds nothing and stays as it is; the bare
// names that FiltrPole1Name gives to fields outside the database are the ones that can match. For
// a kind other than tpField, or without an expression, hodnota keeps its value.
void TFiltr::SpecialSqlWhere(const QString &fieldName, TTypPole typPole, QString &hodnota) const
{
    if (typPole != tpField) return;
    for (const TFieldDefMX &def : FFieldDefsMX) {
        if (def.FieldName != fieldName) continue;
        if (def.FSql.isEmpty() && def.TableName.isEmpty()) return;
        const QString expr = GetFieldSqlExpr(def, TypDB(), def.TableName).SqlSelect;
        if (!expr.isEmpty()) hodnota = expr;
        return;
    }
}

// Translates a stored key into its caption, taken from the same position of the field's value
// list. When the field has no list or the key is not in it, text keeps what the caller put there.
// If the two lists differ in length, only their common part is searched.
void TFiltr::GetTextPole2(const QString &pole1Nazev, const Variant &pole2Hodnota, QString &text) const
{
    const QString field = afterFirstDot(pole1Nazev);
    for (const TFieldDefMX &def : FFieldDefsMX) {
        if (!sameFieldName(def.FieldName, field)) continue;
        if (def.Items.isEmpty() || def.KeyItems.isEmpty()) return;
        const QString key = pole2Hodnota.toString().trimmed();
        for (qsizetype i = 0; i < def.KeyItems.size() && i < def.Items.size(); ++i)
            if (sameFieldName(def.KeyItems[i].trimmed(), key)) {
                text = def.Items[i];
                return;
            }
        return;
    }
}

// Writes the row's value as a SQL literal of the field's type. A null value is taken as empty
// text, 0, false or date 0, not as SQL NULL. A number that cannot be converted is logged with the
// field it belongs to before the user gets the shorter message.
QString TFiltr::valueToSql(const TFiltrRec &rec, const QString &left) const
{
    const Variant &v = rec.Pole2_hodnota;
    const TFieldType t = rec.Pole1_FieldType;
    if (isText(t)) {
        QString text = v.isClear() ? QString() : v.toString();
        text.remove(QLatin1Char('"'));
        return LikeToSQL(text);
    }
    const auto badNumber = [&](const Exception &e) {
        WriteLog(lsError, e.message() + QStringLiteral(", ") +
                              Format(QStringLiteral("Chyba FormatFloatSQL Hodnota:%s, FieldName: %s"),
                                     {VarToStrDef(v, QStringLiteral("--")), left}));
        RaiseError(QStringLiteral("Nesprávná hodnota v poli číslo"), MB_ICONWARNING);
    };
    switch (t) {
    case ftInteger:
        try {
            return IntToStr(v.isClear() ? 0 : v.toInt64());
        } catch (const Exception &e) {
            badNumber(e);
        }
    case ftBoolean: return QString::number(BoolToSQL(!v.isClear() && v.toBool(), TypDB()));
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        try {
            return FloatToSQL(TypDB(), v.isClear() ? 0.0 : v.toDouble());
        } catch (const Exception &e) {
            badNumber(e);
        }
    case ftDate:
    case ftDateTime: return DateToSQL(TypDB(), false, v.isClear() ? 0 : v.toDateTime());
    default: RaiseUnexpected(QStringLiteral("TFiltr: FieldType %1").arg(int(t)));
    }
}

// Turns one row into a condition without its joining word. An empty result means that the row
// restricts nothing, and ListToSQL then skips it. With uzivZobrazeni the labels take the place of
// the field names, so the result reads as a description of the filter.
QString TFiltr::rowCondition(const TFiltrRec &rec, bool uzivZobrazeni) const
{
    const TFieldType t = rec.Pole1_FieldType;
    QString left = uzivZobrazeni ? rec.Pole1_hodnota : rec.Pole1_nazev;
    // A comparison with SQL NULL is never true, so a missing VolnePozice value is replaced by the
    // empty value of its type: a missing integer then equals 0 and a missing text equals ''.
    // Currency and BCD fields get no default here and stay as they are.
    if (!uzivZobrazeni && rec.Pole1_nazev.contains(QLatin1String("VolnePozice"), Qt::CaseInsensitive)) {
        QString def;
        if (isText(t)) def = QStringLiteral("''");
        else if (t == ftInteger || t == ftBoolean || t == ftFloat) def = QStringLiteral("0");
        else if (isDate(t)) def = DateToSQL(TypDB(), false, 0);
        if (!def.isEmpty()) left = Format(SqlFunkce(sfCoalesce, TypDB()), {left, def});
    }

    QString right;
    switch (rec.Pole2_TypPole) {
    case tpField: {
        const QString name = rec.Pole2_hodnota.toString();
        const TFieldDefMX *def = FindPole1Def(name);
        if (!def)
            throw EUrError(Format(QStringLiteral("Chybně zadaná hodnota pole ve filtru. Hodnota: \"%s\""), {name}));
        right = uzivZobrazeni ? PipeToSeparator(def->DisplayLabel, QStringLiteral(" - "), false) : name;
        break;
    }
    case tpHodnota:
    case tpZadat: right = valueToSql(rec, left); break;
    default: break;
    }

    // Approximate means a distance of at most 1: for the value 10 the condition holds from 9 to
    // 11.
    if (rec.TypOperator == toPriblizne) {
        if (right.isEmpty()) return QString();
        QString l = left;
        SpecialSqlWhere(left, tpField, l);
        return Format(QStringLiteral("(%s+1>=%s) and (%s-1<=%s)"), {l, right, l, right});
    }
    if (rec.TypOperator == toInterval) {
        QString l = left;
        SpecialSqlWhere(left, tpField, l);
        QStringList parts;
        const char *const cmp[] = {">=", "<="};
        for (int i = 0; i < 2; ++i) {
            const Variant bound = rec.Interval.value(i, Variant::null());
            // An open bound leaves its side out rather than comparing with Null.
            if (isBoundOpen(bound, t)) continue;
            QString b;
            if (t == ftInteger || isFloat(t)) {
                try {
                    b = FloatToSQL(TypDB(), bound.toDouble());
                } catch (const Exception &) {
                    RaiseError(QStringLiteral("Nesprávná hodnota v poli číslo"), MB_ICONWARNING);
                }
            } else if (isDate(t)) {
                b = DateToSQL(TypDB(), true, bound.toDateTime());
            } else {
                RaiseUnexpected(QStringLiteral("TFiltr: interval of FieldType %1").arg(int(t)));
            }
            parts << QStringLiteral("(%1%2%3)").arg(l, QLatin1String(cmp[i]), b);
        }
        // Both bounds are inclusive: 5 and 10 on a field x give (x>=5) and (x<=10). With one side
        // open a single comparison remains; with both open the text is empty and the row drops
        // out.
        return parts.join(QStringLiteral(" and "));
    }
    if (right.isEmpty()) return QString();
    QString op = TypOperatorSymbol(rec.TypOperator);
    // A wildcard needs LIKE, because = would compare the star or percent sign as a plain
    // character. A field on the right is exempt, since its name is not a pattern.
    if ((rec.Pole2_TypPole == tpHodnota || rec.Pole2_TypPole == tpZadat) &&
        (right.contains(QLatin1Char('*')) || right.contains(QLatin1Char('%'))))
        op = rec.TypOperator == toRovno ? QStringLiteral(" like ") : QStringLiteral(" not like ");
    QString l = left;
    SpecialSqlWhere(left, tpField, l);
    if (TypDB() == tdMSSQL && isText(t) && !uzivZobrazeni)
        // Czech texts: always the Windows-1250 collation.
        l += QLatin1Char(' ') + GetCollateClause(0, NasVyhledatText.CaseSensitive);
    // The field on the right may be a calculated one too, so its name is replaced by its
    // expression just as on the left; a literal stays unchanged.
    QString r = right;
    if (rec.Pole2_TypPole == tpField) SpecialSqlWhere(right, tpField, r);
    else SpecialSqlWhere(left, rec.Pole2_TypPole, r);
    return l + op + r;
}

// Joins the row conditions from left to right. All rows are checked before the dialog opens, so
// the user is not asked for values of a filter that cannot be used. Cancelling the dialog ends the
// call through Abort, so no condition is returned that a caller could take for an empty filter.
QString TFiltr::ListToSQL(const QString &nazevFiltru, const TFiltrParam &param, bool uzivZobrazeni)
{
    const bool zadat =
        std::any_of(FListFiltr.begin(), FListFiltr.end(), [](const TFiltrRec &r) { return r.Pole2_TypPole == tpZadat; });
    if (zadat && param.BezDotazu) return RaiseErrorZadat;
    for (const TFiltrRec &rec : FListFiltr) KontrolaRadku(rec, nazevFiltru);
    if (zadat && !ZadatHodnoty(nazevFiltru)) Abort();

    QString result;
    bool orFlag = false;
    for (const TFiltrRec &rec : FListFiltr) {
        const QString condition = rowCondition(rec, uzivZobrazeni);
        if (condition.isEmpty()) continue;
        const QString op = normalizedOperator(rec.TypBoolOperator);
        if (op.contains(QLatin1String("OR"))) orFlag = true;
        // AND binds tighter than OR in SQL, so once an OR has occurred, everything so far is
        // bracketed before an AND is added. Rows A, OR B, AND C give ((A) OR (B)) AND (C); without
        // the brackets B and C would be joined first. The flag stays set, so a later AND adds a
        // further pair, which does not change the meaning.
        if (!result.isEmpty() && orFlag && op.contains(QLatin1String("AND")))
            result = QLatin1Char('(') + result + QLatin1Char(')');
        // The first condition has nothing in front of it, so its joining word is dropped, also
        // when earlier rows were skipped as empty.
        result = Trim(result + QLatin1Char(' ') +
                      Format(QStringLiteral("%s (%s)"), {result.isEmpty() ? QString() : op, condition}));
    }
    // If the entered values restrict nothing, an empty condition would select the whole register,
    // so the call is aborted instead.
    if (zadat && result.isEmpty()) Abort();
    return result;
}

// Asks for the values of all tpZadat rows in one dialog. The first pass adds an input per row and
// keeps the row's index in its Tag; the second finds the input by that Tag, because positions in
// the dialog also count the text lines at its top. On cancel it returns false and the rows stay
// unchanged.
bool TFiltr::ZadatHodnoty(const QString &nazevFiltru)
{
    TfInputValueMX dialog(UrMainWindow());
    dialog.setWindowTitle(QStringLiteral("Filtr"));
    dialog.Add(Format(QStringLiteral("Spouštěný filtr \"%s\" evidence \"%s\" "), {nazevFiltru, FNazevEvidence}) + CrLf +
                   QStringLiteral("má nastaven parametr \"Zadat hodnoty později\""),
               Variant(), -2);
    dialog.Add(QStringLiteral("Zadejte hodnotu(y) filtru evidence:"), Variant(), -2);
    dialog.Add(QString(), Variant(), -4);
    for (size_t i = 0; i < FListFiltr.size(); ++i) {
        const TFiltrRec &rec = FListFiltr[i];
        if (rec.Pole2_TypPole != tpZadat) continue;
        const QString field = afterFirstDot(rec.Pole1_nazev);
        const TFieldDefMX def = FindFieldDef(field, FFieldDefsMX);
        if (def.FieldName.isEmpty())
            throw EUrError(Format(QStringLiteral("Chybně zadaná hodnota pole ve filtru. Hodnota: \"%s\""), {field}));
        InputValueMX_Add(dialog, def, rec.TypOperator)->Tag = static_cast<int>(i);
    }
    if (!UrMainWindow())
        dialog.FBalloonHint = QStringLiteral("Pravděpodobně je filtr nastavený jako vchozí filtr evidence. Viz "
                                             "\"menu/vchozí filtry evidencí\"");
    dialog.InitForm(-1);
    dialog.Execute();
    if (!dialog.Res()) return false;
    for (size_t i = 0; i < FListFiltr.size(); ++i) {
        if (FListFiltr[i].Pole2_TypPole != tpZadat) continue;
        const int idx = dialog.FindTag(static_cast<int>(i));
        // Only the value is replaced. The kind stays tpZadat, so the filter asks again the next
        // time it is run.
        if (idx >= 0) FListFiltr[i].Pole2_hodnota = dialog.Item(idx)->Value;
    }
    return true;
}

TInputValue *TFiltr::InputValueMX_Add(TfInputValueMX &dialog, const TFieldDefMX &def, TTypOperator op)
{
    QString label = GetFieldDefFullLabel(def);
    // A plain label is read as equality, so only other operators are shown: a field Cena compared
    // with >= is labelled Cena >=.
    if (op != toRovno) label += QLatin1Char(' ') + TypOperatorSymbol(op);
    const TFieldType type = NormalizeFieldType(def.FieldType);
    // A value list or a code list offers its values, read back as the key.
    TInputValue *v = AddLookupInput(dialog, def, label, QString());
    if (!v) v = dialog.Add(label, Variant::null(), FieldTypeToVarType(type, false));
    v->Name = def.FieldName;
    v->AllowNull = true;
    if (isText(def.FieldType) && def.TypVyhledavani != tvfOba) v->Hint = QStringLiteral("* - Hromadný znak");
    else if (isMemo(def.FieldType) && def.Vlastnosti.contains(fdvRtfFormat))
        v->Hint = QStringLiteral("Rozlišovat malá a velká písmena");
    return v;
}

// --- Find requests and saved filters --------------------------------------------

QString TFiltr::GetSqlWhere(const TValueFind &find)
{
    switch (find.FindType) {
    case ftJednoPole: {
        TFiltrRec rec;
        rec.TypBoolOperator = QStringLiteral("And");
        rec.Pole1_nazev = FiltrPole1Name(find.FieldDefMX);
        rec.Pole1_hodnota = GetFieldDefFullLabel(find.FieldDefMX);
        rec.Pole1_FieldType = NormalizeFieldType(find.FieldDefMX.FieldType);
        rec.TypOperator = find.TypOperator;
        rec.Pole2_TypPole = find.TypPole;
        rec.Pole2_hodnota = find.Value.isEmpty() ? Variant::null() : find.Value;
        rec.Interval = find.Interval;
        // The row is appended to those already present, so successive finds on the same object
        // narrow the result: the word And joins each new condition to the earlier ones.
        FListFiltr.push_back(rec);
        return ListToSQL(QString(), TFiltrParam(), false);
    }
    case ftVse: {
        const QString value = find.Value.isClear() ? QString() : find.Value.toString();
        // Looks for the value anywhere in a suitable column: for nov each column gets a like test
        // on *nov*, and the tests are joined by OR. Visible text and memo fields take part, and
        // Upzn also when it is hidden, provided it exists in the database. The rows in FListFiltr
        // are neither used nor changed.
        QStringList pieces;
        for (const TFieldDefMX &def : FFieldDefsMX) {
            const bool text = isText(def.FieldType) && def.Visible && (def.ExistsInDB || def.IsVP);
            const bool memo = isMemo(def.FieldType) && def.Visible;
            const bool upzn = sameFieldName(def.FieldName, QStringLiteral("Upzn")) && def.ExistsInDB;
            if (!text && !memo && !upzn) continue;
            const QString name = def.IsVP ? FiltrPole1Name(def) : def.TableName + QLatin1Char('.') + def.FieldName;
            const QString collate = TypDB() == tdMSSQL && def.FieldType == ftString
                                        ? GetCollateClause(0, NasVyhledatText.CaseSensitive)
                                        : QString();
            // RTF stores accented letters as escape codes, so the value is brought into the same
            // form before it is compared with such a column.
            const QString searched = def.Vlastnosti.contains(fdvRtfFormat) ? TextToRtf(value) : value;
            pieces << Format(QStringLiteral("(%s %s like %s)"),
                             {name, collate, LikeToSQL(QLatin1Char('*') + searched + QLatin1Char('*'))});
        }
        return pieces.join(QStringLiteral(" OR "));
    }
    case ftNull: break;
    }
    return QString();
}

// Builds the condition of the filter saved under a code, replacing the rows in FListFiltr by the
// saved ones. It returns false with sql empty when the code is missing or not unique, or when
// values have to be entered and bezDotazu forbids asking; in the last case nazev already holds the
// filter's name, otherwise it is --. True can come with an empty sql when no row restricts
// anything.
bool TFiltr::GetFiltrSqlWhere(const QString &kod, bool bezDotazu, QString &nazev, QString &sql)
{
    nazev = QStringLiteral("--");
    sql.clear();
    const QString select = Format(QStringLiteral("SELECT * FROM %s WHERE TypAg = %d AND Kod = %s"),
                                  {QStringLiteral("Cis"), FTypTabAgFiltr.TypAg, QuotedStr(kod)});
    QString name, data;
    int rows = 0;
    {
        const auto q = UrOpenQuery(GetConnection(FPripojeni, true), select);
        // Reading stops after a second row, which is enough to know that the code is not unique.
        for (; !q->Eof() && rows < 2; q->Next(), ++rows) {
            name = q->FieldByName(QStringLiteral("Nazev"))->AsString();
            data = q->FieldByName(QStringLiteral("Data"))->AsString();
        }
    }
    if (rows != 1) return false;
    nazev = name;
    StrHexToList(data, name);
    const bool zadat =
        std::any_of(FListFiltr.begin(), FListFiltr.end(), [](const TFiltrRec &r) { return r.Pole2_TypPole == tpZadat; });
    if (bezDotazu && zadat) return false;
    sql = ListToSQL(name, TFiltrParam(), false);
    return true;
}

// An empty string stands both for a filter that could not be used and for one that restricts
// nothing; the overload with the boolean result tells them apart.
QString TFiltr::GetFiltrSqlWhere(const QString &kod, bool bezDotazu)
{
    QString nazev, sql;
    return GetFiltrSqlWhere(kod, bezDotazu, nazev, sql) ? sql : QString();
}

// Searches from the end, so of several equal rows the one added last is found. Both texts have to
// match exactly, including case; -1 means no such row.
int TFiltr::FindFilterName(const QString &pole1Hodnota, const QString &pole2Hodnota) const
{
    for (int i = static_cast<int>(FListFiltr.size()) - 1; i >= 0; --i) {
        const TFiltrRec &r = FListFiltr[static_cast<size_t>(i)];
        if (r.Pole1_hodnota == pole1Hodnota && VarToStr(r.Pole2_hodnota) == pole2Hodnota) return i;
    }
    return -1;
}
