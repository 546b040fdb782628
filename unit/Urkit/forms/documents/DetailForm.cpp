/*
 * Shows a detail card for the current row of a list. Init loads the card form into the panel and,
 * for database cards, creates the loader thread object, has the descendant prepare its table and
 * builds the query text once. Refresh then asks for a master id, and the rows arrive either from
 * the thread through LoadRows or from a query on the list's connection through LoadDirect. Both
 * paths end in fillTable, which rewrites the panel table that the card's data source shows. The
 * panel, the connection and the thread mode therefore have to be set before Init, and Init has to
 * run before Refresh.
 */
#include "DetailForm.h"

#include "AdoDbMX.h"
#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "ChildControls.h"
#include "DatasetThread.h"
#include "DetailCardLoader.h"
#include "Field.h"
#include "Format.h"
#include "GridColumnsFromFieldDefs.h"
#include "IniFile.h"
#include "LogMX.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "AppUtilsMX.h"
#include "Colors.h"
#include "dbUtilsMX.h"
#include "uDBGridMX.h"
#include "uTabSpolUr.h"
#include "uUrClass.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>

namespace {
QColor inactiveTextColor()
{
    // Without the shared table object the colour falls back to a mid grey; its three channels are
    // equal, so their order does not matter.
    return TColorToQColor(TabSpolUr() ? TabSpolUr()->ColorNeaktivniText() : TColor(0x808080));
}
} // namespace

// --- TDetailForm ---

TDetailForm::TDetailForm(const QString &fileNameDfm) : FFileNameDfm(fileNameDfm) {}

// Defined here because the header only declares QWidget, and freeing FForm needs the complete
// type.
TDetailForm::~TDetailForm() = default;

void TDetailForm::SetPanelDetail(QWidget *panel, QLabel *heading)
{
    // Both pointers are borrowed, and the heading may be null. Init does nothing without a panel,
    // so this call comes first.
    FPanelDetail = panel;
    FLabelZahlaviEvidence = heading;
}

void TDetailForm::Init()
{
    // Without a panel, or when the card cannot be read, FForm stays null; the code below and the
    // descendants test it before use.
    if (!FPanelDetail) return;
    FForm = LoadDetailCardForm(FFileNameDfm, FPanelDetail);
    if (FForm) {
        // The card takes the panel's width but keeps the height from its own file.
        FForm->resize(FPanelDetail->width(), FForm->height());
        // A virtual call, so a descendant's own colour is applied already during the base Init.
        SetColorFont();
        // The card's edits are looked at, not typed into.
        for (QWidget *w : FForm->findChildren<QWidget *>())
            if (w->inherits("QLineEdit")) w->setFocusPolicy(Qt::ClickFocus);
    }
    // Set even when no card was loaded; a description card replaces this text after the base Init.
    if (FLabelZahlaviEvidence) FLabelZahlaviEvidence->setText(QStringLiteral("Detail aktuální položky"));
}

int TDetailForm::GetHeight(bool)
{
    int height = FForm ? FForm->sizeHint().height() : 0;
    // isVisibleTo asks whether the heading would show together with the panel, so a panel that is
    // still hidden gets the right height too. A card of 120 and a heading of 20 give 140.
    if (FLabelZahlaviEvidence && FLabelZahlaviEvidence->isVisibleTo(FPanelDetail))
        height += FLabelZahlaviEvidence->sizeHint().height();
    return height;
}

void TDetailForm::SetColorFont()
{
    if (FForm) SetFontColorAll(*FForm, inactiveTextColor());
}

// --- TDetailFormLinkLabelUr ---

void TDetailFormLinkLabelUr::SetPopis(const QString &text, std::function<void(const QString &)> linkClick)
{
    // The handler is replaced even for an empty text, while the heading and the description then
    // keep their earlier values.
    FLinkClickEvent = std::move(linkClick);
    if (text.isEmpty()) return;
    // The pair is tried before the single line feed, so no carriage return is left at the end of a
    // line.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    FNadpis = lines.takeFirst();
    // Lines are joined with nothing between them, so only HTML tags break the shown text:
    // "Help\r\nA<br>\r\nB" gives the heading "Help" and the description "A<br>B".
    FPopis = lines.join(QString());
}

