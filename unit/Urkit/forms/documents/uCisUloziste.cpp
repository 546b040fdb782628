/*
 * Reads and writes the settings of a document storage in two forms: the "uloziste" XML kept in
 * "Data", and the memory-only columns the code list shows. A TUlozisteRec stands between them.
 * DataToNVV turns the XML into column values, GetUlozisteRecDS gathers the columns into a record,
 * and BeforePost writes that record back as XML, so a change in the columns reaches "Data" only
 * through a post. In the columns the FTP password is enciphered, while a record built from them
 * holds it in the clear. FindUloziste runs the reading half for callers that know just a storage
 * code.
 */
#include "uCisUloziste.h"

#include "CipherPassphrases.h"
#include "JclSimpleXMLMX.h"
#include "StringFunctions.h"
#include "Variant.h"
#include "uCryptMX.h"

// Indexed by TTypUloziste, so the order must follow the enum; the empty text at 0 belongs to
// tulNull.
const std::array<QString, 4> TypUlozisteNazev = {QString(), QStringLiteral("Adresář"), QStringLiteral("FTP server"),
                                                  QStringLiteral("HTTP odkaz")};

namespace {
// Put before the name of each FTP parameter to get its column name: a pair named UserName becomes
// _FTP_UserName. The columns in GetFieldDefsMX have to start with the same text.
const QString FtpPrefix = QStringLiteral("_FTP_");

// Both SetFtpPassword and GetUlozisteRecDS take the passphrase from here; if the two ever used
// different ones, stored passwords could not be read back.
QString passphrase()
{
    return CipherPassphrase(TCipherPassphrase::FtpPassword);
}

// Keeps a stored number from becoming an enum value that does not exist: 2 gives tulFTP, while 7
// or -1 gives tulNull. The range test relies on tulLokal to tulHTTP being consecutive.
TTypUloziste typFromInt(int value)
{
    return value >= tulLokal && value <= tulHTTP ? TTypUloziste(value) : tulNull;
}

// Describes a column that has no place in the database and is not saved, because its value lives
// in the XML. An empty label also makes the column invisible, which is how most of the FTP
// settings stay out of the list.
TFieldDefMX memoryDef(const char *name, TFieldType type, int index, const QString &label, int width = 0)
{
    TFieldDefMX d;
    d.FieldName = QString::fromUtf8(name);
    d.FieldType = type;
    d.Index = index;
    d.Visible = !label.isEmpty();
    d.ExistsInDB = false;
    d.DisplayLabel = label;
    d.Width = width;
    d.Vlastnosti.include(fdvNoSave);
    return d;
}
} // namespace

// The code is left out of the XML, as it belongs to the row itself; a record read back from the
// text therefore has an empty Kod.
QString UlozisteRecToXML(const TUlozisteRec &rec)
{
    TJclSimpleXMLMX xml;
    xml.Root().Name = QStringLiteral("root");
    SimpleXmlElem &e = xml.Root().Items().Add(QStringLiteral("uloziste"));
    e.Properties().Add(QStringLiteral("typ"), int(rec.Typ));
    e.Properties().Add(QStringLiteral("cesta"), rec.Cesta);
    e.Properties().Add(QStringLiteral("maxVelikost"), rec.MaxVelikost);
    e.Properties().Add(QStringLiteral("maxVelikostPovolitPres"), rec.MaxVelikostPovolitPres);
    FTPParametryToXML(rec.FTPParametry, e.Items().Add(QStringLiteral("FTPParametry")));
    return xml.SaveToString();
}

TUlozisteRec GetUlozisteRecXML(const QString &data)
{
    TUlozisteRec rec;
    // Defaults go in first, so a text without an FTPParametry element still yields a usable set of
    // FTP parameters.
    DefaultFTPParametry(rec.FTPParametry);
    TJclSimpleXMLMX xml;
    try {
        xml.LoadFromString(data);
    } catch (const Exception &e) {
        throw EUrError(QStringLiteral("Nastavení uložiště je poškozené: ") + e.message(), MB_ICONWARNING);
    }
    const SimpleXmlElem *e = xml.Root().Items().ItemNamed(QStringLiteral("uloziste"));
    // The settings may also be the root element itself instead of a child of it; the name is
    // compared without regard to case.
    if (!e && SameText(xml.Root().Name, QStringLiteral("uloziste"))) e = &xml.Root();
    rec.Typ = tulNull;
    // Replaces the 500 of a fresh record, so a text that gives no size limit yields -1 and not a
    // limit nobody entered.
    rec.MaxVelikost = -1;
    if (e) {
        rec.Typ = typFromInt(e->Properties().IntValue(QStringLiteral("typ"), -1));
        rec.Cesta = e->Properties().Value(QStringLiteral("cesta"));
        rec.MaxVelikost = e->Properties().IntValue(QStringLiteral("maxVelikost"), -1);
        rec.MaxVelikostPovolitPres = e->Properties().BoolValue(QStringLiteral("maxVelikostPovolitPres"), true);
        if (const SimpleXmlElem *ftp = e->Items().ItemNamed(QStringLiteral("FTPParametry")))
            FTPParametryFromXML(rec.FTPParametry, *ftp);
    }
    // Done after the FTP parameters are read, so that a host found among them cannot win over the
    // path.
    rec.FTPParametry.TargetHost = rec.Cesta;
    return rec;
}

