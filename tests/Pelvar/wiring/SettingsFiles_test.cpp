// A settings file the program cannot read, met at the start as its user
// meets it: one message names it and the name it is kept under, untouched;
// the program goes on with defaults, its main window shows a list, and
// nothing is ever written over the file.

#include "FileBytes.h"
#include "LockedPaths.h"
#include "ProgramFixture.h"

#include "uTabSpolUr.h"

#include "Win1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringEncoder>

#include <functional>
#include <unistd.h>

namespace {

using NecitelneNastaveni = ProgramFixture;

TEST_F(NecitelneNastaveni, ASettingsFileTheProgramCannotReadIsKeptAsideOnceAndNeverWrittenOver)
{
    const QString ini = root + QStringLiteral("ini/");
    struct Poskozeni {
        const char *what;
        QByteArray bytes; // what the file holds; empty: a folder in its place
        QString reason;
    };
    const Poskozeni poskozeni[] = {
        {"bytes that are no text", QByteArray("[connect_1]\nTypDb=\x01\x00\xff\xfe", 22),
         cz("obsahuje znaky, které v textovém souboru nejsou")},
        {"bytes neither UTF-8 nor Windows-1250", QByteArray("[Pelvar]\nWebServer=\x81\x90\x98\n"),
         cz("není v kódování UTF-8 ani Windows-1250")},
        {"a folder in its place", QByteArray(), cz("na jeho místě je složka")},
    };
    const QString soubory[] = {QStringLiteral("PvrLogin.ini"), QStringLiteral("PelvarApp.ini"),
                               QStringLiteral("IniAppLoc_adm.ini")};
    for (const QString &jmeno : soubory)
        for (const Poskozeni &p : poskozeni) {
            SCOPED_TRACE(jmeno.toStdString() + ": " + p.what);
            const QString soubor = ini + jmeno;
            for (const QString &odlozeny : QDir(ini).entryList({jmeno + QStringLiteral(".poskozeny-*")}, QDir::AllEntries))
                ASSERT_TRUE(QFileInfo(ini + odlozeny).isDir() ? QDir(ini + odlozeny).removeRecursively()
                                                               : QFile::remove(ini + odlozeny));
            QDir(soubor).removeRecursively();
            QFile::remove(soubor);
            if (p.bytes.isEmpty()) {
                ASSERT_TRUE(QDir().mkdir(soubor));
            } else {
                QFile f(soubor);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(p.bytes);
            }
            const qsizetype pred = dialogs->requests().size();
            dialogs->push(ScriptedAnswer::Press(0));
            spustit();
            TfHlavniPvr &okno = otevritHlavniOkno();
            EXPECT_FALSE(okno.GetFormSeznList().isEmpty()); // a list in the list pane
            UkonciAplikaci();
            hlavni.reset();

            const QList<DialogRequest> zpravy = dialogs->requests().mid(pred);
            ASSERT_EQ(zpravy.size(), 1);
            const QStringList odlozene = QDir(ini).entryList({jmeno + QStringLiteral(".poskozeny-*")}, QDir::AllEntries);
            ASSERT_EQ(odlozene.size(), 1);
            EXPECT_EQ(zpravy[0].text, cz("Soubor nastavení \"%1\" nelze přečíst: %2. Program ho beze změny odložil jako "
                                         "\"%3\" a pokračuje s výchozím nastavením.")
                                          .arg(soubor, p.reason, ini + odlozene[0]));
            if (p.bytes.isEmpty()) {
                EXPECT_TRUE(QFileInfo(ini + odlozene[0]).isDir());
            } else {
                EXPECT_EQ(FileBytes(ini + odlozene[0]), p.bytes);
            }

            // Said once: the next start goes on with what the program wrote in its place.
            spustit();
            EXPECT_EQ(dialogs->requests().size(), pred + 1) << otazky();
            UkonciAplikaci();
        }
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// A settings file written elsewhere in ISO-8859-2, met at the start: the
// program cannot tell its encoding for sure and reads it as ISO-8859-2 (the
// reading with letters where Windows-1250 has symbols), so
// it keeps the original aside untouched before it writes the file anew in
// UTF-8, and says so once. A settings file that is a link to a file in
// another folder stays a link: the file it leads to is written, and what is
// kept aside beside the link is a file holding the original bytes.
TEST_F(NecitelneNastaveni, ASettingsFileOfAnUncertainEncodingIsKeptBeforeItIsWrittenInUtf8)
{
    const QString ini = root + QStringLiteral("ini/");
    spustit();
    UkonciAplikaci();
    QStringEncoder latin2("ISO-8859-2");
    const QString text = cz("[Pelvar]\r\nPoznamka=Příliš žluťoučký kůň, Výrobna číš\r\n");
    const QByteArray iso = latin2.encode(text);
    const QString jinde = root + QStringLiteral("jinde/");
    ASSERT_TRUE(QDir().mkpath(jinde));
    const struct {
        const char *jmeno;
        bool odkaz; // a link to "../jinde/<name>"
    } soubory[] = {{"PelvarApp.ini", false}, {"IniAppLoc_adm.ini", false}, {"PelvarApp.ini", true}};
    for (const auto &s : soubory) {
        const QString jmeno = QString::fromLatin1(s.jmeno);
        SCOPED_TRACE(jmeno.toStdString() + (s.odkaz ? " as a link" : ""));
        const QString soubor = ini + jmeno;
        const QString data = s.odkaz ? jinde + jmeno : soubor;
        for (const QString &n : QDir(ini).entryList({jmeno + QStringLiteral(".puvodni-*")}, QDir::Files | QDir::System))
            ASSERT_TRUE(QFile::remove(ini + n));
        QFile::remove(soubor);
        ASSERT_TRUE(WriteFileBytes(data, iso));
        if (s.odkaz) {
            ASSERT_TRUE(QFile::link(QStringLiteral("../jinde/") + jmeno, soubor));
        }
        const qsizetype pred = dialogs->requests().size();
        dialogs->push(ScriptedAnswer::Press(0));
        spustit();
        UkonciAplikaci();
        const QList<DialogRequest> zpravy = dialogs->requests().mid(pred);
        ASSERT_EQ(zpravy.size(), 1) << otazky();
        const QStringList puvodni =
            QDir(ini).entryList({jmeno + QStringLiteral(".puvodni-*")}, QDir::Files | QDir::System);
        ASSERT_EQ(puvodni.size(), 1);
        EXPECT_FALSE(QFileInfo(ini + puvodni[0]).isSymLink());
        EXPECT_EQ(FileBytes(ini + puvodni[0]), iso);
        EXPECT_EQ(QFileInfo(soubor).isSymLink(), s.odkaz);
        EXPECT_EQ(zpravy[0].text, cz("Soubor nastavení \"%1\" není v kódování UTF-8 a program nepozná s jistotou, v jakém "
                                     "kódování je; čte ho jako ISO-8859-2, takže písmena s diakritikou v něm mohou být "
                                     "chybně. Program původní soubor beze změny odložil jako \"%2\" a soubor nastavení "
                                     "zapsal v kódování UTF-8.")
                                      .arg(soubor, ini + puvodni[0]));
        EXPECT_TRUE(FileBytes(data).startsWith(text.toUtf8())) << FileBytes(data).toStdString();

        // Said once: the file is UTF-8 now.
        spustit();
        EXPECT_EQ(dialogs->requests().size(), pred + 1) << otazky();
        UkonciAplikaci();
        EXPECT_EQ(FileBytes(ini + puvodni[0]), iso);
        EXPECT_EQ(QFileInfo(soubor).isSymLink(), s.odkaz);
    }
    EXPECT_TRUE(dialogs->allAnswered()) << otazky();
}

// Settings files the program can neither read nor move (files of another
// user, locked against change): the start says so once for each, goes on
// with defaults kept in memory (the shipped profiles for the profile file),
// opens its main window with a list, and never writes the files. In a
// settings folder the program may not write at all the start goes as far as
// the check of that folder, which ends it with its own message.
TEST_F(NecitelneNastaveni, AnUnreadableSettingsFileThatCannotBeMovedLeavesDefaultsInMemory)
{
    const QString ini = root + QStringLiteral("ini/");
    // A first start writes what it writes into a writable folder.
    spustit();
    otevritHlavniOkno();
    UkonciAplikaci();
    hlavni.reset();
    const QByteArray notText("[connect_1]\nTypDb=\x01\x00\xff\xfe", 22);
    const QString soubory[] = {QStringLiteral("PvrLogin.ini"), QStringLiteral("PelvarApp.ini")};
    for (const QString &jmeno : soubory) {
        QFile f(ini + jmeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(notText);
    }
    const auto zpravaO = [&ini](const QString &jmeno, const QString &proc) {
        return cz("Soubor nastavení \"%1\" nelze přečíst: obsahuje znaky, které v textovém souboru nejsou. Nelze ho "
                  "ani odložit stranou (%2), proto ho program nechává beze změny, pokračuje s výchozím nastavením a nic "
                  "do souboru nezapíše.")
            .arg(ini + jmeno, proc);
    };
    {
        LockedFile login(ini + soubory[0]), app(ini + soubory[1]);
        if (!login.locked() || !app.locked()) GTEST_SKIP() << "the files cannot be locked against change here";
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            const qsizetype otazek = dialogs->requests().size();
            for (int i = 0; i < 2; ++i) dialogs->push(ScriptedAnswer::Press(0));
            spustit();
            TfHlavniPvr &okno = otevritHlavniOkno();
            EXPECT_FALSE(okno.GetFormSeznList().isEmpty()); // a list in the list pane
            UkonciAplikaci();
            hlavni.reset();

            QStringList zpravy;
            for (const DialogRequest &r : dialogs->requests().mid(otazek)) zpravy << r.text;
            EXPECT_EQ(zpravy, (QStringList{zpravaO(soubory[0], cz("chybí oprávnění")),
                                           zpravaO(soubory[1], cz("chybí oprávnění"))}));
            for (const QString &jmeno : soubory) EXPECT_EQ(FileBytes(ini + jmeno), notText) << jmeno.toStdString();
            EXPECT_EQ(QDir(ini).entryList({QStringLiteral("*.poskozeny-*")}, QDir::AllEntries), QStringList());
            EXPECT_TRUE(dialogs->allAnswered()) << otazky();
        }
    }

    QMap<QString, QByteArray> pred;
    for (const QString &jmeno : QDir(ini).entryList(QDir::Files)) pred.insert(jmeno, FileBytes(ini + jmeno));
    LockedFolder slozka(QDir::cleanPath(ini));
    if (!slozka.locked()) GTEST_SKIP() << "the folder cannot be made read-only here";
    const qsizetype otazek = dialogs->requests().size();
    for (int i = 0; i < 3; ++i) dialogs->push(ScriptedAnswer::Press(0));
    InitAplikace(nullptr);
    EXPECT_EQ(TabPvr(), nullptr);
    QStringList zpravy;
    for (const DialogRequest &r : dialogs->requests().mid(otazek)) zpravy << r.text;
    ASSERT_EQ(zpravy.size(), 3) << zpravy.join(QStringLiteral("\n---\n")).toStdString();
    EXPECT_TRUE(zpravy[0].startsWith(zpravaO(soubory[0], QString()).section(u'(', 0, 0))) << zpravy[0].toStdString();
    EXPECT_TRUE(zpravy[1].startsWith(zpravaO(soubory[1], QString()).section(u'(', 0, 0))) << zpravy[1].toStdString();
    EXPECT_TRUE(zpravy[2].startsWith(cz("Do cílového adresáře nelze zapisovat"))) << zpravy[2].toStdString();
    EXPECT_TRUE(zpravy[2].contains(ini)) << zpravy[2].toStdString();
    QMap<QString, QByteArray> po;
    for (const QString &jmeno : QDir(ini).entryList(QDir::Files)) po.insert(jmeno, FileBytes(ini + jmeno));
    EXPECT_EQ(po.keys(), pred.keys());
    EXPECT_TRUE(po == pred);
}

} // namespace
