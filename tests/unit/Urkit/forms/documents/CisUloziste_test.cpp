// Document storages: their settings in the row's XML, the protected FTP
// password, and looking a storage up by its code.

#include "AttachmentsFixture.h"

#include "CipherPassphrases.h"
#include "uCryptMX.h"

using namespace attach;

namespace {
// Checks storage settings in two layers: the XML conversion alone, then rows in a test database.
// One FTP record is written by UlozisteRecToXML or by posting a storage row, and comes back
// through GetUlozisteRecXML or FindUloziste. Both paths must give the caller the readable password
// while the stored text never holds it. Hand-written XML with a plain password stands for older
// rows, which must stay readable and lose the plain text on their next save.
TUlozisteRec ftpStorage()
{
    TUlozisteRec r;
    DefaultFTPParametry(r.FTPParametry);
    r.Typ = tulFTP;
    r.Cesta = qs("ftp.example.cz");
    // Differs from Cesta, and the tests expect ftp.example.cz here after reading. With equal
    // values they could not tell which of the two fields wins.
    r.FTPParametry.TargetHost = qs("old-host.example.cz");
    r.FTPParametry.UserName = qs("karel");
    r.FTPParametry.Password = qs("tajné heslo");
    r.FTPParametry.TargetPort = 2121;
    r.FTPParametry.PassiveMode = true;
    r.FTPParametry.Podadresar = qs("doklady/2024");
    r.MaxVelikost = 20;
    // The opposite of the value read when the attribute is missing (true), so a setting lost on
    // the way through the XML would show.
    r.MaxVelikostPovolitPres = false;
    return r;
}
} // namespace

TEST(UlozisteXml, FtpStorageReadsBackItsHostAndHidesThePassword)
{
    const QString xml = UlozisteRecToXML(ftpStorage());
    EXPECT_FALSE(xml.contains(qs("tajné heslo")));
    const TUlozisteRec r = GetUlozisteRecXML(xml);
    EXPECT_EQ(r.Typ, tulFTP);
    EXPECT_EQ(r.Cesta, qs("ftp.example.cz"));
    EXPECT_EQ(r.FTPParametry.TargetHost, qs("ftp.example.cz")); // the path wins over the stored host
    EXPECT_EQ(r.FTPParametry.Password, qs("tajné heslo"));
    EXPECT_EQ(r.FTPParametry.TargetPort, 2121);
    EXPECT_TRUE(r.FTPParametry.PassiveMode);
    EXPECT_EQ(r.FTPParametry.Podadresar, qs("doklady/2024"));
    EXPECT_EQ(r.MaxVelikost, 20);
    EXPECT_FALSE(r.MaxVelikostPovolitPres);
}

TEST(UlozisteXml, LegacyPlainPasswordMissingAttributesAndDamagedText)
{
    // The type attribute is in upper case here, and the value 2 must still read as tulFTP. The
    // password is not enciphered and has to come back as it stands.
    const TUlozisteRec legacy = GetUlozisteRecXML(
        qs("<root><uloziste TYP=\"2\" cesta=\"h\"><FTPParametry UserName=\"u\" Password=\"plain\"/></uloziste></root>"));
    EXPECT_EQ(legacy.Typ, tulFTP);
    EXPECT_EQ(legacy.FTPParametry.Password, qs("plain"));
    // A storage element without a size limit gives -1, whereas a lookup that finds no storage
    // gives 500.
    EXPECT_EQ(legacy.MaxVelikost, -1);
    EXPECT_TRUE(legacy.MaxVelikostPovolitPres);

    // A root without a storage element is no error: the caller gets a record of type tulNull with
    // the default port.
    const TUlozisteRec empty = GetUlozisteRecXML(qs("<root/>"));
    EXPECT_EQ(empty.Typ, tulNull);
    EXPECT_EQ(empty.FTPParametry.TargetPort, 21);

    // Text cut off inside a tag is reported as a user error and does not fall back to defaults.
    EXPECT_THROW(GetUlozisteRecXML(qs("<root><uloziste")), EUrError);
}

