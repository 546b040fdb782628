#pragma once
// The user-defined fields page of an edit form: a caption and a data-aware
// editor per definition of the record's table, built at run time from the
// definitions, and a button that opens the definitions.

#include "uFormMX.h"

#include <functional>
#include <memory>

class DataSet;
class DataSource;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TZaznamClass;

class TfVolnePoziceForm : public TFormMX {
public:
    explicit TfVolnePoziceForm(QWidget *parent = nullptr);
    ~TfVolnePoziceForm() override;

    // The editors bind to the dataset through a data source of this form.
    void Init(const TZaznamClass &zaznamClass, DataSet &dataSet);
    // Moves the panel onto another one, the header shown or hidden.
    void SetParentPanel(QWidget *panel, bool panelHeaderVisible);
    // Fields and editors anew from the definitions (the dataset must be closed).
    void VytvoritVolnePozice();
    int GetHeight() const;
    // The notice is visible exactly when the text is not empty.
    void TextPanelInfo(const QString &text);
    void CreateComponents();
    void DestroyComponents();
    void UpravitSirkuControls();
    void btnNasClick();

    // Opens the definitions; the edit form sets it (OpenVolnePoziceEdit).
    std::function<void()> OnNastaveniVP;
    // Runs after the definitions dialog.
    std::function<void()> FAfterNasVP;

    QWidget *Panel1 = nullptr;
    QWidget *panelHeader = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *ScrollContent = nullptr; // the editors' parent inside the scroll box
    QLabel *LinkLabelInfo = nullptr;
    QPushButton *btnNas = nullptr;
    QString FTextNejsouDefinice = QStringLiteral("Žádná definice");

private:
    void resizeEvent(QResizeEvent *e) override;

    std::unique_ptr<DataSource> FDataSourceOwn;
    DataSource *FDataSource = nullptr;
    DataSet *FDataSet = nullptr;
    const TZaznamClass *FZaznamClass = nullptr;
    int FHeightScrollBox = 0;
};
