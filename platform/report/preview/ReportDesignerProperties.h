#pragma once
// The properties the template designer shows and edits for a page, a band or
// an object: each on a page of the property editor ("Obecné", "Text",
// "Písmo", ...), with its caption, its value as the user reads it (lengths in
// millimetres, choices and Booleans in words, colours as #rrggbb) and a check
// of what the user types. Setting a property changes nothing but that one
// value, so a template keeps every property the user did not touch.

#include "ReportTemplate.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum class ReportPropertyKind {
    Text,
    Length,  // report units shown in millimetres
    Mm,      // millimetres (paper, margins)
    Number,
    Integer,
    YesNo,   // "Ano", "Ne"
    Choice,  // one of `choices`
    Color,   // "#rrggbb" or "žádná"
    ReadOnly,
};

struct ReportDesignerProperty {
    QString tab;
    QString caption;
    ReportPropertyKind kind = ReportPropertyKind::Text;
    QStringList choices;
    std::function<bool(const ReportComponent &)> applies;
    std::function<QString(const ReportComponent &)> get;
    // Takes the typed text; returns why it does not fit (and changes nothing), or empty.
    std::function<QString(ReportComponent &, const QString &)> set;
};

// Every property, grouped by page in the order the pages show.
const std::vector<ReportDesignerProperty> &ReportDesignerProperties();
// The pages of the property editor in their order.
const QStringList &ReportDesignerPropertyTabs();
// The property of that caption that applies to the component; null when none.
const ReportDesignerProperty *FindReportDesignerProperty(const ReportComponent &component, const QString &caption);

// "vše", "žádný" or the sides ("vlevo nahoře vpravo dole") of a frame, and back.
QString ReportFrameSidesText(const ReportFrame &frame);
bool ReportParseFrameSides(const QString &text, ReportFrame &frame);
