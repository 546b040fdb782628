// The code-list window's "Tisk": the settings dialog before each print (the
// name fixed, no sums), the choice kept for the next print, and a cancel
// that prints nothing.

#include "CodeListFixture.h"

#include "ReportPreviewServices.h"
#include "UrFormsServices.h"
#include "ListLayout.h"
#include "WiringSeznTisk.h"
#include "uColumnsEditMX.h"
#include "uTiskDotazUr.h"
#include "uTiskUrSeznNas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidgetItem>

using namespace codelist;

namespace {

struct CisTisk : CodeListDb {
    ScopedServices<TUrFormsServices> forms;
    ScopedServices<ReportPreviewServices> preview;
    QString pdf;

    void SetUp() override
    {
        // The base comes first, as it prepares what the lines below use, such as the files
        // directory.
        CodeListDb::SetUp();
        ProvideSeznTisk(*forms);
        InstallListLayout();
        pdf = files.filePath(qs("cis.pdf"));
        // Stands in for the file dialog and answers with the path the tests read afterwards.
        preview->saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) { return pdf; };
    }
    // Needs the pdftotext program; the last "-" sends the text to standard output. If it cannot
    // run, the text is empty and the checks on it fail.
    QString pdfText()
    {
        QProcess p;
        p.start(qs("pdftotext"), {qs("-layout"), pdf, qs("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace

TEST_F(CisTisk, PrintAsksForTheColumnsAndKeepsThem)
{
    insertCis(qs("1"), qs("Jedna"), 0);
    insertCis(qs("2"), qs("Dva"), 0);
    openPvr();
    auto list = openList();

    // Cancelling the settings prints nothing.
    scripted->push(ScriptedAnswer::Esc());
    // One answer is queued, so Esc in the settings must end the print before the second dialog.
    list->actTisk->trigger();
    EXPECT_TRUE(scripted->allAnswered());
    EXPECT_FALSE(QFile::exists(pdf));

    // Both answers are queued before the trigger, because the dialogs open and close while it
    // runs.
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskUrSeznNas &>(d);
        EXPECT_TRUE(form.editNazev->isReadOnly());
        EXPECT_FALSE(form.cbTiskSoucty->isEnabled());
        // Columns are picked by their caption, "Název"; the last step compares the field name,
        // "Nazev".
        for (QTreeWidgetItem *node : form.ColumnsEditMX->AllNodes())
            TColumnsEditMX::SetNodeChecked(node, node->text(0) == qs("Název"));
        form.BtnOK->click();
    }));
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskDotazUr &>(d);
        form.rbExportDokl->setChecked(true);
        form.cbExport->setCurrentIndex(0);
        form.BtnOK->click();
    }));
    list->actTisk->trigger();
    // Fatal, since without both dialogs answered there is no file worth reading.
    ASSERT_TRUE(scripted->allAnswered());
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(qs("Jedna")));
    EXPECT_TRUE(text.contains(qs("Dva")));
    EXPECT_TRUE(text.contains(qs("Nastavení"))) << "the window's caption heads the print";

    // The next print starts from the columns chosen.
    scripted->push(ScriptedAnswer::Do([](QDialog &d) {
        auto &form = static_cast<TfTiskUrSeznNas &>(d);
        // Exactly the one column ticked before, so the others stayed off as well.
        EXPECT_EQ(form.ColumnsEditMX->GetSelectFieldNames(), StringArray{qs("Nazev")});
        form.BtnZrusit->click();
    }));
    list->actTisk->trigger();
    EXPECT_TRUE(scripted->allAnswered());
}
