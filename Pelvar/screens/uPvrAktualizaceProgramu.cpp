/*
 * Tells the update framework where the package and its info text lie and which key goes with them.
 * Both addresses join the web server from the settings, one fixed download path and a file name,
 * and the key setting is rebuilt into PEM text by a free function.
 */
#include "uPvrAktualizaceProgramu.h"

#include <QRegularExpression>

namespace {
const QString kCestaStazeni = QStringLiteral("/Pelvar/download/");
}

TPvrAktualizaceProgramu::TPvrAktualizaceProgramu() : m_nastaveni(PvrNastaveni()) {}

QString TPvrAktualizaceProgramu::GetSetupName() const
{
    // The package the update script unpacks: a gzipped tar archive.
    return QStringLiteral("SetupPelvar.tar.gz");
}

QString TPvrAktualizaceProgramu::GetUrlName() const
{
    return PvrWebServer(m_nastaveni.WebServer) + kCestaStazeni + GetSetupName();
}

QString TPvrAktualizaceProgramu::GetVyrobceEmailInfo() const
{
    return m_nastaveni.EmailInfo;
}

QString TPvrAktualizaceProgramu::GetUrlInfo() const
{
    return PvrWebServer(m_nastaveni.WebServer) + kCestaStazeni + QStringLiteral("info.txt");
}

QByteArray TPvrAktualizaceProgramu::GetVerejnyKlic() const
{
    return VerejnyKlicPem(m_nastaveni.AktualizaceKlic);
}

QByteArray VerejnyKlicPem(const QString &nastaveni)
{
    QString telo = nastaveni;
    // Header, footer and whitespace go first, so a full PEM text and its bare base64 body give the
    // same result.
    telo.remove(QRegularExpression(QStringLiteral("-----(BEGIN|END) PUBLIC KEY-----")));
    telo.remove(QRegularExpression(QStringLiteral("\\s")));
    if (telo.isEmpty()) return QByteArray();
    QByteArray pem("-----BEGIN PUBLIC KEY-----\n");
    const QByteArray b = telo.toLatin1();
    // A body of 100 characters gives lines of 64 and 36, because mid stops at the end of the text.
    for (qsizetype i = 0; i < b.size(); i += 64) pem += b.mid(i, 64) + '\n';
    return pem + "-----END PUBLIC KEY-----\n";
}
