/*
 * Loads the product's pictures by name into the two lists. A picture's position is its index, so
 * the names must stay in the order of the enums Obrazek16 and Obrazek48.
 */
#include "uTabVCLPvr.h"

#include "ShellImages.h"

#include <QMenu>

TtabVCLPvr::TtabVCLPvr() = default;
TtabVCLPvr::~TtabVCLPvr() = default;

void TtabVCLPvr::LoadImages()
{
    // For example "vyroba_16" is the seventh name and so has index 6, which is oVyroba.
    for (const char *name : {"vyrobna_16", "fakvyd_16", "odberatel_16", "folderorange_16", "info_obecne_16",
                             "nastaveni_16", "vyroba_16", "tisk_16"})
        ImageList16 << LoadShellImage(QString::fromLatin1(name), 16);
    for (const char *name : {"nastaveni_48", "faktura_zalohova_sys_48", "vlastnosti_48", "vyuctovani_48",
                             "aktualizaceprogramu_48", "otaznik_48", "pripominka_48", "tisk_48", "email_48"})
        ImageList48 << LoadShellImage(QString::fromLatin1(name), 48);
}
