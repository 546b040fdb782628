/*
 * Turns the stored description of a document (location type, storage code, sub-folder, file name)
 * into a local path or web address, and sends and deletes the files behind it. The file name is
 * first cut to its base name, then the storage type selects between a folder, FTP and HTTP. Folder
 * storages go through CestaVAdresari, which keeps the result below the storage root. Resolving and
 * sending report failure by raising EUrError, while the two deletes show a warning and return
 * false, so their callers carry on.
 */
#include "uPripojeneDok.h"

#include "AppUtilsMX.h"
#include "FileUtilsMX.h"
#include "Format.h"
#include "uTabSpolUr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
// The label also decides visibility: an empty one, as for "IdRec" or "Cesta", marks the field as
// stored but hidden.
TFieldDefMX dokDef(const char *name, TFieldType type, int index, const QString &label, int width = 0)
{
    TFieldDefMX d;
    d.FieldName = QString::fromUtf8(name);
    d.FieldType = type;
    d.Index = index;
    d.Width = width;
    d.ExistsInDB = true;
    d.Visible = !label.isEmpty();
    d.DisplayLabel = label;
    return d;
}

// Starts from cleared settings, so the FTP calls get a defined value even when TabSpolUr() gives
// no object.
TProxyNas proxy()
{
    TProxyNas p;
    ClearProxyNas(p);
    if (TTabSpolUr *spol = TabSpolUr()) p = spol->GetProxy();
    return p;
}

[[noreturn]] void chybaCesty(const QString &cesta)
{
    throw EUrError(Format("Neplatná cesta k dokumentu: \"%s\".", {cesta}), MB_ICONWARNING);
}

// The folders of a relative sub-folder; "." parts dropped, ".." and absolute paths refused.
QString bezpecnyPodadresar(const QString &podadresar)
{
    QString p = podadresar;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The check takes the text before it is split: splitting drops empty parts, so "//server/a"
    // would otherwise pass as the plain sub-folder "server/a".
    TPripojenyDokClass::KontrolaCestyUnix(podadresar);
    QStringList parts;
    // Skipping empty parts also collapses doubled separators: "a\.\b//c" yields a, b and c, joined
    // as "a/b/c".
    for (const QString &part : p.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) chybaCesty(podadresar);
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

QString stahnoutFtp(const TUlozisteRec &uloziste, const QString &nazev)
{
    const QString dir = GetTempDir();
    try {
        TFtpMX::DownloadFile(uloziste.FTPParametry, proxy(), false, nazev, dir);
    } catch (const Exception &e) {
        // Rethrown as EUrError so a failed transfer reaches the user as a warning, like the other
        // errors here.
        throw EUrError(e.message(), MB_ICONWARNING);
    }
    const QString path = QDir(dir).filePath(nazev);
    // The outcome of the download is judged by the file itself, so a transfer that ends without an
    // exception but leaves no file is still reported.
    if (!QFileInfo::exists(path)) throw EUrError(Format("Soubor neexistuje \"%s\"", {nazev}), MB_ICONWARNING);
    return path;
}

// "name (n).ext" for n = 2, 3, … until `taken` says no.
QString volnyNazev(const QString &nazev, const std::function<bool(const QString &)> &taken)
{
    if (!taken(nazev)) return nazev;
    const QFileInfo fi(nazev);
    // Only the last extension is split off: "a.tar.gz" becomes "a.tar (2).gz". A name without an
    // extension gets no trailing dot.
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    // The last number tried is 9999; after that the search ends with an error instead of running
    // on.
    for (int n = 2; n < 10000; ++n) {
        const QString candidate = Format("%s (%d)%s", {base, n, ext});
        if (!taken(candidate)) return candidate;
    }
    throw EUrError(Format("Pro dokument \"%s\" nelze najít volný název souboru.", {nazev}), MB_ICONWARNING);
}
} // namespace

