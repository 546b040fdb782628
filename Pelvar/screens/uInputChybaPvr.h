#pragma once
// The product's feedback and error-report form: every report goes to the
// maker's error-report address (the setting "EmailChyby").

#include "uInputChyba.h"

class TfInputChybaPvr : public TfInputChyba {
public:
    using TfInputChyba::TfInputChyba;
    QString GetEmailAddress() const override;
};

// The form class the framework's own feedback calls take.
TfInputChybaClass InputChybaPvrClass();

// The program's name and its supplier, as its feedback and error reports name them.
QString PvrNazevProgramu();
QString PvrDodavatel();
