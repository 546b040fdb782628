#pragma once
// "Oznámení výrobci o vzniku nestandardní situace": offers to send the
// program's log to the maker after an error was logged, and sends it. The
// exit offers it; the administrator menu opens it too.

#include "Currency.h"
#include "SynaUtilsMX.h"
#include "uFormMX.h"

class QLabel;
class QPushButton;

class TfSendLog : public TFormMX {
public:
    explicit TfSendLog(QWidget *parent = nullptr);

    // Creates the form, shows it modally and frees it.
    static void Open();
    // Sends the log lines of yesterday and today to the maker's support
    // server. Never raises: a failure is logged as a warning, and its text
    // is the result (empty after a success).
    static QString SendLog(const TProxyNas &ProxyNas, const TSockStatusEvent &OnSockStatus);

    // The buttons' work.
    void btnSendClick();
    void btnZavritClick();

    QLabel *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *labStatus;
    QPushButton *btnSend;
    QPushButton *btnZavrit;

    Currency TotalKb() const { return FTotlaKbDownload; }

private:
    void sockStatus(TTransferState &transfer, TSockReason reason, int64_t value);

    Currency FTotlaKbDownload;
    // Asked by "Zavřít bez informování": the transfer stops at its next step.
    bool FPreruseno = false;
};
