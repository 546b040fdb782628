#include "TransferInfoWindow.h"

#include "TransferInfoMX.h"
#include "uFormInfo.h"
#include "uProgressBarMX.h"

#include <QApplication>
#include <QThread>

namespace {

// The layer's texts break lines with CR LF; a label wants LF.
QString labelText(const QString &text)
{
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class TransferInfoWindow : public TTransferInfoMX {
public:
    explicit TransferInfoWindow(const QString &text) : m_form(ShowFormInfo(labelText(text)))
    {
        // Esc reaches the window only when it has the focus.
        m_form->activateWindow();
    }
    void SetText(const QString &text) override { m_form->Info(labelText(text)); }
    // Other windows repaint and run their timers; their input is dropped, so
    // no second transfer starts while this one runs.
    void ProcessMessages() override { ProcessMessagesForWindow(m_form.get()); }
    bool Aborted() const override { return m_form->Aborted(); }

private:
    std::unique_ptr<TfFormInfo> m_form;
};

} // namespace

std::unique_ptr<TTransferInfoMX> CreateTransferInfoWindow(const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return nullptr;
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) return nullptr;
    return std::make_unique<TransferInfoWindow>(text);
}