void TDetailFormLinkLabelUr::Init()
{
    // The base loads the card and writes its general heading, which the last line here replaces,
    // so it has to run first.
    TDetailForm::Init();
    if (FForm)
        if (auto *popis = FForm->findChild<QLabel *>(QStringLiteral("LinkLabelPopis"))) {
            QString html = FPopis;
            // SetPopis already drops line breaks from a split text; this matters for a text that a
            // descendant wrote in GetPopis.
            html.remove(QStringLiteral("\r\n"));
            popis->setTextFormat(Qt::RichText);
            popis->setWordWrap(true);
            popis->setText(html);
            // The label is also the context object, so the connection ends with it. The handler is
            // read at click time, so a later SetPopis takes effect without connecting again.
            QObject::connect(popis, &QLabel::linkActivated, popis, Guarded([this](const QString &link) {
                if (FLinkClickEvent) FLinkClickEvent(link);
            }));
        }
    if (FLabelZahlaviEvidence) FLabelZahlaviEvidence->setText(FNadpis);
}

int TDetailFormLinkLabelUr::GetHeight(bool)
{
    QString text = FPopis;
    // Source line breaks go first, because below the same characters stand for the breaks that
    // will be drawn.
    text.remove(QStringLiteral("\r\n"));
    text.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("<p>"), QStringLiteral("\r\n\r\n"), Qt::CaseInsensitive);
    // "A<br>B<p>C" holds one break and one double break, so 3 + 1 = 4 lines; with a font height of
    // 16 the result is 4 * 16 + 70 = 134.
    const int lines = int(text.count(QStringLiteral("\r\n"))) + 1;
    const QFont font = FForm ? FForm->font() : QFont();
    return lines * QFontMetrics(font).height() + 70;
}

void TDetailFormLinkLabelUr::SetColorFont()
{
    if (FForm) SetFontColorAll(*FForm, Qt::gray);
}

// --- TDetailFormLinkLabelUrb ---

void TDetailFormLinkLabelUrb::SetPopis(const QString &text, std::function<void(const QString &)> linkClick)
{
    // The base stores the handler and splits the text first. The two virtual calls then get the
    // stored strings by reference, so a descendant may overwrite them or leave them as they are.
    TDetailFormLinkLabelUr::SetPopis(text, std::move(linkClick));
    GetPopis(FPopis);
    GetNadpis(FNadpis);
}

// --- TDetailFormMX ---

TDetailFormMX::TDetailFormMX(const QString &fileNameDfm)
    : TDetailForm(fileNameDfm), FReceiver(std::make_unique<QObject>()), FAdoMD(std::make_unique<TAdoMD>())
{
    FDataSource.SetDataSet(FAdoMD.get());
}

TDetailFormMX::~TDetailFormMX()
{
    // The thread ends first (it never waits for this thread); its queued
    // results die with the receiver.
    if (FDatasetThread && FDatasetThread->isRunning()) {
        // This only raises a flag that the thread has to notice, hence the wait of up to 20
        // seconds after it.
        FDatasetThread->requestInterruption();
        if (!FDatasetThread->wait(20000)) WriteLog(lsWarning, QStringLiteral("Násilné ukončení DatasetThread"));
    }
    FDatasetThread.reset();
    FReceiver.reset();
    // The card with its bound controls is a base class member and is destroyed after FAdoMD, so
    // the source lets go of the table here.
    FDataSource.SetDataSet(nullptr);
}

void TDetailFormMX::InitValue(TAdoMD *master, const TPripojeni &pripojeni, const TZaznamClass *zaznamClassMaster)
{
    // The master table and class are borrowed and have to outlive their use here; the connection
    // profile is kept in a member. Init passes the profile to the thread and builds the SQL from
    // the class, so this call precedes it.
    FAdoMDMaster = master;
    FPripojeni = pripojeni;
    FZaznamClassMaster = zaznamClassMaster;
}

void TDetailFormMX::Init()
{
    TDetailForm::Init();
    // The thread object is made in both modes but started only with FMultiThread, so the mode has
    // to be chosen before Init.
    FDatasetThread = std::make_unique<TDatasetThread>(
        FPripojeni,
        QStringLiteral("TDatasetThread ") + FFileNameDfm + QStringLiteral(", ") +
            QString::fromLatin1(typeid(*this).name()),
        FReceiver.get(), [this](const TDatasetThreadResult &result) { LoadRows(result); });
    // Runs after the card is loaded, since a dataset card takes its field names from the controls,
    // and before the thread starts, since fillTable ignores rows while the table has no fields.
    PrepareDataset();
    // Built once; each load only puts another master id in place of "%d".
    FSql = GetSQL();
    if (FMultiThread) {
        FDatasetThread->SetSql(FSql);
        FDatasetThread->start();
    }
}

