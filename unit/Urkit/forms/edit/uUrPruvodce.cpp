/*
 * Runs a wizard whose phases are pages of one stack: Zpět, Další and Ctrl+Enter all lead to
 * SetFaze, which switches the page and then brings the title, picture and help text into line with
 * it. The constructor selects no phase, so a descendant adds its pages first and then asks for
 * one. The first show posts an event that runs AfterShowInit from the event loop. Help texts are
 * found by class name and phase number, and an edited text is stored under the same key. The
 * window title consists of a lasting base caption and a phase part, kept apart by
 * FLockSetInternalCaption.
 */
#include "uUrPruvodce.h"

#include "FormPieces.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "Exception.h"
#include "JclSimpleXMLMX.h"
#include "SignalGuard.h"
#include "uKratkyPopis.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QRegularExpression>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The deferred initialisation after the first show.
const QEvent::Type kAfterShowInit = static_cast<QEvent::Type>(QEvent::User + 5123 - 1024);

// One list serves the whole program: setting it replaces the captions for every wizard, so a
// wizard has to set its own before it changes phase.
QStringList &fazeCaptions()
{
    static QStringList captions;
    return captions;
}

} // namespace

TfUrPruvodce::TfUrPruvodce(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fUrPruvodce"));
    MX_ASSERT(CanCreate());
    CtrlEnterClose = false;
    // The lock keeps changeEvent from storing this title, so the base caption is assigned by hand
    // below.
    FLockSetInternalCaption = true;
    setWindowTitle(QStringLiteral("Průvodce"));
    FLockSetInternalCaption = false;
    FInternalCaption = QStringLiteral("Průvodce");

    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto *krok = new QGroupBox(QStringLiteral("Právě prováděný krok"), this);
    krok->setObjectName(QStringLiteral("spQueloVer02"));
    krok->setFixedWidth(ScaleByDPI(170));
    auto *kl = new QVBoxLayout(krok);
    QWidget *panelFaze = MakeColorStrip(krok, QStringLiteral("panelFazeQuelo"), QColor(216, 228, 248));
    auto *pl = new QVBoxLayout(panelFaze);
    ImageFazeQueloVer02 = new QLabel(panelFaze);
    ImageFazeQueloVer02->setObjectName(QStringLiteral("ImageFazeQueloVer02"));
    ImageFazeQueloVer02->setFixedSize(48, 48);
    pl->addWidget(ImageFazeQueloVer02, 0, Qt::AlignHCenter);
    labAktualniFazeQueloVer02 = new QLabel(panelFaze);
    labAktualniFazeQueloVer02->setObjectName(QStringLiteral("labAktualniFazeQueloVer02"));
    labAktualniFazeQueloVer02->setAlignment(Qt::AlignHCenter);
    labAktualniFazeQueloVer02->setWordWrap(true);
    QFont bold = labAktualniFazeQueloVer02->font();
    bold.setBold(true);
    labAktualniFazeQueloVer02->setFont(bold);
    pl->addWidget(labAktualniFazeQueloVer02);
    kl->addWidget(panelFaze);
    bgFazePopis = new QGroupBox(QStringLiteral("Nápověda"), krok);
    bgFazePopis->setObjectName(QStringLiteral("bgFazePopis"));
    auto *bl = new QVBoxLayout(bgFazePopis);
    LinkLabelFazePopis = new QLabel(bgFazePopis);
    LinkLabelFazePopis->setObjectName(QStringLiteral("LinkLabelFazePopis"));
    LinkLabelFazePopis->setWordWrap(true);
    LinkLabelFazePopis->setTextFormat(Qt::RichText);
    LinkLabelFazePopis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without tracking, a label gets move events only while a mouse button is held, and
    // eventFilter would not notice the cursor passing over.
    LinkLabelFazePopis->setMouseTracking(true);
    LinkLabelFazePopis->installEventFilter(this);
    bl->addWidget(LinkLabelFazePopis, 1);
    sbUpravitPopis = new QPushButton(QStringLiteral("Upravit text"), bgFazePopis);
    sbUpravitPopis->setObjectName(QStringLiteral("sbUpravitPopis"));
    sbUpravitPopis->setFlat(true);
    sbUpravitPopis->setVisible(false);
    bl->addWidget(sbUpravitPopis, 0, Qt::AlignHCenter);
    kl->addWidget(bgFazePopis, 1);
    body->addWidget(krok);

    PGFaze = new QStackedWidget(this);
    PGFaze->setObjectName(QStringLiteral("PGFaze"));
    body->addWidget(PGFaze, 1);

    auto *panelBtn = new QWidget(this);
    panelBtn->setObjectName(QStringLiteral("panelBtn"));
    auto *btns = new QHBoxLayout(panelBtn);
    btns->setContentsMargins(0, 0, 0, 0);
    btns->addStretch();
    auto button = [&](QPushButton *&b, const char *name, const char *text, const char *hint) {
        b = AddRowButton(btns, panelBtn, QString::fromUtf8(text), QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAutoDefault(false);
    };
    button(btnPrior, "btnPrior", "< Zpět", "Posun na předcházející krok");
    button(btnNext, "btnNext", "Další >", "Posun na následující krok");
    button(btnStorno, "btnStorno", "Storno", "Zrušení průvodce");
    outer->addWidget(panelBtn);
    btnPrior->setEnabled(false);

    QObject::connect(btnPrior, &QPushButton::clicked, this, Guarded([this] { PriorFaze(); }));
    QObject::connect(btnNext, &QPushButton::clicked, this, Guarded([this] { NextFaze(); }));
    QObject::connect(btnStorno, &QPushButton::clicked, this, Guarded([this] { close(); }));
    QObject::connect(sbUpravitPopis, &QPushButton::clicked, this,
                     Guarded([this] { sbUpravitPopisClick(); }));

    FTimerUpravitPopis = new QTimer(this);
    QObject::connect(FTimerUpravitPopis, &QTimer::timeout, this, Guarded([this] { updateEditButton(); }));
    resize(640, 420);
}

TfUrPruvodce::~TfUrPruvodce() = default;

// Zero-based; -1 while the stack has no pages.
int TfUrPruvodce::GetFaze() const
{
    return PGFaze->currentIndex();
}

void TfUrPruvodce::SetFazeStr(const QStringList &captions)
{
    fazeCaptions() = captions;
}

// Phase 2 of the base gives "TfUrPruvodce_2". Descendants that keep the inherited ClassName
// therefore share their help texts.
QString TfUrPruvodce::GetFazePopisKey(int faze) const
{
    return QStringLiteral("%1_%2").arg(ClassName()).arg(faze);
}

void TfUrPruvodce::SetFaze(int, int indexNext, bool)
{
    // Zpět on phase 0 asks for -1 and Další on the last page asks for count(), so both end here
    // without a change.
    if (indexNext < 0 || indexNext >= PGFaze->count()) return;
    // Fetched on the first phase change and not in the constructor, where a virtual call would not
    // reach the descendant's SetImageList.
    if (!FImageListSet) {
        FImageListSet = true;
        SetImageList();
    }
    // The page has to change before the rest: GetFaze reads the stack, and both the state of
    // btnPrior and the choice of help text depend on it.
    PGFaze->setCurrentIndex(indexNext);
    btnPrior->setEnabled(GetFaze() > 0);
    // A phase without a caption gives an empty string here, and the title then shows the base
    // caption alone.
    const QString caption = fazeCaptions().value(indexNext);
    setCaptionForPhase(caption);
    SetPopisLabel(indexNext);
    labAktualniFazeQueloVer02->setText(caption);

    // The phase's picture, centred over the panel's colour.
    QPixmap pixmap(48, 48);
    pixmap.fill(ImageFazeQueloVer02->parentWidget()->palette().color(QPalette::Window));
    // Without a list, or with an index outside it, the label gets the plain background, so the
    // previous phase's picture does not stay behind.
    const int index = FImageList ? GetFazeImageIndex(indexNext) : -1;
    if (FImageList && index >= 0 && index < FImageList->size()) {
        QPainter p(&pixmap);
        p.drawPixmap(0, 0, FImageList->at(index).pixmap(48, 48));
    }
    ImageFazeQueloVer02->setPixmap(pixmap);
}

// Builds the title anew from the base caption: "Průvodce" and "Výběr" give "Průvodce - Výběr".
// setWindowTitle reaches changeEvent before it returns, so without the lock the joined title would
// become the base and the next phase would be appended to it.
void TfUrPruvodce::setCaptionForPhase(const QString &fazeCaption)
{
    FLockSetInternalCaption = true;
    if (fazeCaption.isEmpty()) setWindowTitle(FInternalCaption);
    else if (FInternalCaption.isEmpty()) setWindowTitle(fazeCaption);
    else setWindowTitle(FInternalCaption + QStringLiteral(" - ") + fazeCaption);
    FLockSetInternalCaption = false;
}

// A title set from elsewhere becomes the new base caption; the phase part comes back with the next
// phase change.
void TfUrPruvodce::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::WindowTitleChange && !FLockSetInternalCaption) FInternalCaption = windowTitle();
    TFormMX::changeEvent(e);
}

