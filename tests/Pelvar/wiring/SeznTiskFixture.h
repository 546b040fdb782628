#pragma once
// The list-print tests' database: orders "Z0001".."Z0005" in a record list
// over a real database file, the code list of stored print settings, the
// printing layer wired to the list forms, PDFs written where the save dialog
// points and files handed to the desktop recorded.

#include "RecordListFixture.h"
#include "AnalysisFixture.h"

#include "ReportPreviewServices.h"
#include "Screenshot.h"
#include "StringFunctions.h"
#include "UrFormsServices.h"
#include "ListLayout.h"
#include "WiringSeznTisk.h"
#include "uCisPrint.h"
#include "uCisPrintSezn.h"
#include "uCisPrintSeznZaznam.h"
#include "uCisTiskSeznNas.h"
#include "uCisZaznam.h"
#include "uColumnsEditMX.h"
#include "uInputPanelMX.h"
#include "uTiskDotazUr.h"
#include "uTiskUrSeznNas.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidgetItem>

namespace sezntisk {

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The code list the lists' own print settings are stored in.
class TNasTiskClass : public TZaznamClassOf<TNasTiskClass, TCisZaznamClass, TCisZaznam> {
public:
    QString ClassName() const override { return QStringLiteral("TNasTisk"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override { return 31; }
};

// The orders list with stored print settings.
class TZakazkaTiskSezn : public reclist::TZakazkaSezn {
public:
    using TZakazkaSezn::TZakazkaSezn;
    const TCisZaznamClass *CisTiskClass() const override { return &TNasTiskClass::Instance(); }
};
class TZakazkaTiskSeznClass
    : public TfFormUrSeznClassOf<TZakazkaTiskSeznClass, TfFormUrSeznClass, TZakazkaTiskSezn> {
public:
    QString ClassName() const override { return QStringLiteral("TZakazkaTiskSezn"); }
};

inline QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Orders "Z0001".."Z0005" named after the first letters of the alphabet.
inline const QStringList Jmena{"Alfa", "Bravo", "Charlie", "Delta", "Echo"};

class SeznTiskDb : public urtest::UrSaveDb {
protected:
    ScopedScriptedDialogs dialogs;
    ScopedServices<TUrFormsServices> forms;
    ScopedServices<ReportPreviewServices> preview;
    ScopedServices<TUrServices> records;
    TfFormUrSezn *list = nullptr;
    QString pdf;
    QStringList otevreno; // files handed to the desktop

    void SetUp() override
    {
        UrSaveDb::SetUp();
        SetModifierKeyQuery([] { return Qt::KeyboardModifiers(); });
        CreateFrameworkTables(db, "Pvr", {"Cis"});
        RegisterUrClass(TNasTiskClass::Instance());
        records->defaultPripojeni = [this](TApl) { return pripojeni; };
        for (int i = 0; i < Jmena.size(); ++i)
            ExecSQL(QStringLiteral("INSERT INTO Zakazka (Cislo, Nazev, Mnozstvi, Castka, Del, Rozprac) VALUES "
                                   "('Z%1', '%2', %3, %4, 0, 0)")
                        .arg(i + 1, 4, 10, QLatin1Char('0'))
                        .arg(Jmena[i])
                        .arg(i + 1)
                        .arg((i + 1) * 100),
                    &db);
        ProvideSeznTisk(*forms);
        InstallListLayout();
        pdf = dir.filePath(QStringLiteral("seznam.pdf"));
        preview->saveFileName = [this](QWidget *, const QString &, const QString &, const QString &) { return pdf; };
        forms->OtevritSoubor = [this](const QString &file) {
            otevreno << file;
            return true;
        };
    }
    void TearDown() override
    {
        if (list) FreeSezn(list);
        // The last PDF a test wrote, to be looked at.
        if (QFile::exists(pdf)) KeepScreenshotCopy(pdf, ScreenshotTestName() + QStringLiteral(".pdf"));
        SetModifierKeyQuery({});
        UrSaveDb::TearDown();
    }
    template <class C = reclist::TZakazkaSeznClass>
    TfFormUrSezn &make()
    {
        auto *l = C::Instance().CreateForm(nullptr);
        l->pripojeni = pripojeni;
        l->ini = dir.filePath(QStringLiteral("IniAppLoc_ADM.ini"));
        l->setWindowTitle(u("Zakázky"));
        l->Init();
        l->OpenTable(QString());
        list = l;
        return *l;
    }
    void mark(const QStringList &jmena)
    {
        TAdoMD &t = *list->AdoMd();
        for (const QString &j : jmena)
            list->SetSelRec(true, true, t.FindRec(QStringLiteral("Nazev"), Variant(j)) + 1);
    }
    // The print question answered with an export to PDF.
    void pushPdf()
    {
        dialogs->push(ScriptedAnswer::Do([this](QDialog &d) {
            auto *form = dynamic_cast<TfTiskDotazUr *>(&d);
            ASSERT_TRUE(form) << "asked instead: " << dialogs->requests().last().text.toStdString();
            form->rbExportDokl->setChecked(true);
            form->cbExport->setCurrentIndex(0);
            form->BtnOK->click();
        }));
    }
    QStringList titles()
    {
        QStringList out;
        for (const DialogRequest &r : dialogs->requests()) out << r.title;
        return out;
    }
};

} // namespace sezntisk
