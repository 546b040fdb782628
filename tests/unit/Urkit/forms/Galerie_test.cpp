// The picture gallery over the attachments list: it steps over documents
// that are no pictures, stays on the last picture at either end, and tells
// of a storage that no longer exists.

#include "AttachmentsFixture.h"

#include "Screenshot.h"
#include "uGalerie.h"
#include "uPripojeneDokFormUr.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>

using namespace attach;

namespace {
struct Gallery : AttachmentsDb {
    QString picture(const QString &path, Qt::GlobalColor color)
    {
        // Saving an image does not create missing folders, so the path is made first.
        QDir().mkpath(QFileInfo(path).path());
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // Adds one attachment to the list's data set. The type code is derived from the file name,
    // which is how pictures are told from other documents. For a local file cesta is the full
    // folder and the storage code stays empty; for a stored one cesta is relative to the folder of
    // that storage.
    static void addRow(TfPripojeneDokFormUr &list, const QString &nazevSouboru, int typUmisteni, const QString &cesta,
                       const QString &kodUloziste)
    {
        DataSet &md = list.mdPripojeneDok;
        md.Append();
        md.FieldByName(qs("NazevSouboru"))->SetAsString(nazevSouboru);
        md.FieldByName(qs("KodTyp"))->SetAsString(TPripojenyDokClass::KodTypSouboru(nazevSouboru));
        md.FieldByName(qs("TypUmisteni"))->SetAsInteger(typUmisteni);
        md.FieldByName(qs("Cesta"))->SetAsString(cesta);
        md.FieldByName(qs("KodUloziste"))->SetAsString(kodUloziste);
        md.Post();
    }
};
} // namespace

TEST_F(Gallery, StepsThroughPicturesOnly)
{
    // Only the storage ADR is registered; ZRUSENE, used by a row below, is deliberately absent.
    addStorage(qs("ADR"), folderStorage(storageDir.path()));
    const QString local = dir.filePath(qs("fotky"));
    picture(local + qs("/stridac.png"), Qt::darkGreen);
    picture(storageDir.filePath(qs("panely/strecha.png")), Qt::darkBlue);

    // The five rows alternate pictures with other documents and end with a PDF, so stepping
    // forward from the last picture has something to skip and nothing to find.
    TfPripojeneDokFormUr list(nullptr, dokumenty, pripojeni, 11);
    addRow(list, qs("stridac.png"), updLokal, local, QString());
    addRow(list, qs("smlouva.pdf"), updLokal, local, QString());
    addRow(list, qs("zruseno.png"), updUloziste, QString(), qs("ZRUSENE"));
    addRow(list, qs("strecha.png"), updUloziste, qs("panely"), qs("ADR"));
    addRow(list, qs("zaver.pdf"), updLokal, local, QString());
    DataSet &md = list.mdPripojeneDok;
    md.First();

    TfGalerie g(dokumenty, md, pripojeni);
    g.resize(520, 420);
    g.ZobrazAktualni();
    auto shown = [&] { return g.labNazevSouboru->text(); };
    EXPECT_EQ(shown(), qs("stridac.png"));
    EXPECT_TRUE(g.LErr->text().isEmpty()) << g.LErr->text().toStdString();
    EXPECT_FALSE(g.IObrazek->pixmap().isNull());

    // A picture that cannot be loaded is still a stop: its name is shown with the error, and the
    // previous image is cleared so that it is not taken for this one.
    g.btnDalsi->click(); // over the contract to the picture of a removed storage
    EXPECT_EQ(shown(), qs("zruseno.png"));
    EXPECT_EQ(g.LErr->text(), qs("Uložiště ZRUSENE neexistuje."));
    EXPECT_TRUE(g.IObrazek->pixmap().isNull());

    g.btnDalsi->click();
    EXPECT_EQ(shown(), qs("strecha.png"));
    EXPECT_TRUE(g.LErr->text().isEmpty()) << g.LErr->text().toStdString();
    // The colour proves that the image came from the storage file, as the local picture is green.
    EXPECT_EQ(g.IObrazek->pixmap().toImage().pixelColor(5, 5), QColor(Qt::darkBlue));

    // Past the last picture: the gallery and the cursor stay where they were.
    g.btnDalsi->click();
    EXPECT_EQ(shown(), qs("strecha.png"));
    EXPECT_EQ(md.FieldByName(qs("NazevSouboru"))->AsString(), qs("strecha.png"));

    // Two steps back pass the missing picture and skip the contract. The third finds no earlier
    // picture and leaves the cursor on the first.
    g.btnPredchozi->click();
    g.btnPredchozi->click();
    EXPECT_EQ(shown(), qs("stridac.png"));
    g.btnPredchozi->click();
    EXPECT_EQ(md.FieldByName(qs("NazevSouboru"))->AsString(), qs("stridac.png"));

    g.show();
    SaveScreenshot(g, "galerie");
}

TEST_F(Gallery, OpensFromTheListOnlyAmongPictures)
{
    TfPripojeneDokFormUr list(nullptr, dokumenty, pripojeni, 11);
    const QString local = dir.filePath(qs("fotky"));
    addRow(list, qs("smlouva.pdf"), updLokal, local, QString());
    // With no picture in the list the button only shows a message, which this prepared answer
    // closes.
    dialogs->push(ScriptedAnswer::Press(0));
    list.btnGalerie->click();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, qs("Mezi dokumenty není žádný obrázek."));

    picture(local + qs("/stridac.png"), Qt::red);
    addRow(list, qs("stridac.png"), updLokal, local, QString());
    // The cursor is put on the contract, so the gallery is opened from a row that is no picture.
    list.mdPripojeneDok.First();
    QString title;
    // The title is read while the gallery is open, and reject then ends it so that the click can
    // return.
    dialogs->push(ScriptedAnswer::Do([&](QDialog &d) {
        title = d.windowTitle();
        d.reject();
    }));
    list.btnGalerie->click();
    EXPECT_EQ(title, qs("Obrázky"));
}
