#pragma once
// The dialog that asks for an existing directory: a directory edit with a
// browse button; "OK" takes only a directory that exists.

#include "uFormMX.h"

class PathEdit;
class QFrame;
class QLabel;
class QPushButton;

// Whether the text names an existing directory (links followed); an empty text does not.
bool DirectoryExistsForInput(const QString &dir);

class TfInputDir : public TFormMX {
public:
    explicit TfInputDir(QWidget *parent = nullptr);

    QFrame *Bevel1;
    QLabel *Label1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    PathEdit *de1;

    // Set only by "OK" with an existing directory; Esc, the close box and
    // Ctrl+Enter leave it False.
    bool FResult = false;

    // "OK": an existing directory closes the dialog, anything else shows
    // "Zadaný adresář neexistuje" and keeps it open.
    void BitBtn2Click();
};

// True and ADir the directory with a trailing "/" when the user confirmed an
// existing directory; otherwise False and ADir unchanged.
bool InputDir(QString &ADir, const QString &ALabel, const QString &ACaption);
