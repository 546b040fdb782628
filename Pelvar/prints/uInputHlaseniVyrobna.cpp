/*
 * Builds the frame that the report dialogs share and carries it to its result. The constructor
 * lays out the notice, the parameters and the buttons; descendants then put their rows into the
 * grid it leaves. The accessors translate between the editors' Variants and plain values, with an
 * empty code or 0 for nothing entered. "OK" goes through the virtual Potvrdit, which raises an
 * error or ends in Zavrit.
 */
#include "uInputHlaseniVyrobna.h"

#include "ApplicationMX.h"
#include "DBNumberEdit.h"
#include "EditButton.h"
#include "FormPieces.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uVyberVyrobny.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TfInputHlaseniVyrobna::TfInputHlaseniVyrobna(const QString &caption, const QString &nadpisUpozorneni,
                                             const QString &upozorneni, QWidget *parent)
    : TFormMX(parent)
{
    setWindowTitle(caption);
    Position = poMainFormCenter;
    hlavniLayout = new QVBoxLayout(this);

    gbUpozorneni = new QGroupBox(nadpisUpozorneni, this);
    gbUpozorneni->setObjectName(QStringLiteral("gbUpozorneni"));
    auto *ul = new QVBoxLayout(gbUpozorneni);
    lblUpozorneni = new QLabel(upozorneni, gbUpozorneni);
    lblUpozorneni->setObjectName(QStringLiteral("lblUpozorneni"));
    lblUpozorneni->setTextFormat(Qt::RichText);
    lblUpozorneni->setWordWrap(true);
    ul->addWidget(lblUpozorneni);
    hlavniLayout->addWidget(gbUpozorneni);

    gbParametry = new QGroupBox(QStringLiteral("Parametry"), this);
    gbParametry->setObjectName(QStringLiteral("gbParametry"));
    gridParametry = new QGridLayout(gbParametry);
    elsVyrobna = NovyVyberVyrobny(gbParametry);
    // ZmenaVyrobny is virtual, and the handler looks it up at the time of the change, so a
    // descendant's version runs once its own constructor is under way.
    elsVyrobna->Logic().OnKeyValueChanged = [this] { RunGuarded([this] { ZmenaVyrobny(); }); };
    elsVyrobna->SetWidthComboBox(110);
    elsVyrobna->setMinimumWidth(360);
    gridParametry->addWidget(new QLabel(QStringLiteral("Výrobna:"), gbParametry), 0, 0);
    gridParametry->addWidget(elsVyrobna, 0, 1, 1, 2);

    editRok = new DBNumberEdit(gbParametry);
    editRok->setObjectName(QStringLiteral("editRok"));
    editRok->GetEditButton(0)->SetVisible(false);
    editRok->AddEditButton(EditButtonStyle::UpDown)->OnClick = [this](bool up) {
        // The arrows start from the current year when the field is empty. The clamp binds only the
        // arrows: 2050 stays at 2050 on up, and a typed 1990 becomes 2000 on either arrow.
        const int rok = Rok() > 0 ? Rok() : YearOf(Date());
        SetRok(std::clamp(rok + (up ? 1 : -1), 2000, 2050));
    };
    // The editor isn't put into the grid here; each descendant places it, as its row differs (2 in
    // the monthly dialog, 1 in the annual one).
    editRok->setMaximumWidth(100);
    hlavniLayout->addWidget(gbParametry);

    auto *tlacitka = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(tlacitka, this, QStringLiteral("btnOK"), QStringLiteral("btnZrusit"));
    btnOK = zaver.Ok;
    btnZrusit = zaver.Zrusit;
    btnZrusit->setToolTip(QStringLiteral("Zrušení změn, návrat zpět"));
    hlavniLayout->addLayout(tlacitka);
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { Potvrdit(); }));
    connect(btnZrusit, &QPushButton::clicked, this, Guarded([this] {
        SetRes(false);
        reject();
    }));
}

QString TfInputHlaseniVyrobna::KodVyrobny() const
{
    return VarToStr(elsVyrobna->KeyValue());
}

void TfInputHlaseniVyrobna::SetKodVyrobny(const QString &kod)
{
    // No plant is stored as null, not as an empty text, so that the lookup has no key at all.
    elsVyrobna->SetKeyValue(kod.isEmpty() ? Variant::null() : Variant(kod));
}

int TfInputHlaseniVyrobna::Rok() const
{
    return VarToIntDef(editRok->Value(), 0);
}

void TfInputHlaseniVyrobna::SetRok(int rok)
{
    editRok->SetValue(Variant(rok));
}

void TfInputHlaseniVyrobna::Potvrdit()
{
    // The raised error leaves the method before Zavrit, which is what keeps the dialog open.
    if (KodVyrobny().isEmpty()) RaiseError(QStringLiteral("Zadejte výrobnu"));
    Zavrit();
}

void TfInputHlaseniVyrobna::Zavrit()
{
    // The result is set before accept(), so that it is in place for whatever runs on the closing.
    SetRes(true);
    accept();
}
