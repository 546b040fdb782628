#include "uPvrSezn.h"

#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "uTabPvr.h"

void TfPvrSezn::GetPripojeni(TPripojeni &pripojeni)
{
    if (TTabPvr *modul = TabPvr()) pripojeni = modul->GetPripojeni();
    else TfFormUrSezn::GetPripojeni(pripojeni);
}

void TfPvrSezn::DotazDelete(DataSet &ds, QString &text, TTypeVM &typeVM)
{
    typeVM = tvmWarning;
    const TZaznamClass *cls = GetZaznamClass();
    const Field *f = cls ? ds.FindField(cls->GetFieldNumber(false)) : nullptr;
    text = Format(DotazDeleteText(), {f ? f->AsString() : QString()});
}
