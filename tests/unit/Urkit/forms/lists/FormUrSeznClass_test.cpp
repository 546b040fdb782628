/*
 * Creates list forms through their class objects and checks what the two-step creation gives.
 * CreateForm constructs the form and then runs virtual steps such as CreateSort, so a descendant's
 * overrides take effect; after Init the table is open and the columns exist. A simple list is then
 * filled by its caller, and the bare base list shows that asking for a connection fails where no
 * descendant supplies one.
 */
#include "FormUrSeznClass.h"

#include "AdoMD.h"
#include "SeznGrid.h"
#include "uDispecerFieldNameBase.h"

#include <QPushButton>
#include "uSeznSimple.h"
#include "uSortBase.h"

#include <gtest/gtest.h>

namespace {

class TMySort : public TSortBase {
public:
    using TSortBase::TSortBase;
};

// A list that chooses its own sort: made by the second step, not by the constructor.
class TMySezn : public TfSeznSimple {
public:
    using TfSeznSimple::TfSeznSimple;
    void AddFieldDefVyber(TFieldDefsMXArray &defs) override
    {
        TfSeznSimple::AddFieldDefVyber(defs);
        TFieldDefMX d;
        d.FieldName = QStringLiteral("Castka");
        d.DisplayLabel = QStringLiteral("Částka");
        d.FieldType = ftCurrency;
        d.Visible = true;
        d.CalcTotal = ctSum;
        defs.push_back(d);
        // push_back copied d, so it can be reused: Pole7 keeps the type, label and total and
        // differs in name, IsVP and Visible.
        d.FieldName = QStringLiteral("Pole7");
        d.IsVP = true;
        d.Visible = false; // a hidden user-defined field gets no field
        defs.push_back(d);
    }

protected:
    // Called from a base constructor, this would resolve to the base version, as virtual calls in
    // C++ constructors do; hence the separate step.
    std::unique_ptr<TSortBase> CreateSort() override { return std::make_unique<TMySort>(this); }
};

class TMySeznClass : public TfFormUrSeznClassOf<TMySeznClass, TfSeznSimpleClass, TMySezn> {
public:
    QString ClassName() const override { return QStringLiteral("TMySezn"); }
};

TEST(FormUrSeznClass, TwoStepCreation)
{
    std::unique_ptr<TMySezn> list(TMySeznClass::Instance().CreateForm(nullptr));
    EXPECT_NE(dynamic_cast<TMySort *>(list->Sort()), nullptr) << "the descendant's sort";
    EXPECT_NE(list->DispecerFieldName(), nullptr);
    EXPECT_TRUE(TMySeznClass::Instance().InheritsFrom(TfSeznSimpleClass::Instance()));
    EXPECT_TRUE(TMySeznClass::Instance().InheritsFrom(TfFormUrSeznBaseClass::Instance()));
    EXPECT_FALSE(TfSeznSimpleClass::Instance().InheritsFrom(TMySeznClass::Instance()));
    std::unique_ptr<TfFormUrSeznBase> opened(TfSeznSimpleClass::Instance().OpenForm(nullptr));
    EXPECT_NE(dynamic_cast<TfSeznSimple *>(opened.get()), nullptr);
}

TEST(FormUrSeznClass, SimpleListShowsWhatItsCallerFills)
{
    std::unique_ptr<TMySezn> list(TMySeznClass::Instance().CreateForm(nullptr));
    list->Init();
    EXPECT_FALSE(list->panelHeader->isVisibleTo(list.get()));
    EXPECT_FALSE(list->panelTlacitka->isVisibleTo(list.get()));
    EXPECT_FALSE(list->Find_ZobrazitBtnVse());
    ASSERT_TRUE(list->AdoMd()->Active()) << "open for the caller to fill";
    EXPECT_EQ(list->AdoMd()->FindField(QStringLiteral("Pole7")), nullptr);
    // Values go in by field position: Castka comes third, after two fields that the inherited
    // definitions put ahead of it.
    list->AdoMd()->AppendRecord({Variant(1), Variant(false), Variant(Currency(5))});
    ASSERT_EQ(list->DBGridEh1->ColumnCount(), 1);
    EXPECT_EQ(list->DBGridEh1->Column(0)->FooterValue, FooterValueType::None) << "no footer";
    EXPECT_TRUE(list->DBGridEh1->AutoFitColWidths());
    EXPECT_NO_THROW(list->Pripojeni());
}

TEST(FormUrSeznClass, ListWithoutConnectionFailsAnAssertion)
{
    std::unique_ptr<TfFormUrSeznBase> base(TfFormUrSeznBaseClass::Instance().Create(nullptr));
    EXPECT_THROW(base->Pripojeni(), EAssertionFailed);
}

} // namespace
