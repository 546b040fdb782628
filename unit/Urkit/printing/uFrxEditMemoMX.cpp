/*
 * Lets a user change the name, the text and the ask-before-printing mark of one report memo in a
 * modal dialog. EditMemoMX copies the memo into the controls, runs the form through the dialog
 * service and writes back only after acceptance, which the OK button grants once Kontrola passes.
 * The show and hide events restore and save the form's place, so the settings file has to be set
 * before the form is shown.
 */
#include "uFrxEditMemoMX.h"

#include "AppUtilsMX.h"
#include "DialogService.h"
#include "FormPieces.h"
#include "ReportTemplate.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"
#include "uFrxFormPlacement.h"
#include "uTiskMX.h"
#include "ufrxEditExprMX.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The mark in a memo's tag string that stands for a ticked box.
const QString kZadat = QStringLiteral("#100");

// Joins lines without putting a blank between them: "a", CR, LF, "b" becomes "ab".
QString bezZlomu(QString text)
{
    return text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
}

template <class W>
W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TfFrxEditMemoMX::TfFrxEditMemoMX(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfFrxEditMemoMX"));
    setWindowTitle(QStringLiteral("Vlastnosti prvku"));
    auto *grid = new QGridLayout(this);
    labText = named(new QLabel(QStringLiteral("Text, vzorec:"), this), "labText");
    editText = named(new QLineEdit(this), "editText");
    editText->setToolTip(QStringLiteral("Vzorce a odkazy na jiné prvky začínají znakem rovná se \"=\"."));
    btnVlozitFnc = named(new QPushButton(QStringLiteral("Vložit"), this), "btnVlozitFnc");
    btnVlozitFnc->setToolTip(QStringLiteral("Vložit vzorec"));
    auto *labName = named(new QLabel(QStringLiteral("Název:"), this), "labName");
    editName = named(new QLineEdit(this), "editName");
    editName->setToolTip(QStringLiteral("Jiný prvek se muže ve vzorci odkazovat na tento prvek."));
    chbZadatPredTiskem = named(new QCheckBox(QStringLiteral("Zadávat hodnotu před tiskem"), this), "chbZadatPredTiskem");
    chbZadatPredTiskem->setToolTip(QStringLiteral("Před tiskem budete dotázáni na zadání hodnoty"));
    panelHint = named(new QLabel(QStringLiteral("Nápověda"), this), "panelHint");
    panelHint->setWordWrap(true);
    panelHint->setFrameShape(QFrame::StyledPanel);
    panelHint->setMinimumHeight(40);
    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver =
        AddOkZrusitRow(buttons, this, QStringLiteral("btnOK"), QStringLiteral("btnStorno"), QStringLiteral("Storno"));
    btnOK = zaver.Ok;
    btnStorno = zaver.Zrusit;

    grid->addWidget(labText, 0, 0);
    grid->addWidget(editText, 0, 1);
    grid->addWidget(btnVlozitFnc, 0, 2);
    grid->addWidget(labName, 1, 0);
    grid->addWidget(editName, 1, 1, 1, 2);
    grid->addWidget(chbZadatPredTiskem, 2, 1, 1, 2);
    grid->addWidget(panelHint, 3, 0, 1, 3);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    resize(460, 200);

    // The signal comes only when the state changes, so the captions and enabled states built above
    // have to be those of an unticked box.
    connect(chbZadatPredTiskem, &QCheckBox::toggled, this, Guarded([this] { UpdateZadat(); }));
    connect(btnVlozitFnc, &QPushButton::clicked, this, Guarded([this] {
        // The chosen formula replaces the whole text and is not inserted at the cursor; an empty
        // result leaves the text alone.
        const QString expr = TfFrxEditExprMX::Open(this);
        if (!expr.isEmpty()) editText->setText(expr);
    }));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
        // A failed check shows its message and returns before accept, so the form stays open with
        // the input kept.
        try {
            Kontrola();
        } catch (const EErrorMX &e) {
            MsgBox(e.message(), e.Ikona());
            return;
        }
        accept();
    }));
    connect(btnStorno, &QPushButton::clicked, this, &QDialog::reject);
    // The hint of the control being entered.
    connect(qApp, &QApplication::focusChanged, this, Guarded([this](QWidget *, QWidget *now) {
        // The signal covers the whole application and passes null when the focus leaves it, so
        // only controls inside this form count. One without a tooltip leaves the last hint
        // standing.
        if (now && now != panelHint && isAncestorOf(now) && !now->toolTip().isEmpty()) panelHint->setText(now->toolTip());
    }));
}

// With the box ticked the text edit holds the question put to the user instead of a formula, so
// inserting formulas and renaming are switched off.
void TfFrxEditMemoMX::UpdateZadat()
{
    const bool zadat = chbZadatPredTiskem->isChecked();
    labText->setText(zadat ? QStringLiteral("Dotaz před tiskem") : QStringLiteral("Text, vzorec"));
    editName->setEnabled(!zadat);
    btnVlozitFnc->setEnabled(!zadat);
}

// Blanks alone count as missing, though the stored values are not trimmed. The second message
// takes the edit's current caption, so with the box ticked it reads "Zadejte Dotaz před tiskem".
void TfFrxEditMemoMX::Kontrola() const
{
    if (editName->text().trimmed().isEmpty()) throw EErrorMX(QStringLiteral("Zadejte název"), MB_ICONWARNING);
    if (editText->text().trimmed().isEmpty())
        throw EErrorMX(QStringLiteral("Zadejte") + QLatin1Char(' ') + labText->text(), MB_ICONWARNING);
}

void TfFrxEditMemoMX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    RestoreFrxFormPlacement(*this, FIniFile, QStringLiteral("TfFrxEditMemoMX"));
}

// Hiding follows OK, Storno and closing alike, so the place is saved however the form ends.
void TfFrxEditMemoMX::hideEvent(QHideEvent *event)
{
    SaveFrxFormPlacement(*this, FIniFile, QStringLiteral("TfFrxEditMemoMX"));
    QDialog::hideEvent(event);
}

bool ZadatPredTiskem(const ReportMemo &memo)
{
    return memo.tagStr.contains(kZadat);
}

bool EditMemoMX(ReportMemo &memo, TTiskMX *tisk, QWidget *owner)
{
    TfFrxEditMemoMX form(owner);
    // Without a print object the file name stays empty and the place is neither read nor saved.
    if (tisk) form.SetIniFile(tisk->GetIniFile());
    form.editText->setText(bezZlomu(memo.text));
    form.editName->setText(memo.name);
    // Ticking the box here fires toggled, which brings the captions in line through UpdateZadat.
    form.chbZadatPredTiskem->setChecked(ZadatPredTiskem(memo));
    DialogRequest request;
    request.kind = QStringLiteral("TfFrxEditMemoMX");
    request.title = form.windowTitle();
    request.buttons = {QStringLiteral("OK"), QStringLiteral("Storno")};
    if (Dialogs().exec(form, request) != QDialog::Accepted) return false;
    // The form is a local object, so its controls can still be read after it has closed.
    memo.text = bezZlomu(form.editText->text());
    memo.name = bezZlomu(form.editName->text());
    // Replaces the whole tag string: "abc#100" opens as ticked, since the mark may stand anywhere,
    // and is stored as "#100".
    memo.tagStr = form.chbZadatPredTiskem->isChecked() ? kZadat : QString();
    return true;
}