TFieldDefsMXArray TPripojenyDokClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
    using D = TPripojenyDok;
    AddFieldDefMX(defs, dokDef("TypTab", ftInteger, D::iTypTab, {}));
    AddFieldDefMX(defs, dokDef("IdRec", ftInteger, D::iIdRec, {}));
    AddFieldDefMX(defs, dokDef("dZaloz", ftDateTime, D::idZaloz, QStringLiteral("Přidáno|Datum")));
    AddFieldDefMX(defs, dokDef("tZaloz", ftTime, D::itZaloz, QStringLiteral("Přidáno|Čas")));
    AddFieldDefMX(defs, dokDef("KodUziv", ftWideString, D::iKodUziv, QStringLiteral("Přidáno|Uživatel"), 15));
    AddFieldDefMX(defs, dokDef("Nazev", ftWideString, D::iNazev, QStringLiteral("Název dokumentu"), 100));
    AddFieldDefMX(defs, dokDef("Popis", ftWideMemo, D::iPopis, QStringLiteral("Popis")));
    AddFieldDefMX(defs, dokDef("KodTyp", ftWideString, D::iKodTyp, {}, 15));
    AddFieldDefMX(defs, dokDef("TypUmisteni", ftSmallint, D::iTypUmisteni, {}));
    AddFieldDefMX(defs, dokDef("NazevSouboru", ftWideString, D::iNazevSouboru, QStringLiteral("Soubor"), 255));
    AddFieldDefMX(defs, dokDef("KodUloziste", ftWideString, D::iKodUloziste, {}, 15));
    AddFieldDefMX(defs, dokDef("Cesta", ftWideString, D::iCesta, {}, 255));
    AddFieldDefMX(defs, dokDef("cProvozovny", ftInteger, D::icProvozovny, {}));
    AddFieldDefMX(defs, dokDef("cProvozovny2", ftInteger, D::icProvozovny2, {}));
    AddFieldDefMX(defs, dokDef("Rozprac", ftBoolean, D::iRozprac, {}));
    // Runs over the inherited definitions too. Those that already name a table keep it; the rest
    // get the table of this class.
    for (TFieldDefMX &d : defs)
        if (d.TableName.isEmpty()) d.TableName = GetTableName();
    return defs;
}

bool TPripojenyDokClass::JeObrazek(const QString &kodTyp) const
{
    static const QStringList obrazky = {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
                                        QStringLiteral("BMP"), QStringLiteral("GIF"),  QStringLiteral("TIF"),
                                        QStringLiteral("TIFF"), QStringLiteral("WEBP")};
    // Normalised before the lookup, so " .jpg" and "JPG" give the same answer. One leading dot is
    // removed.
    QString kod = kodTyp.trimmed().toUpper();
    if (kod.startsWith(QLatin1Char('.'))) kod.remove(0, 1);
    return obrazky.contains(kod);
}

QString TPripojenyDokClass::KodTypSouboru(const QString &fileName)
{
    // Takes what follows the last dot: "a.tar.gz" gives "GZ", and a name without a dot gives an
    // empty code.
    return QFileInfo(fileName).suffix().toUpper();
}

QString TPripojenyDokClass::BezpecnyNazevSouboru(const QString &nazevSouboru)
{
    QString n = nazevSouboru;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes have become slashes by now, so "..\x\a.pdf" is cut to "a.pdf". A name ending in
    // a separator leaves an empty string and is refused below. Trimming comes before the tests so
    // that " .. " is caught as well.
    n = n.section(QLatin1Char('/'), -1).trimmed();
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x1f\\x7f]"));
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.contains(control))
        throw EUrError(Format("Neplatný název souboru dokumentu: \"%s\".", {nazevSouboru}), MB_ICONWARNING);
    return n;
}

void TPripojenyDokClass::KontrolaCestyUnix(const QString &cesta)
{
    // Matches a drive letter with or without a slash after it, as in "C:\Dok" and "c:dok". An
    // empty or relative path passes this check.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (cesta.startsWith(QLatin1String("\\\\")) || cesta.startsWith(QLatin1String("//")) || drive.match(cesta).hasMatch())
        throw EUrError(Format("Cesta \"%s\" je zapsána ve tvaru pro Windows (písmeno jednotky nebo síťová cesta). "
                              "Zadejte cestu k adresáři v tomto počítači.",
                              {cesta}),
                       MB_ICONWARNING);
}

