#pragma once
// Composition of an e-mail or SMS text from a template with placeholders
// #NAME# (letters of any alphabet, digits and "_" between two "#"): the
// record fills the ones its class names, the user is asked for the others.

#include "uClassMX.h"
#include "uParametrZpravy.h"

#include <QString>

class TZaznamBase;

// The composed text; the user's cancel is the silent abort.
QString SestavitZpravu(const TZaznamBase &zaznam, const QString &text, const TParametryZpravy &params);
// Asks the user for the values of the names in one dialog; false when cancelled.
bool ZadatParametryZpravy(const StringArray &names, StringArray &values);
