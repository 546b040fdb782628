/*
 * Shows the saved filters of one register, kept as rows of the table Cis under the register's
 * TypAg. Nacist copies those rows into the memory table md1 and the buttons start from its current
 * row. New, copied and edited filters all pass through upravit, which opens the filter editor,
 * checks the code and writes the row. After a write or a deletion the list is read again, so md1
 * follows the database. VyberKodFiltru runs the window and hands back the code of the current row.
 */
#include "uCisSpecialFiltr.h"

#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCis.h"
#include "uFiltrClass.h"
#include "uFiltrMX.h"
#include "uUrClass.h"
#include "uUrEvUtils.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
const QString CisTable = QStringLiteral("Cis");
}

TfCisSpecialFiltr::TfCisSpecialFiltr(QWidget *owner, TFiltr &filtr) : TfInputDBGrid(owner), FFiltr(filtr)
{
    setObjectName(QStringLiteral("fCisSpecialFiltr"));
    setWindowTitle(QStringLiteral("Filtr"));
    // The order of these six fields has to match the column list of the SELECT in Nacist, which
    // fills the rows by position. The id, data and editmode fields have no caption; they are
    // carried along for the button actions.
    AddField(QStringLiteral("id"), QString(), 0, false, 0, ftInteger);
    AddField(QStringLiteral("kod"), QStringLiteral("Kód"), 8, true, 15, ftWideString);
    AddField(QStringLiteral("nazev"), QStringLiteral("Název"), 30, true, 50, ftWideString);
    AddField(QStringLiteral("pozn"), QStringLiteral("Poznámka"), 30, true, 100, ftWideString);
    AddField(QStringLiteral("data"), QString(), 0, false, 0, ftWideMemo);
    AddField(QStringLiteral("editmode"), QString(), 0, false, 0, ftInteger);
    md1.CreateDataSet();
    auto *buttons = static_cast<QHBoxLayout *>(Panel1->layout());
    btnNovy = new QPushButton(QStringLiteral("Nový"), Panel1);
    btnKopie = new QPushButton(QStringLiteral("Kopie"), Panel1);
    btnOpravit = new QPushButton(QStringLiteral("Opravit"), Panel1);
    btnSmazat = new QPushButton(QStringLiteral("Smazat"), Panel1);
    int at = 0;
    for (QPushButton *b : {btnNovy, btnKopie, btnOpravit, btnSmazat}) buttons->insertWidget(at++, b);
    btnOK->setText(QStringLiteral("Vybrat"));
    BitBtn1->setText(QStringLiteral("Zavřít"));
    // Qt does not support exceptions leaving a slot, so each button handler is wrapped and an
    // error raised in it, such as the one for a duplicate code, ends in HandleBoundaryException.
    const auto guarded = [this](auto f) {
        return [f] {
            try {
                f();
            } catch (...) {
                HandleBoundaryException(std::current_exception());
            }
        };
    };
    connect(btnNovy, &QPushButton::clicked, this, guarded([this] { Novy(false); }));
    connect(btnKopie, &QPushButton::clicked, this, guarded([this] { Novy(true); }));
    connect(btnOpravit, &QPushButton::clicked, this, guarded([this] { Opravit(); }));
    connect(btnSmazat, &QPushButton::clicked, this, guarded([this] { Smazat(); }));
    resize(620, 360);
}

void TfCisSpecialFiltr::Nacist(const QString &kod)
{
    const auto q = UrOpenQuery(GetConnection(FFiltr.Pripojeni(), true),
                               Format(QStringLiteral("SELECT Id, Kod, Nazev, Pozn, Data, EditMode FROM %s WHERE TypAg = "
                                                     "%d ORDER BY Kod"),
                                      {CisTable, FFiltr.TypTabAgFiltr().TypAg}));
    md1.DisableControls();
    md1.EmptyTable();
    for (; !q->Eof(); q->Next()) {
        std::vector<Variant> values;
        for (int i = 0; i < 6; ++i) values.push_back(q->GetFields()[i]->Value());
        md1.AppendRecord(values);
    }
    md1.First();
    // Without a code the first row stays current, as after a deletion.
    if (!kod.isEmpty()) md1.Locate(QStringLiteral("kod"), kod, loCaseInsensitive);
    md1.EnableControls();
}

