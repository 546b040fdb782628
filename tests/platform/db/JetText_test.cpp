// Czech, case-insensitive text: the collation and the Jet LIKE.

#include "JetCollator.h"
#include "JetLike.h"
#include "TempDatabase.h"

#include <algorithm>

namespace {

// Checks Czech text handling from the inside out: JetCollator::compare on bare strings, then
// JetLikeMatch, which is given a collator for its comparisons, then both effects through SQL on a
// database. The last test repeats the ordering and case rules with ORDER BY, =, LIKE and a unique
// index, so a fault in the SQL layer can be told from one in the collator.
TEST(JetCollator, SortsByCzechRules)
{
    JetCollator c;
    QStringList words = {QStringLiteral("chata"), QStringLiteral("hrad"),  QStringLiteral("Cibule"),
                         QStringLiteral("čaj"),   QStringLiteral("cesta"), QStringLiteral("Žába"),
                         QStringLiteral("zebra"), QStringLiteral("Ida"),   QStringLiteral("ídlo"),
                         QStringLiteral("řeka"),  QStringLiteral("rak"),   QStringLiteral("Šídlo"),
                         QStringLiteral("sova"),  QStringLiteral("10"),    QStringLiteral("9")};
    // std::sort does not keep equal elements in order, so the list must not hold two words that
    // differ only in case.
    std::sort(words.begin(), words.end(), [&](const QString &a, const QString &b) { return c.compare(a, b) < 0; });
    // č, ř, š and ž are letters of their own, after c, r, s and z, and ch follows h. The accent of
    // í does not make a new letter: Ida comes before ídlo because a comes before l. Digits compare
    // as text, so 10 precedes 9.
    EXPECT_EQ(words.join(u' '),
              QStringLiteral("10 9 cesta Cibule čaj hrad chata Ida ídlo rak řeka sova Šídlo zebra Žába"));
}

TEST(JetCollator, EqualOnlyButForCase)
{
    JetCollator c;
    EXPECT_EQ(c.compare(u"Novák", u"NOVÁK"), 0);
    EXPECT_NE(c.compare(u"Novák", u"Novak"), 0);
    EXPECT_NE(c.compare(QStringView(u"a\x1b"), QStringView(u"a")), 0); // control characters count
    EXPECT_LT(c.compare(u"a", u"b"), 0);
    // By character codes c would come before h; as one Czech letter, ch comes after it.
    EXPECT_GT(c.compare(u"ch", u"h"), 0);
}

struct LikeCase {
    const char16_t *pattern;
    const char16_t *text;
    JetLikeResult result;
};

// A malformed pattern has its own result, so callers can tell it from text that does not match.
TEST(JetLike, MatchesAsJetDoes)
{
    const auto M = JetLikeResult::Match, N = JetLikeResult::NoMatch, B = JetLikeResult::BadPattern;
    // "%a%b" fails on xxaxxbxc because the final b has to be the last character. "[a-d]" takes č,
    // which sorts between c and d though its code lies far outside them. An empty class "[]"
    // consumes no character, so "a[]b" matches ab.
    const LikeCase cases[] = {
        {u"%", u"", M},
        {u"a%", u"ABC", M},
        {u"%ŘEKA%", u"horní řeka", M},
        {u"č_j", u"ČAJ", M},
        {u"c_j", u"čaj", N}, // accents count
        {u"[0-9][0-9]", u"42", M},
        {u"[0-9]", u"x", N},
        {u"[!0-9]%", u"x1", M},
        {u"[^0-9]%", u"1x", N},
        {u"[a-c]", u"B", M},
        {u"[a-d]", u"č", M}, // ranges follow the Czech order
        {u"[abc]", u"d", N},
        {u"a*", u"a*", M},
        {u"a*", u"ab", N},
        {u"#?", u"#?", M},
        {u"%a%b%", u"xxaxxbxx", M},
        {u"%a%b", u"xxaxxbxc", N},
        {u"a_", u"a", N},
        {u"a[]b", u"ab", M},
        {u"a[0-9", u"a1", B},
    };
    JetCollator c;
    for (const LikeCase &k : cases)
        EXPECT_EQ(JetLikeMatch(QStringView(k.pattern), QStringView(k.text), c), k.result)
            << QString::fromUtf16(k.pattern).toStdString() << " / " << QString::fromUtf16(k.text).toStdString();
    // With "!" as the escape, "!%" stands for a real percent sign: 100% matches, 1000 does not.
    EXPECT_EQ(JetLikeMatch(u"100!%", u"100%", c, u'!'), M);
    EXPECT_EQ(JetLikeMatch(u"100!%", u"1000", c, u'!'), N);
}

// Adds nothing to the base; it gives these tests a suite name and starts them without the tables
// used elsewhere.
class CzechTextOnFile : public TempDatabase {};

TEST_F(CzechTextOnFile, EqualityOrderAndUniquenessIgnoreCase)
{
    db.execute(QStringLiteral("CREATE TABLE Adr (Id COUNTER PRIMARY KEY, Nazev VarChar(40))"));
    db.execute(QStringLiteral("CREATE UNIQUE INDEX Nazev ON Adr (Nazev)"));
    // Šimek goes in first and so gets Id 1, which the lookup by 'ŠIMEK' relies on.
    for (const char *n : {"Šimek", "sova", "Chalupa", "Hrubý", "čermák", "Cach"})
        db.execute(QStringLiteral("INSERT INTO Adr (Nazev) VALUES ('%1')").arg(QString::fromUtf8(n)));
    QStringList order;
    SqliteCursor c = db.query(QStringLiteral("SELECT Nazev FROM Adr ORDER BY Nazev"));
    while (c.next()) order << c.value(0).toString();
    EXPECT_EQ(order.join(u','), QString::fromUtf8("Cach,čermák,Hrubý,Chalupa,sova,Šimek"));
    EXPECT_EQ(value(QStringLiteral("SELECT Id FROM Adr WHERE Nazev = 'ŠIMEK'")).toInt(), 1);
    // No name contains ýř and only čermák starts with č; Cach and Chalupa do not count, as accents
    // matter.
    EXPECT_EQ(value(QStringLiteral("SELECT Count(*) FROM Adr WHERE Nazev LIKE '%ÝŘ%' OR Nazev LIKE 'Č%'")).toInt(), 1);
    // The unique index holds names equal but for case as duplicates, as Jet does.
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO Adr (Nazev) VALUES ('SOVA')")), ESqliteError);
}

} // namespace
