#pragma once
// A record list's e-mail and SMS about its records: the list picks the
// records (the current one or the marked ones), the composition (a library
// above the forms, through the forms services) writes the message. It works
// on the list through ISeznZpravyHost.

#include "SeznZpravyHost.h"

class TSeznZpravy {
public:
    explicit TSeznZpravy(ISeznZpravyHost &host);

    void VytvoritEmail();
    void VytvoritSms();
    // The SMS template type the registered SMS composition gives; 0 without one.
    static int DefaultTypSms();

private:
    ISeznZpravyHost &FHost;
    TfFormUrSeznBase &FList;
};
