/*
 * Computes digests, makes and checks salted password hashes, and enciphers strings byte by byte.
 * Digest work goes through HashStr, which also turns a passphrase into the cipher key. The QString
 * functions convert to Windows-1250 first and then work on bytes, while the Ansi pair takes bytes
 * as they are. MakeSaltedHash and CheckSaltedHash must be called with the same digest and salt
 * length, since the stored value names neither. No state is kept between calls.
 */
#include "uCryptMX.h"

#include "Exception.h"
#include "Rijndael.h"
#include "Win1250.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const EVP_MD *digestOf(THashClass hashClass)
{
    switch (hashClass) {
    case THashClass::SHA1: return EVP_sha1();
    case THashClass::SHA256: return EVP_sha256();
    case THashClass::MD5: return EVP_md5();
    }
    return nullptr;
}

void checkLength(qsizetype length, const QString &algorithm)
{
    MX_ASSERT_MSG(length <= MaxCryptInput, QStringLiteral("%1: Příliš dlouhý string!").arg(algorithm));
}

QByteArray hexToBytes(const QString &hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    // Steps by whole pairs, so "0AFF" gives the bytes 10 and 255, and a lone last digit would be
    // dropped. CheckSaltedHash passes only even lengths, because it tests the total length first.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const QString pair = hex.mid(i, 2);
        const int value = pair.toInt(&ok, 16);
        // toInt would accept a sign or a space; a stored pair must be two hex digits.
        if (!ok || !pair.at(0).isLetterOrNumber() || !pair.at(1).isLetterOrNumber())
            throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(pair));
        out.append(static_cast<char>(value));
    }
    return out;
}

// 8-bit cipher feedback: the register starts as E(zero block); each byte is
// combined with the first byte of E(register), and the cipher byte is shifted in.
QByteArray cfb8(const QByteArray &input, const QByteArray &passphrase, bool encrypt)
{
    // Hashing gives a 20-byte key whatever the passphrase length. As HashStr does it, a passphrase
    // over MaxCryptInput bytes raises the same assertion as a text that is too long.
    QByteArray key = SHA1Str(passphrase);
    Rijndael cipher(reinterpret_cast<const std::uint8_t *>(key.constData()), static_cast<std::size_t>(key.size()));
    OPENSSL_cleanse(key.data(), static_cast<std::size_t>(key.size()));
    Rijndael::Block reg = cipher.encryptBlock(Rijndael::Block{});
    QByteArray out(input.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < input.size(); ++i) {
        const std::uint8_t in = static_cast<std::uint8_t>(input[i]);
        const std::uint8_t o = in ^ cipher.encryptBlock(reg)[0];
        out[i] = static_cast<char>(o);
        for (int j = 0; j + 1 < Rijndael::BlockSize; ++j) reg[j] = reg[j + 1];
        // The register must take the cipher byte in both directions: that is the output when
        // enciphering and the input when deciphering. Otherwise the two registers would differ
        // after the first byte and later bytes would not decipher.
        reg[Rijndael::BlockSize - 1] = encrypt ? o : in;
    }
    OPENSSL_cleanse(reg.data(), reg.size());
    return out;
}

} // namespace

QString HashClassName(THashClass hashClass)
{
    switch (hashClass) {
    case THashClass::SHA1: return QStringLiteral("SHA1");
    case THashClass::SHA256: return QStringLiteral("SHA256");
    case THashClass::MD5: return QStringLiteral("MD5");
    }
    return {};
}

QByteArray HashStr(const QByteArray &Data, THashClass HashClass)
{
    // For salted hashes the limit counts the salt too, as it is appended beforehand: 4090 text
    // bytes pass with a 5-byte salt and fail with a 6-byte one.
    checkLength(Data.size(), HashClassName(HashClass));
    const EVP_MD *md = digestOf(HashClass);
    QByteArray out(EVP_MD_get_size(md), Qt::Uninitialized);
    unsigned int length = 0;
    if (!EVP_Digest(Data.constData(), static_cast<std::size_t>(Data.size()),
                    reinterpret_cast<unsigned char *>(out.data()), &length, md, nullptr))
        throw Exception(QStringLiteral("%1: digest failed").arg(HashClassName(HashClass)));
    return out;
}

