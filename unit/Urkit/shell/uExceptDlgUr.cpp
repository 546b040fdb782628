#include "uExceptDlgUr.h"

#include "AppUtilsMX.h"
#include "LogMX.h"
#include "ShellServices.h"
#include "SignalGuard.h"
#include "StdIcons.h"
#include "uTabSpolUr.h"
#include "uUrShellServices.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TExceptDlgUrGlobals &ExceptDlgUrGlobals()
{
    static TExceptDlgUrGlobals globals;
    return globals;
}

TfExceptDlgUr::TfExceptDlgUr(QWidget *parent) : TfExceptDlgMX(parent), FBylaVzniklaException(ErrorLogged())
{
    setObjectName(QStringLiteral("fExceptDlgUr"));
    // An exception dialog always counts as a logged error: the exit offers the log upload.
    SetErrorLogged();

    gbDoporuceni = new QGroupBox(this);
    gbDoporuceni->setObjectName(QStringLiteral("gbDoporuceni"));
    labDoporuceni = new QLabel(QStringLiteral("<b>Doporučení:</b> Doporučujeme stáhnout aktuální verzi. Pro stažení "
                                              "použijte funkci Aktualizace programu v menu Systém."),
                               gbDoporuceni);
    labDoporuceni->setObjectName(QStringLiteral("labDoporuceni"));
    labDoporuceni->setWordWrap(true);
    imgDoporuceni = new QLabel(gbDoporuceni);
    imgDoporuceni->setObjectName(QStringLiteral("imgDoporuceni"));
    imgDoporuceni->setPixmap(LoadStdIconSize(16, StdIconKind::Information).pixmap(16, 16));
    imgDoporuceni->setAlignment(Qt::AlignTop);
    auto *row = new QHBoxLayout(gbDoporuceni);
    row->addWidget(imgDoporuceni);
    row->addWidget(labDoporuceni, 1);
    // Between the message and the details.
    auto *main = static_cast<QVBoxLayout *>(layout());
    main->insertWidget(1, gbDoporuceni);

    const TDateTime vydani = ExceptDlgUrGlobals().DatumVydani;
    gbDoporuceni->setVisible(vydani > 0 && Date() - vydani > DoporuceniPoDnech);
    // Hidden, it takes no room, so the separator and the details move up by its height.
    ResetNonDetailsHeight();

    disconnect(SendBtn, nullptr, this, nullptr);
    connect(SendBtn, &QPushButton::clicked, this, Guarded([this] { SendBtnClick(); }));
}

void TfExceptDlgUr::ShowExceptionUr(Exception &e, uint64_t threadId, QString *logMessage)
{
    ShowException(e, threadId, logMessage, [] { return new TfExceptDlgUr(nullptr); });
}

void TfExceptDlgUr::SendBtnClick()
{
    const TShellServices &s = ShellServices();
    MX_ASSERT_MSG(s.ChybovyFormular, QStringLiteral("Není nastaven formulář chybového hlášení."));
    // Hidden, the dialog's modal run ends; unless the report goes out, the
    // dialog runs again once this handler has returned (even after an error).
    hide();
    ShowAgainWhenHidden();
    TExceptDlgUrReport report;
    report.JmenoUziv = ExceptDlgJmenoUziv();
    report.StackList = ReportAsText() + GetDebugInfoText();
    report.TypDB = UrTypDBChyby();
    report.Dodavatel = s.Dodavatel ? s.Dodavatel() : QString();
    report.NazevApl = s.NazevApl ? s.NazevApl() : QString();
    if (s.ChybovyFormular(report)) {
        // The maker has the report: unless an error was logged before, nothing is left to send at exit.
        if (!FBylaVzniklaException) ResetErrorLogged();
        KeepClosed();
        SetRes(true);
        accept();
    }
}
