#pragma once
// A database file with the code-list table (document storages among its
// rows), the change log and the attachments table; a storage class of kind
// 5 and an attachment class over it; a scripted dialog service; opening a
// document is recorded instead of reaching the desktop.

#include "ControlsServices.h"
#include "CisRadaFixture.h"
#include "FrameworkTables.h"
#include "JetTestDb.h"
#include "LibraryServices.h"
#include "uUrServices.h"

#include "AppUtilsMX.h"
#include "ScriptedDialogService.h"
#include "uPripojeneDok.h"

#include <QDir>
#include <QUrl>

namespace attach {

// What the program asks the desktop to open (files by path, addresses as
// sent) goes into `opened`; the desktop's hooks come back on destruction.
class ScopedOpenedDocuments {
public:
    explicit ScopedOpenedDocuments(QStringList &opened)
    {
        m_desktop->openUrl = [&opened](const QUrl &url) {
            opened << (url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));
            return true;
        };
    }
    ScopedOpenedDocuments(const ScopedOpenedDocuments &) = delete;
    ScopedOpenedDocuments &operator=(const ScopedOpenedDocuments &) = delete;

private:
    ScopedServices<TControlsServices> m_desktop;
};


class TCisUlozisteTestClass : public TZaznamClassOf<TCisUlozisteTestClass, TCisUlozisteClass, TCisUloziste> {
public:
    QString ClassName() const override { return QStringLiteral("TCisUlozisteTest"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 1; }
    int GetTyp() const override { return 5; }
};

class TPripojenyDokTestClass : public TZaznamClassOf<TPripojenyDokTestClass, TPripojenyDokClass, TPripojenyDok> {
public:
    QString ClassName() const override { return QStringLiteral("TPripojenyDokTest"); }
    TApl GetApl() const override { return aplPelvar; }
    int GetTypTab() const override { return 3; }
    QString GetTableName() const override { return QStringLiteral("PripojeneDok"); }
    const TCisUlozisteClass &UlozisteClass() const override { return TCisUlozisteTestClass::Instance(); }
};

struct AttachmentsDb : ::testing::Test, JetTestDb {
    QTemporaryDir storageDir;
    urtest::UrFramework fw;
    ScopedServices<TUrServices> services;
    ScopedScriptedDialogs dialogs;
    QStringList opened; // what the program asked the desktop to open
    ScopedOpenedDocuments openedHook{opened};
    const TCisUlozisteTestClass &uloziste = TCisUlozisteTestClass::Instance();
    const TPripojenyDokTestClass &dokumenty = TPripojenyDokTestClass::Instance();

    AttachmentsDb()
    {
        CreateFrameworkTables(db, "Pvr", {"Cis", "Log", "PripojeneDok"});
        RegisterUrClass(uloziste);
        RegisterUrClass(dokumenty);
        services->defaultPripojeni = [this](TApl) { return pripojeni; };
    }

    // A storage row saved through its record class.
    void addStorage(const QString &kod, const TUlozisteRec &rec)
    {
        auto z = uloziste.Create(pripojeni);
        auto &u = static_cast<TCisUloziste &>(*z);
        u.SetDefaultValues();
        u.SetKod(kod);
        u.SetNazev(kod);
        u.SetUlozisteRec(rec);
        u.Post();
    }
    TUlozisteRec folderStorage(const QString &path) const
    {
        TUlozisteRec r;
        DefaultFTPParametry(r.FTPParametry);
        r.Typ = tulLokal;
        r.Cesta = path;
        return r;
    }
    QString writeFile(const QString &name, const QByteArray &content) const
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The message of a user error, empty when none was raised.
    template <class F>
    static QString userError(F &&f)
    {
        try {
            f();
        } catch (const EErrorMX &e) {
            return e.message();
        }
        return {};
    }
};

} // namespace attach
