/*
 * Connects the general feedback form with the product: the address is read from the settings at
 * each call.
 */
#include "uInputChybaPvr.h"

#include "uPvrModul.h"

QString TfInputChybaPvr::GetEmailAddress() const
{
    return PvrNastaveni().EmailChyby;
}

TfInputChybaClass InputChybaPvrClass()
{
    return [](QWidget *parent) -> TfInputChyba * { return new TfInputChybaPvr(parent); };
}

QString PvrNazevProgramu()
{
    return QStringLiteral("Pelvar");
}

QString PvrDodavatel()
{
    return QStringLiteral("Morvex s.r.o.");
}
