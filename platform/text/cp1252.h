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

// A short text of a fixed record: a length byte followed by up to width
// Windows-1252 characters (field holds width + 1 bytes). The text is cut to
// the width; the bytes behind the length are zeroed.
void setShortText(unsigned char* field, int width, const QString& text);
// The text the length byte gives (never more than the width).
QString shortText(const unsigned char* field, int width);

}  // namespace fiscal::text
