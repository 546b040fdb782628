#pragma once
// The window that shows an unexpected error: its text, the details with the
// diagnostic report (stack, system, active controls) and a button that mails
// the report to the maker. One at a time; it lives inside ShowException.

#include "SysUtilsMX.h"
#include "uFormMX.h"

#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfExceptDlgMX : public TFormMX {
public:
    explicit TfExceptDlgMX(QWidget *parent = nullptr);
    ~TfExceptDlgMX() override;

    // Descendants are passed in as a factory; empty: this class.
    using Factory = std::function<TfExceptDlgMX *()>;
    // Shows E (threadId 0: the main thread) and returns the report text in
    // logMessage; a message ending with CR LF loses it. Nothing is shown (and
    // the text stays empty) while another such dialog is open; nothing is
    // shown while the application terminates.
    static void ShowException(Exception &e, uint64_t threadId = 0, QString *logMessage = nullptr,
                              const Factory &factory = {});
    // The handler form: a second error while a dialog is shown gets a plain message box.
    static void ExceptionHandler(Exception &e);
    // The same for an exception a worker thread handed over: shown only when
    // it is one of the program's exceptions, under the thread's id.
    static void ExceptionThreadHandler(std::exception_ptr error, uint64_t threadId);

    // SQL and similar context travels with the next report.
    static void AddDebugInfo(const QString &debugInfo);
    static QString GetDebugInfoText();
    static QStringList DebugInfo();

    static void SetReportAddress(const QString &address);
    static QString ReportAddress();
    static TSystemReportParts ReportParts() { return srStack | srSystem | srControls; }
    static void SetApplicationTerminating(bool terminating);
    static TfExceptDlgMX *Current();

    QString ReportAsText() const;
    void CopyReportToClipboard();
    bool DetailsVisible() const { return FDetailsVisible; }
    void SetDetailsVisible(bool value);
    const QStringList &Report() const { return FReport; }

    virtual int ReportSeparatorWidth() const { return 78; }
    virtual QChar ReportSeparatorChar() const { return QLatin1Char('-'); }

    QPushButton *SendBtn;
    QPlainTextEdit *TextLabel;
    QPushButton *OkBtn;
    QPushButton *DetailsBtn;
    QFrame *Bevel1;
    QPlainTextEdit *DetailsMemo;
    QLabel *LCaption;
    QLabel *ErrorIcon;

protected:
    virtual void EnableSend();
    virtual void DisableSend();
    virtual void FillReport();
    // For a handler that hides the dialog (which ends its modal run) to hand
    // the user another window: once the handler returns, the dialog is shown
    // again, modally, unless it was closed meanwhile (KeepClosed).
    void ShowAgainWhenHidden() { FShowAgain = true; }
    void KeepClosed() { FShowAgain = false; }
    // Measures the window without its details anew, after a descendant added controls.
    void ResetNonDetailsHeight()
    {
        FNonDetailsHeight = 0;
        SetDetailsVisible(FDetailsVisible);
    }
    void showEvent(QShowEvent *e) override;
    void customEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void done(int r) override;

private:
    void buildDetails();
    void setText(const QString &text);

    bool FDetailsVisible = true;
    bool FShowAgain = false;
    QPointer<QWidget> FLastActiveControl;
    int FNonDetailsHeight = 0;
    int FFullHeight = 0;
    QStringList FReport;
    uint64_t FThreadID = 0;
    QString m_text; // the message with CR LF line breaks
};
