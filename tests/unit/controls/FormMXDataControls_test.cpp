// The base form's keyboard model over the data-aware controls.
#include "AppUtilsMX.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBNumberEdit.h"
#include "DataSource.h"
#include "Field.h"
#include "MemTable.h"
#include "ScriptedDialogService.h"
#include "uDBGridMX.h"
#include "uFormMX.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
class ControlsForm : public TFormMX {
public:
    MemTable t;
    DataSource source{&t};
    DBEdit *edit;
    DBDateEdit *date;
    DBNumberEdit *number;
    DBCheckBox *check;
    TDBGridMX *grid;

    ControlsForm()
    {
        t.GetFieldDefs().add(QStringLiteral("Nazev"), ftWideString, 30);
        t.GetFieldDefs().add(QStringLiteral("Datum"), ftDate);
        t.GetFieldDefs().add(QStringLiteral("Castka"), ftFloat);
        t.GetFieldDefs().add(QStringLiteral("Aktivni"), ftBoolean);
        t.Open();
        t.AppendRecord({Variant("Brno"), Variant::fromDateTime(EncodeDate(2024, 1, 5)), Variant(10.0), Variant(true)});
        t.AppendRecord({Variant("Cheb"), Variant::null(), Variant(2.0), Variant(false)});
        t.First();
        auto *l = new QVBoxLayout(this);
        l->addWidget(edit = new DBEdit(this));
        l->addWidget(date = new DBDateEdit(this));
        l->addWidget(number = new DBNumberEdit(this));
        l->addWidget(check = new DBCheckBox(this));
        l->addWidget(grid = new TDBGridMX(this));
        const char *fields[] = {"Nazev", "Datum", "Castka", "Aktivni"};
        DBFieldControl *controls[] = {edit, date, number, check};
        for (int i = 0; i < 4; ++i) {
            controls[i]->SetDataSource(&source);
            controls[i]->SetDataField(QString::fromLatin1(fields[i]));
        }
        grid->SetDataSource(&source);
        grid->AddDefaultColumns();
        SetKeyPreview(true);
        show();
        activateWindow();
        QApplication::processEvents();
    }
    void press(int key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = focusWidget() ? focusWidget() : this;
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &e);
    }
};
} // namespace

TEST(FormMXDataControls, EnterMovesOnUnlessTheControlKeepsIt)
{
    ControlsForm f;
    f.edit->setFocus();
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.date);
    f.edit->setFocus();
    f.edit->WantReturns = true;
    f.press(Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), f.edit);
    // The grid keeps Enter and the arrows.
    f.grid->setFocus();
    f.press(Qt::Key_Down);
    EXPECT_EQ(f.focusWidget(), f.grid);
    EXPECT_EQ(f.t.RecNo(), 2);
}

TEST(FormMXDataControls, SpaceAndKOpenCalendarAndCalculator)
{
    ControlsForm f;
    f.date->setFocus();
    f.press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(f.date->CalendarVisible());
    EXPECT_TRUE(f.ControlKeepsKey(f.date, Qt::Key_Return));
    f.date->CloseCalendar();
    EXPECT_EQ(f.date->text(), QStringLiteral("5.1.2024")); // the character went nowhere
    f.number->setFocus();
    f.press(Qt::Key_K, QStringLiteral("K"));
    EXPECT_TRUE(f.number->CalculatorVisible());
    f.number->CloseCalculator();
    EXPECT_EQ(f.number->text(), QStringLiteral("10"));
    // In a plain edit both are ordinary characters.
    f.edit->setFocus();
    f.edit->setCursorPosition(4);
    f.press(Qt::Key_K, QStringLiteral("k"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("Brnok"));
}

TEST(FormMXDataControls, EscEndsTheGridSearchFirstAndACheckBoxSwallowsIt)
{
    ControlsForm f;
    f.grid->SetOptions(f.grid->Options() | dgIncSearch);
    f.t.SetReadOnly(true);
    f.grid->setFocus();
    f.press(Qt::Key_C, QStringLiteral("c"));
    ASSERT_TRUE(f.grid->IncrementalSearching());
    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.grid->IncrementalSearching());
    EXPECT_TRUE(f.isVisible());
    f.EscClose = false;
    f.check->setFocus();
    f.press(Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    f.EscClose = true;
    f.grid->setFocus();
    f.press(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST(FormMXDataControls, AnInvalidDateShowsTheFormsMessageAndKeepsTheStoredDate)
{
    ScopedScriptedDialogs dialogs;
    dialogs->push(ScriptedAnswer::Press(0));
    ControlsForm f;
    f.date->setFocus();
    f.date->setText(QStringLiteral("30.2.2024"));
    emit f.date->textEdited(f.date->text());
    f.edit->setFocus();
    ASSERT_EQ(dialogs->requests().size(), 1);
    EXPECT_EQ(dialogs->requests()[0].text, QString::fromUtf8("\"30.2.2024\" není platný datum."));
    EXPECT_EQ(f.date->text(), QStringLiteral("5.1.2024"));
    EXPECT_EQ(f.t.FieldByName(QStringLiteral("Datum"))->AsDateTime(), EncodeDate(2024, 1, 5));
}
