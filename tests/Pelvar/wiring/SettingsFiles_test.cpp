// A settings file the program cannot read, met at the start as its user
// meets it: one message names it and the name it is kept under, untouched;
// the program goes on with defaults, its main window shows a list, and
// nothing is ever written over the file.

#include "FileBytes.h"
#include "ProgramFixture.h"

#include "uTabSpolUr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace
