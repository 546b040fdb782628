#include "JetCollator.h"

#include <QLocale>

JetCollator::JetCollator() : m_collator(QLocale(QLocale::Czech, QLocale::CzechRepublic))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
    m_collator.setIgnorePunctuation(false);
    m_collator.compare(QStringView(u"a"), QStringView(u"b")); // initialise now, not on first use
}

int JetCollator::compare(QStringView a, QStringView b) const
{
    const int c = m_collator.compare(a, b);
    if (c != 0) return c;
    // The collator ignores control characters and some compatibility forms;
    // texts it calls equal are equal only when they differ by case alone.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t x = fold(a[i].unicode()), y = fold(b[i].unicode());
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool JetCollator::inRange(char32_t c, char32_t lo, char32_t hi) const
{
    if (c < 128 && lo < 128 && hi < 128) {
        const char32_t f = fold(c);
        return fold(lo) <= f && f <= fold(hi);
    }
    const char16_t cs[] = {char16_t(c)}, ls[] = {char16_t(lo)}, hs[] = {char16_t(hi)};
    return compare(QStringView(ls, 1), QStringView(cs, 1)) <= 0 && compare(QStringView(cs, 1), QStringView(hs, 1)) <= 0;
}
