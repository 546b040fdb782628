#pragma once
// The Rijndael block cipher with a 128-bit block and any key of 128 to 256
// bits in steps of 32 (AES is the 128/192/256 subset). The string cipher
// needs a 160-bit key, which AES libraries refuse. Encryption only: the
// cipher-feedback mode never runs the block cipher backwards.

#include <array>
#include <cstddef>
#include <cstdint>

class Rijndael {
public:
    static constexpr int BlockSize = 16;
    using Block = std::array<std::uint8_t, BlockSize>;

    // keyBytes must be 16, 20, 24, 28 or 32.
    Rijndael(const std::uint8_t *key, std::size_t keyBytes);
    ~Rijndael();
    Rijndael(const Rijndael &) = delete;
    Rijndael &operator=(const Rijndael &) = delete;

    int rounds() const { return m_rounds; }
    Block encryptBlock(const Block &in) const;

private:
    int m_rounds = 0;
    // Round keys, four bytes per word, (rounds + 1) * 4 words.
    std::array<std::array<std::uint8_t, 4>, 60> m_w{};
};
