/*
 * Builds input dialogs from a list of value descriptions and reads the answers back. Add() appends
 * a description, InitForm() turns the list into captions and controls from top to bottom, with
 * FAktualTopCaption as the running position, and Execute() shows the result. Closing with FRes set
 * runs confirmValues(), which reads the controls through GetValue() and can keep the dialog open.
 * ValueType decides both what makeControl() builds and how GetValue() reads it, so the two
 * switches must agree. The Input functions at the end wrap this sequence for common cases.
 */
#include "uInputValueMX.h"

#include "AppUtilsMX.h"
#include "DBComboBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DialogService.h"
#include "ExceptionBoundary.h"
#include "EditButton.h"
#include "Exception.h"
#include "FileUtilsMX.h"
#include "PathEdit.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uEditValue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The same three codes share a case in GetValue() and in makeControl(); a further string code has
// to be added in all three places.
bool isStringCode(int code)
{
    return code == varOleStr || code == varString || code == varUString;
}

// The state panel of a check box: its state in words.
QString checkStateText(Qt::CheckState state)
{
    switch (state) {
    case Qt::Unchecked: return QString::fromUtf8("Není výběr");
    case Qt::Checked: return QString::fromUtf8("Výběr");
    case Qt::PartiallyChecked: break;
    }
    // In a tristate box this is the state that GetValue() reads as null.
    return QStringLiteral("<Vše>");
}

// A thin line along the top of its rectangle.
QFrame *separatorLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// For the message of confirmValues(), which puts the label in quotes: "Date:" becomes "Date".
// Colons inside the label go too.
QString labelWithoutColons(const QString &label)
{
    QString s = label;
    s.remove(QLatin1Char(':'));
    return s;
}
} // namespace

// --- TRadioGroup ---------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget *parent) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    // The layout attaches itself to the group box; SetItems() reaches it through layout().
    new QVBoxLayout(this);
    // idClicked comes from clicks, not from setChecked(), so SetItemIndex() does not run OnClick.
    QObject::connect(m_group, &QButtonGroup::idClicked, this, Guarded([this](int) {
        if (OnClick) OnClick();
    }));
}

void TRadioGroup::SetItems(const QStringList &items)
{
    // buttons() returns a list of its own, so deleting the buttons while walking it does no harm.
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        // The position serves as the button's id, which makes ItemIndex() and Button() work with
        // positions.
        m_group->addButton(b, i);
        layout()->addWidget(b);
    }
}

// Gives -1 while no button is checked.
int TRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

// An index without a button, -1 among them, changes nothing: a new group stays unchecked, and an
// existing choice is not cleared.
void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index)) b->setChecked(true);
}

QAbstractButton *TRadioGroup::Button(int index) const
{
    return m_group->button(index);
}

int TRadioGroup::Count() const
{
    return static_cast<int>(m_group->buttons().size());
}

// --- Reading and putting values --------------------------------------------------

Variant GetValue(QWidget *wc, int valueType, bool allowNull, bool *proc)
{
    // The casts give null for a null wc and for controls of another class, so the cases below test
    // for what they can read. Entries without a control, such as captions and lines, may therefore
    // be passed in as well.
    auto *els = dynamic_cast<TCustomDBEls *>(wc);
    auto *combo = dynamic_cast<DBComboBox *>(wc);
    auto *dbEdit = dynamic_cast<DBEdit *>(wc);
    auto *line = qobject_cast<QLineEdit *>(wc);
    auto textOf = [&]() { return line ? line->text() : combo ? combo->currentText() : QString(); };
    switch (valueType) {
    case varInteger:
        if (els) {
            const QString t = els->text();
            // An empty lookup is null, while a text that is no number becomes 0.
            return t.isEmpty() ? Variant::null() : Variant(StrToIntDef(t, 0));
        }
        if (combo) return combo->Value().isNull() ? Variant::null() : combo->Value();
        if (dbEdit) return dbEdit->Value();
        // The lookup, combo box and data edit have returned by now; what is left must be a plain
        // line edit.
        MX_ASSERT_MSG(line, QStringLiteral("uInputValueMX: GetValue of an integer from a %1").arg(
                                wc ? QString::fromLatin1(wc->metaObject()->className()) : QStringLiteral("nil")));
        return line->text().isEmpty() ? Variant::null() : Variant(StrToInt(line->text()));
    case varDouble:
        if (combo) return combo->Value().isNull() ? Variant::null() : combo->Value();
        if (line && !els && !dbEdit)
            return line->text().isEmpty() ? Variant::null() : Variant(StrToFloatLoose(line->text(), false, true));
        return Variant::null();
    case varCurrency: {
        const QString t = textOf();
        return t.isEmpty() ? Variant::null() : Variant(StrToFloatLoose(t, false, true));
    }
    case varDate: {
        const Variant v = dbEdit ? dbEdit->Value() : Variant::null();
        // A date of 0 or less counts as not entered.
        return !v.isClear() && v.toDateTime() > 0 ? v : Variant::null();
    }
    case varOleStr:
    case varString:
    case varUString: {
        // Tested before the assertion, which accepts just line edits and combo boxes and would
        // reject a memo.
        if (auto *memo = qobject_cast<QPlainTextEdit *>(wc))
            return memo->toPlainText().isEmpty() ? Variant::null() : Variant(memo->toPlainText());
        MX_ASSERT_MSG(line || combo, QStringLiteral("uInputValueMX: GetValue of a text from a %1").arg(
                                         wc ? QString::fromLatin1(wc->metaObject()->className()) : QStringLiteral("nil")));
        const QString t = textOf();
        return t.isEmpty() ? Variant::null() : Variant(t);
    }
    case varBoolean: {
        auto *check = qobject_cast<QCheckBox *>(wc);
        if (!check) return Variant::null();
        // The third state means that no choice was made, so it must not be read as false.
        if (check->isTristate() && check->checkState() == Qt::PartiallyChecked) return Variant::null();
        return Variant(check->isChecked());
    }
    case -1: {
        auto *group = dynamic_cast<TRadioGroup *>(wc);
        // A group without a choice gives -1 and not null, so confirmValues() lets it pass.
        return group ? Variant(group->ItemIndex()) : Variant::null();
    }
    case -2:
    case -3:
    case -4: return Variant::null();
    case -6: {
        auto *edit = dynamic_cast<TEditValue *>(wc);
        const QString t = edit ? edit->text() : textOf();
        // Set before the early return, so the caller gets a defined flag for an empty field too.
        if (proc) *proc = false;
        // An emptied amount is null where null is allowed, otherwise zero. An entry such as "12%"
        // sets proc below, and the number itself comes from the edit.
        if (t.isEmpty()) return allowNull ? Variant::null() : Variant(Currency());
        if (proc) *proc = t.endsWith(QLatin1Char('%'));
        const Variant amount = edit ? edit->Value() : Variant(t);
        return amount.isNull() ? Variant(Currency()) : Variant(StrToCurr(amount.toString()));
    }
    // Codes -7, -8 and -9 give a text even when it is empty, not null. A path of code -8 gets its
    // closing delimiter, one of code -9 is just trimmed.
    case -7: return Variant(els ? els->text() : textOf());
    case -8: return Variant(AddPathDelimiter(textOf()));
    case -9: return Variant(textOf().trimmed());
    case -10: return combo ? combo->Value() : Variant::null();
    default: RaiseUnexpected();
    }
}

