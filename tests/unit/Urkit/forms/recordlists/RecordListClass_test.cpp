// The record list as a class: the modal picker by id or by number, and the
// sort of an open or a new list of the class.

#include "RecordListFixture.h"

#include "uSortBase.h"

namespace {

using namespace reclist;

class RecordListClass : public RecordListPickerDb {
protected:
    const TZakazkaVyberSeznClass &cls = TZakazkaVyberSeznClass::Instance();
};

TEST_F(RecordListClass, PickerByIdOrByNumber)
{
    int id = 7;
    answerPicker(QStringLiteral("Z0007"), 0, true);
    EXPECT_TRUE(TfFormUrSezn::VyberRecord(cls, id, rmNull, true, QString()));
    EXPECT_EQ(id, 7);
    answerPicker(QStringLiteral("Z0007"), 1, false);
    EXPECT_FALSE(TfFormUrSezn::VyberRecord(cls, id, rmNull, true, QString()));
    EXPECT_EQ(id, -1);

    QString cislo = QStringLiteral("Z0012");
    answerPicker(QStringLiteral("Z0012"), 2, true);
    EXPECT_TRUE(TfFormUrSezn::VyberRecord(cls, cislo, rmNull, true, QString()));
    EXPECT_EQ(cislo, QStringLiteral("Z0014"));
    // The mandatory condition holds in the picker: the number is not there, the first row is current.
    answerPicker(QStringLiteral("Z0021"), 0, false);
    EXPECT_FALSE(TfFormUrSezn::VyberRecord(cls, cislo, rmNull, true, QStringLiteral("Zakazka.Id > 20")));
    EXPECT_TRUE(cislo.isEmpty());
    EXPECT_TRUE(dialogs->allAnswered());
}

TEST_F(RecordListClass, SortOfTheClassFromAnOpenListOrTheStoredOne)
{
    const QString vychozi = TfFormUrSezn::GetSortSql(cls);
    EXPECT_TRUE(vychozi.contains(QStringLiteral("Cislo"))) << vychozi.toStdString();

    auto *open = cls.CreateForm(nullptr);
    open->Init();
    open->OpenTable(open->PovinnaPodminka());
    open->Sort()->AddFiledName(QStringLiteral("Castka"), true, -1, true);
    open->OpenTable();
    const QString otevreny = TfFormUrSezn::GetSortSql(cls);
    EXPECT_TRUE(otevreny.contains(QStringLiteral("Castka"))) << otevreny.toStdString();
    EXPECT_NE(otevreny, vychozi);
    TSortBase sort(nullptr);
    TfFormUrSezn::AssignSort(cls, sort);
    EXPECT_EQ(sort.FFieldNames, StringArray{QStringLiteral("Castka")});
    EXPECT_EQ(sort.FDesc, BooleanArray{true});

    // Closed, the list keeps its sort for the next one.
    FreeSezn(open);
    EXPECT_EQ(TfFormUrSezn::GetSortSql(cls), otevreny);
    TSortBase stored(nullptr);
    TfFormUrSezn::AssignSort(cls, stored);
    EXPECT_EQ(stored.FFieldNames, StringArray{QStringLiteral("Castka")});
}

} // namespace
