#pragma once
// The period dialog: the kinds day, week, month, quarter, year, another
// range and everything on the left, the selected kind's editor on the
// right. VyberObdobi presets it, limits the kinds and fills the period when
// the user confirms.

#include "DataSource.h"
#include "MemTable.h"
#include "uClassMX.h"
#include "uFormMX.h"

class DBDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TDBEls;
class TRadioGroup;

class TfObdobi : public TFormMX {
public:
    explicit TfObdobi(QWidget *parent = nullptr);
    ~TfObdobi() override;

    // The period of the current choice.
    TObdobi GetObdobi() const;
    // Hides every kind's editor.
    void SkrytEditory();
    // Selects the kind and fills its editor from Odd (and Dod for another range).
    void NastavObdobi(const TObdobi &obdobi);
    // Selects the kind and focuses its editor when that can take the focus.
    void FokusObdobi(const TObdobi &obdobi);
    // The kind selected.
    TTypObdobi Typ() const;

    // Shows the selected kind's editor.
    void RadioGroup1Click();
    // "OK" disables itself before closing, so that a second click does nothing.
    void BtnOKClick();
    void BtnCloseClick();

    TRadioGroup *RadioGroup1;
    DBDateEdit *DateEdit1;
    QWidget *panelTyden;
    DBDateEdit *DateEdit2;
    QWidget *panelMesic;
    TDBEls *DBEls1;
    QSpinBox *DBNumberEditEh1;
    QWidget *panelCtvrtleti;
    TDBEls *DBEls2;
    QSpinBox *DBNumberEditEh2;
    QSpinBox *DBNumberEditEh3;
    QWidget *panelOdDo;
    DBDateEdit *DateEdit3;
    DBDateEdit *DateEdit4;
    QLabel *labelVse;
    QWidget *panelVyber;
    QPushButton *BtnOK;
    QPushButton *BtnZrusit;

    MemTable mdMesic;
    MemTable mdCtvrtleti;

protected:
    void done(int r) override;

private:
    // The editor (or its panel) of a kind, and the control of it that takes the focus.
    QWidget *editorOf(TTypObdobi typ) const;
    QWidget *focusOf(TTypObdobi typ) const;
    // The first date edit of the selected kind that holds no date.
    DBDateEdit *missingDate() const;

    QStackedWidget *m_editors;
    QWidget *m_none;
    DataSource m_dsMesic;
    DataSource m_dsCtvrtleti;
};

// Shows the period dialog. Without povolitVse the kind everything cannot be
// chosen (a preset of that kind opens on a day); a jedinyTyp other than
// toVse leaves only that kind. True when confirmed: obdobi holds the chosen
// period; False leaves it as it was but for the kind.
bool VyberObdobi(TObdobi &obdobi, bool povolitVse = true, const QString &caption = QString(),
                 TTypObdobi jedinyTyp = toVse);
