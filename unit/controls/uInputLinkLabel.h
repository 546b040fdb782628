#pragma once
// The editor of texts in the link labels' mark-up ("HTML editor"): a memo
// with buttons that insert the bold, italic, underline and colour tags at
// the selection, and a preview in a message box with the mark-up rendered.
// Line breaks of the memo are "<br>" in the text unless the caller keeps them.

#include "uFormMX.h"

#include <QFlags>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

enum TEditStyl { esNull = 0x1, esHtml = 0x2, esNenahrazujEnter = 0x4 };
Q_DECLARE_FLAGS(TEditStyls, TEditStyl)
Q_DECLARE_OPERATORS_FOR_FLAGS(TEditStyls)

// The memo's text of a mark-up text: every "<br>" (any case) a line break.
QString LinkLabelToMemo(const QString &text);
// The mark-up text of the memo's lines: joined by "<br>", or by CR LF with esNenahrazujEnter.
QString LinkLabelFromMemo(const QString &memoText, TEditStyls styls);

// A text after a pair of tags replaced the selection, and the caret between them.
struct TTagInsert {
    QString Text;
    int Caret = 0;
    friend bool operator==(const TTagInsert &, const TTagInsert &) = default;
};
TTagInsert InsertTagPair(const QString &text, int selStart, int selLength, const QString &open, const QString &close);
// The opening colour tag of a colour: its BGR number in decimal.
QString ColorTag(const QColor &color);

class TfInputLinkLabel : public TFormMX {
public:
    explicit TfInputLinkLabel(QWidget *parent = nullptr);

    // True when confirmed with "OK": AText then holds the edited text.
    // Sizes of 0 or less keep the designed ones.
    static bool Open(QString &AText, TEditStyls EditStyls = {}, int AWidth = 0, int AHeight = 0);

    // The text the memo stands for now.
    QString ResultText() const;

    QWidget *Panel1;
    QPushButton *btnClose;
    QPushButton *btnOK;
    QPushButton *btnUkazka;
    QWidget *Panel2;
    QToolButton *SpeedButton1;
    QToolButton *SpeedButton2;
    QToolButton *SpeedButton3;
    QToolButton *btnBarva;
    QGroupBox *GroupBox1;
    QPlainTextEdit *Memo1;

    void InsertTags(const QString &open, const QString &close);
    void btnBarvaClick();
    void btnUkazkaClick();

private:
    TEditStyls FEditStyls;
};
