#pragma once
// A record list's filters: the quick time filter, stored filters by code,
// the user's default filter and its dialog, marking by a filter, the find
// in the database and the special-marking chooser. It works on the list
// through ISeznFiltrHost and on the list's filter controls it is given.

#include "DateTime.h"
#include "DefFiltrRec.h"
#include "SeznFiltrEngine.h"
#include "SeznFiltrHost.h"
#include "uClassMX.h"

#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

// The list's controls the filters drive (the list builds and owns them).
struct TSeznFiltrControls {
    QWidget *panelQuickFiltr = nullptr;
    QCheckBox *checkboxQuickFiltr = nullptr;
    QDateEdit *dateEditQuickFiltr = nullptr;
    QLabel *labStatusFiltr = nullptr;
    QPushButton *BtnZrusFiltr = nullptr;
    QAction *mFiltr = nullptr, *mQuickFiltr = nullptr, *mZrusitFiltr = nullptr, *mOznacitDleFiltru = nullptr;
    QAction *mOddelovacNasFiltru = nullptr, *Nastavenvchozchfiltr1 = nullptr;
};

class TSeznFiltr {
public:
    TSeznFiltr(ISeznFiltrHost &host, const TSeznFiltrControls &controls);
    ~TSeznFiltr();

    // The stored filters (none without a filter agenda).
    ISeznFiltrEngine *Engine() const { return FEngine.get(); }
    void SetEngine(std::unique_ptr<ISeznFiltrEngine> engine);
    // The list's field definitions changed.
    void SetFieldDefs(const TFieldDefsMXArray &defs);
    bool FiltrVisible() const { return FFiltrVisible; }
    void SetFiltrVisible(bool value);
    const TDefFiltrRec &DefFiltrRec() const { return FDefFiltrRec; }
    void SetDefFiltrRec(const TDefFiltrRec &rec, bool mandatoryWhere);
    // On the list's preparation: the user's default filter and the quick
    // filter's panel (hidden under a mandatory condition).
    void Prepare(bool mandatoryWhere);

    void OpenTableFiltr(const QString &kod, bool bezDotazu);
    void OpenTableDefFiltr(bool hlasitChybuDefFiltr, bool bezDotazu);
    void VyberFiltru();
    void OznacitDleFiltru();
    void MarkByFiltr(const QString &kod);
    void NastaveniVychozihoFiltru();
    void ZrusitFiltrMenu();
    void ZrusitFiltrTlacitko();
    void QuickFiltrMenu();
    void SetQuickFiltr(bool on, TDateTime date);
    // The quick filter's check box and date changed.
    void QuickFiltrToggled(bool on);
    void QuickFiltrDateChanged();
    // The database find; False when the list has no record class or no id
    // column (the list base's find in memory runs instead).
    bool ShowFind(const StringArray &visibleFieldNames);
    void SetFiltrText(const QString &text, bool cancelVisible);

    // "Speciální označování" and the last choice in it.
    void SpecialSelect();
    void SpecSelectClick(TCategoryButtons &sender, const TButtonItem &item);
    int SpecSelectBtnIndex() const { return FSpecSelectBtnIndex; }
    int SpecSelectCtgIndex() const { return FSpecSelectCtgIndex; }

private:
    void ApplyFiltrKod(const QString &kod, bool bezDotazu);
    void GetFiltrWhere(const QString &kod, bool bezDotazu, QString &where, bool &found, QString &nazev);
    void PrepareQuickFiltr();
    QString quickFiltrWhere();

    ISeznFiltrHost &FHost;
    TfFormUrSeznBase &FList;
    TSeznFiltrControls FControls;
    std::unique_ptr<ISeznFiltrEngine> FEngine;
    TDefFiltrRec FDefFiltrRec;
    bool FFiltrVisible = true;
    int FSpecSelectBtnIndex = 0, FSpecSelectCtgIndex = 0;
};
