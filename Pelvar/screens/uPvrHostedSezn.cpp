/*
 * Presents a record list to the main window through IHostedSezn by forwarding to the list's own
 * methods and widgets. HostedSezn makes the adapter on the first request as a direct child of the
 * list, and later requests find the same one again. The adapter also listens to the list's close
 * button, so that a click on a hosted list ends in CloseSezn.
 */
#include "uPvrHostedSezn.h"

#include "ChildControls.h"
#include "SeznGrid.h"
#include "SignalGuard.h"
#include "UrFormsServices.h"
#include "uFormUrSezn.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace {

class THostedSeznAdapter : public QObject, public IHostedSezn {
public:
    explicit THostedSeznAdapter(TfFormUrSezn *list) : QObject(list), m_list(list), m_sezn(*list)
    {
        // HostedSezn searches for this very name. If the two strings differed, each request would
        // make another adapter and connect another close handler.
        setObjectName(QStringLiteral("HostedSezn"));
        // "Zavřít" of a list on a page: the list's own handler first (it may
        // close the main window when this is the only page), then the page
        // goes, once the click has returned.
        QObject::connect(m_list->BtnZavrit, &QPushButton::clicked, this, Guarded([this] {
            // With the adapter as context, Qt drops the queued call if the list and its adapter
            // are destroyed before it runs.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const TUrFormsServices &s = UrFormsServices();
                    // Tested when the queued call runs, so it sees what the list's own handler has
                    // done. A list that is off the main page, or is its only visible page, stays.
                    // Without an IsOnlyVisiblePage service only the first test counts.
                    if (!UrIsOnMainPage(m_list) || (s.IsOnlyVisiblePage && s.IsOnlyVisiblePage(m_list))) return;
                    CloseSezn();
                },
                Qt::QueuedConnection);
        }));
    }

    // IHostedSezn
    IFormUrSezn &Sezn() override { return m_sezn; }
    TFormMX *Form() override { return m_list; }
    QWidget *Panel1() override { return m_list->PageList; }
    bool IsRecordList() const override { return true; }
    void SetEvidenceIdentifikace(const TEvidenceIdentifikace &identity) override
    {
        m_list->SetEvidenceIdentifikace(identity);
    }
    void Init() override { m_list->Init(); }
    void OpenTableDefFiltr(bool hlasitChybnyFiltr, bool ptatSeNaParametry) override
    {
        // The list's last argument has the opposite sense, so the flag is negated here and in
        // OpenTableFiltr: true arrives as false.
        m_list->OpenTableDefFiltr(hlasitChybnyFiltr, !ptatSeNaParametry);
    }
    void OpenTableFiltr(const QString &kodFiltru, bool ptatSeNaParametry) override
    {
        m_list->OpenTableFiltr(kodFiltru, !ptatSeNaParametry);
    }
    void CloseDetailConnection() override { m_list->CloseDetailConnection(); }
    void ShowUpzn() override { m_list->ShowUpzn(); }
    void CloseUpzn() override { m_list->CloseUpzn(); }
    bool UpznDocasneZavreno() const override { return m_list->GetUpznDocasneUzavren(); }
    QWidget *Grid() override { return m_list->DBGridEh1; }
    bool GridInIncSearch() const override { return m_list->DBGridEh1->IncrementalSearching(); }
    void StopIncSearch() override { m_list->DBGridEh1->StopIncrementalSearch(); }
    void GridKeyDown(int &key, Qt::KeyboardModifiers shift) override
    {
        m_list->DBGridEhKeyDown(*m_list->DBGridEh1, key, shift);
    }
    QPushButton *CloseButton() override { return m_list->BtnZavrit; }
    void CloseSezn() override { FreeSezn(m_list); }

private:
    TfFormUrSezn *m_list;
    TFormUrSeznAdapter m_sezn;
};

} // namespace

IHostedSezn *HostedSezn(TfFormUrSezn *list)
{
    // The adapter has no meta-object of its own: the dynamic type decides.
    if (auto *existing = FindChildControl<THostedSeznAdapter>(*list, QStringLiteral("HostedSezn"), Qt::FindDirectChildrenOnly))
        return existing;
    return new THostedSeznAdapter(list);
}
