#pragma once
// Secrets that must be read back (the database password of the settings
// file, certificate and proxy passwords): AES-256-GCM with a key kept in a
// file readable only by its owner, beside the settings. The stored text is
//
//     aes256gcm$<base64 of nonce (12 bytes), ciphertext, tag (16 bytes)>
//
// so a changed or truncated text, or a text made with another key, fails to
// open instead of giving a wrong secret.

#include "ssl/ssl_error.h"

#include <QString>

namespace fiscal::ssl {

inline constexpr int kSecretKeyBytes = 32;

// The key file of an installation: "fiscal.key" in the settings folder.
QString secretKeyPath(const QString& settingsFolder);

// Encrypts the secret (UTF-8) with the key in keyFile. When the file does
// not exist yet it is created with a new random key, mode 0600 (two
// processes creating it at once end up with the same key). Throws Error
// when the key cannot be read or created.
QString encryptSecret(const QString& secret, const QString& keyFile);

// Opens a text made by encryptSecret with the same key file. Throws Error
// when the key file is missing or unreadable, the text is not one of ours,
// or it does not open with this key. The key is never created here.
QString decryptSecret(const QString& encrypted, const QString& keyFile);

// True when the text begins as encryptSecret's texts do (it may still fail
// to open, damaged or made with another key). Lets a reader tell an
// encrypted setting from one written by hand in the clear: a damaged one is
// still encrypted, and must be refused rather than used as text.
bool isEncryptedSecret(const QString& text);

// Length of the stored text for a secret of that many UTF-8 bytes; column
// and field widths are sized with it.
int encryptedSecretLength(int secretBytes);

}  // namespace fiscal::ssl
