/*
 * Decides which type an exported cell has and derives a spreadsheet number format from the text
 * that was printed. ClassifyReportCell() takes the number from the item's value but the decimals,
 * grouping and surrounding text from the printed text; excelFormat() joins those parts again.
 */
#include "ReportCellValue.h"

#include <QRegularExpression>
#include <cmath>

namespace {
QString quotedLiteral(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString q = text;
    // A quote inside the text would end the quoted literal early, so quotes are dropped.
    q.replace(QLatin1Char('"'), QString());
    return QLatin1Char('"') + q + QLatin1Char('"');
}
} // namespace

QString ReportCellValue::excelFormat() const
{
    switch (kind) {
    case Number: {
        QString f = grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (decimals > 0)
            f += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
        return quotedLiteral(prefix) + f + quotedLiteral(suffix);
    }
    case Date: return hasTime ? QStringLiteral("d.m.yyyy h:mm:ss") : QStringLiteral("d.m.yyyy");
    default: return QString();
    }
}

ReportCellValue ClassifyReportCell(const ReportGridCell &cell)
{
    ReportCellValue out;
    if (!cell.item)
        return out;
    const Variant &v = cell.item->value;
    const QString text = cell.text.trimmed();
    if (v.type() == varBoolean) {
        out.kind = ReportCellValue::Boolean;
        out.boolean = v.toBool();
        return out;
    }
    if (v.type() == varDate) {
        out.kind = ReportCellValue::Date;
        out.date = v.toDouble();
        // A TDateTime keeps the time in its fraction, so a value at exactly midnight is formatted
        // as a date alone.
        out.hasTime = out.date != std::floor(out.date);
        return out;
    }
    if (!v.isNumeric() || text.isEmpty())
        return out;
    // The printed number: optional text, digits with thousands separators, decimal comma, optional text.
    static const QRegularExpression number(QStringLiteral("^(\\D*?)(-?\\d{1,3}(?:[\\x{00A0} ]\\d{3})+|-?\\d+)(?:,(\\d+))?(\\D*)$"));
    // "1 234,50 Kč" splits into "", "1 234", "50" and " Kč", which gives #,##0.00" Kč". A text
    // with a second number, such as "5 z 10", does not match and stays text.
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return out;
    out.kind = ReportCellValue::Number;
    out.number = v.type() == varCurrency ? v.toCurrency().toDouble() : v.toDouble();
    out.prefix = m.captured(1);
    out.grouping = m.captured(2).contains(QChar(0x00A0)) || m.captured(2).contains(QLatin1Char(' '));
    out.decimals = static_cast<int>(m.captured(3).size());
    out.suffix = m.captured(4);
    return out;
}
