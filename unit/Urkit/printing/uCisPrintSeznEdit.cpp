/*
 * Builds the edit dialog of a list print template on top of the general code-list editor. Init
 * makes sure the row carries the two settings fields, lets the base build its page, then appends
 * the design button and two controls bound to those fields. The design button passes the row's
 * "Data" field and the chosen record range to the list, so a changed design sits in the row until
 * the save. Once saved, the list is told to refresh its print menu. CisPrintSeznEditClass supplies
 * the descriptor through which such a dialog is opened for a given template class.
 */
#include "uCisPrintSeznEdit.h"

#include "DBCheckBox.h"
#include "DBComboBox.h"
#include "Field.h"
#include "SeznTiskSablony.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "dbUtilsMX.h"
#include "uClassMX.h"
#include "uCisPrint.h"
#include "uCisPrintSeznZaznam.h"
#include "uFormUrEditClass.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <map>

TfCisPrintSeznEdit::TfCisPrintSeznEdit(TFormUrEditFlags flags, QWidget *parent) : TfCisEditBase(flags, parent)
{
    setObjectName(QStringLiteral("fCisPrintSeznEdit"));
    setWindowTitle(QStringLiteral("Nastavení tiskové šablony"));
}

void TfCisPrintSeznEdit::Init()
{
    // The settings live in the row as memory-only fields the editor shows.
    const TFieldDefsMXArray defs = FCisClass->GetFieldDefsMX();
    // Both fields have to exist before the controls below bind to them by name. FindField keeps a
    // second Init, or a row that already has them, from getting duplicates.
    for (const char *name : {"_DotazovatNaTiskAZ", "_ZobrazitVMenu"}) {
        const int i = IndexOfFieldDef(QString::fromLatin1(name), defs);
        MX_ASSERT_MSG(i >= 0, QStringLiteral("TfCisPrintSeznEdit: %1 is no list-template class").arg(FCisClass->ClassName()));
        if (!mdCis.FindField(QString::fromLatin1(name))) CreateFieldFromFieldDefMX(defs[size_t(i)], mdCis);
    }
    TfCisEditBase::Init();

    // The cast is unchecked: it counts on the base Init having given the page a form layout, so
    // nothing that touches the layout can move above that call.
    auto *form = static_cast<QFormLayout *>(tsZakladni->layout());
    auto *gbSestava = new QGroupBox(tsZakladni);
    gbSestava->setObjectName(QStringLiteral("gbSestava"));
    auto *sestava = new QVBoxLayout(gbSestava);
    btnUpravaSestavy = new QPushButton(QStringLiteral("Úprava tiskové sestavy"), gbSestava);
    btnUpravaSestavy->setObjectName(QStringLiteral("btnUpravaSestavy"));
    btnUpravaSestavy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    sestava->addWidget(btnUpravaSestavy);
    connect(btnUpravaSestavy, &QPushButton::clicked, this, Guarded([this] { UpravaSestavy(); }));
    form->addRow(gbSestava);

    auto *gbTisk = new QGroupBox(QStringLiteral("Tisk omezit na:"), tsZakladni);
    gbTisk->setObjectName(QStringLiteral("gbTisk"));
    auto *tisk = new QVBoxLayout(gbTisk);
    cbDotazovatNaTiskAZ = new DBComboBox(gbTisk);
    cbDotazovatNaTiskAZ->setObjectName(QStringLiteral("cbDotazovatNaTiskAZ"));
    // The values go with the texts by position and must stay inside the range that UpravaSestavy
    // asserts.
    cbDotazovatNaTiskAZ->SetItems(TiskOmezitNaTexty, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    cbDotazovatNaTiskAZ->SetDataSource(&dsCis);
    cbDotazovatNaTiskAZ->SetDataField(QStringLiteral("_DotazovatNaTiskAZ"));
    tisk->addWidget(cbDotazovatNaTiskAZ);
    chbZobrazitVMenu = new DBCheckBox(gbTisk);
    chbZobrazitVMenu->setObjectName(QStringLiteral("chbZobrazitVMenu"));
    chbZobrazitVMenu->setText(QStringLiteral("Tuto šablonu zobrazit v menu Tisk"));
    chbZobrazitVMenu->SetDataSource(&dsCis);
    chbZobrazitVMenu->SetDataField(QStringLiteral("_ZobrazitVMenu"));
    tisk->addWidget(chbZobrazitVMenu);
    form->addRow(gbTisk);
}

void TfCisPrintSeznEdit::UpravaSestavy()
{
    MX_ASSERT_MSG(FfFormUrSeznBase != nullptr, QStringLiteral("TfCisPrintSeznEdit: no list"));
    // Read from the row, not from the stored template, so the designer works with the range now
    // set there. A value that is no number counts as dtazDotaz.
    const int zaznamy = VarToIntDef(mdCis.FieldByName(QStringLiteral("_DotazovatNaTiskAZ"))->Value(), dtazDotaz);
    MX_ASSERT_MSG(zaznamy >= dtazDotaz && zaznamy <= dtazAktualni,
                  QStringLiteral("_DotazovatNaTiskAZ=%1").arg(zaznamy));
    // Kept in the row: the template is stored when the row is saved.
    FfFormUrSeznBase->UzivatelskyTiskSeznNavrh(*mdCis.FieldByName(QStringLiteral("Data")), zaznamy, true);
}

void TfCisPrintSeznEdit::AfterSaveHook()
{
    TfCisEditBase::AfterSaveHook();
    // The list is optional here, unlike in UpravaSestavy: without one there is no menu to refresh
    // and the save still completes.
    if (FfFormUrSeznBase) FfFormUrSeznBase->RefreshMenuItemTiskUziv();
}

const TfFormUrEditClass &CisPrintSeznEditClass(const TCisZaznamClass &cls)
{
    // One descriptor per template class, keyed by the address of the class object. The descriptors
    // are held by pointer, so a reference handed out earlier stays valid when more classes are
    // added.
    static std::map<const TCisZaznamClass *, std::unique_ptr<TfFormUrEditClass>> classes;
    auto &slot = classes[&cls];
    if (!slot) {
        slot = std::make_unique<TfFormUrEditClass>();
        slot->Name = QStringLiteral("TfCisPrintSeznEdit");
        slot->ZaznamClass = &cls;
        // The lambda keeps a reference to cls for as long as the descriptor lives, which is until
        // the program ends, so the class object must live that long too. SetCisClass comes before
        // opening because Init asks the class for its field definitions.
        slot->Open = [&cls](const TFormUrEditOpen &args, TFormUrEditResult *result) {
            auto form = std::make_unique<TfCisPrintSeznEdit>(args.Flags);
            form->SetCisClass(cls);
            return TfFormUrEdit::OpenCreated(std::move(form), args, result);
        };
    }
    return *slot;
}
