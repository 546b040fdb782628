#!/usr/bin/env python3
"""Known answers for the string cipher tests, computed independently of the C++ code.

Rijndael with a 128-bit block and any key of 4..8 words, written from the
algorithm's definition (S-box derived from the field inverse, not copied);
checked against the FIPS-197 appendix C vectors before printing anything.
The string cipher: key = SHA-1 of the passphrase's Windows-1250 bytes,
register = E(zero block), 8-bit cipher feedback, Base64.

Usage: python3 rijndael_kat.py
"""
import base64
import hashlib


def xtime(a):
    a <<= 1
    return (a ^ 0x11B) & 0xFF if a & 0x100 else a


def gmul(a, b):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a = xtime(a)
        b >>= 1
    return r


def make_sbox():
    inv = [0] * 256
    for a in range(1, 256):
        for b in range(1, 256):
            if gmul(a, b) == 1:
                inv[a] = b
                break
    sbox = []
    for a in range(256):
        x = inv[a]
        y = x
        for k in range(1, 5):
            y ^= ((x << k) | (x >> (8 - k))) & 0xFF
        sbox.append(y ^ 0x63)
    return sbox


SBOX = make_sbox()


def expand_key(key):
    nk = len(key) // 4
    assert len(key) % 4 == 0 and 4 <= nk <= 8
    nr = max(nk, 4) + 6
    w = [list(key[4 * i:4 * i + 4]) for i in range(nk)]
    rcon = 1
    for i in range(nk, 4 * (nr + 1)):
        t = list(w[i - 1])
        if i % nk == 0:
            t = [SBOX[b] for b in t[1:] + t[:1]]
            t[0] ^= rcon
            rcon = xtime(rcon)
        elif nk > 6 and i % nk == 4:
            t = [SBOX[b] for b in t]
        w.append([a ^ b for a, b in zip(w[i - nk], t)])
    return w, nr


def encrypt_block(key, block):
    w, nr = expand_key(key)
    s = [list(block[4 * c:4 * c + 4]) for c in range(4)]  # s[column][row]

    def add_round_key(r):
        for c in range(4):
            for j in range(4):
                s[c][j] ^= w[4 * r + c][j]

    add_round_key(0)
    for r in range(1, nr + 1):
        for c in range(4):
            s[c] = [SBOX[b] for b in s[c]]
        s[:] = [[s[(c + j) % 4][j] for j in range(4)] for c in range(4)]
        if r != nr:
            for c in range(4):
                a = s[c]
                s[c] = [gmul(a[0], 2) ^ gmul(a[1], 3) ^ a[2] ^ a[3],
                        a[0] ^ gmul(a[1], 2) ^ gmul(a[2], 3) ^ a[3],
                        a[0] ^ a[1] ^ gmul(a[2], 2) ^ gmul(a[3], 3),
                        gmul(a[0], 3) ^ a[1] ^ a[2] ^ gmul(a[3], 2)]
        add_round_key(r)
    return bytes(b for col in s for b in col)


def encrypt_str(text, passphrase):
    key = hashlib.sha1(passphrase.encode("cp1250")).digest()
    reg = encrypt_block(key, bytes(16))
    out = bytearray()
    for p in text.encode("cp1250"):
        c = p ^ encrypt_block(key, reg)[0]
        out.append(c)
        reg = reg[1:] + bytes([c])
    return base64.b64encode(bytes(out)).decode("ascii")


def check_fips197():
    pt = bytes.fromhex("00112233445566778899aabbccddeeff")
    cases = [
        ("000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"),
        ("000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"),
        ("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"),
    ]
    for key, ct in cases:
        assert encrypt_block(bytes.fromhex(key), pt).hex() == ct, key
    assert encrypt_block(bytes.fromhex("2b7e151628aed2a6abf7158809cf4f3c"),
                         bytes.fromhex("3243f6a8885a308d313198a2e0370734")).hex() \
        == "3925841d02dc09fbdc118597196a0b32"


if __name__ == "__main__":
    check_fips197()
    key160 = bytes.fromhex("000102030405060708090a0b0c0d0e0f10111213")
    print("160-bit block:", encrypt_block(key160, bytes.fromhex("00112233445566778899aabbccddeeff")).hex())
    for text, passphrase in [("abcde", "heslo"),
                             ("Příliš žluťoučký kůň úpěl ďábelské ódy", "Tajné heslo"),
                             ("x" * 40, "")]:
        print(repr(text), repr(passphrase), encrypt_str(text, passphrase))
