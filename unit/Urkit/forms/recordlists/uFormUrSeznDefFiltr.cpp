// The record list's dialog of the user's default filter.
#include "uFormUrSezn.h"
#include "FormPieces.h"

#include "ApplicationMX.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "uFiltrSeznEngine.h"
#include "uNasFiltrFrame.h"
#include "uTabUr.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user edit the default filter kept as text in a field of the user parameters' dataset,
// then puts it to use in the open list. Without that field it returns before a dialog is built.
// The frame is loaded from the field, and OK takes the frame's text before closing. The text is
// posted, read back into FDefFiltrRec, and the quick filter is prepared before the table is
// reopened.
void TfFormUrSezn::NastaveniVychozihoFiltru()
{
    QString fieldName;
    GetDefFiltrFieldName(fieldName);
    DataSet *parsys = TabUr() && TabUr()->DSmdParSys_User ? TabUr()->DSmdParSys_User->GetDataSet() : nullptr;
    Field *field = parsys && !fieldName.isEmpty() ? parsys->FindField(fieldName) : nullptr;
    if (!field) return;
    QString quick;
    GetQuickFiltrFieldName(quick);

    TFormMX dialog(this);
    dialog.setObjectName(QStringLiteral("fNasVychoziFiltr"));
    dialog.setWindowTitle(QStringLiteral("Výchozí filtr při otevření seznamu"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *group = new QGroupBox(&dialog);
    auto *frame = new TfNasFiltrFrame(group);
    (new QVBoxLayout(group))->addWidget(frame);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    const TOkZrusitButtons zaver = AddOkZrusitRow(buttons, &dialog, QStringLiteral("BtnOK"), QStringLiteral("BtnZrusit"));
    QPushButton *ok = zaver.Ok;
    QPushButton *cancel = zaver.Zrusit;
    layout->addLayout(buttons);

    auto *engine = dynamic_cast<TFiltrSeznEngine *>(FFiltr.get());
    frame->Init(field, engine ? &engine->Filtr() : nullptr, !quick.isEmpty(), {});
    QString text;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // Qt does not support exceptions that leave a slot, so a failure is handled here; SetRes
        // and close are then skipped and the dialog stays open.
        try {
            text = frame->GetDefFiltrStr();
            dialog.SetRes(true);
            dialog.close();
        } catch (...) {
            HandleBoundaryException(std::current_exception());
        }
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] {
        dialog.SetRes(false);
        dialog.close();
    });
    dialog.ShowModal();
    if (!dialog.Res()) {
        if (parsys->State() == dsEdit) parsys->Cancel();
        return;
    }
    // Only a browsing dataset is switched to editing; one already in dsEdit goes on with its open
    // edit, and Post ends either.
    if (parsys->State() == dsBrowse) parsys->Edit();
    field->SetAsString(text);
    parsys->Post();
    FDefFiltrRec = DefFiltrRecFromText(field->AsString());
    PrepareQuickFiltr();
    OpenTableDefFiltr(true, false);
}
