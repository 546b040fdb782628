/*
 * Generates a throwaway key pair with OpenSSL, exports its public half and signs data with the
 * private half. The key lives as long as the object.
 */
#include "TestSigningKey.h"

#include <QStringList>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

TestSigningKey::TestSigningKey(const char *type)
{
    // Any type other than "RSA" takes the Edwards-curve path, which has no separate digest.
    m_ed = std::string(type) != "RSA";
    m_key = m_ed ? EVP_PKEY_Q_keygen(nullptr, nullptr, type) : EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
}

TestSigningKey::~TestSigningKey()
{
    EVP_PKEY_free(m_key);
}

QByteArray TestSigningKey::publicPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, m_key);
    char *data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(n));
    BIO_free(bio);
    return pem;
}

QString TestSigningKey::publicBase64() const
{
    QStringList lines = QString::fromLatin1(publicPem()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Dropping the BEGIN and END lines leaves only the base64 body.
    lines.removeIf([](const QString &l) { return l.startsWith(QLatin1String("-----")); });
    return lines.join(QString());
}

QByteArray TestSigningKey::sign(const QByteArray &data) const
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 and Ed448 sign the message itself, so a digest must not be named for them.
    EVP_DigestSignInit(ctx, nullptr, m_ed ? nullptr : EVP_sha256(), nullptr, m_key);
    size_t len = 0;
    // The call without a buffer only asks for the largest length; the second call signs and sets
    // the real one, to which the result is cut.
    EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
    QByteArray sig(int(len), '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(sig.data()), &len,
                   reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()));
    EVP_MD_CTX_free(ctx);
    sig.resize(int(len));
    return sig;
}
