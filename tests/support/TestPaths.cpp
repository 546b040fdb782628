#include "TestPaths.h"

QString TestResourcesDir()
{
    return QStringLiteral(PELVAR_RESOURCES_DIR);
}

QString TestSupportDir()
{
    return QStringLiteral(PELVAR_TEST_SUPPORT_DIR);
}
