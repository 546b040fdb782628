/*
 * Offers the named print settings of a list in a window and turns the picked row into a settings
 * object ready for printing. The constructor opens the window's own query and sends the
 * navigator's insert and edit to Upravit, which runs the settings dialog and refreshes the changed
 * row. NastaveniRadku rebuilds the settings from the current row. Vybrat ties it together: it
 * shows the window modally and reads the settings while the window, and with it the query, still
 * exists.
 */
#include "uCisTiskSeznNas.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "CisMemoryTable.h"
#include "Exception.h"
#include "Field.h"
#include "LogMX.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"
#include "uTiskSeznamu.h"
#include "uTiskUrSeznSpol.h"

#include <QApplication>
#include <QPushButton>

TfCisTiskSeznNas::TfCisTiskSeznNas(const TCisZaznamClass &nasClass, TNasFactory nas, const TPripojeni &pripojeni,
                                   const QString &popisDat, QWidget *parent)
    : TfCisSpecial(parent), FNasClass(nasClass), FNas(std::move(nas)), FPopisDat(popisDat)
{
    setObjectName(QStringLiteral("fCisTiskSeznNas"));
    SetPripojeni(pripojeni);
    SetCisOptions(CisOptions() | coVytvareniKopieZaznamu | coNotTiskCis);
    SetBtnVyber(true);
    BtnVyber->setText(QStringLiteral("Tisk"));
    // Index 40 needs at least 41 images; with a shorter list the button keeps its text without
    // this icon.
    if (ImageList16().size() > 40) BtnVyber->setIcon(ImageList16().at(40));

    // The window's own rows: the named settings (a user's default is no choice here).
    FRadky = std::make_unique<TAdoMD>();
    PrepareCisTable(*FRadky, nasClass.GetTyp());
    FRadky->SetADOConnection(nasClass.PrefDb(pripojeni));
    FRadky->SetCommandText(
        QStringLiteral("SELECT * FROM Cis WHERE TypAg = %1 AND DataBool=0 ORDER BY Kod").arg(nasClass.GetTyp()));
    FRadky->Open();
    if (Field *kod = FRadky->FindField(QStringLiteral("Kod"))) kod->SetVisible(false);
    SetDBNavigClick([this](QObject *, TNavigateBtn button) {
        if (button == nbInsert) Upravit(true);
        else if (button == nbEdit) Upravit(false);
    });
    // Comes last because it receives the query that was prepared and opened above.
    Init(nasClass.GetTypTabAg(), QStringLiteral("Tisk"), FRadky.get(), true, QString());
}

// Defined here because the header only forward-declares TAdoMD, and unique_ptr needs the complete
// type to delete it.
TfCisTiskSeznNas::~TfCisTiskSeznNas() = default;

// The two codes tell the dialog what to do. With the current row "5", edit passes kod "5" and an
// empty zdroj, insert with Ctrl passes an empty kod and zdroj "5", and a plain insert passes both
// empty. Ctrl on an empty list acts as a plain insert, while edit on an empty list ends with a
// message.
void TfCisTiskSeznNas::Upravit(bool novy)
{
    DataSet &ds = *FRadky;
    QString kod, zdroj;
    if (novy) {
        if (IsCtrlDown() && !ds.IsEmpty()) zdroj = ds.FieldByName(QStringLiteral("Kod"))->AsString();
    } else {
        if (ds.IsEmpty()) {
            MsgBox(QStringLiteral("Není žádný záznam"), MB_ICONINFORMATION);
            return;
        }
        kod = ds.FieldByName(QStringLiteral("Kod"))->AsString();
    }
    const std::unique_ptr<TTiskSeznNas> nas = FNas();
    int id = -1;
    // A false result leaves the list untouched; otherwise id names the row to refresh.
    if (!EditTiskSeznNas(*nas, kod, zdroj, id, false, Pripojeni(), FPopisDat)) return;
    RefreshRadek(id);
}

std::unique_ptr<TTiskSeznNas> TfCisTiskSeznNas::NastaveniRadku() const
{
    std::unique_ptr<TTiskSeznNas> nas = FNas();
    const DataSet &ds = *FRadky;
    try {
        nas->LoadFromXml(ds.FieldByName(QStringLiteral("Data"))->AsString());
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        WriteLog(lsError, QStringLiteral("TiskSeznNas.EncodeTiskSeznNas: ") + e.message());
    }
    // The list may have dropped columns since the settings were saved.
    nas->FieldNamesMaster.removeIf(
        [&nas](const QString &name) { return IndexOfFieldDef(name, nas->FieldDefsMXMaster()) < 0; });
    // Set after the load so that the row's own columns win over whatever the stored text
    // contained.
    nas->Nazev = ds.FieldByName(QStringLiteral("Nazev"))->AsString();
    nas->Nadpis = ds.FieldByName(QStringLiteral("Pozn"))->AsString();
    nas->PopisDat = FPopisDat;
    return nas;
}

std::unique_ptr<TTiskSeznNas> TfCisTiskSeznNas::Vybrat(const TCisZaznamClass &nasClass, const TNasFactory &nas,
                                                      const TPripojeni &pripojeni, const QString &popisDat,
                                                      const std::function<void(TfCisTiskSeznNas &)> &before)
{
    TfCisTiskSeznNas form(nasClass, nas, pripojeni, popisDat, QApplication::activeWindow());
    if (before) before(form);
    form.ShowModal();
    if (form.ResID() < 1) return nullptr;
    return form.NastaveniRadku();
}
