/*
 * Tests how message templates are filled, where names between # signs are replaced. Names known to
 * the record's class take the record's values; the others are asked for together in one dialog,
 * and a cancelled dialog aborts the whole text. A derived plant class supplies the parameters, and
 * the fixture puts a lambda in place of the input dialog, which notes the labels and fills in
 * prepared answers.
 */
#include "UrTestClasses.h"
#include "uSestaveniZpravy.h"
#include "uUrDialogServices.h"
#include "uUrServices.h"

#include <gtest/gtest.h>

namespace {

using urtest::TVyrobna;

// A plant whose number, name and output fill message templates.
class TVyrobnaZpravaClass : public TZaznamClassOf<TVyrobnaZpravaClass, urtest::TVyrobnaClass, TVyrobna> {
public:
    QString ClassName() const override { return QStringLiteral("TVyrobnaZprava"); }
    TParametryZpravy GetParametryZpravy() const override
    {
        // Each entry gives the field, the name used in the text and a label. One name has accented
        // letters, so matching without case is tried beyond plain ASCII.
        return {{QStringLiteral("Kod"), QStringLiteral("CISLO"), QStringLiteral("Číslo")},
                {QStringLiteral("Nazev"), QString::fromUtf8("NÁZEV_Ř"), QStringLiteral("Název")},
                {QStringLiteral("Pozn"), QStringLiteral("POZN"), QStringLiteral("Poznámka")}};
    }
};

struct Zprava : ::testing::Test {
    urtest::UrFramework fw;
    std::unique_ptr<TZaznamBase> vyrobna = TVyrobnaZpravaClass::Instance().Create(TPripojeni());
    QList<QStringList> asked;
    QStringList answers;
    bool confirm = true;
    ScopedServices<TUrServices> services;

    void SetUp() override
    {
        vyrobna->SetVariant(QStringLiteral("Kod"), Variant(QStringLiteral("VYR-2024-0001")));
        vyrobna->SetVariant(QStringLiteral("Nazev"), Variant(QStringLiteral("FV")));
        // The rows have to arrive empty and without a password mask. Answers are assigned by
        // position, and value() gives an empty text where the test prepared none.
        services->inputValues = [this](const QString &caption, std::vector<TUrInputValue> &rows) {
            EXPECT_EQ(caption, QString::fromUtf8("Zadejte hodnoty parametrů zprávy"));
            QStringList labels;
            for (size_t i = 0; i < rows.size(); ++i) {
                labels << rows[i].Label;
                EXPECT_TRUE(rows[i].Value.isEmpty());
                EXPECT_TRUE(rows[i].PasswordChar.isNull());
                rows[i].Value = answers.value(qsizetype(i));
            }
            asked << labels;
            // With confirm set to false this acts as a cancelled dialog, although the rows are
            // already filled.
            return confirm;
        };
    }
    QString compose(const QString &text)
    {
        return SestavitZpravu(*vyrobna, text, TVyrobnaZpravaClass::Instance().GetParametryZpravy());
    }
};

TEST(ParametrZpravy, FoundWithoutRegardToCase)
{
    const TParametryZpravy params{{QStringLiteral("A"), QStringLiteral("CISLO"), QString()},
                                  {QStringLiteral("B"), QString::fromUtf8("ČÁSTKA"), QString()}};
    EXPECT_EQ(IndexOfParametrZpravy(params, QStringLiteral("cislo")), 0);
    EXPECT_EQ(IndexOfParametrZpravy(params, QString::fromUtf8("částka")), 1);
    // Case is ignored but accents count, so the name without them is not found.
    EXPECT_EQ(IndexOfParametrZpravy(params, QStringLiteral("CASTKA")), -1);
    EXPECT_EQ(IndexOfParametrZpravy({}, QStringLiteral("CISLO")), -1);
}

TEST_F(Zprava, RecordValuesReplaceTheirOwnPlaceholders)
{
    // In the second case two placeholders touch: the second # closes the first name and the third
    // opens the next, which gives FV followed by the number.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        // Values longer and shorter than their placeholders stay in place.
        {"Výrobna #CISLO# (#NÁZEV_Ř#) hlásí.", "Výrobna VYR-2024-0001 (FV) hlásí."},
        {"#náZev_ř##cislo#", "FVVYR-2024-0001"},
        // A Null value gives nothing.
        {"[#POZN#]", "[]"},
        // No placeholders: a lone "#", an empty pair, a space inside.
        {"# 5 ## a #x y#", "# 5 ## a #x y#"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compose(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    // Neither the Null value nor the stray # signs may open the dialog.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(Zprava, UnknownPlaceholdersAreAskedOncePerOccurrence)
{
    // X and x are asked for separately, each with its own answer in the order of the text. The
    // known name between them is filled from the record and uses up no answer, so "druhá" goes to
    // x.
    answers = {QStringLiteral("první"), QStringLiteral("druhá"), QString::fromUtf8("Žluťoučký")};
    EXPECT_EQ(compose(QString::fromUtf8("#X# a #CISLO# a #x# a #KŮŇ#.")),
              QString::fromUtf8("první a VYR-2024-0001 a druhá a Žluťoučký."));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], (QStringList{QStringLiteral("X"), QStringLiteral("x"), QString::fromUtf8("KŮŇ")}));
}

TEST_F(Zprava, CancelledDialogGivesNoText)
{
    confirm = false;
    // One unknown name is enough to abort; the part already known is not returned.
    EXPECT_THROW(compose(QStringLiteral("#CISLO# #NEZNAMY#")), EAbort);
    // With no input function set, an unknown name ends the same way as a cancelled dialog.
    services->inputValues = nullptr;
    EXPECT_THROW(compose(QStringLiteral("#NEZNAMY#")), EAbort);
}

TEST_F(Zprava, RecordComposesWithItsClassParameters)
{
    // No parameter list is passed here; the record takes it from its own class.
    EXPECT_EQ(vyrobna->GetTextEmailSMS(QStringLiteral("Faktura k #cislo#")), QStringLiteral("Faktura k VYR-2024-0001"));
}

} // namespace