// The tests go from the special class to the general one: a DBDateEdit would also pass as a
// DBEdit, and both as a QLineEdit, so the order must stay. A null value empties the text, unchecks
// a check box and selects the first radio button. A control of another kind is left alone.
void SetControlValue(QWidget *control, const Variant &value)
{
    const QString text = value.isClear() ? QString() : value.toString();
    if (auto *els = dynamic_cast<TCustomDBEls *>(control)) {
        els->setText(text);
    } else if (auto *combo = dynamic_cast<DBComboBox *>(control)) {
        combo->SetValue(value);
    } else if (auto *date = dynamic_cast<DBDateEdit *>(control)) {
        date->SetValue(value);
    } else if (auto *edit = dynamic_cast<DBEdit *>(control)) {
        edit->SetValue(Variant(text));
    } else if (auto *typed = dynamic_cast<TEditValue *>(control)) {
        typed->SetValue(Variant(text));
    } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
        line->setText(text);
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        check->setChecked(!value.isClear() && value.toBool());
    } else if (auto *group = dynamic_cast<TRadioGroup *>(control)) {
        group->SetItemIndex(value.isClear() ? 0 : value.toInt());
    }
}

// --- The dialog ----------------------------------------------------------------

TfInputValueMX::TfInputValueMX(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputValueMX"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setPixelSize(11);
    // layoutWidth() measures the captions with this font, so it has to be set before InitForm().
    setFont(f);
    Position = poMainFormCenter;
    SetKeyPreview(true);

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // Only the values take the focus: the frameless box itself shows none.
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    m_scrollBox->setWidget(new QWidget);
    // The content widget has no layout: the values are placed by coordinates, and fitHeight()
    // gives the area its size.
    m_scrollBox->setWidgetResizable(false);
    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedHeight(30);
    m_labHint = new QLabel(QStringLiteral("HINT"), m_panel1);
    m_labHint->setObjectName(QStringLiteral("labHint"));
    m_labHint->hide();
    m_panel2 = new QWidget(m_panel1);
    m_panel2->setObjectName(QStringLiteral("Panel2"));
    m_panel2->setFixedWidth(159);
    m_btnOK = new QPushButton(QStringLiteral("OK"), m_panel2);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setGeometry(6, 3, 75, 25);
    m_btnClose = new QPushButton(QStringLiteral("Storno"), m_panel2);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setGeometry(84, 3, 75, 25);
    auto *bottom = new QHBoxLayout(m_panel1);
    bottom->setContentsMargins(4, 0, 0, 0);
    bottom->addWidget(m_labHint, 1);
    bottom->addWidget(m_panel2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollBox, 1);
    layout->addWidget(m_panel1);
    // Both buttons use close() and not accept(), because the values are checked in closeEvent().
    // FRes has to be set before that.
    connect(m_btnOK, &QPushButton::clicked, this, Guarded([this] {
        FRes = true;
        close();
    }));
    connect(m_btnClose, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        close();
    }));

    // Also the limit at which fitHeight() starts to reckon with a scroll bar.
    setMaximumHeight(500);
    resize(350, 76 + 8);
    FRes = false;
    // The height of the empty dialog, to which ClearForm() returns.
    FHeight = height();
    FAktualTopCaption = 20;
    FnTabOrder = 0;
    // Add() copies this width into the new description, so a change affects the values added
    // afterwards.
    FWidthControl = 180;
    FVytvoritPanelCheckBox = true;
    // The hint line shows the hint of the control that has the focus.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                Guarded([this](QWidget *, QWidget *now) { ActiveControlChange(now); }));
}

