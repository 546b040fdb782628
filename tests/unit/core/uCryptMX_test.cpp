/*
 * Pins down the hashing and encryption helpers, from the bare block cipher through digests and
 * salted password hashes to Base64 string encryption and the choice of passphrase. Fixed expected
 * values hold the output byte for byte, so a change that still round-trips but yields other text
 * is noticed. Round trips, length limits and damaged input cover the rest. Failures arrive as
 * exceptions, and messageOf hands back their text for comparison.
 */
#include "CipherPassphrases.h"
#include "CoreServices.h"
#include "Exception.h"
#include "Rijndael.h"
#include "uCryptMX.h"

#include <gtest/gtest.h>

namespace {

// The text must decode to no more than one block, because the copy has no bound of its own; bytes
// it does not fill stay zero.
Rijndael::Block blockFromHex(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    Rijndael::Block b{};
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return b;
}

// toHex writes lower-case digits, so the expected ciphers have to be lower case too.
QByteArray hexOf(const Rijndael::Block &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), Rijndael::BlockSize).toHex();
}

// E is named by the caller and F deduced. An exception of another type passes through and fails
// the test, and a call that throws nothing gives a marker text that matches none of the expected
// messages.
template <class E, class F>
QString messageOf(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

TEST(Rijndael, PublishedVectorsAnd160BitKnownAnswer)
{
    struct Case {
        const char *key, *plain, *cipher;
        int rounds;
    };
    // FIPS-197 appendices B and C (AES-128/192/256); the 160-bit answer comes from
    // tests/support/rijndael_kat.py, an independent Rijndael with Nk = 5.
    const Case cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32", 10},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089", 14},
        {"000102030405060708090a0b0c0d0e0f10111213", "00112233445566778899aabbccddeeff",
         "8c92fbee297745ecdef3ce7bd6771a97", 11},
    };
    for (const Case &c : cases) {
        const QByteArray key = QByteArray::fromHex(c.key);
        // The key length alone sets the number of rounds, key words plus six: 16 bytes give 10, 20
        // give 11, 24 give 12 and 32 give 14.
        Rijndael r(reinterpret_cast<const std::uint8_t *>(key.constData()), static_cast<std::size_t>(key.size()));
        EXPECT_EQ(r.rounds(), c.rounds) << c.key;
        EXPECT_EQ(hexOf(r.encryptBlock(blockFromHex(c.plain))), QByteArray(c.cipher)) << c.key;
    }
}

