// The DMED lines composed from what was read: the field rules of every
// record, the layout identifier of each calendar year, the amounts with all
// their digits and the accountant's phone split by its digits.
#include "dmed/dmed_composer.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::dmed;

namespace {

// Sets only the years and the working month. The other choices keep their defaults, which the
// first expected declaration shows: not rectifying, declarant type 1 and no special situation.
DmedChoices original2016()
{
    DmedChoices c;
    c.calendarYear = QStringLiteral("2016");
    c.movementYear = QStringLiteral("2015");
    c.workingMonth = QDate(2016, 3, 1);
    return c;
}

// The same person is both a payer and a holder with one dependant. The two lists are independent:
// payers give the RPPSS lines, holders the TOP and DTOP lines, so a test can clear one without the
// other.
DmedSource onePayer()
{
    DmedSource s;
    s.accountant = {QStringLiteral("12345678901"), QStringLiteral("JOSE DA SILVA"), QStringLiteral("(71)12345678")};
    s.declarant = {QStringLiteral("12345678000195"), QStringLiteral("EMPRESA X LTDA")};
    const DmedPayer maria{QStringLiteral("98765432100"), QStringLiteral("MARIA SOUZA"), test::money("1234.56")};
    s.payers = {maria};
    s.holders = {DmedHolder{maria, {{QStringLiteral("11122233344"), QDate(2010, 1, 5), QStringLiteral("JOAO SOUZA")}}}};
    return s;
}

}  // namespace

// Three answers must be kept apart: a year with an identifier, a year with a layout whose
// identifier is empty (2020 to 2025), and a year without a layout, which is nullopt. Reading the
// empty one as missing would stop declarations that can be composed.
TEST(DmedComposer, LayoutIdentifiersByCalendarYear)
{
    const struct {
        const char* year;
        std::optional<QString> identifier;
    } cases[] = {
        {"2012", QStringLiteral("R2609P")}, {"2014", QStringLiteral("D2013L")}, {"2015", QStringLiteral("S8859L")},
        {"2016", QStringLiteral("L9368Z")}, {"2017", QStringLiteral("P8915U")}, {"2019", QStringLiteral("P8915U")},
        {"2020", QString()},                {"2021", QString()},                {"2025", QString()},
        {"2010", std::nullopt},             {"2011", std::nullopt},             {"2013", std::nullopt},
        {"2026", std::nullopt},             {"2030", std::nullopt},             {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(layoutIdentifier(QString::fromLatin1(c.year)), c.identifier);
    }
}

// An amount is its cents without a separator and with at least three digits, so 0.05 gives 005,
// and half a cent rounds up to 001. A phone loses its punctuation first; two digits are the area
// and the rest the number, filled with zeros to eight but not cut when it has nine.
TEST(DmedComposer, AmountsKeepAllTheirDigitsAndPhonesSplitByDigits)
{
    const struct {
        const char* value;
        const char* digits;
    } amounts[] = {{"0", "000"},         {"0.05", "005"},        {"1234.56", "123456"},
                   {"1000", "100000"},   {"12345678.90", "1234567890"}, {"0.005", "001"}};
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.value);
        EXPECT_EQ(dmedAmount(test::money(a.value)), QString::fromLatin1(a.digits));
    }
    const struct {
        const char* phone;
        const char* area;
        const char* number;
    } phones[] = {{"(71)12345678", "71", "12345678"}, {"7133334444", "71", "33334444"},
                  {"(71) 9123-45678", "71", "912345678"}, {"(71)1234", "71", "00001234"}, {"", "00", "00000000"}};
    for (const auto& p : phones) {
        SCOPED_TRACE(p.phone);
        const DmedPhone split = dmedPhone(QString::fromLatin1(p.phone));
        EXPECT_EQ(split.area, QString::fromLatin1(p.area));
        EXPECT_EQ(split.number, QString::fromLatin1(p.number));
    }
}

