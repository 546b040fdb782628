#pragma once
// The progress window "Čekejte prosím": a gauge and a cancel button that long
// operations on the main thread step forward. Its filtered pump keeps the
// program painted and its timers running while input to other windows is
// dropped; the caller polls Storno after each step.

#include <QDialog>
#include <memory>

class QGroupBox;
class QProgressBar;
class QPushButton;

class TfProgressBarMX : public QDialog {
public:
    explicit TfProgressBarMX(QWidget *parent = nullptr);

    int Max() const;
    void SetMax(int max); // resets the progress to 0
    void SetShowStorno(bool show);
    int Step() const { return FStep; }
    void SetStep(int step) { FStep = step; }
    bool Storno() const { return FStorno; }

    void SetPosition(int value);
    int Position() const;
    void DoStep(int multiplier = 1);
    // Processes what is waiting: paints, timers and posted events of every
    // window, input only of this window. Returns when nothing is left.
    void ProcessMessagesWnd();

    QGroupBox *gb1;
    QPushButton *btnCancel;
    QProgressBar *Gauge;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    int FStep = 1;
    bool FStorno = false;
};

// The filtered pump of ProcessMessagesWnd for any window that long work on
// the main thread keeps alive: paints, timers and posted events of every
// window, input only of `window`.
void ProcessMessagesForWindow(QWidget *window);

// Creates the window without an owner (the caller deletes it). aTop > -1 places
// it at (aLeft, aTop) instead of the centre of the main form.
class TProgressMX;
// The window behind the non-visual layer's progress (TCoreServices::progressWindow).
std::unique_ptr<TProgressMX> CreateProgressWindowMX(int aMax, const QString &aText, const QString &aCaption,
                                                    bool aShowStorno);

TfProgressBarMX *CreateProgressBar(int aMax, const QString &aText, const QString &aCaption, int aTop, int aLeft,
                                   bool aShow, bool aShowStorno);
