/*
 * Adds the month and the year to the shared plant dialog and guards the monthly report's
 * confirmation. The month lookup reads the in-memory table through m_dsMesic, so both must outlive
 * it. On "OK" the entries are checked first, then the plant's power, then the producer's region,
 * and only then does the dialog close as confirmed.
 */
#include "uInputMesicniERU_1_12.h"

#include "AppUtilsMX.h"
#include "DBNumberEdit.h"
#include "Field.h"
#include "StrUtilsMX.h"
#include "SysUtilsMX.h"
#include "uDBEls.h"
#include "uHlaseniServices.h"
#include "uMesice.h"
#include "uPrintHlaseniVyrobna.h"
#include "uPvrClass.h"
#include "uPvrModul.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

TfInputMesicniERU_1_12::TfInputMesicniERU_1_12(QWidget *parent)
    : TfInputHlaseniVyrobna(QStringLiteral("Měsíční výkaz ERÚ"), QStringLiteral("Platí pro"),
                            QStringLiteral("Měsíční výkaz ERÚ 1-12 vyplňuje pouze výrobce s výkonem "
                                           "<b>větším než 0,5 MWe</b><br><br>"),
                            parent)
{
    setObjectName(QStringLiteral("fInputMesicniERU_1_12"));
    mdMesic.SetName(QStringLiteral("mdMesic"));
    // The months are filled in before the lookup is bound to them and before SetMesic picks one by
    // its key.
    NaplnMesice(mdMesic);
    m_dsMesic.SetDataSet(&mdMesic);
    ElsMesic = new TDBEls(gbParametry);
    ElsMesic->setObjectName(QStringLiteral("ElsMesic"));
    ElsMesic->SetListSource(&m_dsMesic);
    ElsMesic->SetKeyField(QStringLiteral("kod"));
    ElsMesic->SetListField(QStringLiteral("nazev"));
    ElsMesic->SetKeyFieldEditInfo(QStringLiteral("nazev"));
    gridParametry->addWidget(new QLabel(QStringLiteral("Měsíc:"), gbParametry), 1, 0);
    gridParametry->addWidget(ElsMesic, 1, 1, 1, 2);
    gridParametry->addWidget(new QLabel(QStringLiteral("Rok:"), gbParametry), 2, 0);
    gridParametry->addWidget(editRok, 2, 1);

    SetKodVyrobny(AktualniVyrobna());
    const TMesicRok predchozi = PredchoziMesicHlaseni();
    SetMesic(predchozi.Mesic);
    SetRok(predchozi.Rok);
    // The size is fixed last, when the added rows already count in the size hint.
    setFixedSize(sizeHint());
}

// Members are destroyed before the QWidget base deletes its children, so without this delete the
// lookup would outlive mdMesic and m_dsMesic. Deleting a child also takes it off its parent, so it
// isn't deleted twice.
TfInputMesicniERU_1_12::~TfInputMesicniERU_1_12()
{
    // The lookup goes before the months table it shows.
    delete ElsMesic;
}

int TfInputMesicniERU_1_12::Mesic() const
{
    return VarToIntDef(ElsMesic->KeyValue(), 0);
}

void TfInputMesicniERU_1_12::SetMesic(int mesic)
{
    ElsMesic->SetKeyValue(mesic > 0 ? Variant(mesic) : Variant::null());
}

void TfInputMesicniERU_1_12::Potvrdit()
{
    // The plant check is repeated here because the inherited Potvrdit would also close the dialog
    // before the other checks.
    if (KodVyrobny().isEmpty()) RaiseError(QStringLiteral("Zadejte výrobnu"));
    if (Mesic() == 0) RaiseError(QStringLiteral("Zadejte měsíc vyúčtování"));
    if (Rok() == 0) RaiseError(QStringLiteral("Zadejte rok vyúčtování"));
    const std::unique_ptr<TVyrobna> vyrobna = NactiVyrobnuHlaseni(KodVyrobny());
    // The limit of 500 is the notice's 0.5 MW in kW: a plant with 499 brings up the question, one
    // with exactly 500 does not.
    const Currency vykon = vyrobna ? vyrobna->GetCurrencyValue(TVyrobna::iVykon) : Currency();
    // "&Storno" raises the silent abort: the dialog stays open.
    if (vykon < Currency(500))
        UserDialog(QStringLiteral("Pro výrobnu s výkonem %1 [KWh] není třeba výkaz tisknout.").arg(CurrToStr(vykon)),
                   windowTitle(), {QStringLiteral("Pokračovat")}, true, MB_ICONINFORMATION);
    // This comes after the question, so a user who cancels there isn't sent to the settings.
    if (LokalniNastaveniInt("firma_IdKraje") == 0) {
        MsgBox(QStringLiteral("<b>Chybí nastavení kraje</b><br>Nyní se otevře nastavení výrobce, kde zadejte kraj ve "
                              "kterém se výrobna nachází"),
               MB_ICONINFORMATION);
        if (const auto &nastaveni = HlaseniServices().NastaveniKraje) nastaveni();
    }
    Zavrit();
}
