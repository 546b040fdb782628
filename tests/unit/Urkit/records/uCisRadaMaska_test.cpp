/*
 * Exercises the number-series masks of TCisRadaMaska, where a mask such as "\F\V-rrrr/@@@@" mixes
 * escaped text, date, cash-desk and premises placeholders with one counter part. The first tests
 * pin single functions with tables of cases: writing a number, checking a mask, turning it into a
 * regular expression or a LIKE pattern, and splitting a number back. Others cover the prefix and
 * suffix record used by the series editor, and the errors raised for overflow and for malformed
 * masks. The MaskAgreement fixture then generates random valid masks, writes a number with each
 * and requires the other functions to recognise and decode that same number.
 */
#include "uCisRadaMaska.h"

#include "DateTime.h"
#include "Exception.h"
#include "JetCollator.h"
#include "JetLike.h"
#include "LogMX.h"
#include "QtTestText.h"
#include "TempProgramLog.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

// Day 11, month 02 and year 13 differ from one another, so a mask function that swaps two date
// parts cannot pass by chance.
const TDateTime Feb11_2013 = EncodeDate(2013, 2, 11);
// ParseMask and the regular expression functions take this value as "date unknown" and leave the
// date digits open. Zero cannot play that role because day 0 is the real date 30 December 1899.
constexpr TDateTime NoDate = -1;

using M = TCisRadaMaska;

} // namespace

