/*
 * Holds the documents related to a record and shows them in a grid from which each can be opened.
 * An item is identified by its record type and id; THistorieDokladu collects items, removes
 * repeats and sorts them. ZobrazDoklady copies the items into a memory table through
 * PridejZaznamMd, and btnOtevritClick goes the other way, from the type number in the row to the
 * class and on to its registered editor. Editors must therefore be registered before the window
 * can open anything.
 */
#include "uHistorieDokladu.h"

#include "AppUtilsMX.h"
#include "ApplicationMX.h"
#include "DBGrid.h"
#include "Field.h"
#include "GridColumn.h"
#include "GridColumnsFromFieldDefs.h"
#include "dbUtilsMX.h"
#include "SignalGuard.h"
#include "uDBGridMX.h"
#include "uUrClassList.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A static inside the function is built on first use, so an editor can be registered during
// start-up whatever the order of initialisation. Entries are keyed by the address of the class
// object, which must outlive them.
std::vector<std::pair<const TZaznamClass *, TFormUrEditOpener>> &openers()
{
    static std::vector<std::pair<const TZaznamClass *, TFormUrEditOpener>> list;
    return list;
}
} // namespace

// Fields the dataset lacks are passed over: the id then stays -1 and the number empty. A class may
// also have no number field at all.
TZaznamHistorieDokladu::TZaznamHistorieDokladu(const TZaznamClass &cls, const DataSet &dataSet)
{
    FTypTabAg = cls.GetTypTabAg();
    if (const Field *id = dataSet.FindField(QStringLiteral("Id"))) FId = id->AsInteger();
    const QString number = cls.GetFieldNumber(false);
    if (const Field *f = number.isEmpty() ? nullptr : dataSet.FindField(number)) FcDokl = f->AsString();
}

std::unique_ptr<TZaznamHistorieDokladu> TZaznamHistorieDokladu::CreateMaster(const TZaznamBase &zaznam)
{
    // Uses new because the default constructor is protected, out of reach of std::make_unique.
    std::unique_ptr<TZaznamHistorieDokladu> item(new TZaznamHistorieDokladu);
    item->FTypTabAg = zaznam.Class().GetTypTabAg();
    item->FId = zaznam.Id();
    const QString number = zaznam.Class().GetFieldNumber(false);
    if (!number.isEmpty()) item->FcDokl = VarToStr(zaznam.GetVariant(number));
    return item;
}

void TZaznamHistorieDokladu::PridejZaznamMd(MemTable &md) const
{
    md.Append();
    // The type is stored as a number so that btnOtevritClick can turn it back with IntToTypTabAg.
    md.FieldByName(QStringLiteral("TypTabAg"))->SetAsInteger(TypTabAgToInt(FTypTabAg));
    md.FieldByName(QStringLiteral("Id"))->SetAsInteger(FId);
    // The document name stays empty when there is no class list or the type has no class in it;
    // the row is added all the same.
    if (const TZaznamClass *cls = UrClassList() ? UrClassByTypTabAg(FTypTabAg) : nullptr)
        md.FieldByName(QStringLiteral("_NazevDokl"))->SetAsString(cls->GetName());
    md.FieldByName(QStringLiteral("cDokl"))->SetAsString(FcDokl);
    md.Post();
}

// The document number plays no part: type and id alone decide, so the same record read in two ways
// counts as one.
bool TZaznamHistorieDokladu::IsEqual(const TZaznamHistorieDokladu &item) const
{
    return FTypTabAg.Apl == item.FTypTabAg.Apl && FTypTabAg.TypTab == item.FTypTabAg.TypTab &&
           FTypTabAg.TypAg == item.FTypTabAg.TypAg && FId == item.FId;
}

int THistorieDokladu::FindDoklad(const TZaznamHistorieDokladu &item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->IsEqual(item)) return int(i);
    return -1;
}

// Runs backwards from the end in the inner loop, so an erased item does not shift those still to
// be compared. From A, B, A, A the last two go and A, B remain, in their first order.
void THistorieDokladu::OdstranDuplicity()
{
    for (size_t i = 0; i < FItems.size(); ++i)
        for (size_t j = FItems.size(); j-- > i + 1;)
            if (FItems[j]->IsEqual(*FItems[i])) FItems.erase(FItems.begin() + std::ptrdiff_t(j));
}

// The basic Compare returns 0 for any pair, so the order changes only where a derived item type
// brings its own.
void THistorieDokladu::Sort()
{
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto &a, const auto &b) { return a->Compare(*b) < 0; });
}

// One editor per class: a second registration replaces the first.
void RegisterFormUrEditOpener(const TZaznamClass &cls, TFormUrEditOpener opener)
{
    auto &list = openers();
    for (auto &entry : list)
        if (entry.first == &cls) {
            entry.second = std::move(opener);
            return;
        }
    list.emplace_back(&cls, std::move(opener));
}

