/*
 * Checks the shared image lists and the menu of message parameters. Other code picks a picture by
 * its index, so the tests compare the lists with their tables of names and some fixed indexes with
 * the expected pictures. The menu is built from the registered record classes, and the tag of each
 * item tells which parameter of which class was chosen.
 */
#include "ShellImages.h"
#include "UrTestClasses.h"
#include "uTabSpolVCLUr.h"
#include "uTabVCLUr.h"

#include "AppUtilsMX.h"
#include "StdIcons.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace {
// Brings both icons to one size and pixel format, so that comparing two images compares the
// pictures and not how they were stored.
QImage imageOf(const QIcon &icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

class TParamClass : public TZaznamClassOf<TParamClass, urtest::TVyrobnaClass, urtest::TVyrobna> {
public:
    QString ClassName() const override { return QStringLiteral("TParamTest"); }
    QString GetName() const override { return QStringLiteral("Výrobna"); }
    TParametryZpravy GetParametryZpravy() const override
    {
        return {{QStringLiteral("Kod"), QStringLiteral("KOD"), QStringLiteral("Kód")},
                {QStringLiteral("Nazev"), QStringLiteral("NAZEV"), QStringLiteral("Název")}};
    }
};

class TtabVCLTest : public TtabVCLUr {
protected:
    // One picture replaces the real list, so the test can tell that Create has loaded the images
    // through this override.
    void LoadImages() override { LoadImageNames(ImageList16, {QStringLiteral("vyrobna_16")}, 16); }
};
} // namespace

TEST(ImageLists, EveryListLoadsInItsOrderAtItsSize)
{
    TTabSpolVCLUr modul;
    EXPECT_EQ(TabSpolVCLUr(), &modul);
    modul.LoadImageList();
    const struct {
        const QList<QIcon> *list;
        const QStringList *names;
        int size;
    } lists[] = {{&modul.ImageList48, &TTabSpolVCLUr::ImageList48Names(), 48},
                 {&modul.ImageList16, &TTabSpolVCLUr::ImageList16Names(), 16},
                 {&modul.SysImageList16, &TTabSpolVCLUr::SysImageList16Names(), 16},
                 {&modul.SysImageList48, &TTabSpolVCLUr::SysImageList48Names(), 48}};
    for (const auto &l : lists) {
        // A name without a picture would shift all later indexes, so the sizes must agree before
        // the pictures are looked at.
        ASSERT_EQ(l.list->size(), l.names->size());
        for (const QIcon &icon : *l.list) {
            EXPECT_FALSE(icon.isNull());
            // value(0) yields an invalid size when the icon has none, so the check fails instead
            // of reading past the end.
            EXPECT_EQ(icon.availableSizes().value(0), QSize(l.size, l.size));
        }
    }
    // Indexes other code relies on: the close and find glyphs of every list, the standard icons.
    struct Index {
        int index;
        QIcon expected;
    } indexes[] = {{18, LoadShellImage(QStringLiteral("zavrit_16"), 16)},
                   {32, LoadShellImage(QStringLiteral("vyhledat_16"), 16)},
                   {43, LoadStdIconSize(16, StdIconKind::Error)},
                   {46, LoadStdIconSize(16, StdIconKind::Warning)},
                   {55, LoadShellImage(QStringLiteral("upzn_16"), 16)}};
    // Must stop the test on failure: the loop below reads up to index 55, the last of 56.
    ASSERT_EQ(modul.SysImageList16.size(), 56);
    for (const Index &i : indexes)
        EXPECT_EQ(imageOf(modul.SysImageList16[i.index], 16), imageOf(i.expected, 16)) << i.index;
}

TEST(ImageLists, NamesAreFoundWithoutRegardToCaseAndBadRequestsAreProgrammingErrors)
{
    EXPECT_EQ(imageOf(LoadShellImage(QStringLiteral("TISK_16"), 16), 16),
              imageOf(LoadShellImage(QStringLiteral("tisk_16"), 16), 16));
    EXPECT_TRUE(ShellImageExists(QStringLiteral("Prihlasovaci_Udaje_48")));
    // The pictures of the product's module are there as well.
    for (const char *name : {"vyrobna_16", "fakvyd_16", "odberatel_16", "vyroba_16", "objednavkaProgramu_48",
                             "pripominka_48", "uhrada_fak_48", "nastaveni_48", "vyuctovani_48",
                             "aktualizaceprogramu_48", "Tisk_48", "email_48", "ZAVRIT_48", "datum_48"})
        EXPECT_TRUE(ShellImageExists(QLatin1String(name))) << name;
    // The picture exists, but the size asked for does not match the 16 in its name.
    EXPECT_THROW(LoadShellImage(QStringLiteral("tisk_16"), 32), EAssertionFailed);
    EXPECT_THROW(LoadShellImage(QStringLiteral("neexistuje_16"), 16), EAssertionFailed);
}

TEST(ImageLists, TheMessageParameterMenuListsTheClassesThatOfferParameters)
{
    urtest::UrFramework fw;
    RegisterUrClass(urtest::TFakturaClass::Instance()); // offers none
    RegisterUrClass(TParamClass::Instance());
    TtabVCLUr &modul = TtabVCLUr::Create(std::make_unique<TtabVCLTest>());
    EXPECT_EQ(TabVCLUr(), &modul);
    ASSERT_EQ(modul.ImageList16.size(), 1);

    QMenu *menu = modul.GetMenuParametryZpravy();
    EXPECT_EQ(modul.GetMenuParametryZpravy(), menu); // built once
    const QList<QAction *> items = menu->actions();
    // One submenu, the separator and the free parameter: the class without parameters is
    // registered too but gets no entry.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Výrobna"));
    const QList<QAction *> params = items[0]->menu()->actions();
    ASSERT_EQ(params.size(), 2);
    // A tag is 100 times the class number plus the position of the parameter, so a class numbered
    // 3 would get 300 and 301. The free parameter has tag 0.
    const int base = 100 * TypTabAgToInt(TParamClass::Instance().GetTypTabAg());
    EXPECT_EQ(params[1]->text(), QStringLiteral("NAZEV"));
    EXPECT_EQ(MenuItemTag(params[0]), base);
    EXPECT_EQ(MenuItemTag(params[1]), base + 1);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Vložit volný parametr..."));
    EXPECT_EQ(MenuItemTag(items[2]), 0);
    // The module is global; it must be freed here, while the framework and the registered classes
    // still exist.
    TtabVCLUr::Free();
    EXPECT_EQ(TabVCLUr(), nullptr);
}
