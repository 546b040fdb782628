#include "Rijndael.h"

#include "Exception.h"

#include <openssl/crypto.h>

namespace {

constexpr std::uint8_t xtime(std::uint8_t a)
{
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
}

// The S-box from its definition: multiplicative inverse in GF(2^8), then the
// affine map. The inverses come from powers of the generator 3 (a^-1 =
// 3^(255 - log a)), a few thousand steps, so every compiler's constant
// evaluation limit is far away.
constexpr std::array<std::uint8_t, 256> makeSBox()
{
    std::array<std::uint8_t, 255> power{};
    std::array<int, 256> log{};
    std::uint8_t x = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = x;
        log[x] = i;
        x = static_cast<std::uint8_t>(x ^ xtime(x)); // x * 3
    }
    std::array<std::uint8_t, 256> inv{};
    for (int a = 1; a < 256; ++a) inv[a] = power[(255 - log[a]) % 255];
    std::array<std::uint8_t, 256> s{};
    for (int a = 0; a < 256; ++a) {
        const unsigned x = inv[a];
        unsigned y = x;
        for (int k = 1; k < 5; ++k) y ^= ((x << k) | (x >> (8 - k))) & 0xFF;
        s[a] = static_cast<std::uint8_t>(y ^ 0x63);
    }
    return s;
}

constexpr auto kSBox = makeSBox();
static_assert(kSBox[0x00] == 0x63 && kSBox[0x01] == 0x7C && kSBox[0x53] == 0xED && kSBox[0xFF] == 0x16);

} // namespace

Rijndael::Rijndael(const std::uint8_t *key, std::size_t keyBytes)
{
    MX_ASSERT(keyBytes >= 16 && keyBytes <= 32 && keyBytes % 4 == 0);
    const int nk = static_cast<int>(keyBytes / 4);
    m_rounds = (nk > 4 ? nk : 4) + 6;
    const int words = 4 * (m_rounds + 1);
    for (int i = 0; i < nk; ++i)
        for (int j = 0; j < 4; ++j) m_w[i][j] = key[4 * i + j];
    std::uint8_t rcon = 1;
    for (int i = nk; i < words; ++i) {
        std::array<std::uint8_t, 4> t = m_w[i - 1];
        if (i % nk == 0) {
            t = {static_cast<std::uint8_t>(kSBox[t[1]] ^ rcon), kSBox[t[2]], kSBox[t[3]], kSBox[t[0]]};
            rcon = xtime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            for (auto &b : t) b = kSBox[b];
        }
        for (int j = 0; j < 4; ++j) m_w[i][j] = m_w[i - nk][j] ^ t[j];
    }
}

Rijndael::~Rijndael()
{
    OPENSSL_cleanse(m_w.data(), sizeof m_w);
}

Rijndael::Block Rijndael::encryptBlock(const Block &in) const
{
    // State as in the block's byte order: column c is bytes 4c..4c+3.
    Block s = in;
    auto addRoundKey = [&](int r) {
        for (int c = 0; c < 4; ++c)
            for (int j = 0; j < 4; ++j) s[4 * c + j] ^= m_w[4 * r + c][j];
    };
    addRoundKey(0);
    for (int r = 1; r <= m_rounds; ++r) {
        Block t;
        // SubBytes and ShiftRows together: row j of column c comes from column c + j.
        for (int c = 0; c < 4; ++c)
            for (int j = 0; j < 4; ++j) t[4 * c + j] = kSBox[s[4 * ((c + j) % 4) + j]];
        if (r != m_rounds) {
            for (int c = 0; c < 4; ++c) {
                const std::uint8_t a0 = t[4 * c], a1 = t[4 * c + 1], a2 = t[4 * c + 2], a3 = t[4 * c + 3];
                const std::uint8_t all = a0 ^ a1 ^ a2 ^ a3;
                s[4 * c] = a0 ^ all ^ xtime(a0 ^ a1);
                s[4 * c + 1] = a1 ^ all ^ xtime(a1 ^ a2);
                s[4 * c + 2] = a2 ^ all ^ xtime(a2 ^ a3);
                s[4 * c + 3] = a3 ^ all ^ xtime(a3 ^ a0);
            }
        } else {
            s = t;
        }
        addRoundKey(r);
    }
    return s;
}