// --- TCisUloziste ---

void TCisUloziste::SetDefaultValues()
{
    TCisZaznam::SetDefaultValues();
    // A new storage starts as a folder; set after the inherited defaults so that they cannot
    // replace it.
    SetIntegerValue(iTyp, tulLokal);
}

// Since the memory columns are not saved, "Data" has to be rebuilt from them before each post.
// This comes after the inherited step, so field changes made there are still taken in.
void TCisUloziste::BeforePost()
{
    TCisZaznam::BeforePost();
    EncodeData(nullptr);
}

void TCisUloziste::EncodeData(TZaznamList *)
{
    SetCisData(UlozisteRecToXML(GetUlozisteRecDS()));
}

// Expects the memory columns to be filled already. Null columns get fallbacks of their own: port
// 21, passive mode off, size limit 0. The host is taken from the path, as there is no column for
// it.
TUlozisteRec TCisUloziste::GetUlozisteRecDS() const
{
    auto value = [this](int index) { return GetVariantValue(index); };
    auto intOr = [&](int index, int dflt) { return VarIsNull(value(index)) ? dflt : GetIntegerValue(index); };
    auto boolOr = [&](int index, bool dflt) { return VarIsNull(value(index)) ? dflt : GetBooleanValue(index); };
    TUlozisteRec rec;
    DefaultFTPParametry(rec.FTPParametry);
    rec.Kod = Kod();
    rec.Typ = typFromInt(intOr(iTyp, 0));
    rec.Cesta = GetStringValue(iCesta);
    rec.MaxVelikost = intOr(iMaxVelikost, 0);
    rec.MaxVelikostPovolitPres = boolOr(iMaxVelikostPovolitPres, false);
    TFTPParametry &p = rec.FTPParametry;
    p.TargetHost = rec.Cesta;
    p.UserName = GetStringValue(iFTP_UserName);
    const QString password = GetStringValue(iFTP_Password);
    // An empty column means no password and is not deciphered; SetFtpPassword stores an empty
    // password the same way, so the two stay each other's reverse.
    p.Password = password.isEmpty() ? QString() : DecryptStr(password, passphrase());
    p.TargetPort = intOr(iFTP_TargetPort, 21);
    p.PassiveMode = boolOr(iFTP_PassiveMode, false);
    p.Podadresar = GetStringValue(iFTP_Podadresar);
    p.HTTPTunnelIP = GetStringValue(iFTP_HTTPTunnelIP);
    p.HTTPTunnelPort = intOr(iFTP_HTTPTunnelPort, 0);
    return rec;
}

// Leaves the code of the row alone and drops TargetHost, which is derived from the path on
// reading. The password in the record is in the clear, hence the way through SetFtpPassword.
void TCisUloziste::SetUlozisteRec(const TUlozisteRec &rec)
{
    SetIntegerValue(iTyp, rec.Typ);
    SetStringValue(iCesta, rec.Cesta);
    SetIntegerValue(iMaxVelikost, rec.MaxVelikost);
    SetBooleanValue(iMaxVelikostPovolitPres, rec.MaxVelikostPovolitPres);
    const TFTPParametry &p = rec.FTPParametry;
    SetStringValue(iFTP_UserName, p.UserName);
    SetFtpPassword(p.Password);
    SetIntegerValue(iFTP_TargetPort, p.TargetPort);
    SetBooleanValue(iFTP_PassiveMode, p.PassiveMode);
    SetStringValue(iFTP_Podadresar, p.Podadresar);
    SetStringValue(iFTP_HTTPTunnelIP, p.HTTPTunnelIP);
    SetIntegerValue(iFTP_HTTPTunnelPort, p.HTTPTunnelPort);
}

void TCisUloziste::SetFtpPassword(const QString &plain)
{
    SetStringValue(iFTP_Password, plain.isEmpty() ? QString() : EncryptStr(plain, passphrase()));
}

