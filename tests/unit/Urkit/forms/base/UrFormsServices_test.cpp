/*
 * Checks the form services, a set of callbacks that answer only while a scope has them installed,
 * and an identification made of a number and a code. The identification is parsed from text and
 * written back, and its display name is asked from the same services, so the callbacks have to be
 * installed before the name is read.
 */
#include "EvidenceIdentifikace.h"
#include "UrFormsServices.h"

#include <gtest/gtest.h>

namespace {

TEST(UrFormsServices, ScopeInstallsAndRestores)
{
    EXPECT_EQ(UrMainWindow(), nullptr);
    EXPECT_FALSE(UrIsOnMainPage(nullptr));
    {
        TUrFormsServices s;
        s.IsOnMainPage = [](const QWidget *) { return true; };
        // s is moved from here, so its callbacks must be set before. The end of the block destroys
        // scope and brings back the answer false.
        const ScopedServices<TUrFormsServices> scope(std::move(s));
        EXPECT_TRUE(UrIsOnMainPage(nullptr));
    }
    EXPECT_FALSE(UrIsOnMainPage(nullptr));
}

TEST(EvidenceIdentifikace, TextFormAndName)
{
    struct Case {
        const char *text;
        int id;
        const char *kod;
    } cases[] = {{"12,FV", 12, "FV"}, {"12,", 12, ""}, {"7", 7, ""}, {"", -1, ""}, {"x,FV", -1, "FV"}, {"3,a,b", 3, "a,b"}};
    // Only the first comma splits: "3,a,b" gives 3 and "a,b". A missing or non-numeric number
    // gives -1, yet the code after the comma is kept, as in "x,FV".
    for (const Case &c : cases) {
        const TEvidenceIdentifikace e = StrToEvidenceIdentifikace(QString::fromLatin1(c.text));
        EXPECT_EQ(e.IdEvidence, c.id) << c.text;
        EXPECT_EQ(e.KodFiltruPodevidence, QString::fromLatin1(c.kod)) << c.text;
    }
    EXPECT_EQ(EvidenceIdentifikaceToStr({3, QStringLiteral("a,b")}), QStringLiteral("3,a,b"));

    TUrFormsServices s;
    s.EvidenceNazev = [](int id) { return QStringLiteral("Výrobny %1").arg(id); };
    s.PodevidenceNazev = [](int id, const QString &kod) { return QStringLiteral("%1/%2").arg(id).arg(kod); };
    const ScopedServices<TUrFormsServices> scope(std::move(s));
    // An empty code asks for the name by number alone; with a code, both parts go to the other
    // callback.
    EXPECT_EQ(GetEvidenceIdentifikaceNazev({4, {}}), QStringLiteral("Výrobny 4"));
    EXPECT_EQ(GetEvidenceIdentifikaceNazev({4, QStringLiteral("FV")}), QStringLiteral("4/FV"));
}

} // namespace
