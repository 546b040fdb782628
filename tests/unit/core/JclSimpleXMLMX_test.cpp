/*
 * Exercises an XML document class through its public calls: parsing from text and files, lookup,
 * typed reads, editing and saving. Small helpers put a raw value into a one-element document or
 * compare two element trees. The encoding named in the header chooses how references are decoded,
 * so the same raw text may be expected to give different results. Round trips save one document,
 * load the text into a second and compare trees, which catches a writer and reader that disagree.
 * Each test builds its own documents, and files go into a temporary folder, so the order of tests
 * does not matter.
 */
#include "JclSimpleXMLMX.h"
#include "Exception.h"
#include "Win1250.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A null encoding gives an empty string, so the document starts without any declaration. That is a
// case of its own, distinct from every declared encoding.
QString header(const char *encoding)
{
    return encoding ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(encoding)) : QString();
}

// Element values and attribute values go through the same decoding.
QString decodeIn(const char *encoding, const QString &raw, bool attribute)
{
    TJclSimpleXMLMX doc;
    // `raw` goes in as it stands, already escaped, so it must not hold a bare `<` or a double
    // quote. The `arg` call binds to the bracketed template before the header is joined, so the
    // header text takes no part in the substitution.
    doc.LoadFromString(header(encoding) + (attribute ? QStringLiteral("<r v=\"%1\"/>") : QStringLiteral("<r>%1</r>")).arg(raw));
    return attribute ? doc.Root().Properties().Value(QStringLiteral("v")) : doc.Root().Value;
}

// Compares by position, so a changed order of elements or attributes fails too. The counts are
// asserted before the loops that index both sides. An ASSERT leaves just the current call: after a
// mismatch deep in the tree the callers still go on with the siblings.
void expectSameTree(const SimpleXmlElem &a, const SimpleXmlElem &b)
{
    ASSERT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Value, b.Value) << a.Name.toStdString();
    ASSERT_EQ(a.Properties().Count(), b.Properties().Count()) << a.Name.toStdString();
    for (int i = 0; i < a.Properties().Count(); ++i) {
        EXPECT_EQ(a.Properties().Item(i).Name, b.Properties().Item(i).Name);
        EXPECT_EQ(a.Properties().Item(i).Value, b.Properties().Item(i).Value) << a.Properties().Item(i).Name.toStdString();
    }
    ASSERT_EQ(a.Items().Count(), b.Items().Count()) << a.Name.toStdString();
    for (int i = 0; i < a.Items().Count(); ++i) expectSameTree(a.Items().Item(i), b.Items().Item(i));
}

} // namespace

// The same number shows the difference between the rule sets: `&#200;` is byte 0xC8, which is Č in
// Windows-1250, while under XML's rules it is the code point U+00C8, È. A reference that the rules
// in force do not accept stays in the value letter by letter, so the expected text then equals the
// raw one.
TEST(JclSimpleXMLMX, EntityRulesByHeaderEncoding)
{
    struct Case {
        const char *encoding; // nullptr: no header
        QString raw, expected;
    };
    const Case cases[] = {
        // Stored ANSI documents: numbers are Windows-1250 bytes, names ignore case.
        {"iso-8859-1", QStringLiteral("a&amp;b&#65;&#x42;"), QStringLiteral("a&bAB")},
        {"iso-8859-1", QStringLiteral("&AMP;&Lt;&gT;&Apos;&QUOT;"), QStringLiteral("&<>'\"")},
        {"iso-8859-1", QStringLiteral("&#0;&#;x"), QStringLiteral("&#0;&#;x")},
        {"iso-8859-1", QStringLiteral("&#200;&#233;&#X9a;"), QStringLiteral("Čéš")},
        {"iso-8859-1", QStringLiteral("&#456;"), QStringLiteral("Č")}, // 456 keeps its low byte 200
        {"iso-8859-1", QStringLiteral("&#-5;&#12 &nbsp; &"), QStringLiteral("&#-5;&#12 &nbsp; &")},
        // A number in its own base only: no "$" hexadecimal among decimals, no sign or blank.
        {"iso-8859-1", QStringLiteral("&#$41;&#x$41;&#+65;&# 65;&#xG1;&#99999999999;"),
         QStringLiteral("&#$41;&#x$41;&#+65;&# 65;&#xG1;&#99999999999;")},
        {"iso-8859-1", QStringLiteral(" \t  a  b "), QStringLiteral(" \t  a  b ")},
        {nullptr, QStringLiteral("a&amp;b&#65;&#x42;&#200;&AMP;"), QStringLiteral("a&bABČ&")},
        {"ISO-8859-1", QStringLiteral("&#200;&AMP;"), QStringLiteral("È&AMP;")}, // the match is exact
        // Any other declared encoding: XML's rules.
        {"UTF-8", QStringLiteral("a&amp;b&#65;&#x42;"), QStringLiteral("a&bAB")},
        {"UTF-8", QStringLiteral("&#200;&#x10D;&#8364;"), QStringLiteral("Èč€")},
        {"utf-16", QStringLiteral("&AMP;&#0;&#;&bogus;"), QStringLiteral("&AMP;&#0;&#;&bogus;")},
        {"utf-16", QStringLiteral("&quot;&apos;&lt;&gt;"), QStringLiteral("\"'<>")},
    };
    // Each row runs twice, once as element text and once as an attribute value, with the same
    // expected result, so a rule added to one path and not the other fails here.
    for (const Case &c : cases) {
        for (bool attribute : {false, true})
            EXPECT_EQ(decodeIn(c.encoding, c.raw, attribute), c.expected)
                << (c.encoding ? c.encoding : "none") << " " << c.raw.toStdString() << (attribute ? " attr" : " text");
    }
}

