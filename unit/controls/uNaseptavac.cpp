/*
 * Attaches a suggestion pop-up to a line edit or to one column of a grid, and narrows a dataset's
 * rows to those matching the typed text. An application-wide event filter sees the control's keys
 * first: a typing key opens the pop-up, the following key release passes the text on as the
 * filter, and Enter writes the chosen row's key back. While open, the pop-up borrows the dataset's
 * filter handler and the control's help context, and hiding gives both back. The Create call must
 * therefore come before showing, and a chosen key must be read before hiding.
 */
#include "uNaseptavac.h"

#include "FormPieces.h"
#include "AppUtilsMX.h"
#include "ExceptionBoundary.h"
#include "ControlsServices.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "MemTable.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uDBGridMX.h"
#include "uFormInfo.h"
#include "uNaseptavacData.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {
Q_LOGGING_CATEGORY(lcNaseptavac, "pelvar.naseptavac", QtWarningMsg)

const QColor PopupColor(0xD8, 0xE4, 0xF8);
// Kept as a dynamic widget property, so a control that was given no help context reads as 0.
const char *const HelpContextProperty = "HelpContext";

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Keys that never open the pop-up: navigation, modifiers and function keys.
bool keepsPopupClosed(int key)
{
    // Letters, digits, Backspace and Delete are not listed and so may open the pop-up.
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Insert: return true;
    default: return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

// Normalised filter and text (same lengths), or -1 when the filter is not in the text.
int matchPosition(const QString &filter, const QString &text, const TNasVyhledatText &options)
{
    // The position counts in the normalised text. An empty filter is found at 0, so it matches any
    // text in either search mode.
    return NaseptavacNormalize(text, options).indexOf(NaseptavacNormalize(filter, options));
}

// The pop-up's grid: Enter and a double click choose, F1 opens the help.
class PopupGrid : public TDBGridMX {
public:
    using TDBGridMX::TDBGridMX;
    std::function<void()> OnEnter;
    std::function<void()> OnHelp;

protected:
    // A key handled here is set to 0 and not passed to the base grid. While a callback is unset,
    // its key keeps the base behaviour.
    void KeyDown(int &key, Qt::KeyboardModifiers modifiers) override
    {
        if (isEnterKey(key) && OnEnter) {
            OnEnter();
            key = 0;
        } else if (key == Qt::Key_F1 && OnHelp) {
            OnHelp();
            key = 0;
        } else {
            TDBGridMX::KeyDown(key, modifiers);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (OnEnter) OnEnter();
    }
};
} // namespace

// Filter and value must go through this with the same options, otherwise their characters cannot
// be compared. Case is folded first, then diacritics are removed unless Diakritika asks to keep
// them.
QString NaseptavacNormalize(const QString &text, const TNasVyhledatText &options)
{
    QString s = options.CaseSensitive ? text : text.toLower();
    return options.Diakritika ? s : RemoveDiacritics(s);
}

// Applies the same rule as the row filter to a single value. Filter "nov" in "Janov" is found at
// 2: that passes with vdsAno, while vdsJenZacatek fails because it needs position 0.
bool NaseptavacMatch(const QString &filter, const QString &value, TVyhledavatDleSloupce mode,
                     const TNasVyhledatText &options)
{
    if (mode == vdsNe) return false;
    const int p = matchPosition(filter, value, options);
    return mode == vdsAno ? p >= 0 : p == 0;
}

// ---------------------------------------------------------------- Cell drawing

// Cells with the typed text shown in red where it occurs.
class TfNaseptavac::CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(TfNaseptavac &form) : QStyledItemDelegate(form.Grid), m_form(form) {}

    // Draws the whole cell itself, background included, since the base delegate is not called. The
    // text is drawn in up to three pieces: before the match, the match in red, and the rest.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor textColor = selected ? QColor(Qt::white) : m_form.Grid->palette().color(QPalette::Text);
        painter->save();
        // The guard restores the painter on the early return for cells without a match as well.
        auto restore = qScopeGuard([painter] { painter->restore(); });
        painter->fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight) : m_form.Grid->Color());
        painter->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics fm(option.font);
        int x = option.rect.left() + 2;
        // drawText takes the baseline, not the top edge. With a row 20 high, a font height of 14
        // and an ascent of 11, the baseline lies 3 + 11 = 14 below the top.
        const int y = option.rect.top() + (option.rect.height() - fm.height()) / 2 + fm.ascent();
        // Each piece moves x on by its own width, so the pieces must be drawn from left to right.
        const auto piece = [&](const QString &s, const QColor &color) {
            painter->setPen(color);
            painter->drawText(x, y, s);
            x += fm.horizontalAdvance(s);
        };
        const GridColumn *column = m_form.Grid->Column(index.column());
        const Field *field = column ? column->GetField() : nullptr;
        const QString &filter = m_form.FFilterStr;
        int p = -1;
        // The match position comes from the normalised text but cuts the original one. When
        // normalising changes the length the two would not line up, so such a cell is drawn plain.
        if (!filter.isEmpty() && field && m_form.SearchMode(field) != vdsNe &&
            NaseptavacNormalize(text, m_form.NasVyhledatText).size() == text.size())
            p = matchPosition(filter, text, m_form.NasVyhledatText);
        if (p < 0) {
            piece(text, textColor);
            return;
        }
        // For filter "nov" and text "Janov" p is 2: "Ja" is drawn in the normal colour, "nov" in
        // red, and the last piece is empty.
        piece(text.left(p), textColor);
        piece(text.mid(p, filter.size()), QColor(Qt::red));
        piece(text.mid(p + filter.size()), textColor);
    }

