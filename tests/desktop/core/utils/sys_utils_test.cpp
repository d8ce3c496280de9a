/*
 * Pins down the results of the helpers for text fields, rounding, database paths, dates and child
 * processes, mostly with tables of input and expected output. The field helpers count characters,
 * not UTF-16 units, which keeps a fixed-width record at its length once it is converted to
 * Windows-1252. Many rows sit on an edge, such as an empty text, a width reached exactly or an
 * amount at the end of the range. The tests hand nothing to each other, but the money texts expect
 * the program's separators at their usual values. The process test starts /bin/sh and /bin/sleep,
 * so it needs a Unix-like system.
 */
#include "utils/sys_utils.h"

#include "text/cp1252.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>
#include <vector>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// Amounts are written as text so that 2.675 is exactly that and not the nearest binary fraction.
// The text must parse, as the result is dereferenced directly.
Currency money(const char* text) { return *Currency::parse(QString::fromUtf8(text)); }

// A character beyond the Basic Multilingual Plane is two UTF-16 units but one
// character, and one "?" in the file.
TEST(FieldFormatting, CharactersBeyondTheBasicPlaneCountOnce)
{
    // Four bytes in UTF-8 and a surrogate pair in a QString, so size() reports 2 for this one
    // character.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const QString han = QString::fromUtf8("\xF0\xA0\x80\x8B");    // U+2000B, a rare CJK character
    // The fields are named after the function: left is the result of PadLeft, which puts the
    // filler on the left.
    struct Case {
        QString text;
        int width;
        QString left, right, centre, zeros;
    };
    // The pads cut a text that is too long, while ZeroPadText leaves it whole. In the third row a
    // cut after two UTF-16 units would keep "A" and half of the surrogate pair; counted in
    // characters it keeps both. At width 1 PadCenter gives the filler alone, where the other two
    // pads keep the first character.
    const Case cases[] = {
        {smile, 3, "**" + smile, smile + "**", "*" + smile + "*", "00" + smile},
        {"A" + smile + "B", 3, "A" + smile + "B", "A" + smile + "B", "A" + smile + "B", "A" + smile + "B"},
        {"A" + smile + "BC", 2, "A" + smile, "A" + smile, "A" + smile, "A" + smile + "BC"},
        {smile + han, 1, smile, smile, "*", smile + han},
        {han + "x", 4, "**" + han + "x", han + "x**", "*" + han + "x*", "00" + han + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PadLeft(c.text, u'*', c.width), c.left);
        EXPECT_EQ(PadRight(c.text, u'*', c.width), c.right);
        EXPECT_EQ(PadCenter(c.text, u'*', c.width), c.centre);
        EXPECT_EQ(ZeroPadText(c.text, c.width), c.zeros);
    }
    EXPECT_EQ(PadRight(smile, u' ', 3), smile + "  ");

    // A name of the person padded to its 10 characters stays 10 bytes long
    // in the Windows-1252 record.
    const QString record = PadRight(QStringLiteral("Jos") + smile + QStringLiteral(" Silva"), u' ', 10) + u'|' +
                           PadLeft(han + QStringLiteral("Li"), u' ', 5) + u'|';
    const QByteArray bytes = fiscal::text::toCp1252(record);
    // The name already has 10 characters and gets no blank, the second field is two blanks and
    // three characters, and there are two bars: 10 + 1 + 5 + 1 = 17. Counted in UTF-16 units the
    // name would be 11 long and lose its last letter.
    EXPECT_EQ(bytes.size(), 17);
    EXPECT_EQ(bytes, QByteArray("Jos? Silva|  ?Li|"));

    struct Wrap {
        QString text;
        int width;
        QString first, rest;
    };
    // The third row tells the two ways of counting apart. Its blank is the third character, inside
    // the width of 4, so it is dropped; in UTF-16 units it would be the fourth and stay with the
    // first part.
    const Wrap wraps[] = {
        {smile + smile + " AB", 3, smile + smile + " ", "AB"},
        {"A" + smile + "B CD", 4, "A" + smile + "B ", "CD"},
        {smile + "A BCD", 4, smile + "A", "BCD"},
        {smile + smile + smile + smile, 3, smile + smile + smile, smile},
        {smile + smile, 2, smile + smile, " "},
    };
    for (const Wrap& w : wraps) {
        SCOPED_TRACE(w.text.toStdString());
        const WrapParts p = WrapSplit(w.text, w.width);
        EXPECT_EQ(p.first, w.first);
        EXPECT_EQ(p.rest, w.rest);
    }
}

