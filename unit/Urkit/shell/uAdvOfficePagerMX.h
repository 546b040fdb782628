#pragma once
// The pager of the main window: one tab per open list, tabs that can be
// moved by dragging and closed by their button, and the scroll buttons
// "Předchozí" and "Další", which scroll the tab strip to its first and to its
// last tab. The pager never removes a page itself: a close request goes to
// OnClosePage.

#include "uFormUrSeznList.h"

#include <QPointer>
#include <QTabWidget>
#include <functional>

class IHostedSezn;
class QToolButton;
class TFormMX;

// One page: the identity of the list it hosts, and the list.
class TAdvOfficePageMX : public QWidget {
public:
    explicit TAdvOfficePageMX(QWidget *parent = nullptr);

    TEvidenceIdentifikace FEvidenceIdentifikace;
    // The list form on the page while its window exists; null otherwise.
    IHostedSezn *GetFormUrSezn() const;
    void SetFormUrSezn(IHostedSezn *sezn);
    TFormMX *Form() const { return m_form; }

    // Runs when the page becomes visible.
    std::function<void()> OnShow;

protected:
    void showEvent(QShowEvent *e) override;

private:
    IHostedSezn *m_sezn = nullptr;
    QPointer<TFormMX> m_form;
};

class TAdvOfficePagerMX : public QTabWidget {
public:
    explicit TAdvOfficePagerMX(QWidget *parent = nullptr);

    TAdvOfficePageMX *Page(int index) const;
    TAdvOfficePageMX *ActivePage() const;
    int PageCount() const { return count(); }

    // Makes the page active without telling OnChanging and OnChange (the
    // program's own change, not the user's).
    void ActivateQuietly(QWidget *page);

    // Scroll the tab strip to its first / last tab.
    void ScrollFirstBtnClickMX();
    void ScrollLastBtnClickMX();

    QToolButton *btnPredchozi;
    QToolButton *btnDalsi;

    // A page's close button.
    std::function<void(TAdvOfficePageMX *page)> OnClosePage;
    // Before the active page changes (from, to; either may be null).
    std::function<void(TAdvOfficePageMX *from, TAdvOfficePageMX *to)> OnChanging;
    // After it changed.
    std::function<void()> OnChange;

private:
    void scrollTo(const char *buttonName);
    QPointer<TAdvOfficePageMX> m_active;
};
