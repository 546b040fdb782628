/*
 * Edits the file name and the stretch flag of a TBitmapReport and previews the picture. A changed
 * name, whether typed, browsed or set by code, reaches RefreshPreview through textChanged; it
 * decodes the file into m_image and shows either the picture or the error label. LayoutPreview
 * then places the picture, and it alone runs when the check box changes, because the file need not
 * be read again. The preview and the file dialog take the name from BitmapReport, so quotes are
 * stripped in one place.
 */
#include "uInputBitmapFrame.h"

#include "AppUtilsMX.h"
#include "DialogService.h"
#include "EditButton.h"
#include "ReportPictureDecode.h"
#include "SignalGuard.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// The most pixels a side the preview keeps of a picture: a stamp or a logo
// has far fewer; a photo shows reduced, also where it is not stretched.
constexpr int kPreviewMost = 2048;

// Drops quotes anywhere in the text but keeps blanks: "logo.bmp" typed with its quotes becomes
// logo.bmp.
QString withoutQuotes(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char('"'));
    return s;
}
} // namespace

TfrmInputBitmapFrame::TfrmInputBitmapFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmInputBitmapFrame"));
    auto *layout = new QGridLayout(this);
    auto *caption = new QLabel(QStringLiteral("Soubor:"), this);
    FilenameEdit1 = new QLineEdit(this);
    FilenameEdit1->setObjectName(QStringLiteral("FilenameEdit1"));
    caption->setBuddy(FilenameEdit1);
    m_browse = std::make_unique<EditButton>(*FilenameEdit1, EditButtonStyle::Ellipsis);
    m_browse->OnClick = [this](bool) { Prochazet(); };
    chbStretChed = new QCheckBox(QStringLiteral("Přizpůsobit velikost"), this);
    chbStretChed->setObjectName(QStringLiteral("chbStretChed"));

    PanelObrazek = new QWidget(this);
    PanelObrazek->setObjectName(QStringLiteral("PanelObrazek"));
    PanelObrazek->setFixedSize(ScaleByDPI(240), ScaleByDPI(160));
    // The picture and the error label stand in no layout: LayoutPreview sets the picture's
    // geometry, and the panel of fixed size cuts off what sticks out.
    Image1 = new QLabel(PanelObrazek);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();
    Label1 = new QLabel(QStringLiteral("Chyba načtení obrázku"), PanelObrazek);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->adjustSize();
    Label1->hide();

    layout->addWidget(caption, 0, 0);
    layout->addWidget(FilenameEdit1, 0, 1);
    layout->addWidget(chbStretChed, 1, 1);
    layout->addWidget(PanelObrazek, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1);

    QObject::connect(FilenameEdit1, &QLineEdit::textChanged, this, Guarded([this] { RefreshPreview(); }));
    QObject::connect(chbStretChed, &QCheckBox::toggled, this, Guarded([this] { LayoutPreview(); }));
}

// Defined here because deleting m_browse needs the complete EditButton, which the header only
// declares. Members go before the child widgets, so the button is destroyed while its line edit
// still exists.
TfrmInputBitmapFrame::~TfrmInputBitmapFrame() = default;

TBitmapReport TfrmInputBitmapFrame::BitmapReport() const
{
    TBitmapReport b;
    b.FileName = withoutQuotes(FilenameEdit1->text());
    b.Stretched = chbStretChed->isChecked();
    return b;
}

void TfrmInputBitmapFrame::SetBitmapReport(const TBitmapReport &value)
{
    FilenameEdit1->setText(value.FileName);
    chbStretChed->setChecked(value.Stretched);
    // The setters signal only real changes, so this call places the preview also when neither
    // value differs. The same file name again does not reread the file.
    LayoutPreview();
}

void TfrmInputBitmapFrame::Prochazet()
{
    QFileDialog dialog(window(), QString(), QFileInfo(BitmapReport().FileName).absolutePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Obrázek (BMP, JPG, ICO) (*.bmp *.jpg *.ico)"), QStringLiteral("Všechny soubory (*)")});
    if (!BitmapReport().FileName.isEmpty())
        dialog.selectFile(BitmapReport().FileName);
    if (Dialogs().exec(dialog, {QStringLiteral("File"), dialog.windowTitle(), FilenameEdit1->text(), {}, 0})
        && !dialog.selectedFiles().isEmpty())
        FilenameEdit1->setText(dialog.selectedFiles().constFirst());
}

// Runs at each change of the text, so a half-typed name is normal here: first everything is
// cleared, then a name that is empty, missing or a folder ends with a blank box and no error.
void TfrmInputBitmapFrame::RefreshPreview()
{
    const QString fileName = BitmapReport().FileName;
    m_image = QImage();
    Image1->clear();
    Image1->hide();
    Label1->hide();
    Label1->setToolTip(QString());
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    // Read as a print reads it, so a picture the print refuses (damaged
    // data, one too big) shows the error here, its reason on the label's
    // tooltip; no more pixels than a preview of any size shows.
    QFile file(fileName);
    QString error;
    if (file.open(QIODevice::ReadOnly)) {
        ReportEncodedPicture picture(file.readAll());
        m_image = picture.within(QSize(kPreviewMost, kPreviewMost));
        error = picture.error();
    } else {
        error = file.errorString();
    }
    // A file that cannot be opened and one that cannot be decoded both leave the image null, so
    // one branch reports both with their own reason.
    if (m_image.isNull()) {
        Label1->setToolTip(error);
        Label1->show();
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(m_image));
    Image1->show();
    // A new picture may differ in size from the last one, so the label is placed anew.
    LayoutPreview();
}

void TfrmInputBitmapFrame::LayoutPreview()
{
    // Scaled to the box, or at the picture's own size (cut by the box).
    const bool stretched = chbStretChed->isChecked();
    // Scaling fills the label in both directions without keeping proportions, so a square picture
    // becomes as wide as the box.
    Image1->setScaledContents(stretched);
    // Without stretching the label takes the picture's size from the top left corner; of a picture
    // wider than the box only the left part shows.
    if (stretched || m_image.isNull())
        Image1->setGeometry(PanelObrazek->rect());
    else
        Image1->setGeometry(QRect(QPoint(0, 0), m_image.size()));
}
