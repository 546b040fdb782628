/*
 * Shows a small status window whose text can change while the caller's work keeps the event loop
 * from running. ShowFormInfo creates, sizes, places and fills the window; Info replaces its text,
 * and ShowInfo finds the open window and extends it. Each text change is painted at once with
 * repaint().
 */
#include "uFormInfo.h"

#include "AppUtilsMX.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfFormInfo::TfFormInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fFormInfo"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setTextFormat(Qt::PlainText);
    // Without this the label would not fill its background with the grey set below.
    Label1->setAutoFillBackground(true);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    Label1->setPalette(pal);
    auto *inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(2, 2, 2, 2);
    inner->addWidget(Label1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
    resize(218, 88);
}

void TfFormInfo::Info(const QString &infoText)
{
    FInfoText = infoText;
    Label1->setText(QStringLiteral("\n\n") + infoText);
    if (!isVisible()) show();
    // Paints before returning; update() would wait for the event loop.
    Label1->repaint();
}

TfFormInfo *TfFormInfo::GetForm()
{
    return dynamic_cast<TfFormInfo *>(FindOpenForm<TfFormInfo>());
}

void TfFormInfo::ShowInfo(const QString &infoText)
{
    TfFormInfo *form = GetForm();
    if (!form) return;
    // FInfoText is not touched, so InfoText() still returns the text last given to Info.
    form->Label1->setText(form->Label1->text() + QLatin1Char('\n') + infoText);
    form->Label1->repaint();
    form->resize(form->width(), form->height() + QFontMetrics(form->font()).boundingRect(QLatin1String("w")).height());
}

void TfFormInfo::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        // The event is not passed on, because QDialog would close the window on Esc.
        FAbort = true;
        return;
    }
    QDialog::keyPressEvent(e);
}

TfFormInfo *ShowFormInfo(const QString &text)
{
    auto *form = new TfFormInfo(QApplication::activeWindow());
    form->ClearAbort();
    // Design pixels, not scaled: 10 per line below the two leading empty ones.
    const QStringList lines = (QStringLiteral("\n\n") + text).split(QLatin1Char('\n'));
    qsizetype longest = 0;
    for (const QString &l : lines) longest = std::max(longest, l.size());
    // The one-line text "Hotovo" has 6 characters and gives 3 entries with the two empty ones: 3 *
    // 6 + 184 = 202 wide, 10 * 1 + 65 = 75 high.
    form->resize(int(3 * longest + 184), int(10 * (lines.size() - 2) + 65));
    QWidget *main = form->parentWidget();
    const QRect area = main ? main->frameGeometry()
                            : (form->screen() ? form->screen()->availableGeometry() : QRect(0, 0, 800, 600));
    form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    form->show();
    form->Info(text);
    return form;
}
