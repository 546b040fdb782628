/*
 * Shows the number series of one document class in a modal window, to pick one or to maintain
 * them. Run filters the class's shared memory table, has Priprav set up the grid, shows the window
 * and reads the picked row before the filter is dropped. Inserting, editing and deleting go
 * through CisRadaNavClick, which hands the row to TfCisRadaEdit. Because the table outlives the
 * window, the filter and the field text handlers set here are undone when the window goes.
 */
#include "uCisRadaSezn.h"

#include "AppUtilsMX.h"
#include "DataSet.h"
#include "Field.h"
#include "GridColumn.h"
#include "SeznGrid.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uCisRada.h"
#include "uCisRadaEdit.h"
#include "MemTable.h"
#include "uStdZaznamBase.h"
#include "uUrEvUtils.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"

#include <QApplication>
#include <QScreen>
#include <QScopeGuard>

#include <algorithm>

TfCisRadaSezn::TfCisRadaSezn(const TStdZaznamBaseClass &stdZaznamClass, QWidget *parent)
    : TfCis(parent), FStdZaznamClass(stdZaznamClass)
{
    setObjectName(QStringLiteral("fCisRadaSezn"));
    SetHelpContext(120);
}

TfCisRadaSezn::~TfCisRadaSezn()
{
    // The fields belong to the shared table, so a handler left behind would go on changing their
    // text after this window is gone.
    for (auto &[field, handler] : m_puvodniTexty) field->OnGetText = handler;
}

// Called before a row is appended, edited or deleted, so a check that throws leaves the table
// untouched.
void TfCisRadaSezn::Kontroly()
{
    if (const TTabSpolUr *spol = TabSpolUr()) spol->CheckPobocka();
    FStdZaznamClass.GetCisRadaClass()->CheckPravo();
}

