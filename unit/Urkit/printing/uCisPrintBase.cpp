/*
 * Shows template rows in a grid and sends each change of them to the database through records of
 * the template class. Init settles the connection, binds the rows, takes the print factory and the
 * default code, and then puts the mark delegates on the columns. From there BtnTiskClick checks
 * the right and Print gives the current row's template field to a new print object; a row posted
 * after designing reaches the database through AfterPost and ZapsatRadek. FVychoziKod is a copy of
 * the default code kept for painting, so a new default has to be read back into it.
 */
#include "uCisPrintBase.h"

#include "AdoMD.h"
#include "AppUtilsMX.h"
#include "CisMemoryTable.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Field.h"
#include "SeznGrid.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uCisZaznam.h"
#include "uPrintUr.h"
#include "uUrClassList.h"
#include "uUrDialogServices.h"

#include <QAction>
#include <QBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QSysInfo>
#include <QToolBar>

namespace {

// Draws the grid's own cell, then a template's mark at its right edge.
class ZnackaDelegate : public QStyledItemDelegate {
public:
    // The grid is the parent and so deletes the delegate. The form and base are merely borrowed
    // and must outlive it.
    ZnackaDelegate(TfCisPrintBase &form, QAbstractItemDelegate *base, QString fieldName, QColor color)
        : QStyledItemDelegate(form.DBGridEh1), m_form(form), m_base(base), m_fieldName(std::move(fieldName)),
          m_color(std::move(color))
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The model row is passed on as the dataset row, so the two must count alike.
        const QString text = m_form.ZnackaRadku(index.row(), m_fieldName);
        if (text.isEmpty()) {
            m_base->paint(painter, option, index);
            return;
        }
        // The cell's own text ends before the mark.
        const int width = option.fontMetrics.horizontalAdvance(text);
        QStyleOptionViewItem own = option;
        // With a right edge at 200 and a mark 50 wide, the cell's own part ends at 144. The mark
        // then covers 145 to 200 and its text starts at 148.
        own.rect.setRight(option.rect.right() - 6 - width);
        m_base->paint(painter, own, index);
        const QRect mark(own.rect.right() + 1, option.rect.top(), option.rect.right() - own.rect.right(),
                         option.rect.height());
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // The base delegate paints no further than the shortened cell, so the strip under the mark
        // has to be filled here. A row colour set by the grid continues under the mark; an invalid
        // one means the palette's base colour.
        const QColor background = m_form.DBGridEh1->GetCellLook(index.row(), index.column()).Background;
        painter->save();
        painter->fillRect(mark, selected ? option.palette.highlight() : QBrush(background.isValid() ? background
                                                                                                   : option.palette.base().color()));
        // On the selection the mark keeps its colour family but stays readable.
        painter->setPen(selected ? m_color.lighter(180) : m_color);
        painter->drawText(mark.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_base->sizeHint(option, index);
    }
    // A column delegate replaces the grid's own for the whole column, so editing is forwarded as
    // well. Without this the two marked columns would get Qt's standard editors.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return m_base->createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override { m_base->setEditorData(editor, index); }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_base->setModelData(editor, model, index);
    }

private:
    TfCisPrintBase &m_form;
    QAbstractItemDelegate *m_base;
    QString m_fieldName;
    QColor m_color;
};

// Code of the current row, or an empty text when the rows have no such field.
QString kodRadku(const DataSet &ds)
{
    const Field *f = ds.FindField(QStringLiteral("Kod"));
    return f ? f->AsString() : QString();
}

} // namespace

// Walks the registry in its order and returns the first class whose kind matches, so two classes
// of the same kind would resolve to the earlier one.
const TCisZaznamClass *CisSablonyClass(int typAg)
{
    const TUrClassList *registry = UrClassList();
    if (!registry) return nullptr;
    for (const TZaznamClass *cls : *registry) {
        // This test is what makes the static_cast below valid.
        if (!cls->InheritsFrom(TCisZaznamClass::Instance())) continue;
        const auto *cis = static_cast<const TCisZaznamClass *>(cls);
        try {
            if (cis->GetTyp() == typAg) return cis;
        } catch (const Exception &) {
            // A code list whose kind comes from a memory table not made yet.
        }
    }
    return nullptr;
}