QByteArray SHA1Str(const QByteArray &Data)
{
    return HashStr(Data, THashClass::SHA1);
}

bool CheckSaltedHash(const QString &Stored, const QString &Text, THashClass HashClass, int SaltLen)
{
    if (Stored.isEmpty()) return true;
    const int hashLen = EVP_MD_get_size(digestOf(HashClass));
    // SHA1 with SaltLen 4 needs 8 + 40 = 48 characters. The test also guarantees that expected
    // holds the hashLen bytes the final comparison reads.
    if (Stored.size() != SaltLen * 2 + hashLen * 2) throw Exception(QStringLiteral("Poškozené heslo."));
    const QByteArray salt = hexToBytes(Stored.left(SaltLen * 2));
    const QByteArray expected = hexToBytes(Stored.mid(SaltLen * 2));
    QByteArray data = ToWin1250(Text) + salt;
    const QByteArray actual = HashStr(data, HashClass);
    OPENSSL_cleanse(data.data(), static_cast<std::size_t>(data.size()));
    // CRYPTO_memcmp takes a time that does not depend on where the digests differ.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), static_cast<std::size_t>(hashLen)) == 0;
}

bool CheckSaltedHashSHA1(const QString &Stored, const QString &Text, int SaltLen)
{
    return CheckSaltedHash(Stored, Text, THashClass::SHA1, SaltLen);
}

QString MakeSaltedHash(const QString &Text, THashClass HashClass, int SaltLen)
{
    QByteArray salt(SaltLen, Qt::Uninitialized);
    if (SaltLen > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltLen) != 1)
        throw Exception(QStringLiteral("No random bytes for the password salt"));
    // Salt bytes stay below 255, as in the values already stored.
    for (char &c : salt)
        if (static_cast<std::uint8_t>(c) == 255) c = static_cast<char>(static_cast<std::uint8_t>(c) % 255);
    // The salt has its final bytes by now, so what is hashed is also what gets stored.
    // CheckSaltedHash repeats this order, text before salt.
    QByteArray data = ToWin1250(Text) + salt;
    const QByteArray digest = HashStr(data, HashClass);
    OPENSSL_cleanse(data.data(), static_cast<std::size_t>(data.size()));
    // The salt leads in the stored text although it was hashed last, because CheckSaltedHash cuts
    // it off the front.
    return QString::fromLatin1((salt + digest).toHex().toUpper());
}

QString MakeSaltedHashSHA1(const QString &Text, int SaltLen)
{
    return MakeSaltedHash(Text, THashClass::SHA1, SaltLen);
}

QByteArray EncryptStrAnsi(const QByteArray &Text, const QByteArray &Passphrase)
{
    checkLength(Text.size(), QStringLiteral("Rijndael"));
    return cfb8(Text, Passphrase, true).toBase64();
}

QByteArray DecryptStrAnsi(const QByteArray &Text, const QByteArray &Passphrase)
{
    // The limit applies to the cipher bytes, not to their longer Base64 form,
    // so everything EncryptStrAnsi accepts can be deciphered.
    const QByteArray cipher = QByteArray::fromBase64(Text);
    checkLength(cipher.size(), QStringLiteral("Rijndael"));
    return cfb8(cipher, Passphrase, false);
}

QString EncryptStr(const QString &Text, const QString &Passphrase)
{
    return QString::fromLatin1(EncryptStrAnsi(ToWin1250(Text), ToWin1250(Passphrase)));
}

QString DecryptStr(const QString &Text, const QString &Passphrase)
{
    return FromWin1250(DecryptStrAnsi(Text.toLatin1(), ToWin1250(Passphrase)));
}
