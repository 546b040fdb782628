#pragma once
// An editor of numbered documents with lines, over the number-series test
// database: the documents' table "Dokl", a lines table "DoklPol", the
// series class and its memory table, the coordinator of this instance on a
// temporary lock directory and a scripted dialog service.

#include "CapturedLog.h"
#include "CisRadaFixture.h"
#include "QtTestText.h"

#include "CoreServices.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "GridColumn.h"
#include "ProgressHookMX.h"
#include "ScriptedDialogService.h"
#include "dbUtilsMX.h"
#include "uDBEditCisRada.h"
#include "uDBGridMX.h"
#include "uDetail.h"
#include "uFormUrEdit.h"
#include "uKratkyPopis.h"
#include "uUrServiceWrapper.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace editform {

// The program's log, kept in memory for the test.
struct TestLog : ScopedCapturedLog {
    QString text() { return lines().join(QLatin1Char('\n')); }
};

// A line of a document.
class TDoklPolClass : public TZaznamClassOf<TDoklPolClass, TZaznamClass, TZaznamBase> {
public:
    QString ClassName() const override { return QStringLiteral("TDoklPol"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 9; }
    QString GetTableName() const override { return QStringLiteral("DoklPol"); }
    QString GetFieldIdMaster() const override { return QStringLiteral("IdDokl"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Text"); }
    const TZaznamClass *GetMasterClass() const override { return &cisrada::TDokladClass::Instance(); }
    QString GetNumberLog(DataSet &, bool) const override { return {}; }
    TFieldDefsMXArray GetFieldDefsMX() const override
    {
        TFieldDefsMXArray defs = TZaznamClass::GetFieldDefsMX();
        AddFieldDefMX(defs, urtest::def("IdDokl", ftInteger, UrFirstSubclassIndex));
        TFieldDefMX text = urtest::def("Text", ftWideString, UrFirstSubclassIndex + 1, 20);
        text.DisplayLabel = QStringLiteral("Text");
        AddFieldDefMX(defs, text);
        TFieldDefMX castka = urtest::def("Castka", ftCurrency, UrFirstSubclassIndex + 2);
        castka.DisplayLabel = qs("Částka");
        AddFieldDefMX(defs, castka);
        return defs;
    }
};

// The lines of a document, with a hook into the write phases: a test breaks the save there.
class TDoklPolDetail : public TDetail {
public:
    using TDetail::TDetail;
    // Called when a line is considered for a phase (0 deletes, 2 and 1 write).
    std::function<void(const TZaznamBase &, int faze)> onPhase;
    bool ZaznamVeFazi(const TZaznamBase &zaznam, int faze) const override
    {
        if (onPhase) onPhase(zaznam, faze);
        return TDetail::ZaznamVeFazi(zaznam, faze);
    }
};

// The document editor: the number edit, the date and the lines grid.
class TfDokladEdit : public TfFormUrEdit {
public:
    explicit TfDokladEdit(TFormUrEditFlags flags) : TfFormUrEdit(flags) { setObjectName(QStringLiteral("fDokladEdit")); }

    MemTable md;
    DataSource ds{&md};
    MemTable mdPol;
    DataSource dsPol{&mdPol};
    TDBEditCisRada *editCislo = nullptr;
    DBGrid *gridPol = nullptr;
    TDoklPolDetail *detailPol = nullptr;
    std::function<void()> afterSave; // inside the transaction, after the master row
    bool saved() const { return GetRes(); }

    // The class's own columns, without the user-field slots.
    static StringArray ownFields(const TZaznamClass &cls)
    {
        StringArray names;
        for (const TFieldDefMX &d : cls.GetFieldDefsMX())
            if (!d.IsVP) names << d.FieldName;
        return names;
    }
    const TZaznamClass *GetZaznamClass() const override { return &cisrada::TDokladClass::Instance(); }
    QString ClassName() const override { return QStringLiteral("TfDokladEdit"); }
    bool SkipTableWrite() const override { return false; }
    void AfterSaveHook() override
    {
        if (afterSave) afterSave();
    }
    void Init() override
    {
        const TZaznamClass &cls = *GetZaznamClass();
        CreateMissingFields(cls.GetFieldDefsMX(), md, ownFields(cls), nullptr);
        md.AddField(QStringLiteral("_IdCisRady"), ftInteger);
        md.CreateDataSet();
        FZaznam = cls.Create(FPripojeni, &md);
        FdsMaster = &md;

        CreateMissingFields(TDoklPolClass::Instance().GetFieldDefsMX(), mdPol, ownFields(TDoklPolClass::Instance()),
                            nullptr);
        mdPol.AddField(QStringLiteral("_del"), ftBoolean);

        auto *l = new QVBoxLayout(tsZakladni);
        editCislo = new TDBEditCisRada(tsZakladni);
        editCislo->setObjectName(QStringLiteral("editCislo"));
        editCislo->SetDataSource(&ds);
        editCislo->SetDataField(QStringLiteral("Cislo"));
        l->addWidget(editCislo);
        FEditCisRada = editCislo;
        gridPol = new TDBGridMX(tsZakladni);
        gridPol->setObjectName(QStringLiteral("gridPol"));
        gridPol->SetDataSource(&dsPol);
        l->addWidget(gridPol);
        auto detail = std::make_unique<TDoklPolDetail>(QStringLiteral("Řádky"), gridPol, FPripojeni, GetZaznamClass(),
                                                       TDoklPolClass::Instance(), mdPol, Details());
        detailPol = detail.get();
        AddDetail(std::move(detail));
        TfFormUrEdit::Init();
    }
};

// Records the progress windows the details ask for; cancels after cancelAt steps.
struct ProgressProbe {
    struct Window : TProgressMX {
        ProgressProbe &probe;
        explicit Window(ProgressProbe &p) : probe(p) {}
        void SetMax(int) override {}
        void SetText(const QString &) override {}
        bool Step() override { return ++probe.steps != probe.cancelAt; }
    };
    QList<int> maxima;
    int steps = 0;
    int cancelAt = -1;
    ScopedServices<TCoreServices> services;
    ProgressProbe()
    {
        services->progressWindow = [this](int max, const QString &, const QString &caption, bool storno) {
            EXPECT_EQ(caption, qs("Čekejte prosím"));
            EXPECT_TRUE(storno);
            maxima << max;
            return std::unique_ptr<TProgressMX>(std::make_unique<Window>(*this));
        };
    }
};

struct EditFormDb : cisrada::CisRadaDb {
    QTemporaryDir lockDir;
    TestLog log;
    ScopedScriptedDialogs dialogs;

    EditFormDb()
    {
        exec(qs("CREATE TABLE DoklPol (Id COUNTER PRIMARY KEY, IdDokl INTEGER, Text TEXT(20), Castka CURRENCY)"));
        RegisterUrClass(TDoklPolClass::Instance());
        TUloziste uloziste;
        uloziste.TypDB = tdMSJet;
        uloziste.LockDirOverride = lockDir.path() + QStringLiteral("/");
        CreateUrServiceWrapper(UrServiceWrapperClass(), aplPelvar, QStringLiteral("adm"), uloziste);
        UrServiceWrapper()->SetCisloUloziste(1);
        UrServiceWrapper()->SetCisloDb(1);
        UrServiceWrapper()->SetEnabled(true);
        UrServiceWrapper()->SetConnection(false, &db);
        THelpXml::SetHelpDir(dir.path());
        EditorHelp().Reset();
        WizardHelp().Reset();
    }
    ~EditFormDb() override
    {
        THelpXml::SetHelpDir(QString());
        SetPridelovatCisloPredem(false);
        FreeUrServiceWrapper();
    }

    // Another instance of the program, of user kod, on the same lock directory.
    std::unique_ptr<TUrServiceWrapper> otherInstance(const QString &kod)
    {
        TUloziste uloziste;
        uloziste.TypDB = tdMSJet;
        uloziste.LockDirOverride = lockDir.path() + QStringLiteral("/");
        auto w = std::make_unique<TUrServiceWrapper>(aplPelvar, kod, uloziste);
        w->SetCisloUloziste(1);
        w->SetCisloDb(1);
        w->SetEnabled(true);
        return w;
    }

    TFormUrEditOpen args(int id, TFormStyleMX style = fsHidden, TFormUrEditFlags flags = {})
    {
        TFormUrEditOpen a;
        a.Id = id;
        a.Style = style;
        a.Pripojeni = pripojeni;
        a.Flags = flags;
        return a;
    }
    // A hidden editor of document id (-1 new); the caller owns it.
    std::unique_ptr<TfDokladEdit> open(int id, TFormUrEditFlags flags = {})
    {
        return std::unique_ptr<TfDokladEdit>(TfFormUrEdit::OpenForm<TfDokladEdit>(args(id, fsHidden, flags)));
    }
    // A stored document with lines; its id.
    int storedDoc(const QString &cislo, const QStringList &lines = {})
    {
        exec(Format("INSERT INTO Dokl (Cislo, CisloFix, CisloVar, Datum) VALUES (%s, '', 0, %s)",
                    {QuotedStr(cislo), DateToSQL(tdMSJet, true, Dnes)}));
        const int id = value(qs("SELECT @@IDENTITY")).toInt();
        for (const QString &l : lines)
            exec(Format("INSERT INTO DoklPol (IdDokl, Text, Castka) VALUES (%d, %s, 10)", {id, QuotedStr(l)}));
        return id;
    }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        auto q = OpenQuery(sql, true, true, &db);
        for (; !q->Eof(); q->Next()) {
            QStringList cols;
            for (int i = 0; i < q->FieldCount(); ++i) cols << q->GetFields()[i]->AsString();
            out << cols.join(QLatin1Char('|'));
        }
        return out;
    }
    // The user changes a master field as a control would.
    static void type(TfDokladEdit &f, const char *field, const Variant &v)
    {
        f.md.Edit();
        f.md.FieldByName(QString::fromLatin1(field))->SetValue(v);
        f.md.Post();
    }
    QString lastText() { return dialogs->requests().isEmpty() ? QString() : dialogs->requests().last().text; }
};

} // namespace editform
