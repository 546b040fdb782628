#pragma once
// The Jet LIKE: % any run, _ one character, [abc] [a-z] classes negated by
// ! or ^; other characters (also * ? #) stand for themselves. Letters match
// without regard to case, as the collator compares them.

#include <QStringView>

class JetCollator;

enum class JetLikeResult { NoMatch, Match, BadPattern };

// `escape` (0 for none) makes the character after it literal.
JetLikeResult JetLikeMatch(QStringView pattern, QStringView text, const JetCollator &collator, char16_t escape = 0);
