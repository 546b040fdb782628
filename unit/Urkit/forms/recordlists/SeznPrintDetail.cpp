/*
 * Keeps detail panels in step with a print table by hooking its after-scroll event. Follow picks
 * the panels, and each move of the master then refreshes them by the value of their join field.
 * The hook holds this object and the destructor writes to the master, so the master has to outlive
 * it. Datasets lists the grid panels whether they are followed or not.
 */
#include "SeznPrintDetail.h"

#include "AdoMD.h"
#include "Field.h"

TSeznPrintDetail::TSeznPrintDetail(TAdoMD &master, TDetailFormMXArray details)
    : FMaster(master), FDetails(std::move(details))
{
}

TSeznPrintDetail::~TSeznPrintDetail()
{
    if (FFollowing) FMaster.AfterScroll = std::move(FPreviousAfterScroll);
}

void TSeznPrintDetail::Follow(bool designing, const QStringList &templateDatasets)
{
    FFollowed.clear();
    for (const auto &detail : FDetails) {
        const auto *grid = dynamic_cast<const TDetailFormGridBase *>(detail.get());
        if (designing || (grid && templateDatasets.contains(grid->GetNameFastReport(), Qt::CaseInsensitive)))
            FFollowed.push_back(detail.get());
    }
    // Hooked only once: a second Follow would save this very handler as the previous one, and it
    // would then call itself without end.
    if (!FFollowing) {
        FFollowing = true;
        FPreviousAfterScroll = FMaster.AfterScroll;
        FMaster.AfterScroll = [this](DataSet &ds) {
            if (FPreviousAfterScroll) FPreviousAfterScroll(ds);
            refresh();
        };
    }
    refresh();
}

void TSeznPrintDetail::refresh()
{
    if (!FMaster.Active() || FMaster.IsEmpty()) return;
    for (TDetailFormMX *detail : FFollowed) {
        const Field *join = FMaster.FindField(detail->GetFieldNameJoin());
        // A missing or null join field passes -1 as the id.
        detail->Refresh(join && !join->Value().isNull() ? join->Value().toInt() : -1, false);
    }
}

std::vector<std::pair<QString, TAdoMD *>> TSeznPrintDetail::Datasets() const
{
    std::vector<std::pair<QString, TAdoMD *>> out;
    for (const auto &detail : FDetails)
        if (const auto *grid = dynamic_cast<const TDetailFormGridBase *>(detail.get()))
            out.emplace_back(grid->GetNameFastReport(), &detail->AdoMD());
    return out;
}
