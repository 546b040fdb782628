/*
 * Opens the row for editing even without a period, then writes month and year before the readings,
 * so change handlers triggered by the readings already see the right period.
 */
#include "uPrednastaveniVyroby.h"

#include "DataSet.h"
#include "Field.h"
#include "uPvrClass.h"

void ZapsatPrednastaveni(DataSet &md, const TPrednastaveniVyroby &prednastaveni)
{
    if (md.State() != dsEdit && md.State() != dsInsert) md.Edit();
    if (!prednastaveni.Obdobi) return;
    md.FieldByName(QStringLiteral("mesic"))->SetValue(Variant(int(prednastaveni.Obdobi->Mesic)));
    md.FieldByName(QStringLiteral("rok"))->SetValue(Variant(int(prednastaveni.Obdobi->Rok)));
    for (const auto &[typ, hodnota] : prednastaveni.Hodnoty) md.FieldByName(KumulUdajPole[typ])->SetValue(Variant(hodnota));
}
