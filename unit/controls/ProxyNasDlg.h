#pragma once
// The proxy dialog "Nastavení proxy": address, port, user and password of the
// proxy server, each of which may stay empty. Installed as the network
// layer's proxy dialog (TCoreServices::proxyDialog) by ProvideVisualServices.

#include "uFormMX.h"

class QLineEdit;
class QPushButton;
struct TProxyNas;

class TfProxyNas : public TFormMX {
public:
    explicit TfProxyNas(QWidget *parent = nullptr);

    void SetValues(const TProxyNas &proxy);
    TProxyNas Values() const;

    QLineEdit *edProxyHost;
    QLineEdit *edProxyPort;
    QLineEdit *edProxyUser;
    QLineEdit *edProxyPass;
    QPushButton *btnOK;
    QPushButton *btnClose;
};

// Shows the dialog with the values of `proxy`; on confirmation writes the four
// values back and returns True.
bool ShowProxyNasDialog(TProxyNas &proxy);
