/*
 * Checks a file against a detached signature using OpenSSL and computes a file's SHA-256 digest
 * using Qt. The check goes in order through the key, the file and the signature, and the first
 * step that fails ends it with its reason. The key type decides whether the file is verified in
 * one call or in chunks. The two functions share no state.
 */
#include "uUrPodpisBalicku.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};

// Returns false itself, so a failing step can set the reason and leave in one statement.
bool fail(QString *duvod, const QString &text)
{
    if (duvod) *duvod = text;
    // OpenSSL keeps its errors in a queue per thread; entries left there could be taken for the
    // failure of a later, unrelated call.
    ERR_clear_error();
    return false;
}

} // namespace

bool OveritPodpisSouboru(const QString &fileName, const QByteArray &podpis, const QByteArray &verejnyKlicPem,
                         QString *duvod)
{
    if (verejnyKlicPem.trimmed().isEmpty()) return fail(duvod, QStringLiteral("Program nemá klíč k ověření podpisu."));
    if (podpis.isEmpty()) return fail(duvod, QStringLiteral("Podpis balíku chybí."));
    // The BIO reads the caller's bytes in place without copying them, so verejnyKlicPem must stay
    // unchanged until the key is parsed.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(verejnyKlicPem.constData(), int(verejnyKlicPem.size())));
    std::unique_ptr<EVP_PKEY, PkeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) return fail(duvod, QStringLiteral("Klíč k ověření podpisu je poškozený."));

    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return fail(duvod, QStringLiteral("Soubor nelze číst: ") + f.errorString());

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    const int type = EVP_PKEY_get_base_id(key.get());
    const bool oneShot = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448;
    // Ed25519 and Ed448 accept no separate digest, so theirs must be null; with SHA-256 the
    // initialisation would fail.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, oneShot ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
        return fail(duvod, QStringLiteral("Klíč k ověření podpisu nelze použít."));

    const auto *sig = reinterpret_cast<const unsigned char *>(podpis.constData());
    int rc = 0;
    if (oneShot) {
        // These schemes sign the message itself, so it is read whole.
        const QByteArray data = f.readAll();
        rc = EVP_DigestVerify(ctx.get(), sig, size_t(podpis.size()), reinterpret_cast<const unsigned char *>(data.constData()),
                              size_t(data.size()));
    } else {
        // Chunks of 1 MiB keep memory use flat: a file of 2.5 MiB takes three reads.
        while (!f.atEnd()) {
            const QByteArray chunk = f.read(1 << 20);
            // An empty chunk before the end of the file means a read error; leaving here also
            // prevents an endless loop.
            if (chunk.isEmpty() || EVP_DigestVerifyUpdate(ctx.get(), chunk.constData(), size_t(chunk.size())) != 1)
                return fail(duvod, QStringLiteral("Soubor nelze číst: ") + f.errorString());
        }
        rc = EVP_DigestVerifyFinal(ctx.get(), sig, size_t(podpis.size()));
    }
    // Only 1 means a match. OpenSSL returns 0 for a mismatch and may return a negative number for
    // other errors, so testing for non-zero would accept those.
    if (rc != 1) return fail(duvod, QStringLiteral("Podpis neodpovídá obsahu souboru."));
    ERR_clear_error();
    return true;
}

QString Sha256Souboru(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return QString();
    return QString::fromLatin1(hash.result().toHex());
}
