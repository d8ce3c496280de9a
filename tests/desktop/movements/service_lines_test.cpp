// The tax lines of a service invoice without any window: rates from the
// withholding percentages, the tax at four decimals with halves to even,
// the accounting value, the header totals, the ISS line the detail rows
// add, the accounting difference and the tax discount.
#include "services/service_lines.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::movements;

namespace {

Currency m(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

TaxInfo taxOf(int id, const char* kind, const char* base = "3", const char* imposto = "0", const char* isentas = "3",
              const char* outras = "3")
{
    TaxInfo t;
    t.id = id;
    t.kind = QString::fromLatin1(kind);
    t.description = QStringLiteral("IMPOSTO %1").arg(id);
    t.base = QString::fromLatin1(base);
    t.imposto = QString::fromLatin1(imposto);
    t.isentas = QString::fromLatin1(isentas);
    t.outras = QString::fromLatin1(outras);
    return t;
}

// ISS of services taken (61), IRRF (62), PIS (63), INSS (20), COFINS (64),
// CSLL (65) and an ISS of kind "06" (66).
ServiceLines engine()
{
    WithholdingRates r;
    r.irrf = m("1.5");
    r.pis = m("0.65");
    r.inss = m("11");
    r.cofins = m("3");
    r.csll = m("1");
    return ServiceLines({taxOf(61, "15"), taxOf(62, "07", "0"), taxOf(63, "12", "0"), taxOf(20, "14", "0"),
                         taxOf(64, "04", "0"), taxOf(65, "16", "0"), taxOf(66, "06")},
                        r);
}

}  // namespace

TEST(ServiceLines, TaxIsKeptAtFourDecimalsWithHalvesToEven)
{
    struct Case {
        const char *base, *rate, *tax;
    } cases[] = {
        {"1000.00", "2.00", "20.0000"},
        {"1.0001", "50", "0.5000"},     // 0.50005: the half goes to the even 0
        {"1.0003", "50", "0.5002"},     // 0.50015: to the even 2
        {"1.0001", "50.01", "0.5002"},  // 0.50015001: above the half, up
        {"-1.0003", "50", "-0.5002"},
        {"333.33", "0.65", "2.1666"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serviceLineTax(m(c.base), m(c.rate)), m(c.tax)) << c.base << " x " << c.rate;
}

TEST(ServiceLines, DiscountOffTheRecomputedTax)
{
    ServiceLines e = engine();
    TaxLine l;
    l.taxId = 62;
    l.base = m("1000.00");
    l.rate = m("2.00");
    e.post(l, -1);
    EXPECT_EQ(e.lines()[0].tax, m("20.0000"));
    // A typed tax is recomputed from base and rate before the discount.
    TaxLine typed = e.lines()[0];
    typed.tax = m("25");
    e.replace(0, typed);
    EXPECT_TRUE(e.discount(0, "10"));
    EXPECT_EQ(e.lines()[0].tax, m("18.00"));
    EXPECT_EQ(e.totals().irrf, m("18.00"));
    // Text that is not a number changes nothing.
    EXPECT_FALSE(e.discount(0, "dez"));
    EXPECT_EQ(e.lines()[0].tax, m("18.00"));
}

TEST(ServiceLines, RateByTheKindOfTheChosenTax)
{
    const ServiceLines e = engine();
    struct Case {
        int tax;
        const char* rate;
    } cases[] = {{62, "1.5"}, {63, "0.65"}, {20, "11"}, {64, "3"}, {65, "1"}, {61, "7.77"}, {66, "7.77"}};
    for (const Case& c : cases) {
        TaxLine l;
        l.rate = m("7.77");  // typed
        l.taxId = c.tax;
        e.valorAliquota(l);
        EXPECT_EQ(l.rate, m(c.rate)) << c.tax;
    }
}

TEST(ServiceLines, AccountingValueRoundedToCentsAfterEachAddition)
{
    ServiceLines e({taxOf(61, "15", "3", "0", "1", "3")}, {});
    TaxLine l;
    l.taxId = 61;
    l.base = m("100.004");
    l.rate = m("5");
    l.exempt = m("0.004");
    l.other = m("0.004");
    e.post(l, -1);
    // Each step rounded: 100.00, 100.00, 100.00 (rounded once, 100.012
    // would give 100.01); the tax counts nowhere with "0".
    EXPECT_EQ(e.lines()[0].accountingValue, m("100.00"));
    ServiceLines withTax({taxOf(61, "15", "3", "3", "0", "0")}, {});
    withTax.post(l, -1);
    EXPECT_EQ(withTax.lines()[0].accountingValue, m("105.00"));  // 100.00 + 5.0002
    // A tax that does not count for the person leaves the value alone.
    TaxInfo none = taxOf(61, "15");
    none.somaContabil = false;
    ServiceLines f({none}, {});
    l.accountingValue = m("1");
    f.post(l, -1);
    EXPECT_EQ(f.lines()[0].accountingValue, m("1"));
}

TEST(ServiceLines, TotalsByKindAndTheRememberedIssLine)
{
    ServiceLines e = engine();
    // Before any ISS line a new line starts at 5 % over nothing.
    TaxLine first = e.newLine();
    EXPECT_EQ(first.rate, m("5.0"));
    EXPECT_EQ(first.base, m("0"));
    TaxLine iss;
    iss.taxId = 61;
    iss.base = m("1000");
    iss.rate = m("2");
    e.post(iss, -1);
    TaxLine irrf;
    irrf.taxId = 62;
    irrf.base = m("1000");
    irrf.rate = m("1.5");
    e.post(irrf, -1);
    TaxLine inss;
    inss.taxId = 20;
    inss.base = m("1000");
    inss.rate = m("11");
    e.post(inss, -1);
    TaxLine foreign;  // a tax outside the list: left out of the totals
    foreign.taxId = 99;
    foreign.base = m("50");
    foreign.rate = m("10");
    e.post(foreign, -1);
    EXPECT_EQ(e.totals(), (ServiceTotals{m("20"), m("15"), m("110"), m("1000")}));
    EXPECT_EQ(e.remembered().taxId, 61);
    EXPECT_EQ(e.remembered().rate, m("2"));
    EXPECT_EQ(e.remembered().base, m("1000"));
    // A new line starts from the remembered ISS line.
    const TaxLine next = e.newLine();
    EXPECT_EQ(next.rate, m("2"));
    EXPECT_EQ(next.base, m("1000"));
    EXPECT_EQ(next.tax, m("20"));
    e.remove(0);
    EXPECT_EQ(e.totals().iss, m("0"));
    EXPECT_EQ(e.totals().valorContabil, m("0"));
}

TEST(ServiceLines, FirstDetailRowOfAnInvoiceWithoutLinesAddsTheIssLine)
{
    ServiceLines e = engine();
    EXPECT_TRUE(e.recalcPisCofins(m("800")));
    ASSERT_EQ(e.lines().size(), 1u);
    EXPECT_EQ(e.lines()[0].taxId, 61);
    EXPECT_EQ(e.lines()[0].rate, m("5.00"));
    EXPECT_EQ(e.lines()[0].base, m("800"));
    EXPECT_EQ(e.lines()[0].tax, m("40"));
    EXPECT_EQ(e.totals().iss, m("40"));
    // With a line already there, or no ISS tax in the list, nothing more.
    EXPECT_FALSE(e.recalcPisCofins(m("900")));
    EXPECT_EQ(e.lines().size(), 1u);
    ServiceLines noIss({taxOf(62, "07")}, {});
    EXPECT_FALSE(noIss.recalcPisCofins(m("800")));
    EXPECT_TRUE(noIss.lines().empty());
}

TEST(ServiceLines, TypedAccountingValueSpreadsTheDifferenceOnIssLines)
{
    struct Case {
        const char* parameter;
        const char* other;
    } cases[] = {{"ESI", "100.00"}, {"I", "100.00"}, {"ES", "0"}, {"N", "0"}};
    for (const Case& c : cases) {
        ServiceLines e = engine();
        for (int tax : {66, 61, 66}) {
            TaxLine l;
            l.taxId = tax;
            l.base = m("500");
            l.rate = m(tax == 61 ? "2" : "3");
            e.post(l, -1);
        }
        ASSERT_EQ(e.computedAccountingValue(), m("1500"));
        e.typedAccountingValue(m("1400"), QString::fromLatin1(c.parameter));
        EXPECT_EQ(e.lines()[0].other, m(c.other)) << c.parameter;
        EXPECT_EQ(e.lines()[2].other, m(c.other)) << c.parameter;
        EXPECT_EQ(e.lines()[1].other, m("0")) << c.parameter;  // the "15" line is not an "06" line
    }
}