TfInputValueMX::~TfInputValueMX()
{
    // The base class would drop the connection too, but later: a focus change while the children
    // are being destroyed would then reach an object whose own members are gone.
    disconnect(m_focusConnection);
}

QWidget *TfInputValueMX::content() const
{
    return m_scrollBox->widget();
}

// FList owns the description on the heap, so the returned pointer stays valid while the list
// grows, up to ClearForm() or the end of the dialog. Callers set further fields through it between
// Add() and InitForm().
PInputValue TfInputValueMX::Add(const QString &ADisplayLabel, const Variant &AValue, int AValueType,
                                QChar APasswordChar, QWidget *AWC, int AMaxLength)
{
    auto v = std::make_unique<TInputValue>();
    v->DisplayLabel = ADisplayLabel;
    v->Value = AValue;
    v->ValueType = AValueType;
    v->PasswordChar = APasswordChar;
    v->wc = AWC;
    v->MaxLength = AMaxLength;
    v->PolohaControl.Width = FWidthControl;
    FList.push_back(std::move(v));
    return FList.back().get();
}

// Like the two searches below it, gives the first match in the order of adding, or -1.
int TfInputValueMX::FindName(const QString &nazev) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Name == nazev) return i;
    return -1;
}

int TfInputValueMX::FindDisplayLabel(const QString &displayLabel) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->DisplayLabel == displayLabel) return i;
    return -1;
}

int TfInputValueMX::FindTag(int inputValueTag) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->Tag == inputValueTag) return i;
    return -1;
}

