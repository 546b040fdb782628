// The record print: one record of a test class opened by id into the
// master table, printed through a template of ours, exported under the
// template's and the record's number.

#include "ReportTestSupport.h"
#include "UrTestClasses.h"
#include "uPrintZaznamuUr.h"
#include "uUrServices.h"
#include "QtTestText.h"

#include <QFile>
#include <QTemporaryDir>

using namespace urtest;

namespace {

// Ties the record print to the test class. The template path and the aliases are plain fields, so
// a test must set file before ShowReport; aliases left empty put no restriction on the master's
// fields.
class TPrintVyrobny : public TPrintZaznamuUr {
public:
    using TPrintZaznamuUr::TPrintZaznamuUr;
    QString file;
    StringArray aliases;
    QString GetNazevApl() const override { return QStringLiteral("Pelvar"); }
    const TZaznamClass &GetMasterZaznamClass() const override { return TVyrobnaClass::Instance(); }
    QString GetFileNameSestava() const override { return file; }
    StringArray GetMasterFields() const override { return aliases; }
};

// Members are built in the order written and destroyed in reverse: file is computed from dir, so
// dir has to stand before it, and framework outlives everything below it.
struct Fixture {
    UrFramework framework;
    ScriptedSql sql;
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Karta.xml"));
    ScopedServices<TUrServices> services;
    Fixture()
    {
        services->defaultPripojeni = [](TApl) { return TPripojeni(); };
        // The query text is ignored and each query gets the same single row, so a test that cares
        // about the id must look into sql.queries itself.
        sql.answer = [](const QString &) {
            return table({QStringLiteral("id"), QStringLiteral("Kod"), QStringLiteral("Nazev"), QStringLiteral("Vykon")},
                         {ftInteger, ftWideString, ftWideString, ftInteger},
                         {{Variant(7), Variant(qs("V-07")), Variant(qs("Mlýn Štěpánov")), Variant(450)}});
        };
        // The local QFile closes when the constructor ends, so the whole template is on disk
        // before a test prints it.
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(pageXml("<reportTitle name=\"RT\" height=\"40\">"
                        "<memo name=\"M1\" left=\"0\" top=\"0\" width=\"360\" height=\"18\">"
                        "[Vyrobna.\"Kod\"]: [Vyrobna.\"Nazev\"], [Vyrobna.\"Vykon\"] kW</memo></reportTitle>"));
    }
};

} // namespace

TEST(PrintZaznamuUr, PrintsTheRecordByIdAndNamesTheExport)
{
    Fixture fx;
    TPrintVyrobny print(7);
    print.file = fx.file;
    print.SetShowDialogExport(false);
    print.SetDirDstExport(fx.dir.path());
    // The export name joins the template's base name and the record's Kod: Karta.xml and "V-07"
    // without its hyphen give Karta_V07.txt.
    const QString out = print.ShowReport(ttText, true);
    // Must stop the test here, since constFirst on an empty list is not allowed.
    ASSERT_FALSE(fx.sql.queries.isEmpty());
    EXPECT_TRUE(fx.sql.queries.constFirst().contains(QStringLiteral("7")));
    EXPECT_EQ(texts(print.Prepared().pages.at(0)), (QStringList{qs("V-07: Mlýn Štěpánov, 450 kW")}));
    // The name part keeps letters, digits, "." and "_" only.
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("Karta_V07.txt"));
    ASSERT_NE(print.Zaznam(), nullptr);
    EXPECT_EQ(print.Zaznam()->GetStringValue(TVyrobna::iNazev), qs("Mlýn Štěpánov"));
    EXPECT_EQ(print.ListFrxDBDataset().at(0).UserName, QStringLiteral("Vyrobna"));

    // Preparing again opens the data again; the registrations do not pile up.
    print.ShowReport(ttPrepare, true);
    EXPECT_EQ(print.ListFrxDBDataset().size(), 1u);
}

// Aliases pick and name the master's fields; the others are hidden.
TEST(PrintZaznamuUr, MasterFieldsByAlias)
{
    Fixture fx;
    TPrintVyrobny print(7);
    print.file = fx.file;
    // The field name stands left of "=" and the label shown for it on the right.
    print.aliases = {qs("Nazev=Název výrobny")};
    print.ShowReport(ttPrepare, true);
    const TFieldDefsMXArray &defs = print.FieldDefsMXItems();
    // Looked up by name, so the test does not depend on the order of the definitions.
    const auto nazev = std::find_if(defs.begin(), defs.end(), [](const TFieldDefMX &d) { return d.FieldName == qs("Nazev"); });
    const auto kod = std::find_if(defs.begin(), defs.end(), [](const TFieldDefMX &d) { return d.FieldName == qs("Kod"); });
    ASSERT_NE(nazev, defs.end());
    ASSERT_NE(kod, defs.end());
    EXPECT_EQ(nazev->DisplayLabel, qs("Název výrobny"));
    EXPECT_TRUE(nazev->Visible);
    EXPECT_FALSE(kod->Visible);
}

TEST(PrintZaznamuUr, ANegativeIdPrintsANewRecordWithoutReading)
{
    Fixture fx;
    TPrintVyrobny print(-1);
    print.file = fx.file;
    print.ShowReport(ttPrepare, true);
    EXPECT_TRUE(fx.sql.queries.isEmpty());
    // Without a row the text fields print as nothing and the number as 0, so only the memo's own
    // ": ", ", " and " kW" remain around them.
    EXPECT_EQ(texts(print.Prepared().pages.at(0)).value(0), qs(": , 0 kW"));
}
