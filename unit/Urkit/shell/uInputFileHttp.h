#pragma once
// The question "a file of this computer or an address on the internet":
// two options, each with its edit; the edit of the option not chosen looks
// read-only. Choosing the internet option offers the address the web
// browser shows (the shell's services, browserUrl).

#include "uFormMX.h"


class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfInputFileHttp : public TFormMX {
public:
    explicit TfInputFileHttp(QWidget *parent = nullptr);

    // Opens on the option that suits cesta (an internet address or a file);
    // on "OK" cesta becomes the chosen edit's trimmed text and the result is
    // true; "Zavřít" leaves it unchanged.
    static bool Open(QString &cesta);

    QGroupBox *GroupBox1;
    QRadioButton *rbDir;
    QLineEdit *JvFESoubor;
    QToolButton *btnSoubor;
    QRadioButton *rbHttp;
    QLineEdit *editHttp;
    QPushButton *btnOK;
    QPushButton *btnZavrit;

    void SetCesta(const QString &cesta);
    QString Cesta() const;

private:
    void optionChanged();
    void chooseFile();
};
