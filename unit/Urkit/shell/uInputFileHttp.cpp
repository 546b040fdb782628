/*
 * Lets the user name a file either by local path or by internet address and returns it as one
 * string. Open fills the form through SetCesta, runs it modally and reads the answer back through
 * Cesta. The state of rbHttp decides throughout: optionChanged derives from it which edit is
 * usable, and Cesta which edit is read. The text of the unchosen edit stays in place, so switching
 * back to the file option shows the earlier path again.
 */
#include "uInputFileHttp.h"

#include "AppUtilsMX.h"
#include "BrowserUrl.h"
#include "DialogService.h"
#include "FileUtilsMX.h"
#include "FormPieces.h"
#include "ShellServices.h"
#include "SignalGuard.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TfInputFileHttp::TfInputFileHttp(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputFileHttp"));
    setWindowTitle(QStringLiteral("Výběr souboru"));
    GroupBox1 = new QGroupBox(QStringLiteral("Cesta k souboru"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    rbDir = new QRadioButton(QStringLiteral("Připojit soubor z tohoto počítače nebo lokálního serveru:"), GroupBox1);
    rbDir->setObjectName(QStringLiteral("rbDir"));
    JvFESoubor = new QLineEdit(GroupBox1);
    JvFESoubor->setObjectName(QStringLiteral("JvFESoubor"));
    btnSoubor = new QToolButton(GroupBox1);
    btnSoubor->setObjectName(QStringLiteral("btnSoubor"));
    btnSoubor->setText(QStringLiteral("..."));
    rbHttp = new QRadioButton(QStringLiteral("Připojit z internetu:"), GroupBox1);
    rbHttp->setObjectName(QStringLiteral("rbHttp"));
    editHttp = new QLineEdit(QStringLiteral("http://"), GroupBox1);
    editHttp->setObjectName(QStringLiteral("editHttp"));
    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, this, QStringLiteral("btnOK"), QStringLiteral("BtnZavrit"),
                                                  QStringLiteral("Zavřít"));
    btnOK = zaver.Ok;
    btnZavrit = zaver.Zrusit;

    auto *group = new QGridLayout(GroupBox1);
    group->addWidget(rbDir, 0, 0, 1, 2);
    group->addWidget(JvFESoubor, 1, 0);
    group->addWidget(btnSoubor, 1, 1);
    group->addWidget(rbHttp, 2, 0, 1, 2);
    group->addWidget(editHttp, 3, 0, 1, 2);
    auto *main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addLayout(buttons);
    resize(ScaleByDPI(460), sizeHint().height());

    // The two options are exclusive: the internet option's toggle tells of both.
    connect(rbHttp, &QRadioButton::toggled, this, Guarded([this] { optionChanged(); }));
    connect(btnSoubor, &QToolButton::clicked, this, Guarded([this] { chooseFile(); }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
        // FRes has to be set before the dialog closes, because Open decides by Res() whether it
        // changes its argument.
        FRes = true;
        accept();
    }));
    connect(btnZavrit, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        reject();
    }));
}

void TfInputFileHttp::SetCesta(const QString &cesta)
{
    // Kind 2 is the one treated as an internet address; any other kind, and so whatever an empty
    // path yields, lands in the file edit.
    if (GetPathKind(cesta) == 2) {
        editHttp->setText(cesta);
        rbHttp->setChecked(true);
        editHttp->setFocus();
    } else {
        JvFESoubor->setText(cesta);
        rbDir->setChecked(true);
    }
    // Called by hand because choosing rbDir on a new form leaves rbHttp unchecked as it was, so
    // its toggled signal does not fire and the edits would keep their initial look.
    optionChanged();
}

QString TfInputFileHttp::Cesta() const
{
    // With neither option checked the file edit is read, since the test asks about rbHttp alone.
    return (rbHttp->isChecked() ? editHttp : JvFESoubor)->text().trimmed();
}

void TfInputFileHttp::optionChanged()
{
    const bool http = rbHttp->isChecked();
    SetReadOnlyLook(JvFESoubor, http, false);
    btnSoubor->setEnabled(!http);
    SetReadOnlyLook(editHttp, !http, false);
    // The visibility test protects the address given to SetCesta: that runs before the form is
    // shown, and without the test the browser's address would replace it. Once the form is
    // visible, each switch to the internet option overwrites editHttp, unless the browser gives an
    // empty address.
    if (http && isVisible()) {
        const auto &browserUrl = ShellServices().browserUrl;
        // A browserUrl function set in the shell's services takes precedence; GetBrowserUrl is
        // asked when none is set.
        const QString url = browserUrl ? browserUrl() : GetBrowserUrl();
        if (!url.isEmpty()) editHttp->setText(url);
    }
}

void TfInputFileHttp::chooseFile()
{
    const QString file = QFileDialog::getOpenFileName(this, windowTitle(), JvFESoubor->text(),
                                                      QStringLiteral("Všechny soubory (*)"));
    // A cancelled file dialog returns an empty string, and the path entered before then stays.
    if (!file.isEmpty()) JvFESoubor->setText(file);
}

bool TfInputFileHttp::Open(QString &cesta)
{
    TfInputFileHttp form;
    form.SetCesta(cesta);
    Dialogs().exec(form, DialogRequest{QStringLiteral("InputFileHttp"), form.windowTitle(), cesta,
                                       {form.btnOK->text(), form.btnZavrit->text()}, 0});
    if (!form.Res()) return false;
    cesta = form.Cesta();
    return true;
}