TEST(FieldFormatting, ZeroPadding)
{
    EXPECT_EQ(ZeroPadNumber(5, 4), u"0005");
    EXPECT_EQ(ZeroPadNumber(-5, 4), u"00-5");  // the zeros go before the sign
    EXPECT_EQ(ZeroPadNumber(12345, 3), u"12345");  // never cut
    EXPECT_EQ(ZeroPadNumber(0, 0), u"0");
    // The value does not fit in 32 bits, so the number has to be taken as 64 bits wide.
    EXPECT_EQ(ZeroPadNumber(9000000000LL, 12), u"009000000000");
    // 255 is the widest field accepted; one more throws, as the check for 256 shows.
    EXPECT_EQ(ZeroPadNumber(1, 255).size(), 255);
    EXPECT_EQ(ZeroPadNumber(-1, 255).right(3), u"0-1");
    // A width the field cannot hold is an error, never a lost digit.
    EXPECT_THROW(ZeroPadNumber(1, 256), std::invalid_argument);
    EXPECT_THROW(ZeroPadNumber(1, 300), std::invalid_argument);
    EXPECT_EQ(ZeroPadText(QStringLiteral("12A"), 5), u"0012A");
    EXPECT_EQ(ZeroPadText(QStringLiteral("123456"), 5), u"123456");
    EXPECT_EQ(RepeatString(QStringLiteral("ab"), 3), u"ababab");
    EXPECT_EQ(RepeatString(QStringLiteral("ab"), 0), u"");
    // A negative count behaves like zero and gives an empty text.
    EXPECT_EQ(ReplicateString(QStringLiteral("x"), -2), u"");
    EXPECT_EQ(Spaces(3), u"   ");
    // The number is how many blanks to add, not the final width: "A" with 2 becomes three
    // characters long.
    EXPECT_EQ(AppendBlanks(2, QStringLiteral("A")), u"A  ");
}

TEST(FieldFormatting, MoneyOrBlankUsesTheProgramSeparators)
{
    EXPECT_EQ(MoneyOrBlank(money("1234567.891"), QStringLiteral(",0.00")), u"1.234.567,89");
    // Zero gives one blank, not an empty text. The test is made on the exact amount before
    // rounding, which is why 0.0001 below still prints as "0,00".
    EXPECT_EQ(MoneyOrBlank(Currency(), QStringLiteral(",0.00")), u" ");
    EXPECT_EQ(MoneyOrBlank(money("0.0001"), QStringLiteral(",0.00")), u"0,00");  // not zero
    EXPECT_EQ(MoneyOrBlank(money("-12.5"), QStringLiteral("0.00")), u"-12,50");
}

