#pragma once
// The product's forms over a started program on a fresh program folder:
// hidden edit forms of plants and distributors, values typed into their
// master rows, and the rows the database holds.

#include "StartFixture.h"

#include "AdoMD.h"
#include "AdoUtilsMX.h"
#include "Field.h"
#include "StrUtilsMX.h"
#include "uDistributorEdit.h"
#include "uFormUrEdit.h"
#include "uPvrModul.h"
#include "uValidateMsg.h"
#include "uVyrobnaEdit.h"

// The editors with their checks reachable from a test.
struct VyrobnaEditT : TfVyrobnaEdit {
    using TfVyrobnaEdit::TfVyrobnaEdit;
    using TfVyrobnaEdit::SetEnabledControls;
    using TfVyrobnaEdit::ValidateFormData;
};
struct DistributorEditT : TfDistributorEdit {
    using TfDistributorEdit::TfDistributorEdit;
    using TfDistributorEdit::ValidateFormData;
};

struct PvrForms : StartFixture {
    void SetUp() override
    {
        StartFixture::SetUp();
        InitAplikace(nullptr);
        ASSERT_NE(TabPvr(), nullptr) << otazky();
    }

    template <class F>
    std::unique_ptr<F> open(int id)
    {
        TFormUrEditOpen a;
        a.Id = id;
        a.Style = fsHidden;
        a.Pripojeni = TabPvr()->GetPripojeni();
        a.Flags = {faefEditMode};
        return std::unique_ptr<F>(TfFormUrEdit::OpenForm<F>(a));
    }
    static void type(DataSet &md, const QString &field, const Variant &v)
    {
        md.Edit();
        md.FieldByName(field)->SetValue(v);
        md.Post();
    }
    // The errors the form's own checks find.
    template <class F>
    static QStringList chyby(F &f)
    {
        f.ValidateMsg().Clear();
        f.ValidateFormData();
        QStringList out;
        for (const TValidateMsgRec &r : f.ValidateMsg().Messages())
            if (r.TypeVM == tvmError) out << r.Msg;
        f.ValidateMsg().Clear();
        return out;
    }
    QString value(const QString &sql) { return SelectFirstValue(sql, TabPvr()->GetPripojeni().dbServer).toString(); }
    void exec(const QString &sql) { ExecSQL(sql, TabPvr()->GetPripojeni().dbServer); }

    // A distributor saved through its form; its id.
    int novyDistributor(const QString &nazev, const QString &ic)
    {
        auto f = open<DistributorEditT>(-1);
        type(f->mdDistributor, QStringLiteral("nazev"), Variant(nazev));
        type(f->mdDistributor, QStringLiteral("IC"), Variant(ic));
        EXPECT_TRUE(f->DataSave(true, true)) << otazky();
        return f->ID();
    }
    // A plant saved through its form; its id.
    int novaVyrobna(const QString &nazev, const QString &icAdr, int druh = 1)
    {
        auto f = open<VyrobnaEditT>(-1);
        type(f->mdVyrobna, QStringLiteral("Nazev"), Variant(nazev));
        type(f->mdVyrobna, QStringLiteral("icAdr"), Variant(icAdr));
        type(f->mdVyrobna, QStringLiteral("DruhOZE"), Variant(druh));
        EXPECT_TRUE(f->DataSave(true, true)) << otazky();
        return f->ID();
    }
};