TfCisPrintBase::TfCisPrintBase(QWidget *parent) : TfCis(parent)
{
    setObjectName(QStringLiteral("fCisPrint"));
    FCisOptions |= TCisOptions(coVytvareniKopieZaznamu) | coNotTiskCis;

    BtnVychoziTisk = ToolBar1->addAction(QStringLiteral("Nastavit výchozí"));
    BtnVychoziTisk->setObjectName(QStringLiteral("BtnVychoziTisk"));
    BtnVychoziTisk->setVisible(false);
    connect(BtnVychoziTisk, &QAction::triggered, this, Guarded([this] { BtnVychoziTiskClick(); }));

    panelBtnTisk = new QWidget(this);
    panelBtnTisk->setObjectName(QStringLiteral("panelBtnTisk"));
    auto *row = new QHBoxLayout(panelBtnTisk);
    row->setContentsMargins(0, 0, 0, 0);
    btnTisk = new QPushButton(QStringLiteral("Tisk"), panelBtnTisk);
    btnTisk->setObjectName(QStringLiteral("btnTisk"));
    btnVyberTisk = new QPushButton(QStringLiteral("Výběr"), panelBtnTisk);
    btnVyberTisk->setObjectName(QStringLiteral("btnVyberTisk"));
    btnVyberTisk->hide();
    btnZavritTisk = new QPushButton(QStringLiteral("Zavřít"), panelBtnTisk);
    btnZavritTisk->setObjectName(QStringLiteral("btnZavritTisk"));
    row->addWidget(btnTisk);
    row->addWidget(btnVyberTisk);
    row->addWidget(btnZavritTisk);
    connect(btnTisk, &QPushButton::clicked, this, Guarded([this] { BtnTiskClick(); }));
    connect(btnVyberTisk, &QPushButton::clicked, this, Guarded([this] { BtnOKClick(); }));
    connect(btnZavritTisk, &QPushButton::clicked, this, Guarded([this] { BtnZavritVyberClick(); }));
    // Beside the code list's own button panels, at the right edge.
    for (int i = 0; i < layout()->count(); ++i)
        if (auto *bottom = qobject_cast<QBoxLayout *>(layout()->itemAt(i)->layout());
            bottom && bottom->indexOf(PanelVyber) >= 0)
            bottom->addWidget(panelBtnTisk);
    // Stays hidden until Init shows it in place of PanelVyber.
    panelBtnTisk->hide();
}

TfCisPrintBase::~TfCisPrintBase()
{
    // The grid lets go of the rows before they are closed.
    DSCis->SetDataSet(nullptr);
    if (FCisSpecial) FCisSpecial->Close();
}

// Builds the table on the first call and returns the same one afterwards; the window owns it,
// callers just borrow the pointer.
DataSet *TfCisPrintBase::GetCisSpecial()
{
    if (FCisSpecial) return FCisSpecial.get();
    const TCisZaznamClass &cls = GetCisSablonyClass();
    auto table = std::make_unique<TAdoMD>();
    table->SetName(QStringLiteral("mdCisPrint"));
    PrepareCisTable(*table, cls.GetTyp());
    // Has to be defined before Open. It is true for a row whose PoznText holds any text and false
    // for an empty one.
    table->AddField(QStringLiteral("_MaPoznText"), ftBoolean, 0, fkCalculated);
    table->OnCalcFields = [](DataSet &ds) {
        ds.FieldByName(QStringLiteral("_MaPoznText"))
            ->SetValue(Variant(!ds.FieldByName(QStringLiteral("PoznText"))->AsString().isEmpty()));
    };
    // This can run before Init has filled in a connection, so one without a server gives way to
    // the class's default.
    table->SetADOConnection(cls.PrefDb(Pripojeni().dbServer ? Pripojeni() : cls.DefaultPripojeni()));
    // The rows are the window's own: what changes in them goes to the table
    // through the class's records (checks, change log, notices).
    table->AfterPost = [this](DataSet &ds) { ZapsatRadek(ds); };
    // Hooked before the delete because smazatRadek reads the Id from the row, which must still be
    // there.
    table->BeforeDelete = [this](DataSet &ds) { smazatRadek(ds); };
    table->Open();
    // Kept only after Open has succeeded; if Open raises, FCisSpecial stays null and the next call
    // starts again.
    FCisSpecial = std::move(table);
    return FCisSpecial.get();
}

