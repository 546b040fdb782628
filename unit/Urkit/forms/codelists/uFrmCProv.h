#pragma once
// The premises picker of the series editor: "Provozovna:" and a list of the
// shared database's premises with the empty line "<všechny provozovny>".
// Shown only where the storage replicates; changed only at the head office
// by a user with the frame's right.

#include <QWidget>
#include <functional>

class DBComboBox;
class DataSource;
class QLabel;
class QToolButton;

class TFrmCProv : public QWidget {
public:
    explicit TFrmCProv(QWidget *parent = nullptr);

    // The right the frame's enabling checks; 0 (none) unless set.
    static int &Pravo();
    static bool AllowVisible();
    bool CanVisible() const;
    bool CanEnable() const;
    void Init(bool allowEnabled);
    // Binds the list to a column of a data set; null leaves it unbound.
    void Bind(DataSource *source, const QString &fieldName);
    // The premises number chosen, 0 when none.
    int cProv() const;
    // The shared data module's premises choice on the current number (the
    // button beside the list and the Space key); the chosen number is taken.
    void VyberProvozovnu();

    std::function<void(bool &)> OnCanEnable;
    std::function<void(bool &)> OnCanVisible;

    QLabel *Label = nullptr;
    DBComboBox *Lookup = nullptr;
    QToolButton *btnVyber = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool FAllowEnabled = false;
};
