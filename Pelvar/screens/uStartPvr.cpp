#include "uStartPvr.h"

#include "uZavritSeznamy.h"

#include "AdoUtilsMXUdrzba.h"
#include "Exception.h"
#include "FileUtilsMX.h"
#include "IniFile.h"
#include "LogMX.h"
#include "ProgramFolder.h"
#include "SysUtilsMX.h"
#include "uExceptDlgMX.h"
#include "uExceptionHandlerUr.h"
#include "uLoginUr.h"
#include "uPravaPvr.h"
#include "uPvrCisClass.h"
#include "uPvrModul.h"
#include "uPvrTridy.h"
#include "uTabPvr.h"
#include "uTabSpol.h"
#include "uTabSpolVCLUr.h"
#include "uTabVCLPvr.h"
#include "uUloziste.h"
#include "uUrClass.h"
#include "AppUtilsMX.h"
#include "uUrModulDb.h"
#include "uUrSpolUtils.h"
#include "uUvod.h"

#include <QRandomGenerator>
#include <cstdlib>
#include <utility>

namespace {
std::unique_ptr<TExceptionHandlerUr> g_handler;
std::unique_ptr<TTabSpolVCLUr> g_tabSpolVCL;
std::unique_ptr<TTabPvr> g_tabPvr;
std::function<void()> g_hlavniUvolneni;

template <class T>
void uvolnit(std::unique_ptr<T> &global)
{
    // reset() clears the pointer before the object is freed.
    global.reset();
}
} // namespace

TStartParametry ReadStartParametry()
{
    TStartParametry p;
    const QString uloziste = GetParamValue(QStringLiteral("Uloziste"));
    if (!uloziste.isEmpty()) p.Uloziste = uloziste;
    bool ok = false;
    const int cDb = GetParamValue(QStringLiteral("cDb")).trimmed().toInt(&ok);
    if (ok) p.CisloDb = cDb;
    const QString kod = GetParamValue(QStringLiteral("KodUziv"));
    if (!kod.isEmpty()) p.KodUziv = kod;
    return p;
}

QString StartText()
{
    return QStringLiteral("%1 verze %2 startuje.").arg(QStringLiteral("Pelvar"), GetAppVersion());
}

QString LoginIniFile()
{
    return ProgramFolder::instance().path(ProgramFolder::Sub::Ini) + QStringLiteral("PvrLogin.ini");
}

void SetHlavniOknoUvolneni(std::function<void()> uvolnit)
{
    g_hlavniUvolneni = std::move(uvolnit);
}

bool SpustitPrvniSpusteni(int pocetVyroben, bool mesicniVyuctovani, int pocetFaktur, int pocetVyroby)
{
    if (pocetVyroben != 1) return false;
    return mesicniVyuctovani ? pocetFaktur == 0 : pocetVyroby == 0;
}