// Loads the stored record by the row's Id, lays the row's values over it and posts it. Columns the
// row does not carry therefore keep their stored values. A row must already have a positive Id;
// this method does not create records.
void TfCisPrintBase::ZapsatRadek(DataSet &ds)
{
    const TCisZaznamClass &cls = GetCisSablonyClass();
    const int id = VarToIntDef(ds.FieldByName(QStringLiteral("Id"))->Value(), -1);
    MX_ASSERT_MSG(id > 0, QStringLiteral("ZapsatRadek: a template row without id"));
    const std::unique_ptr<TZaznamBase> zaznam = cls.Create(FPripojeni);
    zaznam->Load(id);
    for (const TFieldDefMX &d : zaznam->FieldDefs()) {
        // The id identifies the loaded record and must not be overwritten. Definitions without a
        // database column, or flagged IsVP, are left as loaded.
        if (!d.ExistsInDB || d.IsVP || d.Index == UrIdIndex) continue;
        if (const Field *f = ds.FindField(d.FieldName)) zaznam->SetVariant(d.FieldName, f->Value());
    }
    zaznam->Post();
}

void TfCisPrintBase::smazatRadek(DataSet &ds)
{
    const int id = VarToIntDef(ds.FieldByName(QStringLiteral("Id"))->Value(), -1);
    // A row without a positive Id has no stored record to remove.
    if (id <= 0) return;
    const std::unique_ptr<TZaznamBase> zaznam = GetCisSablonyClass().Create(FPripojeni);
    zaznam->Load(id);
    zaznam->Delete(false, tsdSmazat, 0, false);
}

void TfCisPrintBase::Init(const TTypTabAg &typTabAg, const QString &nadpis, DataSet *dataSet, bool vytvoritColumn,
                          const QString &kod)
{
    // Must come first: GetCisSpecial below opens its table over the connection.
    if (FPripojeni.dbServer == nullptr) FPripojeni = GetCisSablonyClass().DefaultPripojeni();
    if (!dataSet) dataSet = GetCisSpecial();
    SetBtnVyber(true);
    FCisOptions |= coSouborAktZaznam;
    TfCis::Init(typTabAg, nadpis, dataSet, vytvoritColumn, kod);
    // For list templates there is no record class and the factory stays empty; the Print of this
    // class would then assert, so such a descendant needs its own.
    if (GetCisZaznamClass()) FPrintUrClass = GetPrintUrClass();
    // The window stays in picking mode, but its buttons are replaced by panelBtnTisk, whose own
    // buttons call BtnOKClick and BtnZavritVyberClick.
    PanelVyber->hide();
    panelBtnTisk->show();
    FVychoziKod = GetDefaultKod();
    // Comes last because it looks up columns, which must exist by now.
    installMarks();
}

void TfCisPrintBase::InitSablony(const QString &nadpis, const QString &kod)
{
    Init(GetCisSablonyClass().GetTypTabAg(), nadpis, nullptr, true, kod);
}

