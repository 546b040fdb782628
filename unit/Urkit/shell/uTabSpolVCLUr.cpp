/*
 * Keeps the shared picture lists, the manager-password question and the pager look behind one
 * globally reachable object. The constructor registers the object and the destructor withdraws it,
 * so TabSpolVCLUr() gives null outside its lifetime. The lists stay empty until LoadImageList
 * runs; it passes each static name list through LoadImageNames, which turns every name into one
 * icon at the same position. Because other code refers to icons by number, the order and length of
 * the name lists are a contract: a name may be replaced or added at the end, but not inserted or
 * removed.
 */
#include "uTabSpolVCLUr.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "ShellImages.h"
#include "StdIcons.h"
#include "SysUtilsMX.h"

namespace {
// Not an owner: whoever creates the object also destroys it.
TTabSpolVCLUr *g_tabSpolVCL = nullptr;

// Fills a run of positions with one picture, so that the names after it keep their indexes. A
// count of zero or less gives an empty list.
QStringList repeat(const QString &name, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i) list << name;
    return list;
}
} // namespace

TTabSpolVCLUr *TabSpolVCLUr()
{
    return g_tabSpolVCL;
}

// The latest object constructed becomes the one TabSpolVCLUr() returns.
TTabSpolVCLUr::TTabSpolVCLUr()
{
    g_tabSpolVCL = this;
}

TTabSpolVCLUr::~TTabSpolVCLUr()
{
    // The comparison keeps a newer registered instance in place when an older one is destroyed
    // after it.
    if (g_tabSpolVCL == this) g_tabSpolVCL = nullptr;
}

const QStringList &TTabSpolVCLUr::ImageList48Names()
{
    static const QStringList names{QStringLiteral("otaznik_48"),          QStringLiteral("PRIPOJIT_K_DATABAZI_48"),
                                   QStringLiteral("TYP_48"),              QStringLiteral("VYBER_48"),
                                   QStringLiteral("VLASTNOSTI_48"),       QStringLiteral("prihlasovaci_udaje_48"),
                                   QStringLiteral("vyber_aplikace_48")};
    return names;
}

const QStringList &TTabSpolVCLUr::ImageList16Names()
{
    static const QStringList names{QStringLiteral("otaznik_16"), QStringLiteral("run_16")};
    return names;
}

const QStringList &TTabSpolVCLUr::SysImageList16Names()
{
    static const QStringList names = [] {
        // Positions 0 to 5 hold the question-mark picture, so the named pictures start with
        // textPozn_16 at 6 and run to storno_zaznamu_16 at 23.
        QStringList n = repeat(QStringLiteral("otaznik_16"), 6);
        n << QStringLiteral("textPozn_16") << QStringLiteral("folderOrange_16") << QStringLiteral("editor_16")
          << QStringLiteral("help_16") << QStringLiteral("info_komplexni_16") << QStringLiteral("info_obecne_16")
          << QStringLiteral("info_system_16") << QStringLiteral("intrastat_16") << QStringLiteral("nastaveni_16")
          << QStringLiteral("obnovit_16") << QStringLiteral("ok_16") << QStringLiteral("ulozeni_16")
          << QStringLiteral("zavrit_16") << QStringLiteral("opravit_16") << QStringLiteral("pridat_16")
          << QStringLiteral("smazat_16") << QStringLiteral("stop_16") << QStringLiteral("storno_zaznamu_16");
        // Fills positions 24 and 25, which puts server_odpojen_16 at 26.
        n << repeat(QStringLiteral("otaznik_16"), 2);
        // Covers positions 26 to 42. otaznik_16 at 31 and the second opravit_16 at 38 are repeats
        // that hold their places; dropping one would shift all that follows.
        n << QStringLiteral("server_odpojen_16") << QStringLiteral("server_pripojen_16") << QStringLiteral("system_16")
          << QStringLiteral("upozorneni_16") << QStringLiteral("volne_udaje_16") << QStringLiteral("otaznik_16")
          << QStringLiteral("vyhledat_16") << QStringLiteral("filtr_16") << QStringLiteral("zaznam_16")
          << QStringLiteral("Lock_16") << QStringLiteral("UnLock_16") << QStringLiteral("Excel_16")
          << QStringLiteral("opravit_16") << QStringLiteral("tecka_16") << QStringLiteral("TISK_16")
          << QStringLiteral("TISK_UKAZKA_16") << QStringLiteral("presun_na_16");
        // Positions 43 to 46. The asterisk names must match the table in LoadImageNames exactly,
        // letter case included.
        n << QStringLiteral("*Chyba") << QStringLiteral("*Informace") << QStringLiteral("*Otaznik")
          << QStringLiteral("*Varovani");
        // Positions 47 to 55, which makes 56 names in total.
        n << QStringLiteral("Word_16") << QStringLiteral("script_16") << QStringLiteral("OtevritSoubor_16")
          << QStringLiteral("SkladSys_16") << QStringLiteral("obrazek_16") << QStringLiteral("SendEmail_16")
          << QStringLiteral("internet_16") << QStringLiteral("kalkulacka_16") << QStringLiteral("upzn_16");
        return n;
    }();
    return names;
}

