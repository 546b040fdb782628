#pragma once
// A started program on a fresh database with the plants and the distributor
// the billing tests need, and helpers that answer the billing windows as a
// user would: the billing-entry wizard, the editors, the month picker and the
// end-of-production wizard.

#include "StartFixture.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "DBNumberEdit.h"
#include "DataSet.h"
#include "Field.h"
#include "MemTable.h"
#include "Screenshot.h"
#include "StrUtilsMX.h"
#include "uDBEls.h"
#include "uFakVydEdit.h"
#include "uFrmBtnTisk.h"
#include "uFrmVyroba.h"
#include "uPvrClass.h"
#include "uPvrModul.h"
#include "uUkonceniVyroby.h"
#include "uVyrobaEdit.h"
#include "uZapisVyuctovani.h"
#include "QtTestText.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <map>

namespace vyuctovani {

using ::cur;
using ::qs;

// What the end-of-production wizard offered: the enabled print frames.
struct Nabidka {
    bool faktura = false, mesicni = false, spotreba = false, ctvrtletni = false;
    QString mesicniTitulek;
};

struct Plant {
    const char *kod;
    TVyuctovaciObdobi obdobi;
    const char *cena, *decentralni, *ztrata;
    int pocVyroba, pocDodavka, pocOdber;
};

// Monthly plant M1: purchase price 3.50, decentralised 0.025, loss 2 %;
// quarterly plant Q1: purchase price 2.80, no loss. Both hydro, so the
// regulator's price is never fetched.
inline const Plant M1{"M1", voMesicni, "3.5", "0.025", "2", 1000, 500, 20};
inline const Plant Q1{"Q1", voCtvrtletni, "2.8", "0", "0", 50000, 40000, 100};

struct VyuctovaniFixture : StartFixture {
    TPripojeni pripojeni;
    std::vector<Nabidka> nabidky;

    void SetUp() override
    {
        StartFixture::SetUp();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << logText().toStdString() << otazky();
        pripojeni = TabPvr()->GetPripojeni();
    }

    void ulozVyrobnu(const Plant &p)
    {
        auto v = CreatePvrZaznam<TVyrobna>(TVyrobnaClass::Instance(), pripojeni);
        v->SetDefaultValues();
        v->SetCislo(QString::fromLatin1(p.kod));
        v->SetStringValue(TVyrobna::iNazev, QStringLiteral("Výrobna ") + QString::fromLatin1(p.kod));
        v->SetIntegerValue(TVyrobna::iVyuctovaciObdobi, p.obdobi);
        v->SetIntegerValue(TVyrobna::iDruhOZE, ozeVodni);
        v->SetVariant(QStringLiteral("TarifniSazba"), Variant(int(tsJednotarifni)));
        v->SetCurrencyValue(TVyrobna::iVykupniCena, cur(p.cena));
        v->SetCurrencyValue(TVyrobna::iDecentralniVyrobniCena, cur(p.decentralni));
        v->SetCurrencyValue(TVyrobna::iTransformacniZtrata, cur(p.ztrata));
        v->SetCurrencyValue(TVyrobna::iPocStav_Vyroba, Currency(p.pocVyroba));
        v->SetCurrencyValue(TVyrobna::iPocStav_Vyroba + 1, Currency(p.pocDodavka));
        v->SetCurrencyValue(TVyrobna::iPocStav_Vyroba + 2, Currency(p.pocOdber));
        v->SetStringValue(TVyrobna::iIcAdr, QStringLiteral("27232433"));
        v->Post();
        PvrModul()->mdVyrobny->Refresh();
    }
    // A production month of a plant written directly (no editor), billed by cFak when given.
    void ulozVyrobu(const char *kod, int mesic, int rok, int vyroba, int dodavka, const QString &cFak = QString())
    {
        auto v = CreatePvrZaznam<TVyroba>(TVyrobaClass::Instance(), pripojeni);
        v->SetDefaultValues();
        v->SetKodVyrobny(QString::fromLatin1(kod));
        v->SetMesicRok(TMesicRok{uint16_t(mesic), uint16_t(rok)});
        v->SetCurrencyValue(TVyrobaBase::iVyroba, Currency(vyroba));
        v->SetCurrencyValue(TVyrobaBase::iDodavka, Currency(dodavka));
        if (!cFak.isEmpty()) v->SetStringValue(TVyroba::icFak, cFak);
        v->Post();
    }
    void ulozDistributora(int splatnost)
    {
        auto d = CreatePvrZaznam<TDistributor>(TDistributorClass::Instance(), pripojeni);
        d->SetDefaultValues();
        d->SetCislo(QStringLiteral("EON"));
        d->SetVariant(QStringLiteral("nazev"), Variant(QStringLiteral("E.ON Distribuce")));
        d->SetVariant(QStringLiteral("IC"), Variant(QStringLiteral("27232433")));
        d->SetVariant(QStringLiteral("KS"), Variant(QStringLiteral("0558")));
        d->SetIntegerValue(TDistributor::iSplatnost, splatnost);
        d->Post();
        PvrModul()->mdAdrDistributor->Refresh();
    }
    void platceDPH(bool platce)
    {
        MemTable &lokal = *PvrModul()->mdParSys_Lokal;
        lokal.Edit();
        lokal.FieldByName(QStringLiteral("PlatceDPH"))->SetAsBoolean(platce);
        lokal.Post();
    }