TEST(FieldFormatting, RemoveAccentsOverCharacters)
{
    EXPECT_EQ(RemoveAccents(QStringLiteral("Ação Índio")), u"Acao Indio");
    // Each accented letter becomes one plain letter, so the length of a field does not change.
    EXPECT_EQ(RemoveAccents(QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")),
              u"aaeouaoaeioucuAAEOUAOAEIOUCU");
    EXPECT_EQ(RemoveAccents(QStringLiteral("è ñ ì Ñ")), QStringLiteral("è ñ ì Ñ"));  // not in the table
    EXPECT_EQ(RemoveAccents(QStringLiteral("março/2025")), u"marco/2025");
}

TEST(FieldFormatting, WrapSplit)
{
    // The split looks for the last blank within the width and drops it, unless it stands exactly
    // at the width. For "AB CD EF GH" and 8 the window is "AB CD EF", its last blank is the sixth
    // character, and the parts are "AB CD" and "EF GH"; the blank just past the window is not
    // considered.
    struct Case { const char* text; int width; const char* first; const char* rest; } cases[] = {
        {"ABC DEF", 5, "ABC", "DEF"},
        {"ABCD EF", 5, "ABCD ", "EF"},     // the blank at the width stays with the first part
        {"ABCDEFG", 5, "ABCDE", "FG"},     // no blank: cut hard
        {"ABC", 5, "ABC", " "},            // fits: the rest is one blank
        {"ABCDE", 5, "ABCDE", " "},
        {"AB CD EF GH", 8, "AB CD", "EF GH"},
        {" ABCDEFG", 5, "", "ABCDEFG"},    // the only blank is the first character
        {"ÁÉÍ ÓÚ", 4, "ÁÉÍ ", "ÓÚ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const WrapParts p = WrapSplit(QString::fromUtf8(c.text), c.width);
        EXPECT_EQ(p.first, QString::fromUtf8(c.first));
        EXPECT_EQ(p.rest, QString::fromUtf8(c.rest));
    }
}

TEST(FieldFormatting, Digits)
{
    EXPECT_EQ(OnlyDigits(QStringLiteral("12.345.678/0001-95")), u"12345678000195");
    // The last character is an Arabic-Indic digit, which Unicode also classes as a decimal digit,
    // so a test such as QChar::isDigit would let it through.
    EXPECT_EQ(ExtractDigits(QStringLiteral("a1b2٣")), u"12");  // only 0 to 9
    // An empty text counts as all digits, so a caller that needs a number has to check for
    // emptiness as well.
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0123")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12 3")));
}

TEST(RoundDecimals, HalvesAwayFromZeroOnExactValues)
{
    // As binary doubles, 1.005 and 2.675 lie just below the half and would round down to 1.00 and
    // 2.67; the decimal amounts give 1.01 and 2.68. In the last row the carry runs through all the
    // digits, 9.9995 to 10.
    struct Case { int d; const char* value; const char* result; } cases[] = {
        {2, "0.125", "0.13"}, {2, "-0.125", "-0.13"}, {2, "1.125", "1.13"}, {0, "-2.5", "-3"},
        {0, "2.5", "3"},      {2, "1.005", "1.01"},   {2, "2.675", "2.68"}, {2, "0.1249", "0.12"},
        {1, "0.05", "0.1"},   {2, "-0.0049", "0"},    {4, "1.2345", "1.2345"}, {3, "9.9995", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundDecimals(c.d, money(c.value)), money(c.result));
    }
    // The maximum rounded up does not fit: an error, never the minimum.
    EXPECT_THROW(RoundDecimals(0, money("922337203685477.5807")), CurrencyRangeError);
    // At three decimals .5808 becomes .5810, which is past the minimum. At two decimals the
    // maximum's .5807 becomes .5800, which is still in range.
    EXPECT_THROW(RoundDecimals(3, money("-922337203685477.5808")), CurrencyRangeError);
    EXPECT_EQ(RoundDecimals(2, money("922337203685477.5807")), money("922337203685477.58"));
}

