/*
 * Drives the button row of an offered print and a list, shared by the whole program, that links
 * such frames in the order of their registration. Owners register their frames, then
 * SetEnabledFirst enables the first one that is not hidden, and from there Netisk passes activity
 * on to the next entry. Clicks go to the owner's handler where one is set, and the key filter
 * turns keys into the same clicks, so both take one path. Because the list outlives a window,
 * frames registered later queue behind the entries still in it unless UnregisterAll empties it
 * first.
 */
#include "uFrmBtnTisk.h"

#include "SignalGuard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>

namespace {

// Built on first use. The guarded pointers do not own the frames and turn null when a frame dies,
// so readers of the list test an entry before using it.
QList<QPointer<TfrmBtnTisk>> &Retez()
{
    static QList<QPointer<TfrmBtnTisk>> retez;
    return retez;
}

} // namespace

TfrmBtnTisk::TfrmBtnTisk(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBtnTisk"));
    GPTisk = new QGroupBox(this);
    GPTisk->setObjectName(QStringLiteral("GPTisk"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    btnTisk = named(new QPushButton(QStringLiteral("Tisknout"), GPTisk), "btnTisk");
    lblPocet = named(new QLabel(QStringLiteral("Počet:"), GPTisk), "lblPocet");
    editPocet = named(new QLineEdit(GPTisk), "editPocet");
    // Typing is limited to whole numbers from 0 to 999; the edit may still be left empty.
    editPocet->setValidator(new QIntValidator(0, 999, editPocet));
    editPocet->setMaximumWidth(50);
    lblPocet->setBuddy(editPocet);
    btnNetisk = named(new QPushButton(QStringLiteral("Netisknout"), GPTisk), "btnNetisk");
    btnNahled = named(new QPushButton(QStringLiteral("Náhled"), GPTisk), "btnNahled");
    BtnEmail = named(new QPushButton(QStringLiteral("E-Mail"), GPTisk), "BtnEmail");
    auto *row = new QHBoxLayout(GPTisk);
    for (QWidget *w : std::initializer_list<QWidget *>{btnTisk, lblPocet, editPocet, btnNetisk, btnNahled, BtnEmail})
        row->addWidget(w);
    row->addStretch();
    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(GPTisk);

    // Key events go to the focused child and not to the frame, so each child that can take the
    // focus is watched.
    for (QWidget *w : std::initializer_list<QWidget *>{btnTisk, btnNetisk, btnNahled, BtnEmail, editPocet})
        w->installEventFilter(this);
    // Without a handler of its owner "Tisknout" acts as "Netisknout".
    connect(btnTisk, &QPushButton::clicked, this, Guarded([this] { OnTisk ? OnTisk() : Netisk(); }));
    connect(btnNetisk, &QPushButton::clicked, this, Guarded([this] { OnNetisk ? OnNetisk() : Netisk(); }));
    connect(btnNahled, &QPushButton::clicked, this, Guarded([this] {
        if (OnNahled)
            OnNahled();
    }));
    connect(BtnEmail, &QPushButton::clicked, this, Guarded([this] {
        if (OnEmail)
            OnEmail();
    }));
}

// Leaves the list while the frame still exists. Entries behind it move down one place but keep the
// FId they got at registration, so neighbours are looked up by pointer and not by ID.
TfrmBtnTisk::~TfrmBtnTisk()
{
    Retez().removeAll(QPointer<TfrmBtnTisk>(this));
}

void TfrmBtnTisk::RegisterFrame()
{
    // Taken before the append, so the first frame gets 0.
    FId = static_cast<int>(Retez().size());
    Retez().append(this);
}

void TfrmBtnTisk::UnregisterAll()
{
    Retez().clear();
}

// isHidden reads the frame's own state and not that of its window, so a frame in a window not yet
// shown can already count. Null entries never count.
int TfrmBtnTisk::GetFrameCount(bool onlyVisible)
{
    int count = 0;
    for (const auto &frame : Retez())
        if (frame && (!onlyVisible || !frame->isHidden()))
            ++count;
    return count;
}

// With A hidden and B and C not, A is disabled without using up the first place, B is enabled and
// C disabled. Called before the window shows, it still picks the frame but sets no focus, as the
// button is not visible yet.
void TfrmBtnTisk::SetEnabledFirst()
{
    bool first = true;
    for (const auto &frame : Retez()) {
        if (!frame)
            continue;
        const bool enable = first && !frame->isHidden();
        frame->SetEnabledFrame(enable);
        if (enable) {
            first = false;
            frame->setCaptionActive(true);
            if (frame->btnTisk->isEnabled() && frame->btnTisk->isVisible())
                frame->btnTisk->setFocus();
        }
    }
}

void TfrmBtnTisk::SetBtnInActiveColor(QPushButton *button)
{
    QPalette p = button->palette();
    // Set for all colour groups, so the text looks disabled while the button can still be clicked.
    p.setColor(QPalette::ButtonText, button->palette().color(QPalette::Disabled, QPalette::WindowText));
    button->setPalette(p);
}

int TfrmBtnTisk::PocetKopii() const
{
    return editPocet->text().trimmed().toInt();
}

// A child disabled on its own stays off when its parent is enabled, hence the loop. Enabling a
// frame therefore also switches on a button its owner had turned off; the owner must turn it off
// again afterwards.
void TfrmBtnTisk::SetEnabledFrame(bool value)
{
    setEnabled(value);
    for (QPushButton *b : {btnTisk, btnNetisk, btnNahled, BtnEmail})
        b->setEnabled(value);
}

void TfrmBtnTisk::setCaptionActive(bool active)
{
    QFont font = GPTisk->font();
    font.setBold(active);
    GPTisk->setFont(font);
    QPalette p = GPTisk->palette();
    // The colour comes from the frame's palette, since the group box's own was overwritten by the
    // previous call.
    p.setColor(QPalette::WindowText, active ? palette().color(QPalette::Active, QPalette::WindowText)
                                            : palette().color(QPalette::Disabled, QPalette::WindowText));
    GPTisk->setPalette(p);
}

// Finds this frame in the list and activates the entry behind it; this frame itself stays enabled.
// An unregistered frame or the last one only greys its caption. A hidden successor passes the call
// on, so with A, hidden B and C a call on A ends at C. If the hidden frame has an OnNetisk
// handler, that handler must call Netisk for the chain to go on.
void TfrmBtnTisk::Netisk()
{
    if (!isHidden())
        setCaptionActive(false);
    const qsizetype i = Retez().indexOf(QPointer<TfrmBtnTisk>(this));
    if (i < 0 || i + 1 >= Retez().size())
        return;
    TfrmBtnTisk *next = Retez().at(i + 1);
    if (!next)
        return;
    if (next->isHidden()) {
        // Passed over as if its "Netisknout" were clicked, disabled or not.
        next->OnNetisk ? next->OnNetisk() : next->Netisk();
        return;
    }
    if (!next->isEnabled()) {
        next->SetEnabledFrame(true);
        next->setCaptionActive(true);
    }
    if (next->btnTisk->isEnabled())
        next->btnTisk->setFocus();
}

// Returning true swallows the key. Esc works from every watched child, the other keys only in the
// copies edit, where letters are no valid input and so are free as shortcuts.
bool TfrmBtnTisk::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        // A frame without "Netisknout" leaves Esc to its window, which closes.
        if (btnNetisk->isHidden()) return false;
        btnNetisk->click();
        return true;
    }
    if (watched != editPocet)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (btnTisk->isEnabled() && btnTisk->isVisible())
            btnTisk->setFocus();
        // Swallowed even when the focus cannot move, so that Enter does not reach the dialog and
        // press its default button.
        return true;
    case Qt::Key_N: btnNahled->click(); return true;
    case Qt::Key_T: btnTisk->click(); return true;
    default: return false;
    }
}