// The texts come by value, so the editor works on copies and a cancelled edit changes neither md1
// nor the table. A negative id means a new row.
bool TfCisSpecialFiltr::upravit(int id, QString kod, QString nazev, QString pozn, QString data)
{
    TPole1Class pole1;
    pole1.InitFieldDefs(FFiltr.FieldDefs());
    QString where;
    if (!TfFiltrMX::FiltrMX(pole1, FFiltr, kod, nazev, pozn, data, where, this)) return false;
    TAdoConnectionMX *db = GetConnection(FFiltr.Pripojeni(), true);
    const int typAg = FFiltr.TypTabAgFiltr().TypAg;
    // The code must be unique within the agenda, and it is tested after the editor closes because
    // it can be changed there. The row being edited is left out by its Id, so saving it under its
    // old code passes; a new row comes with id -1 and is compared with the existing ones.
    const Variant other = SelectValue(Format(QStringLiteral("SELECT Id FROM %s WHERE TypAg = %d AND Kod = %s AND Id <> %d"),
                                             {CisTable, typAg, QuotedStr(kod), id}),
                                      QString(), db);
    if (!other.isClear()) RaiseError(Format(QStringLiteral("Kód \"%s\" již existuje."), {kod}));
    if (id < 0)
        ExecSQL(Format(QStringLiteral("INSERT INTO %s (TypAg, Kod, Nazev, Pozn, Data, Data1, EditMode) VALUES (%d, %s, "
                                      "%s, %s, %s, %s, 0)"),
                       {CisTable, typAg, QuotedStr(kod), QuotedStr(nazev), QuotedStr(pozn), QuotedStr(data),
                        QuotedStr(where)}),
                db);
    else
        ExecSQL(Format(QStringLiteral("UPDATE %s SET Kod = %s, Nazev = %s, Pozn = %s, Data = %s, Data1 = %s WHERE Id = %d"),
                       {CisTable, QuotedStr(kod), QuotedStr(nazev), QuotedStr(pozn), QuotedStr(data), QuotedStr(where),
                        id}),
                db);
    Nacist(kod);
    return true;
}

void TfCisSpecialFiltr::Novy(bool kopie)
{
    const QString kod = NextKodMemTable(md1, 4, QString(), -1);
    // A copy needs a current row with a code; otherwise the call goes on to an empty new filter.
    // The copy gets the freshly generated code and a suffixed name: Praha becomes Praha - Kopie.
    if (kopie && !md1.IsEmpty() && !md1.FieldByName(QStringLiteral("kod"))->AsString().isEmpty()) {
        upravit(-1, kod, md1.FieldByName(QStringLiteral("nazev"))->AsString() + QStringLiteral(" - ") +
                             QStringLiteral("Kopie"),
                md1.FieldByName(QStringLiteral("pozn"))->AsString(), md1.FieldByName(QStringLiteral("data"))->AsString());
        return;
    }
    upravit(-1, kod, QString(), QString(), QString());
}

void TfCisSpecialFiltr::Opravit()
{
    if (md1.IsEmpty()) RaiseError(QStringLiteral("Není vybrán žádný záznam!"));
    upravit(md1.FieldByName(QStringLiteral("id"))->AsInteger(), md1.FieldByName(QStringLiteral("kod"))->AsString(),
            md1.FieldByName(QStringLiteral("nazev"))->AsString(), md1.FieldByName(QStringLiteral("pozn"))->AsString(),
            md1.FieldByName(QStringLiteral("data"))->AsString());
}

void TfCisSpecialFiltr::Smazat()
{
    if (md1.IsEmpty()) RaiseError(QStringLiteral("Není vybrán žádný záznam!"));
    // A protected filter goes only after the manager's access check.
    if (md1.FieldByName(QStringLiteral("editmode"))->AsInteger() > 0) {
        MsgBox(QStringLiteral("Tento záznam nelze smazat."), MB_ICONERROR);
        TfCis::MngrPristup();
    } else {
        const QString nazev = md1.FieldByName(QStringLiteral("nazev"))->AsString();
        if (MsgBox(Format(QStringLiteral("Smazat filtr \"%s\"?"), {nazev}), MB_ICONQUESTION + MB_YESNO) != IDYES)
            return;
    }
    ExecSQL(Format(QStringLiteral("DELETE FROM %s WHERE Id = %d"),
                   {CisTable, md1.FieldByName(QStringLiteral("id"))->AsInteger()}),
            GetConnection(FFiltr.Pripojeni(), true));
    Nacist();
}

bool TfCisSpecialFiltr::VyberKodFiltru(QString &kod, TFiltr &filtr, QWidget *owner)
{
    // TypAg is what ties the rows to a register, so zero is refused before the window is built.
    if (filtr.TypTabAgFiltr().TypAg == 0) RaiseUnexpected(QStringLiteral("Není nastaven TypTabAg. ") + QStringLiteral("Filtr"));
    TfCisSpecialFiltr window(owner, filtr);
    if (!filtr.NazevEvidence().isEmpty())
        window.setWindowTitle(Format(QStringLiteral("Filtry pro evidenci \"%s\""), {filtr.NazevEvidence()}));
    window.Nacist(kod);
    // The code is written only on success; after cancelling, or with an empty list, the caller's
    // value stays untouched.
    if (!window.Execute() || window.md1.IsEmpty()) return false;
    kod = window.md1.FieldByName(QStringLiteral("kod"))->AsString();
    return true;
}

bool TfCisSpecialFiltr::VyberKodFiltru(QString &kod, const TPripojeni &pripojeni, const TZaznamClass &zaznamClass,
                                       QWidget *owner)
{
    // The window keeps only a reference to the filter, and this local one lives until the call
    // returns.
    TFiltr filtr(pripojeni, zaznamClass.GetFieldDefsMX(), zaznamClass.GetTypTabAgFiltr(), zaznamClass.GetName());
    return VyberKodFiltru(kod, filtr, owner);
}
