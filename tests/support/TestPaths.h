#pragma once
// The source tree's folders and the built programs the tests use. The build
// writes them to PelvarTestPaths.txt at the top of the build folder, and they
// are read from there at run time, so that no compiled file names a folder
// of this checkout and the compiler cache serves a clone in another folder.

#include <QString>

// The shipped files (resources/).
QString TestResourcesDir();
// The shared test support folder (tests/support), with its test servers.
QString TestSupportDir();
// The golden SOAP envelopes of the web service tests.
QString TestWebServiceGoldenDir();
// The built program.
QString TestPelvarProgram();
// The second record-framework instance the coordination tests start.
QString TestOtherInstanceProgram();
