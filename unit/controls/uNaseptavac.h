#pragma once
// The autocomplete pop-up: a borderless window with a grid of suggestions
// that attaches itself to an edit or to a column of a TDBGridMX. While the
// user types, the suggestions are filtered (case- and diacritics-insensitive
// unless NasVyhledatText says otherwise) and the matched text is shown in
// red; Enter or a double click writes the chosen record's key into the
// control. The pop-up never takes the focus: the attached control keeps it
// and passes it the keys the pop-up uses.

#include "NaseptavacPopup.h"
#include "uFormMX.h"
#include "uClassMX.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DataSource;
class Field;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class TDBGridMX;
class TNaseptavacDataItem;

enum TVyhledavatDleSloupce { vdsNe, vdsAno, vdsJenZacatek };

// Handled set True keeps the control's text as it is.
using TVyberZaznamEvent = std::function<void(const QString &kod, bool &handled)>;

// The text compared: lower-cased unless case-sensitive, without Czech
// diacritics unless they count.
QString NaseptavacNormalize(const QString &text, const TNasVyhledatText &options);
// Whether a field's text passes the typed text: anywhere in it (vdsAno) or at
// its start (vdsJenZacatek); never for vdsNe.
bool NaseptavacMatch(const QString &filter, const QString &value, TVyhledavatDleSloupce mode,
                     const TNasVyhledatText &options);

class TfNaseptavac : public TFormMX, public TNaseptavacPopup {
public:
    explicit TfNaseptavac(QWidget *owner = nullptr);
    ~TfNaseptavac() override;

    // A pop-up over an item's suggestions, attached to `winControl`; for a
    // grid, to its column of `gridFieldName`.
    template <class T = TfNaseptavac>
    static std::unique_ptr<T> Create(TNaseptavacDataItem *item, const QString &gridFieldName, QWidget *winControl,
                                     const QString &keyFieldName)
    {
        auto form = std::make_unique<T>();
        form->CreateNaseptavac(item, gridFieldName, nullptr, winControl, keyFieldName);
        return form;
    }
    template <class T = TfNaseptavac>
    static std::unique_ptr<T> Create(::DataSource *dataSource, const QString &gridFieldName, QWidget *winControl,
                                     const TFieldDefsMXArray &fieldDefsDS, const QString &keyFieldName)
    {
        auto form = std::make_unique<T>();
        form->CreateNaseptavac(dataSource, gridFieldName, nullptr, winControl, fieldDefsDS, keyFieldName);
        return form;
    }

    // Second construction step. A control that is neither a TDBGridMX nor an
    // edit (a QLineEdit, or a widget whose focus proxy is one) raises
    // "Nepodporovaný typ komponenty!". formParent is not used.
    void CreateNaseptavac(TNaseptavacDataItem *item, const QString &gridFieldName, QWidget *formParent,
                          QWidget *winControl, const QString &keyFieldName);
    virtual void CreateNaseptavac(::DataSource *dataSource, const QString &gridFieldName, QWidget *formParent,
                                  QWidget *winControl, const TFieldDefsMXArray &fieldDefsDS,
                                  const QString &keyFieldName);

    // The dataset's filter handler while the pop-up is shown.
    virtual void NaseptavacFilterRecord(DataSet &dataSet, bool &accept);

    bool NaseptavacVisible() const { return isVisible(); }
    // Whether the pop-up may open now: for a grid its column is selected, the
    // form is enabled, there are suggestions.
    bool CanOpen() const;
    void ShowNaseptavac();
    void HideNaseptavac() override;
    // The typed text: the suggestions are filtered anew when it changed.
    void SetFiltrStr(const QString &text);
    const QString &FiltrStr() const { return FFilterStr; }
    // Writes the current suggestion's key into the control.
    void VyberZaznam();

    QWidget *WinControl() const override { return FWinControl; }
    // The edit that gets the key: the control itself or its focus proxy; null for a grid.
    QLineEdit *AttachedEdit() const override;
    Field *KeyField() const { return FKeyField; }
    TNaseptavacDataItem *NaseptavacDataItem() const { return FNaseptavacDataItem; }
    // Searched fields in field order, with their modes.
    const std::vector<std::pair<Field *, TVyhledavatDleSloupce>> &SearchedFields() const { return FFieldsCache; }
    TVyhledavatDleSloupce SearchMode(const Field *field) const;

    TNasVyhledatText NasVyhledatText;
    TVyberZaznamEvent OnVyberZaznam;

    QFrame *Panel1;
    TDBGridMX *Grid;
    QWidget *Panel2;
    QToolButton *btn_Zavrit;
    QFrame *Bevel1;
    QLabel *Label1;
    QLabel *LPocetZaznamu;

    // The help context of a control, kept in its "HelpContext" property.
    static int ControlHelpContext(const QWidget *control);
    static void SetControlHelpContext(QWidget *control, int helpContext);

private:
    class Attachment;
    class CellDelegate;
    friend class Attachment;

    ::DataSet *suggestions() const;
    TDBGridMX *attachedGrid() const;
    bool gridColumnSelected() const;
    bool hasCurrentSuggestion() const;
    void collectSearchedFields();
    void updateCount();
    void placeUnderControl();
    void showHelp();
    void detach();

    TNaseptavacDataItem *FNaseptavacDataItem = nullptr;
    ::DataSource *FDataSource = nullptr;
    Field *FKeyField = nullptr;
    QPointer<QWidget> FWinControl;
    QPointer<QLineEdit> FEdit; // the edit attached, null for a grid
    QString FFilterStr;
    QString FGridFieldName;
    TFieldDefsMXArray FFieldDefsDS;
    std::vector<std::pair<Field *, TVyhledavatDleSloupce>> FFieldsCache;
    // The suggestion dataset's filter while the pop-up is shown.
    std::function<void(DataSet &, bool &)> OldFilterRecordEvent;
    bool OldFiltered = false;
    bool m_filterInstalled = false;
    int OldHelpContext = -1;
    std::unique_ptr<Attachment> m_attachment;
};
