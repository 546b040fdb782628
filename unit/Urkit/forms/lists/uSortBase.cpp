/*
 * Keeps the sort of a list in two parallel arrays: entry i of FDesc is the direction of entry i of
 * FFieldNames, so the methods here change both together. GetOrderBy turns them into the order
 * text, GetNameSort into captions and SetSortMarkerTitle into title markers. None of these is
 * triggered by a change of the fields; the caller asks for them afterwards.
 */
#include "uSortBase.h"

#include "Exception.h"
#include "LogMX.h"
#include "SeznGrid.h"
#include "StrUtilsMX.h"
#include "dbUtilsMX.h"
#include "uDispecerFieldNameBase.h"
#include "SeznGridHost.h"

#include <QScopeGuard>

QString SortOrderText(const StringArray &fieldNames, const BooleanArray &desc)
{
    QStringList parts;
    for (qsizetype i = 0; i < fieldNames.size(); ++i)
        parts << (i < desc.size() && desc[i] ? fieldNames[i] + QStringLiteral(" desc") : fieldNames[i]);
    return parts.join(QStringLiteral(", "));
}

void SortTitleClick(StringArray &fieldNames, BooleanArray &desc, const QString &fieldName, bool ctrl)
{
    const int i = StrArrayIndexOf(fieldNames, fieldName);
    // With "a" sorted, Ctrl and a click on b give "a, b"; the same click again gives "a, b desc".
    // The place of b in the order stays.
    if (ctrl) {
        if (i >= 0) {
            desc[i] = !desc[i];
        } else {
            fieldNames << fieldName;
            desc << false;
        }
        return;
    }
    // Clicks on a alone give "a", "a desc", "a" in turn. A field not sorted by before has i = -1
    // and starts ascending; the other fields drop out.
    const bool descending = i >= 0 && !desc.value(i);
    fieldNames = {fieldName};
    desc = {descending};
}

TSortBase::TSortBase(ISeznGridHost *list) : FfFormUrSeznBase(list) {}

TSortBase::~TSortBase() = default;

void TSortBase::GetAdditionalFieldNames(StringArray &names)
{
    names.clear();
}

QWidget *TSortBase::CreateSortPanel(QWidget *)
{
    return nullptr;
}

void TSortBase::GetSortCaption(const TFieldDefMX &def, QString &caption)
{
    caption = PipeToSeparator(def.DisplayLabel, QStringLiteral(" - "), false);
}

void TSortBase::GetOrderBy(bool sql, const QString &, QString &result)
{
    MX_ASSERT_MSG(!sql, QStringLiteral("TSortBase builds no SQL ORDER BY"));
    // Replacing comes first, so the additional fields are checked against the final names. They
    // stay in FFieldNames after the call; a repeated call adds no duplicates because AddFiledName
    // skips fields already present.
    ReplaceFieldNames();
    StringArray additional;
    GetAdditionalFieldNames(additional);
    for (const QString &name : additional) AddFiledName(name, false);
    result = SortOrderText(FFieldNames, FDesc);
}

void TSortBase::AddFiledName(const QString &fieldName, bool desc, int index, bool vseSmazat)
{
    if (vseSmazat) Clear();
    // A field already present keeps both its place and its direction, whatever desc and index say.
    if (StrArrayIndexOf(FFieldNames, fieldName) >= 0) return;
    // An index out of range appends: with two fields, -1 and 5 both become 2.
    if (index < 0 || index > FFieldNames.size()) index = static_cast<int>(FFieldNames.size());
    FFieldNames.insert(index, fieldName);
    FDesc.insert(index, desc);
}

void TSortBase::Clear()
{
    FFieldNames.clear();
    FDesc.clear();
}

void TSortBase::Assign(const TSortBase &source)
{
    FFieldNames = source.FFieldNames;
    FDesc = source.FDesc;
}

void TSortBase::GetNameSort(QString &text)
{
    QStringList captions;
    for (const QString &name : FFieldNames) {
        QString caption;
        GetSortCaption(FindFieldDef(name, FfFormUrSeznBase->FieldDefsMX()), caption);
        captions << caption;
    }
    text = captions.isEmpty() ? QStringLiteral("--") : captions.join(QStringLiteral(", "));
}

void TSortBase::SetSortMarkerTitle()
{
    // Without a sort this is empty and the loop below clears the markers of every column.
    const QString first = FFieldNames.value(0);
    // Every grid over the list's rows shows the same sort.
    for (TSeznGrid *grid : FfFormUrSeznBase->ListGrids()) {
        // Caught per grid, so a failure in one is logged and the remaining grids still get their
        // markers.
        try {
            grid->BeginUpdateMX();
            // Ends the update even when a column throws; otherwise the grid would stay locked.
            const auto end = qScopeGuard([grid] { grid->EndUpdateMX(); });
            for (int i = 0; i < grid->ColumnCount(); ++i) {
                GridColumn *c = grid->Column(i);
                const bool sorted =
                    !first.isEmpty() && c->FieldName().compare(first.trimmed(), Qt::CaseInsensitive) == 0;
                c->SetTitleSortMarker(!sorted ? SortMarker::None : FDesc.value(0) ? SortMarker::Up : SortMarker::Down);
                c->TitleSortIndex = sorted ? 1 : 0;
            }
        } catch (const Exception &e) {
            WriteLog(lsError,
                     QStringLiteral("TSortBase.SetSortMarkerTitle ") + first + QStringLiteral(": ") + e.message());
        }
        grid->SyncSortIndicator();
    }
}
