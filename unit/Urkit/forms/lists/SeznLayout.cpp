/*
 * Decides a list window's layout from plain values: the caller reads the INI file, the Shift key
 * and the widget sizes and passes them in, and nothing here changes a widget or a file. The column
 * and size rules share one pattern, a stored choice first and a default when it is missing or
 * Shift is held. The two listings just format text.
 */
#include "SeznLayout.h"

#include "DataSet.h"
#include "Field.h"
#include "StrUtilsMX.h"
#include "uDBGridMX.h"

#include <algorithm>

QString SeznIniSection(const QString &prefix, const QString &name, const QString &aplKod, bool onMainPage)
{
    QString section = prefix + QLatin1Char('_') + name + QLatin1Char('_') + aplKod;
    if (!onMainPage) section += QStringLiteral("_0");
    return section;
}

TSeznColumnChoice ChooseSeznColumns(TFieldDefsMXView defs, const QString &prefix, bool fieldEditorEnabled,
                                    const QString &storedColVisible, bool shiftHeld, bool allVisible)
{
    TSeznColumnChoice choice;
    choice.StoresColumns = !prefix.isEmpty() && fieldEditorEnabled;
    if (!choice.StoresColumns) return choice;
    StringArray names = SplitToStrArray(storedColVisible, QStringLiteral(";"));
    // Empty pieces go, so a stored text such as ";;" counts as nothing stored.
    names.removeAll(QString());
    if (names.isEmpty() || shiftHeld) {
        names = allVisible ? GetVisibleFieldNames(defs) : GetDefaultFieldNames(defs);
        if (names.isEmpty()) names = GetVisibleFieldNames(defs);
    }
    // Added to a stored choice as well, so an always-visible column shows even if the stored text
    // lacks it.
    AddStrArray(names, GetAlwaysVisibleFieldNames(defs), false);
    choice.Names = names;
    return choice;
}

QSize ChooseSeznFormSize(QSize stored, bool shiftHeld, QSize defaultSize, QSize mainSize)
{
    // A stored 0 x 300 counts as nothing stored, because both sides must be set.
    QSize size = stored.width() != 0 && stored.height() != 0 && !shiftHeld ? stored : defaultSize;
    if (!mainSize.isEmpty()) {
        size.setWidth(std::min(size.width(), mainSize.width()));
        size.setHeight(std::min(size.height(), mainSize.height()));
    }
    return size;
}

int SeznAutoHeight(const TSeznHeightParts &p, int mainHeight)
{
    if (mainHeight <= 0) return -1;
    const int rowHeight = p.RowHeight == 0 ? 16 : p.RowHeight;
    // With header 30, buttons 40, RowHeight 0 (so 16), 5 rows and 1 footer row: 30 + 0 + 40 + 96 +
    // 80, and the frame makes 254. A main window 200 high cuts that to 190.
    int height = std::max(p.Header, 0) + std::max(p.Description, 0) + p.Buttons + rowHeight * (p.Rows + p.FooterRows) + 80;
    height += 8; // the themed frame
    if (p.Detail >= 0) {
        height += p.Detail;
        if (p.Rows < 10) height += 50;
    }
    if (p.Pick >= 0) height += p.Pick;
    return std::min(height, mainHeight - 10);
}

QString SeznFieldDefsListing(TFieldDefsMXView defs, const DataSet *dataSet)
{
    QStringList lines;
    for (size_t i = 0; i < defs.size(); ++i) {
        const TFieldDefMX &def = defs[i];
        const Field *f = dataSet ? dataSet->FindField(def.FieldName) : nullptr;
        const QString value = f ? f->AsString() : QStringLiteral("neexistuje");
        // The four texts go into one arg call, which fills them in a single pass, so a "%1" inside
        // a value is not taken for a placeholder.
        lines << QStringLiteral("%1\t%2%3%4   %5")
                     .arg(i)
                     .arg(PadStrSpace(def.FieldName, 30, false), PadStrSpace(def.DisplayLabel, 30, false),
                          def.Visible ? QStringLiteral("1") : QStringLiteral("0"), value);
    }
    return lines.join(QLatin1Char('\n'));
}

QString SeznColumnsListing(const TDBGridMX &grid)
{
    QStringList lines;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        const GridColumn *c = grid.Column(i);
        lines << QStringLiteral("%1\t%2\t%3\t%4").arg(i).arg(c->FieldName(), c->Title()).arg(c->Width());
    }
    return lines.join(QLatin1Char('\n'));
}
