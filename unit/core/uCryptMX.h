#pragma once
// Digests, salted password hashes and the string cipher. Stored values
// depend on these byte for byte: hashes in the users table, enciphered
// passwords in the storage profiles.
//
// Texts are taken as their Windows-1250 bytes (the stored ANSI form); a
// character the code page lacks becomes "?" before hashing or enciphering.
// Inputs longer than MaxCryptInput bytes (for deciphering: cipher bytes
// after Base64 decoding) raise EAssertionFailed.

#include <QByteArray>
#include <QString>

constexpr int MaxCryptInput = 4095;

enum class THashClass { SHA1, SHA256, MD5 };

// Name used in messages ("SHA1", ...).
QString HashClassName(THashClass HashClass);

// The binary digest of Data.
QByteArray HashStr(const QByteArray &Data, THashClass HashClass);
QByteArray SHA1Str(const QByteArray &Data);

// Stored salted hash: upper-case hex of the salt, then of HashStr(text bytes + salt).
// An empty Stored means "no password" and accepts any text. A Stored of the
// wrong length raises Exception("Poškozené heslo."); a non-hex digit pair raises
// EConvertError.
bool CheckSaltedHash(const QString &Stored, const QString &Text, THashClass HashClass, int SaltLen);
bool CheckSaltedHashSHA1(const QString &Stored, const QString &Text, int SaltLen);

// A new stored value for Text with a random salt of SaltLen bytes (each 0..254).
QString MakeSaltedHash(const QString &Text, THashClass HashClass, int SaltLen);
QString MakeSaltedHashSHA1(const QString &Text, int SaltLen);

// Rijndael (key = SHA-1 of the passphrase, 160 bits) in 8-bit cipher
// feedback; the result is Base64 of as many bytes as the text has.
QString EncryptStr(const QString &Text, const QString &Passphrase);
// The inverse. A wrong passphrase gives garbage, not an error.
QString DecryptStr(const QString &Text, const QString &Passphrase);

// The same on bytes: Base64 text out of and into EncryptStrAnsi/DecryptStrAnsi.
QByteArray EncryptStrAnsi(const QByteArray &Text, const QByteArray &Passphrase);
QByteArray DecryptStrAnsi(const QByteArray &Text, const QByteArray &Passphrase);
