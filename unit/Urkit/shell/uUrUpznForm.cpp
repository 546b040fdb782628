/*
 * Shows one notification in a frameless window, either a floating one that does not take the focus
 * or an application-modal one with an OK button. Content arrives as a TUpznFormParam, applyParam
 * puts it into the labels, UpznLayout computes the rectangles from plain numbers, and
 * layoutAndSize applies them. The position is held as the lower right corner in FCorner: Init
 * chooses it, moving the visible window updates it, and the destructor of a floating window stores
 * it. ShowNoActivate does the layout and shows the window, so content and position should be set
 * before it.
 */
#include "uUrUpznForm.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "IniFile.h"
#include "ShellServices.h"
#include "SignalGuard.h"
#include "UserDlg.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uUrModulDb.h"
#include "uUrUpznEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

namespace {

// Registered, not owned: SetUrUpznForm stores the pointer, and the form's destructor clears it if
// it still points there.
TfUrUpznForm *g_upznForm = nullptr;

const QString kSekcePozice = QStringLiteral("UpznFormPosition");
constexpr int kTitulek = 8;     // the title strip's height
// Leaves room for the title buttons, which start at 10 and are 15 high, so they end at 25.
constexpr int kLabelTop = 30;
constexpr int kMaxText = 300;   // size by the text: at most this much text
constexpr int kOkWidth = 75;

// Without a focus policy a click on the button does not move the keyboard focus.
QToolButton *tlacitko(QWidget *parent, const char *name, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(11, 11));
    b->setFixedSize(15, 15);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Only looks like a link; the click is handled in the form's eventFilter.
QLabel *odkaz(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

// The reset comes first so that fields not set here, such as AttachmentName, do not survive from
// an earlier notification. The window size is passed separately because it comes from the central
// settings.
void NasToUpznFormParam(TUpznFormParam &param, const TUpznNas &nas, const TVelikostOkna &velikost)
{
    param = TUpznFormParam();
    param.Text = nas.Text;
    param.VelikostOkna = velikost;
    param.BckColor = nas.NastaveniVzhleduTextu.ColorBackground;
    param.FontColor = nas.NastaveniVzhleduTextu.ColorText;
    param.Bold = nas.NastaveniVzhleduTextu.Bold;
    param.Attachment = nas.Url;
    param.KodIkona = nas.KodIcona;
}

// Works without widgets: the caller passes the sizes and a function measuring the text at a given
// width. With voPevna the window size is given and the text gets the rest; otherwise the height
// follows the text. Example for a fixed 300 x 200 without image and attachment: the text is 280
// wide and 200 - 30 - 15 = 155 high, which at a line height of 16 is cut to 9 lines, 144.
TUpznLayout UpznLayout(const TUpznLayoutVstup &in)
{
    TUpznLayout out;
    const bool pevna = in.VelikostOkna.TypVelikostOkna == voPevna;
    // With an image: 10 margin, 48 picture and 10 gap make 68.
    const int left = in.Image ? 68 : 10;
    const int width = std::max(1, in.VelikostOkna.Width - left - 10);
    out.TextHeight = in.TextHeight ? in.TextHeight(width) : 0;
    if (in.Image) out.Image = QRect(10, out.TextHeight > 35 ? 30 : 10, 48, 48);

    int height;
    if (pevna) {
        height = in.VelikostOkna.Height - kLabelTop - 15;
        if (in.Attachment) height -= in.AttachmentHeight + 10;
    } else {
        height = std::min(out.TextHeight, kMaxText);
    }
    // A fixed height of 40 gives 40 - 30 - 15 = -5 and so 13 here; unless maximized, the rounding
    // below then raises it to at least one line.
    if (height < 0) height = 13;
    if (!in.Maximized) {
        // Whole lines only; what does not fit waits behind "Více...".
        const int line = std::max(1, in.LineHeight);
        // Integer division drops the partial line. A text 320 high with lines of 16 is limited to
        // 300, then 300 / 16 = 18 lines, 288, and as 320 > 288 the "Více..." link appears.
        height = std::max(line, height / line * line);
        out.ViceVisible = out.TextHeight > height;
    }
    out.Label = QRect(left, kLabelTop, width, height);
    // QRect::bottom() is the last row inside the rectangle, so one more is the first free row.
    if (out.ViceVisible) out.Vice = QRect(left, out.Label.bottom() + 1, width, in.ViceHeight);

    int h;
    int w;
    if (pevna) {
        w = in.VelikostOkna.Width;
        h = in.VelikostOkna.Height;
    } else {
        w = 200;
        // Counts the text before rounding to lines: a text of 48 gives 48 + 30 + 15 = 93. For the
        // 320 example with a link 16 high it is 300 + 45 + 16 + 13 = 374.
        h = std::min(out.TextHeight, kMaxText) + kLabelTop + 15;
        if (out.ViceVisible) h += in.ViceHeight + 13;
        if (in.Attachment) h += in.AttachmentHeight + 13;
    }
    if (in.Attachment) {
        // A fixed window has the attachment 10 above its lower edge, the other kind 10 below the
        // last text row. This must precede the OK button's part, while h still excludes it.
        const int top = pevna ? h - in.AttachmentHeight - 10
                              : (out.ViceVisible ? out.Vice.bottom() + 1 : out.Label.bottom() + 1) + 10;
        out.Attachment = QRect(left, top, width, in.AttachmentHeight);
    }
    if (in.Modal) {
        // The button's row is added below the content in both kinds. With w 200, h 93 and a button
        // 25 high, h becomes 138 and the button stands at x 62, y 103, 10 below the content.
        h += in.OkHeight + 20;
        out.Ok = QRect((w - kOkWidth) / 2, h - in.OkHeight - 10, kOkWidth, in.OkHeight);
    }
    out.Size = QSize(w, h);
    return out;
}

// ---- the window -------------------------------------------------------------

TfUrUpznForm::TfUrUpznForm(QWidget *owner, bool modal)
    : QWidget(owner, modal ? Qt::Dialog | Qt::FramelessWindowHint
                           : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      FShowModal(modal)
{
    setObjectName(QStringLiteral("fUrUpznForm"));
    // Together with the window flags above, this lets a floating notification appear while the
    // user keeps typing elsewhere; the modal one is activated as usual.
    setAttribute(Qt::WA_ShowWithoutActivating, !modal);
    if (modal) setWindowModality(Qt::ApplicationModal);

    tbClose = tlacitko(this, "tbClose", QStyle::SP_TitleBarCloseButton);
    tbMaximize = tlacitko(this, "tbMaximize", QStyle::SP_TitleBarMaxButton);
    tbDropDown = tlacitko(this, "tbDropDown", QStyle::SP_ArrowDown);
    PopupMenu1 = new QMenu(this);
    MenuItemUpravitText = PopupMenu1->addAction(QStringLiteral("Upravit text"));
    MenuItemUpravitText->setObjectName(QStringLiteral("MenuItemUpravitText"));
    connect(tbClose, &QToolButton::clicked, this, Guarded([this] { ZavritUzivatelem(); }));
    connect(tbMaximize, &QToolButton::clicked, this, Guarded([this] { Maximize(); }));
    connect(tbDropDown, &QToolButton::clicked, this,
            Guarded([this] { PopupMenu1->popup(tbDropDown->mapToGlobal(QPoint(0, tbDropDown->height()))); }));
    connect(MenuItemUpravitText, &QAction::triggered, this, Guarded([this] { UpravitText(); }));

    BtnCloseModalForm = new QPushButton(QStringLiteral("OK"), this);
    BtnCloseModalForm->setObjectName(QStringLiteral("BtnCloseModalForm"));
    BtnCloseModalForm->setVisible(modal);
    // Goes straight to close(), so FUpznDocasneUzavren stays unset, unlike with the title's close
    // button.
    connect(BtnCloseModalForm, &QPushButton::clicked, this, &QWidget::close);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setScaledContents(true);
    Image->hide();
    LinkLabel = new QLabel(this);
    LinkLabel->setObjectName(QStringLiteral("LinkLabel"));
    LinkLabel->setTextFormat(Qt::RichText);
    LinkLabel->setWordWrap(true);
    LinkLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LinkLabel->setAttribute(Qt::WA_TranslucentBackground);
    connect(LinkLabel, &QLabel::linkActivated, this, Guarded([](const QString &link) { OpenLink(link); }));
    LinkLabelAttachment = odkaz(this, "LinkLabelAttachment");
    LinkLabelAttachment->hide();
    LinkLabelAttachment->installEventFilter(this);
    LabelZobrazitVice = odkaz(this, "LabelZobrazitVice");
    LabelZobrazitVice->setText(QStringLiteral("Více..."));
    LabelZobrazitVice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelZobrazitVice->hide();
    // The labels act on a click; the text label's links open by themselves.
    LinkLabelAttachment->setTextInteractionFlags(Qt::NoTextInteraction);
    LabelZobrazitVice->setTextInteractionFlags(Qt::NoTextInteraction);
    LabelZobrazitVice->installEventFilter(this);
    LinkLabelAttachment->setText(QString());
    // Brings the labels and the menu item into line with the empty parameters before the first
    // content arrives.
    applyParam();
}

// Only a floating window with a settings file and a known corner stores its position. The values
// are the lower and right edges, not the upper left point, so the next notification can have
// another size and still end at the same place.
TfUrUpznForm::~TfUrUpznForm()
{
    if (g_upznForm == this) g_upznForm = nullptr;
    if (!FShowModal && !FIniFile.isEmpty() && !FCorner.isNull()) {
        IniFile ini(FIniFile);
        ini.WriteInteger(kSekcePozice, QStringLiteral("TopHeight"), FCorner.y());
        ini.WriteInteger(kSekcePozice, QStringLiteral("LeftWidth"), FCorner.x());
    }
}

// Chooses FCorner, the point just outside the lower right pixel. A modal window is centred on its
// owner using its present size: centre (500, 400) and size 200 x 100 give (600, 450). A floating
// one starts at the lower right of the owner's rectangle or the screen, then takes the stored
// corner if both values exist; holding Shift ignores them.
void TfUrUpznForm::Init()
{
    if (FShowModal) {
        const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
        const QRect r = owner ? owner->frameGeometry() : screen()->availableGeometry();
        FCorner = r.center() + QPoint(width() / 2, height() / 2);
        return;
    }
    const QRect anchor = FOwnerFormPosition.isValid() ? FOwnerFormPosition : screen()->availableGeometry();
    FCorner = anchor.bottomRight() + QPoint(1, 1);
    if (!IsShiftDown() && !FIniFile.isEmpty()) {
        IniFile ini(FIniFile);
        if (ini.ValueExists(kSekcePozice, QStringLiteral("TopHeight")) && ini.ValueExists(kSekcePozice, QStringLiteral("LeftWidth")))
            FCorner = QPoint(ini.ReadInteger(kSekcePozice, QStringLiteral("LeftWidth"), FCorner.x()),
                             ini.ReadInteger(kSekcePozice, QStringLiteral("TopHeight"), FCorner.y()));
    }
    // A corner stored on a screen that is gone comes back onto the nearest one.
    const QScreen *s = QGuiApplication::screenAt(FCorner - QPoint(1, 1));
    // The test used the last pixel inside the window, because FCorner itself lies one beyond it:
    // on a 1920 x 1080 screen at the origin, the corner (1920, 1080) is valid though no screen
    // contains that point. The limits below are raised by 1 for the same reason.
    if (!s) {
        const QRect area = screen()->availableGeometry();
        FCorner = QPoint(std::clamp(FCorner.x(), area.left() + 1, area.right() + 1),
                         std::clamp(FCorner.y(), area.top() + 1, area.bottom() + 1));
    }
    // Sets just the place; layoutAndSize gives the size later, growing from this corner.
    setGeometry(QRect(FCorner, QSize(0, 0)));
}

// Cancels an enlargement so that the new text starts at its own size. The labels change at once,
// the geometry only with the next layoutAndSize.
void TfUrUpznForm::SetUpznFormParam(const TUpznFormParam &param)
{
    FUpznFormParam = param;
    FMaximized = false;
    applyParam();
}

// Only remembers the record. Whether "Upravit text" is offered is decided in applyParam, so the
// change shows after the next SetUpznFormParam or ShowNoActivate.
void TfUrUpznForm::SetZaznam(const QString &zaznamClass, int idZaznamu)
{
    FZaznamClass = zaznamClass;
    FIdZaznamu = idZaznamu;
}

bool TfUrUpznForm::ZobrazitUpozorneni(const TZobrazitUpozorneni &settings) const
{
    (void)settings;
    return false;
}

// Individual settings decide about showing when the notification has them, otherwise the class's
// central ones. The window size is central in both cases, and param is filled whatever show says.
void TfUrUpznForm::UpznFormParamLoadFromXml(const QString &xml, const TZaznamClass &zaznamClass, bool &show,
                                            TUpznFormParam &param) const
{
    const std::unique_ptr<TUpznNas> nas = zaznamClass.CreateUpznNas();
    zaznamClass.GetUpznNas(*nas, xml);
    const std::unique_ptr<TUpznNasCentral> central = zaznamClass.CreateUpznNasCentral();
    zaznamClass.GetUpznNasCentral(*central);
    show = ZobrazitUpozorneni(nas->ZobrazitUpozorneniIndividual ? *nas->ZobrazitUpozorneni
                                                                 : *central->ZobrazitUpozorneni);
    NasToUpznFormParam(param, *nas, central->VelikostOkna);
}

// Edits the notification in its record, not the text on screen: the record is loaded anew, changed
// and posted, then the window takes over the result. Without a known class or a positive id
// nothing happens.
void TfUrUpznForm::UpravitText()
{
    const TUrClassList *classes = UrClassList();
    const TZaznamClass *cls = classes ? classes->ClassByName(FZaznamClass) : nullptr;
    if (!cls || FIdZaznamu <= 0) return;
    const int pravo = cls->GetPristup(tpOprava);
    // A right of 0 or less skips the call; otherwise it runs before the record is loaded and the
    // editor opens.
    if (pravo > 0)
        if (TUrModulDb *modul = UrModulDb()) modul->Pristup(pravo);
    const std::unique_ptr<TZaznamBase> zaznam = cls->Create(FPripojeni);
    zaznam->Load(FIdZaznamu);
    QString upzn = VarToStr(zaznam->GetVariant(QStringLiteral("Upzn")));
    if (!TfrmUrUpznEdit::Open(upzn, *cls, this)) return;
    // An empty notification is stored as none.
    zaznam->SetVariant(QStringLiteral("Upzn"), upzn.isEmpty() ? Variant::null() : Variant(upzn));
    zaznam->Post();
    // Filled but not consulted: after an edit the window stays, whatever the settings say about
    // showing.
    bool show = false;
    TUpznFormParam param;
    UpznFormParamLoadFromXml(upzn, *cls, show, param);
    SetUpznFormParam(param);
    // Showing it again lets ShowNoActivate measure the new text and resize the window.
    close();
    ShowNoActivate();
}

void TfUrUpznForm::applyParam()
{
    QString text = FUpznFormParam.Text;
    // The pair is replaced before the single character, or a carriage return would remain in front
    // of each <br>. In rich text a plain line break counts only as white space.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    LinkLabel->setText(MarkupToHtml(text));
    QPalette p = LinkLabel->palette();
    p.setColor(QPalette::WindowText, TColorToQColor(FUpznFormParam.FontColor));
    LinkLabel->setPalette(p);
    QFont f = font();
    f.setBold(FUpznFormParam.Bold);
    LinkLabel->setFont(f);
    // The name is just for display; the tooltip and the click use the attachment's address. With
    // both empty the label hides.
    const QString priloha =
        FUpznFormParam.AttachmentName.isEmpty() ? FUpznFormParam.Attachment : FUpznFormParam.AttachmentName;
    LinkLabelAttachment->setText(priloha);
    LinkLabelAttachment->setToolTip(FUpznFormParam.Attachment);
    LinkLabelAttachment->setVisible(!priloha.isEmpty());
    const QPixmap ikona = UpznIkona(FUpznFormParam.KodIkona);
    Image->setPixmap(ikona);
    Image->setVisible(!ikona.isNull());
    MenuItemUpravitText->setVisible(!FZaznamClass.isEmpty() && FIdZaznamu > 0);
}

void TfUrUpznForm::layoutAndSize()
{
    // Must come before the measuring, since text, font and icon determine the sizes read below.
    applyParam();
    TUpznLayoutVstup in;
    in.VelikostOkna = FUpznFormParam.VelikostOkna;
    // Image and attachment are judged by content, not by isVisible(), which is false for children
    // of a window not yet shown.
    in.Image = !Image->pixmap().isNull();
    in.Attachment = !LinkLabelAttachment->text().isEmpty();
    in.Maximized = FMaximized;
    in.Modal = FShowModal;
    in.AttachmentHeight = LinkLabelAttachment->sizeHint().height();
    in.ViceHeight = LabelZobrazitVice->sizeHint().height();
    in.OkHeight = BtnCloseModalForm->sizeHint().height();
    in.LineHeight = QFontMetrics(LinkLabel->font()).lineSpacing();
    in.TextHeight = [this](int width) { return LinkLabel->heightForWidth(width); };
    FLayout = UpznLayout(in);

    Image->setGeometry(FLayout.Image);
    LinkLabel->setGeometry(FLayout.Label);
    LabelZobrazitVice->setGeometry(FLayout.Vice);
    LabelZobrazitVice->setVisible(FLayout.ViceVisible);
    tbMaximize->setVisible(FLayout.ViceVisible);
    LinkLabelAttachment->setGeometry(FLayout.Attachment);
    BtnCloseModalForm->setGeometry(FLayout.Ok);
    const int w = FLayout.Size.width();
    // Buttons are placed from the right edge: for a width of 200 at x 181, 165 and 149. The menu
    // button keeps its place even when tbMaximize is hidden.
    tbClose->move(w - 15 - 4, 10);
    tbMaximize->move(tbClose->x() - 16, 10);
    tbDropDown->move(tbMaximize->x() - 16, 10);

    // The corner stays; the window grows up and to the left.
    if (FCorner.isNull()) FCorner = geometry().bottomRight() + QPoint(1, 1);
    // For the corner (1920, 1040) and a size of 200 x 93 the upper left point is (1720, 947).
    setGeometry(QRect(FCorner - QPoint(w, FLayout.Size.height()), FLayout.Size));
    KeepFormOnScreen(this);
}

// Clears the mark of a close by the user. OnShow runs last, when the window already has its final
// size and is visible.
void TfUrUpznForm::ShowNoActivate()
{
    FUpznDocasneUzavren = false;
    layoutAndSize();
    show();
    raise();
    update();
    if (OnShow) OnShow();
}

// Turns the window into a fixed one high enough for the whole text: text height plus everything
// except the label, plus 20. With text 320, window 374 and label 288 that is 320 + 86 + 20 = 426.
void TfUrUpznForm::Maximize()
{
    FMaximized = true;
    TVelikostOkna &v = FUpznFormParam.VelikostOkna;
    v.TypVelikostOkna = voPevna;
    v.Height = FLayout.TextHeight + FLayout.Size.height() - FLayout.Label.height() + 20;
    v.Width = FLayout.Size.width();
    // The modal height already contains the OK row, and UpznLayout will add it again.
    if (FShowModal) v.Height -= BtnCloseModalForm->sizeHint().height() + 20;
    layoutAndSize();
    update();
}

// The flag is set before close(), so whatever reacts to the closing can already read it.
void TfUrUpznForm::ZavritUzivatelem()
{
    FUpznDocasneUzavren = true;
    close();
}

// The event is passed on after the action, so the labels still get their own release handling.
bool TfUrUpznForm::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        if (watched == LinkLabelAttachment) OpenUpznOdkaz(FUpznFormParam.Attachment);
        else if (watched == LabelZobrazitVice) Maximize();
    }
    return QWidget::eventFilter(watched, e);
}

void TfUrUpznForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    QLinearGradient strip(0, 0, 0, kTitulek);
    strip.setColorAt(0, QColor(82, 134, 214));
    strip.setColorAt(1, QColor(16, 65, 148));
    p.fillRect(QRect(0, 0, r.width(), kTitulek), strip);
    // The grip: ten dots in the middle of the strip.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 215, 240));
    // Ten dots at a spacing of 4 take 40, so they start 20 left of the middle: at 80 for a width
    // of 200.
    const int x0 = r.width() / 2 - 10 * 4 / 2;
    for (int i = 0; i < 10; ++i) p.drawRect(x0 + i * 4, kTitulek / 2 - 1, 2, 2);

