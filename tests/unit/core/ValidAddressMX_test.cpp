/*
 * Runs tables of literal addresses through IsValidEmail and IsValidUrl and compares each verdict
 * with the one stored beside the text. The checks are EXPECT, so a failed row prints its address
 * and the later rows still run.
 */
#include "ValidAddressMX.h"

#include <gtest/gtest.h>

TEST(ValidAddress, Email)
{
    // Stricter than the mail standards in places: a plus sign before the @ is refused, while a
    // host without a dot passes.
    const struct {
        const char *text;
        bool valid;
    } cases[] = {
        {"jan.novak@firma.cz", true},   {"a_b-c@sub.do-main.com", true}, {"info@localhost", true},
        {"", false},                    {"@firma.cz", false},            {"jan@", false},
        {"jan@@firma.cz", false},       {"jan@x@firma.cz", false},       {"jan novak@firma.cz", false},
        {"jan@firma.c2", false},        {"jan@firma.", false},           {"jan+tag@firma.cz", false},
        {"jan@firma.cz;x@y.cz", false},
    };
    for (const auto &c : cases) EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(ValidAddress, UrlByFlags)
{
    // Flags only widen what passes: the https address fails with 0 and passes with vufFtpHttps,
    // port 8080 needs vufPort, and a missing scheme needs vufWww. Rows with all three flags
    // combined show that a space in the host or a javascript scheme is still refused.
    const struct {
        const char *text;
        int flags;
        bool valid;
    } cases[] = {
        {"http://www.pelvar.cz", 0, true},
        {"HTTP://pelvar.cz/download/info.txt?x=1", 0, true},
        {"https://pelvar.cz", 0, false},
        {"https://pelvar.cz", vufFtpHttps, true},
        {"ftp://ftp.pelvar.cz/dir", vufFtpHttps, true},
        {"gopher://pelvar.cz", vufFtpHttps, false},
        {"http://pelvar.cz:8080/x", 0, false},
        {"http://pelvar.cz:8080/x", vufPort, true},
        {"www.pelvar.cz", 0, false},
        {"www.pelvar.cz", vufWww, true},
        {"http://pel var.cz", vufWww | vufPort | vufFtpHttps, false},
        {"http://", 0, false},
        {"http://-pelvar.cz", 0, false},
        {"javascript:alert(1)", vufWww | vufPort | vufFtpHttps, false},
    };
    for (const auto &c : cases) EXPECT_EQ(IsValidUrl(QString::fromUtf8(c.text), c.flags), c.valid) << c.text;
}