TEST(JclSimpleXMLMX, DecodeEventSeesDecodedValues)
{
    TJclSimpleXMLMX doc;
    QStringList seen;
    // The handler gets the value by reference after the references are decoded, and what it leaves
    // there is what the document stores. The attribute is reported before the element's text,
    // which the order in `seen` fixes.
    doc.OnDecodeValue = [&](QString &v) {
        seen << v;
        v = v.toUpper();
    };
    doc.LoadFromString(QStringLiteral("<r a=\"x&amp;y\">t&#233;</r>"));
    EXPECT_EQ(seen, QStringList({QStringLiteral("x&y"), QStringLiteral("té")}));
    EXPECT_EQ(doc.Root().Properties().Value(QStringLiteral("a")), QStringLiteral("X&Y"));
    EXPECT_EQ(doc.Root().Value, QStringLiteral("TÉ"));
}

// Fixes the saved layout to the character: CR LF line ends, two blanks of indentation for each
// level, `/>` for an element without value or children, and a value on one line with its tags.
TEST(JclSimpleXMLMX, WritesTheDocumentLayout)
{
    auto doc = CreateSimpleXML();
    // A new document whose root has no name and no content is written as its declaration alone,
    // not refused.
    EXPECT_EQ(doc->SaveToString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\" standalone=\"yes\"?>\r\n"));
    SimpleXmlElem &root = doc->Root();
    root.Name = QStringLiteral("PodEvidence");
    SimpleXmlElem &item = root.Items().Add(QStringLiteral("Podevidence_0"));
    item.Properties().Add(QStringLiteral("IdEvidence"), 12);
    item.Properties().Add(QStringLiteral("Nazev"), QStringLiteral("Faktury \"A\" & <B>"));
    // A true boolean is stored as the text "-1", as the expected output below shows, not as "true"
    // or "1".
    item.Properties().Add(QStringLiteral("Aktivni"), true);
    root.Items().Add(QStringLiteral("Pozn"), QStringLiteral("řádek"));
    EXPECT_EQ(doc->SaveToString(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\" standalone=\"yes\"?>\r\n"
                             "<PodEvidence>\r\n"
                             "  <Podevidence_0 IdEvidence=\"12\" Nazev=\"Faktury &quot;A&quot; &amp; &lt;B&gt;\" Aktivni=\"-1\"/>\r\n"
                             "  <Pozn>řádek</Pozn>\r\n"
                             "</PodEvidence>\r\n"));
}

