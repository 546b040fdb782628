// A band's objects as they print, checked on the prepared pages: a table
// below objects that grew and were pushed down stands below them, a memo of
// auto width stops at the object beside it, a text's box holds at least a
// letter, and a text cut over many pages starts each part at its padding.

#include "ReportError.h"
#include "ReportPrintedWhole.h"
#include "ReportRichTextLayout.h"
#include "ReportTestSupport.h"
#include "TestPaths.h"

#include <QDir>

namespace {

class ReportBandLayoutTest : public ReportTestBase {
protected:
    // The message the print stops with, or an empty text.
    QString printError(const ReportTemplate &tpl)
    {
        try {
            prepare(tpl);
        } catch (const EReportError &e) {
            return e.message();
        }
        return QString();
    }
};

QString numbered(const char *prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(QString::fromUtf8(prefix)).arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Rich text of `count` paragraphs "Odstavec n".
QString richParagraphs(int count)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (int i = 1; i <= count; ++i)
        rtf += QStringLiteral("Odstavec %1\\par ").arg(i);
    return rtf + QLatin1Char('}');
}

double lowest(const PreparedPage &page, const QStringList &names)
{
    double bottom = 0;
    for (const PreparedItem &item : page.items)
        if (names.contains(item.name))
            bottom = std::max(bottom, item.rect.bottom());
    return bottom;
}

// Objects stacked above a table, each pushed down by what grew above it
// (a memo of auto width wrapped at the paper's edge, rich text, address
// blocks side by side as on an invoice): the table's header starts below
// the lowest of them, as far as designed, and nothing prints over anything.
TEST_F(ReportBandLayoutTest, ATableStandsBelowTheObjectsThatGrewAboveIt)
{
    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
        if (auto *t = dynamic_cast<ReportTable *>(&c)) {
            t->clear();
            for (int r = 0; r < 4; ++r) {
                t->addValue(r, QStringLiteral("Položka"), Variant(QStringLiteral("Dodávka %1").arg(r + 1)));
                t->addValue(r, QStringLiteral("Cena"), Variant(QStringLiteral("%1,00").arg((r + 1) * 100)));
            }
        }
    };
    hooks.richTextHeight = [](const QString &rtf, double width) { return ReportRichTextLayout(rtf, width).height(); };
    const QString address = QStringLiteral("Malá vodní elektrárna Pod Skalou s.r.o., Dlouhá 1234/56, 123 45 Horní Dolní, "
                                           "provozovna Mlýnská 7, 765 43 Dolní Horní");
    const struct {
        const char *name;
        const char *objects; // above the table
        double tableTop;     // as designed
        double gap;          // between the lowest object above and the table, as designed
        std::map<QString, QString> texts;
        QStringList above; // the objects the table stands below
    } cases[] = {
        {"auto width above a growing memo",
         R"(<memo name="mAuto" width="100" height="20" autoWidth="true" stretch="grow"/>
            <memo name="mPod" top="20" width="200" height="20" stretch="grow"/>)",
         40, 0,
         {{QStringLiteral("mAuto"), address}, {QStringLiteral("mPod"), numbered("Poznámka", 3)}},
         {QStringLiteral("mAuto"), QStringLiteral("mPod")}},
        {"rich text above a growing memo",
         R"(<richText name="rText" width="200" height="20" stretch="grow"/>
            <memo name="mPod" top="20" width="200" height="20" stretch="grow"/>)",
         45, 5,
         {{QStringLiteral("mPod"), numbered("Poznámka", 2)}},
         {QStringLiteral("rText"), QStringLiteral("mPod")}},
        {"invoice: address blocks above a note",
         R"(<memo name="mDodavatel" width="170" height="20" stretch="grow"/>
            <memo name="mOdberatel" left="190" width="170" height="20" stretch="grow"/>
            <memo name="mPozn" top="25" width="360" height="15" stretch="grow"/>)",
         45, 5,
         {{QStringLiteral("mDodavatel"), numbered("Dodavatel", 3)},
          {QStringLiteral("mOdberatel"), numbered("Odběratel", 5)},
          {QStringLiteral("mPozn"), numbered("Poznámka", 2)}},
         {QStringLiteral("mDodavatel"), QStringLiteral("mOdberatel"), QStringLiteral("mPozn")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QStringLiteral(R"(
          <masterData name="Data" height="%2" rowCount="1">%1
            <table name="Tab" top="%3" width="300" height="20" columnWidth="150"/>
          </masterData>
          <reportSummary name="Souhrn" height="20"><memo name="mKonec" width="100" height="20">Konec</memo></reportSummary>)")
                                                                 .arg(QString::fromUtf8(c.objects))
                                                                 .arg(c.tableTop + 20)
                                                                 .arg(c.tableTop)
                                                                 .toUtf8(),
                                                             "paperWidth=\"100\" paperHeight=\"200\""));
        for (const auto &[name, text] : c.texts)
            tpl.findAs<ReportMemo>(name)->setPlainText(text);
        if (auto *rich = tpl.findAs<ReportRichText>(QStringLiteral("rText")))
            rich->rtf = richParagraphs(4);
        const PreparedReport r = prepare(tpl);
        ASSERT_EQ(r.pageCount(), 1);
        const PreparedPage &page = r.pages[0];
        const PreparedItem *header = findItem(page, QStringLiteral("Tab"));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->text, QStringLiteral("Položka"));
        const double bottom = lowest(page, c.above);
        EXPECT_NEAR(header->rect.top(), bottom + c.gap, 0.01);
        ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {QStringLiteral("Dodávka 4"), QStringLiteral("Konec")},
                           c.texts);
    }
}