void TfCisRadaSezn::CisRadaNavClick(QObject *, TNavigateBtn button)
{
    DataSet *mt = DataSetCis();
    const TCisRadaClass &rady = *FStdZaznamClass.GetCisRadaClass();
    // The type and cash desk given to Priprav are only the fallback; when there is a TabUr, its
    // filter values replace them for the editor.
    int typ = FTyp, kodPokl = FKodPokl;
    if (const TTabUr *tab = TabUr()) {
        typ = tab->FilterTypCisRady();
        kodPokl = tab->FilterKodPoklCisRady();
    }
    switch (button) {
    case nbInsert:
    case nbEdit:
        Kontroly();
        if (button == nbInsert) {
            mt->Append();
            // The first three parts of the filter's code identify the group, so "1;2;3;X" gives
            // the prefix "1;2;3" and the new code is sought under "1;2;3;". A table that is not a
            // MemTable gets no proposed code.
            const QString prefix = TCisRadaClass::FormatKod(0, FStdZaznamClass.GetFilterCisRady()).section(u';', 0, 2);
            auto *mem = dynamic_cast<MemTable *>(mt);
            if (mem) mt->FieldByName(QStringLiteral("Kod"))->SetAsString(NextKodMemTable(*mem, 4, prefix + u';', -1));
        }
        TfCisRadaEdit::OpenCisRadaEdit(FStdZaznamClass, rady, typ, kodPokl);
        // A row still in insert or edit state was not posted by the editor; without the Cancel it
        // would stay open in the shared table.
        if (mt->State() != dsBrowse) mt->Cancel();
        break;
    case nbDelete:
        if (mt->IsEmpty()) return;
        if (MsgBox(QStringLiteral("Smazat záznam ?"), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
        Kontroly();
        mt->Delete();
        break;
    default: break;
    }
}

// Expects the filter to be set already, since the prefix used to find kod is taken from it.
// Columns are measured only after the type and cash desk columns have been added or removed. Call
// it once per window: a second call would save this list's own text handlers as the ones to
// restore.
void TfCisRadaSezn::Priprav(int typ, int kodPokl, const QString &kod, bool vyber)
{
    FTyp = typ;
    FKodPokl = kodPokl;
    const TCisRadaClass &rady = *FStdZaznamClass.GetCisRadaClass();
    DataSet *mt = rady.GetMemoryTable();
    SetBtnVyber(vyber);
    SetDBNavigClick([this](QObject *s, TNavigateBtn b) { CisRadaNavClick(s, b); });
    Init(rady.GetTypTabAg(), QStringLiteral("Číselná řada") + QStringLiteral(" - ") + FStdZaznamClass.GetName(), mt,
         true, QString());

    const TCisRadaVlastnosti vlastnosti = FStdZaznamClass.GetCisRadaVlastnosti();
    StringArray keys, items;
    FStdZaznamClass.NaplnCBTypCisRady(keys, items);
    FKeyItems = keys;
    FListItems = items;
    // The series table is shared: its text handlers go back when the list goes.
    if (Field *f = mt->FindField(QStringLiteral("Kod"))) {
        m_puvodniTexty.emplace_back(f, f->OnGetText);
        // The series' own code, without the document class's identity before it.
        f->OnGetText = [](Field &field, QString &text, bool displayText) {
            text = field.AsString();
            // "1;2;3;FV" is displayed as "FV". A code with fewer than three semicolons is shown
            // whole, and text not meant for display keeps the full code.
            if (displayText && text.count(u';') >= 3) text = text.section(u';', 3);
        };
    }
    if (Field *f = mt->FindField(QStringLiteral("_Typ"))) {
        m_puvodniTexty.emplace_back(f, f->OnGetText);
        // The lists are captured by value, so the handler does not depend on the window's members.
        // A type missing from the keys shows its raw value.
        f->OnGetText = [keys, items](Field &field, QString &text, bool) {
            text = field.AsString();
            const int i = keys.indexOf(text);
            if (i >= 0 && i < items.size()) text = items[i];
        };
    }
    // The code list's own columns (Init made them from the class's
    // definitions); the type and the cash desk only for classes whose series have them.
    const auto ukazat = [this, mt](const QString &name, bool show) {
        // Works whether or not Init has made the column: an unwanted one is deleted, a missing one
        // is added only if the table has the field, and an existing one is left alone.
        const int i = DBGridEh1->FindColumn(name);
        if (!show) {
            if (i >= 0) DBGridEh1->DeleteColumn(i);
        } else if (i < 0 && mt->FindField(name)) {
            GridColumn *c = DBGridEh1->AddColumn();
            c->SetFieldName(name);
            c->TitleButton = true;
            const TFieldDefMX def = FStdZaznamClass.GetCisRadaClass()->FindFieldDefMX(name);
            // An empty FieldName means the class has no definition for the field, so the title
            // falls back to the field's own label.
            c->SetTitle(def.FieldName.isEmpty() ? mt->FieldByName(name)->DisplayLabel() : GetFieldDefLabel(def));
        }
    };
    ukazat(QStringLiteral("_Typ"), vlastnosti.testFlag(crvTyp));
    ukazat(QStringLiteral("_KodPokl"), vlastnosti.testFlag(crvKodPokl));
    sirkaSloupcu();
    const QString prefix = TCisRadaClass::FormatKod(0, FStdZaznamClass.GetFilterCisRady()).section(u';', 0, 2) + u';';
    if (!kod.isEmpty()) {
        for (int row = 0; row < mt->RecordCount(); ++row) {
            // The whole code is compared, ignoring case, so kod must be the series' own part
            // without the prefix. With no match the current row stays where it was.
            if (mt->RowValue(row, mt->FieldByName(QStringLiteral("Kod"))).toString().compare(prefix + kod, Qt::CaseInsensitive) == 0) {
                // Rows are counted from 0 here but record numbers from 1, so row 0 becomes record
                // 1.
                mt->SetRecNo(row + 1);
                break;
            }
        }
    }
}

void TfCisRadaSezn::sirkaSloupcu()
{
    // A series is read by its name and mask: every column as wide as its
    // widest text and title (not an equal share of the width), and the
    // window wide enough for them all.
    DBGridEh1->SetAutoFitColWidths(false);
    int celkem = 0;
    for (int i = 0; i < DBGridEh1->ColumnCount(); ++i) {
        GridColumn *c = DBGridEh1->Column(i);
        // The current width is one of the candidates, so a column is never narrowed.
        c->SetWidth(std::max({c->Width(), DBGridEh1->DataWidth(*c) + ScaleByDPI(12), DBGridEh1->TitleWidth(*c)}));
        if (c->Visible()) celkem += c->Width();
    }
    const int okraj = ScaleByDPI(70); // the row indicator, the frame and the scroll bar
    int sirka = celkem + okraj;
    if (const QScreen *s = screen()) sirka = std::min(sirka, s->availableGeometry().width() - 40);
    // The window only grows. At a scale of 1, columns of 600 need 670: a window 500 wide is
    // enlarged to 670, one 800 wide is kept. On a screen with 1920 available the limit is 1880.
    if (sirka > width()) resize(sirka, height());
}

Variant TfCisRadaSezn::Run(const TStdZaznamBaseClass &stdZaznamClass, QString &kod, int typ, int kodPokl, bool vyber,
                           const std::function<void(TfCisRadaSezn &)> &before, const IntegerArray &poleId)
{
    const TCisRadaClass *rady = stdZaznamClass.GetCisRadaClass();
    MX_ASSERT_MSG(rady && rady->GetMemoryTable(), QStringLiteral("TfCisRadaSezn: no series table"));
    DataSet *mt = rady->GetMemoryTable();
    stdZaznamClass.SetFilterCisRady(typ, kodPokl, poleId, {});
    mt->SetFiltered(true);
    // Clears the filter on every way out, including an exception from Priprav or before. The form
    // is declared after this guard and so is destroyed first, putting its text handlers back while
    // the filter still holds.
    auto clear = qScopeGuard([&] {
        mt->SetFiltered(false);
        stdZaznamClass.ClearFilterCisRady();
    });
    TfCisRadaSezn f(stdZaznamClass, QApplication::activeWindow());
    f.Priprav(typ, kodPokl, kod, vyber);
    if (before) before(f);
    f.ShowModal();
    // Without a pick kod keeps the caller's value.
    if (!vyber || f.ResID() < 1) return Variant::null();
    const QStringList parts = mt->FieldByName(QStringLiteral("Kod"))->AsString().split(u';');
    // Part 3, counted from 0, is the series' own code: "1;2;3;FV" returns "FV".
    if (parts.size() > 3) kod = parts[3];
    return Variant(f.ResID());
}

Variant TfCisRadaSezn::OpenCisRadaVyber(const TStdZaznamBaseClass &stdZaznamClass, QString &kod, int typ, int kodPokl,
                                        const IntegerArray &poleId)
{
    return Run(stdZaznamClass, kod, typ, kodPokl, true, {}, poleId);
}

void TfCisRadaSezn::OpenCisRada(const TStdZaznamBaseClass &stdZaznamClass, int typ, int kodPokl, const IntegerArray &)
{
    // Left empty, so Priprav looks for no row; outside pick mode Run does not write to it.
    QString kod;
    Run(stdZaznamClass, kod, typ, kodPokl, false);
}
