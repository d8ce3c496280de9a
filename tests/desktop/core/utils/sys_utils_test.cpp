#include "utils/sys_utils.h"

#include "text/cp1252.h"

#include <gtest/gtest.h>

#include <QSet>

#include <stdexcept>
#include <vector>

using namespace fiscal;
using namespace fiscal::core;

namespace {

Currency money(const char* text) { return *Currency::parse(QString::fromUtf8(text)); }

struct PadCase {
    const char* text;
    char fill;
    int width;
    const char* left;
    const char* right;
    const char* centre;
};

TEST(FieldFormatting, PadsAndCutsToTheWidth)
{
    const PadCase cases[] = {
        {"AB", '*', 6, "****AB", "AB****", "**AB**"},
        {"ABC", '*', 6, "***ABC", "ABC***", "**ABC*"},  // odd blank goes left
        {"ABCDEF", '*', 6, "ABCDEF", "ABCDEF", "ABCDEF"},
        {"ABCDEFG", '*', 6, "ABCDEF", "ABCDEF", "ABCDE*"},  // one too long: two lost, one fill
        {"ABCDEFGH", '*', 6, "ABCDEF", "ABCDEF", "ABCDEF"},
        {"123", '0', 5, "00123", "12300", "01230"},
        {"ABCDEF", ' ', 4, "ABCD", "ABCD", "ABCD"},
        {"", '-', 3, "---", "---", "---"},
        {"A", ' ', 0, "", "", ""},
    };
    for (const PadCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PadLeft(text, QChar(c.fill), c.width), QString::fromUtf8(c.left));
        EXPECT_EQ(PadRight(text, QChar(c.fill), c.width), QString::fromUtf8(c.right));
        EXPECT_EQ(PadCenter(text, QChar(c.fill), c.width), QString::fromUtf8(c.centre));
    }
}

TEST(FieldFormatting, WidthsCountCharactersNotBytes)
{
    EXPECT_EQ(PadRight(QStringLiteral("Ação"), u' ', 6), QStringLiteral("Ação  "));
    EXPECT_EQ(PadLeft(QStringLiteral("São Paulo"), u' ', 5), QStringLiteral("São P"));
    EXPECT_EQ(PadCenter(QStringLiteral("çã"), u'*', 6), QStringLiteral("**çã**"));
}

// A character beyond the Basic Multilingual Plane is two UTF-16 units but one
// character, and one "?" in the file.
TEST(FieldFormatting, CharactersBeyondTheBasicPlaneCountOnce)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // U+1F600
    const QString han = QString::fromUtf8("\xF0\xA0\x80\x8B");    // U+2000B, a rare CJK character
    struct Case {
        QString text;
        int width;
        QString left, right, centre, zeros;
    };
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
    EXPECT_EQ(bytes.size(), 17);
    EXPECT_EQ(bytes, QByteArray("Jos? Silva|  ?Li|"));

    struct Wrap {
        QString text;
        int width;
        QString first, rest;
    };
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
    EXPECT_EQ(ZeroPadNumber(9000000000LL, 12), u"009000000000");
    EXPECT_EQ(ZeroPadNumber(1, 255).size(), 255);
    EXPECT_EQ(ZeroPadNumber(-1, 255).right(3), u"0-1");
    // A width the field cannot hold is an error, never a lost digit.
    EXPECT_THROW(ZeroPadNumber(1, 256), std::invalid_argument);
    EXPECT_THROW(ZeroPadNumber(1, 300), std::invalid_argument);
    EXPECT_EQ(ZeroPadText(QStringLiteral("12A"), 5), u"0012A");
    EXPECT_EQ(ZeroPadText(QStringLiteral("123456"), 5), u"123456");
    EXPECT_EQ(RepeatString(QStringLiteral("ab"), 3), u"ababab");
    EXPECT_EQ(RepeatString(QStringLiteral("ab"), 0), u"");
    EXPECT_EQ(ReplicateString(QStringLiteral("x"), -2), u"");
    EXPECT_EQ(Spaces(3), u"   ");
    EXPECT_EQ(AppendBlanks(2, QStringLiteral("A")), u"A  ");
}

