#pragma once
// The record navigator: a row (or column) of ten buttons that move through
// a dataset and edit it. TDBNavigMX is the plain one; TDBNavigatorMX, the
// one placed on forms, shows Czech captions beside the glyphs, stands
// horizontally or vertically, and lets an event per editing button replace
// the dataset's own action (lists insert, edit and delete through their forms).
//
// Which buttons are enabled and how the width is shared out are plain
// functions of the dataset's state, tested as tables.

#include "DataLink.h"

#include <QFlags>
#include <QFrame>
#include <QStringList>
#include <QToolButton>
#include <array>
#include <bitset>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbEdit, nbDelete, nbPost, nbCancel, nbRefresh };
constexpr int NavigateBtnCount = 10;

class TButtonSet {
public:
    TButtonSet() = default;
    TButtonSet(std::initializer_list<TNavigateBtn> buttons)
    {
        for (TNavigateBtn b : buttons) m_bits.set(b);
    }
    static TButtonSet All()
    {
        TButtonSet s;
        s.m_bits.set();
        return s;
    }
    bool contains(TNavigateBtn b) const { return m_bits.test(b); }
    void insert(TNavigateBtn b) { m_bits.set(b); }
    void remove(TNavigateBtn b) { m_bits.reset(b); }
    int count() const { return static_cast<int>(m_bits.count()); }
    friend bool operator==(const TButtonSet &, const TButtonSet &) = default;

private:
    std::bitset<NavigateBtnCount> m_bits;
};

enum TDSEnabled { dseInActive = 1, dseReadOnly = 2 };
Q_DECLARE_FLAGS(TDSEnabledSet, TDSEnabled)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDSEnabledSet)

enum TNavigOrientation { noHorizontal, noVertical };
enum TNavButtonStyleItem { nsAllowTimer = 1, nsFocusRect = 2 };

// Resource names and default hints, in TNavigateBtn order.
extern const std::array<const char *, NavigateBtnCount> NavigateBtnNames;
extern const std::array<const char *, NavigateBtnCount> NavigateBtnDefaultHints;

// --- Rules ---------------------------------------------------------------------

// What the enabling of the buttons depends on.
struct TNavigatorState {
    bool Enabled = true;     // the navigator itself
    bool LinkActive = false; // its data source has an open dataset
    bool CanModify = false;  // the dataset can be modified
    bool Bof = true;
    bool Eof = true;
    bool Editing = false; // the dataset is in edit or insert
    bool HasRecords = false;
};
std::array<bool, NavigateBtnCount> NavigatorEnabledButtons(const TNavigatorState &state, TDSEnabledSet dsEnabled);

// Placing the buttons: total is the navigator's width (height when
// vertical); not aligned, it is cut down to a multiple of the visible
// buttons. Each visible button gets total div n, the rest spread one pixel
// at a time. extraFirstInsert widens the Insert button (taken from the others).
struct TNavigatorLayout {
    int Total = 0;                            // the size after cutting
    int ButtonSize = 0;                       // total div n
    std::array<int, NavigateBtnCount> Pos{};  // along the orientation
    std::array<int, NavigateBtnCount> Size{}; // along the orientation
};
TNavigatorLayout NavigatorLayout(int total, bool aligned, const TButtonSet &visible, int minButtonSize,
                                 int insertExtra = 0);

// Where a button's glyph and caption stand inside the button (client):
// beside (glyph left) or under (glyph on top). margin is the distance of the
// glyph from its edge, -1 centring glyph and caption together; spacing the
// gap between them, -1 centring the caption in the room the glyph leaves
// (with margin -1 too: margin and gap equal). With no glyph or no caption
// the gap is 0.
struct TNavButtonContent {
    QPoint Glyph;
    QPoint Text;
};
TNavButtonContent NavButtonContentLayout(const QSize &client, const QSize &glyph, const QSize &text,
                                         Qt::ToolButtonStyle layout, int margin, int spacing);

// --- Controls ------------------------------------------------------------------

class TDBNavigMX;

