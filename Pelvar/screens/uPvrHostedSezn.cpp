#include "uPvrHostedSezn.h"

#include "AdoMD.h"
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

class THostedSeznAdapter : public QObject, public IHostedSezn, public IFormUrSezn {
public:
    explicit THostedSeznAdapter(TfFormUrSezn *list) : QObject(list), m_list(list)
    {
        setObjectName(QStringLiteral("HostedSezn"));
        // "Zavřít" of a list on a page: the list's own handler first (it may
        // close the main window when this is the only page), then the page
        // goes, once the click has returned.
        QObject::connect(m_list->BtnZavrit, &QPushButton::clicked, this, Guarded([this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const TUrFormsServices &s = UrFormsServices();
                    if (!UrIsOnMainPage(m_list) || (s.IsOnlyVisiblePage && s.IsOnlyVisiblePage(m_list))) return;
                    CloseSezn();
                },
                Qt::QueuedConnection);
        }));
    }

    // IHostedSezn
    IFormUrSezn &Sezn() override { return *this; }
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

    // IFormUrSezn
    const TZaznamClass *GetZaznamClass() const override { return m_list->GetZaznamClass(); }
    MemTable *MemoryTable() const override { return m_list->AdoMd(); }
    TEvidenceIdentifikace EvidenceIdentifikace() const override { return m_list->EvidenceIdentifikace(); }
    QString FormName() const override { return m_list->objectName(); }
    QString Caption() const override { return m_list->windowTitle(); }
    void RefreshTable() override { m_list->RefreshTable(); }
    void RefreshRecord(const IntegerArray &poleId, bool zaznamSeradit, TfProgressBarMX *progressBar,
                       bool afterInsertLocateRec) override
    {
        m_list->RefreshRecord(poleId, zaznamSeradit, progressBar, afterInsertLocateRec);
    }
    void DeleteRecordAdoMD(const IntegerArray &poleId) override { m_list->DeleteRecordAdoMD(poleId); }
    void RefreshFieldDefsDS() override { m_list->RefreshFieldDefsMX(); }
    bool CanOpen(bool vyvolatChybu) const override { return m_list->CanOpen(vyvolatChybu); }
    void DestroyUpzn() override { m_list->DestroyUpzn(); }
    void Close() override { CloseSezn(); }
    void SetGridFont(int size, const QString &name) override
    {
        QFont font = m_list->DBGridEh1->font();
        if (size > 0) font.setPointSize(size);
        if (!name.isEmpty()) font.setFamily(name);
        m_list->DBGridEh1->setFont(font);
    }
    TDetailCardKind DetailCardKind() const override { return TDetailCardKind::None; }
    bool DetailHasGrid() const override { return false; }
    void SetDetailGridFont(int, const QString &) override {}
    int TabSetDetailIndex() const override { return -1; }
    void TabSetDetailChange(int) override {}
    bool GetDetailMultiThread() const override { return false; }

private:
    TfFormUrSezn *m_list;
};

} // namespace

IHostedSezn *HostedSezn(TfFormUrSezn *list)
{
    if (auto *existing = FindChildControl<THostedSeznAdapter>(*list, QStringLiteral("HostedSezn"), Qt::FindDirectChildrenOnly))
        return existing;
    return new THostedSeznAdapter(list);
}
