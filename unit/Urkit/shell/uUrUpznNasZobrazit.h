#pragma once
// The frame of the options when notifications are shown, used by the
// notification editor and the central settings form. A change tells its
// owner through OnChange.

#include <QFrame>
#include <functional>

class QCheckBox;
class TZobrazitUpozorneni;

class TfrmUrUpznNasZobrazit : public QFrame {
public:
    explicit TfrmUrUpznNasZobrazit(QWidget *parent = nullptr);

    virtual void DataToForm(const TZobrazitUpozorneni &settings);
    virtual void FormToData(TZobrazitUpozorneni &settings) const;
    // Events are not passed on while the owner fills the frame.
    bool LockEvent = false;
    std::function<void()> OnChange;

    QCheckBox *chbListovaniEvidence;

protected:
    void changed();
};