TEST(JclSimpleXMLMX, RoundTripKeepsElementsAttributesAndValues)
{
    auto doc = CreateSimpleXML();
    SimpleXmlElem &root = doc->Root();
    root.Name = QStringLiteral("Upzn");
    // Holds what a plain XML writer would lose: a reader normalises line breaks and tabs in an
    // attribute to blanks, `]]>` and the quotes clash with markup, U+0001 is a control character,
    // and the last character takes two UTF-16 units.
    root.Properties().Add(QStringLiteral("Text"), QStringLiteral("Řádek 1\r\nŘádek 2\tTab & <tag> \"q\" 'a' ]]> \x01 😀"));
    root.Properties().Add(QStringLiteral("Empty"), QString());
    root.Properties().Add(QStringLiteral("Ne"), false);
    SimpleXmlElem &child = root.Items().Add(QStringLiteral("Child"), QStringLiteral("  spaces kept  "));
    // The value holds the five characters `&amp;` themselves. Written without escaping the
    // ampersand, it would come back as a single `&`.
    child.Items().Add(QStringLiteral("Grand"), QStringLiteral("multi\r\nline\n&amp; literal"));
    child.Items().Add(QStringLiteral("Leaf"));
    root.Items().Add(QStringLiteral("Number"), -42);
    // A value of blanks alone must survive, although the blanks that indent child elements must
    // not turn into a value of their parent.
    root.Items().Add(QStringLiteral("Blank"), QStringLiteral("   "));

    const QString text = doc->SaveToString();
    TJclSimpleXMLMX back;
    back.LoadFromString(text);
    expectSameTree(back.Root(), doc->Root());
    EXPECT_EQ(back.Prolog().Encoding, QStringLiteral("utf-16"));
    EXPECT_TRUE(back.Prolog().Standalone);
    // Saving the loaded document again must give the same text. This also covers the prolog and
    // the layout, which the tree comparison does not look at.
    EXPECT_EQ(back.SaveToString(), text);
}

TEST(JclSimpleXMLMX, LoadsDocumentsWrittenByOtherTools)
{
    TJclSimpleXMLMX doc;
    // Gathers forms the class does not write itself in these tests: a byte order mark, comments
    // before and after the root, a DOCTYPE with an internal subset, single quotes, blanks around
    // `=`, CDATA and a processing instruction.
    doc.LoadFromString(QStringLiteral(
        "\xFEFF<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
        "<!-- nastavení -->\n<!DOCTYPE root [ <!ENTITY x \"y\"> ]>\n"
        "<root>\n\t<Evidence Nazev='Výroba' Aktivni=\"True\" Pocet = \"$1F\" />\n"
        "\t<Help><![CDATA[<b>tučně</b> & dál]]></Help>\n"
        "\t<Mixed>a<b/>c</Mixed><?pi ignored?>\n"
        "</root>\n<!-- end -->\n"));
    const SimpleXmlElem &root = doc.Root();
    EXPECT_EQ(root.Name, QStringLiteral("root"));
    // Evidence, Help and Mixed: the processing instruction adds no item.
    ASSERT_EQ(root.Items().Count(), 3);
    // Element and attribute names are looked up without regard to case, here EVIDENCE for Evidence
    // and below nazev for Nazev.
    const SimpleXmlElem *evidence = root.Items().ItemNamed(QStringLiteral("EVIDENCE"));
    ASSERT_NE(evidence, nullptr);
    EXPECT_EQ(evidence->Properties().Value(QStringLiteral("nazev")), QStringLiteral("Výroba"));
    EXPECT_TRUE(evidence->Properties().BoolValue(QStringLiteral("Aktivni")));
    // The `$` prefix marks a hexadecimal number: 1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(evidence->Properties().IntValue(QStringLiteral("Pocet")), 31);
    EXPECT_EQ(root.Items().Value(QStringLiteral("Help")), QStringLiteral("<b>tučně</b> & dál"));
    // Text on both sides of a child is joined into one value: "a" before `<b/>` and "c" after it
    // give "ac".
    EXPECT_EQ(root.Items().Value(QStringLiteral("Mixed")), QStringLiteral("ac"));
    // The line breaks and tabs between the children do not count as the root's value.
    EXPECT_EQ(root.Value, QString());
}