TEST(FieldFormatting, MoneyAsDigitsWithImpliedCents)
{
    struct Case { const char* value; int width; const char* digits; } cases[] = {
        {"1234.5", 10, "0000123450"},
        {"12.5", 13, "0000000001250"},
        {"0", 5, "00000"},
        {"0.05", 3, "005"},
        {"0.125", 5, "00013"},   // rounded half away from zero
        {"0.1249", 5, "00012"},
        {"-0.125", 6, "00-013"}, // "-0,13" without its comma, then the zeros
        {"-1234.5", 9, "00-123450"},
        {"1234567.89", 4, "123456789"},  // never cut
        {"-0.004", 4, "0000"},   // rounds to zero: no sign
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(MoneyDigits(money(c.value), c.width), QString::fromUtf8(c.digits));
    }
}

TEST(FieldFormatting, FloatDigitsCutsInsteadOfRounding)
{
    struct Case { const char* value; int a; int b; const char* digits; } cases[] = {
        {"12.3456", 3, 2, "01234"},
        {"12.3456", 12, 2, "00000000001234"},  // 12 and 2 give 14 digits
        {"12.999", 2, 2, "1299"},
        {"0.5", 1, 0, "0"},
        {"12.9996", 2, 0, "13"},  // formatted at three decimals first
        {"-1.55", 2, 1, "-015"},
        {"7", 0, 2, "700"},
        {"1.2345", 1, 6, "1234500"},
        // a negative value cut to zero keeps the sign its formatting wrote
        {"-0.0001", 1, 1, "-00"},
        {"-0.0001", 1, 0, "0"},     // -0.000 at three decimals is zero: no sign
        {"-0.0005", 1, 0, "-0"},    // -0.001 at three decimals
        {"-0.0009", 2, 0, "-00"},
        {"-0.5", 0, 0, "-"},
        // the type's extremes round at b + 3 decimals without overflow
        {"922337203685477.5807", 1, 0, "922337203685477"},
        {"922337203685477.5807", 1, 2, "92233720368547758"},
        {"-922337203685477.5808", 1, 0, "-922337203685477"},
        {"-922337203685477.5808", 20, 4, "-000009223372036854775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatDigits(money(c.value), c.a, c.b), QString::fromUtf8(c.digits));
    }
}

TEST(FieldFormatting, MoneyOrBlankUsesTheProgramSeparators)
{
    EXPECT_EQ(MoneyOrBlank(money("1234567.891"), QStringLiteral(",0.00")), u"1.234.567,89");
    EXPECT_EQ(MoneyOrBlank(Currency(), QStringLiteral(",0.00")), u" ");
    EXPECT_EQ(MoneyOrBlank(money("0.0001"), QStringLiteral(",0.00")), u"0,00");  // not zero
    EXPECT_EQ(MoneyOrBlank(money("-12.5"), QStringLiteral("0.00")), u"-12,50");
}

TEST(FieldFormatting, RemoveAccentsOverCharacters)
{
    EXPECT_EQ(RemoveAccents(QStringLiteral("Ação Índio")), u"Acao Indio");
    EXPECT_EQ(RemoveAccents(QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ")),
              u"aaeouaoaeioucuAAEOUAOAEIOUCU");
    EXPECT_EQ(RemoveAccents(QStringLiteral("è ñ ì Ñ")), QStringLiteral("è ñ ì Ñ"));  // not in the table
    EXPECT_EQ(RemoveAccents(QStringLiteral("março/2025")), u"marco/2025");
}

TEST(FieldFormatting, WrapSplit)
{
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
    EXPECT_EQ(ExtractDigits(QStringLiteral("a1b2٣")), u"12");  // only 0 to 9
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0123")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12 3")));
}

TEST(RoundDecimals, HalvesAwayFromZeroOnExactValues)
{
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
    EXPECT_THROW(RoundDecimals(3, money("-922337203685477.5808")), CurrencyRangeError);
    EXPECT_EQ(RoundDecimals(2, money("922337203685477.5807")), money("922337203685477.58"));
}

TEST(TaxNumbers, CpfCheckDigits)
{
    struct Case { const char* text; bool valid; } cases[] = {
        {"52998224725", true},  {"11144477735", true},   {"00000000191", true},
        {"52998224724", false}, {"52998224715", false},  // each check digit on its own
        {"11111111111", false}, {"00000000000", false},  // one digit repeated
        {"529.982.247-25", false}, {"5299822472", false}, {"529982247250", false},
        {"5299822472A", false}, {"", false}, {" 52998224725", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidCPF(QString::fromUtf8(c.text)), c.valid);
    }
}

