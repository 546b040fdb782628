/*
 * Edits formatted text in a window with a tool bar and a ruler, and stores it as RTF in a value or
 * a database field. Commands change the text through the editor's cursor and formats; the editor's
 * signals then bring the buttons, font boxes and ruler in line with the place of the cursor. One
 * flag keeps that refresh from being taken for a user's command, and another keeps loading from
 * counting as a change. The entry points load the text under the second flag, run the window and
 * write back only when something changed and editing was allowed.
 */
#include "uRtfEdit.h"

#include "DataSet.h"
#include "DialogService.h"
#include "Field.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "SignalGuard.h"
#include "Variant.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kRulerHeight = 26;
constexpr int kBulletHang = 24; // pixels a bullet hangs before the text of its paragraph

// The ruler over the text: a mark per default tab stop and the indents of the
// current paragraph (first line above, the other lines and the right indent below).
class RtfRuler : public QFrame {
public:
    // The ruler reads the editor, the marks and the indent positions from the form, so the form
    // has to outlive it. As a child of the form's panel it does.
    RtfRuler(const TfdbRtfEdit *form, QWidget *parent) : QFrame(parent), m_form(form)
    {
        setFixedHeight(kRulerHeight);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QFrame::paintEvent(e);
        const QTextEdit *ed = m_form->editor;
        // The form creates the ruler before the editor, so there may be nothing to measure yet.
        if (!ed) return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        // The ruler and the editor share a parent, so the difference of their x positions gives
        // the editor's left edge in ruler coordinates. Frame and document margin lead on to where
        // unindented text starts.
        const int origin = ed->x() - x() + ed->frameWidth() + int(ed->document()->documentMargin());
        // The lower limit of 8 pixels keeps very narrow tab stops from merging into a solid line.
        const qreal tab = std::max<qreal>(8, ed->document()->defaultTextOption().tabStopDistance());
        const int marks = int(m_form->RulerCaption().count(QLatin1Char('|')));
        for (int k = 1; k <= marks; ++k) {
            const int xPos = origin + int(k * tab);
            if (xPos >= width()) break;
            p.drawLine(xPos, 15, xPos, 18);
        }
        p.setBrush(palette().color(QPalette::Button));
        // Draws a triangle 8 pixels wide. The upper one points down from y 2 to 8; the lower one
        // points up from 23 to 17, both measured in the ruler height of 26.
        auto marker = [&](int xPos, bool top) {
            const int y0 = top ? 2 : kRulerHeight - 3;
            const int tip = top ? 8 : kRulerHeight - 9;
            p.drawPolygon(QPolygon({QPoint(xPos - 4, y0), QPoint(xPos + 4, y0), QPoint(xPos, tip)}));
        };
        // The subtraction takes back the 2 pixels SelectionChange adds, so a paragraph without
        // indents has both left markers exactly at the origin.
        marker(origin + m_form->FirstIndLeft - 2, true);
        marker(origin + m_form->LeftIndLeft - 2, false);
        // The right marker takes no origin, because its position is already measured from the
        // ruler's own width.
        marker(m_form->RightIndLeft, false);
    }

    void resizeEvent(QResizeEvent *e) override
    {
        QFrame::resizeEvent(e);
        // The form sets both lines to null before it creates the ruler, so a resize during
        // construction finds either null or a finished line.
        if (m_form->RulerLine) m_form->RulerLine->setGeometry(0, 11, width(), 2);
        if (m_form->Bevel1) m_form->Bevel1->setGeometry(0, height() - 2, width(), 2);
    }

private:
    const TfdbRtfEdit *m_form;
};

QAction *newAction(QObject *owner, const char *name, const QString &text)
{
    auto *action = new QAction(text, owner);
    action->setObjectName(QLatin1String(name));
    return action;
}

// "Short hint|Long hint": the tool tip and the status-bar text.
void setHint(QWidget *w, QAction *a, const QString &hint)
{
    // "Název fontu|Vyberte druh písma" gives the first part as the tip and the rest as the status
    // text. A hint without a bar, such as "Tučné", serves as both.
    const QString tip = hint.section(QLatin1Char('|'), 0, 0);
    const QString status = hint.contains(QLatin1Char('|')) ? hint.section(QLatin1Char('|'), 1) : tip;
    if (a) {
        a->setToolTip(tip);
        a->setStatusTip(status);
    }
    if (w) {
        w->setToolTip(tip);
        w->setStatusTip(status);
    }
}