void TfUrPruvodce::SetPopisLabel(int)
{
    THelpXml &help = WizardHelp();
    help.SetAplKod(AplZkratka(GetApl()));
    help.EnsureLoaded();
    SetFazePopisLabel(help.Text(GetFazePopisKey(GetFaze())));
}

// Shows the text and fits the width of the step's box to it. With a scaled minimum of 170, a
// longest word of 160 and margins of 30, the box becomes 190 wide; with a word of 100 it stays at
// 170.
void TfUrPruvodce::SetFazePopisLabel(const QString &text)
{
    LinkLabelFazePopis->setText(text);
    bgFazePopis->setTitle(text.isEmpty() ? QString() : QStringLiteral("Nápověda"));
    // Lines break between words only: the column is as wide as the longest
    // word (in bold, as mark-up may show it), never narrower than designed.
    QTextDocument doc;
    // The plain text is measured, so that tags do not count as words.
    doc.setHtml(text);
    QFont bold = LinkLabelFazePopis->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    int slovo = 0;
    for (const QString &w : doc.toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        slovo = std::max(slovo, fm.horizontalAdvance(w));
    // The frames and layout margins between the step's box and the text,
    // as the style sets them.
    auto *krok = findChild<QWidget *>(QStringLiteral("spQueloVer02"));
    // The box is found by the object name given in the constructor; with a different name there,
    // the text would still be shown but the width would stay as it was.
    if (!krok) return;
    int okraje = 2 * LinkLabelFazePopis->margin() + 2;
    for (const QWidget *w : {krok, static_cast<QWidget *>(bgFazePopis), static_cast<QWidget *>(LinkLabelFazePopis)}) {
        okraje += w->contentsMargins().left() + w->contentsMargins().right();
        if (const QLayout *l = w->layout()) okraje += l->contentsMargins().left() + l->contentsMargins().right();
    }
    krok->setFixedWidth(std::max(ScaleByDPI(170), slovo + okraje));
}

QString TfUrPruvodce::FazePopisLabel() const
{
    return LinkLabelFazePopis->text();
}

void TfUrPruvodce::sbUpravitPopisClick()
{
    QString text = FazePopisLabel();
    // When the editor returns false, neither the label nor the help file is touched.
    if (!EditHelpText(text, this)) return;
    SetFazePopisLabel(text);
    THelpXml &help = WizardHelp();
    SimpleXmlElem &root = help.Doc().Root();
    root.Name = QStringLiteral("root");
    const QString key = GetFazePopisKey(GetFaze());
    // An existing entry is overwritten in place, so that saving the same phase again does not add
    // a second element with its key.
    if (SimpleXmlElem *e = root.Items().ItemNamed(key)) e->Value = text;
    else root.Items().Add(key, text);
    help.SaveUser();
}

// Only watches the label: the event still goes on to the base. Exceptions stop here because they
// must not pass through Qt's event delivery.
bool TfUrPruvodce::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LinkLabelFazePopis && (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave)) {
        try {
            updateEditButton();
        } catch (...) {
        }
    }
    return TFormMX::eventFilter(watched, event);
}

