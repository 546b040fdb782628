/*
 * Holds the single application picture module and builds its menu of message parameters on demand.
 * Create takes ownership and loads the pictures, TabVCLUr() lends the instance out, and Free
 * destroys it together with the menu.
 */
#include "uTabVCLUr.h"

#include "AppUtilsMX.h"
#include "uUrClass.h"
#include "uUrClassList.h"

#include <QMenu>

namespace {
std::unique_ptr<TtabVCLUr> g_tabVCL;
} // namespace

TtabVCLUr *TabVCLUr()
{
    return g_tabVCL.get();
}

TtabVCLUr::~TtabVCLUr() = default;

TtabVCLUr &TtabVCLUr::Create(std::unique_ptr<TtabVCLUr> module)
{
    // The module must not be null. It is installed before loading, so TabVCLUr() already works
    // inside LoadImages.
    g_tabVCL = std::move(module);
    g_tabVCL->LoadImages();
    return *g_tabVCL;
}

void TtabVCLUr::Free()
{
    g_tabVCL.reset();
}

QMenu *TtabVCLUr::GetMenuParametryZpravy()
{
    // Classes registered after the first call do not appear in the kept menu.
    if (FMenuParametryZpravy) return FMenuParametryZpravy.get();
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("FMenuParametryZpravy"));
    if (const TUrClassList *classes = UrClassList()) {
        for (const TZaznamClass *cls : *classes) {
            const TParametryZpravy params = cls->GetParametryZpravy();
            if (params.empty()) continue;
            QMenu *sub = menu->addMenu(cls->GetName());
            // The second parameter (i = 1) of a class with identity 12 gets the tag 1 + 1200 =
            // 1201. Tags stay distinct between classes only while each has at most 100 parameters.
            const int base = 100 * TypTabAgToInt(cls->GetTypTabAg());
            for (size_t i = 0; i < params.size(); ++i) {
                QAction *item = sub->addAction(params[i].ParameterName);
                SetMenuItemTag(item, static_cast<int>(i) + base);
            }
        }
    }
    menu->addSeparator();
    SetMenuItemTag(menu->addAction(QStringLiteral("Vložit volný parametr...")), 0);
    FMenuParametryZpravy = std::move(menu);
    return FMenuParametryZpravy.get();
}
