/*
 * Lets the user edit the four proxy settings in a modal form and copies them back only after
 * confirmation. ShowProxyNasDialog fills the form through SetValues, runs it through the dialog
 * service and then reads Values. The button handlers store the outcome with SetRes before they
 * close the form, and that flag, not the result of exec, decides whether the caller's settings
 * change.
 */
#include "ProxyNasDlg.h"

#include "AppUtilsMX.h"
#include "DialogService.h"
#include "SignalGuard.h"
#include "SynaUtilsMX.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *addRow(QGridLayout *grid, QWidget *parent, int row, const QString &caption, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    auto *label = new QLabel(caption + QLatin1Char(':'), parent);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}
} // namespace

TfProxyNas::TfProxyNas(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fProxyNas"));
    setWindowTitle(QStringLiteral("Nastavení proxy"));
    Position = poMainFormCenter;
    SetKeyPreview(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(ScaleByDPI(12));
    edProxyHost = addRow(grid, this, 0, QStringLiteral("Proxy adresa (IP)"), "edProxyHost");
    edProxyPort = addRow(grid, this, 1, QStringLiteral("Proxy port"), "edProxyPort");
    edProxyUser = addRow(grid, this, 2, QStringLiteral("Proxy jméno k autorizaci"), "edProxyUser");
    edProxyPass = addRow(grid, this, 3, QStringLiteral("Proxy heslo k autorizaci"), "edProxyPass");
    edProxyPass->setEchoMode(QLineEdit::Password);
    edProxyHost->setMinimumWidth(ScaleByDPI(180));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Storno"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(ScaleByDPI(8));
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // SetRes comes before accept, because ShowProxyNasDialog reads Res as soon as the dialog has
    // ended.
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
        SetRes(true);
        accept();
    }));
    connect(btnClose, &QPushButton::clicked, this, Guarded([this] {
        SetRes(false);
        reject();
    }));
    SetEnterConfirmsIn(edProxyPass, btnOK);
}

void TfProxyNas::SetValues(const TProxyNas &proxy)
{
    edProxyHost->setText(proxy.ProxyHost);
    edProxyPort->setText(proxy.ProxyPort);
    edProxyUser->setText(proxy.ProxyUser);
    edProxyPass->setText(proxy.ProxyPass);
}

// Spaces around the address and the port are dropped, so a pasted " 8080 " becomes "8080". User
// and password are returned exactly as typed, since a space may belong to them.
TProxyNas TfProxyNas::Values() const
{
    return TProxyNas{edProxyHost->text().trimmed(), edProxyPort->text().trimmed(), edProxyUser->text(),
                     edProxyPass->text()};
}

bool ShowProxyNasDialog(TProxyNas &proxy)
{
    TfProxyNas dialog(QApplication::activeWindow());
    dialog.SetValues(proxy);
    DialogRequest request;
    request.kind = QStringLiteral("Input");
    request.title = dialog.windowTitle();
    // The order fixes the index of a scripted answer: 0 presses OK, 1 presses Storno. The captions
    // are read from the buttons because the scripted service finds a button by its text.
    request.buttons = {dialog.btnOK->text(), dialog.btnClose->text()};
    Dialogs().exec(dialog, request);
    // Without confirmation the caller's values stay untouched.
    if (!dialog.Res()) return false;
    proxy = dialog.Values();
    return true;
}
