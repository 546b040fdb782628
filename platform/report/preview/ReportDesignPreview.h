#pragma once
// The designer's preview: one page of the prepared report at a time, the
// whole page in the room the preview has, with buttons to the other pages
// ("Stránka 2 z 5"), or a message where there is nothing to show. Only the
// page shown is drawn, so a long report costs one picture.

#include "PreparedReport.h"

#include <QWidget>
#include <memory>

class QLabel;
class QToolButton;

class ReportDesignPreview : public QWidget {
public:
    explicit ReportDesignPreview(QWidget *parent = nullptr);

    // Shows the report from the page shown before (the last, when it has
    // fewer pages now); without pages, says so.
    void setReport(std::shared_ptr<const PreparedReport> report);
    // Shows a text instead of a page.
    void setMessage(const QString &text);
    bool hasReport() const { return m_report != nullptr; }

    int pageCount() const;
    int page() const { return m_page; }
    void setPage(int page);

    QLabel *pageLabel() const { return m_picture; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw();

    std::shared_ptr<const PreparedReport> m_report;
    int m_page = 0;
    QLabel *m_picture = nullptr;
    QLabel *m_pages = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
};