TEST(JclSimpleXMLMX, TypedValuesAndDefaults)
{
    TJclSimpleXMLMX doc;
    // Where a value should be read, the default passed below is mostly its opposite, so falling
    // back by mistake shows. "x" is neither boolean nor number and gives the default. 2147483648
    // is one more than a 32-bit int holds, so it gives the default 5 instead of wrapping. The
    // leading blank in " 7" is accepted.
    doc.LoadFromString(QStringLiteral("<r a=\"-1\" b=\"0\" c=\"1\" d=\"false\" e=\"x\" f=\"2147483648\" g=\" 7\"><n>-3</n></r>"));
    const SimpleXmlProps &p = doc.Root().Properties();
    EXPECT_TRUE(p.BoolValue(QStringLiteral("a")));
    EXPECT_FALSE(p.BoolValue(QStringLiteral("b"), true));
    EXPECT_TRUE(p.BoolValue(QStringLiteral("c")));
    EXPECT_FALSE(p.BoolValue(QStringLiteral("d"), true));
    EXPECT_TRUE(p.BoolValue(QStringLiteral("e"), true));
    EXPECT_TRUE(p.BoolValue(QStringLiteral("missing"), true));
    EXPECT_EQ(p.IntValue(QStringLiteral("e"), 21), 21);
    EXPECT_EQ(p.IntValue(QStringLiteral("f"), 5), 5);
    EXPECT_EQ(p.IntValue(QStringLiteral("g")), 7);
    EXPECT_EQ(p.IntValue(QStringLiteral("missing"), 21), 21);
    EXPECT_EQ(doc.Root().Items().IntValue(QStringLiteral("N")), -3);
}

// A NUL has no form in XML: refused when written rather than changed; other
// control characters come back as they were.
TEST(JclSimpleXMLMX, ControlCharactersRoundTripOrAreRefused)
{
    // Mixes a CR LF pair, a lone CR and a tab with the control characters 1 and 31. An XML reader
    // turns raw line breaks into LF, so these come back unchanged only if the writer gives them
    // another form.
    const QString kept = QStringLiteral("a") + QChar(1) + "\r\n\tb\rc" + QChar(31);
    // Both encodings are needed because the reader decodes numeric references by different rules
    // under each.
    for (const char *encoding : {"utf-16", "iso-8859-1"}) {
        TJclSimpleXMLMX doc;
        doc.Prolog().Encoding = QString::fromUtf8(encoding);
        doc.Root().Name = QStringLiteral("r");
        doc.Root().Properties().Add(QStringLiteral("v"), kept);
        doc.Root().Items().Add(QStringLiteral("e"), kept);
        TJclSimpleXMLMX back;
        back.LoadFromString(doc.SaveToString());
        EXPECT_EQ(back.Root().Properties().Value(QStringLiteral("v")), kept) << encoding;
        EXPECT_EQ(back.Root().Items().Value(QStringLiteral("e")), kept) << encoding;
    }
    TJclSimpleXMLMX doc;
    doc.Root().Name = QStringLiteral("r");
    doc.Root().Properties().Add(QStringLiteral("Heslo"), QStringLiteral("a") + QChar(0) + "b");
    // Caught by hand rather than with EXPECT_THROW, because the message must also name the
    // attribute that holds the NUL.
    try {
        doc.SaveToString();
        FAIL() << "a NUL was written";
    } catch (const ESimpleXmlError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Heslo"))) << e.message().toStdString();
    }
    // The bad attribute has to go first; otherwise it would raise the error and the element's
    // value would not be tested.
    doc.Root().Properties().Clear();
    doc.Root().Items().Add(QStringLiteral("e"), QString(QChar(0)));
    EXPECT_THROW(doc.SaveToString(), ESimpleXmlError);
}

