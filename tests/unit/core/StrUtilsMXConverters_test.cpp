/*
 * Checks the text converters against literal expected results: hexadecimal, XML, RTF, link labels
 * and URLs, SQL IN lists and name translation. The last test saves and loads a string list through
 * one open file handle, where each step depends on the file content and position left by the one
 * before. Tables of cases print their input on failure, so a broken row can be found.
 */
#include "StrUtilsMX.h"

#include "Exception.h"
#include "QtTestText.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <unistd.h>

TEST(Converters, HexAndXml)
{
    // The length 4 keeps the leading zero byte, and the literal is split because \xff would
    // otherwise take the A as another hex digit.
    EXPECT_EQ(StrToHex(QByteArray("\x00\x9e\xff" "A", 4)), "009EFF41");
    EXPECT_EQ(HexToStr("009eFF41"), QByteArray("\x00\x9e\xff" "A", 4));
    EXPECT_EQ(HexToStr("414"), "A"); // an odd last character is ignored
    EXPECT_THROW(HexToStr("4G"), EConvertError);

    EXPECT_EQ(XmlEscape("a & b < c > d \"e\""), "a &amp; b &lt; c &gt; d \"e\"");
    // Existing entities are not recognised, so escaping twice changes the text twice.
    EXPECT_EQ(XmlEscape("&amp;"), "&amp;amp;");
    EXPECT_TRUE(IsXmlText("x<?xml version"));
    EXPECT_EQ(TrimToFirstTag("abc<r/>"), "<r/>");
    EXPECT_EQ(TrimToFirstTag("abc"), "");
}

TEST(Converters, TextToRtfEscapesWindows1250Bytes)
{
    // Characters of Windows-1250 become their byte in hex, so ž gives 8e. Ω is not in that code
    // page and becomes its decimal code 937 with a question mark as the substitute.
    const struct {
        const char *text;
        const char *rtf;
    } cases[] = {
        {"a\r\nb", "a\\par\r\nb"},
        {"Žluťoučký", "\\'8elu\\'9dou\\'e8k\\'fd"},
        {"{x}\\y", "\\{x\\}\\\\y"},
        {"\tend\x7f", "\\tab end\x7f"},
        {"Ω\x01", "\\u937?\\'01"},
    };
    for (const auto &c : cases) EXPECT_EQ(TextToRtf(qs(c.text)), qs(c.rtf)) << c.text;
    // Bytes of the ANSI code page give the same text.
    EXPECT_EQ(TextToRtf(QByteArray("\x8elu\x9dou\xe8k\xfd\r\n")), qs("\\'8elu\\'9dou\\'e8k\\'fd\\par\r\n"));
}

TEST(Converters, LinkLabelTagsAndUrls)
{
    EXPECT_TRUE(HasLinkLabelTags("Text <B>tučně</b>"));
    EXPECT_FALSE(HasLinkLabelTags("a < b"));
    EXPECT_EQ(StripLinkLabelTags("<B>x</b> <Link>odkaz</LINK>"), "x odkaz");
    // Just the opening "<color=" goes, so the value and its bracket stay in the text.
    EXPECT_EQ(StripLinkLabelTags("<color=255>x</color>"), "255>x");
    EXPECT_EQ(ExtractUrlPath("http://h/a/b.zip"), "http://h/a/");
    EXPECT_EQ(ExtractUrlName("http://h/a/b.zip"), "b.zip");
    EXPECT_EQ(ExtractUrlPath("b.zip"), "");
    EXPECT_EQ(ExtractUrlName("b.zip"), "b.zip");
}

TEST(Converters, SqlInListsInChunks)
{
    EXPECT_EQ(IntArrayToSqlIn({1, 2, 3}, "Id IN", "OR", -1, 2), "( Id IN (1, 2) OR Id IN (3))");
    // A chunk that is exactly full is not followed by an empty list.
    EXPECT_EQ(IntArrayToSqlIn({1, 2}, "Id IN", "OR", -1, 2), "( Id IN (1, 2))");
    // An empty list would be invalid SQL, so the given value -1 stands in for the ids.
    EXPECT_EQ(IntArrayToSqlIn({}, "Id IN", "OR", -1, 200), " (Id IN(-1))");

    IntegerArray ids;
    // 401 ids in chunks of 200 give lists of 200, 200 and 1, hence three lists joined by two ORs.
    for (int i = 1; i <= 401; ++i) ids << i;
    const QString sql = IntArrayToSqlIn(ids, "Id IN", "OR", -1, 200);
    EXPECT_EQ(sql.count("Id IN ("), 3);
    EXPECT_EQ(sql.count(" OR "), 2);
    EXPECT_TRUE(sql.contains("200) OR Id IN (201,"));
    EXPECT_TRUE(sql.endsWith("OR Id IN (401))"));

    EXPECT_EQ(StrArrayToSqlIn({"a", "O'Neil", "c"}, "Kod IN", "OR", "", 2), "( Kod IN ('a', 'O''Neil') OR Kod IN ('c'))");
    EXPECT_EQ(StrArrayToSqlIn({}, "Kod IN", "OR", "x'", 2), " (Kod IN('x'''))");
    EXPECT_EQ(StrArrayToSqlIn({}, "Kod IN", "OR", "", 2), "");
}

TEST(Converters, TranslateNameBothWays)
{
    // Each item splits at its first equals sign. Names match without regard to case, the reverse
    // direction searches the values, and a name that is not found comes back unchanged.
    const StringArray items = {"Bez", "A=B", "c=d=e"};
    const struct {
        const char *name;
        bool reverse;
        const char *result;
    } cases[] = {{"a", false, "B"}, {"A", false, "B"}, {"b", true, "A"}, {"x", false, "x"},
                 {"B", false, "B"}, {"C", false, "d=e"}, {"D=E", true, "c"}, {"Bez", false, "Bez"}};
    for (const auto &c : cases) EXPECT_EQ(TranslateName(items, c.name, c.reverse), c.result) << c.name;
}

TEST(StringListMX, LoadAndSaveThroughAnOpenHandle)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const int fd = file.handle();

    TStringListMX list = {"former"};
    list.LoadFromHandle(fd); // empty file: the lines stay
    EXPECT_EQ(list, QStringList{"former"});

    TStringListMX out = {"1;2;3;10,11", "", "  ", "1;2;3;-1"};
    out.RemoveEmptyLines();
    out.SaveToHandle(fd);
    TStringListMX shorter = {"x"};
    shorter.SaveToHandle(fd); // truncates what was there
    // The line x with its CR LF makes 3 bytes. The seek leaves the position at the end, so the
    // next save has to go back to the start by itself.
    ASSERT_EQ(::lseek(fd, 0, SEEK_END), 3);
    out.SaveToHandle(fd);

    QFile check(file.fileName());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "1;2;3;10,11\r\n1;2;3;-1\r\n");

    TStringListMX in;
    // The position is again at the end after the save, so loading must rewind as well.
    in.LoadFromHandle(fd);
    EXPECT_EQ(in, (QStringList{"1;2;3;10,11", "1;2;3;-1"}));
    EXPECT_THROW(in.LoadFromHandle(-1), EInOutError);
}