private:
    TfNaseptavac &m_form;
};

// ---------------------------------------------------------------- Attached control

// Sees the attached control's keys and focus before the control does (an
// application-wide filter, so it comes before the grid editor's own filter).
class TfNaseptavac::Attachment : public QObject {
public:
    // The filter lives exactly as long as this object, which is also the context of the signal
    // connections made in CreateNaseptavac. Destroying it thus ends both at once.
    explicit Attachment(TfNaseptavac &form) : m_form(form) { qApp->installEventFilter(this); }
    ~Attachment() override { qApp->removeEventFilter(this); }

protected:
    // Returning true keeps the event from the control. Key releases and focus changes are passed
    // on after handling, while a key press is kept back when keyDown used it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::FocusOut) return false;
        if (!isAttached(watched)) return false;
        try {
            if (type == QEvent::KeyPress) return keyDown(static_cast<QKeyEvent *>(event));
            if (type == QEvent::KeyRelease) keyUp();
            else exit();
        } catch (...) {
            // An exception must not travel through Qt's event dispatch, so it is reported here and
            // the event counts as consumed.
            HandleBoundaryException(std::current_exception());
            return true;
        }
        return false;
    }

private:
    // In grid mode the events may come to the grid or to its cell editor. The editor is asked for
    // on each event rather than remembered.
    bool isAttached(QObject *watched) const
    {
        if (!m_form.FWinControl) return false;
        if (m_form.FEdit) return watched == m_form.FEdit;
        const TDBGridMX *grid = m_form.attachedGrid();
        return watched == grid || (grid->Editor() && watched == grid->Editor());
    }

    // While the pop-up is open, its control keys are taken from the attached control. Other keys
    // go through, so the user goes on typing in the control.
    bool keyDown(QKeyEvent *e)
    {
        const int key = e->key();
        if (m_form.isVisible()) {
            // Enter is consumed even when no row matches; the pop-up then just closes and the
            // typed text stays as it is.
            if (isEnterKey(key)) {
                if (m_form.hasCurrentSuggestion()) m_form.VyberZaznam();
                else m_form.HideNaseptavac();
            } else if (key == Qt::Key_Escape) {
                m_form.HideNaseptavac();
            } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down) {
                // The pop-up's grid does not have the focus, so it is sent a copy of the
                // navigation key. The original is then withheld from the attached control, whose
                // own cursor or row stays put.
                QKeyEvent copy(QEvent::KeyPress, key, e->modifiers());
                QCoreApplication::sendEvent(m_form.Grid, &copy);
            } else if (key == Qt::Key_F1) {
                m_form.showHelp();
            } else {
                return false;
            }
            return true;
        }
        // The pop-up opens before the control has processed the key, so the new character is not
        // in its text yet; keyUp picks it up. Shift is not excluded, so capitals open the pop-up
        // too, while Alt and Ctrl shortcuts do not.
        if (!keepsPopupClosed(key) && !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) &&
            m_form.CanOpen())
            m_form.ShowNaseptavac();
        return false;
    }

    // Runs on release because by then the control's text contains the typed key. An edit's text is
    // stored even while the pop-up is hidden, and ShowNaseptavac applies it; a grid's text is
    // taken only from an open editor in the attached column.
    void keyUp()
    {
        if (m_form.FEdit) {
            m_form.SetFiltrStr(m_form.FEdit->text());
            return;
        }
        const TDBGridMX *grid = m_form.attachedGrid();
        if (m_form.gridColumnSelected() && m_form.isVisible() && grid->EditorVisible())
            if (const auto *editor = qobject_cast<const QLineEdit *>(grid->Editor()))
                m_form.SetFiltrStr(editor->text());
    }

    // Closes the pop-up when the focus really leaves. Focus moving within the control, for
    // instance from a grid to its cell editor, or into the pop-up itself does not count.
    void exit()
    {
        // A click into the pop-up's grid keeps it open.
        if (m_form.Grid->InMouseDown() || !m_form.isVisible()) return;
        const QWidget *now = QApplication::focusWidget();
        const QWidget *control = m_form.FWinControl;
        if (now && (now == control || control->isAncestorOf(now) || now->window() == &m_form)) return;
        if (QApplication::activeWindow() == &m_form) return;
        m_form.HideNaseptavac();
    }

    TfNaseptavac &m_form;
};

