#pragma once
// The panel objects of a record list's detail panel: each shows one user
// card (DetailCardLoader.h) for the list's current row. A dataset card shows
// fields of the row, a grid card the detail records of the row, a
// description card the list's formatted help. Database cards are filled by
// a loader thread on a connection of its own (DatasetThread.h) when the
// storage profile asks for it; otherwise from the list's own row or by a
// query on the list's connection.
//
// Made by a factory of TDetailFormClassList, then SetPanelDetail, the
// kind's InitValue, Init; Refresh after every move of the list.

#include "DataSetTypes.h"
#include "DataSource.h"
#include "uClassMX.h"
#include "uUrPripojeni.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Field;
class MemTable;
class QLabel;
class QWidget;
class TAdoMD;
class TDatasetThread;
class TDBGridMX;
class TZaznamClass;
struct TDatasetThreadResult;

class TDetailForm {
public:
    explicit TDetailForm(const QString &fileNameDfm);
    virtual ~TDetailForm();
    TDetailForm(const TDetailForm &) = delete;
    TDetailForm &operator=(const TDetailForm &) = delete;

    virtual void SetPanelDetail(QWidget *panel, QLabel *heading);
    // Loads the card into the panel and prepares it.
    virtual void Init();
    // The height the panel needs: the card's plus the heading's.
    virtual int GetHeight(bool splitterVisible);
    // The inactive text colour on every control of the card.
    virtual void SetColorFont();

    QWidget *Form() const { return FForm.get(); }
    const QString &FileNameDfm() const { return FFileNameDfm; }
    QWidget *PanelDetail() const { return FPanelDetail; }

protected:
    QString FFileNameDfm;
    std::unique_ptr<QWidget> FForm;
    QWidget *FPanelDetail = nullptr;
    QLabel *FLabelZahlaviEvidence = nullptr;
};

// A card showing a description with links: the first line is its heading.
class TDetailFormLinkLabelUr : public TDetailForm {
public:
    using TDetailForm::TDetailForm;
    virtual void SetPopis(const QString &text, std::function<void(const QString &link)> linkClick);
    void Init() override;
    int GetHeight(bool splitterVisible) override;
    void SetColorFont() override;
    const QString &Popis() const { return FPopis; }
    const QString &Nadpis() const { return FNadpis; }

protected:
    QString FPopis, FNadpis;
    std::function<void(const QString &)> FLinkClickEvent;
};

// A description card whose heading and text a descendant writes.
class TDetailFormLinkLabelUrb : public TDetailFormLinkLabelUr {
public:
    using TDetailFormLinkLabelUr::TDetailFormLinkLabelUr;
    // Keeps the link handler; the texts are the descendant's.
    void SetPopis(const QString &text, std::function<void(const QString &link)> linkClick) override;
    virtual void GetPopis(QString &text) = 0;
    virtual void GetNadpis(QString &text) = 0;
};

// A card over a table of its own, filled from the database for a master id.
class TDetailFormMX : public TDetailForm {
public:
    explicit TDetailFormMX(const QString &fileNameDfm);
    ~TDetailFormMX() override;

    void InitValue(TAdoMD *master, const TPripojeni &pripojeni, const TZaznamClass *zaznamClassMaster);
    void Init() override;

    virtual void GetFieldDefs(TFieldDefsMXArray &defs) = 0;
    // The visible definitions' names.
    virtual void GetFieldNames(StringArray &names);
    virtual QString GetSqlSelect();
    // The table the selected fields are qualified with: the master's.
    virtual QString GetSqlAlias() const;
    virtual QString GetSqlFrom();
    // With one "%d" for the master id.
    virtual QString GetSqlWhere() = 0;
    virtual QString GetSQL();
    virtual void PrepareDataset() = 0;
    // Shows the master id: with the thread it only asks for it; reload
    // unless nevolatRequery.
    virtual void Refresh(int id, bool nevolatRequery);
    // The list column whose value is the master id.
    virtual QString GetFieldNameJoin() const { return QStringLiteral("id"); }

    TAdoMD &AdoMD() const { return *FAdoMD; }
    ::DataSource &Source() { return FDataSource; }
    bool MultiThread() const { return FMultiThread; }
    void SetMultiThread(bool value) { FMultiThread = value; }
    bool Printing() const { return FPrinting; }
    void SetPrinting(bool value) { FPrinting = value; }
    TDatasetThread *DatasetThread() const { return FDatasetThread.get(); }
    const QString &Sql() const { return FSql; }
    // Whether the shown rows belong to an older master id (drawn lighter).
    bool Stale() const { return FStale; }
    // How many loads reached the panel table.
    int LoadCount() const { return FLoadCount; }
    // The loader asks to close its connection; it reopens for the next query.
    void CloseConnection();

protected:
    // The rows of one load on the main thread; a stale generation is dropped.
    virtual void LoadRows(const TDatasetThreadResult &result);
    // Reads the master id's rows on the list's connection (no thread).
    void LoadDirect(int id);
    void fillTable(const QStringList &names, const std::vector<std::vector<Variant>> &rows);
    void setStale(bool stale);