TEST(DmedComposer, AnOriginalDeclarationOfOnePayerWithADependant)
{
    // The payer comes out twice with the same 123456, once as TOP under OPPAS and once as RPPSS
    // under PSS. The accountant's CPF is repeated from RESPO in the DECPJ line, so both must come
    // from the same person.
    EXPECT_EQ(composeDmed(original2016(), onePayer()),
              QStringList({"Dmed|2016|2015|N||L9368Z|", "RESPO|12345678901|JOSE DA SILVA|71|12345678||||",
                           "DECPJ|12345678000195|EMPRESA X LTDA|1|||12345678901|N|||", "OPPAS|",
                           "TOP|98765432100|MARIA SOUZA|123456|", "DTOP|11122233344|20100105|JOAO SOUZA||", "PSS|",
                           "RPPSS|98765432100|MARIA SOUZA|123456|", "FIMDmed|"}));
}

TEST(DmedComposer, ARectifyingOperatorDeclarationWithoutDependants)
{
    DmedChoices c = original2016();
    c.calendarYear = QStringLiteral("2021");
    c.rectifying = true;
    c.receipt = QStringLiteral(" 123 ");
    c.declarantType = QStringLiteral("2");
    c.specialSituation = true;
    // A day in the middle of the month on purpose: the date in the DECPJ line must be the first of
    // it, 20240301.
    c.workingMonth = QDate(2024, 3, 17);
    DmedSource s = onePayer();
    s.holders.clear();
    // A long name is cut to 60 characters; a punctuated CPF keeps its digits;
    // a bar in a name does not split its field.
    const QString longName = QStringLiteral("A").repeated(59) + QStringLiteral("BC");
    s.payers = {{QStringLiteral("987.654.321-00"), longName, test::money("12345678.90")}};
    s.declarant.nome = QStringLiteral("EMPRESA X|LTDA");
    // The name has 59 + 2 = 61 characters, so it loses just its final C. The bar becomes a blank,
    // the receipt is trimmed to 123, and the identifier of 2021 leaves an empty field between its
    // bars. Without holders and with type 2, the OPPAS and PSS headings are missing too.
    EXPECT_EQ(composeDmed(c, s),
              QStringList({"Dmed|2021|2015|S|123||", "RESPO|12345678901|JOSE DA SILVA|71|12345678||||",
                           "DECPJ|12345678000195|EMPRESA X LTDA|2|||12345678901|S|20240301||",
                           "RPPSS|98765432100|" + longName.left(60) + "|1234567890|", "FIMDmed|"}));
}

TEST(DmedComposer, ACalendarYearWithoutLayoutStopsTheRun)
{
    // "20x6" is no number at all and still gets the same message as a year missing from the table,
    // quoted as it was given.
    for (const char* year : {"2013", "2026", "20x6"}) {
        SCOPED_TRACE(year);
        DmedChoices c = original2016();
        c.calendarYear = QString::fromLatin1(year);
        try {
            composeDmed(c, onePayer());
            ADD_FAILURE() << "composed";
        } catch (const DmedError& e) {
            // The years the table knows are named.
            EXPECT_EQ(e.message(), QStringLiteral("Não há leiaute da Dmed para o ano-calendário %1%2").arg(year, ". Anos com leiaute: 2012, 2014, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2022, 2023, 2024, 2025."));
        }
    }
}

// A gap falls back to the year before it, 2013 to 2012, and a year past the end to the last one.
// Before the first layout there is nothing to fall back to, so 2000 gets the earliest year and not
// an empty choice.
TEST(DmedComposer, TheCalendarYearOfferedIsTheLatestLayoutNotAfterTheWorkingYear)
{
    EXPECT_EQ(layoutYears().front(), "2012");
    EXPECT_EQ(layoutYears().back(), "2025");
    EXPECT_FALSE(layoutYears().contains("2013"));
    EXPECT_EQ(latestLayoutYear(2026), "2025");
    EXPECT_EQ(latestLayoutYear(2016), "2016");
    EXPECT_EQ(latestLayoutYear(2013), "2012");
    EXPECT_EQ(latestLayoutYear(2000), "2012");
}
