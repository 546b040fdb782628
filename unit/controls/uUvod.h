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

    QLabel *label1;
    QLabel *Image1;
};