// Nesting is limited both ways, with an error naming the limit instead of a stack overflow.
TEST(JclSimpleXMLMX, DeepNestingIsRefused)
{
    // A depth of 3 gives `<a><a><a></a></a></a>`: the root counts as the first level.
    const auto nested = [](int depth) {
        return QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth);
    };
    TJclSimpleXMLMX doc;
    doc.LoadFromString(nested(SimpleXmlMaxDepth));
    EXPECT_EQ(doc.Root().Items().Count(), 1);
    EXPECT_EQ(doc.SaveToString().count(QStringLiteral("<a>")), SimpleXmlMaxDepth - 1); // the deepest is <a/>
    // One level past the limit fixes the boundary itself; 100000 levels must end in the same error
    // and not exhaust the stack.
    for (int depth : {SimpleXmlMaxDepth + 1, 100000}) {
        try {
            doc.LoadFromString(nested(depth));
            FAIL() << depth;
        } catch (const ESimpleXmlError &e) {
            EXPECT_TRUE(e.message().contains(QString::number(SimpleXmlMaxDepth))) << e.message().toStdString();
        }
    }
    // Relies on the refused loads having left the tree of exactly the greatest depth in place. One
    // more child under its deepest element makes it a level too deep, so saving must refuse it as
    // loading does.
    SimpleXmlElem *e = &doc.Root();
    while (e->Items().Count() > 0) e = &e->Items().Item(0);
    e->Items().Add(QStringLiteral("b"));
    EXPECT_THROW(doc.SaveToString(), ESimpleXmlError);
}

TEST(JclSimpleXMLMX, MalformedTextIsRefusedAndLeavesTheDocument)
{
    TJclSimpleXMLMX doc;
    // A known document is loaded first, so that each refused text can be shown to leave it
    // untouched: parsing must finish before anything is replaced.
    doc.LoadFromString(QStringLiteral("<keep/>"));
    for (const QString &bad : {QStringLiteral("<a>"), QStringLiteral("<a></b>"), QStringLiteral("<a/><b/>"),
                               QStringLiteral("<a x=1/>"), QStringLiteral("<a x=\"1/>"), QStringLiteral("text"),
                               QStringLiteral("<a><!-- x</a>"), QStringLiteral("<a x/>")}) {
        EXPECT_THROW(doc.LoadFromString(bad), ESimpleXmlError) << bad.toStdString();
        EXPECT_EQ(doc.Root().Name, QStringLiteral("keep"));
    }
    // What was wrong, in Czech words, with its line.
    static const QRegularExpression anglicky(
        QStringLiteral("\\b(expected|unterminated|element|closes|after|name|tag|value|root|unexpected|nested)\\b"));
    const struct {
        const char *bad, *message;
    } messages[] = {
        {"<a>", "Neplatný dokument XML: prvek a není ukončen (řádek 1)"},
        {"<a>\n</b>", "Neplatný dokument XML: </b> ukončuje <a> (řádek 2)"},
        {"<a/><b/>", "Neplatný dokument XML: za kořenovým prvkem následuje další text (řádek 1)"},
        {"<a x=1/>", "Neplatný dokument XML: chybí hodnota v uvozovkách (řádek 1)"},
        {"<a x=\"1/>", "Neplatný dokument XML: neukončená hodnota atributu (řádek 1)"},
        {"text", "Neplatný dokument XML: chybí kořenový prvek (řádek 1)"},
        {"<a><!-- x</a>", "Neplatný dokument XML: neukončený komentář (řádek 1)"},
        {"<a x/>", "Neplatný dokument XML: za atributem x chybí \"=\" (řádek 1)"},
    };
    for (const auto &m : messages) {
        try {
            doc.LoadFromString(QString::fromUtf8(m.bad));
            // ADD_FAILURE lets the loop go on to the remaining messages, where FAIL would end the
            // test.
            ADD_FAILURE() << m.bad;
        } catch (const ESimpleXmlError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(m.message)) << m.bad;
            EXPECT_FALSE(anglicky.match(e.message()).hasMatch()) << e.message().toStdString();
        }
    }
    QTemporaryDir dir;
    // The folder exists but the file is not created, so opening it must fail. The message is
    // compared up to its colon; the reason that follows is left open.
    const QString missing = dir.filePath(QStringLiteral("ciselnik.xml"));
    try {
        doc.LoadFromFile(missing);
        ADD_FAILURE() << "a missing file was read";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Soubor \"%1\" nelze otevřít: ").arg(missing)))
            << e.message().toStdString();
    }
    EXPECT_EQ(doc.Root().Name, QStringLiteral("keep"));
    // Text of blanks alone is no error: it replaces the document with an empty one. The header is
    // gone too, so saving gives an empty string, unlike a new document from CreateSimpleXML, which
    // still writes its declaration.
    doc.LoadFromString(QStringLiteral("  \r\n"));
    EXPECT_TRUE(doc.Root().Name.isEmpty());
    EXPECT_FALSE(doc.Prolog().HasHeader);
    EXPECT_EQ(doc.SaveToString(), QString());

    // Names that would not read back are refused when writing.
    doc.Root().Name = QStringLiteral("Upzn");
    doc.Root().Properties().Add(QStringLiteral("Název firmy"), QStringLiteral("x"));
    EXPECT_THROW(doc.SaveToString(), ESimpleXmlError);
    doc.Root().Properties().Clear();
    // An unnamed root is refused once it has a child to write, while the empty document above was
    // saved without complaint.
    doc.Root().Name.clear();
    doc.Root().Items().Add(QStringLiteral("Child"));
    EXPECT_THROW(doc.SaveToString(), ESimpleXmlError);
}