// Finds the two columns and the dialog's width. With a widest label of 100 and controls of 180 at
// 100 % scaling, the controls start at 9 + 100 + 10 = 119 and the dialog is 34 + 100 + 180 + 15 =
// 329 wide. A caption-only text of 400 outweighs the 280 of both columns and gives 34 + 400 = 434.
void TfInputValueMX::layoutWidth()
{
    FLeftCaption = ScaleByDPI(9);
    const QFontMetrics fm(font());
    int ml = 0;
    int m2 = 0;
    int mc = 0;
    for (const auto &v : FList) {
        // A caption-only text may run across both columns and have several lines, so it is
        // measured line by line and kept out of the label column.
        if (v->ValueType == -2) {
            for (const QString &line : v->DisplayLabel.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
                m2 = std::max(m2, fm.horizontalAdvance(line));
        } else {
            ml = std::max(ml, fm.horizontalAdvance(v->DisplayLabel));
        }
        mc = std::max(mc, v->PolohaControl.Width);
    }
    FLeftControl = ScaleByDPI(9) + ml + ScaleByDPI(10);
    const int base = FLeftCaption + ScaleByDPI(25);
    resize(ml + mc > m2 ? base + ml + mc + ScaleByDPI(15) : base + m2, height());
}

// A negative index builds the whole list. An index from 0 builds that one value below what is
// already there and keeps the columns from the last layoutWidth().
void TfInputValueMX::InitForm(int index)
{
    if (index < 0) {
        layoutWidth();
        for (int i = 0; i < Count(); ++i) buildValue(i);
    } else {
        buildValue(index);
    }
    fitHeight();
}

// One integer value moves the running top from 20 to 48 at 100 % scaling, which gives 30 + 30 + 48
// + 8 = 116. From a top of 432 the sum reaches the maximum of 500, and the dialog scrolls.
void TfInputValueMX::fitHeight()
{
    int h = m_panel1->height() + ScaleByDPI(30) + FAktualTopCaption + ScaleByDPI(8);
    h = std::min(h, maximumHeight());
    resize(width(), h);
    // At the maximum a scroll bar needs room.
    const bool scrolling = h == maximumHeight();
    if (scrolling) resize(width() + ScaleByDPI(14), h);
    // The values' area is as wide as the dialog (less the scroll bar) and as tall as the values.
    content()->resize(width() - (scrolling ? ScaleByDPI(14) : 0), FAktualTopCaption + ScaleByDPI(4));
}

// The caption and the control of one value are both placed from the unchanged FAktualTopCaption;
// the step to the next value gathers in next and is stored at the end.
void TfInputValueMX::buildValue(int i)
{
    TInputValue &v = *Item(i);
    const int code = v.ValueType;
    // A text with a height of 51 becomes a memo, one with 50 a single line. This is decided here
    // because addCaption() overwrites the height.
    const bool memo = isStringCode(code) && v.PolohaControl.Height > 50;
    // Where the next value starts: after this one's caption or control.
    int next = FAktualTopCaption;

    if (v.OddelovatPred) {
        addLine();
        FAktualTopCaption += ScaleByDPI(3);
        next += ScaleByDPI(3);
    }
    // Codes -1 and -3 show the label themselves, as a title or as button text, and -4 is just a
    // line, so these three get no caption.
    if (!memo && (code >= 0 || code == -2 || (code <= -6 && code >= -10))) next += addCaption(v);
    // A memo is captioned by its own frame; a radio group and a button grow
    // the step themselves.
    else if (memo) next += ScaleByDPI(8) + v.PolohaControl.Height;

    QWidget *wc = v.wc;
    if (wc) {
        // A control supplied by the caller now belongs to the content area and is deleted with it.
        // It keeps its height, and the description's Value is not put into it.
        wc->setParent(content());
        wc->setGeometry(FLeftControl, controlTop(), v.PolohaControl.Width, wc->height());
    } else {
        wc = makeControl(v, i, memo, next);
    }
    if (wc) finishControl(v, i, wc);
    FAktualTopCaption = next;
}

// m_owned gathers the widgets that are not values, so that ClearForm() can delete them.
void TfInputValueMX::addLine()
{
    QFrame *line = separatorLine(content());
    line->setGeometry(FLeftCaption, FAktualTopCaption, width() - 2 * FLeftCaption, ScaleByDPI(3));
    // A child added to a window already on screen stays hidden until it is shown explicitly.
    line->show();
    m_owned.push_back(line);
}

// Returns the step to the next value: 28 at 100 % scaling when no caption height is given,
// otherwise 8 more than that height, so 40 gives 48.
int TfInputValueMX::addCaption(TInputValue &v)
{
    auto *label = new QLabel(v.DisplayLabel, content());
    label->move(FLeftCaption, FAktualTopCaption);
    label->setWordWrap(v.PolohaCaption.WordWrap);
    if (v.PolohaCaption.WordWrap) label->resize(v.PolohaCaption.Width, v.PolohaCaption.Height);
    else label->adjustSize();
    // A wrapped caption grows to the height its text needs at the given width, but does not fall
    // below the given height.
    if (v.PolohaCaption.WordWrap && v.PolohaCaption.Width > 0)
        label->resize(v.PolohaCaption.Width, std::max(v.PolohaCaption.Height, label->heightForWidth(v.PolohaCaption.Width)));
    // Needed by caption-only values: makeControl() adds this height to their step, which gives a
    // text of several lines its room.
    v.PolohaControl.Height = label->height();
    if (v.FontStyles) {
        QFont f = label->font();
        f.setBold(v.FontStyles & ifsBold);
        f.setItalic(v.FontStyles & ifsItalic);
        f.setUnderline(v.FontStyles & ifsUnderline);
        f.setStrikeOut(v.FontStyles & ifsStrikeOut);
        label->setFont(f);
    }
    label->show();
    v.LabelControl = label;
    m_owned.push_back(label);
    return v.PolohaCaption.Height < 1 ? ScaleByDPI(28) : ScaleByDPI(8) + v.PolohaCaption.Height;
}

// Controls sit slightly above their caption's top: at 100 % scaling a caption at 20 has its
// control at 17.
int TfInputValueMX::controlTop() const
{
    return FAktualTopCaption - ScaleByDPI(3);
}

// Returns null for the codes without a control, -2 and -4. Just -1, -2 and -3 add to next; the
// single-line controls rely on the step from addCaption(), and a memo's step is already counted in
// buildValue().
QWidget *TfInputValueMX::makeControl(TInputValue &v, int i, bool memo, int &next)
{
    QWidget *box = content();
    const int code = v.ValueType;
    const int top = controlTop();
    const int w = v.PolohaControl.Width;
    switch (code) {
    case varInteger:
    case varDouble:
    case varCurrency: return makeNumber(v);
    case varDate: {
        auto *d = new DBDateEdit(box);
        try {
            if (!v.Value.isClear()) d->SetValue(v.Value);
        } catch (const Exception &) {
            // A value that is no date leaves the edit empty.
        }
        d->setGeometry(FLeftControl, top, w, 20);
        return d;
    }
    case varOleStr:
    case varString:
    case varUString: return memo ? makeMemo(v) : makeText(v);
    case varBoolean: return makeCheck(v, i);
    case -1: {
        auto *g = new TRadioGroup(box);
        g->setTitle(v.DisplayLabel);
        g->SetItems(v.Items);
        // Without a value no button is checked, and GetValue() then gives -1 unless the user picks
        // one.
        g->SetItemIndex(v.Value.isClear() ? -1 : v.Value.toInt());
        // As high as its layout needs for the title and one line per button.
        g->setGeometry(FLeftCaption, top, width() - (2 * FLeftCaption + 10), g->sizeHint().height());
        next += ScaleByDPI(8) + g->height();
        return g;
    }
    case -2: next += v.PolohaControl.Height; return nullptr;
    case -3: {
        auto *b = new QPushButton(v.DisplayLabel, box);
        b->setGeometry(FLeftCaption, top, width() - 2 * FLeftCaption, 20);
        // GetValue() has nothing to read from a button and returns null, which confirmValues()
        // would refuse otherwise.
        v.AllowNull = true;
        // A button 20 high gives a step of 8 + 20 - 10 = 18 at 100 % scaling.
        next += ScaleByDPI(8) + b->height() - 10;
        return b;
    }
    case -4:
        addLine();
        v.AllowNull = true;
        return nullptr;
    case -6: {
        auto *e = new TEditValue(box);
        e->SetEditValueType(evtCurrencyProc);
        e->SetAlignment(taRightJustify);
        e->SetPasswordChar(v.PasswordChar);
        // The sign makes a round trip: Proc adds "%" to the text, GetValue() recognises it at the
        // end, and confirmValues() stores it in Proc again.
        e->SetText(FormatCurr(QStringLiteral("0.00"), VarToCurrDef(v.Value, Currency())) +
                   (v.Proc ? QStringLiteral("%") : QString()));
        e->setGeometry(FLeftControl, top, w, 20);
        return e;
    }
    case -7: return makeLookup(v);
    case -8:
    case -9: {
        auto *e = new PathEdit(box, code == -8);
        e->setText(v.Value.isClear() ? QString() : v.Value.toString());
        e->setGeometry(FLeftControl, top, w, 20);
        return e;
    }
    case -10: {
        auto *c = new DBComboBox(box);
        c->SetItems(v.Items, v.KeyItems);
        c->SetValue(v.Value);
        c->setMaxVisibleItems(20);
        // A control 180 wide with a factor of 1.5 gets a list at least 270 wide; a factor of 0
        // leaves the width to the view.
        if (v.DropDownWidthFactor > 0) c->view()->setMinimumWidth(static_cast<int>(w * v.DropDownWidthFactor));
        c->setGeometry(FLeftControl, top, w, 20);
        return c;
    }
    default: RaiseUnexpected();
    }
}

QWidget *TfInputValueMX::makeNumber(const TInputValue &v)
{
    const int code = v.ValueType;
    auto *e = new TEditValue(content());
    e->SetEditValueType(code == varInteger ? evtInteger : code == varDouble ? evtFloat : evtCurrency);
    e->SetAlignment(taRightJustify);
    e->SetPasswordChar(v.PasswordChar);
    // A currency value is shown with two decimals, and one that cannot be converted, null
    // included, appears as zero. Integers and floats are passed on unchanged.
    if (code == varCurrency) e->SetValue(Variant(FormatCurr(QStringLiteral("0.00"), VarToCurrDef(v.Value, Currency()))));
    else e->SetValue(v.Value);
    int editWidth = v.PolohaControl.Width;
    if (!v.Jednotka.isEmpty()) {
        // The unit after the number, in the edit's last 40 pixels.
        editWidth -= 40;
        auto *unit = new QLabel(v.Jednotka, content());
        unit->move(FLeftControl + editWidth + ScaleByDPI(10), FAktualTopCaption);
        unit->adjustSize();
        unit->show();
        m_owned.push_back(unit);
    }
    e->setGeometry(FLeftControl, controlTop(), editWidth, 20);
    return e;
}

// Returns the text edit and not the frame around it, because GetValue() looks for a QPlainTextEdit
// in wc. The frame starts in the caption column and has the size from PolohaControl.
QWidget *TfInputValueMX::makeMemo(const TInputValue &v)
{
    auto *group = new QGroupBox(v.DisplayLabel, content());
    group->setGeometry(FLeftCaption, FAktualTopCaption, v.PolohaControl.Width, v.PolohaControl.Height);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    auto *m = new QPlainTextEdit(group);
    m->setPlainText(v.Value.isClear() ? QString() : v.Value.toString());
    // Tab would otherwise be typed into the text, and the keyboard could not move on to the next
    // value.
    m->setTabChangesFocus(true);
    layout->addWidget(m);
    group->show();
    return m;
}

QWidget *TfInputValueMX::makeText(const TInputValue &v)
{
    auto *e = new DBEdit(content());
    e->SetValue(v.Value.isClear() ? Variant::null() : Variant(v.Value.toString()));
    // A null character means plain text. Any other one hides the input, but the character itself
    // is not used here.
    if (!v.PasswordChar.isNull()) e->setEchoMode(QLineEdit::Password);
    if (v.MaxLength > 0) e->setMaxLength(v.MaxLength);
    if (v.EditButtonEvent) {
        e->AddEditButton(EditButtonStyle::Ellipsis);
        // The handler is copied into the closure, so the button does not depend on the description
        // staying alive.
        e->OnButtonClick = [event = v.EditButtonEvent](DBEdit &, int, bool) { event(); };
    }
    e->setGeometry(FLeftControl, controlTop(), v.PolohaControl.Width, 20);
    return e;
}

QWidget *TfInputValueMX::makeCheck(const TInputValue &v, int i)
{
    QWidget *box = content();
    auto *c = new QCheckBox(box);
    c->setGeometry(v.PolohaCaption.Width < 1 ? FLeftControl : FLeftControl - ScaleByDPI(5), FAktualTopCaption,
                   ScaleByDPI(15), ScaleByDPI(15));
    if (v.Value.isClear()) {
        // The third state is offered just when there is no value at the start. A box that begins
        // as true or false switches between those two and cannot go back to null.
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked);
    } else {
        c->setChecked(v.Value.toBool());
    }
    if (FVytvoritPanelCheckBox) {
        auto *panel = new QLabel(box);
        panel->setObjectName(QStringLiteral("StatePanel%1").arg(i));
        panel->setProperty("inputTag", i);
        panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        panel->setGeometry(c->x() + ScaleByDPI(15), c->y() - 1, ScaleByDPI(80), 19);
        panel->hide();
        // The box carries the link to its panel, and statePanel() finds it there. Without the
        // panel the property is missing and statePanel() does nothing.
        c->setProperty("statePanel", QVariant::fromValue(static_cast<QObject *>(panel)));
    }
    // A click changes the state without moving the focus away, so the words have to be refreshed
    // here as well.
    connect(c, &QCheckBox::clicked, this, Guarded([this, c] { statePanel(c, true); }));
    return c;
}