const QStringList &TTabSpolVCLUr::SysImageList48Names()
{
    // filtr_48 stands at both 0 and 1, so AplLogo_48 is at index 2 and internet_48 at 6.
    static const QStringList names{QStringLiteral("filtr_48"),
                                   QStringLiteral("filtr_48"),
                                   QStringLiteral("AplLogo_48"),
                                   QStringLiteral("Prihlasovaci_Udaje_48"),
                                   QStringLiteral("Typ_48"),
                                   QStringLiteral("FAKTURA_ZALOHOVA_sys_48"),
                                   QStringLiteral("internet_48")};
    return names;
}

void LoadImageNames(QList<QIcon> &list, const QStringList &names, int size)
{
    static const struct {
        const char *name;
        StdIconKind kind;
    } stdIcons[] = {{"*Chyba", StdIconKind::Error},
                    {"*Informace", StdIconKind::Information},
                    {"*Otaznik", StdIconKind::Question},
                    {"*Varovani", StdIconKind::Warning}};
    // Clearing first makes a repeated load replace the icons; appending to the old ones would move
    // every index.
    list.clear();
    // Each name adds exactly one icon, from the table or from the shell pictures, so an icon's
    // index equals its name's index. The table's names must stay distinct, because the inner loop
    // does not stop at a match and a duplicate would add a second icon.
    for (const QString &name : names) {
        bool standard = false;
        for (const auto &s : stdIcons)
            if (name == QLatin1String(s.name)) {
                list << LoadStdIconSize(size, s.kind);
                standard = true;
            }
        if (!standard) list << LoadShellImage(name, size);
    }
}

// The size passed here has to agree with the size in the list's name. Calling it again rebuilds
// all four lists.
void TTabSpolVCLUr::LoadImageList()
{
    LoadImageNames(ImageList48, ImageList48Names(), 48);
    LoadImageNames(ImageList16, ImageList16Names(), 16);
    LoadImageNames(SysImageList16, SysImageList16Names(), 16);
    LoadImageNames(SysImageList48, SysImageList48Names(), 48);
}

int TTabSpolVCLUr::ShowMngrPristup() const
{
    try {
        // The result is the position of the chosen button in this list, so reordering the buttons
        // changes the meaning of the returned numbers.
        return UserDialog(QStringLiteral("Tato operace vyžaduje zadání manažerského hesla."),
                          QStringLiteral("Kontrola přístupu"),
                          {QStringLiteral("&Zadat heslo"), QStringLiteral("&Konec akce"),
                           QStringLiteral("Zapo&mněl/a jsem heslo")},
                          false, MB_ICONWARNING, {}, true, 1, true, {}, 0xFFFF, 1);
    } catch (const EAbort &) {
        // A cancelled dialog arrives as an exception and is turned into 1, the index of the button
        // that ends the action, so callers need no handler of their own for it.
        return 1;
    }
}

// The pane is moved up by one pixel to overlap the lower edge of the tab bar; with the same white
// background the selected tab then looks joined to its page.
QString TTabSpolVCLUr::PagerStyleSheet() const
{
    // A light office look: flat tabs, the active one white and raised by a coloured top edge.
    return QStringLiteral(
        "QTabWidget::pane { border: 1px solid #a0b4cf; top: -1px; background: #ffffff; }"
        "QTabBar::tab { background: #dde7f5; border: 1px solid #a0b4cf; border-bottom: none;"
        " padding: 3px 8px; margin-right: 1px; border-top-left-radius: 3px; border-top-right-radius: 3px; }"
        "QTabBar::tab:selected { background: #ffffff; border-top: 2px solid #e8a33d; }"
        "QTabBar::tab:!selected:hover { background: #eef3fb; }");
}
