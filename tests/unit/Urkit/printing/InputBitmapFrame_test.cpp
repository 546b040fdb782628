// The picture reference: the settings frame that edits it and the picture
// of a template it fills (stretched to the frame or at its own size).

#include "PictureDecodeCount.h"
#include "ReportTestSupport.h"
#include "Screenshot.h"
#include "ScriptedDialogService.h"
#include "uInputBitmapFrame.h"
#include "uPrintUr.h"
#include "QtTestText.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

struct Files {
    QTemporaryDir dir;
    QString picture = dir.filePath(qs("razítko.png"));
    QString notPicture = dir.filePath(QStringLiteral("text.png"));
    // A scanned stamp cut to 40 %: Qt's reader reads it, its lower part grey.
    QString cutJpeg = dir.filePath(qs("razítko-oříznuté.jpg"));
    Files()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(picture);
        QFile f(notPicture);
        f.open(QIODevice::WriteOnly);
        f.write("no picture");
        QImage scan(220, 55, QImage::Format_RGB32);
        for (int y = 0; y < scan.height(); ++y)
            for (int x = 0; x < scan.width(); ++x)
                scan.setPixel(x, y, qRgb(x, (x * y) % 256, 255 - y));
        const QString whole = dir.filePath(QStringLiteral("whole.jpg"));
        scan.save(whole, "JPEG", 90);
        QFile in(whole), cut(cutJpeg);
        in.open(QIODevice::ReadOnly);
        const QByteArray bytes = in.readAll();
        cut.open(QIODevice::WriteOnly);
        cut.write(bytes.left(bytes.size() * 4 / 10));
    }
};

} // namespace

TEST(InputBitmapFrame, PreviewErrorAndQuotes)
{
    Files files;
    TfrmInputBitmapFrame frame;
    frame.resize(420, 260);
    frame.show();
    struct Case {
        QString text;
        bool preview;
        bool error;
    };
    for (const Case &c : {Case{QLatin1Char('"') + files.picture + QLatin1Char('"'), true, false},
                          Case{files.notPicture, false, true}, Case{files.cutJpeg, false, true},
                          Case{QString(), false, false}, Case{files.dir.filePath(QStringLiteral("chybi.png")), false, false}}) {
        frame.FilenameEdit1->setText(c.text);
        EXPECT_EQ(frame.Image1->isVisible(), c.preview) << c.text.toStdString();
        EXPECT_EQ(frame.Label1->isVisible(), c.error) << c.text.toStdString();
    }
    // The reason a print refuses the picture, on the label.
    frame.FilenameEdit1->setText(files.cutJpeg);
    EXPECT_EQ(frame.Label1->text(), qs("Chyba načtení obrázku"));
    EXPECT_EQ(frame.Label1->toolTip(), qs("obrázek ve formátu JPEG je poškozený"));
    SaveScreenshot(frame, "InputBitmapFrameCutStamp");

    frame.SetBitmapReport({QLatin1Char('"') + files.picture + QLatin1Char('"'), false});
    EXPECT_EQ(frame.BitmapReport().FileName, files.picture);
    EXPECT_FALSE(frame.BitmapReport().Stretched);
    EXPECT_FALSE(frame.Image1->hasScaledContents());
    EXPECT_EQ(frame.Image1->size(), QSize(40, 20));
    frame.chbStretChed->click();
    EXPECT_TRUE(frame.Image1->hasScaledContents());
    EXPECT_EQ(frame.Image1->size(), frame.PanelObrazek->size());
    EXPECT_TRUE(frame.BitmapReport().Stretched);
    SaveScreenshot(frame, "InputBitmapFrame");
}

// Stretched, the picture fills its object; otherwise the object takes the
// picture's size. A file that is no picture is refused with a message.
TEST(InputBitmapFrame, ReportPictureStretchAndAutoSize)
{
    Files files;
    const QByteArray tpl =
        pageXml("<reportTitle name=\"RT\" height=\"200\"><picture name=\"Logo\" left=\"0\" top=\"0\" width=\"100\" "
                "height=\"100\"/></reportTitle>");
    for (const bool stretched : {true, false}) {
        ReportTemplate report = ReportTemplate::fromXml(tpl);
        const PictureDecodeCount decodes;
        ASSERT_TRUE(NactiBitmapReport(report, *report.findAs<ReportPicture>(QStringLiteral("Logo")),
                                      {files.picture, stretched}));
        PreparedReport out;
        ReportDataSources sources;
        ReportVariables variables;
        ::PrepareReport(report, sources, variables, {}, out);
        // Checked and kept in one reading, and printed from what was kept.
        if (PictureDecodeCount::counting()) {
            EXPECT_EQ(decodes.of({40, 20}), 1);
        }
        const PreparedItem &item = out.pages.at(0).items.at(0);
        ASSERT_EQ(item.kind, PreparedItemKind::Picture);
        EXPECT_EQ(item.rect.size(), stretched ? QSizeF(100, 100) : QSizeF(40, 20)) << stretched;
    }

    ReportTemplate report = ReportTemplate::fromXml(tpl);
    auto &logo = *report.findAs<ReportPicture>(QStringLiteral("Logo"));
    EXPECT_FALSE(NactiBitmapReport(report, logo, {files.dir.filePath(QStringLiteral("chybi.png")), true}));
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_FALSE(CanLoadBitmapReport(files.notPicture));
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text,
              qs("Chyba načtení obrázku.\n") + files.notPicture + qs("\n\nOpravte v nastavení tisku"));
    EXPECT_EQ(dialogs->requests()[0].icon, 16);
    EXPECT_TRUE(logo.image.isNull());

    // A stamp cut short is refused as a print reads it, told alike, and
    // leaves the picture as it was.
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_FALSE(CanLoadBitmapReport(files.cutJpeg));
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_TRUE(NactiBitmapReport(report, logo, {files.cutJpeg, true}));
    ASSERT_EQ(dialogs->requests().size(), 3);
    for (int i : {1, 2})
        EXPECT_EQ(dialogs->requests()[i].text,
                  qs("Chyba načtení obrázku.\n") + files.cutJpeg + qs("\n\nOpravte v nastavení tisku"));
    EXPECT_TRUE(logo.image.isNull());
}
