/*
 * Collects messages of a check, each with a type, and shows them as rows of a grid in a window
 * whose buttons depend on whether there are errors. AddValidateMsg fills FList; Show has
 * buildWindow make a new window with an in-memory table of the rows, picks the buttons, runs the
 * window and turns its answer into a bool. Before the rows are made, adminOverride may turn errors
 * into warnings in FList itself, so anything that depends on the errors has to be worked out after
 * buildWindow.
 */
#include "uValidateMsg.h"

#include "ControlsServices.h"
#include "LogMX.h"
#include "AppUtilsMX.h"
#include "DataSource.h"
#include "DialogService.h"
#include "ExceptionBoundary.h"
#include "Field.h"
#include "MemTable.h"
#include "SignalGuard.h"
#include "StdIcons.h"
#include "SysUtilsMX.h"
#include "uDBGridMX.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

void ClearValidateMsgRec(TValidateMsgRec &rec)
{
    rec = TValidateMsgRec();
}

TValidateMsgButtons ValidateMsgButtons(bool errors, bool allowCancel)
{
    // The two conditions are opposites, so exactly one set is shown: OK with Storno, or Zavřít
    // alone. Errors rule out OK even when allowCancel is set.
    return {allowCancel && !errors, errors || !allowCancel};
}

bool ValidateMsgResult(bool errors, bool windowResult)
{
    return !errors && windowResult;
}

int ValidateMsgRowHeight(int maxLines)
{
    // The floor of 45 is not scaled. At a scale of 1, two lines need 36 and get 45, while three
    // get 54.
    return std::max(45, ScaleByDPI(maxLines * 18));
}

int ValidateMsgWindowHeight(int rows, int rowHeight)
{
    // rowHeight comes in already scaled, so only the constants are scaled here. At a scale of 1,
    // two rows of 45 give 60 + 2 * 65 + 8 = 198; seven would give 523 and are capped at 500.
    const int h = ScaleByDPI(60) + rows * (rowHeight + ScaleByDPI(20)) + ScaleByDPI(8);
    return std::min(h, 500);
}

// --- The window ----------------------------------------------------------------

TfValidateMsgForm::TfValidateMsgForm() : TFormMX(nullptr), m_md1(std::make_unique<MemTable>())
{
    setObjectName(QStringLiteral("fValidateMsgForm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Position = poMainFormCenter;
    SetKeyPreview(true);
    m_md1->SetName(QStringLiteral("md1"));
    m_md1->GetFieldDefs().add(QStringLiteral("idBmp"), ftInteger);
    m_md1->GetFieldDefs().add(QStringLiteral("text"), ftWideString, 500);
    m_md1->Open();
    m_source = std::make_unique<::DataSource>(m_md1.get());

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    DBGridEh1 = new TDBGridMX(group);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->SetFlat(true);
    DBGridEh1->SetColor(palette().color(QPalette::Button));
    // Not a tab stop; a click gives it the keys, Ctrl+F among them (the find dialog).
    DBGridEh1->setFocusPolicy(Qt::ClickFocus);
    DBGridEh1->FindDialogEnabled = true;
    DBGridEh1->SetOptions(GridOptions(dgColLines) | dgRowLines);
    DBGridEh1->setSelectionMode(QAbstractItemView::NoSelection);
    DBGridEh1->SetAutoFitColWidths(true);
    DBGridEh1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGridEh1->SetDataSource(m_source.get());
    GridColumn *image = DBGridEh1->AddColumn();
    // buildWindow stores the message type minus one here as a position in ImageList, so the images
    // added below must keep the order of the type values.
    image->SetFieldName(QStringLiteral("idBmp"));
    image->SetWidth(45);
    image->SetAutoFitColWidth(false);
    // Information, warning, error, question at 32 pixels.
    for (StdIconKind kind : {StdIconKind::Information, StdIconKind::Warning, StdIconKind::Error, StdIconKind::Question})
        image->ImageList << LoadStdIconSize(32, kind);
    GridColumn *text = DBGridEh1->AddColumn();
    text->SetFieldName(QStringLiteral("text"));
    DBGridEh1->horizontalHeader()->setMinimumSectionSize(20);
    DBGridEh1->setWordWrap(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    groupLayout->addWidget(DBGridEh1);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    btnOK = new QPushButton(QStringLiteral("OK"), panel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Storno"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnZavrit = new QPushButton(QString::fromUtf8("&Zavřít"), panel);
    btnZavrit->setObjectName(QStringLiteral("btnZavrit"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->addStretch();
    for (QPushButton *b : {btnOK, btnCancel, btnZavrit}) {
        // Show makes the needed buttons visible once the message types are known.
        b->hide();
        buttons->addWidget(b);
    }
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
        FRes = true;
        close();
    }));
    connect(btnCancel, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        close();
    }));
    connect(btnZavrit, &QPushButton::clicked, this, Guarded([this] { close(); }));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(panel);
    resize(ScaleByDPI(450), height());
}

TfValidateMsgForm::~TfValidateMsgForm()
{
    // The grid is a child widget, destroyed by the base class only after the members m_source and
    // m_md1 are gone, so it has to let go of the source first.
    DBGridEh1->SetDataSource(nullptr);
}

void TfValidateMsgForm::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    // Delayed until the event loop runs again, when the window is shown and isVisible in
    // focusButton holds for its buttons. With this as context, the call is dropped if the window
    // is destroyed first.
    QTimer::singleShot(0, this, [this] { focusButton(); });
}

