#pragma once
// The program's application object: every event is delivered inside the
// exception boundary (ExceptionBoundary.h), so no exception crosses Qt's event
// loop. Also what the visual layer answers for the layers below it, and Qt's
// own Czech texts.

#include "ExceptionBoundary.h"

#include <QApplication>
#include <QTranslator>

#include <memory>

class TApplicationMX : public QApplication {
public:
    TApplicationMX(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

struct TCoreServices;
struct TWidgetsServices;
// The members of the lower layers' services that the visual layer answers:
// the key flush and the pop-up hiding before an error is raised, the display
// facts of the diagnostic report, the progress and transfer windows, the
// network layer's proxy dialog, the widgets' exception boundary.
// The start-up's wiring installs them (and widget tests).
void ProvideVisualServices(TCoreServices &core, TWidgetsServices &widgets);

struct TSignalGuardServices;
// Handlers connected to signals (SignalGuard.h) hand what escapes them to the
// exception boundary.
void ProvideSignalBoundary(TSignalGuardServices &guard);

// Qt's own Czech texts ("qtbase_cs" from Qt's translations folder) for the
// standard dialogs and context menus, with QtCzechSupplement under them;
// false when the file is not installed.
bool InstallQtTranslations();

// The Czech texts "qtbase_cs" lacks: the kinds of entries a file dialog
// lists ("Folder", "Drive", ...). Installed before "qtbase_cs", so that one
// answers first for whatever it has.
std::unique_ptr<QTranslator> QtCzechSupplement(QObject *parent = nullptr);
