// The picture reference: the settings frame that edits it and the picture
// of a template it fills (stretched to the frame or at its own size).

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
    Files()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(picture);
        QFile f(notPicture);
        f.open(QIODevice::WriteOnly);
        f.write("no picture");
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
                          Case{files.notPicture, false, true}, Case{QString(), false, false},
                          Case{files.dir.filePath(QStringLiteral("chybi.png")), false, false}}) {
        frame.FilenameEdit1->setText(c.text);
        EXPECT_EQ(frame.Image1->isVisible(), c.preview) << c.text.toStdString();
        EXPECT_EQ(frame.Label1->isVisible(), c.error) << c.text.toStdString();
    }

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
        ASSERT_TRUE(NactiBitmapReport(*report.findAs<ReportPicture>(QStringLiteral("Logo")),
                                      {files.picture, stretched}));
        PreparedReport out;
        ReportDataSources sources;
        ReportVariables variables;
        ::PrepareReport(report, sources, variables, {}, out);
        const PreparedItem &item = out.pages.at(0).items.at(0);
        ASSERT_EQ(item.kind, PreparedItemKind::Picture);
        EXPECT_EQ(item.rect.size(), stretched ? QSizeF(100, 100) : QSizeF(40, 20)) << stretched;
    }

    ReportTemplate report = ReportTemplate::fromXml(tpl);
    auto &logo = *report.findAs<ReportPicture>(QStringLiteral("Logo"));
    EXPECT_FALSE(NactiBitmapReport(logo, {files.dir.filePath(QStringLiteral("chybi.png")), true}));
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    EXPECT_FALSE(CanLoadBitmapReport(files.notPicture));
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text,
              qs("Chyba načtení obrázku.\n") + files.notPicture + qs("\n\nOpravte v nastavení tisku"));
    EXPECT_EQ(dialogs->requests()[0].icon, 16);
    EXPECT_TRUE(logo.image.isNull());
}
