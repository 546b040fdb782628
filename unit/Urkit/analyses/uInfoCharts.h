#pragma once
// The chart of an analysis result: the user chooses the chart kind, the
// numeric columns to draw, the value labels and how many values a page
// shows; the chart can be paged, printed and copied to the clipboard. The
// choice is remembered for the next chart of the same run.

#include "uFormMX.h"
#include "uClassMX.h"

class DataChart;
class Field;
class MemTable;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class TRadioGroup;
struct ChartData;

// The chart settings kept for the whole run.
struct TInfoChartsParametry {
    int TypGrafu = 0;      // "Typ grafu": 0 vertical bars .. 4 pie
    int PopiskyHodnot = 0; // "Popisky hodnot": 0 none, 1 values, 2 percentages, 3 percentages of the total
    int HodnotNaStranku = 10; // 0: all
    StringArray Sloupce;      // the columns ticked last (field names)
};
TInfoChartsParametry &InfoChartsParametry();

// The rows of a table as chart data: the categories from `labelField`'s
// texts, one series per value field (titled by its display name).
ChartData ChartDataFromTable(MemTable &table, const QString &labelField, const QList<Field *> &valueFields);

class TfInfoCharts : public TFormMX {
public:
    // vychoziSloupce: the columns ticked when the last chart drew none of
    // the offered ones; none: the first column.
    TfInfoCharts(MemTable &table, const QString &xLabelsSource, const StringArray &zakazaneSloupce,
                 bool carovyEnabled, QWidget *parent = nullptr, const StringArray &vychoziSloupce = {});
    ~TfInfoCharts() override;

    // Asks the settings, then shows the chart modally; a cancelled settings dialog abandons it silently.
    static void ShowChart(MemTable &table, const QString &xLabelsSource, const StringArray &zakazaneSloupce,
                          bool carovyEnabled, const QString &title, const StringArray &vychoziSloupce = {});
    // Back to the start values: vertical bars, no labels, 10 values a page.
    static void InitParametry();

    // The settings dialog; True when confirmed (the choice is then remembered).
    bool RunSettings();
    // Checks the settings before the dialog closes with OK; the message when refused.
    QString CheckSettings() const;
    // Draws the ticked columns with the chosen settings.
    void BuildChart(const QString &title);
    void UpdatePagePanel();
    void Tisk();
    void KopirovatDoSchranky();

    DataChart *DBChart1;
    QPushButton *btnZavrit;
    QPushButton *btnTisk;
    QPushButton *btnKopirovat;
    QLabel *labStranka;
    QPushButton *btnPrvni;
    QPushButton *btnPredch;
    QPushButton *btnDalsi;
    QPushButton *btnPosl;

    // The settings panel.
    QWidget *panelNastaveni;
    QLabel *labVodorovnaOsa;
    QListWidget *clbSloupce;
    TRadioGroup *rgTypGrafu;
    TRadioGroup *rgPopiskyHodnot;
    QSpinBox *sePocetHodnot;

private:
    void predvybratSloupce(const StringArray &vychozi);
    void buildSettingsPanel();
    void settingsChanged();
    QList<Field *> checkedFields() const;

    MemTable &FTable;
    QString FXLabelsSource;
};
