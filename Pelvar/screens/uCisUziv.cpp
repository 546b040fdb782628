/*
 * Shows the program's users in a list where they can be added, edited and retired, and where the
 * manager password can be changed. OpenUzivatele checks that the user database is open, creates
 * the form, binds it through InitUzivatele and shows it modally. The navigator's buttons lead to
 * upravit and VyraditUzivatele, which write through a user record and then refresh the affected
 * row. The list works directly on the shared mdUziv dataset.
 */
#include "uCisUziv.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "DataSet.h"
#include "ExceptionBoundary.h"
#include "Field.h"
#include "Format.h"
#include "GridColumn.h"
#include "LogMX.h"
#include "SeznGrid.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"
#include "uFormUrEdit.h"
#include "uPvrCisClass.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"
#include "uUrDialogServices.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"
#include "uUzivEdit.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QToolBar>

#include <vector>

TfCisUziv::TfCisUziv(QWidget *parent) : TfCis(parent)
{
    setObjectName(QStringLiteral("fCisUziv"));
    actMngrHeslo = ToolBar1->addAction(QStringLiteral("Změnit manažerské heslo"));
    actMngrHeslo->setObjectName(QStringLiteral("actMngrHeslo"));
    connect(actMngrHeslo, &QAction::triggered, this, Guarded([this] { ZmenitMngrHeslo(); }));
}

void TfCisUziv::OpenUzivatele()
{
    TTabSpolUr *spol = TabSpolUr();
    TTabUr *modul = TabUr();
    if (!spol || !spol->mdUziv || !modul) RaiseError(QStringLiteral("Databáze uživatelů není otevřena."));
    modul->MngrPristup(false);
    TfCisUziv form(QApplication::activeWindow());
    form.InitUzivatele();
    // Browsing moves the position in the shared dataset, so ScrollToUziv runs again on leaving,
    // also when an exception ends the dialog. Declared after the form, the guard acts before the
    // form is destroyed.
    const auto zpet = qScopeGuard([spol] { spol->ScrollToUziv(); });
    form.ShowModal();
}

void TfCisUziv::InitUzivatele()
{
    // Relies on TabSpolUr and its mdUziv being there, which OpenUzivatele has checked.
    TTabSpolUr &spol = *TabSpolUr();
    const TZaznamClass &cls = TUzivClass::Instance();
    SetDBNavigClick([this](QObject *, TNavigateBtn button) {
        switch (button) {
        case nbInsert: upravit(true); break;
        case nbEdit: upravit(false); break;
        case nbDelete: VyraditUzivatele(); break;
        default: break;
        }
    });
    InitZaznamy(cls, TUzivUrClass::GetNamePad(1, false), spol.mdUziv, true, QString());
    spol.ScrollToUziv();
    // The stored hash is nobody's business in a list.
    for (int i = DBGridEh1->ColumnCount() - 1; i >= 0; --i)
        if (DBGridEh1->Column(i)->FieldName().compare(QStringLiteral("Heslo"), Qt::CaseInsensitive) == 0)
            DBGridEh1->Column(i)->SetVisible(false);
    SetCisOptions(coNotTiskCis);
    resize(ScaleByDPI(640), ScaleByDPI(420));
}

void TfCisUziv::upravit(bool novy)
{
    DataSet *ds = DataSetCis();
    TFormUrEditOpen args;
    // Id -1 stands for a new record, so the edit button on an empty list opens the editor for a
    // new user too.
    args.Id = novy || ds->IsEmpty() ? -1 : ds->FieldByName(QStringLiteral("Id"))->AsInteger();
    if (!novy && VarToIntDef(ds->FieldByName(QStringLiteral("Skupina"))->Value(), 0) != 0)
        RaiseError(QStringLiteral("Skupinu uživatelů zde nelze upravit."));
    args.Flags = {faefEditMode};
    args.Pripojeni = TUzivClass::Instance().DefaultPripojeni();
    TFormUrEditResult vysledek;
    TfFormUrEdit::OpenForm<TfUzivEdit>(args, &vysledek);
    // The id comes from the editor's result, because args.Id is still -1 for a new user.
    if (vysledek.Saved) RefreshRadek(vysledek.Id);
}

void TfCisUziv::VyraditUzivatele()
{
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty()) return;
    const QString zkratka = ds->FieldByName(QStringLiteral("Zkratka"))->AsString();
    const QString jmeno = ds->FieldByName(QStringLiteral("Jmeno"))->AsString();
    // A non-zero Skupina marks a group. An empty value counts as 0, an ordinary user.
    if (VarToIntDef(ds->FieldByName(QStringLiteral("Skupina"))->Value(), 0) != 0)
        RaiseError(QStringLiteral("Skupinu uživatelů zde nelze vyřadit."));
    // An empty flag counts as not retired.
    const Field *del = ds->FieldByName(QStringLiteral("del"));
    if (!del->IsNull() && del->AsBoolean()) {
        MsgBox(Format(QStringLiteral("Uživatel %s je již vyřazen."), {jmeno}), MB_ICONINFORMATION);
        return;
    }
    // The comparison ignores case, so a code that differs from the logged-in user's only in case
    // is refused as well.
    if (AnsiSameText(zkratka, UrAktualniKodUziv())) RaiseError(QStringLiteral("Přihlášeného uživatele nelze vyřadit."));
    // Without a service wrapper this check is skipped.
    if (const TUrServiceWrapper *w = UrServiceWrapper(); w && !w->CanDeleteUser(zkratka))
        RaiseError(Format(QStringLiteral("Uživatel %s má spuštěný program, nyní jej nelze vyřadit."), {jmeno}));
    if (MsgBox(Format(QStringLiteral("Vyřadit uživatele %s ?<br>Program již nespustí, jeho záznam zůstane."), {jmeno}),
               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const int id = ds->FieldByName(QStringLiteral("Id"))->AsInteger();
    // Retiring sets the del flag on a freshly loaded record and posts it. The row is not deleted,
    // and the list shows the change after RefreshRadek.
    auto uziv = TUzivClass::Instance().Create(TUzivClass::Instance().DefaultPripojeni());
    uziv->Load(id);
    uziv->SetBooleanValue(TUzivUr::iDel, true);
    uziv->Post();
    WriteLog(lsInfo, Format(QStringLiteral("Uživatel %s (%s) byl vyřazen."), {jmeno, zkratka}));
    RefreshRadek(id);
}

void TfCisUziv::ZmenitMngrHeslo()
{
    TUrInputValue nove;
    nove.Label = QStringLiteral("Nové manažerské heslo:");
    nove.PasswordChar = QLatin1Char('*');
    nove.AllowEmpty = false;
    // The copy takes over the masking and the ban on an empty value, so just the label differs.
    TUrInputValue znovu = nove;
    znovu.Label = QStringLiteral("Heslo znovu:");
    std::vector<TUrInputValue> values{nove, znovu};
    if (!UrInputValues(QStringLiteral("Manažerské heslo"), values)) return;
    if (values[0].Value.isEmpty()) RaiseError(QStringLiteral("Zadejte nové manažerské heslo."));
    if (values[0].Value != values[1].Value) RaiseError(QStringLiteral("Zadaná hesla se neshodují."));
    // The log entry and the message follow the change, so an exception here leaves neither
    // claiming success.
    TabSpolUr()->NastavMngrHeslo(values[0].Value);
    WriteLog(lsInfo, QStringLiteral("Manažerské heslo bylo změněno."));
    MsgBox(QStringLiteral("Manažerské heslo bylo změněno."), MB_ICONINFORMATION);
}
