#pragma once
// Windows-1252, the code page of every file that a peer reads (declaration,
// SPED and exchange files), unless a layout says otherwise.

#include <QByteArray>
#include <QString>

namespace fiscal::text {

// A character that Windows-1252 cannot hold becomes '?'.
QByteArray toCp1252(const QString& text);
// Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D, undefined in the code page, are
// taken as the C1 control characters of the same number, so that every
// byte survives a round trip.
QString fromCp1252(const QByteArray& bytes);

}  // namespace fiscal::text
