#pragma once
// Pictures the tests leave for a person to look at: windows, the first page
// of a produced PDF, copies of produced files. They are written only when the
// environment variable PELVAR_SCREENSHOTS names a folder, and only into that
// folder (made when missing); without it every call does nothing. A name is a
// plain file name: one that reaches out of the folder fails the test and
// writes nothing. A picture of an earlier run under the same name is replaced.

#include <QString>

class QWidget;

// The folder, made when missing; empty without PELVAR_SCREENSHOTS.
QString ScreenshotDir();
// The path of a file of that name in the folder; empty without the folder or
// for a name that is not a plain file name.
QString ScreenshotPath(const QString &fileName);
// The widget as drawn now, saved as "<name>.png", and its widgets as text
// (WidgetTreeDump.h) as "<name>.tree.txt".
void SaveScreenshot(QWidget &widget, const QString &name);
// The first page of a PDF, rendered as "<name>.png".
void SavePdfScreenshot(const QString &pdf, const QString &name);
// A copy of a file the test produced, kept as fileName.
void KeepScreenshotCopy(const QString &file, const QString &fileName);
// The running test's full name ("Suite_Test", parameters after "_"), for
// naming what it leaves.
QString ScreenshotTestName();