    const QRect body(0, kTitulek, r.width(), r.height() - kTitulek);
    const QColor top = TColorToQColor(FUpznFormParam.BckColor);
    // The background fades to half of each colour component, for example (255, 240, 200) to (127,
    // 120, 100).
    const QColor bottom(top.red() / 2, top.green() / 2, top.blue() / 2);
    QLinearGradient g(0, body.top(), 0, body.bottom());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(body, g);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(128, 128, 128));
    // Drawn one pixel smaller because a one-pixel outline extends beyond the rectangle on the
    // right and below.
    p.drawRect(body.adjusted(0, 0, -1, -1));
}

// A right click closes without setting FUpznDocasneUzavren. Dragging is left to the window system,
// and moveEvent then records the new corner.
void TfUrUpznForm::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        close();
        return;
    }
    // The title strip and the background drag the window.
    if (e->button() == Qt::LeftButton && windowHandle()) windowHandle()->startSystemMove();
}

void TfUrUpznForm::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    // Moves of a hidden window are ignored, or placing it in Init would replace the chosen corner.
    if (isVisible()) FCorner = geometry().bottomRight() + QPoint(1, 1);
}

void TfUrUpznForm::keyPressEvent(QKeyEvent *e)
{
    if (FShowModal && e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Resets only the flag; a size set by Maximize stays in FUpznFormParam until the next
// SetUpznFormParam.
void TfUrUpznForm::closeEvent(QCloseEvent *e)
{
    FMaximized = false;
    QWidget::closeEvent(e);
}

// Null when no form is registered or the registered one has been destroyed.
TfUrUpznForm *UrUpznForm()
{
    return g_upznForm;
}

// Replaces the registered form without closing or deleting the previous one.
void SetUrUpznForm(TfUrUpznForm *form)
{
    g_upznForm = form;
}
