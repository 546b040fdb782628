/*
 * Fills two service hooks with functions that look up their provider at call time, so the hooks
 * can be set before the providers are installed.
 */
#include "uUrDataModuleServices.h"

#include "CoreServices.h"
#include "SysUtilsMX.h"
#include "uUrJetRoster.h"
#include "uUrServiceWrapper.h"
#include "uUrServices.h"
#include "uVPClass.h"

void ProvideDataModuleServices(TCoreServices &core, TUrServices &records)
{
    core.jetUserRoster = [](const QString &fileName) {
        const TUrServiceWrapper *coordinator = UrServiceWrapper();
        // A null coordinator must stop here, because the next line dereferences it.
        if (!coordinator) RaiseUnexpected(QStringLiteral("the roster of connected users is not installed"));
        return UrJetRoster(*coordinator, fileName);
    };
    records.vpDefinitions = []() -> const IUrVPDefinitions * { return VPClass(); };
}
