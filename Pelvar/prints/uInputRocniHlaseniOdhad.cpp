/*
 * Proposes a plant's yearly figures from its recorded rows and lets the user correct them.
 * OdhadRocniVyroby loads the plant, sums its rows in one query and scales the sums to twelve
 * months. The dialog calls it through ZmenaVyrobny, once at the opening and again when the plant
 * changes, and writes the result into three editors. Odhad reads those editors back, so it returns
 * what the user left there, not the proposal.
 */
#include "uInputRocniHlaseniOdhad.h"

#include "AdoUtilsMX.h"
#include "AppUtilsMX.h"
#include "DBNumberEdit.h"
#include "DataSet.h"
#include "Field.h"
#include "Format.h"
#include "SignalGuard.h"
#include "StrUtilsMX.h"
#include "StringFunctions.h"
#include "SysUtilsMX.h"
#include "uPrintHlaseniVyrobna.h"
#include "uPvrClass.h"
#include "uPvrModul.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Whole kWh of a sum, ties to even.
int64_t celeKWh(const Variant &suma)
{
    // A sum over no values is null in SQL and counts as 0 here. With the default rounding mode 2.5
    // gives 2 and 3.5 gives 4.
    return suma.isClear() ? 0 : static_cast<int64_t>(std::nearbyint(suma.toCurrency().toDouble()));
}

int rocne(int64_t suma, int pocet)
{
    // The division is done in double, as a whole-number one would lose the fraction before the
    // multiplication: 1000 kWh in 7 rows gives 1714, not 142 * 12 = 1704. `pocet` must not be 0;
    // the caller sees to it.
    return static_cast<int>(std::nearbyint(static_cast<double>(suma) / pocet * 12));
}
} // namespace

std::optional<TOdhadRocni> OdhadRocniVyroby(const QString &kodVyrobny)
{
    const std::unique_ptr<TVyrobna> vyrobna = NactiVyrobnuHlaseni(kodVyrobny);
    // The plant is needed before the query, as the name of the table with its rows is derived from
    // it.
    if (!vyrobna) return std::nullopt;
    const QString sql = Format(QStringLiteral("select count(id) as Pocet, sum(vyroba) as SumVyroba, sum(Dodavka) as "
                                              "SumDodavka, sum(TechnologickaSpotreba) as SumTechnologickaSpotreba "
                                              "from %s where KodVyrobny=%s"),
                               {VyrobaClassVyrobny(*vyrobna).GetTableName(), QuotedStr(kodVyrobny)});
    const std::unique_ptr<DataSet> q = UrOpenQuery(PvrModulNutny().GetPripojeni().dbServer, sql);
    const int pocet = VarToIntDef(q->FieldByName(QStringLiteral("Pocet"))->Value(), 0);
    // Without rows there is no average, and the division in rocne would be by zero.
    if (pocet <= 0) return std::nullopt;
    TOdhadRocni odhad;
    // The rows are taken as months, whatever years they cover: 24 rows with 60000 kWh in total
    // give 60000 / 24 * 12 = 30000. Each sum is rounded to whole kWh before it is scaled, and the
    // result is rounded again.
    odhad.Vyroba = rocne(celeKWh(q->FieldByName(QStringLiteral("SumVyroba"))->Value()), pocet);
    odhad.TechSpotreba = rocne(celeKWh(q->FieldByName(QStringLiteral("SumTechnologickaSpotreba"))->Value()), pocet);
    odhad.Dodavka = rocne(celeKWh(q->FieldByName(QStringLiteral("SumDodavka"))->Value()), pocet);
    return odhad;
}

QString TfInputRocniHlaseniOdhad::AdresaOdhaduVynosu()
{
    return QStringLiteral("https://re.jrc.ec.europa.eu/pvg_tools/cs/");
}