// Looks through the whole list for one class before going to its parent, so the nearest class wins
// regardless of the order of registration.
TFormUrEditOpener FindFormUrEditOpener(const TZaznamClass &cls)
{
    for (const TZaznamClass *c = &cls; c; c = c->Parent())
        for (const auto &entry : openers())
            if (entry.first == c) return entry.second;
    return {};
}

void ClearFormUrEditOpeners()
{
    openers().clear();
}

// Only declares the basic columns; the table is opened in Fill, since items may still add columns
// of their own.
TfHistorieDokladu::TfHistorieDokladu(QWidget *parent) : TFormMX(parent)
{
    setObjectName(QStringLiteral("fHistorieDokladu"));
    setWindowTitle(QStringLiteral("Historie dokladů"));
    resize(520, 360);
    mdDoklady.AddField(QStringLiteral("TypTabAg"), ftInteger);
    mdDoklady.AddField(QStringLiteral("_NazevDokl"), ftWideString, 100)->SetDisplayLabel(QStringLiteral("Doklad"));
    mdDoklady.AddField(QStringLiteral("cDokl"), ftWideString, 50)->SetDisplayLabel(QStringLiteral("Číslo"));
    mdDoklady.AddField(QStringLiteral("Id"), ftInteger);

    auto *layout = new QVBoxLayout(this);
    Grid = new TDBGridMX(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->SetDataSource(&dsDoklady);
    layout->addWidget(Grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOtevrit = new QPushButton(QStringLiteral("Otevřít"), this);
    btnOtevrit->setObjectName(QStringLiteral("btnOtevrit"));
    btnZavrit = new QPushButton(QStringLiteral("Zavřít"), this);
    btnZavrit->setObjectName(QStringLiteral("BtnZavrit"));
    buttons->addWidget(btnOtevrit);
    buttons->addWidget(btnZavrit);
    layout->addLayout(buttons);
    connect(btnOtevrit, &QPushButton::clicked, this, Guarded([this] { btnOtevritClick(); }));
    connect(Grid, &QAbstractItemView::doubleClicked, this, Guarded([this] { btnOtevritClick(); }));
    connect(btnZavrit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfHistorieDokladu::Fill(const THistorieDokladu &doklady)
{
    // The first item speaks for all: its extra columns are used for the whole list. They have to
    // be in the table before CreateDataSet opens it.
    const TFieldDefsMXArray extra = doklady.Count() > 0 ? doklady.Item(0).GetFieldDefsMX() : TFieldDefsMXArray{};
    if (!extra.empty()) CreateMissingFields(extra, mdDoklady, {}, nullptr);
    mdDoklady.CreateDataSet();
    // The type and the id get no grid column here, yet stay in the table for opening the document.
    for (const char *name : {"_NazevDokl", "cDokl"}) {
        GridColumn *c = Grid->AddColumn();
        c->SetFieldName(QString::fromLatin1(name));
        c->SetWidth(name[0] == '_' ? 220 : 140);
    }
    int added = 0;
    if (!extra.empty()) AddGridColumnsFromFieldDefs(Grid, {}, extra, added, nullptr, 0);
    for (int i = 0; i < doklady.Count(); ++i) doklady.Item(i).PridejZaznamMd(mdDoklady);
    // Appending leaves the table on the last row; the window should start on the first.
    mdDoklady.First();
}

// An empty table, a type without a class and a class without an editor all end quietly, with
// nothing opened.
void TfHistorieDokladu::btnOtevritClick()
{
    if (mdDoklady.IsEmpty()) return;
    const TTypTabAg typ = IntToTypTabAg(mdDoklady.FieldByName(QStringLiteral("TypTabAg"))->AsInteger());
    const TZaznamClass *cls = UrClassList() ? UrClassByTypTabAg(typ) : nullptr;
    if (!cls) return;
    if (const TFormUrEditOpener open = FindFormUrEditOpener(*cls))
        open(mdDoklady.FieldByName(QStringLiteral("Id"))->AsInteger(), Pripojeni);
}

void TfHistorieDokladu::ZobrazDoklady(const THistorieDokladu &doklady, const TPripojeni &pripojeni)
{
    if (doklady.Count() == 0) {
        MsgBox(QStringLiteral("Nejsou žádné doklady k zobrazení."), MB_ICONINFORMATION);
        return;
    }
    TfHistorieDokladu form;
    // The connection must be set before the window runs, as it is handed to the editor on opening.
    form.Pripojeni = pripojeni;
    form.Fill(doklady);
    form.ShowModal();
}
