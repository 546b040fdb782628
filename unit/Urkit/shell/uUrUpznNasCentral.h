#pragma once
// "Centrální nastavení upozorňovacích textů": the window size and the show
// options that apply to every record of a class.

#include "uFormMX.h"

#include <memory>

class QPushButton;
class QRadioButton;
class QSpinBox;
class TUpznNasCentral;
class TZaznamClass;
class TfrmUrUpznNasZobrazit;

class TfUrUpznNasCentral : public TFormMX {
public:
    explicit TfUrUpznNasCentral(const TZaznamClass &zaznamClass, QWidget *parent = nullptr);
    ~TfUrUpznNasCentral() override;

    // Shows the form for the class; true when the settings were stored.
    static bool Open(const TZaznamClass &zaznamClass, QWidget *parent = nullptr);

    virtual void DataToForm(const TUpznNasCentral &settings);
    virtual void FormToData(TUpznNasCentral &settings) const;
    // "OK": the class's central settings take the form's values.
    void OKClick();
    bool Modified() const { return FModified; }

    QRadioButton *rbVariabilni;
    QRadioButton *rbPevna;
    QSpinBox *editWidth;
    QSpinBox *editHeight;
    TfrmUrUpznNasZobrazit *FfrmUrUpznNasZobrazit;
    QPushButton *btnOK;
    QPushButton *btnStorno;

private:
    void setModified();
    void enableSize();

    const TZaznamClass &FZaznamBaseClass;
    std::unique_ptr<TUpznNasCentral> FUpznNasCentral;
    bool FModified = false;
    bool FLockEvent = false;
};
