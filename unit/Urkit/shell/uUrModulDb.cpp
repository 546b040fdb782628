#include "uUrModulDb.h"

#include "AppUtilsMX.h"
#include "Exception.h"
#include "ShellServices.h"
#include "SysUtilsMX.h"
#include "uTabUr.h"

TUrModulDb *UrModulDb()
{
    const auto &modul = ShellServices().modulDb;
    return modul ? modul() : nullptr;
}

QString TUrModulDb::ZalohaPredUkoncenim()
{
    TTabUr *modul = TabUr();
    return modul ? modul->ZalohaPredUkoncenim() : QStringLiteral("Zálohování není k dispozici.");
}

TUrZavrenaDb::TUrZavrenaDb(bool zavrit)
{
    TUrModulDb *modul = UrModulDb();
    if (!zavrit || !modul || !PripojeniAktivni(modul->Pripojeni())) return;
    modul->ZavritDb();
    m_zavrena = true;
}

TUrZavrenaDb::~TUrZavrenaDb()
{
    Otevrit();
}

void TUrZavrenaDb::Otevrit()
{
    if (!m_zavrena) return;
    m_zavrena = false;
    TUrModulDb *modul = UrModulDb();
    if (!modul) return;
    // The operation's own error is on its way to the user; a failed reopening
    // is told on its own and never replaces it.
    try {
        modul->OtevritDb();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MsgBox(e.message(), MB_ICONERROR);
    } catch (const std::exception &e) {
        MsgBox(QString::fromLocal8Bit(e.what()), MB_ICONERROR);
    }
}
