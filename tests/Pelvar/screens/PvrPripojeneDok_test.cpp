// The product's attachment and document-storage classes in a started
// program: the data module holds them, an attachment is a row of the
// product's table and finds its file in a storage saved as the product's
// storage row.

#include "PvrFormsFixture.h"

#include "SynaUtilsMXFtp.h"
#include "uPvrClass.h"
#include "uPvrDokClass.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST_F(PvrForms, AttachmentsLieInTheProductsTableAndFindTheirFilesInItsStorages)
{
    const TPripojeni pripojeni = TabPvr()->GetPripojeni();
    const auto *dokumenty = dynamic_cast<const TPripojenyDokClass *>(TabPvr()->PripojenyDokClass());
    ASSERT_NE(dokumenty, nullptr);
    EXPECT_EQ(dokumenty->ClassName(), QStringLiteral("TPripojenyDokPvr"));
    EXPECT_EQ(TabPvr()->CisUlozisteClass(), &TCisUlozistePvrClass::Instance());
    EXPECT_EQ(&dokumenty->UlozisteClass(), &TCisUlozistePvrClass::Instance());

    // A folder storage saved through the product's storage class: a code-list row of kind 5.
    QTemporaryDir slozka;
    auto z = TCisUlozistePvrClass::Instance().Create(pripojeni);
    auto &uloziste = static_cast<TCisUloziste &>(*z);
    uloziste.SetDefaultValues();
    uloziste.SetKod(QStringLiteral("ARCHIV"));
    uloziste.SetNazev(QStringLiteral("Archiv smluv"));
    TUlozisteRec rec;
    DefaultFTPParametry(rec.FTPParametry);
    rec.Typ = tulLokal;
    rec.Cesta = slozka.path();
    uloziste.SetUlozisteRec(rec);
    uloziste.Post();
    EXPECT_EQ(value(QStringLiteral("SELECT TypAg FROM Cis WHERE Kod = 'ARCHIV'")), QStringLiteral("5"));

    // An attachment of a plant, saved into the product's table.
    novyDistributor(QStringLiteral("ČEZ Distribuce"), QStringLiteral("12345678"));
    const int idVyrobny = novaVyrobna(QStringLiteral("FVE Louka"), QStringLiteral("12345678"));
    auto d = dokumenty->Create(pripojeni);
    d->SetDefaultValues();
    d->SetIntegerValue(TPripojenyDok::iTypTab, TVyrobnaClass::Instance().GetTypTab());
    d->SetIntegerValue(TPripojenyDok::iIdRec, idVyrobny);
    d->SetStringValue(TPripojenyDok::iNazev, QStringLiteral("Smlouva o připojení"));
    d->SetStringValue(TPripojenyDok::iNazevSouboru, QStringLiteral("smlouva.pdf"));
    d->SetStringValue(TPripojenyDok::iKodUloziste, QStringLiteral("ARCHIV"));
    d->SetIntegerValue(TPripojenyDok::iTypUmisteni, updUloziste);
    d->Post();
    EXPECT_EQ(value(QStringLiteral("SELECT NazevSouboru FROM PripojeneDok WHERE IdRec = %1 AND TypTab = 5").arg(idVyrobny)),
              QStringLiteral("smlouva.pdf"));

    // Its file is found in the storage by the storage's code, case aside.
    QFile soubor(slozka.filePath(QStringLiteral("smlouva.pdf")));
    ASSERT_TRUE(soubor.open(QIODevice::WriteOnly));
    soubor.close();
    EXPECT_EQ(dokumenty->ZiskejDokument(QStringLiteral("archiv"), QStringLiteral("smlouva.pdf"), QString(),
                                        updUloziste, pripojeni),
              slozka.filePath(QStringLiteral("smlouva.pdf")));
}

} // namespace
