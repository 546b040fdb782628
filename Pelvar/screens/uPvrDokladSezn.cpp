/*
 * Adds the document prints to a list form: a print page with its buttons, matching menu items and
 * the values a print needs from the current row. Buttons and menu items end in the same slots, and
 * Tisk packs the row's id, plant, month and year into arguments for a print function registered in
 * the screens' services. The statement button's caption depends on the current row, so it is set
 * when the page opens and again on scrolling while the page is shown.
 */
#include "uPvrDokladSezn.h"

#include "AdoMD.h"
#include "ApplicationMX.h"
#include "Exception.h"
#include "Field.h"
#include "PvrScreensServices.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uPrintCtvrtletniVykaz.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QPushButton *tlacitkoDokladu(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

TfPvrDokladSezn::TfPvrDokladSezn(QWidget *owner) : TfPvrSezn(owner)
{
    // "Tisk" beside the find button shows the print page.
    btnTisk = tlacitkoDokladu(panelTlacitka, "btnTisk", QStringLiteral("Tisk"));
    btnTisk->setToolTip(QStringLiteral("Tisk (F5)"));
    // Relies on the panel's layout having a second item, the row with the find button. If that
    // item is not a horizontal layout, the cast gives null and the button is left out of the row.
    if (auto *row = qobject_cast<QHBoxLayout *>(panelTlacitka->layout()->itemAt(1)->layout()))
        row->insertWidget(row->indexOf(BtnVyhledat) + 1, btnTisk);

    // The document prints go first on the print page.
    gbTiskDokladu = new QGroupBox(QStringLiteral("Tisk dokladu"), panelTisk);
    gbTiskDokladu->setObjectName(QStringLiteral("gbTiskDokladu"));
    auto *doklady = new QVBoxLayout(gbTiskDokladu);
    btnTiskMesicnihoVykazu = tlacitkoDokladu(gbTiskDokladu, "btnTiskMesicnihoVykazu", QStringLiteral("Tisk měsíčního výkazu"));
    btnTiskCtvrtletnihoVykazu =
        tlacitkoDokladu(gbTiskDokladu, "btnTiskCtvrtletnihoVykazu", QStringLiteral("Tisk čtvtrletního výkazu"));
    doklady->addWidget(btnTiskMesicnihoVykazu);
    doklady->addWidget(btnTiskCtvrtletnihoVykazu);
    // The print panel's layout must be a vertical box, since the static cast does not check it.
    // Index 0 puts the group above what the base form has placed there.
    static_cast<QVBoxLayout *>(panelTisk->layout())->insertWidget(0, gbTiskDokladu);
    btnZpet = tlacitkoDokladu(panelTisk, "btnZpet", QStringLiteral("Zpět na seznam"));
    panelTisk->layout()->addWidget(btnZpet);

    QMenu *tisk = mTisk->menu();
    mMesicniVykaz = tisk->addAction(QStringLiteral("Měsíčního výkazu"));
    mMesicniVykaz->setObjectName(QStringLiteral("mMesicniVykaz"));
    mCtvrtletniVykaz = tisk->addAction(QStringLiteral("Čtvrtletní výkaz"));
    mCtvrtletniVykaz->setObjectName(QStringLiteral("mCtvrtletniVykaz"));

    connect(btnTisk, &QPushButton::clicked, this, Guarded(this, &TfPvrDokladSezn::ShowPrintPage));
    connect(btnZpet, &QPushButton::clicked, this, Guarded([this] { PageList->setCurrentWidget(tsSeznam); }));
    connect(btnTiskMesicnihoVykazu, &QPushButton::clicked, this, Guarded(this, &TfPvrDokladSezn::TiskMesicnihoVykazu));
    connect(btnTiskCtvrtletnihoVykazu, &QPushButton::clicked, this,
            Guarded(this, &TfPvrDokladSezn::TiskCtvrtletnihoVykazu));
    // The menu items click the buttons, so both ways run the same guarded slot, and a disabled
    // button makes its menu item do nothing as well.
    connect(mMesicniVykaz, &QAction::triggered, btnTiskMesicnihoVykazu, &QPushButton::click);
    connect(mCtvrtletniVykaz, &QAction::triggered, btnTiskCtvrtletnihoVykazu, &QPushButton::click);
    // The prints take the row's plant, month and year, whichever columns the user shows.
    AddRequiredField(StringArray{QStringLiteral("KodVyrobny"), QStringLiteral("mesic"), QStringLiteral("rok")});
}

