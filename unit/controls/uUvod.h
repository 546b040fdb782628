#pragma once
// The start-up window: a picture and a label that gets one line per start-up step.

#include "uFormMX.h"

class QLabel;

class TfUvod : public TFormMX {
public:
    explicit TfUvod(QWidget *parent = nullptr);
    ~TfUvod() override;

    // The start-up window while one exists (the last one made); null otherwise.
    static TfUvod *Aktivni();

    void SetPicture(const QPixmap &picture);
    // Appends a line break and the text, repaints and lets pending events run.
    void SetText(const QString &s);
    // How far a long step has got: the last line, in place of the step's
    // previous one; repaints, and lets pending events other than the user's
    // input run, so that the window keeps painting.
    void SetProgress(const QString &s);

    QLabel *label1;
    QLabel *Image1;

private:
    // The last line is a progress line that the next one replaces.
    bool FPrubehNaKonci = false;
};
