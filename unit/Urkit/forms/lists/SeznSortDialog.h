#pragma once
// The sort dialog "Třídění": one button per column the list can be sorted
// by; a caption with "|" shows its second part 170 pixels to the right. A
// click sorts and closes the dialog.

#include <QDialog>
#include <QStringList>
#include <functional>

class QVBoxLayout;

class TSeznSortDialog : public QDialog {
public:
    explicit TSeznSortDialog(QWidget *parent = nullptr);

    // Adds a button unless one of that caption exists.
    void AddButton(const QString &caption);
    // A panel on top of the buttons (the dialog owns it then).
    void SetTopPanel(QWidget *panel);
    const QStringList &Captions() const { return m_captions; }
    // The click on a button; the dialog closes afterwards.
    std::function<void(const QString &caption)> OnButtonClicked;

    // Runs the dialog through the dialog service.
    int Execute();

private:
    QVBoxLayout *m_buttons;
    QVBoxLayout *m_main;
    QStringList m_captions;
};
