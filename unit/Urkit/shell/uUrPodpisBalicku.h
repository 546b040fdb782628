#pragma once
// The check that a downloaded update package comes from the maker: a
// detached signature of the file, verified with the maker's public key.

#include <QByteArray>
#include <QString>

// Verifies the detached signature of the file with the public key (PEM).
// Ed25519 and Ed448 keys sign the file's bytes, RSA and EC keys its SHA-256
// digest. False, with the reason in `duvod`, when the file, the signature or
// the key fails.
bool OveritPodpisSouboru(const QString &fileName, const QByteArray &podpis, const QByteArray &verejnyKlicPem,
                         QString *duvod = nullptr);

// The SHA-256 digest of the file in lower-case hexadecimal; empty when it cannot be read.
QString Sha256Souboru(const QString &fileName);
