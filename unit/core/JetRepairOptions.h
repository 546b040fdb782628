#pragma once
// What the opening, repair and compact of a local database file take from the
// layers that know the database: the salvage's reference structure and
// progress, the schemas the program's structure versions write, the
// structure version a salvage may have lost, and the user's word where the
// start cannot tell which of the files beside the database holds the
// latest data.

#include "LocalCompactResult.h"
#include "LocalMaintenance.h"
#include "LocalMaintenanceFiles.h"
#include "LocalSalvage.h"

#include <QString>
#include <QStringList>
#include <functional>

struct TJetRepairOptions : LocalCompactOptions {
    TJetRepairOptions() = default;
    // Only what the salvage takes.
    TJetRepairOptions(const LocalSalvageOptions &salvage) : LocalCompactOptions(salvage) {}

    // Run on a salvaged copy (`copy`, closed, not yet put in place) with the
    // salvage's account: where the row that holds the database's structure
    // version could not be read, writes it back as the copy's tables show
    // it. Returns the version written; -1 when nothing was written.
    std::function<int(const QString &copy, const LocalCompactResult &salvage)> restoreStructureVersion;
    // Asks the user which of the files that may hold the database's data is
    // to be the database, where the start cannot tell: the question and its
    // buttons; the button pressed, -1 when none. Unset: the start keeps what
    // stands at the database's name, or the file it would offer first.
    std::function<int(const QString &text, const QStringList &buttons)> askUser;
};
