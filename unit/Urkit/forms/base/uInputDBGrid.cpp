/*
 * Runs a modal dialog around a grid bound to an in-memory table and tells the caller whether the
 * user confirmed. Fields come first, then the caller opens and fills md1, and Execute builds the
 * columns and hands the dialog to the dialog service. The OK button, Enter in the grid and a
 * double click on a row meet in confirm, which sets FRes; the table's current record is then the
 * picked row.
 */
#include "uInputDBGrid.h"
#include "FormPieces.h"

#include "DialogService.h"
#include "Field.h"
#include "SignalGuard.h"
#include "uDBGridMX.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

TfInputDBGrid::TfInputDBGrid(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fInputDBGrid"));
    md1.SetName(QStringLiteral("md1"));
    DSmd1.SetDataSet(&md1);
    auto *layout = new QVBoxLayout(this);
    DBGridMX1 = new TDBGridMX(this);
    DBGridMX1->setObjectName(QStringLiteral("DBGridMX1"));
    DBGridMX1->SetDataSource(&DSmd1);
    DBGridMX1->installEventFilter(this);
    DBGridMX1->viewport()->installEventFilter(this);
    layout->addWidget(DBGridMX1, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(0, 0, 0, 0);
    const TOkZrusitButtons zaver =
        AddOkZrusitRow(buttons, Panel1, QStringLiteral("btnOK"), QStringLiteral("BitBtn1"), QStringLiteral("Cancel"));
    btnOK = zaver.Ok;
    BitBtn1 = zaver.Zrusit;
    layout->addWidget(Panel1);
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] { confirm(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] {
        FRes = false;
        reject();
    }));
}

TfInputDBGrid::~TfInputDBGrid()
{
    // The grid is a child widget, so it is destroyed after the members md1 and DSmd1. Without this
    // it would still point at a dead data source.
    DBGridMX1->SetDataSource(nullptr);
}

Field *TfInputDBGrid::AddField(const QString &fieldName, const QString &displayLabel, int displayWidth, bool visible,
                               int width, TFieldType fieldType)
{
    // The table stays closed after this call. The caller opens it after the last AddField, since
    // ensureColumns does nothing on a closed table.
    md1.Close();
    Field *f = md1.AddField(fieldName, fieldType, width);
    f->SetDisplayLabel(displayLabel);
    f->SetVisible(visible);
    if (displayWidth > 0) f->SetDisplayWidth(displayWidth);
    return f;
}

void TfInputDBGrid::ensureColumns()
{
    // Called by both SetListBoxStyle and Execute. Columns that exist already are kept, and a call
    // before the table is open is made up for in Execute.
    if (DBGridMX1->ColumnCount() > 0 || !md1.Active()) return;
    DBGridMX1->AddDefaultColumns();
    const int charWidth = DBGridMX1->fontMetrics().averageCharWidth();
    for (int i = 0; i < DBGridMX1->ColumnCount(); ++i) {
        GridColumn *c = DBGridMX1->Column(i);
        // A display width of 20 with an average character of 7 pixels gives 20 * 7 + 8 = 148
        // pixels.
        if (const Field *f = c->GetField(); f && f->DisplayWidth() > 0) c->SetWidth(f->DisplayWidth() * charWidth + 8);
    }
}

void TfInputDBGrid::SetListBoxStyle(int width, int height)
{
    ensureColumns();
    setFixedSize(width, height);
    DBGridMX1->SetOptions((DBGridMX1->Options() & ~GridOptions(dgEditing)) | dgRowSelect);
    DBGridMX1->SetAutoFitColWidths(true);
    DBGridMX1->setFocus();
}

void TfInputDBGrid::confirm()
{
    FRes = true;
    accept();
}

bool TfInputDBGrid::Execute()
{
    ensureColumns();
    DialogRequest request;
    request.kind = QStringLiteral("InputDBGrid");
    request.title = windowTitle();
    request.buttons = {btnOK->text(), BitBtn1->text()};
    // Cleared before each run, so closing the dialog without confirm returns False even after an
    // earlier OK.
    FRes = false;
    setModal(true);
    Dialogs().exec(*this, request);
    return Res();
}

bool TfInputDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridMX1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !DBGridMX1->EditorVisible()) {
            // The grid keeps Enter unless it confirms; elsewhere the dialog's default button takes it.
            if (FKeyEnterClose) confirm();
            return true;
        }
    }
    if (watched == DBGridMX1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a row picks it, also when the first click only made it current.
        const auto *e = static_cast<QMouseEvent *>(event);
        // Grid rows count from 0 and records from 1, so row 2 selects record 3. Below the last row
        // rowAt gives -1 and nothing is picked.
        const int row = DBGridMX1->rowAt(e->position().toPoint().y());
        if (e->button() == Qt::LeftButton && row >= 0 && md1.Active()) {
            md1.SetRecNo(row + 1);
            confirm();
            return true;
        }
    }
    return TFormMX::eventFilter(watched, event);
}
