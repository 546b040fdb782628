/*
 * Matches a text against a Jet LIKE pattern in two steps. parse turns the pattern into a list of
 * elements, or reports it as malformed; JetLikeMatch then walks list and text together, asking
 * matchesOne about single characters. It remembers only the latest %, which is enough to backtrack
 * without recursion.
 */
#include "JetLike.h"

#include "JetCollator.h"

#include <vector>

namespace {
// ch is used by Char alone, negated and ranges by Class alone.
struct Element {
    enum Kind { Any, One, Char, Class } kind;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges = {};
};

bool parse(QStringView p, char16_t escape, std::vector<Element> &out)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = p[i].unicode();
        if (escape && c == escape) {
            if (++i >= p.size()) return false;
            out.push_back({Element::Char, p[i].unicode()});
        } else if (c == u'%') {
            // A run of % means the same as one, so only the first is kept.
            if (out.empty() || out.back().kind != Element::Any) out.push_back({Element::Any});
        } else if (c == u'_') {
            out.push_back({Element::One});
        } else if (c == u'[') {
            const qsizetype close = p.indexOf(u']', i + 1);
            if (close < 0) return false;
            Element e{Element::Class};
            qsizetype j = i + 1;
            if (j < close && (p[j] == u'!' || p[j] == u'^')) {
                e.negated = true;
                ++j;
            }
            for (; j < close; ++j) {
                const char32_t lo = p[j].unicode();
                // A dash makes a range only with a character on both sides: "[a-c]" is one range,
                // "[a-]" lists "a" and "-".
                if (j + 2 < close && p[j + 1] == u'-') {
                    e.ranges.emplace_back(lo, p[j + 2].unicode());
                    j += 2;
                } else {
                    e.ranges.emplace_back(lo, lo);
                }
            }
            // "[]" matches the empty string: it adds nothing to the pattern.
            if (!e.ranges.empty() || e.negated) out.push_back(std::move(e));
            i = close;
        } else {
            out.push_back({Element::Char, c});
        }
    }
    return true;
}

bool matchesOne(const Element &e, char32_t c, const JetCollator &collator)
{
    switch (e.kind) {
    case Element::One: return true;
    case Element::Char: return JetCollator::equalFolded(e.ch, c);
    case Element::Class: {
        bool in = false;
        for (auto [lo, hi] : e.ranges) {
            in = lo == hi ? JetCollator::equalFolded(lo, c) : collator.inRange(c, lo, hi);
            if (in) break;
        }
        // "[!]" has no ranges, so in stays false and any character matches.
        return in != e.negated;
    }
    case Element::Any: break;
    }
    return false;
}
} // namespace

JetLikeResult JetLikeMatch(QStringView pattern, QStringView text, const JetCollator &collator, char16_t escape)
{
    std::vector<Element> el;
    if (!parse(pattern, escape, el)) return JetLikeResult::BadPattern;
    const size_t m = el.size();
    const qsizetype n = text.size();
    size_t p = 0;
    qsizetype t = 0;
    size_t starP = SIZE_MAX;
    qsizetype starT = 0;
    while (t < n) {
        if (p < m && el[p].kind == Element::Any) {
            starP = p++;
            starT = t;
        } else if (p < m && matchesOne(el[p], text[t].unicode(), collator)) {
            ++p;
            ++t;
        } else if (starP != SIZE_MAX) {
            // Lets the last % take one more character and retries behind it. For "%ab" on "aab",
            // "b" fails at index 1, the % takes the first "a", and "ab" then matches.
            p = starP + 1;
            t = ++starT;
        } else {
            return JetLikeResult::NoMatch;
        }
    }
    while (p < m && el[p].kind == Element::Any) ++p;
    // Elements left over here still needed a character.
    return p == m ? JetLikeResult::Match : JetLikeResult::NoMatch;
}
