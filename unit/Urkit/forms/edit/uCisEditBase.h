#pragma once
// The edit form of one code-list row: code, name and note, and for the
// administrator the row's edit mode. Code lists with a form of their own
// derive from it; the code-list window opens it.

#include "DataSource.h"
#include "MemTable.h"
#include "uFormUrEdit.h"

class DBComboBox;
class DBEdit;
class QLabel;
class TCisZaznamClass;

class TfCisEditBase : public TfFormUrEdit {
public:
    explicit TfCisEditBase(TFormUrEditFlags flags, QWidget *parent = nullptr);

    // The record class edited; set before Init (OpenCisEditForm does).
    void SetCisClass(const TCisZaznamClass &cls) { FCisClass = &cls; }
    const TZaznamClass *GetZaznamClass() const override;
    QString ClassName() const override { return QStringLiteral("TfCisEditBase"); }

    MemTable mdCis;
    DataSource dsCis{&mdCis};
    DBEdit *EditKod = nullptr;
    DBEdit *EditNazev = nullptr;
    DBEdit *EditPozn = nullptr;
    QLabel *labEditMode = nullptr;
    DBComboBox *ComboEditMode = nullptr;

    // The next free code of the list: the greatest numeric code of its rows
    // (system codes left out) plus one, padded to the class's code length.
    QString NovyKodCis() const;

    void Init() override;
    void NewDataToMD(bool neptatSeNaCisRadu, int typCisRady) override;
    void DataToForm() override;

protected:
    void PrepareCopiedRecord() override;
    bool SkipTableWrite() const override { return false; }
    void UpznToMD() override;
    void ValidateFormData() override;
    void AfterSaveHook() override;

    const TCisZaznamClass *FCisClass = nullptr;

private:
    QString FKodPuvodni;
    Variant FEditModePuvodni;
};

// The form class of the plain code-list editor for a record class.
struct TfFormUrEditClass;
const TfFormUrEditClass &CisEditBaseClass(const TCisZaznamClass &cls);
