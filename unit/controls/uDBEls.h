#pragma once
// The lookup combo of the edit forms: a narrow part holding a key (a code,
// a company number, a month), a drop-down grid over a list dataset, and
// beside it a read-only box with a descriptive field of the key's record
// (the name). The key and text rules live in TDBElsLogic; the widget shows
// its state, passes it the user's keys, and owns the info box and the
// drop-down list.

#include "DBElsLogic.h"
#include "KeyAwareControl.h"

#include <QLineEdit>
#include <functional>
#include <memory>
#include <vector>

class EditButton;
class GridColumn;
struct GridCellLook;
enum class EditButtonStyle;
class PopupFrame;
class QPushButton;
class QSizeGrip;
class TDBGridMX;

// How the drop-down list looks.
struct TElsDropDownBox {
    int Rows = 7;
    // -1: as wide as its columns; 0 or less: as the control; else pixels (never narrower than the control).
    int Width = 0;
    bool AutoDrop = false;
    bool ShowTitles = false;
    // A size grip lets the user resize the open list; the size is kept in Rows and Width.
    bool Sizable = false;
};

class TCustomDBEls : public QLineEdit, public KeyAwareControl {
public:
    explicit TCustomDBEls(QWidget *parent = nullptr);
    ~TCustomDBEls() override;

    TDBElsLogic &Logic() { return m_logic; }
    const TDBElsLogic &Logic() const { return m_logic; }

    ::DataSource *GetDataSource() const { return m_logic.GetDataSource(); }
    void SetDataSource(::DataSource *source) { m_logic.SetDataSourceOf(source); }
    const QString &DataField() const { return m_logic.DataFieldName(); }
    void SetDataField(const QString &name) { m_logic.SetDataFieldName(name); }
    // The first data field, or null.
    ::Field *Field() const;
    ::DataSource *ListSource() const { return m_logic.ListSource(); }
    void SetListSource(::DataSource *source) { m_logic.SetListSource(source); }
    QString KeyField() const { return m_logic.KeyField(); }
    void SetKeyField(const QString &name) { m_logic.SetKeyField(name); }
    const QString &ListField() const { return m_logic.ListField(); }
    void SetListField(const QString &names) { m_logic.SetListField(names); }
    int ListFieldIndex() const { return m_logic.ListFieldIndex(); }
    void SetListFieldIndex(int index) { m_logic.SetListFieldIndex(index); }
    const QString &KeyFieldEditInfo() const { return m_logic.KeyFieldEditInfo; }
    void SetKeyFieldEditInfo(const QString &name);
    TDBLookupComboboxEhStyle Style() const { return m_logic.Style(); }
    void SetStyle(TDBLookupComboboxEhStyle style);
    bool ReadOnly() const { return m_logic.ReadOnly; }
    void SetReadOnly(bool readOnly);

    // The key: Null, or one value (the first of a compound key).
    Variant KeyValue() const;
    void SetKeyValue(const Variant &value);

    QLineEdit *EditInfo() const { return m_info; }
    int WidthComboBox() const { return m_widthComboBox; }
    void SetWidthComboBox(int width);
    TElsDropDownBox DropDownBox;
    // The drop-down grid (made when first dropped down).
    TDBGridMX *DataList() const { return m_grid; }
    bool ListVisible() const { return m_logic.ListVisible; }
    // The drop-down grid's row height; 0: the style's.
    int RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int height);
    // The drop-down grid's cell look (background, text colour and font of each cell).
    std::function<void(GridColumn &column, GridCellLook &look)> OnDropDownBoxGetCellParams;
    EditButton *Button() const { return m_button; }
    // A further button beside the drop-down one (an ellipsis that opens a register).
    EditButton *AddEditButton(EditButtonStyle style);
    int EditButtonCount() const { return static_cast<int>(m_buttons.size()); }
    // The further buttons, in the order they were added.
    EditButton *EditButtonAt(int index) const { return m_buttons.at(static_cast<size_t>(index)).get(); }

    void DropDown();
    void CloseUp(bool accept);
    void SelectNextValue(bool isPrior);
    void RefreshTextEditInfo() { m_logic.RefreshTextEditInfo(); }
    void ClearDataProps() { m_logic.ClearDataProps(); }
    // Writes the key into the data fields now.
    void UpdateData();

    std::function<void(TCustomDBEls &)> OnDropDown;
    std::function<void(TCustomDBEls &, bool accept)> OnCloseUp;
    // A click of the drop-down button; set, it replaces the drop-down.
    std::function<void(TCustomDBEls &)> OnButtonClick;

    bool PopupOpen() const override { return ListVisible(); }
    // Space opens the list.
    bool FormChar(QChar ch) override;
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncView();
    void layoutInfo();
    void buttonClicked();
    void buildPopup();
    void textEditedByUser();
    void selectionByUser();
    int listRowHeight() const;
    int gridChromeHeight() const;
    QStringList listColumns() const;
    // Hides the open list and lets the logic close it (size and moved columns kept).
    void hideList(bool accept);
    void rememberUserSize();

    TDBElsLogic m_logic;
    QLineEdit *m_info;
    EditButton *m_button;
    std::vector<std::unique_ptr<EditButton>> m_buttons;
    int m_widthComboBox = 80;
    int m_rowHeight = 0;
    QSize m_shownSize; // the open list's grid height and width as dropped down
    PopupFrame *m_popup = nullptr;
    TDBGridMX *m_grid = nullptr;
    QPushButton *m_specRow = nullptr;
    QSizeGrip *m_grip = nullptr;
    bool m_syncing = false;
    bool m_typedAtEnd = false;
    bool m_closing = false;
};

class TDBEls : public TCustomDBEls {
public:
    using TCustomDBEls::TCustomDBEls;
};
