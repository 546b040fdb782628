#pragma once
// Document storages: named places where attached documents are kept (a
// folder, an FTP server or a web address). Each is a row of the code-list
// table whose settings live as the "uloziste" XML in its "Data" column and
// appear in the code list as memory-only columns decoded from it. The FTP
// password never stands in the clear in "Data" or in those columns.

#include "SynaUtilsMXFtp.h"
#include "uCisZaznam.h"

#include <array>

enum TTypUloziste { tulNull, tulLokal, tulFTP, tulHTTP };
// "", "Adresář", "FTP server", "HTTP odkaz".
extern const std::array<QString, 4> TypUlozisteNazev;

struct TUlozisteRec {
    QString Kod; // empty: no storage found
    TTypUloziste Typ = tulNull;
    QString Cesta; // the folder, the FTP host or the address prefix
    TFTPParametry FTPParametry;
    int MaxVelikost = 500;
    bool MaxVelikostPovolitPres = true;
};

// The "uloziste" document of a storage; the password enciphered.
QString UlozisteRecToXML(const TUlozisteRec &rec);
// Reads it back; the FTP host is always the storage's path. A text that is
// no XML raises an EUrError naming the storage setting.
TUlozisteRec GetUlozisteRecXML(const QString &data);

class TCisUloziste : public TCisZaznam {
public:
    // After the code list's own fields.
    static constexpr int iTyp = 58;
    static constexpr int iCesta = 59;
    static constexpr int iMaxVelikost = 60;
    static constexpr int iMaxVelikostPovolitPres = 61;
    static constexpr int iFTP_UserName = 62;
    static constexpr int iFTP_Password = 63; // enciphered
    static constexpr int iFTP_TargetPort = 64;
    static constexpr int iFTP_PassiveMode = 65;
    static constexpr int iFTP_Podadresar = 66;
    static constexpr int iFTP_HTTPTunnelIP = 67;
    static constexpr int iFTP_HTTPTunnelPort = 68;

    explicit TCisUloziste(const TZaznamClass &cls) : TCisZaznam(cls) {}

    void SetDefaultValues() override;
    void BeforePost() override;
    // The fields as the "uloziste" XML in "Data".
    void EncodeData(TZaznamList *detailList) override;

    TUlozisteRec GetUlozisteRecDS() const;
    // Takes a whole setting into the fields (the password enciphered).
    void SetUlozisteRec(const TUlozisteRec &rec);
    // The password as typed by the user.
    void SetFtpPassword(const QString &plain);
};

class TCisUlozisteClass : public TZaznamClassOf<TCisUlozisteClass, TCisZaznamClass, TCisUloziste> {
public:
    QString ClassName() const override { return QStringLiteral("TCisUloziste"); }
    TFieldDefsMXArray GetFieldDefsMX() const override;
    bool OpenTableStartApp() const override { return false; }
    NVVArray DataToNVV(const QString &text) const override;

    // The storage of a code (without regard to case) from the class's memory
    // table (opened when closed); the defaults with an empty code when there
    // is none.
    static TUlozisteRec FindUloziste(const TCisUlozisteClass &cls, const QString &kod, const TPripojeni &pripojeni);
};
