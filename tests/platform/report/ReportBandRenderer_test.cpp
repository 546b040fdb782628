// One band rendered on its own, without a page: objects that grow push the
// objects below them down and the band reports its new height; the
// before-print hook changes or hides what prints; a picture taller than a
// page shrinks and takes its band with it.

#include "ReportBandRenderer.h"
#include "ReportError.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

// A print with no data: no fields, no variables, page 1.
class BareHost : public ReportRenderHost {
public:
    double room = 0;

    int resolveField(const QString &dataSet, const QString &) override
    {
        throw EReportError(QStringLiteral("Neznámá datová sada \"%1\"").arg(dataSet));
    }
    bool resolveVariable(const QString &, Variant &) override { return false; }
    int registerAggregate(ReportAggregateKind, std::shared_ptr<const ReportExpr>, const QString &, int) override
    {
        throw EReportError(QStringLiteral("bez agregací"));
    }
    Variant fieldValue(int) override { return Variant(); }
    QString fieldText(int) override { return QString(); }
    Variant systemValue(ReportSystemValue) override { return Variant(1); }
    Variant aggregateValue(int) override { return Variant(); }
    int currentRow(const QString &) const override { return -1; }
    int page() const override { return 1; }
    bool isBinaryField(int) const override { return false; }
    double flowWidth() const override { return 400; }
    double pictureRoom() const override { return room; }
};

template <class T>
T *placeObject(ReportBand &band, const char *name, double left, double top, double width, double height)
{
    auto object = std::make_unique<T>();
    object->name = QString::fromLatin1(name);
    object->left = left;
    object->top = top;
    object->width = width;
    object->height = height;
    return band.add(std::move(object));
}

const PreparedItem &itemNamed(const ReportSlice &slice, const char *name)
{
    for (const PreparedItem &item : slice.items)
        if (item.name == QLatin1String(name))
            return item;
    throw std::runtime_error(std::string("no item ") + name);
}

class ReportBandRendererTest : public ::testing::Test {
protected:
    BareHost host;
    ReportHooks hooks;
    ReportBand band{ReportBandType::MasterData};

    void SetUp() override
    {
        band.name = QStringLiteral("Data");
        band.height = 30;
    }
    ReportBandOutput render()
    {
        ReportBandRenderer renderer(host, hooks);
        renderer.compile(band);
        return renderer.render(band);
    }
};

// A memo of several lines grows; below it an object that always shifts moves
// down by as much, one that shifts only when overlapped stays where nothing
// above it grew, one that never shifts stays; a frame stretched to the band
// reaches the band's new bottom, which is the bottom of what moved.
TEST_F(ReportBandRendererTest, GrowingObjectPushesObjectsBelowAndTheBandGrows)
{
    auto *grow = placeObject<ReportMemo>(band, "Grow", 0, 0, 40, 20);
    grow->text = QStringLiteral("jedno dvě tři čtyři pět šest sedm osm devět deset");
    grow->stretch = ReportStretch::Grow;
    placeObject<ReportMemo>(band, "Below", 0, 25, 40, 5)->shift = ReportShift::Always;
    placeObject<ReportMemo>(band, "Beside", 100, 25, 40, 5)->shift = ReportShift::WhenOverlapped;
    placeObject<ReportMemo>(band, "Fixed", 50, 25, 40, 5)->shift = ReportShift::Never;
    placeObject<ReportShape>(band, "Frame", 150, 0, 40, 30)->stretch = ReportStretch::Max;
    ASSERT_TRUE(ReportBandRenderer::mayGrow(band));

    const ReportBandOutput out = render();
    ASSERT_TRUE(out.printed);
    ASSERT_EQ(out.slices.size(), 1u);
    const ReportSlice &slice = out.slices.front();
    const double grown = itemNamed(slice, "Grow").rect.height() - 20;
    ASSERT_GT(grown, 10) << "the text takes several lines";
    EXPECT_DOUBLE_EQ(itemNamed(slice, "Below").rect.top(), 25 + grown);
    EXPECT_DOUBLE_EQ(itemNamed(slice, "Beside").rect.top(), 25);
    EXPECT_DOUBLE_EQ(itemNamed(slice, "Fixed").rect.top(), 25);
    EXPECT_DOUBLE_EQ(slice.height, 30 + grown);
    EXPECT_DOUBLE_EQ(out.height(), slice.height);
    EXPECT_DOUBLE_EQ(itemNamed(slice, "Frame").rect.bottom(), slice.height);
}

// The hook changes a memo's text for this print (compiled as it prints,
// the template keeps its own), hides the band, or gives it a height it
// cannot have, which names the band.
TEST_F(ReportBandRendererTest, BeforePrintHookChangesHidesOrBreaksTheBand)
{
    auto *memo = placeObject<ReportMemo>(band, "frxText", 0, 0, 40, 20);
    memo->text = QStringLiteral("pevný");

    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &state) {
        if (c.name == QLatin1String("frxText"))
            static_cast<ReportMemo &>(c).text = QStringLiteral("Strana [Page]/[%1]").arg(state.page() + 1);
    };
    ReportBandOutput out = render();
    ASSERT_EQ(out.slices.size(), 1u);
    EXPECT_EQ(itemNamed(out.slices.front(), "frxText").text, QStringLiteral("Strana 1/2"));
    EXPECT_EQ(memo->text, QStringLiteral("pevný"));

    hooks.beforePrint = [](ReportComponent &c, const ReportPrintState &) {
        if (c.kind() == ReportComponentKind::Band)
            c.visible = false;
    };
    out = render();
    EXPECT_FALSE(out.printed);
    EXPECT_TRUE(out.slices.empty());

    for (double height : {-1.0, std::numeric_limits<double>::quiet_NaN(), ReportMaxBandHeight}) {
        hooks.beforePrint = [height](ReportComponent &c, const ReportPrintState &) {
            if (c.kind() == ReportComponentKind::Band)
                static_cast<ReportBand &>(c).height = height;
        };
        try {
            render();
            ADD_FAILURE() << "height " << height << " printed";
        } catch (const EReportError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Chyba v objektu \"Data\": Výška pásu")))
                << e.message().toStdString();
        }
    }
}

// A picture taller than the room an empty page gives is scaled down to it,
// keeping its proportions, and its band shrinks by as much; where bands
// print at a fixed place (no room) nothing is scaled.
TEST_F(ReportBandRendererTest, PictureTallerThanThePageShrinksWithItsBand)
{
    band.height = 310; // 10 below the picture
    auto *picture = placeObject<ReportPicture>(band, "Obrazek", 0, 0, 100, 300);
    picture->image = QImage(10, 30, QImage::Format_RGB32);

    struct Case {
        double room;
        QSizeF picture;
        double bandHeight;
    };
    for (const Case &c : {Case{150, QSizeF(50, 150), 160}, Case{0, QSizeF(100, 300), 310}}) {
        SCOPED_TRACE(c.room);
        host.room = c.room;
        const ReportBandOutput out = render();
        ASSERT_EQ(out.slices.size(), 1u);
        EXPECT_EQ(itemNamed(out.slices.front(), "Obrazek").rect.size(), c.picture);
        EXPECT_DOUBLE_EQ(out.slices.front().height, c.bandHeight);
    }
}

} // namespace
