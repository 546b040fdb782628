#pragma once
// Builders of the pieces forms repeat: a coloured strip, a row of buttons,
// the OK/Zrušit row, and a memo with a row of buttons under it. Every piece
// takes the object names its form gives (INI keys and tests find controls by
// them), and the widgets are made in the order the form lists them, so the
// focus moves through them in that order.

#include <QColor>
#include <QString>

class QBoxLayout;
class QGroupBox;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// A panel filled with `color` whatever the style; a `height` above 0 fixes
// its height (a thin line under a tool bar, a bar under a list).
QWidget *MakeColorStrip(QWidget *parent, const QString &objectName, const QColor &color, int height = 0);

// A push button added at the end of `row`.
QPushButton *AddRowButton(QBoxLayout *row, QWidget *parent, const QString &caption, const QString &objectName);

// The closing buttons of a dialog at the end of `row`, after a stretch:
// "OK", the default button, and "Zrušit" (or the form's own second caption,
// such as "Storno" or "Zavřít").
struct TOkZrusitButtons {
    QPushButton *Ok;
    QPushButton *Zrusit;
};
TOkZrusitButtons AddOkZrusitRow(QBoxLayout *row, QWidget *parent, const QString &okName, const QString &zrusitName,
                                const QString &zrusitCaption = QStringLiteral("Zrušit"));

// A memo in a group box, taking the spare height, and under it a panel
// whose row (without margins) takes the dialog's buttons; both go into `top`.
struct TMemoWithButtons {
    QGroupBox *Box;
    QPlainTextEdit *Memo;
    QWidget *Panel;
    QHBoxLayout *Buttons;
};
TMemoWithButtons AddMemoWithButtons(QBoxLayout *top, QWidget *parent, const QString &boxName, const QString &memoName,
                                    const QString &panelName);
