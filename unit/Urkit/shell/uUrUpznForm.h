#pragma once
// The floating notification window: the notification of the current record
// of a list, shown borderless and topmost without taking the focus, anchored
// by its bottom-right corner. The main window creates the one instance
// (UrUpznForm()); the lists show and hide it. Its size follows the text, or
// is fixed by the settings; a long text is cut with "Více..." and the
// maximize button shows it whole.

#include "Colors.h"
#include "UpznIkonyOdkazy.h"
#include "uUrPripojeni.h"
#include "uUrUpzn.h"

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QList>
#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TZaznamClass;

// What the window shows.
struct TUpznFormParam {
    QString Text;
    TVelikostOkna VelikostOkna;
    TColor BckColor = 0x00E7A67B; // RGB(123, 166, 231)
    TColor FontColor = clBlack;
    bool Bold = false;
    QString Attachment;     // a file path or an address
    QString AttachmentName; // shown instead of the attachment when set
    QString KodIkona;
};

// Defaults, then the text, the size given and the notification's appearance, link and icon.
void NasToUpznFormParam(TUpznFormParam &param, const TUpznNas &nas, const TVelikostOkna &velikost);

// The placement of the window's parts for a text, as plain numbers.
struct TUpznLayoutVstup {
    TVelikostOkna VelikostOkna; // of the parameters (maximizing makes it fixed)
    bool Image = false;
    bool Attachment = false;
    bool Maximized = false;
    bool Modal = false;
    int AttachmentHeight = 13;
    int ViceHeight = 13;
    int OkHeight = 25;
    int LineHeight = 13;
    // The height the text needs at a width.
    std::function<int(int width)> TextHeight;
};
struct TUpznLayout {
    QRect Image, Label, Vice, Attachment, Ok;
    bool ViceVisible = false; // with the maximize button
    int TextHeight = 0;
    QSize Size; // the window's
};
TUpznLayout UpznLayout(const TUpznLayoutVstup &in);

class TfUrUpznForm : public QWidget {
public:
    explicit TfUrUpznForm(QWidget *owner = nullptr, bool modal = false);
    ~TfUrUpznForm() override;

    // Places the window: centred on the owner when modal; otherwise at the
    // bottom-right corner of the anchor, or of the corner stored in the INI
    // unless Shift is held.
    void Init();

    void SetUpznFormParam(const TUpznFormParam &param);
    const TUpznFormParam &UpznFormParam() const { return FUpznFormParam; }
    void SetOwnerFormPosition(const QRect &anchor) { FOwnerFormPosition = anchor; }
    void SetIniFile(const QString &fileName) { FIniFile = fileName; }
    // The record the notification belongs to ("Upravit text" edits it) and its database.
    void SetZaznam(const QString &zaznamClass, int idZaznamu);
    void SetPripojeni(const TPripojeni &pripojeni) { FPripojeni = pripojeni; }
    // "Upravit text": the record's notification in the editor; after OK it is
    // stored with the record and the window shows it anew. The class's edit
    // right is checked first.
    void UpravitText();
    bool Showing() const { return isVisible(); }
    bool UpznDocasneUzavren() const { return FUpznDocasneUzavren; }
    bool Maximized() const { return FMaximized; }
    const TUpznLayout &Layout() const { return FLayout; }

    // Shows the window without activating it, grown up and left from its corner.
    void ShowNoActivate();
    // Maximize button and "Více...": the whole text.
    void Maximize();
    // The close button: closed until shown explicitly again.
    void ZavritUzivatelem();

    // Whether a notification with these show settings is shown; none here.
    virtual bool ZobrazitUpozorneni(const TZobrazitUpozorneni &settings) const;
    // A record's notification (its "Upzn" text) for the record class: whether
    // it is shown (the individual show settings when the notification has
    // them, else the class's central ones) and what the window then shows,
    // in the class's central window size.
    void UpznFormParamLoadFromXml(const QString &xml, const TZaznamClass &zaznamClass, bool &show,
                                  TUpznFormParam &param) const;
    // Runs after every show.
    std::function<void()> OnShow;

    // --- Controls ---
    QToolButton *tbClose;
    QToolButton *tbMaximize;
    QToolButton *tbDropDown;
    QMenu *PopupMenu1;
    QAction *MenuItemUpravitText;
    QPushButton *BtnCloseModalForm;
    QLabel *Image;
    QLabel *LinkLabel;
    QLabel *LinkLabelAttachment;
    QLabel *LabelZobrazitVice;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void applyParam();
    void layoutAndSize();

    TUpznFormParam FUpznFormParam;
    QString FZaznamClass;
    int FIdZaznamu = 0;
    TPripojeni FPripojeni;
    QRect FOwnerFormPosition;
    QString FIniFile;
    bool FShowModal = false;
    bool FMaximized = false;
    bool FUpznDocasneUzavren = false;
    // The corner the window grows from.
    QPoint FCorner;
    TUpznLayout FLayout;
};

// The main window's instance; null before its Init and after the program ends.
TfUrUpznForm *UrUpznForm();
void SetUrUpznForm(TfUrUpznForm *form);
