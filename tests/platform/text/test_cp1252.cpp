/*
 * Tests conversion between Windows-1252 bytes and QString in both directions. One test sends all
 * 256 byte values through and back, another pins single characters, and the last covers text that
 * the code page cannot hold.
 */
#include "text/cp1252.h"

#include <gtest/gtest.h>

#include <QSet>

using fiscal::text::fromCp1252;
using fiscal::text::toCp1252;

namespace {

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += char(b);
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    // If two bytes decoded to the same character the set would be smaller than 256, and one of
    // them could not find its way back.
    QSet<char16_t> distinct;
    for (QChar c : text) distinct.insert(c.unicode());
    EXPECT_EQ(distinct.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
}

TEST(Cp1252, KnownCharacters)
{
    struct Case {
        unsigned char byte;
        char16_t unicode;
    };
    // 0x81 and 0x9D have no printable character in the code page. They decode to the control
    // character of the same number, which is what lets them survive the round trip.
    const Case cases[] = {
        {0x00, 0x0000}, {0x41, u'A'},    {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160},
        {0x93, 0x201C}, {0x97, 0x2014},  {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xC7, u'Ç'},
        {0xE3, u'ã'},   {0xE7, u'ç'},    {0xFF, u'ÿ'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        // Built with an explicit length, so that byte 0x00 counts as one byte of data and not as
        // the end of a string.
        EXPECT_EQ(fromCp1252(QByteArray(1, char(c.byte))), QString(QChar(c.unicode)));
        EXPECT_EQ(toCp1252(QString(QChar(c.unicode))), QByteArray(1, char(c.byte)));
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // The literal after \xF3 is split because a hex escape would otherwise take in the following d
    // as another digit. A lone surrogate, half of a pair, also becomes a single mark.
    const Case cases[] = {
        {QStringLiteral("ação €"), QByteArray("a\xE7\xE3o \x80")},
        {QStringLiteral("Łódź"), QByteArray("?\xF3" "d?")},
        {QStringLiteral("Ω≥1"), QByteArray("??1")},
        {QStringLiteral("a😀b"), QByteArray("a?b")},  // one character, one mark
        {QString(QChar(0x0080)), QByteArray("?")},    // C1 control without a byte of its own
        {QString(QChar(0xD800)) + u'x', QByteArray("?x")},
        {QStringLiteral("“Opção” – 10%"), QByteArray("\x93Op\xE7\xE3o\x94 \x96 10%")},
        {QString(), QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(toCp1252(c.text), c.bytes);
    }
}

}  // namespace