// The fields and the list source are set before the key value that refers to them. A drop-down
// factor of 0, as InputLookup() passes, leaves the list's width alone.
QWidget *TfInputValueMX::makeLookup(const TInputValue &v)
{
    const int w = v.PolohaControl.Width;
    auto *els = new TDBEls(content());
    els->SetStyle(static_cast<TDBLookupComboboxEhStyle>(v.Lookup.Style));
    els->SetKeyFieldEditInfo(v.Lookup.KeyFieldEditInfo);
    els->SetKeyField(v.Lookup.KeyField);
    els->SetListField(v.Lookup.ListField);
    els->DropDownBox.Rows = 20;
    els->setGeometry(FLeftControl, controlTop(), w, 20);
    if (v.Lookup.DropDownWidthFactor > 0) els->DropDownBox.Width = static_cast<int>(w * v.Lookup.DropDownWidthFactor);
    els->SetListSource(v.Lookup.ListSource);
    els->SetKeyValue(v.Value);
    // A quarter in whole pixels: a width of 180 gives 45.
    els->SetWidthComboBox(w / 4);
    return els;
}

// The common last step for controls made here and those supplied by the caller. Storing wc in the
// description is what lets confirmValues() read the control later.
void TfInputValueMX::finishControl(TInputValue &v, int i, QWidget *wc)
{
    v.wc = wc;
    wc->setObjectName(v.Name);
    wc->setProperty("inputTag", i);
    wc->setEnabled(v.Enabled);
    if (!v.Enabled) SetControlEnabled(wc, false, false);
    wc->setToolTip(v.Hint);
    if (wc->focusPolicy() & Qt::TabFocus) {
        // Chains the controls in the order of the list. One that Tab cannot reach is left out and
        // does not break the chain.
        if (m_lastTabStop) QWidget::setTabOrder(m_lastTabStop, wc);
        m_lastTabStop = wc;
    }
    ++FnTabOrder;
    // A null value must look empty, also in a DBEdit that the caller supplied with text in it.
    if (v.Value.isNull())
        if (auto *e = dynamic_cast<DBEdit *>(wc)) e->clear();
    wc->show();
    // Remembered for showEvent(), as the focus is given when the dialog appears.
    if (!m_firstFocus && wc->isEnabled() && wc->focusPolicy() != Qt::NoFocus) m_firstFocus = wc;
}