TEST(DatabasePaths, SplitDatabasePath)
{
    // A single letter before the first colon is a drive, so "C:" does not name a server, while
    // "srv:C:" splits at its first colon only. Whatever stands before that colon is kept whole, as
    // in "srv/3051". An address followed by a slash or backslash needs no colon, and the file
    // keeps that separator.
    struct Case { const char* path; const char* server; const char* file; } cases[] = {
        {"C:\\dados\\db.fdb", "localhost", "C:\\dados\\db.fdb"},
        {"srv:C:\\dados\\db.fdb", "srv", "C:\\dados\\db.fdb"},
        {"srv:/var/fiscal/db.fdb", "srv", "/var/fiscal/db.fdb"},
        {"srv/3051:/var/fiscal/db.fdb", "srv/3051", "/var/fiscal/db.fdb"},
        {"192.168.0.10\\dados\\db.fdb", "192.168.0.10", "\\dados\\db.fdb"},
        {"192.168.0.10/dados/db.fdb", "192.168.0.10", "/dados/db.fdb"},
        // Local files without a colon stay local instead of becoming a
        // "server" made of the path up to its first dot.
        {"/var/fiscal/db.fdb", "localhost", "/var/fiscal/db.fdb"},
        {"db.fdb", "localhost", "db.fdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ServerAndFile r = SplitDatabasePath(QString::fromUtf8(c.path));
        EXPECT_EQ(r.server, QString::fromUtf8(c.server));
        EXPECT_EQ(r.file, QString::fromUtf8(c.file));
    }
}

TEST(DatabasePaths, LeadingAddressAndHostPath)
{
    EXPECT_EQ(LeadingIPAddress(QStringLiteral("192.168.0.10\\dados\\db.fdb")), u"192.168.0.10");
    EXPECT_EQ(LeadingIPAddress(QStringLiteral("10.1.2.3\\x.gdb")), u"10.1.2.3");
    // A text without an address at its start gives an empty string.
    EXPECT_EQ(LeadingIPAddress(QStringLiteral("semponto")), u"");

    // The server is localhost whenever none is given, even for an empty text, whose file stays
    // empty.
    struct Case { const char* text; const char* host; const char* path; } cases[] = {
        {"C:\\Dados\\FISCAL.GDB", "localhost", "C:\\Dados\\FISCAL.GDB"},
        {"srv:C:\\Dados\\FISCAL.GDB", "srv", "C:\\Dados\\FISCAL.GDB"},
        {"FISCAL.GDB", "localhost", "FISCAL.GDB"},
        {"", "localhost", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ServerAndFile r = SplitHostPath(QString::fromUtf8(c.text));
        EXPECT_EQ(r.server, QString::fromUtf8(c.host));
        EXPECT_EQ(r.file, QString::fromUtf8(c.path));
    }
}

TEST(TextUtilities, SearchReplaceAndSplit)
{
    // The part to look for comes first and the text second. ContainsText ignores case and
    // ContainsStr does not.
    EXPECT_TRUE(ContainsText(QStringLiteral("fiscal"), QStringLiteral("Livro FISCAL")));
    EXPECT_FALSE(ContainsStr(QStringLiteral("fiscal"), QStringLiteral("Livro FISCAL")));
    EXPECT_FALSE(ContainsText(QString(), QStringLiteral("abc")));  // an empty part is never found
    EXPECT_FALSE(ContainsStr(QString(), QStringLiteral("abc")));

    // Replacing until none is left collapses whole runs.
    EXPECT_EQ(ReplaceAll(QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("a     b  c")), u"a b c");
    // Each replacement can form a new match: "abbbc" becomes "abbc", then "abc", then "ac". A
    // single pass would stop at "abbc".
    EXPECT_EQ(ReplaceAll(QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("abbbc")), u"ac");
    // A new text holding the old one is replaced once instead of forever.
    EXPECT_EQ(ReplaceAll(QStringLiteral("a"), QStringLiteral("aa"), QStringLiteral("xa")), u"xaa");
    // An empty old text leaves the input as it is.
    EXPECT_EQ(ReplaceAll(QString(), QStringLiteral("x"), QStringLiteral("abc")), u"abc");

    // The list has one item more than there are separators, so an empty text gives one empty item
    // and a final separator gives an empty last one.
    EXPECT_EQ(SplitByChar(QString(), u';'), QStringList{QString()});
    EXPECT_EQ(SplitByChar(QStringLiteral("a;;b;"), u';'), (QStringList{"a", "", "b", ""}));

    const QStringList list{QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("s")};
    // Case counts: the "S" at index 0 is passed over and the "s" at 2 is found.
    EXPECT_EQ(IndexOfStr(QStringLiteral("s"), list), 2);
    EXPECT_EQ(IndexOfStr(QStringLiteral("x"), list), -1);
    EXPECT_TRUE(StrInArray(QStringLiteral("N"), list));
    EXPECT_FALSE(StrInArray(QStringLiteral("n"), list));

    EXPECT_TRUE(IsBlank(QStringLiteral(" \t ")));
    EXPECT_FALSE(IsBlank(QStringLiteral(" x ")));
    // Either case of the letter is accepted, but a blank after it is not trimmed away.
    EXPECT_TRUE(IsFlagS(QStringLiteral("s")));
    EXPECT_FALSE(IsFlagS(QStringLiteral("S ")));
    EXPECT_EQ(BoolToSN(true), u"S");
    EXPECT_EQ(BoolToSN(false), u"N");
}

TEST(Dates, PeriodDaysAndComparisons)
{
    EXPECT_EQ(FirstDayOfPeriod(2024, 2), QDate(2024, 2, 1));
    EXPECT_EQ(LastDayOfPeriod(2024, 2), QDate(2024, 2, 29));
    EXPECT_EQ(LastDayOfPeriod(2023, 2), QDate(2023, 2, 28));
    // December is worth its own check because the following month belongs to another year.
    EXPECT_EQ(LastDayOfPeriod(2025, 12), QDate(2025, 12, 31));
    EXPECT_EQ(LastDayOfMonth(QDate(2025, 4, 10)), QDate(2025, 4, 30));

    const QDateTime t(QDate(2025, 3, 1), QTime(10, 20, 30, 100));
    // Only the milliseconds differ, .100 against .999, and they are ignored without rounding to
    // the next second.
    EXPECT_TRUE(SameDateTimeToSecond(t, QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30, 999))));
    EXPECT_FALSE(SameDateTimeToSecond(t, QDateTime(QDate(2025, 3, 1), QTime(10, 20, 31, 100))));
    EXPECT_FALSE(SameDateTimeToSecond(t, QDateTime(QDate(2025, 3, 2), QTime(10, 20, 30, 100))));

    // The check and the conversion read the same way.
    const int century = QDate::currentDate().year() / 100 * 100;
    // A leading blank reads as a zero, so " 5032024" is 5 March 2024. A year of two digits falls
    // in the current century, which is computed from today's date so that the row does not go
    // stale. Year 0 is refused because QDate has none.
    struct Case { const char* text; QDate day; } cases[] = {
        {"29022024", QDate(2024, 2, 29)}, {"29022023", QDate()}, {"31042024", QDate()}, {"01132024", QDate()},
        {"31122024", QDate(2024, 12, 31)}, {"00012024", QDate()}, {"ab012024", QDate()}, {"", QDate()},
        {" 5032024", QDate(2024, 3, 5)}, {"050324  ", QDate(century + 24, 3, 5)}, {"30121899", QDate(1899, 12, 30)},
        {"01010000", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row goes through both functions, so a text cannot be accepted by one and refused by
        // the other.
        EXPECT_EQ(IsValidDDMMYYYY(QString::fromUtf8(c.text)), c.day.isValid());
        EXPECT_EQ(DateFromDDMMYYYY(QString::fromUtf8(c.text)), c.day);
    }
}

TEST(System, RunAndWaitReportsExitCodesAndTimeOuts)
{
    const RunResult done = RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    // The flag says that the program ran to its end, not that it succeeded: exit code 3 still
    // counts as ok.
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.exitCode, 3);

    // The sleep of five seconds outlasts the limit of 200, so the run is reported as failed.
    const RunResult late = RunAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("5")}, false, 200);
    EXPECT_FALSE(late.ok);

    const RunResult missing = RunAndWait(QStringLiteral("/nao/existe"), {});
    EXPECT_FALSE(missing.ok);
    // A program that cannot be started also leaves exit code 0, so the code means something only
    // after ok has been checked.
    EXPECT_EQ(missing.exitCode, 0);
}

}  // namespace
