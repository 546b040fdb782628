#pragma once
// A signing key made for one test, never one of the maker's: it signs update
// packages the way the maker does and gives its public key.

#include <QByteArray>
#include <QString>

typedef struct evp_pkey_st EVP_PKEY;

class TestSigningKey {
public:
    // "ED25519", "ED448" or "RSA" (2048 bits; signs the SHA-256 digest).
    explicit TestSigningKey(const char *type = "ED25519");
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey &) = delete;
    TestSigningKey &operator=(const TestSigningKey &) = delete;

    // The public key as PEM text.
    QByteArray publicPem() const;
    // The PEM text's base64 body on one line, as a setting holds it.
    QString publicBase64() const;
    // The detached signature of the data.
    QByteArray sign(const QByteArray &data) const;

private:
    EVP_PKEY *m_key = nullptr;
    bool m_ed = true;
};
