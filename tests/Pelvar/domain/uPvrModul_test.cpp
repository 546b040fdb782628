// The product's part of its data module: the plants table's answers, the
// plant choice, the producer's settings and texts.

#include "PvrFixture.h"
#include "PvrSettingsFile.h"

namespace {

using namespace pvrtest;

// Gives each test a started program, so its tables hold what a new installation has. Plants are
// saved straight into the database, while the module answers from its own open plants table, so a
// test saves first, then calls obnovVyrobny(), then asks.
struct PvrModulDb : PvrFixture {
    void SetUp() override
    {
        PvrFixture::SetUp();
        start();
    }
    // Goes through pvr on each call instead of keeping a reference, so it still works after a test
    // drops pvr and opens it again.
    TPvrModul &m() { return pvr->modul; }
    // An open table does not show rows saved after it was opened. Without the reopening the
    // answers would still count the old plants.
    void obnovVyrobny()
    {
        m().mdVyrobny->Close();
        m().mdVyrobny->Open();
    }
};

TEST_F(PvrModulDb, OnlyPlantsBillingPeriod)
{
    // No plant gives voNull, the same answer as two plants further down.
    EXPECT_EQ(m().GetVyuctovaciObdobi(), voNull);
    ulozVyrobnu(QStringLiteral("01"), voMesicni);
    obnovVyrobny();
    EXPECT_EQ(m().GetVyuctovaciObdobi(), voMesicni);
    EXPECT_TRUE(m().MesicniVyuctovaciObdobi());
    // Two plants: no single period, whatever theirs.
    ulozVyrobnu(QStringLiteral("02"), voMesicni);
    obnovVyrobny();
    EXPECT_EQ(m().GetVyuctovaciObdobi(), voNull);
    EXPECT_FALSE(m().MesicniVyuctovaciObdobi());
}

TEST_F(PvrModulDb, PlantChoice)
{
    QStringList asked;
    Variant odpoved;
    bool potvrdit = true;
    (**services).inputLookup = [&](const QString &caption, const QString &label, DataSource &source,
                                   const QString &keyField, const QString &listFields, const QString &textField,
                                   Variant &key) {
        // The key is written down before it is overwritten below, so the last part of the text is
        // the key the dialog was opened with.
        asked << QStringList{caption, label, keyField, listFields, textField, key.toString()}.join(QLatin1Char('|'));
        EXPECT_EQ(&source, m().DSmdVyrobny);
        if (potvrdit) key = odpoved;
        return potvrdit;
    };
    // The starting "x" shows that the method itself empties the code when there is no plant.
    QString kod = QStringLiteral("x");
    // Without plants nothing is asked and nothing chosen.
    EXPECT_TRUE(m().InputVyrobna(kod));
    EXPECT_TRUE(kod.isEmpty());

    // A single plant is taken without a dialog, so asked must stay empty.
    ulozVyrobnu(QStringLiteral("01"), voRocni);
    obnovVyrobny();
    EXPECT_TRUE(m().InputVyrobna(kod));
    EXPECT_EQ(kod, QStringLiteral("01"));
    EXPECT_TRUE(asked.isEmpty());

    ulozVyrobnu(QStringLiteral("02"), voRocni);
    obnovVyrobny();
    odpoved = Variant(QStringLiteral("02"));
    EXPECT_TRUE(m().InputVyrobna(kod));
    EXPECT_EQ(kod, QStringLiteral("02"));
    // The list has exactly one entry: two plants ask once, and the dialog opens with "01" as its
    // key.
    EXPECT_EQ(asked, QStringList{qs("Vyber výrobnu|Výrobna:|Kod|kod;nazev|nazev|01")});
    potvrdit = false;
    EXPECT_FALSE(m().InputVyrobna(kod));

    // Without a dialog the choice counts as cancelled.
    (**services).inputLookup = nullptr;
    EXPECT_FALSE(m().InputVyrobna(kod));
}

TEST_F(PvrModulDb, ProducerSettings)
{
    // This reference belongs to the current pvr and must not be used after pvr.reset() below.
    MemTable &lokal = *m().mdParSys_Lokal;
    EXPECT_EQ(lokal.RecordCount(), 1);
    for (const char *f : {"firma_nazev", "firma_ulice", "firma_ic", "firma_RejstrikText", "cUctu", "TextFak"})
        EXPECT_TRUE(lokal.FieldByName(QString::fromLatin1(f))->AsString().isEmpty()) << f;
    EXPECT_EQ(lokal.FieldByName(QStringLiteral("KodMeny"))->AsString(), qs("Kč"));
    EXPECT_FALSE(m().PlatceDPH());
    const struct {
        const char *field;
        bool value;
    } otazky[] = {{"ZapisVyuc_DotazVyroba", true},
                  {"ZapisVyuc_DotazTechSpotreba", false},
                  {"ZapisVyuc_DotazDodavka", true},
                  {"ZapisVyuc_DotazOdber", true}};
    // Only the question about ZapisVyuc_DotazTechSpotreba is off by default.
    for (const auto &o : otazky) EXPECT_EQ(lokal.FieldByName(QString::fromLatin1(o.field))->AsBoolean(), o.value) << o.field;
    EXPECT_FALSE(m().GetFirmaRejstrikVyplnen());

    // The answers below are read right after Post, with no reload in between.
    lokal.Edit();
    lokal.FieldByName(QStringLiteral("firma_nazev"))->SetAsString(qs("Sluneční s.r.o."));
    lokal.FieldByName(QStringLiteral("firma_ulice"))->SetAsString(qs("Polní 5"));
    lokal.FieldByName(QStringLiteral("firma_mesto"))->SetAsString(qs("Brno"));
    lokal.FieldByName(QStringLiteral("firma_ic"))->SetAsString(QStringLiteral("12345678"));
    lokal.FieldByName(QStringLiteral("firma_RejstrikText"))->SetAsString(qs("Krajský soud v Brně"));
    lokal.FieldByName(QStringLiteral("firma_RejstrikOddil"))->SetAsString(QStringLiteral("C"));
    lokal.FieldByName(QStringLiteral("firma_RejstrikVlozka"))->SetAsString(QStringLiteral("123"));
    lokal.FieldByName(QStringLiteral("PlatceDPH"))->SetAsBoolean(true);
    lokal.Post();

    // The sentence is put together from three fields: the court, the section "C" and the insert
    // "123".
    EXPECT_EQ(m().FirmaRejstrik(),
              qs("Firma je zapsána v obchodním rejstříku, který vede Krajský soud v Brně, oddíl C, vložka 123"));
    EXPECT_TRUE(m().GetFirmaRejstrikVyplnen());
    EXPECT_TRUE(m().PlatceDPH());
    EXPECT_EQ(m().GetIC(), QStringLiteral("12345678"));
    const TAdrRec adr = m().GetAdrRec();
    EXPECT_EQ(adr.Nazev, qs("Sluneční s.r.o."));
    EXPECT_EQ(adr.ulice, qs("Polní 5"));
    EXPECT_EQ(adr.mesto, qs("Brno"));
    // The country was not entered above, yet the address carries "CZ". Fax and url were not
    // entered either and come out empty.
    EXPECT_EQ(adr.KodZeme, QStringLiteral("CZ"));
    EXPECT_TRUE(adr.fax.isEmpty() && adr.url.isEmpty());

    // The settings are stored in the database and read again by the next run.
    pvr.reset();
    // The module is a new object from here on, so the checks ask m() and not lokal.
    openPvr();
    EXPECT_EQ(m().NazevVyrobce(), qs("Sluneční s.r.o."));
    EXPECT_TRUE(m().PlatceDPH());
}

TEST_F(PvrModulDb, SmallAnswers)
{
    // Only a null currency is replaced by the default; a given code such as EUR comes back
    // unchanged.
    EXPECT_EQ(TPvrModul::GetMena(Variant::null()), qs("Kč"));
    EXPECT_EQ(TPvrModul::GetMena(Variant(QStringLiteral("EUR"))), QStringLiteral("EUR"));
    // The flag matters for the production class only: true opens ufvVyrobaEdit, false
    // ufvFakVydEdit. The invoice class gives ufvFakVydEdit both times.
    EXPECT_EQ(TVyrobaBaseClass::GetUrFormClass(TVyrobaClass::Instance(), true), ufvVyrobaEdit);
    EXPECT_EQ(TVyrobaBaseClass::GetUrFormClass(TVyrobaClass::Instance(), false), ufvFakVydEdit);
    EXPECT_EQ(TVyrobaBaseClass::GetUrFormClass(TFakVydClass::Instance(), true), ufvFakVydEdit);
    EXPECT_EQ(TVyrobaBaseClass::GetUrFormClass(TFakVydClass::Instance(), false), ufvFakVydEdit);
    EXPECT_EQ(TPvrModul::KlicPrvniSpusteni(), QStringLiteral("ByloPrvniSpusteni"));
    EXPECT_EQ(TPvrModul::GetCisloVerDB(), 14);
    // The setting's default value, the manager password of a new installation.
    EXPECT_EQ(TPvrModul::DefaultMngrHeslo(), QStringLiteral("pvr"));
    // The password is looked up again at the call, so the written value replaces "pvr" without a
    // restart.
    WritePvrSettings({{"VychoziMngrHeslo", QStringLiteral("abc")}});
    EXPECT_EQ(TPvrModul::DefaultMngrHeslo(), QStringLiteral("abc"));

    // A new saved filter is named.
    MemTable cis;
    cis.AddField(QStringLiteral("Nazev"), ftWideString, 50);
    cis.CreateDataSet();
    // The handler has to be set before Append, which is what raises the event.
    cis.OnNewRecord = &TPvrModul::NewRecordCisSpecial;
    cis.Append();
    EXPECT_EQ(cis.FieldByName(QStringLiteral("Nazev"))->AsString(), qs("Nová položka"));

    // The product's number-series filter is the data module's.
    TStdZaznamClass::Instance().SetGlobalDontSendRefresh(true);
    // The flag set through one record class is read back from pvr, so it is shared state. It is
    // switched off again below.
    EXPECT_TRUE(pvr->GlobalDontSendRefresh());
    TStdZaznamClass::Instance().SetGlobalDontSendRefresh(false);
    // With zero and empty arguments the filter becomes the invoice class's own type; clearing it
    // leaves the null type.
    TFakVydClass::Instance().SetFilterCisRady(0, 0, {}, {});
    EXPECT_EQ(TFakVydClass::Instance().GetFilterCisRady(), TFakVydClass::Instance().GetTypTabAg());
    TFakVydClass::Instance().ClearFilterCisRady();
    EXPECT_TRUE(IsNullTypTabAg(pvr->FilterCisRady()));
}

} // namespace
