#pragma once
// "Vložit vzorec": a formula picked from the functions the active print
// offers ("Funkce"), the fields of the report's data sources or its
// variables. A function with a parameter comes back as "=name(parameter)".

#include <QDialog>

class QLabel;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class QStackedWidget;
class TPrintUr;

class TfFrxEditExprMX : public QDialog {
public:
    // The print gives the functions, the data and the variables (may be null).
    explicit TfFrxEditExprMX(TPrintUr *print, QWidget *parent = nullptr);

    QTreeWidget *FunkceTree;
    QLabel *JvLinkLabel1;
    QTabBar *FTabs;
    QTreeWidget *FDataTree;

    // The expression of the selection: a function's name, else a field or
    // variable in square brackets; empty when nothing fits.
    QString ExprText() const;

    // The chosen expression; empty when cancelled.
    static QString Open(QWidget *owner);
    // The same for a given print (the active one by Open).
    static QString Open(TPrintUr *print, QWidget *owner);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The place is kept in the print's settings file (as the memo form's);
    // the tab and item chosen last come back in the next run.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ShowPopis(QTreeWidgetItem *item);
    void ObnovitVyber();
    void UlozitVyber() const;
    TPrintUr *FPrint;
    QStackedWidget *FPages;
};
