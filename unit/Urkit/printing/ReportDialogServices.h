#pragma once
// The questions of printing and of the report preview (print dialog, export
// file, page setup, error message) asked through the program's dialog
// service, so that flows that print stay scriptable. The start-up's wiring
// installs them; tests install them under a scripted dialog service.

#include "ReportPreviewServices.h"

ReportPreviewServices ReportPreviewDialogServices();
