/*
 * Converts text to and from a one-byte code page through two lookup tables, and keeps such text in
 * length-prefixed fields. The tables are built on the first conversion and only read afterwards;
 * the static local makes threads wait for that one build. If iconv lacks the code page the
 * conversion throws, and the next call tries the build again.
 */
#include "cp1252.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cerrno>
#include <mutex>
#include <stdexcept>

namespace fiscal::text {
namespace {

// Built once through iconv: the Unicode value of each byte, and the reverse
// map. iconv rejects the five undefined bytes; they map to themselves.
struct Tables {
    std::array<char16_t, 256> toUnicode{};
    std::array<unsigned char, 0x10000> fromUnicode{};  // 0 = not representable (except U+0000)

    Tables()
    {
        iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: WINDOWS-1252 indisponível");
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char out[4] = {};
            char* ip = &in;
            char* op = out;
            size_t il = 1, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const size_t r = iconv(cd, &ip, &il, &op, &ol);
            char16_t u = static_cast<char16_t>(b);
            // The byte's own number stands unless iconv wrote exactly one UTF-16 unit, leaving 2
            // of the 4 output bytes: 0x80 gives AC 20, low byte first, so U+20AC.
            if (r != static_cast<size_t>(-1) && ol == 2)
                u = static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
            toUnicode[b] = u;
            fromUnicode[u] = static_cast<unsigned char>(b);
        }
        iconv_close(cd);
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

QByteArray toCp1252(const QString& text)
{
    const Tables& t = tables();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // one character outside the BMP, one '?'
            out += '?';
            continue;
        }
        const unsigned char b = t.fromUnicode[u];
        // Zero marks a missing entry but is also the byte of U+0000, so u tells them apart. A lone
        // surrogate has no entry and becomes '?' too.
        out += (b != 0 || u == 0) ? static_cast<char>(b) : '?';
    }
    return out;
}

QString fromCp1252(const QByteArray& bytes)
{
    const Tables& t = tables();
    QString out;
    out.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes[i])]);
    return out;
}

void setShortText(unsigned char* field, int width, const QString& text)
{
    // One character is one byte here, so the cut cannot split one. width must be at most 255 to
    // fit the length byte; "ABC" with width 5 is stored as 3, A, B, C, 0, 0.
    const QByteArray bytes = toCp1252(text).left(width);
    std::memset(field, 0, std::size_t(width) + 1);
    field[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(field + 1, bytes.constData(), std::size_t(bytes.size()));
}

QString shortText(const unsigned char* field, int width)
{
    // A length byte of 200 in a field of width 10 is read as 10.
    const int length = std::min<int>(field[0], width);
    return fromCp1252(QByteArray(reinterpret_cast<const char*>(field + 1), length));
}

}  // namespace fiscal::text