void TDetailFormMX::GetFieldNames(StringArray &names)
{
    TFieldDefsMXArray defs;
    GetFieldDefs(defs);
    names = GetVisibleFieldNames(defs);
}

QString TDetailFormMX::GetSqlSelect()
{
    TFieldDefsMXArray defs;
    GetFieldDefs(defs);
    StringArray names;
    // Virtual, so a dataset card selects just what its controls name, while other cards select the
    // visible fields. The required fields are added on top.
    GetFieldNames(names);
    AddRequiredFields(names, defs);
    const QString alias = GetSqlAlias();
    // Changes only the local definitions; the alias is the same one handed to AddFieldsToSelect.
    SetFieldDefsAlias(alias, defs);
    QString select;
    AddFieldsToSelect(names, defs, select, FPripojeni.TypDB, alias);
    return select;
}

QString TDetailFormMX::GetSqlAlias() const
{
    return FZaznamClassMaster ? FZaznamClassMaster->GetTableName() : QString();
}

QString TDetailFormMX::GetSqlFrom()
{
    return FZaznamClassMaster ? FZaznamClassMaster->GetFromSQL(FZaznamClassMaster->GetMaVP(), true) : QString();
}

QString TDetailFormMX::GetSQL()
{
    // Each part is virtual. With a master table named Doklady the text ends in "where
    // Doklady.id=%d".
    return QStringLiteral("select ") + GetSqlSelect() + QStringLiteral(" from ") + GetSqlFrom() +
           QStringLiteral(" where ") + GetSqlWhere();
}

void TDetailFormMX::Refresh(int id, bool nevolatRequery)
{
    if (!FMultiThread) {
        LoadDirect(id);
        return;
    }
    // Only a different id makes the shown rows outdated; asking again for the same one keeps the
    // normal colour.
    if (id != FDatasetThread->RequestedId()) setStale(true);
    // The flag is turned round: nevolatRequery says not to reload, while Request is told whether
    // to reload.
    FDatasetThread->Request(id, !nevolatRequery);
}

void TDetailFormMX::CloseConnection()
{
    // Does nothing before Init or when the card works without the thread.
    if (FMultiThread && FDatasetThread) FDatasetThread->SetConnectionClosed();
}

void TDetailFormMX::LoadRows(const TDatasetThreadResult &result)
{
    // When the list moves from id 5 to id 7 before the rows of 5 arrive, their generation is no
    // longer current and they are dropped.
    if (!FDatasetThread || result.Generation != FDatasetThread->Generation()) return; // a newer request follows
    // After an error the old rows stay and keep the lighter colour, because setStale(false) is not
    // reached.
    if (!result.Error.isEmpty()) {
        WriteLog(result.ConnectionLost ? lsWarning : lsError, result.Error);
        return;
    }
    fillTable(result.FieldNames, result.Rows);
    setStale(false);
}

void TDetailFormMX::LoadDirect(int id)
{
    TAdoConnectionMX *connection = FPripojeni.dbServer;
    // An empty FSql means Init has not built the query yet; the table then stays as it was.
    if (!connection || FSql.isEmpty()) return;
    // The whole text passes through Format, so id 42 turns "Doklady.id=%d" into "Doklady.id=42".
    std::unique_ptr<TADODataSetMX> query = OpenQuery(Format(FSql, {id}), true, true, connection);
    QStringList names;
    // Names and values are read in the same field order, which lets fillTable pair them by index.
    for (const auto &field : query->GetFields()) names << field->FieldName();
    std::vector<std::vector<Variant>> rows;
    for (query->First(); !query->Eof(); query->Next()) {
        std::vector<Variant> row;
        for (const auto &field : query->GetFields()) row.push_back(field->Value());
        rows.push_back(std::move(row));
    }
    fillTable(names, rows);
}