// A memo of auto width widens up to the nearest object to its right that
// stands beside it (a text, a line, a frame), wraps there and grows; an
// object above or below it, or within its designed width, stops nothing.
TEST_F(ReportBandLayoutTest, AutoWidthStopsAtTheObjectBesideIt)
{
    const QString address = QStringLiteral("Malá vodní elektrárna Pod Skalou s.r.o., Dlouhá 1234/56, 123 45 Horní Dolní");
    const double printable = 100 * 96 / 25.4;
    const struct {
        const char *name;
        const char *beside; // objects around mAdresa, which stands at left 20, top 20, 100 wide
        double right;       // where mAdresa ends
    } cases[] = {
        {"a memo", R"(<memo name="mVedle" left="200" top="25" width="150" height="20">Vedle</memo>)", 200},
        {"the nearest of two", R"(<memo name="mVedle" left="250" top="20" width="100" height="20">Vedle</memo>
                                  <line name="lSvisla" left="230" top="15" width="0" height="30"/>)", 230},
        {"a frame reaching down", R"(<rect name="rRam" left="180" width="40" height="40" stretch="max"/>)", 180},
        {"one above it", R"(<memo name="mVedle" left="200" width="150" height="20">Vedle</memo>)", printable},
        {"one below it", R"(<memo name="mVedle" left="200" top="40" width="150" height="20">Vedle</memo>)", printable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportTemplate tpl = ReportTemplate::fromXml(pageXml(QStringLiteral(R"(
          <masterData name="Data" height="40" rowCount="1">
            <memo name="mAdresa" left="20" top="20" width="100" height="20" autoWidth="true" stretch="grow"/>%1
          </masterData>
          <reportSummary name="Souhrn" height="20"><memo name="mKonec" width="100" height="20">Konec</memo></reportSummary>)")
                                                                 .arg(QString::fromUtf8(c.beside))
                                                                 .toUtf8(),
                                                             "paperWidth=\"100\" paperHeight=\"100\""));
        tpl.findAs<ReportMemo>(QStringLiteral("mAdresa"))->setPlainText(address);
        const PreparedReport r = prepare(tpl);
        const PreparedItem *item = findItem(r.pages.at(0), QStringLiteral("mAdresa"));
        ASSERT_TRUE(item);
        EXPECT_NEAR(item->rect.right(), c.right, 0.01);
        EXPECT_GT(item->rect.height(), 20) << "wrapped";
        ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {QStringLiteral("Konec")},
                           {{QStringLiteral("mAdresa"), address}});
    }

    // Short, it is as wide as its text; of fixed height, stopped beside an
    // object where its wrapped text would be cut, the print stops naming both.
    ReportTemplate tpl = ReportTemplate::fromXml(pageXml(R"(
      <masterData name="Data" height="20" rowCount="1">
        <memo name="mAdresa" width="20" height="20" autoWidth="true"/>
        <memo name="mVedle" left="150" width="150" height="20">Vedle</memo>
      </masterData>)"));
    auto *memo = tpl.findAs<ReportMemo>(QStringLiteral("mAdresa"));
    memo->setPlainText(QStringLiteral("Brno"));
    const PreparedReport shortText = prepare(tpl);
    const PreparedItem *item = findItem(shortText.pages.at(0), QStringLiteral("mAdresa"));
    ASSERT_TRUE(item);
    EXPECT_LT(item->rect.right(), 50);
    memo->setPlainText(address);
    EXPECT_TRUE(printError(tpl).startsWith(QStringLiteral("Chyba v objektu \"mAdresa\": text s automatickou šířkou sahá "
                                                          "až k objektu \"mVedle\" vedle něj, zalomený je vysoký")))
        << printError(tpl).toStdString();
}

// A text's box holds at least one letter: narrower (but more than 0) it is
// refused when the template loads, or when a program makes it so as it
// prints, naming the object; one that holds a letter but not its paddings
// prints its letters whole, the paddings giving way. The shipped templates
// all load.
TEST_F(ReportBandLayoutTest, ATextBoxHoldsOneLetter)
{
    const QString table = QStringLiteral(R"(<masterData name="Data" height="20" rowCount="1">
        <table name="tTab" width="300" height="20" columnWidth="%1"/></masterData>)");
    const struct {
        QString bands;
        const char *message;
    } refused[] = {
        {QStringLiteral(R"(<masterData name="Data" height="20" rowCount="1"><memo name="mJmeno" width="0.01" height="20">Jméno</memo></masterData>)"),
         R"(Objekt "mJmeno" v pásu "Data": width="0.01" musí být aspoň 7,42 (do užšího textu se nevejde ani jedno písmeno))"},
        {QStringLiteral(R"(<masterData name="Data" height="20" rowCount="1"><memo name="mJmeno" width="3" height="20" dataSet="Lide" dataField="Nazev"/></masterData>)"),
         R"(Objekt "mJmeno" v pásu "Data": width="3" musí být aspoň 7,42 (do užšího textu se nevejde ani jedno písmeno))"},
        {QStringLiteral(R"(<pageFooter name="Pata" height="20"><memo name="mStrana" width="3" height="20" fontSize="8">[Page]</memo></pageFooter>)"),
         R"(Objekt "mStrana" v pásu "Pata": width="3" musí být aspoň 5,93 (do užšího textu se nevejde ani jedno písmeno))"},
        {QStringLiteral(R"(<masterData name="Data" height="20" rowCount="1"><richText name="rText" width="3" height="20">{\rtf1 Text}</richText></masterData>)"),
         R"(Objekt "rText" v pásu "Data": width="3" musí být aspoň 7,42 (do užšího textu se nevejde ani jedno písmeno))"},
        {table.arg(3), R"(Objekt "tTab" v pásu "Data": columnWidth="3" musí být aspoň 7,42 (do užšího sloupce se nevejde ani jedno písmeno))"},
    };
    for (const auto &c : refused) {
        try {
            ReportTemplate::fromXml(pageXml(c.bands.toUtf8()));
            ADD_FAILURE() << "loaded: " << c.bands.toStdString();
        } catch (const EReportError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Šablona sestavy: ") + QString::fromUtf8(c.message));
        }
    }

    // Narrower than its paddings: the letters print whole inside the box;
    // an empty one (a coloured stripe) shows nothing and loads.
    addPeople(3);
    const ReportTemplate narrow = ReportTemplate::fromXml(pageXml(R"(
      <masterData name="Data" dataSet="Lide" height="20">
        <memo name="mId" width="9" height="20" stretch="grow" frame="all">[Lide."Id"]</memo>
        <memo name="mPruh" left="20" width="3" height="20" fill="#ff0000"/>
        <table name="tTab" left="40" width="40" height="20" columnWidth="9"/>
      </masterData>)"));
    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
        if (auto *t = dynamic_cast<ReportTable *>(&c)) {
            t->clear();
            for (int r = 0; r < 3; ++r)
                t->addValue(r, QStringLiteral("7"), Variant(r + 1));
        }
    };
    const PreparedReport r = prepare(narrow);
    const PreparedItem *id = findItem(r.pages.at(0), QStringLiteral("mId"));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->text, QStringLiteral("1"));
    EXPECT_NEAR(id->rect.height(), 20, 0.01) << "one line";
    ExpectPrintedWhole(r, narrow.pages.front()->printableRect(), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});

    // Made narrower as it prints: stopped naming the object.
    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
        if (c.name == QLatin1StringView("mId"))
            static_cast<ReportMemo &>(c).width = 3;
        if (auto *t = dynamic_cast<ReportTable *>(&c)) {
            t->clear();
            t->addValue(0, QStringLiteral("7"), Variant(1));
            t->onColumnWidth = [](ReportTable &, int, double &width) { width = 3; };
        }
    };
    EXPECT_EQ(printError(narrow), QStringLiteral("Chyba v objektu \"mId\": width=\"3\" musí být aspoň 7,42 (do užšího textu "
                                                 "se nevejde ani jedno písmeno)"));
    narrow.findAs<ReportMemo>(QStringLiteral("mId"))->visible = false;
    EXPECT_EQ(printError(narrow), QStringLiteral("Objekt \"tTab\": columnWidth=\"3\" musí být aspoň 8,14 (do užšího sloupce "
                                                 "se nevejde ani jedno písmeno)"));
    hooks.beforePrint = nullptr;

    const QStringList shipped = QDir(TestResourcesDir() + QStringLiteral("/sestavy")).entryList({QStringLiteral("*.fr3")});
    EXPECT_FALSE(shipped.isEmpty());
    for (const QString &name : shipped) {
        QFile file(TestResourcesDir() + QStringLiteral("/sestavy/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_NO_THROW(ReportTemplate::fromXml(file.readAll())) << name.toStdString();
    }
}

// A text cut over many pages beside another whose lines never end at the
// same height (two fonts): each part starts its first line at its top
// padding, never lower, and its last line ends in its box, whatever the
// padding, spacing and alignment and wherever the pages end.
TEST_F(ReportBandLayoutTest, ATextCutOverPagesStartsEachPartAtItsPadding)
{
    addPeople(2);
    const QString note = numbered("Poznámka", 60), beside = numbered("Vedle", 45);
    const struct {
        const char *vAlign;
        int paddingY, lineSpacing;
    } styles[] = {{"top", 1, 2}, {"top", 0, 0}, {"top", 6, 5}, {"center", 1, 2}, {"bottom", 4, 3}};
    for (const auto &st : styles)
        for (int header = 20; header < 40; header += 6) {
            SCOPED_TRACE(std::string(st.vAlign) + " padding " + std::to_string(st.paddingY) + " spacing "
                         + std::to_string(st.lineSpacing) + " header " + std::to_string(header));
            ReportTemplate tpl = ReportTemplate::fromXml(QStringLiteral(R"(<report name="Pata"><page name="Page1" paperWidth="105" paperHeight="100">
              <pageHeader name="Hlavicka" height="%1"><memo name="mHlavicka" width="200" height="20">Hlavička</memo></pageHeader>
              <masterData name="Data" dataSet="Lide" height="20"><memo name="mJmeno" width="200" height="20">[Lide."Nazev"]</memo>
                <footer name="Pata" height="20">
                  <memo name="mPozn" width="150" height="40" stretch="grow" frame="all" vAlign="%2" paddingY="%3" lineSpacing="%4"/>
                  <memo name="mVedle" left="160" width="150" height="20" stretch="grow" fontSize="13" vAlign="%2" paddingY="%3"/>
                </footer>
              </masterData>
              <pageFooter name="Paticka" height="20"><memo name="mStrana" width="200" height="20">Strana [Page]</memo></pageFooter>
            </page></report>)")
                                                             .arg(header)
                                                             .arg(QString::fromLatin1(st.vAlign))
                                                             .arg(st.paddingY)
                                                             .arg(st.lineSpacing)
                                                             .toUtf8());
            tpl.findAs<ReportMemo>(QStringLiteral("mPozn"))->setPlainText(note);
            tpl.findAs<ReportMemo>(QStringLiteral("mVedle"))->setPlainText(beside);
            const PreparedReport r = prepare(tpl);
            EXPECT_GE(r.pageCount(), 4);
            ExpectPrintedWhole(r, tpl.pages.front()->printableRect(), {},
                               {{QStringLiteral("mPozn"), note}, {QStringLiteral("mVedle"), beside}});
            int parts = 0;
            for (const PreparedPage &page : r.pages)
                for (const PreparedItem &item : page.items)
                    if (item.name == QLatin1StringView("mPozn") || item.name == QLatin1StringView("mVedle")) {
                        ++parts;
                        EXPECT_LE(item.style->paddingY, st.paddingY + 0.01) << DescribePreparedItem(item).toStdString();
                    }
            EXPECT_GE(parts, 8);
        }
}

} // namespace
