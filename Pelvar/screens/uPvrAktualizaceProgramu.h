#pragma once
// The product's program update: the names and addresses of its packages on
// the maker's web server, the contact address and the signing key, all from
// the product's settings (ini/PelvarApp.ini, section "Pelvar").

#include "uPvrModul.h"
#include "uUrAktualizaceProgramu.h"

class TPvrAktualizaceProgramu : public TUrAktualizaceProgramu {
public:
    // Reads the settings once, when the update starts.
    TPvrAktualizaceProgramu();

    QString GetSetupName() const override;
    QString GetUrlName() const override;
    QString GetVyrobceEmailInfo() const override;
    int GetPristupAutAktualizace() const override { return -1; }
    QString GetUrlInfo() const override;
    QByteArray GetVerejnyKlic() const override;

private:
    TPvrNastaveni m_nastaveni;
};

// The PEM text of a public key kept on one line: its base64 body, with or
// without the PEM header and footer. Empty for an empty setting.
QByteArray VerejnyKlicPem(const QString &nastaveni);