// --- TCisUlozisteClass ---

TFieldDefsMXArray TCisUlozisteClass::GetFieldDefsMX() const
{
    TFieldDefsMXArray defs = TCisZaznamClass::GetFieldDefsMX();
    TFieldDefMX typ = memoryDef("_Typ", ftInteger, TCisUloziste::iTyp, QStringLiteral("Typ uložiště"));
    // Items and KeyItems pair up by position, so the stored 1 shows as "Adresář". The empty type
    // is not offered as a choice.
    typ.Items = {TypUlozisteNazev[1], TypUlozisteNazev[2], TypUlozisteNazev[3]};
    typ.KeyItems = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    AddFieldDefMX(defs, typ);
    AddFieldDefMX(defs, memoryDef("_Cesta", ftWideString, TCisUloziste::iCesta, QStringLiteral("Cesta"), 255));
    AddFieldDefMX(defs, memoryDef("_MaxVelikost", ftInteger, TCisUloziste::iMaxVelikost, QString()));
    AddFieldDefMX(defs, memoryDef("_MaxVelikostPovolitPres", ftBoolean, TCisUloziste::iMaxVelikostPovolitPres, {}));
    AddFieldDefMX(defs, memoryDef("_FTP_UserName", ftWideString, TCisUloziste::iFTP_UserName,
                                  QStringLiteral("FTP uživatel"), 100));
    // Enciphered, and still kept out of grids, prints and exports.
    TFieldDefMX password = memoryDef("_FTP_Password", ftWideString, TCisUloziste::iFTP_Password, {}, 255);
    password.Vlastnosti.include(fdvNeexportovat);
    AddFieldDefMX(defs, password);
    AddFieldDefMX(defs, memoryDef("_FTP_TargetPort", ftInteger, TCisUloziste::iFTP_TargetPort, {}));
    AddFieldDefMX(defs, memoryDef("_FTP_PassiveMode", ftBoolean, TCisUloziste::iFTP_PassiveMode, {}));
    AddFieldDefMX(defs, memoryDef("_FTP_Podadresar", ftWideString, TCisUloziste::iFTP_Podadresar, {}, 255));
    AddFieldDefMX(defs, memoryDef("_FTP_HTTPTunnelIP", ftWideString, TCisUloziste::iFTP_HTTPTunnelIP, {}, 100));
    AddFieldDefMX(defs, memoryDef("_FTP_HTTPTunnelPort", ftInteger, TCisUloziste::iFTP_HTTPTunnelPort, {}));
    // Gives the table name to the definitions that came without one, which includes those made by
    // memoryDef.
    for (TFieldDefMX &d : defs)
        if (d.TableName.isEmpty()) d.TableName = GetTableName();
    return defs;
}

// The names returned must equal the field names in GetFieldDefsMX; a renamed column has to be
// changed in both places.
NVVArray TCisUlozisteClass::DataToNVV(const QString &text) const
{
    const TUlozisteRec rec = GetUlozisteRecXML(text);
    NVVArray pairs = {{QStringLiteral("_Typ"), Variant(int(rec.Typ))},
                      {QStringLiteral("_Cesta"), Variant(rec.Cesta)},
                      {QStringLiteral("_MaxVelikost"), Variant(rec.MaxVelikost)},
                      {QStringLiteral("_MaxVelikostPovolitPres"), Variant(rec.MaxVelikostPovolitPres)}};
    for (TNVV pair : FTPParametryToNVVArray(rec.FTPParametry)) {
        pair.Name = FtpPrefix + pair.Name;
        pairs.push_back(pair);
    }
    return pairs;
}

// A blank code and one that KodCisToId answers with a negative id both end in the same default
// record, so callers test for an empty Kod and need no exception handling for an unknown storage.
TUlozisteRec TCisUlozisteClass::FindUloziste(const TCisUlozisteClass &cls, const QString &kod,
                                             const TPripojeni &pripojeni)
{
    TUlozisteRec notFound;
    DefaultFTPParametry(notFound.FTPParametry);
    if (kod.trimmed().isEmpty()) return notFound;
    const int id = cls.KodCisToId(kod, cls.PrefDb(pripojeni));
    if (id < 0) return notFound;
    auto zaznam = cls.Create(pripojeni);
    zaznam->Load(id);
    auto &uloziste = static_cast<TCisUloziste &>(*zaznam);
    // The loaded row carries its settings as XML; they have to be decoded into the memory columns
    // before GetUlozisteRecDS can read them.
    uloziste.DecodeData(nullptr);
    return uloziste.GetUlozisteRecDS();
}