void TfCisPrintBase::installMarks()
{
    // Taken once, before the loop, so that both mark delegates wrap the grid's general delegate
    // and not each other. A column missing from the grid simply gets no mark.
    QAbstractItemDelegate *base = DBGridEh1->itemDelegate();
    const struct {
        const char *field;
        QColor color;
    } marks[] = {{"Nazev", Qt::blue}, {"Kod", Qt::red}};
    for (const auto &m : marks) {
        const int col = DBGridEh1->FindColumn(QString::fromLatin1(m.field));
        if (col >= 0)
            DBGridEh1->setItemDelegateForColumn(col, new ZnackaDelegate(*this, base, QString::fromLatin1(m.field), m.color));
    }
}

// Works both ways: a set without the flag brings "Tisk" back and hides the pick and default
// buttons.
void TfCisPrintBase::SetNasCisPrint(TNasCisPrintSet value)
{
    const bool vyber = value.testFlag(tncpBtnTiskNotVisible);
    btnTisk->setVisible(!vyber);
    btnVyberTisk->setVisible(vyber);
    BtnVychoziTisk->setVisible(vyber);
    RefreshNavigator();
}

// The returned factory captures the class and not the window. A record class without ITiskZaznamu
// is therefore reported when the factory is called, not here.
TPrintUrClass TfCisPrintBase::GetPrintUrClass() const
{
    const TZaznamClass *cls = GetCisZaznamClass();
    if (!cls) return {};
    return [cls]() -> std::unique_ptr<TPrintUr> {
        // Created just to reach the interface. It is destroyed when the factory returns, so the
        // print object must not keep a reference to it.
        const std::unique_ptr<TZaznamBase> zaznam = cls->Create(cls->DefaultPripojeni());
        const auto *tisk = dynamic_cast<const ITiskZaznamu *>(zaznam.get());
        if (!tisk) AssertionFailed("Supports(ITiskZaznamu)", __FILE__, __LINE__, cls->ClassName());
        // A template previewed from the list shows a new record.
        return tisk->CreatePrintZaznamu(-1);
    };
}

Field *TfCisPrintBase::DataField() const
{
    DataSet *ds = DataSetCis();
    return ds ? ds->FieldByName(QStringLiteral("Data")) : nullptr;
}

void TfCisPrintBase::Print(Field *field, bool design, bool bezDotazuUlozeni)
{
    MX_ASSERT_MSG(bool(FPrintUrClass), QStringLiteral("TfCisPrintBase.Print: no print class"));
    const std::unique_ptr<TPrintUr> print = FPrintUrClass();
    print->SetFieldUloziste(field);
    // Set before BeforePrint, so a descendant sees the print object with its template and settings
    // already in place.
    if (const Field *data1 = DataSetCis()->FindField(QStringLiteral("Data1"))) print->SetData1(data1->AsString());
    BeforePrint(*print);
    if (!design) {
        print->ShowReport(ttNahled, true);
        return;
    }
    // With bezDotazuUlozeni the row is left as the designer left it and posting is up to the
    // caller. Otherwise a row still being edited is posted, which also writes it to the database
    // when the rows come from GetCisSpecial.
    if (print->DesignReport(bezDotazuUlozeni) && !bezDotazuUlozeni) {
        DataSet *ds = field->GetDataSet();
        if (ds->State() == dsEdit || ds->State() == dsInsert) ds->Post();
    }
}

void TfCisPrintBase::BtnTiskClick()
{
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty()) return;
    // Checked before Print, so a refusal, which raises, stops the designer as well as the preview.
    OveritPristupSablony(kodRadku(*ds), FKodCisPristupy);
    // The designer needs both conditions; Shift without the administrator switch gives the
    // ordinary preview.
    Print(DataField(), IsAdminParam() && IsShiftDown(), false);
}

QString TfCisPrintBase::GetDefaultKod() const
{
    const TZaznamClass *cls = GetCisZaznamClass();
    if (!cls) return {};
    // Nothing is loaded into this record; it just gives access to the interface. A class without
    // it means no default, not an error.
    const std::unique_ptr<TZaznamBase> zaznam = cls->Create(cls->DefaultPripojeni());
    const auto *vychozi = dynamic_cast<const IVychoziSablonaZaznamu *>(zaznam.get());
    return vychozi ? vychozi->GetVychoziKodSablony() : QString();
}

