/*
 * Gives the edit forms a common base: it links the form to its record class, master table and data
 * source, which the form supplies by reference. PripravitMaster opens the table and creates the
 * active record over it. The free functions stamp new records, refresh a cached row, read a count
 * and check for filled fields.
 */
#include "uPvrEditZaklad.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DateTime.h"
#include "Field.h"
#include "Format.h"
#include "MemTable.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "dbUtilsMX.h"
#include "uTabUr.h"
#include "uUrClass.h"
#include "uValidateMsg.h"

TfPvrEditZaklad::TfPvrEditZaklad(TFormUrEditFlags flags, QWidget *parent, const TZaznamClass &trida,
                                 const QString &name, const QString &title, MemTable &master,
                                 DataSource &masterSource)
    : TfFormUrEdit(flags, parent), FTrida(trida), FMaster(master), FMasterSource(masterSource)
{
    setObjectName(name);
    setWindowTitle(title);
}

void TfPvrEditZaklad::PripravitMaster(const QList<TPoleFormulare> &vlastni)
{
    // The table must have its fields and be open before the record is created over it.
    PripravMasterDataset(FTrida, FMaster, vlastni);
    FZaznam = VytvoritAktivniZaznam(FTrida, FPripojeni, &FMaster);
    FdsMaster = &FMaster;
}

DataFormBuilder TfPvrEditZaklad::Rozvrzeni(QWidget *host, const Lay &lay)
{
    return DataFormBuilder(host, lay, &FMasterSource, FTrida.GetFieldDefsMX());
}

void NastavitZalozeni(DataSet &md)
{
    // Tables without these fields are skipped. The first field gets the date alone, the second the
    // date with the time.
    if (Field *f = md.FindField(QStringLiteral("dZaloz"))) f->SetValue(Variant::fromDateTime(Date()));
    if (Field *f = md.FindField(QStringLiteral("tZaloz"))) f->SetValue(Variant::fromDateTime(Now()));
}

void ObnovitPametovouTabulku(const TZaznamClass &cls, int id)
{
    // Does nothing unless the class's memory table is an open TAdoMD and the id is positive, so an
    // id of -1 or 0 is ignored.
    if (auto *md = dynamic_cast<TAdoMD *>(cls.GetMemoryTable()); md && md->Active() && id > 0)
        md->RefreshRecord(Format(QStringLiteral("id=%d"), {id}));
}

int PocetZaznamu(const QString &sql, TAdoConnectionMX *db, int dflt)
{
    // A failed query, a null and a value that is not a number all give dflt, so the caller cannot
    // tell them apart.
    try {
        const Variant v = SelectFirstValue(sql, db);
        return v.isNull() ? dflt : VarToIntDef(v, dflt);
    } catch (const Exception &) {
        return dflt;
    }
}

void KontrolaVyplneno(TValidateMsg &msg, DataSet &md, const QString &field, const QString &text)
{
    const Field *f = md.FindField(field);
    // A missing field counts as empty, and so does a text of spaces alone.
    if (!f || Trim(f->AsString()).isEmpty()) msg.AddValidateMsg(tvmError, text);
}
