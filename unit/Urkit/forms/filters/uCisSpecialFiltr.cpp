/*
 * Lets the user pick and maintain the saved filters of one register. VyberKodFiltru prepares a
 * memory table, has OpenCis fill it for the agenda and build the window over it, and after the
 * modal run reads the picked code from the current row. Navigator clicks arrive in ClickEdit,
 * which opens the filter editor, passes the result to zapsat to be written by SQL and then
 * re-reads that row into the table. Deletion takes the inherited path and comes back through
 * AfterDeleteConfirm. The table must therefore stay open for as long as the window exists.
 */
#include "uCisSpecialFiltr.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "CisMemoryTable.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uFiltrClass.h"
#include "uFiltrMX.h"
#include "uUrClass.h"
#include "uUrClassList.h"
#include "uUrEvUtils.h"

#include <QApplication>
#include <QScopeGuard>

namespace {
const QString CisTable = QStringLiteral("Cis");

QString text(const DataSet &ds, const char *name)
{
    return ds.FieldByName(QString::fromLatin1(name))->AsString();
}
} // namespace

// The filter is held by reference and has to outlive the window; the connection data and field
// definitions are members of the window. Init must follow before the window is used.
TfCisSpecialFiltr::TfCisSpecialFiltr(TFiltr &filtr, const TPripojeni &pripojeni, const TZaznamClass *zaznamClass,
                                     const TFieldDefsMXArray &fieldDefs, QWidget *parent)
    : TfCisSpecial(parent), FFiltr(filtr), FZaznamClass(zaznamClass), FFieldDefsMX(fieldDefs)
{
    setObjectName(QStringLiteral("fCisSpecialFiltr"));
    FPripojeni = pripojeni;
}

std::unique_ptr<TfCisSpecialFiltr> TfCisSpecialFiltr::OpenCis(const TTypTabAg &typTabAg, TAdoMD &dataSet,
                                                              bool btnVyber, TFiltr &filtr, const QString &kod,
                                                              QWidget *owner)
{
    // Checked before the table is opened, since the agenda decides which rows it holds.
    if (typTabAg.TypAg == 0) RaiseUnexpected(QStringLiteral("Není nastaven TypTabAg. ") + QStringLiteral("Filtr"));
    OpenDatasetSpecial(dataSet, typTabAg, -1, QString(), true);
    auto f = std::make_unique<TfCisSpecialFiltr>(filtr, filtr.Pripojeni(), UrClassByTypTabAg(typTabAg),
                                                 filtr.FieldDefs(), owner ? owner : QApplication::activeWindow());
    f->Init(typTabAg, QStringLiteral("Filtr"), &dataSet, true, kod);
    f->SetBtnVyber(btnVyber);
    return f;
}

void TfCisSpecialFiltr::Init(const TTypTabAg &typTabAg, const QString &nadpis, DataSet *dataSet, bool vytvoritColumn,
                             const QString &kod)
{
    TfCisSpecial::Init(typTabAg, nadpis, dataSet, vytvoritColumn, kod);
    // Set after the base Init, so that the navigator's clicks end in ClickEdit; the copy option is
    // added to the options already in force.
    SetDBNavigClick([this](QObject *sender, TNavigateBtn button) { ClickEdit(sender, button); });
    SetCisOptions(CisOptions() | coVytvareniKopieZaznamu);
}

TAdoMD &TfCisSpecialFiltr::table() const
{
    auto *md = dynamic_cast<TAdoMD *>(DataSetCis());
    MX_ASSERT_MSG(md != nullptr, QStringLiteral("TfCisSpecialFiltr: no memory table"));
    return *md;
}

// Edit and insert share one path and differ in the id: the current row's for edit, -1 for a new
// row. An empty table has nothing to edit, so the click is ignored.
void TfCisSpecialFiltr::ClickEdit(QObject *, TNavigateBtn button)
{
    TAdoMD &md = table();
    int id = -1;
    QString kod, nazev, pozn, data;
    switch (button) {
    case nbEdit:
        if (md.IsEmpty()) return;
        id = md.FieldByName(QStringLiteral("Id"))->AsInteger();
        kod = text(md, "Kod");
        nazev = text(md, "Nazev");
        pozn = text(md, "Pozn");
        data = text(md, "Data");
        break;
    case nbInsert:
        kod = NextKodMemTable(md, 4, QString(), -1);
        // A copy takes over the content but gets a fresh code, because codes must be unique within
        // the agenda: "Sklad" becomes "Sklad - Kopie".
        if (GetIdSablona() > 0 && !text(md, "Kod").isEmpty()) {
            nazev = text(md, "Nazev") + QStringLiteral(" - ") + QStringLiteral("Kopie");
            pozn = text(md, "Pozn");
            data = text(md, "Data");
        }
        break;
    case nbDelete:
        // The code list's own deletion: question, protection, manager's check.
        SmazatAktualni();
        return;
    default: return;
    }
    TPole1Class pole1;
    pole1.InitFieldDefs(FFieldDefsMX);
    QString data1;
    // Leaving the editor without OK ends here, before anything is written.
    if (!TfFiltrMX::FiltrMX(pole1, FFiltr, kod, nazev, pozn, data, data1, this)) return;
    id = zapsat(id, kod, nazev, pozn, data, data1);
    // The SQL bypassed the memory table, so the written row is read back by its id and then made
    // current. If zapsat raises an error, the table stays as it was.
    md.RefreshRecord(Format(QStringLiteral("Cis.Id=%d"), {id}), nullptr, false, {}, true);
    md.Locate(QStringLiteral("Id"), Variant(id));
}

