#pragma once
// Stored user passwords: salted PBKDF2-HMAC-SHA256. The stored text carries
// everything a later check needs, so the iteration count can grow without
// invalidating older hashes:
//
//     pbkdf2-sha256$<iterations>$<salt, base64>$<digest, base64>
//
// A password is never stored, logged or compared in the clear.

#include "ssl/ssl_error.h"

#include <QString>

namespace fiscal::ssl {

inline constexpr int kPasswordIterations = 600000;
inline constexpr int kPasswordSaltBytes = 16;
inline constexpr int kPasswordDigestBytes = 32;
// Stored texts asking for more work than this are not hashes of ours (and
// would let a tampered row stall every login).
inline constexpr int kPasswordMaxIterations = 10000000;

// The login dialog hands over at most this many bytes of UTF-8 (an accented
// letter takes two): a longer password could be stored but never typed in
// full, and its user could never log in. Every place that sets a password,
// the installation's first supervisor's included, refuses one that does
// not fit.
inline constexpr int kLoginPasswordMaxBytes = 10;
inline bool passwordFitsLogin(const QString& password)
{
    return password.toUtf8().size() <= kLoginPasswordMaxBytes;
}

// A new stored text for the password (UTF-8), with a fresh random salt.
// Throws Error when the random source or the hash fails, or when iterations
// is outside 1..kPasswordMaxIterations.
QString hashPassword(const QString& password, int iterations = kPasswordIterations);

// True when the stored text is one of our hashes and the password matches
// it. The digests are compared in constant time. Anything that is not a
// well-formed hash (empty, a password kept in the clear by an old
// installation, a damaged text) never matches.
bool verifyPassword(const QString& password, const QString& stored);

// True when the text is a well-formed hash of ours.
bool isPasswordHash(const QString& stored);

// True when a well-formed hash was made with fewer iterations than
// kPasswordIterations, so that a login that verified the password should
// store a new hash.
bool passwordNeedsRehash(const QString& stored);

}  // namespace fiscal::ssl
