#pragma once
// One column of a DBGrid: the field it shows and how it shows it. Changes
// reach the grid at once, or when its layout lock is released.

#include "DataSetTypes.h"
#include "EditButton.h"
#include "Variant.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <vector>

class Field;
class GridHost;

// A column's alignment as Qt draws it, vertically centred.
Qt::Alignment AlignmentToQt(TAlignment alignment);

// What the footer under a column shows.
enum class FooterValueType { None, Sum, Count, Avg, FieldValue };
enum class SortMarker { None, Down, Up };

class GridColumn {
public:
    explicit GridColumn(GridHost *grid) : m_grid(grid) {}
    GridColumn(const GridColumn &) = delete;
    GridColumn &operator=(const GridColumn &) = delete;

    // Position among the grid's columns.
    int Index() const;
    void SetIndex(int index);

    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field of that name in the grid's dataset (by name, case-insensitive), or null.
    Field *GetField() const;

    // The caption; the field's display label while none is set.
    QString Title() const;
    void SetTitle(const QString &title);
    int Width() const { return m_width; }
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // The column's own flag; a read-only field or dataset also keeps it from editing.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // The field's alignment unless set on the column.
    TAlignment Alignment() const;
    void SetAlignment(TAlignment alignment);
    // Overrides the field's display format when set.
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format);

    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    // Takes part in fitting the widths to the grid (AutoFitColWidths).
    bool AutoFitColWidth() const { return m_autoFit; }
    void SetAutoFitColWidth(bool on);
    // A click on the title sorts; long texts end with an ellipsis.
    bool TitleButton = false;
    bool EndEllipsis = false;

    ::SortMarker TitleSortMarker() const { return m_sortMarker; }
    void SetTitleSortMarker(::SortMarker marker);
    // 1-based place among several sort columns; 0 none.
    int TitleSortIndex = 0;
    int DropDownRows = 7;
    int DropDownWidth = 0;

    FooterValueType FooterValue = FooterValueType::None;
    // The field a footer sums or shows; the column's own when empty.
    QString FooterFieldName;
    // What the footer shows while the grid's footer is computed by its owner
    // (DBGrid::FooterExternalRecalc).
    Variant FooterExternalValue;

    // A drop-down list for the editor: the lines shown, and the values
    // stored for them (the lines themselves when KeyList is empty). With a
    // KeyList the cells show the line of the stored value.
    QStringList PickList;
    QStringList KeyList;
    // The line shown for a stored value: the value's text when no key matches.
    QString PickText(const Variant &value) const;

    // Pictures for an integer field: a cell shows the picture of its value
    // (centred, without text), nothing for a value outside the list.
    QList<QIcon> ImageList;

    // Buttons at the right end of the cell editor. A click runs OnClick with
    // handled True; a handler that leaves it False asks the caller that
    // pressed the button for the user to keep the cursor in the cell.
    struct EditButtonDef {
        EditButtonStyle Style = EditButtonStyle::Ellipsis;
        std::function<void(bool &handled)> OnClick;
    };
    std::vector<EditButtonDef> EditButtons;
    // Presses button index as a click would; the handled flag it ended with.
    bool ClickEditButton(int index);

private:
    void changed(bool structure);

    GridHost *m_grid;
    QString m_fieldName;
    QString m_title;
    int m_width = 64;
    bool m_visible = true;
    bool m_readOnly = false;
    TAlignment m_alignment = taLeftJustify;
    bool m_alignmentSet = false;
    QString m_displayFormat;
    int m_tag = 0;
    bool m_autoFit = true;
    ::SortMarker m_sortMarker = ::SortMarker::None;
};