void TfValidateMsgForm::focusButton()
{
    // With warnings the focus starts on Storno, so pressing Space right away cancels instead of
    // accepting them.
    if (JsouWarningy && btnCancel->isVisible()) btnCancel->setFocus();
    else if (btnZavrit->isVisible()) btnZavrit->setFocus();
    else btnOK->setFocus();
}

// --- The collector -------------------------------------------------------------

TValidateMsg::TValidateMsg() : Caption(QStringLiteral("Kontrola")) {}

TValidateMsg::~TValidateMsg()
{
    Clear();
}

void TValidateMsg::Clear()
{
    FList.clear();
}

void TValidateMsg::AddValidateMsg(TTypeVM typeVM, const QString &msg)
{
    // Only the text is compared, so a repeated message keeps its first type and position.
    for (const TValidateMsgRec &r : FList)
        if (r.Msg == msg) return;
    FList.push_back({typeVM, msg});
}

void TValidateMsg::AddValidateMsg(const TValidateMsgRecs &recs)
{
    for (const TValidateMsgRec &r : recs) AddValidateMsg(r.TypeVM, r.Msg);
}

int TValidateMsg::PocetChyb(TTypeVM typeVM) const
{
    // tvmNull stands for no particular type and counts every message.
    if (typeVM == tvmNull) return static_cast<int>(FList.size());
    return static_cast<int>(std::count_if(FList.begin(), FList.end(), [typeVM](const TValidateMsgRec &r) {
        return r.TypeVM == typeVM;
    }));
}

// The cheap conditions come first, so the password is asked for only when there is an error to
// change. The change is made in FList and lasts beyond this window; each changed message is logged
// with the user's name, which is empty if no userName service is set.
void TValidateMsg::adminOverride()
{
    // Shift alone is no authority: with the switch, the manager password is asked for.
    if (!IsShiftDown() || !IsAdminParam() || !MaChyby()) return;
    if (!ControlsMngrPristup()) return;
    const TControlsServices &services = ControlsServices();
    const QString user = services.userName ? services.userName() : QString();
    for (TValidateMsgRec &r : FList) {
        if (r.TypeVM != tvmError) continue;
        r.TypeVM = tvmWarning;
        WriteLog(lsWarning, QString::fromUtf8("Uživatel %1 změnil chybu kontroly na upozornění: %2").arg(user, r.Msg));
    }
}

void TValidateMsg::buildWindow()
{
    fValidateMsg.reset();
    // Has to run before the rows are filled, so that they carry the changed types.
    adminOverride();
    fValidateMsg = std::make_unique<TfValidateMsgForm>();
    TfValidateMsgForm &w = *fValidateMsg;
    MemTable &md = w.md1();
    int maxLines = 1;
    for (const TValidateMsgRec &r : FList) {
        md.AppendRecord({Variant(static_cast<int>(r.TypeVM) - 1), Variant(r.Msg)});
        // The two-character break comes first in the pattern, so a CR LF pair counts as one break,
        // not two. The message with the most lines sets the height of all rows.
        maxLines = std::max(maxLines, static_cast<int>(r.Msg.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))).size()));
    }
    const int rowHeight = ValidateMsgRowHeight(maxLines);
    w.DBGridEh1->SetRowHeight(rowHeight);
    w.resize(w.width(), ValidateMsgWindowHeight(static_cast<int>(FList.size()), rowHeight));
    md.First();
}

bool TValidateMsg::Show(bool allowCancel)
{
    // Nothing to report counts as consent, and no window is made.
    if (FList.empty()) return true;
    buildWindow();
    TfValidateMsgForm &w = *fValidateMsg;
    w.setWindowTitle(Caption);
    // Read only after buildWindow, since adminOverride may have left no errors.
    const bool errors = MaChyby();
    const TValidateMsgButtons buttons = ValidateMsgButtons(errors, allowCancel);
    w.btnOK->setVisible(buttons.OkStorno);
    w.btnCancel->setVisible(buttons.OkStorno);
    w.btnZavrit->setVisible(buttons.Zavrit);
    // Set before the window runs, because focusButton reads it once the window is shown.
    w.JsouWarningy = !errors && MaWarningy();
    QStringList captions;
    // The window is not shown yet, so isVisible would be false for every button; isHidden tells
    // which ones were switched off above.
    for (QPushButton *b : {w.btnOK, w.btnCancel, w.btnZavrit})
        if (!b->isHidden()) captions << b->text();
    QStringList texts;
    for (const TValidateMsgRec &r : FList) texts << r.Msg;
    const int icon = errors ? MB_ICONERROR : w.JsouWarningy ? MB_ICONWARNING : MB_ICONINFORMATION;
    try {
        Dialogs().exec(w, {QStringLiteral("ValidateMsg"), Caption, texts.join(QLatin1Char('\n')), captions, icon});
    } catch (...) {
        // An exception from the dialog ends here, and Show still returns a result from the
        // window's current Res.
        HandleBoundaryException(std::current_exception());
    }
    return ValidateMsgResult(errors, w.Res());
}
