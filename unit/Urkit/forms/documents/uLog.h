#pragma once
// The change-log viewer of one record: the record's log rows and, on pages
// below, those of its details. By default only the latest changes are shown
// (the user's setting "LogData_Interval"); "Zobrazit vše" shows all.

#include "MemTable.h"
#include "DataSource.h"
#include "uFormMX.h"
#include "uZaznamLog.h"

#include <memory>
#include <vector>

class DBGrid;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TDetail;
class TDetailList;
class TZaznamBase;

class TfLog : public TFormMX {
public:
    explicit TfLog(QWidget *parent = nullptr);
    ~TfLog() override;

    // Creates, fills and shows the viewer modally.
    static void ShowLog(TZaznamBase *zaznam, TDetailList *detailList);

    void Init(TZaznamBase *zaznam, TDetailList *detailList);
    void Fill();
    void btnZobrazitVseClick();
    // The number of latest changes shown while limited.
    static int LogDataInterval();

    // One page of a detail's log.
    struct TDumpDetail {
        TDetail *Detail = nullptr;
        std::unique_ptr<MemTable> AdoMd;
        std::unique_ptr<DataSource> Source;
        DBGrid *Grid = nullptr;
        QLabel *PanelInfoZadnyZaznam = nullptr;
        TLogGridColumns Columns;
    };

    MemTable mdLog;
    DataSource dsLog{&mdLog};
    DBGrid *DBGELog = nullptr;
    QLabel *FPanelInfoZadnyZaznam = nullptr;
    QGroupBox *gbLog = nullptr, *gbDetaily = nullptr;
    QTabWidget *JvPCDetaily = nullptr;
    QLabel *LPocetZaznamu = nullptr, *LZobrazitVse = nullptr;
    QPushButton *btnZobrazitVse = nullptr, *btnZavrit = nullptr;
    bool FOmezenyLog = true;
    std::vector<std::unique_ptr<TDumpDetail>> DumpDetailList;

private:
    static void applyColumns(DBGrid &grid, const TLogGridColumns &columns);
    static void showGrid(DBGrid &grid, QLabel &panel, const DataSet &ds);
    static QLabel *emptyPanel(QWidget *parent, const QString &nazev);

    TZaznamBase *FZaznam = nullptr; // not owned
    TLogGridColumns FColumns;
};
