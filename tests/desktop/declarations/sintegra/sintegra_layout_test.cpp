/*
 * Checks the column tables of the records and the formatters that put values into them. The first
 * two tests walk each table with a running column number, the next two call the formatters
 * directly, with values that fit and then with values that must be refused. The last goes through
 * LineBuilder, which takes fields by name in a chain and returns the finished line. The layouts
 * come from accessor functions, so the tests share no state of their own and can run in any order.
 */
#include "sintegra/sintegra_layout.h"

#include "testsupport.h"

#include <QDate>
#include <gtest/gtest.h>
#include <set>

using namespace fiscal::sintegra;
using fiscal::test::money;

// Every record the system writes is one line of exactly 126 columns: its
// fields follow one another without a gap or an overlap.
TEST(SintegraLayout, WrittenRecordsCoverColumns1To126Exactly)
{
    const RecordLayout* written[] = {&layout10(), &layout11(), &layout50(), &layout51(), &layout53(), &layout60M(),
                                     &layout60A(), &layout61(), &layout70(), &layout71(), &layout90()};
    for (const RecordLayout* record : written) {
        SCOPED_TRACE(record->code);
        // Columns count from 1. In record 50 the CNPJ starts at 3 and is 14 wide, so the field
        // after it has to start at 3 + 14 = 17.
        int next = 1;
        std::set<std::string> names;
        for (const FieldLayout& field : record->fields) {
            EXPECT_EQ(field.first, next) << field.name;
            EXPECT_GT(field.width, 0) << field.name;
            // Formatters and LineBuilder find a field by its name, so two fields of one name could
            // not be told apart.
            EXPECT_TRUE(names.insert(field.name).second) << "twice: " << field.name;
            next = field.first + field.width;
        }
        EXPECT_EQ(next, 127);
        // A builder on which no field was set still has to give the full width, since line() fills
        // the rest.
        EXPECT_EQ(LineBuilder(*record, "1").line().size(), 126);
    }
}

TEST(SintegraLayout, ReadOnlyRecordsHaveNoGapNorOverlap)
{
    for (const RecordLayout* record : {&layout54(), &layout55(), &layout60R(), &layout74(), &layout75()}) {
        SCOPED_TRACE(record->code);
        int next = 1;
        for (const FieldLayout& field : record->fields) {
            EXPECT_EQ(field.first, next) << field.name;
            next = field.first + field.width;
        }
        EXPECT_EQ(next, 127);
    }
    // The 11 written layouts and the 5 read-only ones make 16. A layout added to allLayouts()
    // fails here until the number is raised, the moment to put it into one of the two lists too.
    EXPECT_EQ(allLayouts().size(), 16u);
}

