#pragma once
// The about box: the program's name, purpose, version and web address.

#include "uFormMX.h"

class QLabel;
class QPushButton;

class TfAbout : public TFormMX {
public:
    explicit TfAbout(QWidget *parent = nullptr);

    // Shows the box modally.
    static void Open(QWidget *parent = nullptr);

    QLabel *Obrazek;
    QLabel *LinkLabel;
    QPushButton *BtnOK;
};
