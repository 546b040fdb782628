#pragma once
// The small editor of a group of users: its name and its note, over the
// current row of the users table. "OK" writes both into the row (left in
// edit mode for the caller to post), "Zrušit" leaves it unchanged.

#include "uFormMX.h"

class DataSource;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class TfSkEditUr : public TFormMX {
public:
    explicit TfSkEditUr(QWidget *parent = nullptr);

    // Binds the users table's data source: the edits show its current row.
    void Init(DataSource &users);
    // Shows the dialog for the current row of users; true after "OK".
    static bool EditSkupina(DataSource &users);

    QTabWidget *PageControl1;
    QWidget *tsZakladni;
    QWidget *tsPoznamka;
    QLineEdit *Jmeno;
    QPlainTextEdit *Pozn;
    QPushButton *btnOK;
    QPushButton *btnZrusit;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void store();
    DataSource *FUsers = nullptr;
};