TEST(SintegraLayout, FormatterTable)
{
    const RecordLayout& r50 = layout50();
    const RecordLayout& r10 = layout10();
    // Amounts are written in cents without a separator: 12.5 becomes 1250, filled with zeros to 13
    // digits, and 0.125 is 12.5 cents, which goes up to 13. A rate takes the same path, so 17
    // gives 1700.
    struct Case {
        const char* what;
        QString got;
        QString expected;
    } cases[] = {
        {"amount 12.5 in 13", formatAmount(r50, r50.field("ValorTotal"), money("12.5"), "1"), "0000000001250"},
        {"amount rounded to cents", formatAmount(r50, r50.field("ValorTotal"), money("0.125"), "1"), "0000000000013"},
        {"rate 17 % in 4", formatAmount(r50, r50.field("Aliquota"), money("17"), "1"), "1700"},
        {"zero amount", formatAmount(r50, r50.field("BaseICMS"), money("0"), "1"), "0000000000000"},
        {"digits right-aligned", formatDigits(r50, r50.field("Numero"), "123", "1"), "000123"},
        {"number right-aligned", formatNumber(r50, r50.field("CFOP"), 5102, "1"), "5102"},
        {"text blank-filled", formatText(r50, r50.field("Serie"), "D"), "D  "},
        {"text cut to its width", formatText(r10, r10.field("UF"), "BAHIA"), "BA"},
        {"accented text keeps its width", formatText(r10, r10.field("Municipio"), QStringLiteral("São Gonçalo")),
         QStringLiteral("São Gonçalo                   ")},
        {"date AAAAMMDD", formatDate(r50, r50.field("DataEmissao"), QDate(2023, 2, 7)), "20230207"},
        {"no date, blanks", formatDate(r50, r50.field("DataEmissao"), QDate()), "        "},
    };
    // Text is padded by characters, not by UTF-8 bytes: "São Gonçalo" counts as 11 although it
    // takes 13 bytes in UTF-8.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// Text that is too long is cut, but a number never is, as a cut number would be a different value.
// 100000000000 has 12 digits, 14 with its cents, and the field holds 13.
TEST(SintegraLayout, RefusesWhatDoesNotFitNamingRecordFieldAndDocument)
{
    const RecordLayout& r50 = layout50();
    struct Case {
        const char* what;
        // The call is wrapped so that it throws inside the try below and not while the table is
        // being built.
        std::function<void()> format;
        QString message;
    } cases[] = {
        {"amount too wide",
         [&] { formatAmount(r50, r50.field("ValorTotal"), money("100000000000"), "NF 4711"); },
         QStringLiteral("Registro 50, campo ValorTotal, documento NF 4711: o valor \"10000000000000\" não cabe em 13 "
                        "posições")},
        {"rate too wide", [&] { formatAmount(r50, r50.field("Aliquota"), money("100"), "NF 9"); },
         QStringLiteral("Registro 50, campo Aliquota, documento NF 9: o valor \"10000\" não cabe em 4 posições")},
        {"digits too wide", [&] { formatDigits(r50, r50.field("Numero"), "1234567", "NF 1234567"); },
         QStringLiteral("Registro 50, campo Numero, documento NF 1234567: o valor \"1234567\" não cabe em 6 "
                        "posições")},
        {"not digits", [&] { formatDigits(r50, r50.field("CFOP"), "5.102", "NF 1"); },
         QStringLiteral("Registro 50, campo CFOP, documento NF 1: o valor \"5.102\" não é numérico")},
        {"negative amount", [&] { formatAmount(r50, r50.field("Outras"), money("-1"), "NF 2"); },
         QStringLiteral("Registro 50, campo Outras, documento NF 2: o valor \"-0000000000100\" é negativo")},
    };
    for (const Case& c : cases) {
        try {
            c.format();
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const SintegraFieldError& error) {
            EXPECT_EQ(error.message().toStdString(), c.message.toStdString()) << c.what;
        }
    }
}

TEST(SintegraLayout, LineBuilderFillsEveryFieldByItsKind)
{
    // The four amounts between ValorTotal and Aliquota are left out on purpose: an amount not set
    // comes out as 13 zeros. The leading "50" comes from the layout, not from a call.
    const QString line = LineBuilder(layout50(), "NF 12")
                             .digits("CNPJ", "12345678000195")
                             .text("InscricaoEstadual", "ISENTO")
                             .date("DataEmissao", QDate(2023, 1, 31))
                             .text("UF", "BA")
                             .number("Modelo", 1)
                             .text("Serie", "1")
                             .number("Numero", 12)
                             .number("CFOP", 5102)
                             .text("Emitente", "P")
                             .amount("ValorTotal", money("1000"))
                             .amount("Aliquota", money("18"))
                             .text("Situacao", "N")
                             .line();
    EXPECT_EQ(line, QStringLiteral("5012345678000195ISENTO        20230131BA011  0000125102P")
                        + "0000000100000" + QString(13 * 4, QChar('0')) + "1800N");
    // With nothing set, the text after the code stays blank, where an amount would show zeros.
    EXPECT_EQ(LineBuilder(layout60A(), "ECF").line().left(4), "60A ");
}
