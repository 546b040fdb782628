/*
 * Keeps an ordered list of data sets under report names and passes it to the report's data sources
 * after each change. The first entry is the master, which supplies the export name's suffix.
 * Aliases made at registration serve in both directions: the report shows captions, and
 * GetFieldName turns a caption back into a field. For label sheets, loading the template sets a
 * flag that the step before preparation reads to ask for the first label.
 */
#include "uPrintUrDataset.h"

#include "DataSet.h"
#include "Exception.h"
#include "Field.h"
#include "dbUtilsMX.h"
#include "uInputValueMX.h"

TPrintUrDataset::TPrintUrDataset() = default;

TPrintUrDataset::~TPrintUrDataset() = default;

void TPrintUrDataset::RegisterSources()
{
    ReportDataSources &sources = DataSources();
    // The sources are rebuilt from nothing, so a replaced or dropped data set leaves no pointer
    // behind in them.
    sources = ReportDataSources();
    for (const TFrxDBDataset &d : FListFrxDBDataset)
        sources.add(d.UserName, d.Zdroj, d.FieldAliases);
}

void TPrintUrDataset::SetDataset(DataSet *dataSet, const QString &userName)
{
    TFrxDBDataset entry;
    entry.UserName = userName;
    entry.Zdroj = dataSet;
    // A field Nazev labelled "Název|firmy" gives "Nazev=Název - firmy". Hidden fields get no
    // alias, and a null data set is registered without aliases.
    if (GetFieldAliases() && dataSet)
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            if (const Field *f = dataSet->GetFields()[i]; f->Visible())
                entry.FieldAliases << f->FieldName() + QLatin1Char('=')
                                          + PipeToSeparator(f->DisplayLabel(), QStringLiteral(" - "), false);
    auto same = std::find_if(FListFrxDBDataset.begin(), FListFrxDBDataset.end(), [&](const TFrxDBDataset &d) {
        return d.UserName.compare(userName, Qt::CaseInsensitive) == 0;
    });
    // Names are compared without regard to case. Replacing in place keeps the index, so
    // registering the master again does not move it from position 0.
    if (same != FListFrxDBDataset.end())
        *same = std::move(entry);
    else
        FListFrxDBDataset.push_back(std::move(entry));
    RegisterSources();
}

void TPrintUrDataset::SetDataset(const QList<std::pair<QString, DataSet *>> &dataSets)
{
    for (const auto &[name, dataSet] : dataSets)
        SetDataset(dataSet, name);
}

void TPrintUrDataset::OdeberDatasety(const std::vector<const DataSet *> &dataSets)
{
    // Removal shifts the later entries down; if the master is removed, the next data set takes its
    // place.
    std::erase_if(FListFrxDBDataset, [&](const TFrxDBDataset &d) {
        return std::find(dataSets.begin(), dataSets.end(), d.Zdroj) != dataSets.end();
    });
    RegisterSources();
}

DataSet *TPrintUrDataset::GetDetailDataset(int index) const
{
    // MasterDataset relies on this check: with nothing registered it returns null, and callers
    // test for that.
    if (index < 0 || index >= static_cast<int>(FListFrxDBDataset.size()))
        return nullptr;
    return FListFrxDBDataset[static_cast<size_t>(index)].Zdroj;
}

QString TPrintUrDataset::GetFieldName(const DataSet *dataSet, const QString &displayLabel) const
{
    for (const TFrxDBDataset &d : FListFrxDBDataset) {
        if (dataSet && d.Zdroj != dataSet)
            continue;
        for (const QString &alias : d.FieldAliases) {
            const qsizetype eq = alias.indexOf(QLatin1Char('='));
            // The split is at the first "=", so a label may contain that character itself. The
            // field name before it must not be empty, the label must match exactly including case,
            // and the first match wins.
            if (eq > 0 && QStringView(alias).mid(eq + 1) == displayLabel)
                return alias.left(eq);
        }
    }
    return displayLabel;
}

void TPrintUrDataset::GetFieldName(const DataSet *dataSet, StringArray &labels) const
{
    for (QString &label : labels)
        label = GetFieldName(dataSet, label);
}

QString TPrintUrDataset::GetExportFileName() const
{
    QString name = TPrintUr::GetExportFileName();
    const QString fieldName = GetExportFieldName();
    if (fieldName.isEmpty())
        return name;
    const DataSet *master = MasterDataset();
    const Field *field = master ? master->FindField(fieldName) : nullptr;
    // A number such as 2024/0001 names one file, not a folder and a file.
    QString hodnota = field ? field->AsString() : QString();
    // With the name "Faktura" and the value 2024/0001 the result is "Faktura_2024_0001".
    hodnota.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name + QLatin1Char('_') + hodnota;
}

void TPrintUrDataset::AfterLoadReport(bool design)
{
    // The base runs the OnAfterLoadReport callback, so a change it makes to the band's columns is
    // already counted when FStitky is set.
    TPrintUr::AfterLoadReport(design);
    const auto *labels = Report().findAs<ReportBand>(QStringLiteral("frxMasterData"));
    FStitky = labels && labels->columns > 0;
}

void TPrintUrDataset::BeforePrepare()
{
    TPrintUr::BeforePrepare();
    // FStitky is true only when the band frxMasterData was found with columns, which is why the
    // lookup at the end of this method is used without a null test.
    if (!FStitky)
        return;
    // Each preparation offers 1 again. An answer of 5 skips 4 labels, and 0 or a negative number
    // skips none; when the input returns false, the abort ends the print before any page is
    // prepared.
    FStartovniStitek = 1;
    if (!InputInteger(FStartovniStitek, QStringLiteral("Od kterého štítku začít tisk:"), QStringLiteral("Tisk štítků")))
        Abort();
    // The first labels of the sheet stay empty; the data sets are not touched.
    Report().findAs<ReportBand>(QStringLiteral("frxMasterData"))->skipLabels = std::max(FStartovniStitek - 1, 0);
}

void AplikujAliasy(TFieldDefsMXArray &fieldDefs, const StringArray &aliases, bool keepVisibility, QString &selectVP)
{
    // Without aliases nothing changes at all: the user-defined fields are not relabelled either,
    // and selectVP keeps its content.
    if (aliases.isEmpty())
        return;
    for (TFieldDefMX &def : fieldDefs) {
        // User-defined fields take no alias and keep the visibility they came with; the second
        // loop handles them.
        if (def.IsVP)
            continue;
        bool found = false;
        for (const QString &alias : aliases) {
            const qsizetype eq = alias.indexOf(QLatin1Char('='));
            // Field names match without regard to case, and the first matching alias is used
            // because the loop ends there.
            if (eq < 0 || QStringView(alias).left(eq).compare(def.FieldName, Qt::CaseInsensitive) != 0)
                continue;
            def.DisplayLabel = alias.mid(eq + 1);
            def.FDisplayLabelSezn.clear();
            def.Visible = true;
            found = true;
            break;
        }
        if (!found && !keepVisibility)
            def.Visible = false;
    }
    for (TFieldDefMX &def : fieldDefs) {
        if (!def.IsVP || !def.Visible)
            continue;
        // New names are appended to what the caller passed in, so the separator depends on the
        // text and not on the loop's position.
        if (!selectVP.isEmpty())
            selectVP += QStringLiteral(", ");
        selectVP += QStringLiteral("VolnePozice.") + def.FieldName;
        // The number comes from the digits of the field name and is padded to two places, so 7
        // gives "Volný údaj 07".
        def.DisplayLabel = QStringLiteral("Volný údaj ") + IntToStrZero(DigitsToInt64(def.FieldName), 2);
    }
}
