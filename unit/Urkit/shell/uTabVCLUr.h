#pragma once
// The application's module of pictures: its own 16- and 48-pixel image
// lists, which the product fills (LoadImages), and the menu of message
// parameters for composing e-mail and SMS texts. One instance per run,
// TabVCLUr(), made by TtabVCLUr::Create.

#include <QIcon>
#include <QList>
#include <memory>

class QMenu;

class TtabVCLUr {
public:
    virtual ~TtabVCLUr();
    TtabVCLUr(const TtabVCLUr &) = delete;
    TtabVCLUr &operator=(const TtabVCLUr &) = delete;

    // Makes module the instance and loads its pictures.
    static TtabVCLUr &Create(std::unique_ptr<TtabVCLUr> module);
    static void Free();

    QList<QIcon> ImageList16;
    QList<QIcon> ImageList48;

    // Built on first use and kept: per registered record class that offers
    // message parameters a sub-menu of them (tag = position + 100 x the
    // class's table identity), then "Vložit volný parametr..." (tag 0).
    QMenu *GetMenuParametryZpravy();

protected:
    TtabVCLUr() = default;
    virtual void LoadImages() = 0;

private:
    std::unique_ptr<QMenu> FMenuParametryZpravy;
};

TtabVCLUr *TabVCLUr();
