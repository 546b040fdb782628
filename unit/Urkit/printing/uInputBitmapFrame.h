#pragma once
// The frame in which settings pages edit a picture for reports (a logo, a
// stamp): the file, with a browse button, and whether the picture is scaled
// to its frame, with a preview of the picture as it will print: scaled to
// the preview box, or at its own size. A file that is no picture a print
// prints (read as the report engine reads it: also damaged data, or a
// picture too big) shows "Chyba načtení obrázku" instead of the preview,
// with the reason on its tooltip; an empty or missing file shows neither.

#include "uTiskMX.h"

#include <QFrame>
#include <QImage>
#include <memory>

class EditButton;
class QCheckBox;
class QLabel;
class QLineEdit;

class TfrmInputBitmapFrame : public QFrame {
public:
    explicit TfrmInputBitmapFrame(QWidget *parent = nullptr);
    ~TfrmInputBitmapFrame() override;

    // The file without any double-quote character (a name pasted in quotes
    // works) and the check box.
    TBitmapReport BitmapReport() const;
    void SetBitmapReport(const TBitmapReport &value);

    QLineEdit *FilenameEdit1 = nullptr;
    QCheckBox *chbStretChed = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    // The box the preview stands in.
    QWidget *PanelObrazek = nullptr;

    // The browse button's file dialog, through the dialog service.
    void Prochazet();

private:
    void RefreshPreview();
    void LayoutPreview();

    std::unique_ptr<EditButton> m_browse;
    QImage m_image;
};