void TfCisPrintBase::SetDefaultKod(const QString &kod)
{
    const TZaznamClass *cls = GetCisZaznamClass();
    MX_ASSERT_MSG(cls != nullptr, QStringLiteral("SetDefaultKod: no record class"));
    const std::unique_ptr<TZaznamBase> zaznam = cls->Create(cls->DefaultPripojeni());
    auto *vychozi = dynamic_cast<IVychoziSablonaZaznamu *>(zaznam.get());
    if (!vychozi) AssertionFailed("Supports(IVychoziSablonaZaznamu)", __FILE__, __LINE__, cls->ClassName());
    vychozi->SetVychoziKodSablony(kod);
}

void TfCisPrintBase::BtnVychoziTiskClick()
{
    DataSet *ds = DataSetCis();
    if (!ds || ds->IsEmpty()) {
        MsgBox(QStringLiteral("Není žádný záznam"), MB_ICONINFORMATION);
        return;
    }
    const QString nazev = ds->FieldByName(QStringLiteral("Nazev"))->AsString();
    if (!DotazNastavitVychoziSablonu(nazev, QSysInfo::machineHostName())) return;
    SetDefaultKod(kodRadku(*ds));
    // Read back from the class, so the marks show what was really stored. The rows themselves did
    // not change and a repaint is enough.
    FVychoziKod = GetDefaultKod();
    DBGridEh1->viewport()->update();
}

// Reads the value by row number instead of moving the current record, since it is called while the
// grid paints. A row outside the dataset gets no mark.
QString TfCisPrintBase::ZnackaRadku(int row, const QString &fieldName) const
{
    DataSet *ds = DataSetCis();
    const Field *kod = ds ? ds->FindField(QStringLiteral("Kod")) : nullptr;
    if (!kod || row < 0 || row >= ds->RecordCount()) return {};
    const bool sloupecKod = fieldName.compare(QStringLiteral("Kod"), Qt::CaseInsensitive) == 0;
    // The default code is withheld for the "Kod" column, leaving the default mark to "Nazev".
    return ZnackaSablony(VarToStr(ds->RowValue(row, kod)), sloupecKod ? QString() : FVychoziKod, sloupecKod);
}

bool TfCisPrintBase::SystemovaSablona() const
{
    DataSet *ds = DataSetCis();
    return ds && !ds->IsEmpty() && TCisZaznamClass::SystemovyKod(kodRadku(*ds));
}

// The answer depends on the current row, so it has to be asked again after a move to another one.
bool TfCisPrintBase::AllowEdit() const
{
    return TfCis::AllowEdit() && !SystemovaSablona();
}

bool TfCisPrintBase::AllowDelete() const
{
    return TfCis::AllowDelete() && !SystemovaSablona();
}

void TfCisPrintBase::AllowEditLocked(int &kind)
{
    if (!SystemovaSablona()) {
        TfCis::AllowEditLocked(kind);
        return;
    }
    switch (DotazZmenaSystemoveSablony(windowTitle())) {
    case TZmenaSystemoveSablony::VytvoritKopii: kind = 1; break;
    case TZmenaSystemoveSablony::ZadatHeslo: kind = 2; break;
    // Cancelling ends the edit through Abort, with kind left as it came.
    case TZmenaSystemoveSablony::Zrusit: Abort();
    }
}

void TfCisPrintBase::AllowDeleteLocked(bool &allowed)
{
    if (!SystemovaSablona()) {
        TfCis::AllowDeleteLocked(allowed);
        return;
    }
    // True means that the user chose to enter the password; the password itself is not checked
    // here.
    allowed = DotazSmazaniSystemoveSablony(windowTitle());
}
