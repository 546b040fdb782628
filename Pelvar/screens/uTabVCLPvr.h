#pragma once
// The product's pictures: the 16-pixel list of the tree, the pages, the tool
// bar and the menu (indexes as the registers name them), and the 48-pixel
// list of the side buttons.

#include "uTabVCLUr.h"

class TtabVCLPvr : public TtabVCLUr {
public:
    TtabVCLPvr();
    ~TtabVCLPvr() override;

    // Indexes of the 16-pixel list.
    enum Obrazek16 { oVyrobna, oFakVyd, oDistributor, oSkupina, oInfo, oNastaveni, oVyroba, oTisk };
    // Indexes of the 48-pixel list.
    enum Obrazek48 { oNastaveniVyrobce, oNastaveniFakturace, oNastaveniVyrobny, oZapsatVyuctovani,
                     oAktualizace, oDotaz, oPripominka, oTisk48, oEmail48 };

protected:
    void LoadImages() override;
};