QFrame *separatorFrame(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return f;
}
} // namespace

// Order matters here: the pointers that the ruler and SelectionChange test are set to null first,
// the widgets are filled next, and signals are connected after that, so that presetting the
// controls does not format any text. The final SelectionChange brings the tool bar and ruler to
// their first state.
TfdbRtfEdit::TfdbRtfEdit(QWidget *parent) : TFormMX(parent)
{
    FLockEvent = true;
    setObjectName(QStringLiteral("fdbRtfEdit"));
    resize(640, 440);

    panelRtfEdit = new QFrame(this);
    panelRtfEdit->setObjectName(QStringLiteral("panelRtfEdit"));
    StandardToolBar = new QToolBar(panelRtfEdit);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    StandardToolBar->setIconSize(QSize(16, 16));
    editor = nullptr;
    RulerLine = nullptr;
    Bevel1 = nullptr;

    FilePrintCmd = newAction(this, "FilePrintCmd", QStringLiteral("&Print"));
    EditUndoCmd = newAction(this, "EditUndoCmd", QStringLiteral("&Undo"));
    EditCutCmd = newAction(this, "EditCutCmd", QStringLiteral("Cu&t"));
    EditCopyCmd = newAction(this, "EditCopyCmd", QStringLiteral("&Copy"));
    EditPasteCmd = newAction(this, "EditPasteCmd", QStringLiteral("&Paste"));
    EditFontCmd = newAction(this, "EditFontCmd", QStringLiteral("&Font..."));
    m_bold = newAction(this, "BoldCmd", QString());
    m_italic = newAction(this, "ItalicCmd", QString());
    m_underline = newAction(this, "UnderlineCmd", QString());
    m_left = newAction(this, "LeftAlignCmd", QString());
    m_center = newAction(this, "CenterAlignCmd", QString());
    m_right = newAction(this, "RightAlignCmd", QString());
    m_bullets = newAction(this, "BulletsCmd", QString());
    // The actions are connected through triggered, which setChecked does not emit. SelectionChange
    // can therefore update the check marks without formatting the text.
    for (QAction *a : {m_bold, m_italic, m_underline, m_left, m_center, m_right, m_bullets}) a->setCheckable(true);
    m_bold->setShortcut(QKeySequence::Bold);
    m_italic->setShortcut(QKeySequence::Italic);
    m_underline->setShortcut(QKeySequence::Underline);

    PrintButton = addButton(FilePrintCmd, "PrintButton", RtfEditGlyph::Print, QStringLiteral("Vytisknout text"));
    StandardToolBar->addSeparator();
    CutButton = addButton(EditCutCmd, "CutButton", RtfEditGlyph::Cut, QStringLiteral("Vyjmout text"));
    CopyButton =
        addButton(EditCopyCmd, "CopyButton", RtfEditGlyph::Copy, QStringLiteral("Zkropírovat text do schránky"));
    PasteButton = addButton(EditPasteCmd, "PasteButton", RtfEditGlyph::Paste, QStringLiteral("Vložit obsah schránky"));
    UndoButton = addButton(EditUndoCmd, "UndoButton", RtfEditGlyph::Undo, QStringLiteral("Zpět"));
    StandardToolBar->addSeparator();
    FontName = new QComboBox(StandardToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setEditable(true);
    // A typed family name is applied to the text but not added to the list.
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setMinimumWidth(170);
    setHint(FontName, nullptr, QStringLiteral("Název fontu|Vyberte druh písma"));
    StandardToolBar->addWidget(FontName);
    StandardToolBar->addSeparator();
    FontSize = new QSpinBox(StandardToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setRange(1, 1638);
    setHint(FontSize, nullptr, QStringLiteral("Velikost písma|Vyberte velikost písma"));
    StandardToolBar->addWidget(FontSize);
    StandardToolBar->addSeparator();
    BoldButton = addButton(m_bold, "BoldButton", RtfEditGlyph::Bold, QStringLiteral("Tučné"));
    ItalicButton = addButton(m_italic, "ItalicButton", RtfEditGlyph::Italic, QStringLiteral("Kurzíva"));
    UnderlineButton = addButton(m_underline, "UnderlineButton", RtfEditGlyph::Underline, QStringLiteral("Podtržené"));
    StandardToolBar->addSeparator();
    LeftAlign = addButton(m_left, "LeftAlign", RtfEditGlyph::AlignLeft, QStringLiteral("Zarovnat vlevo"));
    CenterAlign = addButton(m_center, "CenterAlign", RtfEditGlyph::AlignCenter, QStringLiteral("Zarovnat do středu"));
    RightAlign = addButton(m_right, "RightAlign", RtfEditGlyph::AlignRight, QStringLiteral("Zarovnat vpravo"));
    StandardToolBar->addSeparator();
    BulletsButton =
        addButton(m_bullets, "BulletsButton", RtfEditGlyph::Bullets, QStringLiteral("Seznam|Aktivovat mód seznamu"));

    auto *ruler = new RtfRuler(this, panelRtfEdit);
    Ruler = ruler;
    Ruler->setObjectName(QStringLiteral("Ruler"));
    RulerLine = separatorFrame(Ruler, "RulerLine");
    Bevel1 = separatorFrame(Ruler, "Bevel1");

    editor = new QTextEdit(panelRtfEdit);
    editor->setObjectName(QStringLiteral("editor"));
    editor->setAcceptRichText(true);
    editor->setTabChangesFocus(false);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    editor->document()->setDefaultFont(font());

    auto *panelLayout = new QVBoxLayout(panelRtfEdit);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(StandardToolBar);
    panelLayout->addWidget(Ruler);
    panelLayout->addWidget(editor, 1);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Button1 = new QPushButton(QStringLiteral("Zavřít"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Auto-default buttons in a dialog react to Enter pressed in another control.
    Button1->setAutoDefault(false); // Enter in the tool bar's edits must not close the editor
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(6, 6, 6, 6);
    bottom->addStretch(1);
    bottom->addWidget(Button1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(panelRtfEdit, 1);
    outer->addWidget(Panel2);

    QStringList families = QFontDatabase::families();
    std::sort(families.begin(), families.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    FontName->addItems(families);
    m_rulerCaption = QStringLiteral("\t|").repeated(100);
    FontSize->setValue(std::max(1, font().pointSize()));
    FontName->setEditText(font().family());
    FZmenaZaznam = false;

    // Fires for formatting as well as for text. Whoever loads text into the editor holds
    // FLockEvent meanwhile, so that just later edits count.
    connect(editor->document(), &QTextDocument::contentsChanged, this, Guarded([this] {
        if (!FLockEvent) FZmenaZaznam = true;
    }));
    connect(editor, &QTextEdit::cursorPositionChanged, this, Guarded([this] { SelectionChange(); }));
    connect(editor, &QTextEdit::selectionChanged, this, Guarded([this] { SelectionChange(); }));
    connect(editor, &QTextEdit::currentCharFormatChanged, this, Guarded([this] { SelectionChange(); }));
    connect(editor, &QTextEdit::customContextMenuRequested, this, Guarded([this](const QPoint &pos) { showContextMenu(pos); }));

    connect(FilePrintCmd, &QAction::triggered, this, Guarded([this] { FilePrint(); }));
    connect(EditUndoCmd, &QAction::triggered, this, Guarded([this] { editor->undo(); }));
    connect(EditCutCmd, &QAction::triggered, this, Guarded([this] { editor->cut(); }));
    connect(EditCopyCmd, &QAction::triggered, this, Guarded([this] { editor->copy(); }));
    connect(EditPasteCmd, &QAction::triggered, this, Guarded([this] { editor->paste(); }));
    connect(EditFontCmd, &QAction::triggered, this, Guarded([this] { EditFont(); }));
    connect(m_bold, &QAction::triggered, this, Guarded([this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        applyCharFormat(f);
    }));
    connect(m_italic, &QAction::triggered, this, Guarded([this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        applyCharFormat(f);
    }));
    connect(m_underline, &QAction::triggered, this, Guarded([this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        applyCharFormat(f);
    }));
    connect(m_left, &QAction::triggered, this, Guarded([this] { AlignClick(Qt::AlignLeft); }));
    connect(m_center, &QAction::triggered, this, Guarded([this] { AlignClick(Qt::AlignHCenter); }));
    connect(m_right, &QAction::triggered, this, Guarded([this] { AlignClick(Qt::AlignRight); }));
    connect(m_bullets, &QAction::triggered, this, Guarded([this](bool on) { BulletsClick(on); }));
    connect(FontName, &QComboBox::textActivated, this, Guarded([this](const QString &name) { FontNameChange(name); }));
    connect(FontSize, &QSpinBox::valueChanged, this, Guarded([this] { FontSizeChange(); }));
    // Also runs when the box is left; FontSizeChange does nothing then if the size already
    // matches.
    connect(FontSize, &QSpinBox::editingFinished, this, Guarded([this] { FontSizeChange(); }));
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { close(); }));

    // Copy and print are left out on purpose of use: they change nothing and stay enabled when
    // SetReadOnly turns this list off.
    m_editing = {EditUndoCmd, EditCutCmd, EditPasteCmd, EditFontCmd, m_bold,
                 m_italic,    m_underline, m_left,      m_center,    m_right, m_bullets};
    FLockEvent = false;
    SelectionChange();
    editor->setFocus();
}

// The tool bar creates the button itself when the action is added, so widgetForAction has a result
// only after addAction. Icon and hint sit on the action, which the context menu shares.
QToolButton *TfdbRtfEdit::addButton(QAction *action, const char *name, RtfEditGlyph glyph, const QString &hint)
{
    const QIcon icon = RtfEditGlyphIcon(glyph);
    ToolbarImages << icon;
    action->setIcon(icon);
    setHint(nullptr, action, hint);
    StandardToolBar->addAction(action);
    auto *button = qobject_cast<QToolButton *>(StandardToolBar->widgetForAction(action));
    button->setObjectName(QLatin1String(name));
    return button;
}

QString TfdbRtfEdit::GetRtfText() const
{
    return WriteRtf(*editor->document());
}

// Replacing the text fires contentsChanged, so the caller must hold FLockEvent if the load is not
// to count as a change. The cursor goes to the start, and the tool bar then shows the format found
// there.
void TfdbRtfEdit::SetRtfText(const QString &value)
{
    ReadRtf(value, *editor->document());
    editor->moveCursor(QTextCursor::Start);
    SelectionChange();
}

// Disabling the actions rather than the buttons also switches off their shortcuts and the entries
// of the context menu. The background takes the button colour to show that the text is locked.
void TfdbRtfEdit::SetReadOnly(bool readOnly)
{
    editor->setReadOnly(readOnly);
    if (readOnly) {
        QPalette pal = editor->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        editor->setPalette(pal);
    }
    for (QAction *a : m_editing) a->setEnabled(!readOnly);
    FontName->setEnabled(!readOnly);
    FontSize->setEnabled(!readOnly);
}

// A character format carries only the attributes that were set on it. Resolving against the
// default font fills in the rest, so unformatted text still reports a family and a size.
QFont TfdbRtfEdit::currentFont() const
{
    return editor->currentCharFormat().font().resolve(editor->document()->defaultFont());
}

// Brings the ruler and the tool bar in line with the cursor. Setting the size box emits
// valueChanged, so FUpdating is held throughout; otherwise moving the cursor would format text.
void TfdbRtfEdit::SelectionChange()
{
    if (!editor) return;
    // The former value is put back at the end, so a nested run does not drop the guard of the
    // outer one.
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    const QTextCursor cursor = editor->textCursor();
    const QTextBlockFormat bf = cursor.blockFormat();

    // Indents in whole points as the rich edit reports them, then pixels by 4/3.
    double textStart = bf.leftMargin();
    double firstLine = textStart + bf.textIndent();
    // A list item starts at the list's indent, and its bullet hangs before that. With an indent
    // width of 40 and level 1 the text starts at 40 and the bullet at 40 - 24 = 16.
    if (const QTextList *list = cursor.currentList()) {
        textStart += editor->document()->indentWidth() * std::max(1, list->format().indent());
        firstLine = std::max(0.0, textStart - kBulletHang);
    }
    // The detour through points cuts fractions: a left margin of 10 pixels is 7.5 points, kept as
    // 7, and returns as 9 pixels plus the 2 of the offset. The list item above gives 12 points for
    // the first line and 18 more for the text, so the markers are stored as 18 and 42.
    const int firstIndent = int(firstLine * 3 / 4);
    const int leftIndent = int(textStart * 3 / 4) - firstIndent;
    const int rightIndent = int(bf.rightMargin() * 3 / 4);
    FirstIndLeft = int(firstIndent * 4.0 / 3) + 2;
    LeftIndLeft = int((leftIndent + firstIndent) * 4.0 / 3) + 2;
    // Counted from the right edge: with 600 pixels and no right margin the marker lies at 600 - 6
    // - 8 = 586.
    RightIndLeft = Ruler->contentsRect().width() - 6 - int((rightIndent + 6) * 4.0 / 3);
    Ruler->update();

    const QFont f = currentFont();
    m_bold->setChecked(f.bold());
    m_italic->setChecked(f.italic());
    m_underline->setChecked(f.underline());
    m_bullets->setChecked(cursor.currentList() != nullptr);
    // A font sized in pixels reports a point size of -1, which the lower limit turns into 1.
    FontSize->setValue(std::max(1, qRound(f.pointSizeF())));
    // The item too, not only the text: an editable combo whose text differs
    // from its item "activates" the text when it loses the focus.
    FontName->setCurrentIndex(FontName->findText(f.family()));
    // A family that is not in the list gives index -1, which clears the text, so the name is
    // written afterwards.
    FontName->setEditText(f.family());
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    m_center->setChecked(a == Qt::AlignHCenter);
    m_right->setChecked(a == Qt::AlignRight || a == Qt::AlignTrailing);
    // A justified paragraph leaves all three alignment buttons unchecked.
    m_left->setChecked(!m_center->isChecked() && !m_right->isChecked() && a != Qt::AlignJustify);
    FUpdating = wasUpdating;
}

// Merging changes only the attributes present in the format, so making a mixed selection bold
// keeps its fonts and sizes.
void TfdbRtfEdit::applyCharFormat(const QTextCharFormat &format)
{
    if (FUpdating) return;
    // The selection when there is one, else the attributes of new text.
    editor->mergeCurrentCharFormat(format);
}

void TfdbRtfEdit::FontNameChange(const QString &name)
{
    if (FUpdating || name.trimmed().isEmpty()) return;
    // With a selection the name is applied even when it equals the current one, because the
    // current format describes one position and the selection may mix several families.
    if (!editor->textCursor().hasSelection() && name.trimmed() == currentFont().family()) return;
    QTextCharFormat f;
    f.setFontFamilies({name.trimmed()});
    applyCharFormat(f);
}

void TfdbRtfEdit::FontSizeChange()
{
    if (FUpdating) return;
    // An emptied box counts as size 8.
    const int size = FontSize->cleanText().trimmed().isEmpty() ? 8 : FontSize->value();
    // Compares rounded sizes, so that leaving the box does not alter a fraction: text of 10.5
    // points shows as 11 and stays 10.5.
    if (qRound(currentFont().pointSizeF()) == size) return;
    QTextCharFormat f;
    f.setFontPointSize(size);
    applyCharFormat(f);
}

// The refresh afterwards is needed because clicking the active alignment unchecks its button,
// although the paragraph keeps that alignment.
void TfdbRtfEdit::AlignClick(Qt::Alignment alignment)
{
    if (FUpdating) return;
    editor->setAlignment(alignment);
    SelectionChange();
}

// Turns the paragraphs of the selection into a list or back into plain ones, or just the cursor's
// paragraph when nothing is selected. The edit block makes it a single undo step.
void TfdbRtfEdit::BulletsClick(bool on)
{
    if (FUpdating) return;
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    if (on) {
        // A cursor already in a list is left alone, so its list is not split by a new one.
        if (!cursor.currentList()) {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            lf.setIndent(1);
            cursor.createList(lf);
        }
    } else {
        const QTextDocument *doc = editor->document();
        const QTextBlock last = doc->findBlock(cursor.selectionEnd());
        // Runs from the block of the selection's start through the block of its end, inclusive;
        // paragraphs in between that are in no list are skipped.
        for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
            if (QTextList *list = b.textList()) {
                list->remove(b);
                QTextCursor c(b);
                // Read after remove(), which hands the list's indent over to the paragraph.
                // Setting the indent to 0 brings the text back to the margin.
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                c.setBlockFormat(bf);
            }
            if (b == last) break;
        }
    }
    cursor.endEditBlock();
    SelectionChange();
}

// Prints from the document, not from the editor's selection; a cancelled dialog prints nothing.
void TfdbRtfEdit::FilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    const DialogRequest request{QStringLiteral("PrintDialog"), windowTitle(), QString(), {}, 0};
    if (Dialogs().exec(dialog, request) != QDialog::Accepted) return;
    printer.setDocName(QString());
    editor->document()->print(&printer);
}

// Writes the dialog's choice as explicit attributes, including those switched off, so that
// clearing bold in the dialog really removes it from the text.
void TfdbRtfEdit::EditFont()
{
    QFontDialog dialog(currentFont(), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    const DialogRequest request{QStringLiteral("FontDialog"), windowTitle(), QString(), {}, 0};
    if (Dialogs().exec(dialog, request) != QDialog::Accepted) return;
    const QFont chosen = dialog.selectedFont();
    QTextCharFormat f;
    f.setFontFamilies({chosen.family()});
    // A font without a point size reports a value that is not positive; the text then keeps its
    // size.
    if (chosen.pointSizeF() > 0) f.setFontPointSize(chosen.pointSizeF());
    f.setFontWeight(chosen.bold() ? QFont::Bold : QFont::Normal);
    f.setFontItalic(chosen.italic());
    f.setFontUnderline(chosen.underline());
    f.setFontStrikeOut(chosen.strikeOut());
    applyCharFormat(f);
    SelectionChange();
    editor->setFocus();
}

void TfdbRtfEdit::showContextMenu(const QPoint &pos)
{
    QMenu menu(editor);
    menu.addAction(EditUndoCmd);
    menu.addSeparator();
    menu.addAction(EditCutCmd);
    menu.addAction(EditCopyCmd);
    menu.addAction(EditPasteCmd);
    menu.addSeparator();
    menu.addAction(EditFontCmd);
    menu.addSeparator();
    menu.addAction(FilePrintCmd);
    // The position of the request is relative to the viewport, not to the editor's frame, so it is
    // mapped from there.
    menu.exec(editor->viewport()->mapToGlobal(pos));
}

// Runs the editor over a copy of the value and replaces the value only after an edit. A clear
// value opens as empty text.
bool EditRtfText(Variant &value, const QString &caption, bool readOnly)
{
    TfdbRtfEdit form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.SetReadOnly(readOnly);
    // Held during the load alone, so that FZmenaZaznam still reads false when the window opens.
    form.FLockEvent = true;
    form.SetRtfText(value.isClear() ? QString() : value.toString());
    form.FLockEvent = false;

    if (auto *active = dynamic_cast<TFormMX *>(QApplication::activeWindow());
        active && active != &form && form.ClosingUpzn())
        active->CloseUpzn();
    form.setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    const DialogRequest request{QStringLiteral("RtfEdit"), caption, form.editor->toPlainText(),
                                {form.Button1->text()}, 0};
    Dialogs().exec(form, request);

    // What a read-only editor shows is never written back.
    if (form.FZmenaZaznam && !readOnly) {
        // No text left is an empty value, not an RTF document of an empty page.
        value = form.editor->toPlainText().isEmpty() ? Variant(QString()) : Variant(form.GetRtfText());
    }
    // The flag is not taken back by undo, so an edit that was undone still counts as a change.
    return form.FZmenaZaznam;
}

// Passes the field's text through EditRtfText. A data set is put into edit mode before the
// assignment, and only after a change, so just looking at the text leaves the record alone.
// Nothing is posted here; that stays with the caller.
bool EditRtfField(Field &field, const QString &caption, bool readOnly)
{
    Variant value = field.IsNull() ? Variant::null() : Variant(field.AsString());
    const bool changed = EditRtfText(value, caption, readOnly);
    if (changed && !readOnly) {
        if (DataSet *ds = field.GetDataSet()) ds->Edit();
        field.SetAsString(value.toString());
    }
    return changed;
}
