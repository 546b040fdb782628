#pragma once
// The editor of a record's notification, embedded in the edit form's
// notification page or opened on its own ("Text k upozornění"): the text,
// its colours, an icon and a link, and when it is shown (individually or by
// the class's central settings). GetXml gives the "Upzn" document to store.

#include <QFrame>
#include <QString>
#include <functional>

class DataSet;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TUpznNas;
class TUrColorCombo;
class TZaznamClass;
class TfrmUrUpznNasZobrazit;

class TfrmUrUpznEdit : public QFrame {
public:
    explicit TfrmUrUpznEdit(QWidget *parent = nullptr);
    ~TfrmUrUpznEdit() override;

    // The editor in a modal panel; after OK upzn holds the new document.
    static bool Open(QString &upzn, const TZaznamClass &zaznamClass, QWidget *parent = nullptr);

    // dataset: the edit form's master dataset (a change puts it into edit), or null.
    void Init(const TZaznamClass &zaznamClass, DataSet *dataset, const QString &upznXml);
    // Empty when the text is empty.
    QString GetXml() const;
    bool Modified() const { return FModified; }
    void SetModified();
    // Runs after each change (the edit form's own modified state).
    std::function<void()> OnModified;
    // The short layout: only the text and "Více", whose "Zobrazit více"
    // opens the full editor on the frame's notification.
    bool ZkracenaVerze() const { return FZkracenaVerze; }
    void SetZkracenaVerze(bool value);
    void btnZobrazitViceClick();

    QGroupBox *gbText;
    QWidget *panelText;
    QPlainTextEdit *editText;
    TUrColorCombo *editColorText;
    TUrColorCombo *EditColorBackground;
    QCheckBox *chbBold;
    QComboBox *elsIkona;
    QLabel *ImageIkona;
    QLineEdit *editUrl;
    QToolButton *btnUrl;
    QCheckBox *chbNasZobrazitIndividual;
    TfrmUrUpznNasZobrazit *FfrmUrUpznNasZobrazit;
    QPushButton *btnCentralniNastaveni;
    QGroupBox *gbVzhled;
    QGroupBox *gbZobrazit;
    QGroupBox *gbVice;
    QPushButton *btnZobrazitVice;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void loadXml(const QString &xml);
    void showCentral();
    void refreshPreview();
    void centralniNastaveni();
    void urlButton();
    void changed();

    const TZaznamClass *FZaznamBaseClass = nullptr;
    DataSet *FDataset = nullptr;
    QString FUpznXmlOrigin;
    bool FLockEvent = false;
    bool FModified = false;
    bool FZkracenaVerze = false;
};
