#pragma once
// Jet text comparison: case-insensitive, accent-sensitive, Czech order
// ("ch" after "h", "č" after "c"). One instance per connection: the
// collator is not meant to be shared between threads.

#include <QCollator>
#include <QStringView>

class JetCollator {
public:
    JetCollator();
    // <0, 0, >0; 0 only for texts equal but for case.
    int compare(QStringView a, QStringView b) const;
    // Whether `c` lies in the class range lo-hi of a LIKE pattern.
    bool inRange(char32_t c, char32_t lo, char32_t hi) const;
    static char32_t fold(char32_t c) { return QChar::toCaseFolded(c); }
    static bool equalFolded(char32_t a, char32_t b) { return a == b || fold(a) == fold(b); }

private:
    QCollator m_collator;
};
