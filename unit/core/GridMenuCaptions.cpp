/*
 * Maps each menu entry to its fixed Czech caption.
 */
#include "GridMenuCaptions.h"

QString GridMenuCaption(TGridMenuCaption Caption)
{
    // Without a default branch the compiler can warn when a new entry has no caption; a value
    // outside the enumeration gets the empty text below.
    switch (Caption) {
    // An inserted word must bring its own leading space; an empty one gives "Označovat záznamy".
    case TGridMenuCaption::Oznacovat: return QStringLiteral("Označovat%s záznamy");
    case TGridMenuCaption::OznacitVse: return QStringLiteral("Označit%s vše");
    case TGridMenuCaption::OdoznacitVse: return QStringLiteral("Odoznačit%s vše");
    case TGridMenuCaption::InverzeOznaceni: return QStringLiteral("Inverze%s označení");
    case TGridMenuCaption::Kopirovat: return QStringLiteral("Kopírovat");
    case TGridMenuCaption::Vlozit: return QStringLiteral("Vložit");
    case TGridMenuCaption::Hledat: return QStringLiteral("Hledat");
    case TGridMenuCaption::EditorPoli: return QStringLiteral("Editor polí");
    case TGridMenuCaption::Tisk: return QStringLiteral("Tisk");
    case TGridMenuCaption::FieldValueAdmin: return QStringLiteral("FieldValue-ADMIN");
    }
    return {};
}
