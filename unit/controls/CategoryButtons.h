#pragma once
// A column of large buttons grouped under category headings: each category
// has a caption band and its buttons below it, full width; a heading click
// collapses or expands its category. The mouse highlights the button under
// it, the selected button is drawn in its own colour, the arrows move the
// selection, Enter and Space click it. Subclasses refine the mouse and the
// drawing of buttons and supply their own category class.

#include "KeyAwareControl.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFlags>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TButtonCategory;
class TCategoryButtons;

class TButtonItem {
public:
    TButtonItem(TButtonCategory &category, int index) : m_category(category), m_index(index) {}
    QString Caption;
    QString Hint;
    TButtonCategory &Category() const { return m_category; }
    // The position within its category.
    int Index() const { return m_index; }

private:
    TButtonCategory &m_category;
    int m_index;
};

class TButtonCategory {
public:
    TButtonCategory(TCategoryButtons &owner, int index) : m_owner(owner), m_index(index) {}
    virtual ~TButtonCategory() = default;
    TButtonCategory(const TButtonCategory &) = delete;
    TButtonCategory &operator=(const TButtonCategory &) = delete;

    QString Caption;
    QColor Color;
    bool Collapsed() const { return m_collapsed; }
    void SetCollapsed(bool collapsed);

    TButtonItem *AddItem(const QString &caption);
    int Count() const { return static_cast<int>(m_items.size()); }
    TButtonItem *Item(int index) const { return m_items.at(size_t(index)).get(); }
    int Index() const { return m_index; }
    TCategoryButtons &Owner() const { return m_owner; }

private:
    TCategoryButtons &m_owner;
    int m_index;
    bool m_collapsed = false;
    std::vector<std::unique_ptr<TButtonItem>> m_items;
};

enum TCatButtonOption {
    boAllowReorder = 0x1,
    boFullSize = 0x2,
    boGradientFill = 0x4,
    boShowCaptions = 0x8,
    boVerticalCategoryCaptions = 0x10,
    boBoldCaptions = 0x20,
    boUsePlusMinus = 0x40,
};
Q_DECLARE_FLAGS(TCatButtonOptions, TCatButtonOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCatButtonOptions)

enum TButtonDrawStateItem { bdsSelected = 0x1, bdsHot = 0x2, bdsFocused = 0x4, bdsDown = 0x8 };
Q_DECLARE_FLAGS(TButtonDrawState, TButtonDrawStateItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(TButtonDrawState)

using TCatButtonEvent = std::function<void(TCategoryButtons &Sender, const TButtonItem &Button)>;

class TCategoryButtons : public QAbstractScrollArea, public KeyAwareControl {
public:
    explicit TCategoryButtons(QWidget *parent = nullptr);
    ~TCategoryButtons() override;

    // The categories are made by CreateCategory, so a subclass gets its own kind.
    TButtonCategory *AddCategory(const QString &caption = QString());
    int CategoryCount() const { return static_cast<int>(m_categories.size()); }
    TButtonCategory *Category(int index) const { return m_categories.at(size_t(index)).get(); }
    void ClearCategories();

    TCatButtonOptions ButtonOptions() const { return m_options; }
    void SetButtonOptions(TCatButtonOptions options);
    static TCatButtonOptions DefaultButtonOptions() { return TCatButtonOptions(boGradientFill) | boShowCaptions; }
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int height);

    QColor RegularButtonColor;
    QColor SelectedButtonColor;
    QColor HotButtonColor;
    Qt::Orientation GradientDirection = Qt::Horizontal;

    TButtonItem *SelectedItem() const { return m_selected; }
    void SetSelectedItem(TButtonItem *item);
    TButtonItem *HotButton() const { return m_hot; }

    // Where things are, in the viewport's coordinates (scrolled).
    QRect CategoryBounds(const TButtonCategory &category) const;
    QRect ButtonRect(const TButtonItem &item) const;
    TButtonItem *GetButtonAt(const QPoint &pos) const;
    TButtonCategory *GetCategoryAt(const QPoint &pos) const;
    void ScrollIntoView(const TButtonItem &item);

    // Clicks the button: it becomes the selected one and OnButtonClicked runs.
    void ClickButton(TButtonItem &item);
    TCatButtonEvent OnButtonClicked;

    bool KeepsKey(int key) const override;
    bool PopupOpen() const override { return false; }

protected:
    virtual std::unique_ptr<TButtonCategory> CreateCategory(int index);
    // The mouse was released: a button is clicked, a heading collapses or expands its category.
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint &pos);
    virtual void DrawButton(const TButtonItem &button, QPainter &canvas, TButtonDrawState state, const QRect &rect);
    virtual void DrawCategory(const TButtonCategory &category, QPainter &canvas, const QRect &rect);
    int CaptionHeight() const;

    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;

    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    friend class TButtonCategory;
    // The buttons that show, in order.
    std::vector<TButtonItem *> visibleButtons() const;
    int contentHeight() const;
    void relayout();
    void setHot(TButtonItem *item);

    std::vector<std::unique_ptr<TButtonCategory>> m_categories;
    TCatButtonOptions m_options = DefaultButtonOptions();
    int m_buttonHeight;
    TButtonItem *m_selected = nullptr;
    TButtonItem *m_hot = nullptr;
    TButtonItem *m_down = nullptr;
};