struct Storages : AttachmentsDb {};

TEST_F(Storages, SavedRowKeepsTheSettingsAndALegacyPasswordIsEncipheredOnTheNextSave)
{
    addStorage(qs("FTP1"), ftpStorage());
    const QString data = VarToStr(SelectFirstValue(qs("SELECT Data FROM Cis WHERE Kod = 'FTP1'"), &db));
    EXPECT_TRUE(data.contains(qs("<uloziste")));
    EXPECT_FALSE(data.contains(qs("tajné heslo")));
    // The same 5 that the test storage class returns from GetTyp; the row inserted by hand below
    // carries it too.
    EXPECT_EQ(SelectFirstValue(qs("SELECT TypAg FROM Cis WHERE Kod = 'FTP1'"), &db).toInt(), 5);

    // The columns decoded for the code list carry the password enciphered only.
    const NVVArray pairs = uloziste.DataToNVV(data);
    const auto password = std::find_if(pairs.begin(), pairs.end(), [](const TNVV &p) { return p.Name == qs("_FTP_Password"); });
    // Must stop the test here, because the next lines dereference the iterator.
    ASSERT_NE(password, pairs.end());
    EXPECT_NE(password->Value.toString(), qs("tajné heslo"));
    EXPECT_EQ(DecryptStr(password->Value.toString(), CipherPassphrase(TCipherPassphrase::FtpPassword)), qs("tajné heslo"));

    // A row written by an older version with the password in the clear.
    ExecSQL(qs("INSERT INTO Cis (Kod, TypAg, Nazev, Data) VALUES ('STARE', 5, 'Staré', "
               "'<root><uloziste typ=\"2\" cesta=\"h\"><FTPParametry Password=\"plain\"/></uloziste></root>')"),
            &db);
    EXPECT_EQ(TCisUlozisteClass::FindUloziste(uloziste, qs("stare"), pripojeni).FTPParametry.Password, qs("plain"));
    auto z = uloziste.Create(pripojeni);
    z->Load(SelectFirstValue(qs("SELECT Id FROM Cis WHERE Kod = 'STARE'"), &db).toInt());
    // Nothing is changed between loading and posting: decoding the data and saving it again is
    // enough to remove the plain password from the column.
    static_cast<TCisUloziste &>(*z).DecodeData(nullptr);
    z->Post();
    EXPECT_FALSE(VarToStr(SelectFirstValue(qs("SELECT Data FROM Cis WHERE Kod = 'STARE'"), &db)).contains(qs("plain")));
    // Callers see no difference after the save, as the lookup deciphers the password again.
    EXPECT_EQ(TCisUlozisteClass::FindUloziste(uloziste, qs("STARE"), pripojeni).FTPParametry.Password, qs("plain"));
}

TEST_F(Storages, LookUpByCodeWithoutRegardToCase)
{
    addStorage(qs("FTP1"), ftpStorage());
    const TUlozisteRec found = TCisUlozisteClass::FindUloziste(uloziste, qs("ftp1"), pripojeni);
    EXPECT_EQ(found.Kod, qs("FTP1"));
    EXPECT_EQ(found.Typ, tulFTP);
    EXPECT_EQ(found.FTPParametry.TargetHost, qs("ftp.example.cz"));
    EXPECT_EQ(found.FTPParametry.UserName, qs("karel"));
    EXPECT_EQ(found.FTPParametry.Password, qs("tajné heslo"));

    // An empty code and an unknown one behave alike: no exception, and the empty Kod tells the
    // caller that nothing was found.
    for (const QString &kod : {QString(), qs("NENI")}) {
        const TUlozisteRec none = TCisUlozisteClass::FindUloziste(uloziste, kod, pripojeni);
        EXPECT_TRUE(none.Kod.isEmpty());
        EXPECT_EQ(none.Typ, tulNull);
        EXPECT_EQ(none.MaxVelikost, 500);
        EXPECT_EQ(none.FTPParametry.TargetPort, 21);
    }
}
