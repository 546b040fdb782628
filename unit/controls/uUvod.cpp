/*
 * Shows a start-up window whose label grows by one line per step, with a last line that progress
 * can overwrite. The constructor registers the window in g_aktivni, through which Aktivni hands it
 * to other code. Both text methods repaint the label at once and then run pending events, because
 * the caller is busy meanwhile.
 */
#include "uUvod.h"

#include "AppUtilsMX.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>

namespace {
TfUvod *g_aktivni = nullptr;
} // namespace

TfUvod::TfUvod(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fUvod"));
    setWindowTitle(QStringLiteral("Úvodní obrazovka.."));
    setFixedSize(ScaleByDPI(320), ScaleByDPI(320));
    Position = poScreenCenter;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, ScaleByDPI(321), ScaleByDPI(321));
    Image1->setScaledContents(true);
    label1 = new QLabel(this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setGeometry(ScaleByDPI(8), ScaleByDPI(8), ScaleByDPI(265), ScaleByDPI(145));
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1->setTextFormat(Qt::PlainText);
    label1->setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(13);
    f.setItalic(true);
    label1->setFont(f);
    label1->clear();
    g_aktivni = this;
}

TfUvod::~TfUvod()
{
    // A window made later may have taken over the pointer, and its registration must stay.
    if (g_aktivni == this) g_aktivni = nullptr;
}

TfUvod *TfUvod::Aktivni()
{
    return g_aktivni;
}

void TfUvod::SetPicture(const QPixmap &picture)
{
    Image1->setPixmap(picture);
}

void TfUvod::SetText(const QString &s)
{
    // Ends the progress line, so the next SetProgress adds a line instead of overwriting this
    // text.
    FPrubehNaKonci = false;
    label1->setText(label1->text() + QLatin1Char('\n') + s);
    label1->repaint();
    QCoreApplication::processEvents();
}

void TfUvod::SetProgress(const QString &s)
{
    QString text = label1->text();
    // Cuts from the last line break on, so s should be a single line: lines A and 10 % become A
    // and 20 %.
    if (FPrubehNaKonci) text.truncate(text.lastIndexOf(QLatin1Char('\n')));
    FPrubehNaKonci = true;
    label1->setText(text + QLatin1Char('\n') + s);
    label1->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