void TDetailFormMX::fillTable(const QStringList &names, const std::vector<std::vector<Variant>> &rows)
{
    // A card whose form failed to load may have no fields prepared; there is nothing to open or
    // fill then, and the load is not counted.
    if (FAdoMD->FieldCount() == 0) return;
    if (!FAdoMD->Active()) FAdoMD->Open();
    std::vector<Field *> targets;
    // A column unknown to the table gives a null entry rather than being left out, so targets keep
    // the same indexes as the row values.
    for (const QString &name : names) targets.push_back(FAdoMD->FindField(name));
    {
        // The controls stay disabled to the end of this block, so they do not follow each appended
        // row.
        const ::DisableControls quiet(*FAdoMD);
        FAdoMD->EmptyTable();
        for (const auto &row : rows) {
            FAdoMD->Append();
            for (size_t i = 0; i < row.size() && i < targets.size(); ++i)
                if (targets[i]) targets[i]->SetValue(row[i]);
            FAdoMD->Post();
            // Called after Post, when the record is complete and has a bookmark, so the handler
            // can work on finished values.
            if (FAdoMD->OnReadRecordAfter) FAdoMD->OnReadRecordAfter(*FAdoMD, FAdoMD->GetBookmark());
        }
        FAdoMD->First();
    }
    ++FLoadCount;
}

void TDetailFormMX::setStale(bool stale)
{
    FStale = stale;
    if (!FForm) return;
    QColor color = inactiveTextColor();
    // Half as bright again: the fallback grey of 128 becomes 192.
    if (stale) color = color.lighter(150);
    SetFontColorAll(*FForm, color);
}

// --- TDetailFormDataset ---

void TDetailFormDataset::InitList(const TFieldDefsMXArray &defs, std::function<void(MemTable &, Bookmark)> readRecordAfter,
                                  std::function<void(Field &, QString &, bool)> fieldGetText, const QString &sqlFrom)
{
    // PrepareDataset and GetFieldNames read these definitions, so the list hands them over before
    // Init.
    FFieldDefsMX = defs;
    FReadRecordAfter = std::move(readRecordAfter);
    FFieldGetTextEvent = std::move(fieldGetText);
    FSqlFrom = sqlFrom;
}

void TDetailFormDataset::GetFieldDefs(TFieldDefsMXArray &defs)
{
    // The list's own definitions serve only when there is no master class.
    defs = FZaznamClassMaster ? FZaznamClassMaster->GetFieldDefsMX_Serazeno(false) : FFieldDefsMX;
}

void TDetailFormDataset::GetFieldNames(StringArray &names)
{
    // The id is always selected, even without a card. Controls naming "Cislo", "Cislo" and an
    // undefined "Xyz" add just one "Cislo".
    names = {QStringLiteral("id")};
    if (!FForm) return;
    for (QObject *o : FForm->findChildren<QObject *>()) {
        const QString name = DetailCardDataField(*o);
        if (!name.isEmpty() && StrArrayIndexOf(names, name) < 0 && IndexOfFieldDef(name, FFieldDefsMX) >= 0)
            names << name;
    }
}

QString TDetailFormDataset::GetSqlWhere()
{
    return (FZaznamClassMaster ? FZaznamClassMaster->GetTableName() : QString()) + QStringLiteral(".id=%d");
}

void TDetailFormDataset::PrepareDataset()
{
    if (!FForm) return;
    ConnectDetailCardControls(*FForm, &FDataSource, FFieldDefsMX);
    // Without the thread the panel table gets no fields, as the controls are bound to the list's
    // source through AttachListSource.
    if (!FMultiThread) return;
    StringArray names;
    GetFieldNames(names);
    AddRequiredFields(names, FFieldDefsMX);
    CreateMissingFields(FFieldDefsMX, *FAdoMD, names, ProgramLog());
    FAdoMD->OnReadRecordAfter = FReadRecordAfter;
    // The handler sits on the field objects, so the fields have to exist first.
    if (FFieldGetTextEvent)
        for (const auto &f : FAdoMD->GetFields()) f->OnGetText = FFieldGetTextEvent;
}

void TDetailFormDataset::Refresh(int id, bool nevolatRequery)
{
    // Without the thread the card is bound to the list's row itself.
    if (FMultiThread) TDetailFormMX::Refresh(id, nevolatRequery);
}

void TDetailFormDataset::AttachListSource(::DataSource *source)
{
    // Needs the card, so it is called after Init; it replaces the binding to FDataSource made in
    // PrepareDataset.
    if (FForm) ConnectDetailCardControls(*FForm, source, FFieldDefsMX);
}

// --- TDetailFormGridBase ---

