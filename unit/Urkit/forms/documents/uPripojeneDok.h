#pragma once
// Attached documents of records: one row of "PripojeneDok" per document,
// kept either in a local folder or in a document storage. The class also
// resolves where a document's file lives, and opens, sends and deletes it.
// Names and sub-folders read from the database are never trusted: a file
// name is reduced to its base name and every resolved path must stay below
// its folder or storage root.

#include "uCisUloziste.h"
#include "uUrClass.h"

#include <functional>

class DataSet;

enum TTypUmisteniDok { updNull = 0, updLokal = 1, updUloziste = 2 };

class TPripojenyDok : public TZaznamBase {
public:
    static constexpr int iTypTab = UrFirstSubclassIndex;
    static constexpr int iIdRec = UrFirstSubclassIndex + 1;
    static constexpr int idZaloz = UrFirstSubclassIndex + 2;
    static constexpr int itZaloz = UrFirstSubclassIndex + 3;
    static constexpr int iKodUziv = UrFirstSubclassIndex + 4;
    static constexpr int iNazev = UrFirstSubclassIndex + 5;
    static constexpr int iPopis = UrFirstSubclassIndex + 6;
    static constexpr int iKodTyp = UrFirstSubclassIndex + 7;
    static constexpr int iTypUmisteni = UrFirstSubclassIndex + 8;
    static constexpr int iNazevSouboru = UrFirstSubclassIndex + 9;
    static constexpr int iKodUloziste = UrFirstSubclassIndex + 10;
    static constexpr int iCesta = UrFirstSubclassIndex + 11;
    static constexpr int icProvozovny = UrFirstSubclassIndex + 12;
    static constexpr int icProvozovny2 = UrFirstSubclassIndex + 13;
    static constexpr int iRozprac = UrFirstSubclassIndex + 14;

    explicit TPripojenyDok(const TZaznamClass &cls) : TZaznamBase(cls) {}
};

class TPripojenyDokClass : public TZaznamClassOf<TPripojenyDokClass, TZaznamClass, TPripojenyDok> {
public:
    QString ClassName() const override { return QStringLiteral("TPripojenyDok"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    QString GetFieldIdMaster() const override { return QStringLiteral("IdRec"); }
    QString GetFieldNumber(bool) const override { return QStringLiteral("Nazev"); }
    QString GetName() const override { return QStringLiteral("Připojené dokumenty"); }

    // Whether a document type (its file extension, with or without the dot)
    // is a picture: the common picture formats.
    virtual bool JeObrazek(const QString &kodTyp) const;
    // The storage code list the documents refer to.
    virtual const TCisUlozisteClass &UlozisteClass() const { return TCisUlozisteClass::Instance(); }

    // The type code of a file: its extension in capitals.
    static QString KodTypSouboru(const QString &fileName);
    // The base name of a stored file name; an empty, "." or ".." name or one
    // with control characters raises an EUrError naming it.
    static QString BezpecnyNazevSouboru(const QString &nazevSouboru);
    // Refuses a path in Windows form (drive letter, UNC) with a message naming it.
    static void KontrolaCestyUnix(const QString &cesta);
    // The file of a document in a folder: root + sub-folder + base name,
    // refused when it would leave the root.
    static QString CestaVAdresari(const QString &root, const QString &podadresar, const QString &nazevSouboru);

    // Where the document is: a local file (downloaded into the temporary
    // folder for FTP) or a web address. Raises the user errors of a missing
    // file or storage.
    QString ZiskejDokument(const QString &kodUloziste, const QString &nazevSouboru, const QString &cesta,
                           int typUmisteni, const TPripojeni &pripojeni) const;
    // Opens the document (a picture with a dataset shows the gallery).
    void Zobrazit(DataSet *dataSet, const QString &kodTyp, const QString &kodUloziste, const QString &nazevSouboru,
                  const QString &cesta, int typUmisteni, const TPripojeni &pripojeni) const;
    // Deletes a local document; False (after a warning) on failure.
    static bool SmazDokLokal(const QString &cesta, const QString &nazevSouboru);
    // Deletes a document in a storage; False (after a warning) on failure.
    static bool SmazDokUloziste(const QString &cesta, const QString &nazevSouboru, const TUlozisteRec &uloziste);
    // Stores a local file in a storage under a name no other document uses
    // there ("name (2).ext" … when the wanted one is taken); returns that name.
    static QString OdeslatDokUloziste(const QString &souborLokal, const QString &cesta,
                                      const QString &pozadovanyNazev, const TUlozisteRec &uloziste);
};
