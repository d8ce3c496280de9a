/*
 * Checks the text made from amounts and dates, mostly with tables of pattern, value and expected
 * string. The amounts depend on separators held for the whole program, a decimal comma and a point
 * between groups, so a test that changes them must put them back. Dates use Portuguese month and
 * day names. SCOPED_TRACE adds the pattern to a failure, which tells the rows of a table apart.
 */
#include "utils/sys_format.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;

namespace {

// The text must be a valid amount, written with a decimal point, because the parsed result is
// dereferenced directly.
Currency money(const char* text) { return *Currency::parse(QString::fromUtf8(text)); }

TEST(FormatCurr, PatternsWithTheProgramSeparators)
{
    // A comma in the pattern asks for groups, a 0 holds its place and a # disappears when it has
    // no digit, so 0.5 under "#.##" gives ",5". Sections split by semicolons serve positive,
    // negative and zero values: -3.5 takes the second one of "0.00;(0.00)" and becomes "(3,50)"
    // without a sign. Halves round away from zero, 0.125 to "0,13" and -0.125 to "-0,13".
    struct Case { const char* format; const char* value; const char* text; } cases[] = {
        {",0.00", "1234567.891", "1.234.567,89"},
        {",0.00", "-1234.5", "-1.234,50"},
        {",0.00", "0.5", "0,50"},
        {",0.00", "999.995", "1.000,00"},  // the rounding carries into a new group
        {"#,##0.00", "123", "123,00"},
        {"###,###,###,##0.00", "1234567", "1.234.567,00"},
        {"0.00", "1234567.891", "1234567,89"},
        {"0.00", "0.125", "0,13"},
        {"0.00", "-0.125", "-0,13"},
        {"0.00", "-0.004", "0,00"},  // rounds to zero: no sign
        {"000000", "42", "000042"},
        {"0000", "12345", "12345"},
        {"0.##", "12", "12"},
        {"0.##", "12.5", "12,5"},
        {"#.##", "0.5", ",5"},
        {"0.00;(0.00)", "-3.5", "(3,50)"},
        {"0.00;(0.00);'zero'", "0", "zero"},
        {"'R$ ',0.00", "1500", "R$ 1.500,00"},
        {"", "-12.50", "-12,5"},
        {"", "3", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value);
        EXPECT_EQ(FormatCurr(QString::fromUtf8(c.format), money(c.value)), QString::fromUtf8(c.text));
    }
}

TEST(FormatCurr, SeparatorsAreTheProgramsNotTheMachines)
{
    // The separators are shared by the whole process, so they are saved here and restored before
    // the test goes on.
    const Separators saved = programSeparators();
    setProgramSeparators({u'.', u','});
    EXPECT_EQ(FormatCurr(QStringLiteral(",0.00"), money("1234.5")), u"1,234.50");
    setProgramSeparators(saved);
    EXPECT_EQ(FormatCurr(QStringLiteral(",0.00"), money("1234.5")), u"1.234,50");
    // Separators passed with the call win over the program's, which are back to the comma by now.
    EXPECT_EQ(FormatCurr(QStringLiteral("0.00"), money("1234.5"), {u'.', QChar()}), u"1234.50");
}

TEST(FormatDateTime, PortugueseNamesOfTheProgram)
{
    const QDateTime afternoon(QDate(2026, 12, 16), QTime(15, 4, 5, 7));
    const QDateTime morning(QDate(2025, 3, 1), QTime(0, 30, 0));
    // With am/pm in the pattern hh runs on twelve hours: 15:04 becomes 03:04 pm and 00:30 becomes
    // 12:30 am. The pattern "c" leaves the time out at midnight exactly. Text in single or double
    // quotes is copied as it stands, so the letters of 'de' are not read as a day.
    struct Case { const char* format; QDateTime value; const char* text; } cases[] = {
        {" mmmm 'de' yyyy", morning, " março de 2025"},
        {"mmmm/yyyy", afternoon, "dezembro/2026"},
        {"dd/mm/yyyy hh:mm:ss", afternoon, "16/12/2026 15:04:05"},  // m after an hour is minutes
        {"dd/mm/yyyy hh:nn:ss", morning, "01/03/2025 00:30:00"},
        {" ddd, dd 'de' mmm 'de' yyyy 'às' hh:nn:ss am/pm", afternoon, " qua, 16 de dez de 2026 às 03:04:05 pm"},
        {"ddd, dd 'de' mmm 'de' yyyy 'às' hh:nn:ss am/pm", morning, "sáb, 01 de mar de 2025 às 12:30:00 am"},
        {"dddd", morning, "sábado"},
        {"dddd", afternoon, "quarta-feira"},
        {"d/m/yy", morning, "1/3/25"},
        {"ddddd", afternoon, "16/12/2026"},
        {"dddddd", morning, "sábado, 1 de março de 2025"},
        {"c", afternoon, "16/12/2026 15:04:05"},
        {"c", QDateTime(QDate(2025, 3, 1), QTime(0, 0)), "01/03/2025"},
        {"hh:nn:ss.zzz", afternoon, "15:04:05.007"},
        {"\"Pag.\" yyyy", afternoon, "Pag. 2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text));
    }
}

TEST(FormatDateTime, LongTextRunsOnTheTwentyFourHourClock)
{
    // The hour stays 18 here, and half past midnight below stays 00:30, where the am/pm pattern
    // above turns it into 12:30.
    EXPECT_EQ(LongDateTimeText(QDateTime(QDate(2026, 12, 16), QTime(18, 22, 2))),
              QStringLiteral("qua, 16 de dez de 2026 às 18:22:02"));
    EXPECT_EQ(LongDateTimeText(QDateTime(QDate(2025, 3, 1), QTime(0, 30, 0))),
              QStringLiteral("sáb, 01 de mar de 2025 às 00:30:00"));
}

TEST(FormatDateTime, MonthAndDayNames)
{
    const QStringList longNames{"janeiro", "fevereiro", "março", "abril", "maio", "junho",
                                "julho", "agosto", "setembro", "outubro", "novembro", "dezembro"};
    // Months count from 1 and the lists from 0, hence m - 1. Day 1 is used because it exists in
    // every month.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(LongMonthName(m), longNames[m - 1]);
        EXPECT_EQ(FormatDate(QStringLiteral("mmmm"), QDate(2024, m, 1)), longNames[m - 1]);
        EXPECT_EQ(MonthCaptions()[m - 1].toLower(), longNames[m - 1]);
    }
    EXPECT_EQ(MonthCaptions().first(), u"Janeiro");
    EXPECT_EQ(ShortMonthName(2), u"fev");
    // Qt numbers the days from Monday as 1 to Sunday as 7; 2 June 2024 is a Sunday, so 7 must give
    // "domingo".
    EXPECT_EQ(LongDayName(QDate(2024, 6, 2).dayOfWeek()), u"domingo");
    EXPECT_EQ(ShortDayName(QDate(2024, 6, 4).dayOfWeek()), u"ter");
    // A month outside 1 to 12 gives an empty text, not an error.
    EXPECT_EQ(LongMonthName(13), u"");
}

}  // namespace