    const TZaznamClass *FZaznamClassMaster = nullptr;
    TAdoMD *FAdoMDMaster = nullptr;
    TPripojeni FPripojeni;
    QString FSql;
    bool FMultiThread = true;
    bool FPrinting = false;
    bool FStale = false;
    int FLoadCount = 0;
    // The receiver goes after the thread: the thread is freed first.
    std::unique_ptr<QObject> FReceiver;
    std::unique_ptr<TAdoMD> FAdoMD;
    ::DataSource FDataSource;
    std::unique_ptr<TDatasetThread> FDatasetThread;
};

// The fields of the list's current row.
class TDetailFormDataset : public TDetailFormMX {
public:
    using TDetailFormMX::TDetailFormMX;
    // What the list hands over: its definitions, row normaliser, field texts and FROM.
    void InitList(const TFieldDefsMXArray &defs, std::function<void(MemTable &, Bookmark)> readRecordAfter,
                  std::function<void(Field &, QString &, bool)> fieldGetText, const QString &sqlFrom);
    void GetFieldDefs(TFieldDefsMXArray &defs) override;
    // "id" and the fields the card's controls name.
    void GetFieldNames(StringArray &names) override;
    QString GetSqlFrom() override { return FSqlFrom; }
    QString GetSqlWhere() override;
    void PrepareDataset() override;
    void Refresh(int id, bool nevolatRequery) override;
    // Without the thread the card shows the list's own row.
    void AttachListSource(::DataSource *source);

private:
    TFieldDefsMXArray FFieldDefsMX;
    std::function<void(MemTable &, Bookmark)> FReadRecordAfter;
    std::function<void(Field &, QString &, bool)> FFieldGetTextEvent;
    QString FSqlFrom;
};

// A card with a grid ("DBGridMX1").
class TDetailFormGridBase : public TDetailFormMX {
public:
    explicit TDetailFormGridBase(const QString &fileNameDfm);
    ~TDetailFormGridBase() override;
    void Init() override;
    int GetHeight(bool splitterVisible) override;
    TDBGridMX *GetDBGrid() const;
    // The name of the panel table in a report.
    virtual QString GetNameFastReport() const = 0;
    // The user's INI file the grid's layout is kept in; none: not kept.
    QString IniFileName;

protected:
    // Every row read into the panel table; nothing here.
    virtual void ReadRecordAfter(MemTable &data, Bookmark record) { (void)data, (void)record; }
    // The panel table's read event is ReadRecordAfter.
    void BindReadRecordAfter();
};

// A grid of rows a descendant computes from the master row (ReadRecordAfter
// fills AdoMDGrid): the panel table holds the master row.
class TDetailFormMemGrid : public TDetailFormGridBase {
public:
    explicit TDetailFormMemGrid(const QString &fileNameDfm);
    ~TDetailFormMemGrid() override;
    void InitValue(QWidget *panelDetail, TAdoMD *master, const TPripojeni &pripojeni,
                   const TZaznamClass *zaznamClassMaster);
    // The grid's fields.
    virtual void GetGridFieldDefs(TFieldDefsMXArray &defs) = 0;
    // The master class's definitions.
    void GetFieldDefs(TFieldDefsMXArray &defs) override;
    QString GetSqlWhere() override;
    void PrepareDataset() override;
    // With the thread it asks for the master row; without, the list's current
    // row is handed to ReadRecordAfter.
    void Refresh(int id, bool nevolatRequery) override;
    TAdoMD &AdoMDGrid() const { return *FAdoMDGrid; }

protected:
    std::unique_ptr<TAdoMD> FAdoMDGrid;
    ::DataSource FDataSourceGrid;
};

// The detail records of the current row.
class TDetailFormGrid : public TDetailFormGridBase {
public:
    using TDetailFormGridBase::TDetailFormGridBase;
    virtual const TZaznamClass &GetZaznamClassDetail() const = 0;
    virtual QString GetSqlOrderBy() const { return {}; }
    virtual void UpravFieldDefs(TFieldDefsMXArray &defs) { (void)defs; }
    void GetFieldDefs(TFieldDefsMXArray &defs) override;
    QString GetSqlAlias() const override;
    QString GetSqlFrom() override;
    QString GetSqlWhere() override;
    QString GetSQL() override;
    void PrepareDataset() override;

protected:
    // Each read row goes through the detail class's row normaliser.
    void ReadRecordAfter(MemTable &data, Bookmark record) override;
};

// The panels of a list print's detail datasets.
using TDetailFormMXArray = std::vector<std::unique_ptr<TDetailFormMX>>;

// The panel classes a list offers, by class name (compared without case).
struct TDetailFormClass {
    QString ClassName;
    std::function<std::unique_ptr<TDetailForm>(const QString &fileNameDfm)> Create;
    // Whether cards of the class are offered (docked: the list sits on a page of the main window).
    std::function<bool(bool docked)> IsAvailable;
};
class TDetailFormClassList {
public:
    void Add(TDetailFormClass cls) { FItems.push_back(std::move(cls)); }
    const TDetailFormClass *Find(const QString &className) const;
    const std::vector<TDetailFormClass> &Items() const { return FItems; }

private:
    std::vector<TDetailFormClass> FItems;
};