TDetailFormGridBase::TDetailFormGridBase(const QString &fileNameDfm) : TDetailFormMX(fileNameDfm)
{
    BindReadRecordAfter();
}

void TDetailFormGridBase::BindReadRecordAfter()
{
    // The virtual method is looked up when a row is read, so a descendant's override is called
    // although the binding is made in the base constructor.
    FAdoMD->OnReadRecordAfter = [this](MemTable &data, Bookmark record) { ReadRecordAfter(data, record); };
}

TDetailFormGridBase::~TDetailFormGridBase()
{
    TDBGridMX *grid = GetDBGrid();
    if (!grid || IniFileName.isEmpty() || !FPanelDetail) return;
    // An exception leaving a destructor would end the program, so a failed write is only logged.
    try {
        const QString section = QString::fromLatin1(typeid(*this).name());
        IniFile ini(IniFileName);
        if (ini.ReadInteger(section, QStringLiteral("height"), -1) != FPanelDetail->height())
            ini.WriteInteger(section, QStringLiteral("height"), FPanelDetail->height());
        grid->SaveColumnsLayoutIni(IniFileName, section, false);
    } catch (const std::exception &e) {
        WriteLog(lsError, QString::fromLocal8Bit(e.what()));
    }
}

TDBGridMX *TDetailFormGridBase::GetDBGrid() const
{
    return FForm ? FindChildControl<TDBGridMX>(*FForm, QStringLiteral("DBGridMX1")) : nullptr;
}

void TDetailFormGridBase::Init()
{
    // The base call creates the grid's columns through PrepareDataset; a stored layout can be
    // applied only after that. Holding Shift keeps the default columns.
    TDetailFormMX::Init();
    TDBGridMX *grid = GetDBGrid();
    if (!grid || IniFileName.isEmpty() || IsShiftDown()) return;
    grid->RestoreColumnsLayoutIniMX(IniFileName, QString::fromLatin1(typeid(*this).name()), {});
}

int TDetailFormGridBase::GetHeight(bool splitterVisible)
{
    if (!IniFileName.isEmpty() && splitterVisible && !IsShiftDown()) {
        const int stored = IniFile(IniFileName).ReadInteger(QString::fromLatin1(typeid(*this).name()),
                                                            QStringLiteral("height"), -1);
        // A missing entry reads as -1 and, like zero, leads to the computed height.
        if (stored > 0) return stored;
    }
    return TDetailFormMX::GetHeight(splitterVisible);
}

// --- TDetailFormGrid ---

void TDetailFormGrid::GetFieldDefs(TFieldDefsMXArray &defs)
{
    defs = GetZaznamClassDetail().GetFieldDefsMX_Serazeno(false);
}

QString TDetailFormGrid::GetSqlAlias() const
{
    // Selected fields belong to the detail table here, not to the master's.
    return GetZaznamClassDetail().GetTableName();
}

QString TDetailFormGrid::GetSqlFrom()
{
    const TZaznamClass &detail = GetZaznamClassDetail();
    if (!detail.GetMaVP()) return detail.GetTableName();
    // For a table Radky of type 7 this gives "(Radky left join VolnePozice on
    // ((VolnePozice.IdRec=Radky.id) and (VolnePozice.TypTab=7))) ". The left join keeps detail
    // rows that have no VolnePozice record.
    return Format(QStringLiteral("(%0:s left join %2:s on ((%2:s.IdRec=%0:s.id) and (%2:s.TypTab=%1:d))) "),
                  {detail.GetTableName(), detail.GetTypTab(), QStringLiteral("VolnePozice")});
}

QString TDetailFormGrid::GetSqlWhere()
{
    const TZaznamClass &detail = GetZaznamClassDetail();
    // The master id is matched against the detail's foreign key, so one id can bring many rows.
    return detail.GetTableName() + QStringLiteral(".") + detail.GetFieldIdMaster() + QStringLiteral("=%d");
}

QString TDetailFormGrid::GetSQL()
{
    QString sql = TDetailFormGridBase::GetSQL();
    const QString orderBy = GetSqlOrderBy();
    // The base text ends with the where clause, so the ordering can simply be appended.
    if (!orderBy.isEmpty()) sql += QStringLiteral(" order by ") + orderBy;
    return sql;
}