TEST(TaxNumbers, CnpjCheckDigits)
{
    struct Case { const char* text; bool valid; } cases[] = {
        {"11222333000181", true},  {"11444777000161", true},  {"33000167000101", true},
        {"00000000000191", true},
        {"11222333000182", false}, {"11222333000171", false},
        {"11111111111111", false}, {"11.222.333/0001-81", false}, {"1122233300018", false},
        {"112223330001811", false}, {"1122233300018X", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidCNPJ(QString::fromUtf8(c.text)), c.valid);
    }
}

// One table per state: the example registration of the state's published
// rule is valid, and each rule on its own makes a registration invalid.
struct IeCase {
    const char* registration;
    bool valid;
    const char* why;
};
struct IeState {
    const char* state;
    std::vector<IeCase> cases;
};

TEST(TaxNumbers, StateRegistrationsOfEveryState)
{
    const IeState states[] = {
        {"AC", {{"0100482300112", true, "published example"}, {"01.004.823/001-12", true, "written form"},
                {"010048230011", false, "length"}, {"01004823001120", false, "length"},
                {"0200482300194", false, "prefix 01"}, {"0100482300102", false, "first check digit"},
                {"0100482300113", false, "second check digit"}}},
        {"AL", {{"240000048", true, "published example"}, {"24000004", false, "length"},
                {"2400000480", false, "length"}, {"250000040", false, "prefix 24"},
                {"241000041", false, "kind of company"}, {"240000047", false, "check digit"}}},
        {"AP", {{"030123459", true, "published example, first range"}, {"030175005", true, "second range"},
                {"030170071", true, "second range, remainder 0 gives 1"}, {"030200008", true, "above the ranges"},
                {"03012345", false, "length"}, {"040123456", false, "prefix 03"},
                {"030123458", false, "check digit"}}},
        {"AM", {{"999999990", true, "published example"}, {"99999999", false, "length"},
                {"9999999900", false, "length"}, {"999999991", false, "check digit"},
                {"000000019", true, "sum below eleven"}}},
        {"BA", {{"12345663", true, "published example, modulus 10"}, {"61234557", true, "published example, modulus 11"},
                {"100000306", true, "published example, nine digits"}, {"123456-63", true, "written form"},
                {"1234566", false, "length"}, {"1234566300", false, "length"},
                {"12345673", false, "first check digit"}, {"12345664", false, "second check digit"},
                {"61234558", false, "second check digit, modulus 11"}, {"100000316", false, "first check digit, nine"}}},
        {"CE", {{"060000015", true, "published example"}, {"06000001", false, "length"},
                {"0600000150", false, "length"}, {"060000016", false, "check digit"}}},
        {"DF", {{"0730000100109", true, "published example"}, {"0830000100172", true, "newer prefix 08"},
                {"073000010010", false, "length"}, {"0630000100129", false, "prefix 07"},
                {"0730000100119", false, "first check digit"}, {"0730000100108", false, "second check digit"}}},
        {"ES", {{"999999990", true, "published example"}, {"99999999", false, "length"},
                {"999999991", false, "check digit"}}},
        {"GO", {{"109876547", true, "published example"}, {"209876549", true, "prefix 20"},
                {"101031051", true, "remainder 1 inside the range gives 1"},
                {"101200030", true, "remainder 1 outside the range gives 0"},
                {"110944020", true, "the number with either digit"}, {"110944021", true, "the number with either digit"},
                {"10987654", false, "length"}, {"129876542", false, "prefix"},
                {"109876548", false, "check digit"}, {"101031050", false, "remainder 1 inside the range"}}},
        {"MA", {{"120000385", true, "published example"}, {"12000038", false, "length"},
                {"130000388", false, "prefix 12"}, {"120000386", false, "check digit"}}},
        {"MT", {{"00130000019", true, "published example"}, {"0013000001-9", true, "written form"},
                {"130000019", true, "without leading zeros"}, {"13000001", false, "length"},
                {"001300000190", false, "length"}, {"00130000018", false, "check digit"}}},
        {"MS", {{"283125420", true, "prefix 28"}, {"503125423", true, "prefix 50"},
                {"28312542", false, "length"}, {"293125422", false, "prefix 28 or 50"},
                {"283125421", false, "check digit"}}},
        {"MG", {{"0623079040081", true, "published example"}, {"062.307.904/0081", true, "written form"},
                {"062307904008", false, "length"}, {"06230790400810", false, "length"},
                {"0623079040071", false, "first check digit"}, {"0623079040082", false, "second check digit"}}},
        {"PA", {{"159999995", true, "published example"}, {"15999999", false, "length"},
                {"169999998", false, "prefix 15"}, {"159999996", false, "check digit"}}},
        {"PB", {{"060000015", true, "published example"}, {"06000001", false, "length"},
                {"060000014", false, "check digit"}}},
        {"PR", {{"1234567850", true, "published example"}, {"123.45678-50", true, "written form"},
                {"123456785", false, "length"}, {"12345678500", false, "length"},
                {"1234567860", false, "first check digit"}, {"1234567851", false, "second check digit"}}},
        {"PE", {{"032141840", true, "published example"}, {"18100100000049", true, "published example, older form"},
                {"03214184", false, "length"}, {"0321418400", false, "length"},
                {"032141850", false, "first check digit"}, {"032141841", false, "second check digit"},
                {"18100100000048", false, "check digit, older form"}}},
        {"PI", {{"012345679", true, "published example"}, {"01234567", false, "length"},
                {"012345678", false, "check digit"}}},
        {"RJ", {{"99999993", true, "published example"}, {"99.999.99-3", true, "written form"},
                {"9999999", false, "length"}, {"999999930", false, "length"}, {"99999994", false, "check digit"}}},
        {"RN", {{"200400401", true, "published example"}, {"2000400400", true, "published example, ten digits"},
                {"20040040", false, "length"}, {"20004004000", false, "length"},
                {"210400404", false, "prefix 20"}, {"200400402", false, "check digit"},
                {"2000400401", false, "check digit, ten digits"}}},
        {"RS", {{"2243658792", true, "published example"}, {"224/3658792", true, "written form"},
                {"224365879", false, "length"}, {"22436587920", false, "length"},
                {"2243658793", false, "check digit"}}},
        {"RO", {{"00000000625213", true, "published example"}, {"101625213", true, "published example, older form"},
                {"0000000062521", false, "length"}, {"1016252130", false, "length"},
                {"00000000625214", false, "check digit"}, {"101625214", false, "check digit, older form"}}},
        {"RR", {{"240066281", true, "published example"}, {"24006628", false, "length"},
                {"250066283", false, "prefix 24"}, {"240066282", false, "check digit"}}},
        {"SC", {{"251040852", true, "published example"}, {"251.040.852", true, "written form"},
                {"25104085", false, "length"}, {"251040853", false, "check digit"}}},
        {"SP", {{"110042490114", true, "published example"}, {"110.042.490.114", true, "written form"},
                {"P011004243002", true, "published example, rural producer"},
                {"P-01100424.3/002", true, "rural producer, written form"},
                {"11004249011", false, "length"}, {"1100424901140", false, "length"},
                {"110042491114", false, "first check digit"}, {"110042490115", false, "second check digit"},
                {"P011004244002", false, "check digit, rural producer"}, {"P01100424300", false, "length, rural"}}},
        {"SE", {{"271234563", true, "published example"}, {"27123456", false, "length"},
                {"271234564", false, "check digit"}}},
        {"TO", {{"29010227836", true, "published example"}, {"290227836", true, "nine digits"},
                {"290227830", false, "check digit, nine digits"}, {"2901022783", false, "length"},
                {"29040227836", false, "kind of company"}, {"29010227837", false, "check digit"}}},
    };
    QSet<QString> seen;
    for (const IeState& st : states) {
        seen.insert(QString::fromLatin1(st.state));
        for (const IeCase& c : st.cases) {
            SCOPED_TRACE(::testing::Message() << st.state << " " << c.registration << " (" << c.why << ")");
            EXPECT_EQ(IsValidIE(QString::fromUtf8(c.registration), QString::fromLatin1(st.state)), c.valid);
        }
        // Exempt is accepted everywhere; letters and an empty text never.
        EXPECT_TRUE(IsValidIE(QStringLiteral("ISENTO"), QString::fromLatin1(st.state)));
        EXPECT_FALSE(IsValidIE(QString(), QString::fromLatin1(st.state)));
        EXPECT_FALSE(IsValidIE(QStringLiteral("12345678A"), QString::fromLatin1(st.state)));
    }
    EXPECT_EQ(seen.size(), 27);
    EXPECT_TRUE(IsValidIE(QStringLiteral(" isento "), QStringLiteral("ba")));
    // A registration is valid only for its own state.
    EXPECT_TRUE(IsValidIE(QStringLiteral("110042490114"), QStringLiteral("sp")));
    EXPECT_FALSE(IsValidIE(QStringLiteral("110042490114"), QStringLiteral("RJ")));
    EXPECT_FALSE(IsValidIE(QStringLiteral("99999993"), QStringLiteral("ZZ")));
    EXPECT_FALSE(IsValidIE(QStringLiteral("P011004243002"), QStringLiteral("MG")));
}

