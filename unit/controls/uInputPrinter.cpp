/*
 * Shows a modal list of printers and returns the index of the chosen one. InputPrinter fills the
 * combo box from ReportPrinterNames() in the list's order, so the box's index is also the index in
 * that list. The buttons set FRes before they close the dialog, and the index counts just when
 * Res() reports a confirmation.
 */
#include "uInputPrinter.h"

#include "FormPieces.h"
#include "AppUtilsMX.h"
#include "ReportPrinting.h"
#include "SignalGuard.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfInputPrinter::TfInputPrinter(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputPrinter"));
    SetKeyPreview(true);
    auto *top = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *box = new QVBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("Tiskárna"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(ScaleByDPI(300));
    // With a buddy, a letter marked by "&" in the label's text becomes a shortcut to the combo
    // box.
    Label1->setBuddy(ComboBox1);
    box->addWidget(Label1);
    box->addWidget(ComboBox1);
    top->addWidget(GroupBox1);

    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons ok = AddOkZrusitRow(buttons, this, QStringLiteral("BitBtn2"), QStringLiteral("BitBtn1"));
    BitBtn2 = ok.Ok;
    BitBtn1 = ok.Zrusit;
    top->addLayout(buttons);

    QObject::connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] {
        FRes = true;
        accept();
    }));
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        reject();
    }));
}

int InputPrinter(const QString &ALabel, const QString &ACaption)
{
    TfInputPrinter form;
    form.Label1->setText(ALabel);
    form.setWindowTitle(ACaption);
    form.ComboBox1->addItems(ReportPrinterNames());
    // Preselects the default printer. An index of -1 leaves the box without a choice, and
    // confirming it like that also returns -1.
    form.ComboBox1->setCurrentIndex(ReportPrinterIndex(ReportDefaultPrinterName()));
    form.ShowModal({QStringLiteral("InputPrinter"), ACaption, ALabel, {}, 0});
    return form.Res() ? form.ComboBox1->currentIndex() : -1;
}
