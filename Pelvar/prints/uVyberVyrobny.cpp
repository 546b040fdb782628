/*
 * Builds the plant lookup and connects its button to the plant picker supplied through
 * HlaseniServices.
 */
#include "uVyberVyrobny.h"

#include "ApplicationMX.h"
#include "EditButton.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uHlaseniServices.h"
#include "uPvrModul.h"

TDBEls *NovyVyberVyrobny(QWidget *parent)
{
    auto *els = new TDBEls(parent);
    els->setObjectName(QStringLiteral("elsVyrobna"));
    if (TPvrModul *pvr = PvrModul()) els->SetListSource(pvr->DSmdVyrobny);
    els->SetKeyField(QStringLiteral("kod"));
    els->SetListField(QStringLiteral("kod;nazev"));
    els->SetKeyFieldEditInfo(QStringLiteral("nazev"));
    els->AddEditButton(EditButtonStyle::Ellipsis)->OnClick = [els](bool) { RunGuarded([els] { VybratVyrobnu(*els); }); };
    return els;
}

void VybratVyrobnu(TDBEls &els)
{
    const auto &vyber = HlaseniServices().VyberVyrobnu;
    QString kod = VarToStr(els.KeyValue()).trimmed();
    // Without an installed picker nothing happens. The picker receives the current code and
    // changes it in place. Read-only is tested last, so the list still opens for viewing.
    if (vyber && vyber(kod) && !els.ReadOnly()) els.SetKeyValue(Variant(kod));
}
