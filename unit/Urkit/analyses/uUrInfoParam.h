#pragma once
// The parameters of an analysis: the period (a flow quantity) or the date
// (a state quantity), optionally a filter of the records to include, and
// the period breakdown. Analyses that need more use a descendant and fill
// panelVlastnosti.

#include "uClassMX.h"
#include "uFormMX.h"
#include "uInfoFunkce.h"

#include <memory>

class DBDateEdit;
class EditButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TRadioGroup;

class TfUrInfoParam : public TFormMX {
public:
    explicit TfUrInfoParam(QWidget *parent = nullptr);
    ~TfUrInfoParam() override;

    QStackedWidget *PageList;
    QWidget *tsTokova;
    QLineEdit *edObdobi;
    QWidget *tsStavova;
    DBDateEdit *deDatum;
    QWidget *panelRozsah;
    TRadioGroup *rgZahrnout;
    QLineEdit *edFiltr;
    QWidget *panelVlastnosti;
    QWidget *panelRozepsani;
    QLineEdit *edRozepsani;
    QPushButton *BtnOK;
    QPushButton *BtnZrusit;
    std::unique_ptr<EditButton> btnObdobi;
    std::unique_ptr<EditButton> btnRozepsani;

    TObdobi FObdobi;
    TRozepsani FRozepsani;
    QString FKodFiltru;

    // Whether the analysis restricts its records by a filter.
    virtual bool PouzitFiltr() const { return false; }
    // Checks the entries before the dialog closes with OK; False keeps it open.
    virtual bool Kontrola();

    // tvaNull hides the page list; tvaStavova shows the date, tvaTokova the period.
    void SetTypVelicinyAnalyzy(TTypVelicinyAnalyzy typ);
    void SetObdobi(const TObdobi &obdobi);
    void SetRozepsani(const TRozepsani &rozepsani);
    // The edit buttons: the period dialog and the breakdown dialog.
    void ObdobiClick();
    void RozepsaniClick();
    void ZahrnoutClick();
    void BtnOKClick();

    // A row of the dialog: the caption, the edit (moved into the row) and the hint of both.
    static QWidget *Radek(QWidget *parent, const char *name, const QString &caption, QWidget *edit,
                          const QString &hint = {});
};

// The breakdown dialog: the kind of period and, for spans, the number of days.
class TfVyberRozepsani : public TFormMX {
public:
    explicit TfVyberRozepsani(QWidget *parent = nullptr);

    TRadioGroup *RadioGroup1;
    class QSpinBox *seDni;
    QPushButton *BtnOK;
    QPushButton *BtnZrusit;

    void RadioGroup1Click();
    // True when confirmed: rozepsani holds the choice.
    static bool VyberRozepsani(TRozepsani &rozepsani);
};
