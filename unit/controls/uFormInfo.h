#pragma once
// A borderless, non-modal information window whose centred text the caller
// replaces or extends while it works; Esc raises a flag the caller may poll.

#include <QDialog>

class QFrame;
class QLabel;

class TfFormInfo : public QDialog {
public:
    explicit TfFormInfo(QWidget *parent = nullptr);

    void Info(const QString &infoText);
    const QString &InfoText() const { return FInfoText; }
    bool Aborted() const { return FAbort; }
    void ClearAbort() { FAbort = false; }

    // Appends a line to the open information window, if any.
    static void ShowInfo(const QString &infoText);
    static TfFormInfo *GetForm();

    QFrame *Panel1;
    QLabel *Label1;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QString FInfoText;
    bool FAbort = false;
};

// Creates, sizes to the text, shows and fills the window; the caller deletes it.
TfFormInfo *ShowFormInfo(const QString &text);