void TfInputValueMX::statePanel(QWidget *check, bool show)
{
    auto *c = qobject_cast<QCheckBox *>(check);
    auto *panel = c ? qobject_cast<QLabel *>(c->property("statePanel").value<QObject *>()) : nullptr;
    if (!panel) return;
    panel->setText(show ? checkStateText(c->checkState()) : QString());
    panel->setVisible(show);
}

bool TfInputValueMX::KeyDown(QKeyEvent *e)
{
    QWidget *active = activeControl();
    // With FExitOnEnter, Enter confirms from whichever control is active, unless ControlKeepsKey()
    // claims the key for that control. close() still runs the check of the values, so the dialog
    // may stay open.
    if (FExitOnEnter && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && active &&
        !ControlKeepsKey(active, e->key())) {
        FRes = true;
        close();
        return true;
    }
    // Enter in the last value confirms, as OK does; in the others it moves on.
    if (EnterConfirms(e, lastValueControl(), m_btnOK)) return true;
    return TFormMX::KeyDown(e);
}

// Searches from the end and skips hidden and disabled controls, so Enter confirms in the last
// value the user can reach. isVisible() needs the dialog on screen; before that, as with a list
// without usable controls, the result is null.
QWidget *TfInputValueMX::lastValueControl() const
{
    for (auto it = FList.rbegin(); it != FList.rend(); ++it) {
        QWidget *wc = (*it)->wc;
        if (!wc || !wc->isVisible() || !wc->isEnabled()) continue;
        if (wc->focusPolicy() != Qt::NoFocus || wc->focusProxy()) return wc;
        // A group takes the focus in its buttons.
        for (const QWidget *child : wc->findChildren<QWidget *>())
            if (child->isVisible() && child->isEnabled() && child->focusPolicy() != Qt::NoFocus) return wc;
    }
    return nullptr;
}

void TfInputValueMX::ActiveControlChange(QWidget *now)
{
    // The signal reports focus changes of the whole application. Those of other windows are
    // dropped, as is the null that comes when the application loses the focus.
    if (!isVisible() || FLockevent || !now || now->window() != this) return;
    try {
        // The words stand beside the check box that has the focus; the panels of the others are
        // hidden.
        for (const auto &v : FList)
            if (v->wc && qobject_cast<QCheckBox *>(v->wc)) statePanel(v->wc, v->wc == now);
        m_labHint->setText(now->toolTip());
        m_labHint->show();
    } catch (const Exception &e) {
        // The message box moves the focus itself and would bring control back here; the flag stops
        // that.
        FLockevent = true;
        MsgBox(e.message(), MB_ICONERROR);
        FLockevent = false;
    }
}