void TDetailFormGrid::PrepareDataset()
{
    TFieldDefsMXArray defs;
    GetFieldDefs(defs);
    // Works on the local definitions, so it affects the table's fields and the grid's columns;
    // GetSqlSelect fetches its own set.
    UpravFieldDefs(defs);
    StringArray names;
    GetFieldNames(names);
    // Required fields go only into this copy: they are loaded into the table but get no grid
    // column.
    StringArray all = names;
    AddRequiredFields(all, defs);
    CreateMissingFields(defs, *FAdoMD, all, ProgramLog());
    // Open and empty until the first rows come: the grid makes its columns over the open table.
    if (!FAdoMD->Active()) FAdoMD->Open();
    if (TDBGridMX *grid = GetDBGrid()) {
        grid->SetDataSource(&FDataSource);
        AddGridColumnsByNames(grid, defs, names);
    }
}

void TDetailFormGrid::ReadRecordAfter(MemTable &data, Bookmark record)
{
    GetZaznamClassDetail().ReadRecordAfterEvent(data, record);
}

// --- TDetailFormMemGrid ---

TDetailFormMemGrid::TDetailFormMemGrid(const QString &fileNameDfm)
    : TDetailFormGridBase(fileNameDfm), FAdoMDGrid(std::make_unique<TAdoMD>())
{
    FDataSourceGrid.SetDataSet(FAdoMDGrid.get());
}

TDetailFormMemGrid::~TDetailFormMemGrid()
{
    // The grid in the card outlives FAdoMDGrid, which is freed before the base class members.
    FDataSourceGrid.SetDataSet(nullptr);
}

void TDetailFormMemGrid::InitValue(QWidget *panelDetail, TAdoMD *master, const TPripojeni &pripojeni,
                                   const TZaznamClass *zaznamClassMaster)
{
    // Sets the panel as well, so Init can load the card without SetPanelDetail; the heading then
    // stays null.
    FPanelDetail = panelDetail;
    TDetailFormMX::InitValue(master, pripojeni, zaznamClassMaster);
}

void TDetailFormMemGrid::GetFieldDefs(TFieldDefsMXArray &defs)
{
    defs = FZaznamClassMaster ? FZaznamClassMaster->GetFieldDefsMX_Serazeno(false) : TFieldDefsMXArray();
}

QString TDetailFormMemGrid::GetSqlWhere()
{
    return (FZaznamClassMaster ? FZaznamClassMaster->GetTableName() : QString()) + QStringLiteral(".id=%d");
}

void TDetailFormMemGrid::PrepareDataset()
{
    TFieldDefsMXArray defs;
    GetFieldDefs(defs);
    StringArray names;
    GetFieldNames(names);
    AddRequiredFields(names, defs);
    // Two tables are prepared: this one receives the master row from the query, the one below
    // holds the computed rows the grid shows.
    CreateMissingFields(defs, *FAdoMD, names, ProgramLog());

    TFieldDefsMXArray gridDefs;
    GetGridFieldDefs(gridDefs);
    StringArray gridNames;
    for (const TFieldDefMX &def : gridDefs) gridNames << def.FieldName;
    CreateMissingFields(gridDefs, *FAdoMDGrid, gridNames, ProgramLog());
    // Opened before the grid is attached, so the columns are made over an open table.
    if (!FAdoMDGrid->Active()) FAdoMDGrid->CreateDataSet();
    if (TDBGridMX *grid = GetDBGrid()) {
        grid->SetDataSource(&FDataSourceGrid);
        AddGridColumnsByNames(grid, gridDefs, gridNames);
    }
}

void TDetailFormMemGrid::Refresh(int id, bool nevolatRequery)
{
    if (FMultiThread) {
        TDetailFormMX::Refresh(id, nevolatRequery);
        return;
    }
    // The list's current row is handed over without a query, and id is not used. A closed or empty
    // list skips the call, yet the load is still counted.
    if (FAdoMDMaster && FAdoMDMaster->Active() && !FAdoMDMaster->IsEmpty())
        ReadRecordAfter(*FAdoMDMaster, FAdoMDMaster->GetBookmark());
    ++FLoadCount;
}

// --- TDetailFormClassList ---

const TDetailFormClass *TDetailFormClassList::Find(const QString &className) const
{
    // With duplicate names the first one added wins. The result points into the vector, so it must
    // not be kept across a later Add.
    for (const TDetailFormClass &cls : FItems)
        if (cls.ClassName.compare(className, Qt::CaseInsensitive) == 0) return &cls;
    return nullptr;
}
