/*
 * Provides the parts shared by the editors: opening the master table, building the plant, month
 * and year controls over it, and checking the values before a save. The lookups read their lists
 * from other datasets, so a record written past those tables has to be brought in by a reread
 * before its name can be found. The checks collect messages in a TValidateMsg instead of raising,
 * which lets several problems be reported together.
 */
#include "uPvrEditUtils.h"

#include "AdoMD.h"
#include "DBNumberEdit.h"
#include "DataSource.h"
#include "DateTime.h"
#include "EditButton.h"
#include "Field.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "dbUtilsMX.h"
#include "uDBEls.h"
#include "uPvrModul.h"
#include "uUrClass.h"
#include "uValidateMsg.h"

#include <QWidget>

void PripravMasterDataset(const TZaznamClass &cls, MemTable &md, const QList<TPoleFormulare> &vlastni)
{
    const TFieldDefsMXArray defs = cls.GetFieldDefsMX();
    StringArray names;
    // Fields marked IsVP are left out of the list of names, so they are not asked for in the
    // memory table.
    for (const TFieldDefMX &d : defs)
        if (!d.IsVP) names << d.FieldName;
    CreateMissingFields(defs, md, names, nullptr);
    // The form's own fields must be added before CreateDataSet, which opens the table with the
    // fields defined so far.
    for (const TPoleFormulare &p : vlastni) md.AddField(p.Name, p.Type);
    md.CreateDataSet();
}

TDBEls *NovyLookupVyrobny(QWidget *parent, DataSource &source)
{
    auto *els = new TDBEls(parent);
    els->setObjectName(QStringLiteral("elsVyrobna"));
    els->SetDataSource(&source);
    els->SetDataField(QStringLiteral("KodVyrobny"));
    // The list is the data module's shared plants table, so the module must exist before a form
    // creates this lookup.
    els->SetListSource(PvrModulNutny().DSmdVyrobny);
    els->SetKeyField(QStringLiteral("Kod"));
    els->SetListField(QStringLiteral("Kod;nazev"));
    els->SetKeyFieldEditInfo(QStringLiteral("nazev"));
    return els;
}

void ZajistitZaznamVSeznamu(TAdoMD &md, const QString &keyField, const QString &key)
{
    // An empty key has nothing to look for, and a closed table is left closed.
    if (key.isEmpty() || !md.Active()) return;
    const Field *f = md.FieldByName(keyField);
    // The rows in memory are searched first, ignoring case, so the costly reread happens just when
    // the key is missing.
    for (int row = 0; row < md.RecordCount(); ++row)
        if (SameText(VarToStr(md.RowValue(row, f)), key)) return;
    // Closing and opening reads the table again. The key may still be absent afterwards; that is
    // not reported.
    md.SetActive(false);
    md.SetActive(true);
}

void ZajistitVyrobnuVSeznamu(const QString &kod)
{
    ZajistitZaznamVSeznamu(*PvrModulNutny().mdVyrobny, QStringLiteral("Kod"), kod);
}

TDBEls *NovyLookupMesice(QWidget *parent, DataSource &source, DataSource &mesice)
{
    auto *els = new TDBEls(parent);
    els->setObjectName(QStringLiteral("elsMesic"));
    els->SetDataSource(&source);
    els->SetDataField(QStringLiteral("mesic"));
    els->SetListSource(&mesice);
    els->SetKeyField(QStringLiteral("kod"));
    // The name is the list's text; no info box repeats it.
    els->SetListField(QStringLiteral("nazev"));
    els->setMinimumWidth(140);
    return els;
}

DBNumberEdit *NovyEditRoku(QWidget *parent, DataSource &source)
{
    auto *e = new DBNumberEdit(parent);
    e->setObjectName(QStringLiteral("editRok"));
    e->SetDataSource(&source);
    e->SetDataField(QStringLiteral("rok"));
    // The edit's built-in button is hidden because the up and down pair added next takes its
    // place.
    e->GetEditButton(0)->SetVisible(false);
    e->AddEditButton(EditButtonStyle::UpDown)->OnClick = [e](bool up) {
        DataSet *ds = e->GetDataSource()->GetDataSet();
        Field *f = ds->FieldByName(QStringLiteral("rok"));
        // An empty year starts from the previous month's year, so with 2024 there one step up
        // gives 2025. The clamp keeps the result in range: up from 2050 stays 2050, and 1990 goes
        // to 2000 on either button.
        const int rok = std::clamp(VarToIntDef(f->Value(), PredchoziMesic().Rok) + (up ? 1 : -1), 2000, 2050);
        // The dataset must be in an edit state before the field is set; one already editing or
        // inserting is left as it is.
        if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
        f->SetValue(Variant(rok));
    };
    e->setMinimumWidth(110);
    return e;
}

TMesicRok PredchoziMesic()
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    // Stepping back a day from the first of the month handles the turn of the year: 15 January
    // 2024 becomes 1 January, then 31 December 2023, which gives month 12 and year 2023.
    DecodeDate(EncodeDate(y, m, 1) - 1, y, m, d);
    return TMesicRok{uint16_t(m), uint16_t(y)};
}

QString NeniZadanoPole(const DataSet &ds, const QString &field)
{
    const Field *f = ds.FieldByName(field);
    QString label = f->DisplayLabel().isEmpty() ? field : f->DisplayLabel();
    label.replace(QLatin1Char('|'), QStringLiteral(" - "));
    return QStringLiteral("Není zadáno pole: \"%1\"").arg(label);
}

void KontrolaMesicRok(DataSet &ds, TValidateMsg &msg)
{
    for (const char *pole : {"mesic", "rok"}) {
        const QString name = QString::fromLatin1(pole);
        // Null and 0 both count as not entered, and month and year are tested separately, so two
        // messages can come from one call.
        if (VarToIntDef(ds.FieldByName(name)->Value(), 0) == 0) msg.AddValidateMsg(tvmError, NeniZadanoPole(ds, name));
    }
}

void KontrolaDodavky(DataSet &ds, bool zelenyBonus, TValidateMsg &msg)
{
    const Currency dodavka = VarToCurrDef(ds.FieldByName(QStringLiteral("Dodavka"))->Value(), Currency());
    const Currency vyroba = VarToCurrDef(ds.FieldByName(QStringLiteral("Vyroba"))->Value(), Currency());
    // A supply of 120 against a production of 100 warns, while 100 against 100 does not. Zero
    // supply is left to the next check, so the two warnings never come together.
    if (dodavka != Currency() && dodavka > vyroba)
        msg.AddValidateMsg(tvmWarning, QStringLiteral("Dodáváte do distribuční sítě více jak vyrábíte. Zkontrolujte údaj "
                                                      "svorkové výroby a dodáno"));
    if (dodavka == Currency())
        msg.AddValidateMsg(tvmWarning,
                           zelenyBonus ? QStringLiteral("Není zadaná žádná dodávka elektřiny do distribuční sítě. "
                                                        "Skutečně jste všechnu vyrobenou elektřinu spotřebovali ?")
                                       : QStringLiteral("Není zadaná žádná dodávka elektřiny do distribuční sítě v "
                                                        "režimu výkupních cen přímého prodeje"));
}

void DeleteChildWidgets(QWidget *parent)
{
    if (!parent) return;
    // Direct children are enough, since deleting a widget deletes its own children. A recursive
    // list would hold pointers already freed by their parents.
    qDeleteAll(parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}
