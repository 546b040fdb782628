/*
 * Joins prepared reports, counts the memory their items take, and writes items as text lines. The
 * byte count walks pages and items through one PreparedItemBytes, whose set of picture keys
 * carries over from item to item. The descriptions work from page to item, with coordinates
 * passing through num() and box() so that they come out rounded alike.
 */
#include "PreparedReport.h"

#include <cmath>

void PreparedReport::append(PreparedReport &&other)
{
    pages.reserve(pages.size() + other.pages.size());
    for (PreparedPage &p : other.pages)
        pages.push_back(std::move(p));
    // The moved-from pages are still elements of the vector; without this the other report would
    // go on counting them.
    other.pages.clear();
}

long long PreparedItemBytes::add(const PreparedItem &item)
{
    // Text counts by its capacity, not its length: room for 10 characters adds 20 bytes to the
    // size of the item itself.
    long long bytes = static_cast<long long>(sizeof(PreparedItem) + static_cast<size_t>(item.text.capacity()) * sizeof(QChar));
    // The insert comes last, so a key is recorded just for a real picture, and its pixels count
    // only when the key is new.
    if (item.kind == PreparedItemKind::Picture && item.style && !item.style->image.isNull()
        && m_pictures.insert(item.style->image.cacheKey()).second)
        bytes += static_cast<long long>(item.style->image.sizeInBytes());
    return bytes;
}

long long PreparedReportBytes(const PreparedReport &report)
{
    PreparedItemBytes counter;
    long long total = 0;
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &item : page.items)
            total += counter.add(item);
    return total;
}

namespace {
QString num(double v)
{
    const double r = std::round(v * 10) / 10;
    // A small negative such as -0.04 rounds to minus zero, which is replaced so that it cannot
    // print as "-0". 37.79 gives "37.8" and 100.02 gives "100".
    return QString::number(r == 0 ? 0.0 : r, 'f', r == std::floor(r) ? 0 : 1);
}
QString box(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(num(r.left()), num(r.top()), num(r.width()), num(r.height()));
}
} // namespace

QString DescribePreparedItem(const PreparedItem &item)
{
    switch (item.kind) {
    case PreparedItemKind::Text:
        return QStringLiteral("Text %1 %2 \"%3\"").arg(item.name, box(item.rect), item.text);
    case PreparedItemKind::Line:
        return QStringLiteral("Line %1 (%2,%3 -> %4,%5)")
            .arg(item.name, num(item.line().x1()), num(item.line().y1()), num(item.line().x2()), num(item.line().y2()));
    case PreparedItemKind::Shape: return QStringLiteral("Shape %1 %2").arg(item.name, box(item.rect));
    case PreparedItemKind::Picture:
        return QStringLiteral("Picture %1 %2 %3x%4")
            .arg(item.name, box(item.rect))
            .arg(item.style ? item.style->image.width() : 0)
            .arg(item.style ? item.style->image.height() : 0);
    case PreparedItemKind::RichText: return QStringLiteral("RichText %1 %2").arg(item.name, box(item.rect));
    }
    return QString();
}

QStringList DescribePreparedPage(const PreparedPage &page)
{
    QStringList out;
    for (const PreparedItem &item : page.items)
        out << DescribePreparedItem(item);
    return out;
}
