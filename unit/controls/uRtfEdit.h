#pragma once
// The modal editor of formatted notes stored as RTF in a text column: a rich
// text box with a ruler and a tool bar for printing, the clipboard, undo, the
// font and its size, bold, italic, underline, alignment and bullets. Only the
// user's edits count as a change; a read-only editor never changes anything.

#include "RtfEditGlyphs.h"
#include "uFormMX.h"

#include <QList>

class Field;
class QAction;
class QComboBox;
class QFrame;
class QPushButton;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;
class Variant;

class TfdbRtfEdit : public TFormMX {
public:
    explicit TfdbRtfEdit(QWidget *parent = nullptr);

    // The content as RTF, and loading it from RTF (or plain text).
    QString GetRtfText() const;
    void SetRtfText(const QString &value);

    // Read only: nothing can be changed, the box has the colour of buttons.
    void SetReadOnly(bool readOnly);

    // Sets the tool bar and the ruler from the paragraph and the selection.
    void SelectionChange();

    QFrame *panelRtfEdit;
    QTextEdit *editor;
    QFrame *Ruler;
    QFrame *RulerLine;
    QFrame *Bevel1;
    QToolBar *StandardToolBar;
    QList<QIcon> ToolbarImages;
    QFrame *Panel2;
    QPushButton *Button1;

    QToolButton *PrintButton;
    QToolButton *CutButton;
    QToolButton *CopyButton;
    QToolButton *PasteButton;
    QToolButton *UndoButton;
    QComboBox *FontName;
    QSpinBox *FontSize;
    QToolButton *BoldButton;
    QToolButton *ItalicButton;
    QToolButton *UnderlineButton;
    QToolButton *LeftAlign;
    QToolButton *CenterAlign;
    QToolButton *RightAlign;
    QToolButton *BulletsButton;

    QAction *FilePrintCmd;
    QAction *EditUndoCmd;
    QAction *EditCutCmd;
    QAction *EditCopyCmd;
    QAction *EditPasteCmd;
    QAction *EditFontCmd;

    int FDragOfs = 0;
    bool FDragging = false;
    // Pixel positions of the paragraph's indents on the ruler.
    int FirstIndLeft = 0;
    int LeftIndLeft = 0;
    int RightIndLeft = 0;
    // The tool bar is being set from the text: its handlers must not write back.
    bool FUpdating = false;
    // Changes of the text are not the user's.
    bool FLockEvent = false;
    // The user changed the text.
    bool FZmenaZaznam = false;

    // The ruler's marks, one per default tab stop.
    QString RulerCaption() const { return m_rulerCaption; }

private:
    QToolButton *addButton(QAction *action, const char *name, RtfEditGlyph glyph, const QString &hint);
    void applyCharFormat(const QTextCharFormat &format);
    QFont currentFont() const;
    void FilePrint();
    void EditFont();
    void FontNameChange(const QString &name);
    void FontSizeChange();
    void AlignClick(Qt::Alignment alignment);
    void BulletsClick(bool on);
    void showContextMenu(const QPoint &pos);

    QList<QAction *> m_editing; // the actions that change the text
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_left = nullptr;
    QAction *m_center = nullptr;
    QAction *m_right = nullptr;
    QAction *m_bullets = nullptr;
    QString m_rulerCaption;
};

// Edits `value` (RTF text or Null) under `caption`. True when the user changed
// the text; only then is `value` replaced, by "" when no text is left.
bool EditRtfText(Variant &value, const QString &caption, bool readOnly);
// EditRtfText on the field's text; a change puts the dataset in edit and is
// stored in the field unless the editor was read only.
bool EditRtfField(Field &field, const QString &caption, bool readOnly);
