// A save of a document with lines that fails part way, or that the user
// cancels, is rolled back: the form shows what the user had before pressing
// save, and the next save writes all of it.

#include "EditFormFixture.h"

using namespace editform;

namespace {

class FailedSave : public EditFormDb {
protected:
    // The date the user types: a day without a time, three days back.
    static constexpr TDateTime kTyped = Dnes - 3.5;

    static void addLine(TfDokladEdit &f, const QString &text, int castka)
    {
        f.mdPol.Append();
        f.mdPol.FieldByName(qs("Text"))->SetValue(Variant(text));
        f.mdPol.FieldByName(qs("Castka"))->SetValue(Variant(Currency(castka)));
        f.mdPol.Post();
    }
    static void editLine(TfDokladEdit &f, const QString &text, const char *field, const Variant &v)
    {
        ASSERT_TRUE(f.mdPol.Locate(qs("Text"), Variant(text)));
        f.mdPol.Edit();
        f.mdPol.FieldByName(qs(field))->SetValue(v);
        f.mdPol.Post();
    }
    // Strikes a stored line out, as the Delete key in the grid does.
    static void strikeOut(TfDokladEdit &f, const QString &text)
    {
        ASSERT_TRUE(f.mdPol.Locate(qs("Text"), Variant(text)));
        EXPECT_THROW(f.mdPol.Delete(), EAbort);
    }
    // Every row of the grid as the user sees it: key, master id, text, amount, struck out.
    static QStringList grid(TfDokladEdit &f)
    {
        QStringList out;
        for (int r = 0; r < f.mdPol.RecordCount(); ++r) {
            QStringList cols;
            for (const char *c : {"Id", "IdDokl", "Text", "Castka", "_del"})
                cols << VarToStr(f.mdPol.RowValue(r, f.mdPol.FieldByName(qs(c))));
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList lines(int id)
    {
        return rows(Format("SELECT Text, Castka FROM DoklPol WHERE IdDokl = %d ORDER BY Id", {id}));
    }
    // Whether the document carries the date the user typed.
    bool datedTyped(int id)
    {
        return rows(Format("SELECT Id FROM Dokl WHERE Id = %d AND Datum = %s",
                           {id, DateToSQL(tdMSJet, true, kTyped)})) == QStringList{QString::number(id)};
    }
};

// Throws when the line of that text is considered for that write phase.
std::function<void(const TZaznamBase &, int)> failAt(const char *text, int faze)
{
    return [text, faze](const TZaznamBase &z, int f) {
        if (f == faze && z.GetVariant(qs("Text")).toString() == qs(text)) throw EErrorMX(qs("Disk je plný."));
    };
}

} // namespace

TEST_F(FailedSave, EveryPhaseOfAFailedSaveIsPutBackAndTheNextSaveWritesAll)
{
    struct Case {
        const char *name;
        std::function<void(FailedSave &, TfDokladEdit &)> breakIt;
        std::function<void(FailedSave &, TfDokladEdit &)> mendIt;
    };
    const std::vector<Case> cases{
        {"the master, after its row was written",
         [](FailedSave &, TfDokladEdit &f) { f.afterSave = [] { throw EErrorMX(qs("Disk je plný.")); }; },
         [](FailedSave &, TfDokladEdit &f) { f.afterSave = nullptr; }},
        {"a middle line, after lines were deleted and written",
         [](FailedSave &, TfDokladEdit &f) { f.detailPol->onPhase = failAt("c", 2); },
         [](FailedSave &, TfDokladEdit &f) { f.detailPol->onPhase = nullptr; }},
        {"a delete, after another line was deleted",
         [](FailedSave &, TfDokladEdit &f) { f.detailPol->onPhase = failAt("b", 0); },
         [](FailedSave &, TfDokladEdit &f) { f.detailPol->onPhase = nullptr; }},
        {"a database error inserting the new line",
         [](FailedSave &t, TfDokladEdit &) { t.exec(qs("CREATE UNIQUE INDEX ixText ON DoklPol (Text)")); },
         [](FailedSave &t, TfDokladEdit &) { t.exec(qs("DROP INDEX ixText ON DoklPol")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(qs("DELETE FROM DoklPol"));
        const int id = storedDoc(qs("D-") + qs(c.name).left(8), {qs("a"), qs("b"), qs("c"), qs("d")});
        auto f = open(id);
        f->SetEditMode(true);
        type(*f, "Datum", Variant::fromDateTime(kTyped));
        editLine(*f, qs("a"), "Text", Variant(qs("a2")));
        editLine(*f, qs("c"), "Castka", Variant(Currency(12)));
        strikeOut(*f, qs("b"));
        strikeOut(*f, qs("d"));
        // The unique index refuses this one while it is there ("c" is stored).
        addLine(*f, qs("c"), 5);
        const QStringList before = grid(*f);
        const int recNo = f->mdPol.RecNo();

        c.breakIt(*this, *f);
        EXPECT_ANY_THROW(f->DataSave(true, false));
        EXPECT_FALSE(datedTyped(id));
        EXPECT_EQ(lines(id), (QStringList{qs("a|10"), qs("b|10"), qs("c|10"), qs("d|10")}));
        EXPECT_EQ(grid(*f), before) << "the struck-out lines are back in their places";
        EXPECT_EQ(f->mdPol.RecNo(), recNo);
        EXPECT_TRUE(f->DataChanged());
        EXPECT_TRUE(f->EditMode());
        EXPECT_EQ(f->ID(), id);
        EXPECT_EQ(f->md.FieldByName(qs("Datum"))->AsDateTime(), kTyped);

        c.mendIt(*this, *f);
        ASSERT_TRUE(f->DataSave(true, false));
        EXPECT_TRUE(datedTyped(id));
        EXPECT_EQ(lines(id), (QStringList{qs("a2|10"), qs("c|12"), qs("c|5")}));
        EXPECT_EQ(f->mdPol.RecordCount(), 3);
        EXPECT_FALSE(f->DataChanged());
    }
}

TEST_F(FailedSave, LinesOfANewDocumentInsertedBeforeTheFailureAreInsertedAgain)
{
    auto f = open(-1, {faefNeptatSeNaCiselnouRadu});
    type(*f, "Cislo", Variant(qs("N-1")));
    addLine(*f, qs("x"), 1);
    addLine(*f, qs("y"), 2);
    addLine(*f, qs("z"), 3);
    f->detailPol->onPhase = failAt("y", 2);
    EXPECT_THROW(f->DataSave(true, false), EErrorMX);
    EXPECT_EQ(rows(qs("SELECT Count(*) FROM DoklPol")), QStringList{qs("0")});
    EXPECT_EQ(grid(*f), (QStringList{qs("|-1|x|1|"), qs("|-1|y|2|"), qs("|-1|z|3|")}))
        << "no key of a rolled-back insert is left behind";
    EXPECT_EQ(f->ID(), -1);

    f->detailPol->onPhase = nullptr;
    ASSERT_TRUE(f->DataSave(true, false));
    EXPECT_EQ(lines(f->ID()), (QStringList{qs("x|1"), qs("y|2"), qs("z|3")}));
    EXPECT_EQ(rows(qs("SELECT Count(*) FROM DoklPol")), QStringList{qs("3")});
}

TEST_F(FailedSave, ACancelHalfWayThroughTheProgressWindowLeavesTheFormAsItWas)
{
    QStringList texts;
    for (int i = 0; i < 100; ++i) texts << QString::number(i);
    const int id = storedDoc(qs("D-100"), texts);
    ProgressProbe probe;
    auto f = open(id);
    f->SetEditMode(true);
    editLine(*f, qs("5"), "Text", Variant(qs("pět")));
    editLine(*f, qs("95"), "Text", Variant(qs("devadesát pět")));
    strikeOut(*f, qs("50"));
    const QStringList before = grid(*f);

    // Past the deletes (one step a line) and half-way through the writes (ten a line).
    probe.steps = 0;
    probe.cancelAt = 100 + 10 * 50;
    EXPECT_THROW(f->DataSave(true, false), EAbort);
    EXPECT_EQ(probe.steps, probe.cancelAt);
    EXPECT_EQ(grid(*f), before);
    EXPECT_EQ(rows(Format("SELECT Count(*) FROM DoklPol WHERE IdDokl = %d", {id})), QStringList{qs("100")});
    EXPECT_EQ(rows(qs("SELECT Count(*) FROM DoklPol WHERE Text = 'pět'")), QStringList{qs("0")});

    probe.cancelAt = -1;
    ASSERT_TRUE(f->DataSave(true, false));
    QStringList expected = texts;
    expected[5] = qs("pět");
    expected[95] = qs("devadesát pět");
    expected.removeAt(50);
    EXPECT_EQ(rows(Format("SELECT Text FROM DoklPol WHERE IdDokl = %d ORDER BY Id", {id})), expected);
}