TEST(JclSimpleXMLMX, EditingElementsAndAttributes)
{
    TJclSimpleXMLMX doc;
    SimpleXmlElem &root = doc.Root();
    root.Name = QStringLiteral("r");
    SimpleXmlElem &a = root.Items().Add(QStringLiteral("A"));
    root.Items().Add(QStringLiteral("B"));
    root.Items().Add(QStringLiteral("a"));
    EXPECT_EQ(a.Parent(), &root);
    // Both "A" and "a" match, and the first one added is returned. The comparison also shows that
    // `a` still refers to its element after two further Add calls.
    EXPECT_EQ(root.Items().ItemNamed(QStringLiteral("a")), &a);
    // Deleting by name removes both elements that match without regard to case, so just B is left.
    // The reference `a` must not be used from here on.
    root.Items().Delete(QStringLiteral("A"));
    ASSERT_EQ(root.Items().Count(), 1);
    EXPECT_EQ(root.Items().Item(0).Name, QStringLiteral("B"));
    root.Properties().Add(QStringLiteral("X"), 1);
    root.Properties().Add(QStringLiteral("Y"), 2);
    root.Properties().Delete(QStringLiteral("x"));
    EXPECT_EQ(root.Properties().Count(), 1);
    // Clear drops children and attributes but keeps the element's name.
    root.Clear();
    EXPECT_EQ(root.Items().Count() + root.Properties().Count(), 0);
    EXPECT_EQ(root.Name, QStringLiteral("r"));
}

TEST(JclSimpleXMLMX, FilesInUnicodeAndAnsi)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unicodeFile = dir.filePath(QStringLiteral("u.xml"));
    auto doc = CreateSimpleXML();
    doc->Root().Name = QStringLiteral("root");
    doc->Root().Items().Add(QStringLiteral("Text"), QStringLiteral("Žluťoučký kůň €"));
    doc->SaveToFile(unicodeFile);
    QFile f(unicodeFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The byte order mark FF FE, then `<?` as little-endian UTF-16. The length 6 is given because
    // the text holds zero bytes, at which a plain C string would end.
    EXPECT_TRUE(f.readAll().startsWith(QByteArray("\xFF\xFE<\0?\0", 6)));
    TJclSimpleXMLMX back;
    back.LoadFromFile(unicodeFile);
    expectSameTree(back.Root(), doc->Root());

    // A stored ANSI document: Windows-1250 bytes under an iso-8859-1 header.
    const QString ansiFile = dir.filePath(QStringLiteral("a.xml"));
    QFile a(ansiFile);
    ASSERT_TRUE(a.open(QIODevice::WriteOnly));
    // `&#154;` is byte 0x9A, š in Windows-1250, so the file mixes characters stored as bytes with
    // one stored as a reference.
    a.write(ToWin1250(QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><r n=\"Čeština &#154;\"/>")));
    // Closing flushes the buffered bytes; without it the load below could read a file that is not
    // yet complete.
    a.close();
    back.LoadFromFile(ansiFile);
    EXPECT_EQ(back.Root().Properties().Value(QStringLiteral("n")), QStringLiteral("Čeština š"));
    // The header read from the file still decides the encoding when saving, so the text goes back
    // as Windows-1250 bytes. The š that came in as a reference is now written as a plain byte.
    back.SaveToFile(ansiFile);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll().contains(ToWin1250(QStringLiteral("Čeština š"))));

    EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("missing.xml"))), EInOutError);
}