// Refuses a code used by another row of the agenda, then updates or inserts. When row 7 is saved
// with its own code, Id <> 7 leaves it out of the check; a new row passes -1, so every stored row
// with a non-negative id is compared.
int TfCisSpecialFiltr::zapsat(int id, const QString &kod, const QString &nazev, const QString &pozn,
                              const QString &data, const QString &data1)
{
    TAdoConnectionMX *db = GetConnection(FPripojeni, true);
    const int typAg = FTypTabAg.TypAg;
    // Codes name the filters (default filters, sub-registers): one per agenda.
    const Variant other =
        SelectValue(Format(QStringLiteral("SELECT Id FROM %s WHERE TypAg = %d AND Kod = %s AND Id <> %d"),
                           {CisTable, typAg, QuotedStr(kod), id}),
                    QString(), db);
    if (!other.isClear()) RaiseError(Format(QStringLiteral("Kód \"%s\" již existuje."), {kod}));
    if (id >= 0) {
        ExecSQL(Format(QStringLiteral("UPDATE %s SET Kod = %s, Nazev = %s, Pozn = %s, Data = %s, Data1 = %s WHERE Id = %d"),
                       {CisTable, QuotedStr(kod), QuotedStr(nazev), QuotedStr(pozn), QuotedStr(data), QuotedStr(data1),
                        id}),
                db);
        return id;
    }
    ExecSQL(Format(QStringLiteral("INSERT INTO %s (TypAg, Kod, Nazev, Pozn, Data, Data1, EditMode) VALUES (%d, %s, %s, "
                                  "%s, %s, %s, 0)"),
                   {CisTable, typAg, QuotedStr(kod), QuotedStr(nazev), QuotedStr(pozn), QuotedStr(data),
                    QuotedStr(data1)}),
            db);
    // The insert does not return the new id, so it is looked up by agenda and code, which the
    // check above found unused. -1 means the row was not found.
    return VarToIntDef(SelectValue(Format(QStringLiteral("SELECT Id FROM %s WHERE TypAg = %d AND Kod = %s"),
                                          {CisTable, typAg, QuotedStr(kod)}),
                                   QString(), db),
                       -1);
}

void TfCisSpecialFiltr::AllowDeleteLocked(bool &allowed)
{
    MsgBox(QStringLiteral("Tento záznam nelze smazat."), MB_ICONERROR);
    allowed = true;
}

// The id comes from the current row, so this has to run while the row to be deleted is still in
// the table and current.
void TfCisSpecialFiltr::AfterDeleteConfirm()
{
    ExecSQL(Format(QStringLiteral("DELETE FROM %s WHERE Id = %d"),
                   {CisTable, table().FieldByName(QStringLiteral("Id"))->AsInteger()}),
            GetConnection(FPripojeni, true));
}

// On a cancelled pick, kod keeps the value it came with.
bool TfCisSpecialFiltr::VyberKodFiltru(QString &kod, const TPripojeni &pripojeni, TAdoMD *mdCisSpecial, TFiltr &filtr,
                                       QWidget *owner)
{
    const TTypTabAg agenda = filtr.TypTabAgFiltr();
    std::unique_ptr<TAdoMD> own;
    TAdoMD *md = mdCisSpecial;
    if (!md) {
        own = std::make_unique<TAdoMD>();
        own->SetName(QStringLiteral("mdCisSpecial"));
        PrepareCisTable(*own, agenda.TypAg);
        own->SetADOConnection(GetConnection(pripojeni, true));
        md = own.get();
    }
    // Has to be noted before OpenCis opens the table, otherwise a table the caller passed closed
    // would be left open.
    const bool closed = !md->Active();
    const TZaznamClass *agendaClass = UrClassByTypTabAg(agenda);
    // Runs on every way out, exceptions included. It is declared after own and before window, so
    // the window is destroyed first, then the table is closed and unregistered, and only then is
    // our own table freed.
    const auto closeAgain = qScopeGuard([md, closed, &own, agendaClass] {
        if (closed) md->Close();
        // A table of our own must not stay the agenda class's memory table.
        if (agendaClass && own && agendaClass->GetMemoryTable() == own.get()) agendaClass->UnRegisterMemoryTable();
    });
    std::unique_ptr<TfCisSpecialFiltr> window = OpenCis(agenda, *md, true, filtr, kod, owner);
    if (!filtr.NazevEvidence().isEmpty())
        window->setWindowTitle(Format(QStringLiteral("Filtry pro evidenci \"%s\""), {filtr.NazevEvidence()}));
    if (!kod.isEmpty()) md->Locate(QStringLiteral("Kod"), Variant(kod), loCaseInsensitive);
    window->ShowModal();
    const bool vybrano = window->ResID() >= 0;
    // Read from the current row while the table is still open; the guard may close it on return.
    if (vybrano) kod = text(*md, "Kod");
    window.reset();
    return vybrano;
}

// The temporary filter lives until the modal pick returns, which covers the window's reference to
// it.
bool TfCisSpecialFiltr::VyberKodFiltru(QString &kod, const TPripojeni &pripojeni, TAdoMD *mdCisSpecial,
                                       const TZaznamClass &zaznamClass, QWidget *owner)
{
    TFiltr filtr(pripojeni, zaznamClass.GetFieldDefsMX(), zaznamClass.GetTypTabAgFiltr(), zaznamClass.GetName());
    return VyberKodFiltru(kod, pripojeni, mdCisSpecial, filtr, owner);
}