void InitAplikace(TfUvod *uvod)
{
    std::srand(QRandomGenerator::system()->generate());
    const TStartParametry par = ReadStartParametry();
    const QString startText = StartText();
    if (uvod) uvod->SetText(startText);

    // Until the exception handler exists an error is shown in a plain box
    // and the start ends.
    QStringList odlozene;
    try {
        // The default profile always points to the program's own data folder.
        // The folders of a fresh program folder (data, settings, temporary files).
        ProgramFolder::instance().ensureAll();
        // A settings file the program cannot read goes aside before anything
        // reads or writes it; the shipped profile file takes its place.
        // One that cannot be moved either (a folder the program may not
        // write) stays untouched; its defaults, the shipped ones for the
        // profiles, stand in for it in memory.
        const QString dodany = ProgramFolder::instance().resourceDir().isEmpty()
                                   ? QString()
                                   : ProgramFolder::instance().resourceDir() + QStringLiteral("ini/PvrLogin.ini");
        for (const auto &[ini, vychozi] : {std::pair{LoginIniFile(), dodany},
                                           std::pair{GetAppDir() + QStringLiteral("ini/PelvarApp.ini"), QString()}}) {
            const QString text = SetAsideUnreadableSettings(ini, vychozi);
            if (!text.isEmpty()) odlozene << text;
        }
        if (!odlozene.isEmpty()) ProgramFolder::instance().installShippedFiles();
        TTabSpol::ZmenitAdresarMDB(LoginIniFile());
        const QString dirTmp = ProgramFolder::instance().ensure(ProgramFolder::Sub::Tmp);
        CheckDirWritable(dirTmp);
        TLogMX &log = TLogMX::create();
        log.SetLogDir(dirTmp);
        log.SetLogFile(QString::fromLatin1(TLogMX::DefaultLogFile));
        log.LogRotate();
        log.SetJmenoUziv(par.KodUziv);
        log.Write(lsInfo, startText);
        for (const QString &text : odlozene) WriteLogShownWhole(&log, lsWarning, text);
    } catch (Exception &e) {
        MsgBox(e.message(), MB_ICONERROR);
        TLogMX::reset();
        return;
    }

    g_handler = std::make_unique<TExceptionHandlerUr>(true, &TLogMX::instance());
    // "Poslat..." in the error dialog mails the report to the maker's address setting.
    TfExceptDlgMX::SetReportAddress(PvrNastaveni().EmailChyby);
    g_handler->CleanUpProc = UkonciAplikaci;
    try {
        const IniFile ini(LoginIniFile());
        if (!ini.SectionExists(par.Uloziste))
            throw EErrorMX(QStringLiteral("Záznam o uložišti je poškozený. Opravte soubor ") +
                               QStringLiteral("\"PvrLogin.ini\""),
                           MB_ICONWARNING);
        // The product's rights table, before anything asks for a right or
        // lists the rights of a user.
        InitPravaPvr();
        InitUrClass();
        RegistrujTridyPvr();
        InitPravaPvr();
        TUloziste uloziste;
        ReadUloziste(uloziste, ini, par.Uloziste);
        KontrolaUloziste(uloziste);
        CompleteUlozisteOnFirstStart(uloziste);
        TTabSpol::CreateTabSpol(uloziste, par.KodUziv, aplPelvar, 1);
        // A user whose row holds a password gives it before anything of his opens.
        TfLoginUr::PrihlasitPriStartu();
        g_tabSpolVCL = std::make_unique<TTabSpolVCLUr>();
        g_tabSpolVCL->LoadImageList();
        g_tabPvr = std::make_unique<TTabPvr>();
        g_tabPvr->Init(par.CisloDb, false, true);
        TtabVCLUr::Create(std::make_unique<TtabVCLPvr>());
    } catch (Exception &e) {
        // With terminate-on-error the handler reports it and runs the clean-up.
        if (TExceptionHandlerUr *h = g_handler.get()) h->OnException(e);
    }
    if (g_handler) g_handler->SetTerminateOnError(false);
}

void UkonciAplikaci()
{
    try {
        if (g_hlavniUvolneni) {
            const std::function<void()> uvolnitOkno = std::move(g_hlavniUvolneni);
            g_hlavniUvolneni = nullptr;
            uvolnitOkno();
        } else {
            ZavritSeznamy();
        }
        TtabVCLUr::Free();
        if (g_tabPvr) {
            // The exit question's answer: the module backs up when it is freed.
            if (const TUrModulDb *modul = UrModulDb(); modul && modul->UkoncitSeZalohou) g_tabPvr->SetUkoncitSeZalohou(true);
            uvolnit(g_tabPvr);
        }
        DoneUrClass();
        uvolnit(g_tabSpolVCL);
        if (TabSpolUr()) TTabSpol::FreeTabSpol();
    } catch (Exception &e) {
        // Reported, and the handler and the log stay for what follows.
        HandleAppException(e, false, TLogMX::exists() ? &TLogMX::instance() : nullptr, 0, true, true);
        throw;
    }
    uvolnit(g_handler);
    TLogMX::reset();
    // The settings kept in memory for this run are not the next run's, nor
    // are the repair accounts it showed.
    ForgetIniFilesInMemory();
    ForgetShownRepairAccounts();
}
