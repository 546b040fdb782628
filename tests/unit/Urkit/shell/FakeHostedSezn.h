/*
 * Builds a small real window with a grid and a close button, and implements both the hosting and
 * the list interface on one object, so a main window can open, show and close it like a list.
 * Calls worth checking are written to a journal owned by the test, each line beginning with the
 * list's name, so several lists can share one journal and their order stays visible. The other
 * methods return fixed answers. Closing destroys the object, and its destructor tells the main
 * window before noting "freed".
 */
#pragma once
// A list form double for the main window: a window whose Panel1 (a grid of
// rows the test gives and a close button) moves onto a page, recording what
// the main window asks of it.

#include "HostedSezn.h"
#include "uFormMX.h"
#include "uUrHlavniZaklad.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

// Must be created with new, because CloseSezn deletes it.
class FakeHostedSezn : public TFormMX, public IHostedSezn, public IFormUrSezn {
public:
    // The grid takes its size from columns and rows, and both may be left out for an empty grid.
    // The journal may be null; then nothing is recorded.
    FakeHostedSezn(QString name, QString caption, QStringList *journal, const QStringList &columns = {},
                   const QList<QStringList> &rows = {})
        : m_name(std::move(name)), m_caption(std::move(caption)), m_journal(journal)
    {
        setObjectName(m_name);
        setWindowTitle(m_caption);
        // Grid and button are children of this panel and not of the form, so they go along when
        // the panel is moved to a page.
        m_panel = new QWidget(this);
        m_panel->setObjectName(QStringLiteral("Panel1"));
        m_grid = new QTableWidget(int(rows.size()), int(columns.size()), m_panel);
        m_grid->setObjectName(QStringLiteral("DBGridEh1"));
        m_grid->setHorizontalHeaderLabels(columns);
        m_grid->horizontalHeader()->setStretchLastSection(true);
        m_grid->verticalHeader()->hide();
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) m_grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
        m_close = new QPushButton(QStringLiteral("Zavřít"), m_panel);
        m_close->setObjectName(QStringLiteral("BtnZavrit"));
        auto *layout = new QVBoxLayout(m_panel);
        layout->addWidget(m_grid, 1);
        layout->addWidget(m_close, 0, Qt::AlignRight);
        auto *own = new QVBoxLayout(this);
        own->addWidget(m_panel);
        // The button takes the same path as a close asked for by the main window, so the journal
        // reads the same in both cases.
        QObject::connect(m_close, &QPushButton::clicked, this, [this] { CloseSezn(); });
    }
    ~FakeHostedSezn() override
    {
        // What the list's own destruction does: the main window takes its page away.
        if (TfUrHlavniZaklad *main = fUrHlavniZaklad()) main->ListPageClosed(this);
        // Written after the main window has been told, so anything the page removal records stands
        // before "freed". When no main window exists, this is the only step.
        note(QStringLiteral("freed"));
    }

    // IHostedSezn
    IFormUrSezn &Sezn() override { return *this; }
    TFormMX *Form() override { return this; }
    QWidget *Panel1() override { return m_panel; }
    bool IsRecordList() const override { return true; }
    // Only stored; EvidenceIdentifikace returns it, so the main window reads back the identity it
    // assigned.
    void SetEvidenceIdentifikace(const TEvidenceIdentifikace &identity) override { m_identity = identity; }
    void Init() override { note(QStringLiteral("Init")); }
    void OpenTableDefFiltr(bool hlasit, bool ptatSe) override
    {
        // The flags appear as digits, for example "OpenTableDefFiltr 1 0" for true and false. The
        // line is written before openError runs, so a failed opening is recorded too.
        note(QStringLiteral("OpenTableDefFiltr %1 %2").arg(hlasit).arg(ptatSe));
        if (openError) openError();
    }
    void OpenTableFiltr(const QString &kod, bool ptatSe) override
    {
        note(QStringLiteral("OpenTableFiltr %1 %2").arg(kod).arg(ptatSe));
    }
    void CloseDetailConnection() override { note(QStringLiteral("CloseDetail")); }
    void ShowUpzn() override { note(QStringLiteral("ShowUpzn")); }
    void CloseUpzn() override { note(QStringLiteral("CloseUpzn")); }
    bool UpznDocasneZavreno() const override { return false; }
    QWidget *Grid() override { return m_grid; }
    // Answers from the public field, which a test sets to pretend that a search is being typed in
    // the grid.
    bool GridInIncSearch() const override { return incSearch; }
    void StopIncSearch() override
    {
        // Clears the state as well as noting the call, so a later GridInIncSearch returns false.
        incSearch = false;
        note(QStringLiteral("StopIncSearch"));
    }
    void GridKeyDown(int &key, Qt::KeyboardModifiers) override
    {
        // Noted before the key may be cleared, so the journal shows the key that arrived and not
        // 0.
        note(QStringLiteral("GridKey %1").arg(key));
        // The key is passed by reference and 0 tells the caller that it was used up. Other keys
        // come back unchanged, so a test can check both outcomes.
        if (key == Qt::Key_F2) key = 0; // the list uses F2
    }
    QPushButton *CloseButton() override { return m_close; }
    void CloseSezn() override
    {
        note(QStringLiteral("Close"));
        // Nothing of the object may be used after this call, which is why the note is written
        // first. The destructor then adds "freed".
        delete this;
    }

    // IFormUrSezn
    const TZaznamClass *GetZaznamClass() const override { return nullptr; }
    // There is no data behind this list: the record class and the memory table are both null, and
    // the refresh methods do nothing.
    MemTable *MemoryTable() const override { return nullptr; }
    TEvidenceIdentifikace EvidenceIdentifikace() const override { return m_identity; }
    QString FormName() const override { return m_name; }
    QString Caption() const override { return m_caption; }
    void RefreshTable() override {}
    void RefreshRecord(const IntegerArray &, bool, TfProgressBarMX *, bool) override {}
    void DeleteRecordAdoMD(const IntegerArray &) override {}
    void RefreshFieldDefsDS() override {}
    bool CanOpen(bool) const override { return true; }
    void DestroyUpzn() override {}
    // The list interface closes through the same method, so the object is gone when this returns.
    void Close() override { CloseSezn(); }
    void SetGridFont(int, const QString &) override {}
    TDetailCardKind DetailCardKind() const override { return TDetailCardKind::None; }
    bool DetailHasGrid() const override { return false; }
    void SetDetailGridFont(int, const QString &) override {}
    int TabSetDetailIndex() const override { return 0; }
    void TabSetDetailChange(int) override {}
    bool GetDetailMultiThread() const override { return false; }

    bool incSearch = false;
    // When set, runs while the table is being opened; a test can throw from it to play an opening
    // that fails.
    std::function<void()> openError;

private:
    void note(const QString &what)
    {
        // A line reads "name what", for example "X Init" for a list named X.
        if (m_journal) *m_journal << m_name + QLatin1Char(' ') + what;
    }
    QString m_name;
    QString m_caption;
    // Belongs to the test and must outlive the form, whose destructor still writes to it.
    QStringList *m_journal;
    QWidget *m_panel;
    QTableWidget *m_grid;
    QPushButton *m_close;
    TEvidenceIdentifikace m_identity;
};
