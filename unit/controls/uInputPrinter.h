#pragma once
// The dialog that asks for one of the installed printers.

#include "uFormMX.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TfInputPrinter : public TFormMX {
public:
    explicit TfInputPrinter(QWidget *parent = nullptr);

    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QComboBox *ComboBox1;
};

// The index of the chosen printer in the program's printer list
// (ReportPrinterNames), -1 when the user did not confirm or chose none.
int InputPrinter(const QString &ALabel, const QString &ACaption);