TEST(HashStr, DigestsAndLengthLimit)
{
    EXPECT_EQ(SHA1Str("abc").toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(HashStr("abc", THashClass::SHA256).toHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(HashStr("abc", THashClass::MD5).toHex(), "900150983cd24fb0d6963f7d28e17f72");
    // The limit is inclusive: MaxCryptInput bytes still hash, to the 20 bytes of a SHA-1 digest,
    // while 4096 raise an assertion.
    EXPECT_EQ(SHA1Str(QByteArray(MaxCryptInput, 'a')).size(), 20);
    EXPECT_TRUE(messageOf<EAssertionFailed>([] { SHA1Str(QByteArray(4096, 'a')); })
                    .startsWith(QStringLiteral("SHA1: Příliš dlouhý string!")));
}

TEST(CheckSaltedHash, AcceptsRefusesAndRejectsDamagedValues)
{
    // Salt 01020304, then SHA-1 of "abc" + salt (computed with Python's hashlib).
    const QString abc = QStringLiteral("01020304F6126B4514028299AF286108BC9816BB000D99F8");
    // The last argument is the salt length in bytes. Four bytes take 8 hex digits and the digest
    // 40, so a whole value has 48.
    EXPECT_TRUE(CheckSaltedHashSHA1(abc, QStringLiteral("abc"), 4));
    EXPECT_FALSE(CheckSaltedHashSHA1(abc, QStringLiteral("ABC"), 4));
    // The case of the hex digits does not matter, whereas the case of the password does.
    EXPECT_TRUE(CheckSaltedHashSHA1(abc.toLower(), QStringLiteral("abc"), 4));
    // The Windows-1250 bytes of the password are hashed, and salt bytes take any value.
    const QString czech = QStringLiteral("FE007F80FA83380ACB3696F3EA6C77251C7D6072E42E1519");
    EXPECT_TRUE(CheckSaltedHashSHA1(czech, QStringLiteral("Žluťoučký kůň"), 4));
    EXPECT_FALSE(CheckSaltedHashSHA1(czech, QStringLiteral("Zlutoucky kun"), 4));

    EXPECT_TRUE(CheckSaltedHashSHA1(QString(), QStringLiteral("anything"), 4));
    // These have 47, 49, 8 and 40 digits: one short, one over, the salt alone and the digest
    // alone. The length check refuses them all with the same message.
    for (const QString &damaged : {abc.left(47), abc + '0', abc.left(8), abc.mid(8)}) {
        EXPECT_EQ(messageOf<Exception>([&] { CheckSaltedHashSHA1(damaged, QStringLiteral("abc"), 4); }),
                  QStringLiteral("Poškozené heslo."))
            << damaged.size();
    }
    QString notHex = abc;
    // The length is right again, so the failure now comes from the hex conversion and has another
    // type. Position 10 lies in the digest, position 0 in the salt.
    notHex[10] = 'G';
    EXPECT_THROW(CheckSaltedHashSHA1(notHex, QStringLiteral("abc"), 4), EConvertError);
    notHex = abc;
    // Number parsers commonly take a leading plus as a sign, so it is tested apart from a wrong
    // letter.
    notHex[0] = '+';
    EXPECT_THROW(CheckSaltedHashSHA1(notHex, QStringLiteral("abc"), 4), EConvertError);
}

TEST(CheckSaltedHash, NewHashesAreAcceptedAndSalted)
{
    // The same password is hashed twice: the salts differ, so the two texts must differ while each
    // still checks.
    const QString a = MakeSaltedHashSHA1(QStringLiteral("Heslo čí"), 4);
    const QString b = MakeSaltedHashSHA1(QStringLiteral("Heslo čí"), 4);
    EXPECT_EQ(a.size(), 48);
    EXPECT_EQ(a, a.toUpper());
    EXPECT_NE(a, b);
    EXPECT_TRUE(CheckSaltedHashSHA1(a, QStringLiteral("Heslo čí"), 4));
    EXPECT_FALSE(CheckSaltedHashSHA1(a, QStringLiteral("Heslo ci"), 4));
}

TEST(EncryptStr, KnownAnswers)
{
    // From tests/support/rijndael_kat.py.
    struct Case {
        QString text, passphrase, cipher;
    };
    // The cipher is as long as the text, with no filling up to a block: 5 bytes become 8 Base64
    // characters. The 40-character case runs over more than two blocks of 16 bytes, so it also
    // covers how blocks are chained.
    const Case cases[] = {
        {QStringLiteral("abcde"), QStringLiteral("heslo"), QStringLiteral("rBDwbEU=")},
        {QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy"), QStringLiteral("Tajné heslo"),
         QStringLiteral("qZxQhL4lSKwQDXNKsk2Z0/DmhFB28IqxeQ+RR0OkUEVtOUGNP8k=")},
        {QString(40, 'x'), QString(), QStringLiteral("ddUxDyfj6EvU7+9og6RJPZUJiZJDB9FUUsFbkryLZqP7SJKz7S3pHg==")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncryptStr(c.text, c.passphrase), c.cipher) << c.text.toStdString();
        EXPECT_EQ(DecryptStr(c.cipher, c.passphrase), c.text) << c.text.toStdString();
    }
}

TEST(EncryptStr, RoundTripsAndLimits)
{
    EXPECT_EQ(EncryptStr(QString(), QStringLiteral("p")), QString());
    EXPECT_EQ(DecryptStr(QString(), QStringLiteral("p")), QString());

    QByteArray all(MaxCryptInput, Qt::Uninitialized);
    // Seven is odd, so each run of 256 entries holds every byte value once, zero included; text
    // cut at a zero byte would show up here.
    for (int i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i * 7 + 3);
    const QByteArray cipher = EncryptStrAnsi(all, "klíč");
    EXPECT_EQ(QByteArray::fromBase64(cipher).size(), all.size());
    EXPECT_EQ(DecryptStrAnsi(cipher, "klíč"), all);
    // A wrong passphrase shows only in the bytes that come back; the call does not throw.
    EXPECT_NE(DecryptStrAnsi(cipher, "klic"), all);

    // Five bytes fill one Base64 group of three and leave two, which makes 8 characters with a
    // single "=" at the end.
    const QString five = EncryptStr(QStringLiteral("Ahoj!"), QStringLiteral("x"));
    EXPECT_EQ(five.size(), 8);
    EXPECT_TRUE(five.endsWith('='));

    EXPECT_TRUE(messageOf<EAssertionFailed>([] { EncryptStr(QString(4096, 'a'), QStringLiteral("p")); })
                    .startsWith(QStringLiteral("Rijndael: Příliš dlouhý string!")));
    // The limit counts decoded bytes: the Base64 text accepted above is itself longer than
    // MaxCryptInput.
    EXPECT_THROW(DecryptStrAnsi(QByteArray(4096, 'a').toBase64(), "p"), EAssertionFailed);
}

TEST(CipherPassphrases, DefaultsAndConfiguredValues)
{
    EXPECT_EQ(CipherPassphrase(TCipherPassphrase::Profile).size(), 9);
    EXPECT_EQ(CipherPassphrase(TCipherPassphrase::UpdateRequest).size(), 10);
    {
        // The replacement services last until the end of this block; the check after it proves
        // that the default is back.
        ScopedServices<TCoreServices> services;
        services->cipherPassphrase = [](TCipherPassphrase kind) {
            // An empty answer means "not configured", so every kind but Profile falls back to its
            // default.
            return kind == TCipherPassphrase::Profile ? QStringLiteral("jiné heslo") : QString();
        };
        EXPECT_EQ(CipherPassphrase(TCipherPassphrase::Profile), QStringLiteral("jiné heslo"));
        EXPECT_EQ(CipherPassphrase(TCipherPassphrase::ProxyPassword),
                  DefaultCipherPassphrase(TCipherPassphrase::ProxyPassword));
    }
    EXPECT_EQ(CipherPassphrase(TCipherPassphrase::Profile), DefaultCipherPassphrase(TCipherPassphrase::Profile));
}