    Variant value(const QString &sql) const { return SelectFirstValue(sql, pripojeni.dbServer); }
    QStringList rows(const QString &sql) const
    {
        QStringList out;
        auto q = OpenQuery(sql, true, true, pripojeni.dbServer);
        for (; !q->Eof(); q->Next()) {
            QStringList cols;
            for (int i = 0; i < q->FieldCount(); ++i) cols << q->GetFields()[i]->AsString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }

    // The wizard answered: the plant on its phase (when shown), the month and
    // year, and the final readings when the readings phase comes.
    void pruvodce(const QString &kod, int mesic, int rok, std::map<TTypKumulUdaj, Currency> odecty = {})
    {
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &w = dynamic_cast<TfZapisVyuctovani &>(d);
            if (w.GetFaze() == 0) {
                SaveScreenshot(w, "pruvodce_vyrobna");
                w.elsVyrobna->SetKeyValue(Variant(kod));
                w.btnNext->click();
            }
            w.elsMesic->SetKeyValue(Variant(mesic));
            w.editRok->SetValue(Variant(rok));
            SaveScreenshot(w, "pruvodce_obdobi");
            w.btnNext->click();
            if (!w.isVisible()) return;
            for (const auto &[k, v] : odecty) w.editOdecet[k]->setText(CurrToStr(v));
            SaveScreenshot(w, "pruvodce_stavy");
            w.btnNext->click();
        }));
    }
    // The editor checked, then saved with the save button and "Ano"; the
    // end-of-production wizard records what it offers and is closed.
    template <class F>
    void editor(std::function<void(F &)> zkontroluj)
    {
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &f = dynamic_cast<F &>(d);
            zkontroluj(f);
            f.btnSave->click();
        }));
        dialogs->push(ScriptedAnswer::Press(0));
        ukonceni();
    }
    void ukonceni()
    {
        dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
            auto &u = dynamic_cast<TfUkonceniVyroby &>(d);
            SaveScreenshot(u, "ukonceni");
            nabidky.push_back({u.frmBtnTiskFak->btnTisk->isEnabled(), u.frmBtnTiskMesicniVykaz->btnTisk->isEnabled(),
                               u.frmBtnTisk1->btnTisk->isEnabled(), u.frmBtnTiskCtvrtletniVykaz->btnTisk->isEnabled(),
                               u.frmBtnTiskMesicniVykaz->GPTisk->title()});
            u.btnZavrit->click();
        }));
    }
    // The month picker confirmed with every month marked; the number of months it offered.
    void vyberVyroby(int *pocet)
    {
        dialogs->push(ScriptedAnswer::Do([pocet](QDialog &d) {
            auto &p = dynamic_cast<TfInputVyroba &>(d);
            *pocet = p.grid->rowCount();
            p.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        }));
    }
    static void zadej(TfFormUrEdit &f, const char *field, const Variant &v)
    {
        DataSet &md = *f.Master();
        if (md.State() != dsEdit && md.State() != dsInsert) md.Edit();
        md.FieldByName(QString::fromLatin1(field))->SetValue(v);
        // A number typed into the number edit leaves the series it does not fit, as the edit does.
        if (qstricmp(field, "cislo") == 0) f.EditCisRadaUpdateData();
    }
    static Currency hodnota(TfFormUrEdit &f, const char *field)
    {
        return VarToCurrDef(f.Master()->FieldByName(QString::fromLatin1(field))->Value(), Currency());
    }
};

} // namespace vyuctovani