void TfInputValueMX::showEvent(QShowEvent *e)
{
    TFormMX::showEvent(e);
    if (m_firstFocus) m_firstFocus->setFocus(Qt::OtherFocusReason);
    if (!FBalloonHint.isEmpty())
        ShowBalloonHint(this, m_scrollBox, FBalloonHint, TBalloonIcon::Info, QString(), 5000, 0);
}

// Reads the controls in list order and stops at the first refusal. Entries before it already hold
// their new Value then, but the wrappers copy values out just after a confirmed end.
bool TfInputValueMX::confirmValues()
{
    for (const auto &v : FList) {
        bool proc = false;
        try {
            v->Value = GetValue(v->wc, v->ValueType, v->AllowNull, &proc);
        } catch (const EConvertError &) {
            RaiseError(QString::fromUtf8("Chyba zadání") + QLatin1Char('.'), MB_ICONWARNING);
        }
        // Other types do not fill in the flag, so their Proc is left as it was.
        if (v->ValueType == -6) v->Proc = proc;
        if (!v->wc || v->AllowNull) continue;
        // Lookups and code -10 are not refused even when nothing is chosen; a caller that needs a
        // choice has to test for it. For the rest null is refused: an empty text is, while an
        // empty amount of code -6 has already become zero.
        const bool refused = v->ValueType == -7 || v->ValueType == -10 ? false : v->Value.isNull();
        if (refused) {
            MsgBox(QString::fromUtf8("Hodnota není zadaná") + QStringLiteral("\r\n") + QStringLiteral("Pole") +
                       QStringLiteral(": ") + QLatin1Char('"') + labelWithoutColons(v->DisplayLabel) + QLatin1Char('"'),
                   MB_ICONERROR);
            return false;
        }
    }
    return true;
}

void TfInputValueMX::closeEvent(QCloseEvent *e)
{
    // A spontaneous event comes from the window system, such as the title bar's cross, and means
    // cancel. It also clears a true left by an OK whose values were refused, so the dialog can be
    // left without another check.
    if (e->spontaneous()) FRes = false;
    if (FRes) {
        bool ok = false;
        try {
            ok = confirmValues();
        } catch (...) {
            // Handled here so that the exception does not travel on through Qt's event delivery.
            // ok is still false, so the dialog stays open for a correction.
            HandleBoundaryException(std::current_exception());
        }
        if (!ok) {
            // The dialog stays open with its result still set.
            e->ignore();
            return;
        }
    }
    TFormMX::closeEvent(e);
}

// Empties the dialog so that it can be filled anew. sender is the control whose handler is
// running: it is spared, as deleting it would pull the object away under its own code. Pointers
// obtained from Add() are invalid afterwards.
void TfInputValueMX::ClearForm(QObject *sender)
{
    for (const auto &v : FList) {
        if (!v->wc || v->wc == sender) continue;
        // A memo lives in its group box, which stays.
        delete v->wc;
    }
    for (QWidget *w : m_owned) delete w;
    m_owned.clear();
    FList.clear();
    // Both would otherwise point to deleted controls when the next values are built.
    m_lastTabStop = nullptr;
    m_firstFocus = nullptr;
    resize(width(), FHeight);
    FAktualTopCaption = ScaleByDPI(20);
}

// deleteLater() waits for the event loop, so a handler of the control that is still running can
// finish first.
void TfInputValueMX::ReleaseControlLater(QWidget *control)
{
    if (control) control->deleteLater();
}

int TfInputValueMX::Execute()
{
    // The cast gives null when no window is active or it is not a TFormMX; then there is nothing
    // to close.
    if (auto *active = dynamic_cast<TFormMX *>(QApplication::activeWindow()); active && active != this && ClosingUpzn())
        active->CloseUpzn();
    QStringList labels;
    for (const auto &v : FList) labels << v->DisplayLabel;
    try {
        return Dialogs().exec(*this, {QStringLiteral("Input"), windowTitle(), labels.join(QLatin1Char('\n')),
                                      {m_btnOK->text(), m_btnClose->text()}, 0});
    } catch (...) {
        // An exception from the dialog's run is reported here and becomes a result of 0, so
        // callers do not have to catch it.
        HandleBoundaryException(std::current_exception());
        return 0;
    }
}

// --- Wrappers ------------------------------------------------------------------

namespace {
// Shows a dialog made by `fill`, then hands it to `take` when confirmed.
bool runInput(const QString &caption, const std::function<void(TfInputValueMX &)> &fill,
              const std::function<void(TfInputValueMX &)> &take, const std::function<void(TfInputValueMX &)> &after = {})
{
    // The order matters: fill adds the descriptions, InitForm() makes controls of them, and after
    // may adjust those controls before the dialog is shown. When take runs, confirmValues() has
    // already stored the answers in the list; after a refusal the caller's variables stay
    // untouched.
    TfInputValueMX dialog;
    dialog.setWindowTitle(caption);
    fill(dialog);
    dialog.InitForm(-1);
    if (after) after(dialog);
    dialog.Execute();
    const bool res = dialog.Res();
    if (res) take(dialog);
    return res;
}
} // namespace