TfInputRocniHlaseniOdhad::TfInputRocniHlaseniOdhad(QWidget *parent)
    : TfInputHlaseniVyrobna(
          QStringLiteral("Hlášení o předpokládaném množství vyrobené elektřiny"),
          QStringLiteral("Vyhláška č. 475/2005 Sb."),
          QStringLiteral("Výrobce elektřiny z obnovitelných zdrojů oznamuje provozovateli distribuční soustavy, "
                         "k níž je výrobna připojena, předpokládané množství elektřiny vyrobené z obnovitelného "
                         "zdroje na následující kalendářní rok, a to nejpozději do <b>31. srpen kalendářního "
                         "roku</b>."),
          parent)
{
    setObjectName(QStringLiteral("fInputRocniHlaseniOdhad"));
    gridParametry->addWidget(new QLabel(QStringLiteral("Odhad na rok:"), gbParametry), 1, 0);
    gridParametry->addWidget(editRok, 1, 1);

    auto *gbOdhad = new QGroupBox(QStringLiteral("Celková odhadovaná roční výroba, dodávka"), this);
    gbOdhad->setObjectName(QStringLiteral("gbOdhad"));
    auto *gl = new QGridLayout(gbOdhad);
    // Makes one row of caption, editor and unit and returns the editor. The captions hold Czech
    // letters and are read as UTF-8; the object names are plain ASCII.
    auto radek = [&](int row, const char *name, const char *caption) {
        auto *edit = new DBNumberEdit(gbOdhad);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaximumWidth(140);
        gl->addWidget(new QLabel(QString::fromUtf8(caption), gbOdhad), row, 0);
        gl->addWidget(edit, row, 1);
        gl->addWidget(new QLabel(QStringLiteral("KWh/Rok"), gbOdhad), row, 2);
        return edit;
    };
    editVyroba = radek(0, "editVyroba", "Svorková výroba elektřiny:");
    editTechSpotreba = radek(1, "editTechSpotreba", "Technologická vlastní spotřeba elektřiny:");
    editDodavka = radek(2, "editDodavka", "Dodávka elektřiny do distribuční soustavy:");
    gl->addWidget(new QLabel(QStringLiteral("viz také:"), gbOdhad), 3, 0);
    lblOdkaz = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(AdresaOdhaduVynosu()), gbOdhad);
    lblOdkaz->setObjectName(QStringLiteral("lblOdkaz"));
    lblOdkaz->setTextFormat(Qt::RichText);
    // A QLabel doesn't open external links by itself unless told to; it emits linkActivated, and
    // the address is opened from here.
    connect(lblOdkaz, &QLabel::linkActivated, this, Guarded([](const QString &odkaz) { OpenSafeUrl(odkaz); }));
    gl->addWidget(lblOdkaz, 3, 1, 1, 2);
    // The base constructor has already added the button row, so the group is inserted right behind
    // the parameters; a plain addWidget would put it below the buttons.
    hlavniLayout->insertWidget(hlavniLayout->indexOf(gbParametry) + 1, gbOdhad);

    SetRok(YearOf(Date()) + 1);
    // The three editors must exist by now, because a change of the plant writes into them.
    SetKodVyrobny(AktualniVyrobna());
    // Called directly, so that the first proposal doesn't depend on the lookup reporting the
    // preset code as a change.
    ZmenaVyrobny();
    setFixedSize(sizeHint());
}

TOdhadRocni TfInputRocniHlaseniOdhad::Odhad() const
{
    TOdhadRocni odhad;
    odhad.Vyroba = VarToIntDef(editVyroba->Value(), 0);
    odhad.TechSpotreba = VarToIntDef(editTechSpotreba->Value(), 0);
    odhad.Dodavka = VarToIntDef(editDodavka->Value(), 0);
    return odhad;
}

void TfInputRocniHlaseniOdhad::ZmenaVyrobny()
{
    const std::optional<TOdhadRocni> odhad = OdhadRocniVyroby(KodVyrobny());
    // Without an estimate the editors keep their content; with one, figures typed by hand are
    // replaced.
    if (!odhad) return;
    editVyroba->SetValue(Variant(odhad->Vyroba));
    editTechSpotreba->SetValue(Variant(odhad->TechSpotreba));
    editDodavka->SetValue(Variant(odhad->Dodavka));
}
