#include "utils/sys_utils.h"

#include <gtest/gtest.h>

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

TEST(FieldFormatting, ZeroPadding)
{
    EXPECT_EQ(ZeroPadNumber(5, 4), u"0005");
    EXPECT_EQ(ZeroPadNumber(-5, 4), u"00-5");  // the zeros go before the sign
    EXPECT_EQ(ZeroPadNumber(12345, 3), u"12345");  // never cut
    EXPECT_EQ(ZeroPadNumber(0, 0), u"0");
    EXPECT_EQ(ZeroPadNumber(9000000000LL, 12), u"009000000000");
    EXPECT_EQ(ZeroPadNumber(1, 300).size(), 255);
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

    struct Case { const char* text; bool valid; } cases[] = {
        {"29022024", true}, {"29022023", false}, {"31042024", false}, {"01132024", false},
        {"31122024", true}, {"00012024", false}, {"ab012024", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidDDMMYYYY(QString::fromUtf8(c.text)), c.valid);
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
