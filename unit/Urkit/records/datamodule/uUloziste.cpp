/*
 * Turns one INI section into a TUloziste record and writes its connection part back. ReadUloziste
 * fetches the section's lines, ReadUlozisteValues fills the fields from them and deciphers the
 * password, and ReadUloziste then adds the section and file names. KontrolaUloziste quotes those
 * two names in its error, and WriteUloziste and CompleteUlozisteOnFirstStart use them to find the
 * INI entry again. A record filled by ReadUlozisteValues alone therefore has to be given both
 * names before it can be written back.
 */
#include "uUloziste.h"

#include "AdoUtilsMX.h"
#include "CipherPassphrases.h"
#include "Format.h"
#include "IniFile.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uCryptMX.h"

#include <algorithm>

namespace {
int intValue(const QString &text, int def)
{
    return StrToIntDef(Trim(text), def);
}

// "True" and "False" count in any letter case, otherwise a number decides: "0" is false, "1" and
// "-1" are true. Text that is neither gives def.
bool boolValue(const QString &text, bool def)
{
    const QString t = Trim(text);
    if (SameText(t, QStringLiteral("True"))) return true;
    if (SameText(t, QStringLiteral("False"))) return false;
    int n = 0;
    return TryStrToInt(t, n) ? n != 0 : def;
}

// A stored password that does not decipher is an error naming the profile
// (never the value): an empty password would only fail later, unexplained.
QString decryptPassword(const QString &stored, const QString &profil)
{
    if (stored.isEmpty()) return QString();
    try {
        // Both tests come before the deciphering: toLatin1 would replace characters outside
        // Latin-1, and without the abort option Qt skips characters that are not Base64. The
        // exception raised here is caught below, so a malformed text and a failed deciphering end
        // in the same message.
        const bool ascii = std::all_of(stored.begin(), stored.end(), [](QChar c) { return c.unicode() < 128; });
        if (!ascii || !QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors))
            throw Exception(QStringLiteral("not Base64"));
        return DecryptStr(stored, CipherPassphrase(TCipherPassphrase::Profile));
    } catch (const Exception &) {
        throw EUrError(Format("Uložené heslo profilu úložiště \"%s\" nelze rozšifrovat. Zadejte heslo znovu.",
                              {profil}));
    }
}
} // namespace

void ReadUlozisteValues(const QStringList &values, TUloziste &u, const QString &section)
{
    // The first line whose key matches, in any letter case, wins. Only the first '=' splits the
    // line, so "connect=Data Source=x" gives "Data Source=x", and the value is not trimmed. A
    // missing key gives an empty string just as an empty value does, so the defaults below cover
    // both.
    auto value = [&](const char *key) {
        const QString prefix = QString::fromLatin1(key);
        for (const QString &line : values) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && SameText(Trim(line.left(eq)), prefix)) return line.mid(eq + 1);
        }
        return QString();
    };
    // The number is cast without a range check; KontrolaUloziste is the step that refuses all
    // kinds but Jet and SQL Server.
    u.TypDB = static_cast<TTypDB>(intValue(value("TypDb"), tdNull));
    u.ConnectString = value("connect");
    // Depends on TypDB and ConnectString both being set already, so it cannot move up.
    if (u.TypDB == tdMSJet) AddDefaultDataDir(u.ConnectString);
    u.UserName = value("UserName");
    u.Caption = value("caption");
    // The caption has to be read first, because it names the profile in the error a bad password
    // raises.
    u.Password = decryptPassword(value("Password"), u.Caption.isEmpty() ? section : u.Caption);
    u.LockDirOverride = value("LockDir");
    // Only the exact text "1" switches this on, unlike the flags read by boolValue. When it is
    // off, the three fields below are not touched and keep what the record held.
    u.UrSrvEnabled = value("UrSrvEnabled") == QLatin1String("1");
    if (u.UrSrvEnabled) {
        u.UrSrvPort = intValue(value("UrSrvPort"), -1);
        u.UrSrvIP = value("UrSrvIP");
        u.UrSrvReconnectInterval = intValue(value("UrSrvReconnectInterval"), 60);
    }
    // A missing key gives -1, which CompleteUlozisteOnFirstStart treats like 0: the first start is
    // still to be done.
    u.PrvniSpusteniUloziste = intValue(value("PrvniSpusteniUloziste"), -1);
    u.cProv = intValue(value("cProvozovny"), 1);
    u.EnableReplikace = boolValue(value("EnableReplikace"), false);
    u.AutoRefresh = boolValue(value("AutoRefresh"), true);
    u.DetailMultiThread = boolValue(value("DetailMultiThread"), false);
    u.ZakazatUpravuStruktury = boolValue(value("ZakazatUpravuStruktury"), false);
    u.Zeme = StrToZeme(value("Zeme"));
    if (u.Zeme == zNull) u.Zeme = zCZ;
}