class TNavButton : public QToolButton {
public:
    TNavButton(TDBNavigMX &navigator, TNavigateBtn index);
    TNavigateBtn Index() const { return FIndex; }
    int NavStyle = 0;
    // Glyph and caption placed by NavButtonContentLayout; off, the style places them.
    bool OwnContentLayout = false;
    int Margin = -1;
    int Spacing = -1;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    TDBNavigMX &m_navigator;
    TNavigateBtn FIndex;
};

using ENavClick = std::function<void(QObject *sender, TNavigateBtn button)>;

class TDBNavigMX : public QFrame {
public:
    explicit TDBNavigMX(QWidget *parent = nullptr);
    ~TDBNavigMX() override;

    ::DataSource *GetDataSource() const;
    void SetDataSource(::DataSource *source);
    const TButtonSet &VisibleButtons() const { return FVisibleButtons; }
    void SetVisibleButtons(const TButtonSet &buttons);
    // The user's hints; a text equal to the defaults clears them.
    QStringList Hints() const { return FHints; }
    void SetHints(const QStringList &hints);
    bool ConfirmDelete = true;
    bool Flat() const { return FFlat; }
    void SetFlat(bool flat);
    TDSEnabledSet DSEnabled() const { return FDSEnabled; }
    void SetDSEnabled(TDSEnabledSet value);
    // Every button's caption in upper case.
    void UpperCase();

    TNavButton *Button(TNavigateBtn b) const { return Buttons[static_cast<size_t>(b)]; }
    int ButtonWidth() const { return m_buttonWidth; }
    TNavigateBtn FocusedButton() const { return m_focused; }
    // Whether the navigator fills its parent's side (it then keeps its width).
    bool Aligned = false;

    // Performs a button's action as its click does.
    virtual void BtnClick(TNavigateBtn index);
    // A button was pressed: the click goes to BtnClick (or a subclass's handling).
    virtual void ButtonClicked(TNavigateBtn index);

    ENavClick OnClick;
    ENavClick BeforeAction;

    // The enabling follows the dataset's state.
    void DataChanged();
    void EditingChanged();
    void ActiveChanged();

protected:
    virtual void Relayout();
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    TNavigatorState State() const;
    void applyEnabled();
    void SetButtonWidth(int width) { m_buttonWidth = width; }
    // The dataset action of a button (Delete asks first).
    void DataSetAction(TNavigateBtn index);

    std::array<TNavButton *, NavigateBtnCount> Buttons{};

private:
    friend class TNavButton;
    class Link;
    void applyHints();
    void setFocusedButton(TNavigateBtn b);

    std::unique_ptr<Link> FDataLink;
    TButtonSet FVisibleButtons = TButtonSet::All();
    QStringList FHints;
    TDSEnabledSet FDSEnabled = TDSEnabledSet(dseInActive) | dseReadOnly;
    bool FFlat = false;
    int m_buttonWidth = 0;
    TNavigateBtn m_focused = nbFirst;
};

class TDBNavigatorMX : public TDBNavigMX {
public:
    explicit TDBNavigatorMX(QWidget *parent = nullptr);

    QStringList Captions() const { return FCaptions; }
    void SetCaptions(const QStringList &captions);
    TNavigOrientation NavigOrientation() const { return FNavigOrientation; }
    void SetNavigOrientation(TNavigOrientation value);
    // Glyph placement relative to the caption.
    void SetButtonLayout(Qt::ToolButtonStyle style);
    // The glyph's distance from the button's edge and the gap to the caption
    // (-1: centred), applied to all buttons.
    int ButtonMargin() const { return FButtonMargin; }
    void SetButtonMargin(int value);
    int ButtonSpacing() const { return FButtonSpacing; }
    void SetButtonSpacing(int value);

    std::function<void(QObject *sender)> OnClickInsert, OnClickEdit, OnClickDelete, OnClickPost, OnClickCancel,
        OnClickRefresh;

    void BtnClick(TNavigateBtn index) override;
    void ButtonClicked(TNavigateBtn index) override;

protected:
    void Relayout() override;

private:
    const std::function<void(QObject *)> *editingEvent(TNavigateBtn index) const;

    void applyContentLayout();

    QStringList FCaptions;
    int FButtonMargin = 4;
    int FButtonSpacing = -1;
    TNavigOrientation FNavigOrientation = noHorizontal;
};