// The label reports the cursor only while it is over the label itself. While the button is
// visible, a 500 ms timer therefore repeats the check, and hides the button once the cursor has
// left the help box, even straight out of the window. The timer stops when the button is hidden.
void TfUrPruvodce::updateEditButton()
{
    if (!isVisible() || QCoreApplication::closingDown()) {
        FTimerUpravitPopis->stop();
        return;
    }
    // QCursor::pos() is in screen coordinates, so the box is converted to them before the
    // comparison.
    const QRect area(bgFazePopis->mapToGlobal(QPoint(0, 0)), bgFazePopis->size());
    const bool inside = area.contains(QCursor::pos());
    if (inside != sbUpravitPopis->isVisible()) {
        // The first two changes after creation come from the window appearing under the mouse.
        if (++FPocetZobrazeni > 2) sbUpravitPopis->setVisible(inside);
    }
    if (sbUpravitPopis->isVisible()) FTimerUpravitPopis->start(500);
    else FTimerUpravitPopis->stop();
}

bool TfUrPruvodce::KeyDown(QKeyEvent *e)
{
    const bool ctrlEnter =
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers().testFlag(Qt::ControlModifier);
    if (ctrlEnter && FCtrlEnterNextFaze) {
        NextFaze();
        return true;
    }
    // Escape is handed to the base as a plain Enter, except when a push button has the focus; then
    // it remains Escape.
    if (e->key() == Qt::Key_Escape && FEscAsEnter && !dynamic_cast<QPushButton *>(focusWidget())) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        return TFormMX::KeyDown(&enter);
    }
    return TFormMX::KeyDown(e);
}

void TfUrPruvodce::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    // FInitPosted covers the time between posting and running, when another show would otherwise
    // queue a second initialisation.
    if (!FInicializovano && !FInitPosted) {
        FInitPosted = true;
        QCoreApplication::postEvent(this, new QEvent(kAfterShowInit));
    }
}

bool TfUrPruvodce::event(QEvent *e)
{
    // A failed initialisation closes the wizard and is not tried again, because FInitPosted stays
    // set. Only the base AfterShowInit sets FInicializovano, so an override has to call it for
    // Inicializovano() to become true.
    if (e->type() == kAfterShowInit) {
        try {
            AfterShowInit();
        } catch (...) {
            close();
            HandleBoundaryException(std::current_exception());
        }
        return true;
    }
    return TFormMX::event(e);
}