TEST(DatabasePaths, SplitDatabasePath)
{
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
    EXPECT_EQ(LeadingIPAddress(QStringLiteral("semponto")), u"");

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
    EXPECT_TRUE(ContainsText(QStringLiteral("fiscal"), QStringLiteral("Livro FISCAL")));
    EXPECT_FALSE(ContainsStr(QStringLiteral("fiscal"), QStringLiteral("Livro FISCAL")));
    EXPECT_FALSE(ContainsText(QString(), QStringLiteral("abc")));  // an empty part is never found
    EXPECT_FALSE(ContainsStr(QString(), QStringLiteral("abc")));

    // Replacing until none is left collapses whole runs.
    EXPECT_EQ(ReplaceAll(QStringLiteral("  "), QStringLiteral(" "), QStringLiteral("a     b  c")), u"a b c");
    EXPECT_EQ(ReplaceAll(QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("abbbc")), u"ac");
    // A new text holding the old one is replaced once instead of forever.
    EXPECT_EQ(ReplaceAll(QStringLiteral("a"), QStringLiteral("aa"), QStringLiteral("xa")), u"xaa");
    EXPECT_EQ(ReplaceAll(QString(), QStringLiteral("x"), QStringLiteral("abc")), u"abc");

    EXPECT_EQ(SplitByChar(QString(), u';'), QStringList{QString()});
    EXPECT_EQ(SplitByChar(QStringLiteral("a;;b;"), u';'), (QStringList{"a", "", "b", ""}));

    const QStringList list{QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("s")};
    EXPECT_EQ(IndexOfStr(QStringLiteral("s"), list), 2);
    EXPECT_EQ(IndexOfStr(QStringLiteral("x"), list), -1);
    EXPECT_TRUE(StrInArray(QStringLiteral("N"), list));
    EXPECT_FALSE(StrInArray(QStringLiteral("n"), list));

    EXPECT_TRUE(IsBlank(QStringLiteral(" \t ")));
    EXPECT_FALSE(IsBlank(QStringLiteral(" x ")));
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
    EXPECT_EQ(LastDayOfPeriod(2025, 12), QDate(2025, 12, 31));
    EXPECT_EQ(LastDayOfMonth(QDate(2025, 4, 10)), QDate(2025, 4, 30));

    const QDateTime t(QDate(2025, 3, 1), QTime(10, 20, 30, 100));
    EXPECT_TRUE(SameDateTimeToSecond(t, QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30, 999))));
    EXPECT_FALSE(SameDateTimeToSecond(t, QDateTime(QDate(2025, 3, 1), QTime(10, 20, 31, 100))));
    EXPECT_FALSE(SameDateTimeToSecond(t, QDateTime(QDate(2025, 3, 2), QTime(10, 20, 30, 100))));

    // The check and the conversion read the same way.
    const int century = QDate::currentDate().year() / 100 * 100;
    struct Case { const char* text; QDate day; } cases[] = {
        {"29022024", QDate(2024, 2, 29)}, {"29022023", QDate()}, {"31042024", QDate()}, {"01132024", QDate()},
        {"31122024", QDate(2024, 12, 31)}, {"00012024", QDate()}, {"ab012024", QDate()}, {"", QDate()},
        {" 5032024", QDate(2024, 3, 5)}, {"050324  ", QDate(century + 24, 3, 5)}, {"30121899", QDate(1899, 12, 30)},
        {"01010000", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidDDMMYYYY(QString::fromUtf8(c.text)), c.day.isValid());
        EXPECT_EQ(DateFromDDMMYYYY(QString::fromUtf8(c.text)), c.day);
    }
}

TEST(System, RunAndWaitReportsExitCodesAndTimeOuts)
{
    const RunResult done = RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.exitCode, 3);

    const RunResult late = RunAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("5")}, false, 200);
    EXPECT_FALSE(late.ok);

    const RunResult missing = RunAndWait(QStringLiteral("/nao/existe"), {});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.exitCode, 0);
}

}  // namespace