// Joins the three parts and checks the result twice, first as text and then with links resolved.
// Root "/data/dok/", sub-folder "2024\a" and name "x.pdf" give "/data/dok/2024/a/x.pdf". The file
// need not exist; callers test that themselves.
QString TPripojenyDokClass::CestaVAdresari(const QString &root, const QString &podadresar, const QString &nazevSouboru)
{
    KontrolaCestyUnix(root);
    if (root.trimmed().isEmpty()) chybaCesty(root);
    // cleanPath drops a trailing slash, which the prefix comparison below relies on when it adds
    // its own.
    const QString rootClean = QDir::cleanPath(QString(root).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QString sub = bezpecnyPodadresar(podadresar);
    const QString name = BezpecnyNazevSouboru(nazevSouboru);
    const QString path = QDir::cleanPath(rootClean + QLatin1Char('/') + (sub.isEmpty() ? QString() : sub + '/') + name);
    // The added slash keeps "/data/dok2/x" from passing as a file below "/data/dok". The root "/"
    // already ends in one, and "//" would match no cleaned path.
    if (!path.startsWith(rootClean == QLatin1String("/") ? rootClean : rootClean + QLatin1Char('/')))
        chybaCesty(podadresar + QLatin1Char('/') + nazevSouboru);
    // A link inside the root must not lead out of it either.
    const QString rootReal = QFileInfo(rootClean).canonicalFilePath();
    // canonicalFilePath returns an empty string for a folder that does not exist, hence the
    // emptiness tests below. That happens when OdeslatDokUloziste asks for a sub-folder it is yet
    // to create.
    const QString dirReal = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    if (!rootReal.isEmpty() && !dirReal.isEmpty() && dirReal != rootReal &&
        !dirReal.startsWith(rootReal + QLatin1Char('/')))
        chybaCesty(podadresar + QLatin1Char('/') + nazevSouboru);
    return path;
}

// The meaning of cesta depends on typUmisteni: the whole folder for a local document, a sub-folder
// below the storage's own path for a folder storage. The FTP and HTTP branches do not use it.
QString TPripojenyDokClass::ZiskejDokument(const QString &kodUloziste, const QString &nazevSouboru,
                                           const QString &cesta, int typUmisteni, const TPripojeni &pripojeni) const
{
    const QString nazev = BezpecnyNazevSouboru(nazevSouboru);
    if (typUmisteni == updLokal) {
        KontrolaCestyUnix(cesta);
        const QString path = QDir::cleanPath(QString(cesta).replace(QLatin1Char('\\'), QLatin1Char('/')) +
                                             QLatin1Char('/') + nazev);
        if (!QFileInfo::exists(path)) throw EUrError(Format("Soubor neexistuje \"%s\"", {path}), MB_ICONWARNING);
        return path;
    }
    // A row without a location type arrives here as 0 (updNull) and is refused.
    if (typUmisteni != updUloziste) throw EUrError(QStringLiteral("Neznámé umístění dokumentu."), MB_ICONWARNING);
    const TUlozisteRec uloziste = TCisUlozisteClass::FindUloziste(UlozisteClass(), kodUloziste, pripojeni);
    // FindUloziste signals an unknown storage by a record with an empty code.
    if (uloziste.Kod.isEmpty())
        throw EUrError(QStringLiteral("Dokument nelze zobrazit - uložiště bylo smazáno."), MB_ICONWARNING);
    switch (uloziste.Typ) {
    case tulLokal: {
        const QString path = CestaVAdresari(uloziste.Cesta, cesta, nazev);
        if (!QFileInfo::exists(path)) throw EUrError(Format("Soubor neexistuje \"%s\"", {path}), MB_ICONWARNING);
        return path;
    }
    case tulFTP:
        return stahnoutFtp(uloziste, nazev);
    case tulHTTP: {
        QString base = uloziste.Cesta;
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        // Encoding keeps the name a single path segment: "a b#1.pdf" becomes "a%20b%231.pdf",
        // whereas a bare "#" would start a fragment. Nothing is requested from the server here.
        return base + QString::fromLatin1(QUrl::toPercentEncoding(nazev));
    }
    default:
        throw EUrError(Format("Uložiště %s nemá zadaný typ.", {uloziste.Kod}), MB_ICONWARNING);
    }
}

bool TPripojenyDokClass::SmazDokLokal(const QString &cesta, const QString &nazevSouboru)
{
    try {
        KontrolaCestyUnix(cesta);
        const QString path = QDir::cleanPath(QString(cesta).replace(QLatin1Char('\\'), QLatin1Char('/')) +
                                             QLatin1Char('/') + BezpecnyNazevSouboru(nazevSouboru));
        QFile f(path);
        // A file that is already gone counts as a failure too, since QFile::remove returns false
        // for it.
        if (!f.remove()) throw Exception(Format("%s (%s)", {f.errorString(), path}));
        return true;
    } catch (const Exception &e) {
        MsgBox(QStringLiteral("Chyba při mazání dokumentu: ") + e.message(), MB_ICONWARNING);
        return false;
    }
}

// Storages other than folder and FTP pass through both branches and return true with nothing
// deleted; OdeslatDokUloziste does not store files in them either.
bool TPripojenyDokClass::SmazDokUloziste(const QString &cesta, const QString &nazevSouboru,
                                         const TUlozisteRec &uloziste)
{
    try {
        const QString nazev = BezpecnyNazevSouboru(nazevSouboru);
        if (uloziste.Typ == tulLokal) {
            const QString path = CestaVAdresari(uloziste.Cesta, cesta, nazev);
            QFile f(path);
            if (!f.remove()) throw Exception(Format("%s (%s)", {f.errorString(), path}));
        } else if (uloziste.Typ == tulFTP) {
            if (!TFtpMX::DeleteFileFTP(uloziste.FTPParametry, proxy(), nazev))
                throw Exception(Format("Soubor \"%s\" se na serveru nepodařilo smazat.", {nazev}));
        }
        return true;
    } catch (const Exception &e) {
        MsgBox(QStringLiteral("Chyba při mazání dokumentu: ") + e.message(), MB_ICONWARNING);
        return false;
    }
}

// The caller must keep the returned name, because it can differ from the wanted one and is the
// only link to the stored file.
QString TPripojenyDokClass::OdeslatDokUloziste(const QString &souborLokal, const QString &cesta,
                                               const QString &pozadovanyNazev, const TUlozisteRec &uloziste)
{
    if (!QFileInfo(souborLokal).isFile())
        throw EUrError(Format("Soubor neexistuje \"%s\"", {souborLokal}), MB_ICONWARNING);
    const QString nazev =
        BezpecnyNazevSouboru(pozadovanyNazev.isEmpty() ? QFileInfo(souborLokal).fileName() : pozadovanyNazev);
    switch (uloziste.Typ) {
    case tulLokal: {
        // CestaVAdresari is called with the wanted name to check the sub-folder; only the folder
        // part is kept, as the final name is chosen once the folder exists.
        const QString dir = QFileInfo(CestaVAdresari(uloziste.Cesta, cesta, nazev)).path();
        if (!QDir().mkpath(dir)) throw EUrError(Format("Adresář \"%s\" nelze vytvořit.", {dir}), MB_ICONWARNING);
        const QString cil = volnyNazev(nazev, [&](const QString &n) { return QFileInfo::exists(QDir(dir).filePath(n)); });
        // QFile::copy does not overwrite, so a file that appears under this name after the search
        // makes the copy fail and stays intact.
        if (!QFile::copy(souborLokal, QDir(dir).filePath(cil)))
            throw EUrError(Format("Dokument \"%s\" nelze uložit do uložiště %s.", {cil, uloziste.Kod}), MB_ICONWARNING);
        return cil;
    }
    case tulFTP: {
        const TProxyNas p = proxy();
        // The server is listed once and the candidates are compared with that list, exactly and
        // with regard to case.
        const StringArray existing = TFtpMX::GetListFile(uloziste.FTPParametry, p, false);
        const QString cil = volnyNazev(nazev, [&](const QString &n) {
            return std::any_of(existing.begin(), existing.end(), [&](const QString &e) { return e == n; });
        });
        try {
            if (!TFtpMX::UploadFile(uloziste.FTPParametry, p, false, souborLokal, cil))
                throw Exception(Format("Dokument \"%s\" se nepodařilo odeslat.", {cil}));
        } catch (const Exception &e) {
            throw EUrError(e.message(), MB_ICONWARNING);
        }
        return cil;
    }
    case tulHTTP:
        throw EUrError(QStringLiteral("Do uložiště typu HTTP odkaz nelze dokument uložit."), MB_ICONWARNING);
    default:
        throw EUrError(Format("Uložiště %s nemá zadaný typ.", {uloziste.Kod}), MB_ICONWARNING);
    }
}