// ---------------------------------------------------------------- Form

TfNaseptavac::TfNaseptavac(QWidget *owner) : TFormMX(owner)
{
    setObjectName(QStringLiteral("fNaseptavac"));
    // The pop-up must not take the focus or activate itself, because the typing that drives the
    // filter goes to the attached control.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *gridLayout = new QVBoxLayout(Panel1);
    gridLayout->setContentsMargins(1, 1, 1, 1);
    auto *grid = new PopupGrid(Panel1);
    Grid = grid;
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setFrameShape(QFrame::NoFrame);
    Grid->setFocusPolicy(Qt::NoFocus);
    Grid->SetFlat(true);
    Grid->SetAutoFitColWidths(true);
    Grid->SetColor(PopupColor);
    Grid->SetOptions(GridOptions(dgTitles) | dgColLines | dgRowLines | dgRowSelect | dgColumnResize | dgTabs);
    // The font decides when it needs more than the scaled minimum: a minimum of 15 and a font
    // height of 16 give rows of 18.
    Grid->SetRowHeight(std::max(ScaleByDPI(15), Grid->fontMetrics().height() + 2));
    Grid->setItemDelegate(new CellDelegate(*this));
    // Makes the same decision as Enter in the attached control: choose when there is a row,
    // otherwise just close.
    grid->OnEnter = [this] {
        if (hasCurrentSuggestion()) VyberZaznam();
        else HideNaseptavac();
    };
    grid->OnHelp = [this] { showHelp(); };
    gridLayout->addWidget(Grid);
    layout->addWidget(Panel1, 1);

    Panel2 = MakeColorStrip(this, QStringLiteral("Panel2"), PopupColor, ScaleByDPI(21));
    auto *bottom = new QVBoxLayout(Panel2);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    Bevel1 = new QFrame(Panel2);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bottom->addWidget(Bevel1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(ScaleByDPI(4), 0, 0, 0);
    row->setSpacing(ScaleByDPI(4));
    Label1 = new QLabel(QStringLiteral("Počet záznamů:"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    LPocetZaznamu = new QLabel(QStringLiteral("0"), Panel2);
    LPocetZaznamu->setObjectName(QStringLiteral("LPocetZaznamu"));
    btn_Zavrit = new QToolButton(Panel2);
    btn_Zavrit->setObjectName(QStringLiteral("btn_Zavrit"));
    btn_Zavrit->setText(QStringLiteral("Zavřít nápovědu"));
    btn_Zavrit->setAutoRaise(true);
    btn_Zavrit->setFocusPolicy(Qt::NoFocus);
    btn_Zavrit->setFixedWidth(ScaleByDPI(112));
    connect(btn_Zavrit, &QToolButton::clicked, this, Guarded([this] { HideNaseptavac(); }));
    row->addWidget(Label1);
    row->addWidget(LPocetZaznamu, 1);
    row->addWidget(btn_Zavrit);
    bottom->addLayout(row, 1);
    layout->addWidget(Panel2);

    // The width is a starting value that CreateNaseptavac replaces with the sum of the columns;
    // the height stays.
    resize(ScaleByDPI(301), ScaleByDPI(133));
    SetHelpContext(4070);
}

// The dataset may outlive the form, and its borrowed filter handler captures this. Hiding first
// puts the previous handler back; the attachment goes next, so no more events reach the form
// during the teardown.
TfNaseptavac::~TfNaseptavac()
{
    if (FDataSource && m_filterInstalled) HideNaseptavac();
    detach();
    FFieldsCache.clear();
    Grid->SetDataSource(nullptr);
}

void TfNaseptavac::detach()
{
    m_attachment.reset();
}

// The item is stored last, so when the other overload throws, it is not taken over.
void TfNaseptavac::CreateNaseptavac(TNaseptavacDataItem *item, const QString &gridFieldName, QWidget *formParent,
                                    QWidget *winControl, const QString &keyFieldName)
{
    CreateNaseptavac(item->GetDataSource(), gridFieldName, formParent, winControl, item->FieldDefsDS(),
                     keyFieldName);
    FNaseptavacDataItem = item;
}

// Accepts a grid, a line edit, or a control whose focus proxy is a line edit. Other types raise an
// exception before the form's state is changed. The third parameter is not used.
void TfNaseptavac::CreateNaseptavac(::DataSource *dataSource, const QString &gridFieldName, QWidget *,
                                    QWidget *winControl, const TFieldDefsMXArray &fieldDefsDS,
                                    const QString &keyFieldName)
{
    MX_ASSERT(dataSource && dataSource->GetDataSet() && winControl);
    auto *edit = qobject_cast<QLineEdit *>(winControl);
    if (!edit) edit = qobject_cast<QLineEdit *>(winControl->focusProxy());
    const bool grid = dynamic_cast<TDBGridMX *>(winControl) != nullptr;
    if (!grid && !edit) throw Exception(QStringLiteral("Nepodporovaný typ komponenty!"));

    FFieldDefsDS = fieldDefsDS;
    FDataSource = dataSource;
    DataSet &ds = *dataSource->GetDataSet();
    // The columns come from the dataset's fields, so a table still waiting for its rows shows them.
    Grid->BeginLayout();
    for (const auto &f : ds.GetFields()) {
        if (!f->Visible()) continue;
        GridColumn *c = Grid->AddColumn();
        c->SetFieldName(f->FieldName());
        const int i = IndexOfFieldDef(f->FieldName(), FFieldDefsDS);
        // Without a definition, or with a display width of 0, the column keeps the grid's own
        // width.
        if (i >= 0 && FFieldDefsDS[static_cast<size_t>(i)].DisplayWidth > 0)
            c->SetWidth(ScaleByDPI(FFieldDefsDS[static_cast<size_t>(i)].DisplayWidth));
    }
    Grid->EndLayout();
    Grid->SetDataSource(dataSource);
    // Must follow the assignments of FDataSource and FFieldDefsDS, since it reads both.
    collectSearchedFields();
    FKeyField = ds.FieldByName(keyFieldName);
    FWinControl = winControl;
    // A null FEdit marks grid mode; attachedGrid and the key handling rely on this.
    FEdit = grid ? nullptr : edit;
    hide();

    // The form is as wide as its visible columns plus a margin: without scaling, columns of 50 and
    // 200 give 10 + 250 = 260.
    int width = ScaleByDPI(10);
    for (const TFieldDefMX &def : FFieldDefsDS)
        if (def.Visible) width += ScaleByDPI(def.DisplayWidth);
    resize(width, height());

    m_attachment = std::make_unique<Attachment>(*this);
    if (grid) {
        FGridFieldName = gridFieldName;
        // The suggestions belong to one column, so changing the column closes the pop-up, while
        // moving to another row in the same column does not.
        connect(attachedGrid()->selectionModel(), &QItemSelectionModel::currentChanged, m_attachment.get(),
                Guarded([this](const QModelIndex &current, const QModelIndex &previous) {
                    if (current.column() != previous.column() && isVisible()) HideNaseptavac();
                }));
    } else {
        // Text that arrives without key releases (an input method) filters too.
        connect(FEdit, &QLineEdit::textEdited, m_attachment.get(), Guarded([this](const QString &text) {
            if (isVisible()) SetFiltrStr(text);
        }));
    }
    // If the control is destroyed while the pop-up is open, hiding still puts the dataset's filter
    // back.
    connect(winControl, &QObject::destroyed, m_attachment.get(), Guarded([this] {
        if (isVisible()) HideNaseptavac();
    }));
}

QLineEdit *TfNaseptavac::AttachedEdit() const
{
    return FEdit;
}

::DataSet *TfNaseptavac::suggestions() const
{
    return FDataSource ? FDataSource->GetDataSet() : nullptr;
}

// Returns null in edit mode, so callers use the result to tell the two modes apart.
TDBGridMX *TfNaseptavac::attachedGrid() const
{
    return FEdit ? nullptr : dynamic_cast<TDBGridMX *>(FWinControl.data());
}

bool TfNaseptavac::gridColumnSelected() const
{
    const TDBGridMX *grid = attachedGrid();
    const GridColumn *column = grid ? grid->SelectedColumn() : nullptr;
    return column && column->FieldName().compare(FGridFieldName, Qt::CaseInsensitive) == 0;
}

// Each field of the dataset, visible or not, must have a definition, otherwise the assertion
// fails. The cache keeps plain pointers to the dataset's fields and must be collected again if
// those fields are replaced.
void TfNaseptavac::collectSearchedFields()
{
    FFieldsCache.clear();
    for (const auto &f : suggestions()->GetFields()) {
        const int i = IndexOfFieldDef(f->FieldName(), FFieldDefsDS);
        MX_ASSERT_MSG(i >= 0, f->FieldName());
        const TFieldDefMX &def = FFieldDefsDS[static_cast<size_t>(i)];
        TVyhledavatDleSloupce mode = vdsAno;
        // Display-only is tested before beginning-only, so a field with both flags is not
        // searched.
        if (!def.Visible || def.Vlastnosti.contains(fdvNaseptavacJenZobrazit)) mode = vdsNe;
        else if (def.Vlastnosti.contains(fdvNaseptavacZacatek)) mode = vdsJenZacatek;
        if (mode != vdsNe) FFieldsCache.emplace_back(f.get(), mode);
    }
}

// Fields are compared by pointer; one missing from the cache was left out as not searched, hence
// vdsNe.
TVyhledavatDleSloupce TfNaseptavac::SearchMode(const Field *field) const
{
    for (const auto &[f, mode] : FFieldsCache)
        if (f == field) return mode;
    return vdsNe;
}

bool TfNaseptavac::hasCurrentSuggestion() const
{
    const DataSet *ds = suggestions();
    return ds && ds->Active() && !ds->IsEmpty();
}

// Asked on a key press and again after waiting for data. In a grid, the attached column must be
// the selected one.
bool TfNaseptavac::CanOpen() const
{
    if (!FWinControl) return false;
    if (attachedGrid() && !gridColumnSelected()) return false;
    if (!isEnabled()) return false;
    if (FNaseptavacDataItem && !FNaseptavacDataItem->CanShowNaseptavac()) return false;
    const DataSet *ds = suggestions();
    if (!ds || !ds->Active()) return false;
    // A memory table counts its records behind any filter.
    if (const auto *table = dynamic_cast<const MemTable *>(ds)) return table->StoredRecordCount() > 0;
    return !ds->IsEmpty();
}

// Order matters: loading is settled first, then the filter and help context are borrowed, and the
// filter text is applied once the window is visible.
void TfNaseptavac::ShowNaseptavac()
{
    if (isVisible() || !FWinControl) return;
    if (FNaseptavacDataItem) {
        TNaseptavacData &data = *FNaseptavacDataItem->NaseptavacData();
        if (data.InThread()) {
            std::unique_ptr<TfFormInfo> info(
                ShowFormInfo(QStringLiteral("Okamžik strpení, aktualizuji data našeptávače...")));
            const bool ended = data.WaitForLoad();
            // The waiting notice is closed before any message box appears.
            info.reset();
            if (!ended) {
                MsgBox(NaseptavacLoadStalledText, MB_ICONINFORMATION);
                return;
            }
        } else {
            data.WaitForLoad(); // takes over rows that arrived but were not handed over yet
        }
        // The load may have ended without rows, so the conditions are tested again before anything
        // is borrowed.
        if (!CanOpen()) return;
    }

    placeUnderControl();

    DataSet &ds = *suggestions();
    // The flag prevents saving our own handler as the old one, which would make the filter call
    // itself.
    if (!m_filterInstalled) {
        OldFilterRecordEvent = ds.OnFilterRecord;
        OldFiltered = ds.Filtered();
        ds.OnFilterRecord = [this](DataSet &d, bool &accept) { NaseptavacFilterRecord(d, accept); };
        m_filterInstalled = true;
        // With filtering already on, the property does not change, so a resync is what sends the
        // rows through the new handler.
        if (ds.Filtered()) ds.Resync();
        else ds.SetFiltered(true);
    }
    OldHelpContext = ControlHelpContext(FWinControl);
    SetControlHelpContext(FWinControl, HelpContext());

    qCDebug(lcNaseptavac) << "ShowNaseptavac";
    Show();
    // The filter acts only while the pop-up is visible: a text typed before applies now.
    if (!FFilterStr.isEmpty()) ds.Resync();
    updateCount();
    // Gives the focus back to where the text is typed; in a grid that is the cell editor when
    // there is one.
    if (!FWinControl->hasFocus() && !(FEdit && FEdit->hasFocus())) {
        if (const TDBGridMX *grid = attachedGrid(); grid && grid->Editor()) grid->Editor()->setFocus();
        else (FEdit ? static_cast<QWidget *>(FEdit) : FWinControl.data())->setFocus();
    }
}

// In a grid the current cell serves as the anchor, in viewport coordinates: a cell at top 40 with
// height 18 puts the pop-up at 58, mapped to the screen.
void TfNaseptavac::placeUnderControl()
{
    QPoint at;
    if (const TDBGridMX *grid = attachedGrid()) {
        const QRect cell = grid->visualRect(grid->currentIndex());
        at = grid->viewport()->mapToGlobal(QPoint(cell.left(), cell.top() + cell.height()));
    } else {
        at = FWinControl->mapToGlobal(QPoint(0, FWinControl->height()));
    }
    move(at);
}

// Undoes what ShowNaseptavac borrowed, each part only if it was taken, so a repeated call does not
// restore twice. Needs a data source.
void TfNaseptavac::HideNaseptavac()
{
    MX_ASSERT(FDataSource);
    if (OldHelpContext != -1) {
        if (FWinControl) SetControlHelpContext(FWinControl, OldHelpContext);
        OldHelpContext = -1;
    }
    hide();
    if (m_filterInstalled) {
        m_filterInstalled = false;
        if (DataSet *ds = suggestions()) {
            ds->OnFilterRecord = OldFilterRecordEvent;
            // Switching the filter state back refreshes the rows; when the state was the same
            // before, a resync is needed to bring back the rows our filter hid.
            if (ds->Filtered() != OldFiltered) ds->SetFiltered(OldFiltered);
            else if (ds->Active()) ds->Resync();
        }
        OldFilterRecordEvent = nullptr;
    }
    qCDebug(lcNaseptavac) << "HIDE";
    FFilterStr.clear();
}

void TfNaseptavac::SetFiltrStr(const QString &text)
{
    qCDebug(lcNaseptavac).noquote() << "SetFiltrStr " + FFilterStr + u' ' + text;
    // Releasing a key that did not change the text, such as an arrow, ends here without filtering
    // again.
    if (text == FFilterStr) return;
    FFilterStr = text;
    DataSet *ds = suggestions();
    if (ds && ds->Active()) {
        ds->Resync();
        if (Grid->currentIndex().isValid()) Grid->scrollTo(Grid->currentIndex());
    }
    updateCount();
    // The red marks depend on the filter text, so the cells are repainted even when the same rows
    // remain.
    Grid->viewport()->update();
}

void TfNaseptavac::updateCount()
{
    const DataSet *ds = suggestions();
    const int count = ds && ds->Active() ? ds->RecordCount() : 0;
    LPocetZaznamu->setText(count > 0 ? QString::number(count)
                                     : QStringLiteral("Zadanému řetězci \"%1\" neodpovídají žádné záznamy.")
                                           .arg(FFilterStr));
}

// The previous handler decides first, and a row it rejects stays out. After that one matching
// field is enough: for "12", a beginning-only "A12" fails at position 1, but "Ulice 12" in a
// vdsAno field matches at 6 and keeps the row.
void TfNaseptavac::NaseptavacFilterRecord(DataSet &dataSet, bool &accept)
{
    if (OldFilterRecordEvent) OldFilterRecordEvent(dataSet, accept);
    if (!accept || !isVisible() || FFilterStr.isEmpty()) return;
    const QString filter = NaseptavacNormalize(FFilterStr, NasVyhledatText);
    for (const auto &[field, mode] : FFieldsCache) {
        const int p = NaseptavacNormalize(field->AsString(), NasVyhledatText).indexOf(filter);
        if (mode == vdsAno ? p >= 0 : p == 0) return;
    }
    accept = false;
}

// Writes the current row's key to the control unless OnVyberZaznam reports it handled. In a grid
// without a line edit as its editor nothing is chosen and the pop-up stays open.
void TfNaseptavac::VyberZaznam()
{
    FlushKeyboardMessages();
    if (!FKeyField || !hasCurrentSuggestion() || !FWinControl) return;
    // Must be read before hiding, because restoring the filter resyncs the dataset and may change
    // the current row.
    const QString kod = FKeyField->AsString();
    bool handled = false;
    if (TDBGridMX *grid = attachedGrid()) {
        auto *editor = qobject_cast<QLineEdit *>(grid->Editor());
        if (!editor) return;
        HideNaseptavac();
        if (OnVyberZaznam) OnVyberZaznam(kod, handled);
        if (handled) return;
        editor->setText(kod);
        // setText clears the modified flag, so it is set again to make the choice count as a
        // user's edit.
        editor->setModified(true);
        if (DataSet *ds = grid->GetDataSet()) {
            // The field can be written only in an edit or insert state; a record already being
            // edited or inserted is left in that state.
            if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
            ds->FieldByName(FGridFieldName)->SetAsString(kod);
        }
        return;
    }
    HideNaseptavac();
    if (OnVyberZaznam) OnVyberZaznam(kod, handled);
    // setText does not emit textEdited, so the choice does not come back as a new filter through
    // that connection.
    if (!handled && FEdit) FEdit->setText(kod);
}

void TfNaseptavac::showHelp()
{
    // The help service is optional; without it the request has no effect.
    if (const auto &help = ControlsServices().showHelp) help(HelpContext());
}

int TfNaseptavac::ControlHelpContext(const QWidget *control)
{
    return control ? control->property(HelpContextProperty).toInt() : 0;
}

void TfNaseptavac::SetControlHelpContext(QWidget *control, int helpContext)
{
    if (control) control->setProperty(HelpContextProperty, helpContext);
}
