// The windows the network layer asks for: the transfer progress window and
// the proxy dialog.
#include "ProxyNasDlg.h"
#include "ScriptedDialogService.h"
#include "SynaUtilsMX.h"
#include "TransferInfoMX.h"
#include "uFormInfo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <thread>

// The info window belongs to the returned object: GetForm finds it while w lives and gives null
// once w is reset. The text arrives with CR LF line ends and is shown with plain line feeds, after
// two more that push it down in the label. InfoText gives it back without those two.
TEST(TransferInfoWindow, ShowsTheTextAndEscAborts)
{
    std::unique_ptr<TTransferInfoMX> w = CreateTransferInfoMX(QStringLiteral("Stahuji soubor ze serveru\r\nPočet"));
    ASSERT_TRUE(w);
    TfFormInfo *form = TfFormInfo::GetForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Label1->text(), QStringLiteral("\n\nStahuji soubor ze serveru\nPočet"));
    w->SetText(QStringLiteral("Odesílám na server\r\nPočet Kbyte odesláno: 2,50"));
    EXPECT_EQ(form->InfoText(), QStringLiteral("Odesílám na server\nPočet Kbyte odesláno: 2,50"));
    EXPECT_FALSE(w->Aborted());
    // The key is only queued here. It reaches the window when ProcessMessages runs, so Aborted has
    // to be read after that call.
    QApplication::postEvent(form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    w->ProcessMessages();
    EXPECT_TRUE(w->Aborted());
    w.reset();
    EXPECT_EQ(TfFormInfo::GetForm(), nullptr);

    // Transfers on other threads run without a window.
    bool none = false;
    // The join comes before none is read, so the thread's write is finished and visible here.
    std::thread([&] { none = CreateTransferInfoMX(QStringLiteral("x")) == nullptr; }).join();
    EXPECT_TRUE(none);
}

TEST(ProxyNasDialog, ConfirmWritesBackAndCancelKeepsTheSystemProxy)
{
    // The dialog takes host and port from this variable: the URL is split into proxy.firma.cz and
    // 3128, while user and password come from p.
    qputenv("http_proxy", "http://proxy.firma.cz:3128");
    TProxyNas p{QString(), QString(), QStringLiteral("jan"), QStringLiteral("heslo")};
    {
        ScopedScriptedDialogs dialogs;
        dialogs->push(ScriptedAnswer::Do([](QDialog &d) {
            auto *dlg = static_cast<TfProxyNas *>(&d);
            EXPECT_EQ(dlg->edProxyHost->text(), QStringLiteral("proxy.firma.cz"));
            EXPECT_EQ(dlg->edProxyPort->text(), QStringLiteral("3128"));
            EXPECT_EQ(dlg->edProxyPass->echoMode(), QLineEdit::Password);
            QStringList captions;
            for (QLabel *l : d.findChildren<QLabel *>()) captions << l->text();
            EXPECT_EQ(captions, (QStringList{QStringLiteral("Proxy adresa (IP):"), QStringLiteral("Proxy port:"),
                                             QStringLiteral("Proxy jméno k autorizaci:"),
                                             QStringLiteral("Proxy heslo k autorizaci:")}));
            dlg->edProxyPort->setText(QStringLiteral("8080"));
            // An emptied user must come back empty, while the password, which the script leaves
            // alone, must come back as it went in.
            dlg->edProxyUser->setText(QString());
            dlg->btnOK->click();
        }));
        EXPECT_TRUE(EditProxyNas(p));
        ASSERT_EQ(dialogs->requests().size(), 1);
        EXPECT_EQ(dialogs->requests()[0].title, QStringLiteral("Nastavení proxy"));
    }
    EXPECT_EQ(p, (TProxyNas{QStringLiteral("proxy.firma.cz"), QStringLiteral("8080"), QString(),
                            QStringLiteral("heslo")}));

    p = TProxyNas{QStringLiteral("jiny"), QStringLiteral("1"), QStringLiteral("jan"), QStringLiteral("heslo")};
    // Cancelling returns false but still replaces host and port: jiny and 1 become proxy.firma.cz
    // and 3128. User and password stay as passed.
    for (const ScriptedAnswer &cancel : {ScriptedAnswer::Press(1), ScriptedAnswer::Esc()}) {
        ScopedScriptedDialogs dialogs;
        dialogs->push(cancel);
        TProxyNas q = p;
        EXPECT_FALSE(EditProxyNas(q));
        EXPECT_EQ(q, (TProxyNas{QStringLiteral("proxy.firma.cz"), QStringLiteral("3128"), QStringLiteral("jan"),
                                QStringLiteral("heslo")}));
    }
    // The environment belongs to the whole process, so the variable must not stay set for tests
    // that run later.
    qunsetenv("http_proxy");
}