void ReadUloziste(TUloziste &uloziste, const IniFile &iniFile, const QString &section)
{
    // A new record is filled and assigned only on success. A password error thus leaves the
    // caller's record as it was, and fields skipped during reading cannot keep values of a profile
    // read earlier.
    TUloziste fresh;
    ReadUlozisteValues(iniFile.ReadSectionValues(section), fresh, section);
    uloziste = fresh;
    uloziste.IniSection = section;
    uloziste.IniFile = iniFile.fileName();
}

void KontrolaUloziste(const TUloziste &u)
{
    // The Jet file's name, the server's; a Jet profile without one still got the data folder.
    const QString zdroj = Trim(GetConnStrValue(u.ConnectString, QStringLiteral("Data source")));
    QString chyba;
    // The kind is tested first, so a record with both faults reports the kind. A source ending in
    // a slash is a folder without a file name: "data/" is refused, "data/x.mdb" passes.
    if (u.TypDB != tdMSJet && u.TypDB != tdMSSQL)
        chyba = QStringLiteral("chybí v něm typ databáze (klíč TypDb), nebo je neplatný");
    else if (zdroj.isEmpty() || zdroj.endsWith(QLatin1Char('/')) || zdroj.endsWith(QLatin1Char('\\')))
        chyba = QStringLiteral("chybí v něm databáze, ke které se připojit (klíč connect)");
    if (chyba.isEmpty()) return;
    throw EErrorMX(Format("Záznam o uložišti \"%s\" je poškozený: %s. Opravte soubor \"%s\".",
                          {u.IniSection, chyba, u.IniFile}),
                   MB_ICONWARNING);
}

// Updates the record and the INI file together. Only the SQL Server branch uses the login and
// server arguments; the Jet branch derives its file from the storage number. An unexpected kind
// raises before anything is written.
void WriteUloziste(TUloziste &u, const QString &userName, const QString &password, const QString &server)
{
    IniFile ini(u.IniFile);
    switch (u.TypDB) {
    case tdMSSQL: {
        // The stored string is the base, not the one in the record, so the parts of the connection
        // other than the server stay as the file has them.
        const QString current = ini.ReadString(u.IniSection, QStringLiteral("connect"), QString());
        u.ConnectString = SetConnStrValue(current, QStringLiteral("Data Source"), server);
        ini.WriteString(u.IniSection, QStringLiteral("connect"), u.ConnectString);
        u.UserName = userName;
        u.Password = password;
        ini.WriteString(u.IniSection, QStringLiteral("UserName"), userName);
        // Enciphered with the same passphrase decryptPassword uses, while the record keeps the
        // plain text.
        ini.WriteString(u.IniSection, QStringLiteral("Password"),
                        EncryptStr(password, CipherPassphrase(TCipherPassphrase::Profile)));
        break;
    }
    case tdMSJet: {
        // Only the storage number goes through Format; "%0:s" and "%1:s" stay in the text as
        // placeholders. Storage 3 gives "%0:s_03%1:s.mdb".
        const QString source = QStringLiteral("%0:s_") + Format(QStringLiteral("%.2d"), {GetStorageNumber(u)}) +
                               QStringLiteral("%1:s.mdb");
        u.ConnectString = SetConnStrValue(u.ConnectString, QStringLiteral("Data source"), source);
        AddDefaultDataDir(u.ConnectString);
        ini.WriteString(u.IniSection, QStringLiteral("connect"), u.ConnectString);
        break;
    }
    default: RaiseUnexpected(QStringLiteral("WriteUloziste"));
    }
}

bool CompleteUlozisteOnFirstStart(TUloziste &u)
{
    if (u.PrvniSpusteniUloziste > 0) return false;
    // A SQL Server profile needs a server and a login the start-up does not
    // have: it is left as its administrator wrote it.
    if (u.TypDB != tdMSJet) return false;
    // The mark is written only after the profile, so if this raises, the next start tries again.
    // The empty arguments are not read for a Jet profile.
    WriteUloziste(u, QString(), QString(), QString());
    IniFile(u.IniFile).WriteInteger(u.IniSection, QStringLiteral("PrvniSpusteniUloziste"), 1);
    u.PrvniSpusteniUloziste = 1;
    return true;
}