int TfPvrDokladSezn::AktualniId()
{
    // A closed table, an empty one, a missing id column and a null id all end in the same message.
    // The value is read after the check, so this relies on RaiseError not returning.
    const Field *id = AdoMd()->Active() && !AdoMd()->IsEmpty() ? AdoMd()->FindField(QStringLiteral("id")) : nullptr;
    if (!id || id->IsNull()) RaiseError(QStringLiteral("Není vybrán žádný záznam!"), MB_ICONWARNING);
    return id->AsInteger();
}

bool TfPvrDokladSezn::VykazOTE()
{
    // Having no row is an ordinary answer here, not an error as in AktualniId, because captions
    // are also worked out while the list is empty or being scrolled.
    const Field *id = AdoMd()->Active() && !AdoMd()->IsEmpty() ? AdoMd()->FindField(QStringLiteral("id")) : nullptr;
    if (!id || id->IsNull()) return false;
    // The cast is unchecked: a list derived from this form must use a record class based on
    // TVyrobaBaseClass.
    return static_cast<const TVyrobaBaseClass *>(GetZaznamClass())->MaVykazOTE(id->AsInteger());
}

QString TfPvrDokladSezn::MesicniVykazCaption()
{
    return VykazOTE() ? QStringLiteral("Výkaz OTE") : QStringLiteral("Měsíční výkaz");
}

void TfPvrDokladSezn::ShowPrintPage()
{
    // The caption is set before the page appears, because DoAfterScroll leaves it alone while
    // another page is shown and it may belong to an earlier row.
    btnTiskMesicnihoVykazu->setText(MesicniVykazCaption());
    PageList->setCurrentWidget(tsTisk);
}

void TfPvrDokladSezn::DoAfterScroll(DataSet &dataSet)
{
    TfPvrSezn::DoAfterScroll(dataSet);
    if (PageList->currentWidget() == tsTisk) btnTiskMesicnihoVykazu->setText(MesicniVykazCaption());
}

void TfPvrDokladSezn::FieldGetText(Field &field, QString &text, bool displayText)
{
    // The base sets its text first so that the dashes can replace it. A null month or year keeps
    // the base text; a stored 0 becomes "--".
    TfPvrSezn::FieldGetText(field, text, displayText);
    // An invoice over a longer period has no month of its own.
    if ((SameText(field.FieldName(), QStringLiteral("rok")) || SameText(field.FieldName(), QStringLiteral("mesic"))) &&
        !field.IsNull() && field.AsInteger() == 0)
        text = QStringLiteral("--");
}

bool TfPvrDokladSezn::VyberTypMesicnihoVykazu()
{
    // The question works on a local copy, so cancelling keeps the kind chosen last time.
    TTypMesicniVykaz typ = FTypMesicniVykaz;
    if (!TVyrobaBaseClass::InputTypMesicniVykaz(typ)) return false;
    FTypMesicniVykaz = typ;
    return true;
}

void TfPvrDokladSezn::Tisk(TTiskUkonceni co, bool faktura, int vystup)
{
    const auto &tiskarna = PvrScreensServices().TiskUkonceni;
    if (!tiskarna) RaiseError(QStringLiteral("Tisk není v této instalaci k dispozici."));
    TTiskUkonceniArgs args;
    args.Tisk = co;
    args.Vystup = vystup;
    args.Faktura = faktura;
    // Raises when no row is current, so the print function is not reached without a valid id.
    args.Id = AktualniId();
    args.VykazOTE = VykazOTE();
    const TAdoMD &md = *AdoMd();
    // A column the dataset lacks gives null instead of an error, and month and year then fall back
    // to 0. The constructor's required fields are there to keep these columns loaded.
    const auto hodnota = [&md](const char *pole) {
        const Field *f = md.FindField(QString::fromLatin1(pole));
        return f ? f->Value() : Variant::null();
    };
    args.KodVyrobny = VarToStr(hodnota("KodVyrobny"));
    args.Mesic = VarToIntDef(hodnota("mesic"), 0);
    args.Rok = VarToIntDef(hodnota("rok"), 0);
    tiskarna(args);
}

void TfPvrDokladSezn::TiskCtvrtletnihoVykazu()
{
    // The report asks its quarter and plant itself.
    TPrintCtvrtletniVykaz::TiskCtvrtletniVykaz();
}

void TfPvrDokladSezn::NapovedaLink(const QString &link)
{
    // The link name is compared without regard to case, and other links go on to the base form.
    if (SameText(link, QStringLiteral("LinkTisk"))) ShowPrintPage();
    else TfPvrSezn::NapovedaLink(link);
}
