/*
 * Checks the class objects that stand for list forms: each creates its form, knows its ancestors
 * and can be registered and found by name. Creation takes two steps, because a virtual call made
 * in a base constructor would not reach the descendant's CreateSort. The registry is shared state,
 * so the test empties it before and after use.
 */
#include "FormUrSeznClass.h"

#include "uDispecerFieldNameBase.h"
#include "uSeznSimple.h"
#include "uSortBase.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to its base; the separate type lets the test see whose CreateSort ran.
class TMySort : public TSortBase {
public:
    using TSortBase::TSortBase;
};

// A list that chooses its own sort: made by the second step, not by the constructor.
class TMySezn : public TfSeznSimple {
public:
    using TfSeznSimple::TfSeznSimple;

protected:
    std::unique_ptr<TSortBase> CreateSort() override { return std::make_unique<TMySort>(this); }
};

// The template takes the class itself, the class object of its ancestor and the form it creates;
// InheritsFrom follows the ancestor given here.
class TMySeznClass : public TfFormUrSeznClassOf<TMySeznClass, TfSeznSimpleClass, TMySezn> {
public:
    QString ClassName() const override { return QStringLiteral("TMySezn"); }
};

TEST(FormUrSeznClass, TwoStepCreationAndRegistry)
{
    std::unique_ptr<TMySezn> list(TMySeznClass::Instance().CreateForm(nullptr));
    EXPECT_NE(dynamic_cast<TMySort *>(list->Sort()), nullptr) << "the descendant's sort";
    EXPECT_NE(list->DispecerFieldName(), nullptr);
    EXPECT_TRUE(TMySeznClass::Instance().InheritsFrom(TfSeznSimpleClass::Instance()));
    EXPECT_TRUE(TMySeznClass::Instance().InheritsFrom(TfFormUrSeznBaseClass::Instance()));
    EXPECT_FALSE(TfSeznSimpleClass::Instance().InheritsFrom(TMySeznClass::Instance()));

    ClearFormUrSeznClasses();
    RegisterFormUrSeznClass(TMySeznClass::Instance());
    RegisterFormUrSeznClass(TfSeznSimpleClass::Instance());
    // Registering the same class again adds no second entry.
    RegisterFormUrSeznClass(TMySeznClass::Instance());
    EXPECT_EQ(FormUrSeznClasses().size(), 2);
    // The lookup ignores case.
    EXPECT_EQ(FindFormUrSeznClass(QStringLiteral("tmysezn")), &TMySeznClass::Instance());
    EXPECT_EQ(FindFormUrSeznClass(QStringLiteral("TfNeni")), nullptr);
    std::unique_ptr<TfFormUrSeznBase> opened(FindFormUrSeznClass(QStringLiteral("TfSeznSimple"))->OpenForm(nullptr));
    EXPECT_NE(dynamic_cast<TfSeznSimple *>(opened.get()), nullptr);
    ClearFormUrSeznClasses();
}

TEST(FormUrSeznClass, ListWithoutConnectionFailsAnAssertion)
{
    std::unique_ptr<TfFormUrSeznBase> base(TfFormUrSeznBaseClass::Instance().Create(nullptr));
    EXPECT_THROW(base->Pripojeni(), EAssertionFailed);
}

} // namespace
