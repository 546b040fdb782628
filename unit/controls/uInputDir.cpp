/*
 * Asks the user for a directory in a modal dialog and hands back only a path that exists on disk.
 * InputDir fills a form living on its own stack, runs it, then reads the flag FResult and the
 * edit's text from it. One check serves both the OK button, which refuses to close on a bad path,
 * and InputDir itself once the dialog has closed.
 */
#include "uInputDir.h"

#include "AppUtilsMX.h"
#include "FileUtilsMX.h"
#include "PathEdit.h"
#include "SignalGuard.h"
#include "SysUtilsMX.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

bool DirectoryExistsForInput(const QString &dir)
{
    // Text of blanks alone, such as "  ", answers False here without asking the file system.
    // Trimming serves this test only; the path checked below keeps its blanks.
    if (dir.trimmed().isEmpty()) return false;
    const QFileInfo info(AddPathDelimiter(ToInternalPath(dir)));
    return info.exists() && info.isDir();
}

TfInputDir::TfInputDir(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputDir"));
    SetKeyPreview(true);
    auto *top = new QVBoxLayout(this);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    auto *inner = new QVBoxLayout(Bevel1);
    Label1 = new QLabel(Bevel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    de1 = new PathEdit(Bevel1, true);
    de1->setObjectName(QStringLiteral("de1"));
    de1->setMinimumWidth(ScaleByDPI(360));
    Label1->setBuddy(de1);
    inner->addWidget(Label1);
    inner->addWidget(de1);
    top->addWidget(Bevel1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    top->addLayout(buttons);

    QObject::connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] {
        FResult = false;
        reject();
    }));
    // Needs both the edit and the button, so it comes after they are created.
    SetEnterConfirmsIn(de1, BitBtn2);
}

void TfInputDir::BitBtn2Click()
{
    if (!DirectoryExistsForInput(de1->text())) {
        MsgBox(QStringLiteral("Zadaný adresář neexistuje"), MB_ICONERROR);
        de1->setFocus();
        return;
    }
    // Set before accept(), as InputDir decides by this flag and ignores what ShowModal returns.
    FResult = true;
    accept();
}

bool InputDir(QString &ADir, const QString &ALabel, const QString &ACaption)
{
    TfInputDir form;
    form.Label1->setText(ALabel);
    form.setWindowTitle(ACaption);
    form.de1->SetValue(Variant(ADir));
    form.ShowModal({QStringLiteral("InputDir"), ACaption, ALabel, {}, 0});
    // Checked again: the directory may have gone while the dialog closed.
    if (!form.FResult || !DirectoryExistsForInput(form.de1->text())) return false;
    ADir = AddPathDelimiter(form.de1->text());
    return true;
}
