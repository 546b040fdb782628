/*
 * Prints a list by translating the captions used in a template back to fields of the master data
 * set and sorting that data set for the print. Loading the template collects the data sets its
 * data bands name, finds the grouping field and re-sorts the master, keeping the earlier order in
 * the object. AfterPrepare puts that order back, so the two hooks share the FSerazeno flag and the
 * saved order. The list's name, description and database name join the system variables set by the
 * base class.
 */
#include "uPrintSeznUr.h"

#include "AppUtilsMX.h"
#include "Field.h"
#include "MemTable.h"
#include "SysUtilsMX.h"
#include "uPrintUrServices.h"

TPrintSeznUr::TPrintSeznUr() = default;

void TPrintSeznUr::GetFieldDefsMXAliases(TFieldDefsMXArray &fieldDefs) const
{
    QString selectVP;
    // True keeps the visibility of fields without an alias. The text collected in selectVP is not
    // used here.
    AplikujAliasy(fieldDefs, GetMasterFields(), true, selectVP);
}

void TPrintSeznUr::AfterLoadReport(bool design)
{
    // The array is rebuilt on each load, so names from a previous template do not stay in it.
    FDefinovaneDatasety.clear();
    Report().forEachComponent([this](ReportComponent &c) {
        if (c.kind() != ReportComponentKind::Band)
            return;
        const auto &band = static_cast<const ReportBand &>(c);
        if (band.isData() && !band.dataSet.isEmpty())
            AddToStrArray(FDefinovaneDatasety, band.dataSet, false);
    });
    TPrintUrDataset::AfterLoadReport(design);

    // Group headers in the template's order: the last one that names a field of the master wins.
    DataSet *master = MasterDataset();
    QString groupField;
    Report().forEachComponent([&](ReportComponent &c) {
        if (c.kind() != ReportComponentKind::Band)
            return;
        const auto &band = static_cast<const ReportBand &>(c);
        if (band.type != ReportBandType::GroupHeader)
            return;
        // The part after the first dot, at most 100 characters, is the label: Seznam."Město" gives
        // Město. Without a dot indexOf returns -1, so mid starts at 0 and the whole condition is
        // taken.
        const qsizetype dot = band.condition.indexOf(QLatin1Char('.'));
        QString label = band.condition.mid(dot + 1, 100);
        label.remove(QLatin1Char('"'));
        // GetFieldName returns the label itself when no alias matches, so a condition that holds
        // the real field name is found as well.
        const QString fieldName = GetFieldName(master, label.trimmed());
        if (master && master->FindField(fieldName)) {
            groupField = master->FindField(fieldName)->FieldName();
        } else if (groupField.isEmpty()) {
            MsgBox(QStringLiteral("Tisková sestava obsahuje prvek \"GroupHeader\" ve kterém není definován žádný "
                                  "\"TfrxMemoView\" s parametrem \"DataField\". <br><b>Tisková sestava nebude správně "
                                  "seřazena.</b><br><br>Po provední úpravy je třeba tiskovou sestavu zavřít pro "
                                  "znovuseřídění"),
                   MB_ICONWARNING);
        }
    });
    auto *table = dynamic_cast<MemTable *>(master);
    if (groupField.isEmpty() || !table)
        return;
    // Rows of one group must lie next to each other, so the group field leads and the further
    // fields order rows inside the group. With group field Mesto and sort fields Nazev and Cislo
    // the order is "Mesto,Nazev,Cislo"; names the table does not have are left out.
    QStringList order{groupField};
    for (const QString &name : FFieldNameSort)
        if (table->FindField(name))
            order << name;
    // The order is saved only by the first sort. A second load before AfterPrepare would otherwise
    // save the print's order as the original one.
    if (!FSerazeno) {
        FPuvodniRazeni = table->SortOrder();
        FSerazeno = true;
    }
    table->SortByFields(order.join(QLatin1Char(',')));
}

void TPrintSeznUr::AfterPrepare()
{
    TPrintUrDataset::AfterPrepare();
    if (!FSerazeno)
        return;
    if (auto *table = dynamic_cast<MemTable *>(MasterDataset()))
        table->SortByFields(FPuvodniRazeni);
    FSerazeno = false;
}

void TPrintSeznUr::SetSystemVariables()
{
    TPrintUrDataset::SetSystemVariables();
    const auto &nazevDatabaze = PrintUrServices().NazevDatabaze;
    ReportVariables &v = Variables();
    v.addCategory(QStringLiteral("Informace"));
    v.set(QStringLiteral("Název"), Variant(FNazev));
    v.set(QStringLiteral("Popis"), Variant(FPopis));
    // The variable's name is itself a setting, "Databáze" by default. Without the service the
    // variable is still defined, with an empty value.
    v.set(FPojmenovaniDatabaze, Variant(nazevDatabaze ? nazevDatabaze() : QString()));
}
