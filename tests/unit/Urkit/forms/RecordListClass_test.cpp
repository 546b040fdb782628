// The record list as a class: the modal picker by id or by number, and the
// sort of an open or a new list of the class.

#include "RecordListFixture.h"

#include "uSortBase.h"

namespace {

using namespace reclist;

// Lists the class makes itself (pickers, the sort of the class) reach the
// test database from their construction on.
class TZakazkaVyberSezn : public TZakazkaSezn {
public:
    explicit TZakazkaVyberSezn(QWidget *owner) : TZakazkaSezn(owner)
    {
        pripojeni = s_pripojeni;
        ini = s_ini;
        SetFieldEditorEnabled(true);
    }
    static inline TPripojeni s_pripojeni;
    static inline QString s_ini;
};

class TZakazkaVyberSeznClass
    : public TfFormUrSeznClassOf<TZakazkaVyberSeznClass, TZakazkaSeznClass, TZakazkaVyberSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaVyberSezn"); }
};

class RecordListClass : public RecordListDb {
protected:
    const TZakazkaVyberSeznClass &cls = TZakazkaVyberSeznClass::Instance();

    void SetUp() override
    {
        RecordListDb::SetUp();
        TZakazkaVyberSezn::s_pripojeni = pripojeni;
        TZakazkaVyberSezn::s_ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
    }
    // The picker shows the preselected number; it moves by `move` rows and
    // is confirmed, or cancelled.
    void answerPicker(const QString &preselected, int move, bool ok)
    {
        dialogs->push(ScriptedAnswer::Do([=](QDialog &d) {
            auto &l = static_cast<TZakazkaVyberSezn &>(d);
            EXPECT_TRUE(l.VyberZaznamu());
            EXPECT_EQ(l.AdoMd()->FieldByName(QStringLiteral("Cislo"))->AsString(), preselected);
            l.AdoMd()->MoveBy(move);
            (ok ? l.btnOK : l.btnZrusit)->click();
        }));
    }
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
