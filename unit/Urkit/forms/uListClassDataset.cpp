/*
 * Shows the class dictionary in a modal grid, one row for each entry with its class name, its
 * dataset and the data module that owns that dataset. Open runs the whole course: it creates the
 * form, lets Init prepare it, has Naplnit fill the memory table, and frees the form after it
 * closes. AddFieldDefVyber and Naplnit are tied by the three field names, so a rename has to be
 * made in both.
 */
#include "uListClassDataset.h"

#include "AdoMD.h"
#include "DataSet.h"
#include "Field.h"
#include "SeznGrid.h"
#include "uTabSpolUr.h"
#include "uTabUr.h"
#include "uUrClassDictionary.h"


TfListClassDataset::TfListClassDataset(QWidget *owner) : TfSeznSimple(owner)
{
    setObjectName(QStringLiteral("fListClassDataset"));
}

void TfListClassDataset::AddFieldDefVyber(TFieldDefsMXArray &fieldDefs)
{
    TfSeznSimple::AddFieldDefVyber(fieldDefs);
    // The base class's columns are discarded; the list has just the three below.
    fieldDefs.clear();
    for (const char *name : {"ClassName", "DataSetName", "DataSetOwner"}) {
        TFieldDefMX d;
        d.FieldName = QString::fromLatin1(name);
        d.DisplayLabel = d.FieldName == QStringLiteral("DataSetName") ? QStringLiteral("DatasetName")
                         : d.FieldName == QStringLiteral("DataSetOwner") ? QStringLiteral("Dataset.Owner")
                                                                        : d.FieldName;
        d.FieldType = ftWideString;
        d.Width = 100;
        // Wide enough for the names, narrow enough for all three to show.
        d.DisplayWidth = 190;
        d.Visible = true;
        fieldDefs.push_back(d);
    }
}

void TfListClassDataset::Init()
{
    TfSeznSimple::Init();
    // Automatic fitting would override the fixed widths, which take 3 × 190 = 570 in all.
    DBGridEh1->SetAutoFitColWidths(false);
    panelTlacitka->setVisible(true);
    resize(width(), 300);
}

namespace {
// The data module that owns a memory table; tables of no module have none.
QString ownerName(const DataSet *ds)
{
    // The modules are asked in turn and either may not exist; the first that owns the table wins.
    if (const TTabUr *tab = TabUr(); tab && tab->OwnsDataSet(ds)) return QStringLiteral("TabUr");
    if (const TTabSpolUr *spol = TabSpolUr(); spol && spol->OwnsDataSet(ds)) return QStringLiteral("TabSpolUr");
    return {};
}
} // namespace

void TfListClassDataset::Naplnit()
{
    TAdoMD &md = *AdoMd();
    // The grid stays detached while rows are added, so it is not redrawn for each one. Without a
    // dictionary the loop is skipped and the list is empty.
    md.DisableControls();
    const TUrClassDictionary *dictionary = UrClassDictionary();
    for (int i = 0; dictionary && i < dictionary->Count(); ++i) {
        const TUrClassDictionaryItem &item = dictionary->Item(i);
        md.Append();
        md.FieldByName(QStringLiteral("ClassName"))->SetAsString(item.UrClassName);
        // An entry without a dataset still gets its row, with the other two columns unset.
        if (item.DataSet_) {
            md.FieldByName(QStringLiteral("DataSetName"))->SetAsString(item.DataSet_->Name());
            md.FieldByName(QStringLiteral("DataSetOwner"))->SetAsString(ownerName(item.DataSet_));
        }
        md.Post();
    }
    md.EnableControls();
    md.First();
}

void TfListClassDataset::Open()
{
    std::unique_ptr<TfListClassDataset> f(TfListClassDatasetClass::Instance().CreateForm(nullptr));
    f->setWindowTitle(QStringLiteral("UrClassDataSets"));
    // Shown modally and freed here, not by its own close.
    f->setModal(true);
    // Init has to come first, as Naplnit writes into the table it prepares.
    f->Init();
    f->Naplnit();
    f->ShowModal();
    // Until this point the unique_ptr frees the form if a step throws; release hands it over so
    // that it is not freed twice.
    FreeSezn(f.release());
}
