#pragma once
// The one place that joins the libraries. Each library declares the services
// it calls upward through (TCoreServices, TWidgetsServices, TControlsServices,
// TUrServices, TShellServices, ReportPreviewServices); the start-up calls
// WireServices once, before any window opens, and every library gets the
// layers that answer it. Nothing is joined by static initialisation.

#include <QStringList>

void WireServices();

// The members no layer of this build answers yet, as "Struct.member": they
// stay empty, and the code answers as a program without that layer does.
// Building the layer means wiring the member and taking it off this list.
QStringList PendingServices();