TEST(CisRadaMaska, FormatCislo)
{
    // "#" writes the counter with as many digits as it needs, while a run of "@" pads it with
    // zeros to the length of the run: 7 becomes "0007" under "@@@@". Cash desk 5 fills "pp" as
    // "05" and premises 7 fills "ooo" as "007".
    const struct {
        const char *mask;
        int counter, kodPokl, cProv;
        const char *expected;
    } cases[] = {
        {"\\F\\V-rrrr/@@@@", 7, 0, 0, "FV-2013/0007"},
        {"\\F\\V-rrrr/#", 12345, 0, 0, "FV-2013/12345"},
        {"DD.mm.RR/#", 5, 0, 0, "11.02.13/5"},
        {"rrrrrr-#", 5, 0, 0, "201313-5"}, // "rrrr" then "rr"
        {"pp-@@", 7, 5, 0, "05-07"},
        {"ooo-#", 3, 0, 7, "007-3"},
        {"Oo-#", 3, 0, 0, "00-3"},
        {"#\\", 4, 0, 0, "4"},                            // a closing "\" writes nothing
        {"\\%\\[\\_\\\\\\.\\#\\@ _#", 9, 0, 0, "%[_\\.#@ _9"}, // escaped characters are written as they are
        {"\\é\\Ř#", 1, 0, 0, "éŘ1"},
        {"@@@", 0, 0, 0, "000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(M::FormatCislo(qs(c.mask), c.counter, c.kodPokl, Feb11_2013, c.cProv), qs(c.expected)) << c.mask;
}

TEST(CisRadaMaska, FormatCisloOverflowIsAWarningError)
{
    // Each placeholder has room for as many digits as it has letters: "@@@@" ends at 9999, "pp" at
    // 99 and "ooo" at 999. Negative values are refused as well, even by "#", which has no upper
    // width.
    const struct {
        const char *mask;
        int counter, kodPokl, cProv;
        const char *message;
    } cases[] = {
        {"\\F\\V-rrrr/@@@@", 12345, 0, 0, "Číslo se již nevejde do masky!"},
        {"#", -1, 0, 0, "Číslo se již nevejde do masky!"},
        {"@@", -1, 0, 0, "Číslo se již nevejde do masky!"},
        {"ooo#", 1, 0, 1234, "Číslo provozovny se nevejde do masky!"},
        {"o-#", 1, 0, -1, "Číslo provozovny se nevejde do masky!"},
        {"pp-#", 1, 100, 0, "Kód pokladny se nevejde do masky!"},
        {"pp-#", 1, -1, 0, "Kód pokladny se nevejde do masky!"},
    };
    for (const auto &c : cases) {
        try {
            M::FormatCislo(qs(c.mask), c.counter, c.kodPokl, Feb11_2013, c.cProv);
            ADD_FAILURE() << c.mask << " did not raise";
        } catch (const EPreteceniCisRady &e) {
            // Three different texts share one exception class, so the message is what tells which
            // part of the number did not fit.
            EXPECT_EQ(e.message(), qs(c.message)) << c.mask;
            EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
            EXPECT_TRUE(e.ZapsatWarning());
            // Handlers written for the base class EUrError must catch the overflow too, which the
            // concrete type caught here would not show by itself.
            EXPECT_TRUE(dynamic_cast<const EUrError *>(&e));
        }
    }
    // A date before day 0 is a date like any other.
    EXPECT_EQ(M::FormatCislo(qs("dd.mm.rrrr/#"), 1, 0, EncodeDate(1850, 3, 4), 0), qs("04.03.1850/1"));
    // Parts the mask lacks are not checked.
    EXPECT_EQ(M::FormatCislo(qs("#"), 1, 500, Feb11_2013, 12345), qs("1"));
}

TEST(CisRadaMaska, ValidMask)
{
    // A valid mask has exactly one counter part, either a single "#" or an unbroken run of "@",
    // and letters that are not placeholders need a backslash. Digits straight after "#" are
    // refused because the end of the counter could not be found: with "#5", the text "125" might
    // hold counter 12 or 125. After "@@" the length is fixed, so "@@5" is fine.
    const struct {
        const char *mask;
        bool valid;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"\\F\\V-rrrr/", false}, // no variable part
        {"FV-#", false},         // unescaped letters other than placeholders
        {"#x", false},
        {"é#", false},
        {"#@", false},
        {"@@-#", false}, // a second variable part would write nothing
        {"#-@", false},
        {"#", true},
        {"@@@", true},
        {"\\F\\V-rrrr/@@@@", true},
        {"DD.MM.RRRR/@@", true},
        {"dD.mM.rR/#", true},
        {"pp-#", true},
        {"ooo/#", true},
        {"o#", true},
        {"#\\", true},
        {"\\é\\%\\[\\_#", true},
        {"\\#\\@#", true},
        // Placeholders come in whole pairs.
        {"d#", false},
        {"m/#", false},
        {"p-#", false},
        {"r/#", false},
        {"rrr/#", false},
        {"rrrrr/#", false},
        {"ddd/#", false},
        {"rrrrrr/#", true},
        {"\\r\\d\\m\\p#", true},
        // Nothing that writes digits directly after "#".
        {"#dd", false},
        {"#rr", false},
        {"#pp", false},
        {"#o", false},
        {"#5", false},
        {"#\\5", false},
        {"#-dd", true},
        {"#\\d", true},
        {"@@5", true},
        {"@@rr", true},
        {"5#", true},
        {"rr#", true},
    };
    for (const auto &c : cases) EXPECT_EQ(M::ValidMask(qs(c.mask)), c.valid) << c.mask;

    // Control characters, escaped or not, never make a mask: an escaped NUL
    // would cut the series' LIKE query.
    for (char16_t control : {u'\0', u'\t', u'\x1f', u'\x7f'}) {
        // The cast prints the character's code, since the character itself would be unreadable in
        // a failure message.
        SCOPED_TRACE(int(control));
        // The control character is joined as a QChar because a NUL inside a const char * text
        // would end the text there.
        EXPECT_FALSE(M::ValidMask(qs("5\\") + QChar(control) + qs("#")));
        EXPECT_FALSE(M::ValidMask(QChar(control) + qs("#")));
        EXPECT_FALSE(M::ValidMask(qs("#-") + QChar(control)));
    }
}

TEST(CisRadaMaska, MaskToRegExprAndFitsMask)
{
    // A known date is written into the expression as literal digits, and the anchors make the
    // whole number take part in the match. Punctuation such as "-" and "/" is escaped.
    EXPECT_EQ(M::MaskToRegExpr(qs("\\F\\V-rrrr/@@@@"), Feb11_2013), qs("^FV\\-2013\\/\\d\\d\\d\\d$"));
    // Without a date every digit of a placeholder becomes "\d". The last four are three from "ooo"
    // and one from "#", whose "+" admits longer counters.
    EXPECT_EQ(M::MaskToRegExpr(qs("dd.mm.rr_pp ooo#"), NoDate), qs("^\\d\\d\\.\\d\\d\\.\\d\\d_\\d\\d \\d\\d\\d\\d+$"));
    EXPECT_EQ(M::MaskToRegExpr(qs("dd.mm.rr/#"), Feb11_2013), qs("^11\\.02\\.13\\/\\d+$"));
    EXPECT_EQ(M::MaskToRegExpr(qs("\\.\\\\\\#\\@\\é\\5\\(#"), NoDate), qs("^\\.\\\\#@é5\\(\\d+$"));

    // The row with a closing line break matters because "$" in Perl-style expressions also matches
    // just before a final newline. The 2014 row fails although the number is well formed: a given
    // date must agree with the year written in it.
    const struct {
        const char *mask;
        const char *value;
        TDateTime date;
        bool fits;
    } cases[] = {
        {"\\F\\V-rrrr/@@@@", "FV-2013/0007", Feb11_2013, true},
        {"\\F\\V-rrrr/@@@@", "FV-2013/0007", NoDate, true},
        {"\\F\\V-rrrr/@@@@", "FV-2013/0007", EncodeDate(2014, 1, 1), false},
        {"\\F\\V-rrrr/@@@@", "FV-2013/007", Feb11_2013, false},
        {"\\F\\V-rrrr/@@@@", "FV-2013/00a7", Feb11_2013, false},
        {"\\F\\V-rrrr/@@@@", "FV-2013/0007\n", Feb11_2013, false},
        {"\\F\\V-rrrr/@@@@", "xFV-2013/0007", Feb11_2013, false},
        {"\\F\\V-rrrr/@@@@", "fv-2013/0007", Feb11_2013, false},
        {"\\F\\V-rrrr/@@@@", "FVx2013/0007", Feb11_2013, false}, // "-" is no wildcard
        {"#/rr", "123/13", Feb11_2013, true},
        {"#/rr", "/13", Feb11_2013, false},
        {"\\(#\\)", "(12)", NoDate, true},
        {"\\.#", "x12", NoDate, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(M::FitsMask(qs(c.mask), qs(c.value), c.date), c.fits) << c.mask << " " << c.value;
}

TEST(CisRadaMaska, ParseMask)
{
    // "#" becomes "%" and each "@" becomes "[0-9]". A date, cash desk or premises that is given is
    // written as digits, otherwise its places become digit classes; cash desk 0 and premises 0 or
    // -3 count as not given. In the wildcard row "[_]]" reads as the class "[_]" followed by a
    // plain "]", which needs no brackets of its own.
    const struct {
        const char *mask;
        TTypDB typDB;
        TDateTime date;
        int kodPokl, cProv;
        const char *expected;
    } cases[] = {
        {"rrrr/@@@", tdMSSQL, NoDate, 0, 0, "[0-9][0-9][0-9][0-9]/[0-9][0-9][0-9]"},
        {"rrrr/@@@", tdMSJet, Feb11_2013, 0, 0, "2013/[0-9][0-9][0-9]"},
        {"rrrr/@@@", tdMSJet, 0, 0, 0, "1899/[0-9][0-9][0-9]"}, // day 0 is a date
        {"\\F\\V-dd.mm.rr/#", tdMSJet, Feb11_2013, 0, 0, "FV-11.02.13/%"},
        {"pp-#", tdMSSQL, NoDate, 5, 0, "05-%"},
        {"pp-#", tdMSSQL, NoDate, 0, 0, "[0-9][0-9]-%"},
        {"ooo#", tdMSJet, NoDate, 0, 7, "007%"},
        {"ooo#", tdMSJet, NoDate, 0, 0, "[0-9][0-9][0-9]%"},
        {"o/#", tdMSJet, NoDate, 0, -3, "[0-9]/%"},
        // Wildcards and classes of LIKE written by the mask match only themselves.
        {"\\%\\[\\_\\]_#", tdMSJet, NoDate, 0, 0, "[%][[][_]][_]%"},
        {"\\\\\\#\\@\\a\\é\\5\\'#", tdMSSQL, NoDate, 0, 0, "\\#@aé5'%"},
        {"#\\", tdMSSQL, NoDate, 0, 0, "%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(M::ParseMask(qs(c.mask), c.typDB, c.date, c.kodPokl, c.cProv), qs(c.expected)) << c.mask;

    // A positive premises number counts as given, so 1234 has to fit the three places of "ooo" and
    // raises instead of yielding a pattern that matches nothing.
    EXPECT_THROW(M::ParseMask(qs("ooo#"), tdMSJet, NoDate, 0, 1234), EPreteceniCisRady);
    EXPECT_THROW(M::ParseMask(qs("pp#"), tdMSJet, NoDate, 100, 0), EPreteceniCisRady);
}

TEST(CisRadaMaska, UnpairedPlaceholdersAndUnknownDialectAreProgrammingErrors)
{
    // ValidMask refuses such masks, so a mask should pass it before reaching these functions. A
    // lone placeholder letter here raises an assertion, not the overflow error that is meant for
    // the user.
    for (const char *mask : {"r/#", "rrr/#", "d/#", "m/#", "p/#"}) {
        EXPECT_THROW(M::ParseMask(qs(mask), tdMSJet, NoDate, 0, 0), EAssertionFailed) << mask;
        EXPECT_THROW(M::MaskToRegExpr(qs(mask), NoDate), EAssertionFailed) << mask;
        EXPECT_THROW(M::FormatCislo(qs(mask), 1, 0, Feb11_2013, 0), EAssertionFailed) << mask;
        EXPECT_THROW(M::MaskaToHelper(qs(mask)), EAssertionFailed) << mask;
    }
    EXPECT_THROW(M::NajdiPromennouCast(qs("rrrr/"), qs("2013/")), EAssertionFailed); // no variable part
    try {
        M::ParseMask(qs("#"), tdNull, NoDate, 0, 0);
        ADD_FAILURE();
    } catch (const Exception &e) {
        // EXPECT_THROW with Exception would also accept derived classes, so the class name is
        // compared to make sure that no assertion or user error was raised.
        EXPECT_EQ(e.className(), qs("Exception"));
    }
}

TEST(CisRadaMaska, DecodeCisloAndParseValue)
{
    // On success pevna is the number with "|" in place of the counter: "007-42-05" splits into 42
    // and "007-|-05". Counter 0 is refused yet still fills pevna, while the other failures leave 0
    // and an empty text.
    const struct {
        const char *mask;
        const char *cislo;
        bool result;
        int promenna;
        const char *pevna;
    } cases[] = {
        {"\\F\\V-rrrr/@@@@", "FV-2013/0007", true, 7, "FV-2013/|"},
        {"#/rr", "123/13", true, 123, "|/13"},
        {"ooo-#-dd", "007-42-05", true, 42, "007-|-05"},
        {"pp\\#@@\\\\x", "05#09\\x", true, 9, "05#|\\x"},
        {"#/rr", "0/13", false, 0, "|/13"},        // counter 0
        {"\\F\\V-rrrr/@@@@", "FV-2013/00a7", false, 0, ""},
        {"\\F\\V-rrrr/@@@@", "FV-2013/07", false, 0, ""}, // too short
        {"#/rr", "/13", false, 0, ""},
        {"#", "99999999999", false, 0, ""},              // beyond an integer
        {"rrrr/", "2013/", false, 0, ""},                // no variable part
    };
    for (const auto &c : cases) {
        // Both outputs start with values that no row expects, so an output left unwritten on
        // failure shows up.
        int promenna = -5;
        QString pevna = qs("x");
        EXPECT_EQ(M::DecodeCislo(qs(c.mask), qs(c.cislo), promenna, pevna), c.result) << c.mask << " " << c.cislo;
        EXPECT_EQ(promenna, c.promenna) << c.cislo;
        EXPECT_EQ(pevna, qs(c.pevna)) << c.cislo;
    }

    // ParseValue cuts the value by a fixed text with "|" at the counter's place. Unlike
    // DecodeCislo it accepts 0 and reports failure as -1. Where the fixed text holds several "|",
    // the split that leaves a number counts: "A||B|C" on "A|12B|C" works as prefix "A|" and suffix
    // "B|C", giving 12.
    const struct {
        const char *value;
        const char *pevna;
        bool result;
        int promenna;
    } values[] = {
        {"FV-2013/0007", "FV-2013/|", true, 7},
        {"FV-2013/0007", "FV-2013/", true, 7}, // "|" appended
        {"X0Y", "X|Y", true, 0},
        {"X12Y", "X|Y", true, 12},
        {"X12Y", "Z|Y", false, -1},
        {"X12Y", "X|Z", false, -1},
        {"XY", "X|Y", false, -1},   // nothing between
        {"X", "X|X", false, -1},    // prefix and suffix overlap
        {"X1aY", "X|Y", false, -1}, // not a number
        {"x12Y", "X|Y", false, -1},
        {"|12|", "|||", true, 12},     // a "|" of the number itself
        {"A|12B|C", "A||B|C", true, 12},
    };
    for (const auto &v : values) {
        int promenna = -5;
        EXPECT_EQ(M::ParseValue(qs(v.value), qs(v.pevna), promenna), v.result) << v.value << " " << v.pevna;
        EXPECT_EQ(promenna, v.promenna) << v.value;
    }
}

TEST(CisRadaMaska, HelperConversions)
{
    // The helper holds the texts before and after the counter with their escapes removed, then a
    // flag that is true for "#", then the number of "@" signs, which is 0 for "#". A closing
    // backslash disappears.
    const struct {
        const char *mask;
        TCisRadaHelperRecord helper;
    } toHelper[] = {
        {"\\F\\V-rrrr/@@@@", {qs("FV-rrrr/"), qs(""), false, 4}},
        {"#/RR", {qs(""), qs("/RR"), true, 0}},
        {"pp\\\\ooo@@\\#-dd\\", {qs("pp\\ooo"), qs("#-dd"), false, 2}},
    };
    for (const auto &c : toHelper) EXPECT_EQ(M::MaskaToHelper(qs(c.mask)), c.helper) << c.mask;
    EXPECT_THROW(M::MaskaToHelper(qs("FV#")), EAssertionFailed);

    // The flags say which placeholders the series may use. Letters of a kind that is not flagged
    // are escaped and so become plain text.
    const TCisRadaVlastnosti all = crvDatum | crvKodPokl | crvProvozovna | crvTyp;
    // Placeholders are taken in pairs from the left: "rrr" with crvDatum gives "rr" and then "\r"
    // for the letter left over. A single "d" in the suffix is likewise escaped. The same prefix
    // "FV-rrrr/" yields four literal letters when no flag is set.
    const struct {
        TCisRadaHelperRecord helper;
        TCisRadaVlastnosti vlastnosti;
        const char *mask;
    } toMask[] = {
        {{qs("FV-rrrr/"), qs(""), false, 4}, crvDatum, "\\F\\V-rrrr/@@@@"},
        {{qs("FV-rrrr/"), qs(""), false, 4}, {}, "\\F\\V-\\r\\r\\r\\r/@@@@"},
        {{qs("rrr-DD.Mm."), qs("/d"), true, 0}, crvDatum, "rr\\r-DD.Mm.#/\\d"},
        {{qs("pp-"), qs(""), true, 0}, crvKodPokl, "pp-#"},
        {{qs("pp-"), qs(""), true, 0}, crvDatum, "\\p\\p-#"},
        {{qs("Oo "), qs(""), true, 0}, crvProvozovna, "Oo #"},
        {{qs("Oo "), qs(""), true, 0}, all & ~TCisRadaVlastnosti(crvProvozovna), "\\O\\o #"},
        {{qs("A_\\#é"), qs("@"), false, 3}, all, "\\A_\\\\\\#\\é@@@\\@"},
    };
    for (const auto &c : toMask) {
        EXPECT_EQ(M::HelperToMaska(c.helper, c.vlastnosti), qs(c.mask)) << c.mask;
        EXPECT_EQ(M::MaskaToHelper(qs(c.mask)), c.helper) << c.mask; // the editor gets its text back
    }
}

TEST(CisRadaMaska, HelperToMaskaLogsAndRaisesOnAnInvalidMask)
{
    // The log has to exist before the first failing call, because its text is read once after the
    // loop and must hold the entries of all three cases.
    TempProgramLog log;

    // The first record has neither the "#" flag nor a fixed length, so the mask comes out as
    // "\A\B" with no counter. The other two give "#rr" and "#5", where digits follow the counter
    // directly.
    const struct {
        TCisRadaHelperRecord helper;
        TCisRadaVlastnosti vlastnosti;
    } cases[] = {
        {{qs("A"), qs("B"), false, 0}, crvDatum}, // no variable part
        {{qs(""), qs("rr"), true, 0}, crvDatum},  // year digits run into the counter
        {{qs(""), qs("5"), true, 0}, crvDatum},
    };
    for (const auto &c : cases) {
        try {
            M::HelperToMaska(c.helper, c.vlastnosti);
            ADD_FAILURE() << c.helper.Prefix.toStdString() << c.helper.Suffix.toStdString();
        } catch (const EPreteceniCisRady &) {
            // The overflow error is itself an EErrorMX, so its handler has to stand first or the
            // next one would accept it unnoticed.
            ADD_FAILURE();
        } catch (const EErrorMX &e) {
            EXPECT_EQ(e.message(), qs("Chyba při práci s číselnou řadou."));
            EXPECT_EQ(e.Ikona(), MB_ICONWARNING);
        }
    }
    const QString text = log.text();
    // The user sees the short message checked above. The reason and the parts of the record go to
    // the log, which the lines below look for.
    EXPECT_TRUE(text.contains(qs("Chyba při práci s číselnou řadou. Neplatná definice číselné řady.")));
    for (const char *line : {"Maska: \\A\\B", "Prefix: A", "Promenne: 0", "DelkaFix: 0", "Suffix: B", "Maska: #rr",
                             "Promenne: 1", "Suffix: 5"})
        EXPECT_TRUE(text.contains(qs(line))) << line;
}

TEST(CisRadaMaska, HelperAddDatePoklAndPremises)
{
    // Every date placeholder of both texts is replaced whatever its letter case, and cash desk 5
    // becomes "05". The counter's description passes through unchanged.
    const TCisRadaHelperRecord h{qs("FV-RRRR/mm-"), qs("/dd-pp-rr"), true, 0};
    const TCisRadaHelperRecord filled = M::HelperAddDatePokl(h, TYMD{2013, 2, 11}, 5);
    EXPECT_EQ(filled.Prefix, qs("FV-2013/02-"));
    EXPECT_EQ(filled.Suffix, qs("/11-05-13"));
    EXPECT_TRUE(filled.Promenne);

    // The texts are read with escapes: "\o" is a plain letter, but in "\\o" the first backslash
    // escapes the second and the "o" is a premises placeholder again.
    const struct {
        const char *prefix, *suffix;
        bool premises;
    } cases[] = {
        {"A-o", "", true}, {"", "O", true}, {"\\o", "", false}, {"\\\\o", "", true}, {"A", "B", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(M::MaskaObsahujeProvozovnu({qs(c.prefix), qs(c.suffix), true, 0}), c.premises) << c.prefix;
}

TEST(CisRadaMaska, DecodeDatumPokl)
{
    // Parts the mask does not carry get fixed defaults: year 2007, month 1, day 1 and cash desk 0.
    // So "#/rr" with "123/13" yields 1 January 2013.
    const struct {
        const char *mask;
        const char *cislo;
        bool result;
        int kodPokl;
        TYMD ymd;
    } cases[] = {
        {"pp/dd.mm.rrrr/@@@", "05/11.02.2013/007", true, 5, {2013, 2, 11}},
        {"#/rr", "123/13", true, 0, {2013, 1, 1}},
        {"#", "5", true, 0, {2007, 1, 1}},
        {"ooo-mm/#\\-DD", "007-03/512-28", true, 0, {2007, 3, 28}},
        {"\\F\\V-rrrr/@@@@", "FV-2o13/0007", false, 0, {2007, 1, 1}},
        {"#/rrrr", "12/201", false, 0, {2007, 1, 1}},
    };
    for (const auto &c : cases) {
        int kod = -1;
        TYMD ymd{1, 1, 1};
        EXPECT_EQ(M::DecodeDatumPokl(qs(c.mask), qs(c.cislo), kod, ymd), c.result) << c.mask;
        // The outputs are compared after a success only, so the values in the two failing rows are
        // not a promise of what the function leaves behind.
        if (c.result) {
            EXPECT_EQ(kod, c.kodPokl) << c.mask;
            EXPECT_TRUE(SameYMD(ymd, c.ymd)) << c.mask << " " << ymd.Y << "-" << ymd.M << "-" << ymd.D;
        }
    }
}

// Every number a valid mask writes is found again: it fits the mask's regular
// expression and matches its LIKE pattern (as the local database runs it),
// and splits back into the counter, the date and the cash-desk code.
class MaskAgreement : public ::testing::Test {
protected:
    // The fixed seed makes a run repeatable with the same standard library, so a failing mask
    // turns up again on the next run.
    std::mt19937 rng{20130211};
    JetCollator collator;

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // The text must not be empty, because the upper bound would then be -1, below the lower one.
    QChar pick(const QString &s) { return s[uniform(0, int(s.size()) - 1)]; }
    // Each letter gets its own case, so "rrrr" may come out as "rRRr"; placeholders have to work
    // in any mix.
    QString randomCase(const char *placeholder)
    {
        QString s = QString::fromLatin1(placeholder);
        for (QChar &c : s)
            if (uniform(0, 1)) c = c.toUpper();
        return s;
    }

    bool likeMatches(const QString &pattern, const QString &value)
    {
        // Any result other than Match counts as a failure here.
        return JetLikeMatch(pattern, value, collator) == JetLikeResult::Match;
    }

    // The largest counter the mask can write.
    static int maxCounter(const QString &mask)
    {
        // The probe of forty nines lets the counter be located without a real number. Od and Do
        // are both inclusive: "@@@@" covers four positions, so the largest counter is 10^4 - 1 =
        // 9999. From nine positions up the result is held at 99999999, as higher powers of ten
        // would soon leave the range of int.
        const TPromennaCastPos p = M::NajdiPromennouCast(mask, QString(40, u'9'));
        const int len = p.Do - p.Od + 1;
        return len >= 9 ? 99999999 : int(std::pow(10, len) - 1);
    }

    void checkAgreement(const QString &mask)
    {
        SCOPED_TRACE(mask.toStdString());
        const int counter = uniform(1, maxCounter(mask));
        const int kod = uniform(0, 99);
        // One digit is the most that a single "o" can write, and the same value is used whether
        // the mask has "o", "oo" or "ooo".
        const int prov = uniform(0, 9);
        // 40000 days reach into 2099, so both the 1990s and most of the following century occur.
        const TDateTime date = EncodeDate(1990, 1, 1) + uniform(0, 40000);

        const QString cislo = M::FormatCislo(mask, counter, kod, date, prov);
        EXPECT_TRUE(M::FitsMask(mask, cislo, date)) << cislo.toStdString() << " " << M::MaskToRegExpr(mask, date).toStdString();
        EXPECT_TRUE(M::FitsMask(mask, cislo, NoDate)) << cislo.toStdString();
        for (TTypDB typDB : {tdMSJet, tdMSSQL}) {
            // The exact pattern carries the known values, the open one leaves them as digit
            // classes. The number must match both, since searches are made with and without a
            // known date.
            const QString exact = M::ParseMask(mask, typDB, date, kod, prov);
            const QString open = M::ParseMask(mask, typDB, NoDate, 0, 0);
            EXPECT_TRUE(likeMatches(exact, cislo)) << cislo.toStdString() << " LIKE " << exact.toStdString();
            EXPECT_TRUE(likeMatches(open, cislo)) << cislo.toStdString() << " LIKE " << open.toStdString();
        }

        int promenna = 0;
        QString pevna;
        EXPECT_TRUE(M::DecodeCislo(mask, cislo, promenna, pevna)) << cislo.toStdString();
        EXPECT_EQ(promenna, counter) << cislo.toStdString();
        int parsed = -1;
        // The fixed text from DecodeCislo is handed to ParseValue, which must recover the same
        // counter without seeing the mask.
        EXPECT_TRUE(M::ParseValue(cislo, pevna, parsed));
        EXPECT_EQ(parsed, counter);

        int kodDecoded = -1;
        TYMD ymd;
        // A failure here ends the check of this mask, because the lines below depend on the
        // decoded date.
        ASSERT_TRUE(M::DecodeDatumPokl(mask, cislo, kodDecoded, ymd)) << cislo.toStdString();
        TDateTime decoded = 0;
        // "rr" reads back as a year of this century; day and month without
        // the year can name 29 February of another year.
        if (YearOf(date) >= 2000 && YearOf(date) < 2100 && TryEncodeDate(ymd.Y, ymd.M, ymd.D, decoded)) {
            // The numbers are compared instead of the dates, since a mask may drop parts. Under
            // "rr-#" 11 February 2013 decodes as 1 January 2013, and both write "13-".
            EXPECT_EQ(M::FormatCislo(mask, counter, kodDecoded, decoded, prov), cislo);
        }

        (void)M::MaskaToHelper(mask);
    }
};

TEST_F(MaskAgreement, MasksFromTheGrammar)
{
    // These characters may stand in a mask unescaped. The escapable set also holds placeholder
    // letters, "#", "@" and LIKE and regular expression signs, which are plain text only after a
    // backslash.
    const QString plain = qs(" -./0123456789_");
    const QString escapable = qs("AZaz#@.\\[]%_^$*+?(){}|'\"!-/ 59dmproDMPROéŘžů§€");
    const char *placeholders[] = {"dd", "mm", "rr", "rrrr", "pp", "o", "oo", "ooo"};
    auto piece = [&]() -> QString {
        switch (uniform(0, 2)) {
        case 0: return pick(plain);
        case 1: return u'\\' + QString(pick(escapable));
        default: return randomCase(placeholders[uniform(0, 7)]);
        }
    };
    int checked = 0;
    for (int n = 0; n < 3000; ++n) {
        QString mask;
        // Up to four pieces go on each side of exactly one counter part, so a generated mask
        // breaks no rule except possibly the one about digits after "#".
        for (int k = uniform(0, 4); k > 0; --k) mask += piece();
        mask += uniform(0, 1) ? qs("#") : QString(uniform(1, 6), u'@');
        for (int k = uniform(0, 4); k > 0; --k) mask += piece();
        if (!M::ValidMask(mask)) {
            // Only digits straight after "#" are refused here.
            const qsizetype hash = mask.indexOf(u'#');
            // A refused mask must contain a "#" with something after it; refusing one that has no
            // "#" at all fails here.
            EXPECT_TRUE(hash >= 0 && hash + 1 < mask.size()) << mask.toStdString();
            continue;
        }
        checkAgreement(mask);
        ++checked;
    }
    EXPECT_GT(checked, 2000); // the generator mostly produces valid masks
}

TEST_F(MaskAgreement, ArbitraryTextsTheValidatorAccepts)
{
    // Single characters are drawn with no regard to structure, to reach combinations the grammar
    // above does not build. "@" and the backslash appear twice, which doubles their chance.
    const QString alphabet = qs(" -./05_#@@dDmMpPrRoOx\\\\é%[");
    int checked = 0;
    for (int n = 0; n < 40000; ++n) {
        QString mask;
        for (int k = uniform(1, 9); k > 0; --k) mask += pick(alphabet);
        if (!M::ValidMask(mask)) continue;
        checkAgreement(mask);
        ++checked;
    }
    // Without this bound the test would pass even if ValidMask refused every text and nothing was
    // checked.
    EXPECT_GT(checked, 500);
}
