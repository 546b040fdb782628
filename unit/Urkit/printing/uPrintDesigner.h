#pragma once
// The designer a print opens: the template designer on the wrapper's
// template, or, for "Upravit výsledek", the result editor on the prepared
// pages the wrapper turned into a template. Both run through the dialog
// service and prepare through the wrapper, so the preview and the outputs
// show what the print would. The start-up installs it as the print
// services' designer.

struct TReportDesignerOptions;
class TTiskMX;

// True when the user changed the template (the caller asks whether to save it).
bool OtevritNavrhar(TTiskMX &tisk, const TReportDesignerOptions &options);
