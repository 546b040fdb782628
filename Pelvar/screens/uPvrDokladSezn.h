#pragma once
// What the invoice and production lists share: the document prints on the
// list's print page ("Tisk" shows it), the monthly statement with the kind
// the user chose last, the quarterly report, and the rows' month and year
// shown as "--" while they are 0.

#include "uPvrClass.h"
#include "uPvrSezn.h"
#include "uUkonceniVyroby.h"

class QGroupBox;

class TfPvrDokladSezn : public TfPvrSezn {
public:
    explicit TfPvrDokladSezn(QWidget *owner = nullptr);

    QPushButton *btnTisk;
    QGroupBox *gbTiskDokladu;
    QPushButton *btnTiskMesicnihoVykazu;
    QPushButton *btnTiskCtvrtletnihoVykazu;
    QPushButton *btnZpet;
    QAction *mMesicniVykaz;
    QAction *mCtvrtletniVykaz;

    // The print page, with the statement button named after the current row.
    void ShowPrintPage();
    // "Tisk měsíčního výkazu" of the current row.
    virtual void TiskMesicnihoVykazu() = 0;
    // "Tisk čtvtrletního výkazu": the regulator's quarterly report.
    void TiskCtvrtletnihoVykazu();
    // The OTE statement replaces the monthly one for the current row.
    bool VykazOTE();
    TTypMesicniVykaz TypMesicniVykaz() const { return FTypMesicniVykaz; }

    void FieldGetText(Field &field, QString &text, bool displayText) override;
    void DoAfterScroll(DataSet &dataSet) override;

protected:
    // "LinkTisk" shows the print page with its captions set.
    void NapovedaLink(const QString &link) override;
    // The caption of the statement button for the current row.
    QString MesicniVykazCaption();
    // Id of the current row; "Není vybrán žádný záznam!" without one.
    int AktualniId();
    // The statement kind; False when the user cancelled.
    bool VyberTypMesicnihoVykazu();
    // A print of the current row through the product's print classes; the
    // list's buttons ask the print question (vystup 3).
    void Tisk(TTiskUkonceni co, bool faktura, int vystup = 3);

    TTypMesicniVykaz FTypMesicniVykaz = tmvVyroba;
};