// A Width of 0 or less keeps the dialog's usual control width.
bool InputInteger(int &Value, const QString &Label, const QString &Caption, const QString &Jednotka, int Width)
{
    return runInput(
        Caption,
        [&](TfInputValueMX &d) {
            PInputValue v = d.Add(Label, Variant(Value), varInteger);
            v->Jednotka = Jednotka;
            if (Width > 0) v->PolohaControl.Width = Width;
        },
        [&](TfInputValueMX &d) { Value = d.Item(0)->Value.toInt(); });
}

// With AllowNull an emptied field passes the check as null and goes back through toString(). A
// MaxLength of 0 sets no limit.
bool InputString(QString &Value, const QString &Label, const QString &Caption, QChar PasswordChar, int HelpContext,
                 bool AllowNull, int MaxLength, const std::function<void()> &EditButtonEvent)
{
    return runInput(
        Caption,
        [&](TfInputValueMX &d) {
            PInputValue v = d.Add(Label, Variant(Value), varUString, PasswordChar, nullptr, MaxLength);
            v->AllowNull = AllowNull;
            v->EditButtonEvent = EditButtonEvent;
            if (HelpContext > 0) d.SetHelpContext(HelpContext);
        },
        [&](TfInputValueMX &d) { Value = d.Item(0)->Value.toString(); });
}

bool InputTwoFloats(double &Value1, double &Value2, const QString &Label1, const QString &Label2,
                    const QString &Caption)
{
    return runInput(
        Caption,
        [&](TfInputValueMX &d) {
            d.Add(Label1, Variant(Value1), varDouble);
            d.Add(Label2, Variant(Value2), varDouble);
        },
        [&](TfInputValueMX &d) {
            // The items have the order of the Add() calls above, so the indexes must change
            // together with them.
            Value1 = d.Item(0)->Value.toDouble();
            Value2 = d.Item(1)->Value.toDouble();
        });
}

bool InputCurrency(Currency &Value, const QString &Label, const QString &Caption, const QString &Jednotka)
{
    // The answer arrives as a floating-point number from GetValue() and is turned back into a
    // Currency here.
    return runInput(
        Caption, [&](TfInputValueMX &d) { d.Add(Label, Variant(Value), varCurrency)->Jednotka = Jednotka; },
        [&](TfInputValueMX &d) { Value = Currency::fromDouble(d.Item(0)->Value.toDouble()); });
}

bool InputBoolean(bool &Value, const QString &Label, const QString &Caption, bool ShowStatePanel)
{
    return runInput(
        Caption,
        [&](TfInputValueMX &d) {
            // Must be set before InitForm() runs, as makeCheck() consults it when it builds the
            // box.
            d.FVytvoritPanelCheckBox = ShowStatePanel;
            d.Add(Label, Variant(Value), varBoolean);
        },
        [&](TfInputValueMX &d) { Value = d.Item(0)->Value.toBool(); },
        [&](TfInputValueMX &d) {
            // Takes back the width that the missing panel does not need. It has to follow
            // InitForm(), which would overwrite an earlier size.
            if (!ShowStatePanel) d.resize(d.width() - ScaleByDPI(100), d.height());
        });
}

bool InputDate(TDateTime &Value, const QString &Label, const QString &Caption)
{
    return runInput(
        Caption, [&](TfInputValueMX &d) { d.Add(Label, Variant::fromDateTime(Value), varDate); },
        [&](TfInputValueMX &d) { Value = d.Item(0)->Value.toDateTime(); });
}

// The two dates are read independently and not compared, so a caller that needs From before To has
// to check that.
bool InputDateRange(TDateTime &From, TDateTime &To, const QString &Label1, const QString &Label2,
                    const QString &Caption)
{
    return runInput(
        Caption,
        [&](TfInputValueMX &d) {
            d.Add(Label1, Variant::fromDateTime(From), varDate);
            d.Add(Label2, Variant::fromDateTime(To), varDate);
        },
        [&](TfInputValueMX &d) {
            From = d.Item(0)->Value.toDateTime();
            To = d.Item(1)->Value.toDateTime();
        });
}

bool InputRadioIndex(int &Index, const QString &Items, const QString &Label, const QString &Caption)
{
    return runInput(
        Caption,
        [&](TfInputValueMX &d) {
            PInputValue v = d.Add(Label, Variant(Index), -1);
            // One item per line, with empty lines dropped, so Index counts the remaining ones:
            // "A", an empty line and "B" give A the index 0 and B the index 1.
            v->Items = Items.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        },
        [&](TfInputValueMX &d) { Index = d.Item(0)->Value.toInt(); });
}

bool InputLookup(Variant &Value, int Style, ::DataSource *ListSource, const QString &KeyField,
                 const QString &KeyFieldEditInfo, const QString &ListField, const QString &Label,
                 const QString &Caption, const std::function<void()> &EditButtonEvent)
{
    return runInput(
        Caption,
        [&](TfInputValueMX &d) {
            PInputValue v = d.Add(Label, Value, -7);
            v->Lookup = {Style, ListSource, KeyField, KeyFieldEditInfo, ListField, 0};
        },
        [&](TfInputValueMX &d) { Value = d.Item(0)->Value; },
        [&](TfInputValueMX &d) {
            // The button is added in this last step because the lookup control does not exist
            // before InitForm().
            if (!EditButtonEvent) return;
            auto *els = dynamic_cast<TDBEls *>(d.Item(0)->wc);
            if (!els) return;
            els->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [EditButtonEvent](bool) { EditButtonEvent(); };
        });
}
