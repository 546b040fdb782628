#pragma once
// The dialog that shows or edits a longer plain text in a memo, with
// optional buttons that hand the text to the desktop's word processor as an
// RTF file or print it.

#include "uFormMX.h"

#include <QFlags>
#include <functional>

class QGroupBox;
class QPlainTextEdit;
class QPrinter;
class QPushButton;

enum TInputMemoButton { imbCancel = 0x1, imbEditor = 0x2, imbTisk = 0x4 };
Q_DECLARE_FLAGS(TInputMemoButtons, TInputMemoButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TInputMemoButtons)

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The RTF document of the lines: a fixed Courier header, each line escaped
// by the RTF writer (so "\", "{", "}" and Czech letters survive) and ended by \par.
QString MemoRtfDocument(const QStringList &lines);

class TfInputMemo : public TFormMX {
public:
    explicit TfInputMemo(QWidget *parent = nullptr);

    // The memo's lines.
    QStringList Lines() const;

    QGroupBox *GroupBox1;
    QPlainTextEdit *Memo1;
    QWidget *Panel1;
    QPushButton *BitBtn2;
    QPushButton *BitBtn1;
    QPushButton *Button1;
    QPushButton *BtnEditor;
    QPushButton *btnTisk;

    // "Vložit do editoru": the text as RTF in a new private temporary file,
    // opened with the desktop's program for RTF. Its name, once written.
    void BtnEditorClick();
    QString EditorFileName() const { return m_editorFile; }
    // "&Tisk": the printer is asked for, the lines printed, then "Hotovo".
    void btnTiskClick();
    // Chooses where the print goes; False ends the print silently. By
    // default the printer chosen in InputPrinter.
    std::function<bool(QPrinter &printer)> ChoosePrinter;

private:
    QString m_editorFile;
};

// Shows (with AShow) the text in the memo dialog; the dialog's result, and
// AText gets the memo's text whatever the result. An empty caption is the
// application's title.
bool InputMemoEx(QString &AText, const QString &ALabel, bool AReadOnly, const QString &ACaption,
                 TInputMemoButtons AButtons, TScrollStyle AScrollBars, int AWidth, int AHeight, bool AShow = true);
bool InputMemo(QString &AText, const QString &ALabel, const QString &ACaption, bool AReadOnly, bool AWithCancel,
               TScrollStyle AScrollBars, int AWidth, int AHeight);
