// The entry tax lines without a window: formulas, extra lines, notes,
// header totals and the fixed-asset credit.
#include "entries/entry_lines.h"

#include "testsupport.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::movements;

namespace {

constexpr int kSubst = 9000, kDif = 9001, kIpi = 9003, kOutro = 9006, kForaDaLista = 9099;

EntryContext baContext(const QDate& entry = QDate(2024, 3, 15))
{
    EntryContext c;
    c.entryTaxes = {
        {kImpostoIcms, "02", "ICMS", "3", "0", "3", "3", true},
        {kSubst, "00", "ICMS SUBST.", "0", "3", "0", "0", true},
        {kDif, "01", "DIF. ALÍQUOTA", "0", "0", "0", "0", true},
        {kIpi, "03", "IPI", "0", "3", "0", "0", true},
        {kImpostoAntecipacao, "13", "ANTECIPACAO ICMS", "0", "0", "0", "0", true},
        {kOutro, "06", "ISS", "0", "0", "0", "0", true},
    };
    c.cfopClass = {{"2.551", "04"}, {"1.551", "04"}, {"2.102", "00"}, {"1.102", "00"}, {"1.556", "01"}};
    c.branchUf = "BA";
    c.branchInternalRate = test::money("18");
    c.personUf = "SP";
    c.personExternalRate = test::money("12");
    c.entryDate = entry;
    return c;
}

TaxLine line(int tax, const char* cfop, const char* base, const char* rate, const char* exempt = "0",
             const char* other = "0")
{
    TaxLine l;
    l.taxId = tax;
    l.cfop = cfop;
    l.base = test::money(base);
    l.rate = test::money(rate);
    l.exempt = test::money(exempt);
    l.other = test::money(other);
    return l;
}

// Answers the way a user would; counts what was asked.
struct Answers : EntryLinesAsker {
    bool redo = false;
    std::optional<int> detail = 0;
    bool cancelSubstitution = false;
    std::optional<SubstitutionValues> typed;  // the user's corrections
    int cfopQuestions = 0, detailDialogs = 0, substitutionDialogs = 0;

    bool redoMismatchedCfop(const TaxLine&) override { ++cfopQuestions; return redo; }
    std::optional<int> fiscalDetail(const TaxInfo&, const TaxLine&) override { ++detailDialogs; return detail; }
    std::optional<SubstitutionValues> substitution(const TaxInfo&, const TaxLine&,
                                                   const SubstitutionValues& prepared) override
    {
        ++substitutionDialogs;
        if (cancelSubstitution) return std::nullopt;
        return typed ? *typed : prepared;
    }
};

class EntryLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AutoCalculation::resetMemory();
    }
    EntryRunState run;
    Answers answers;
};

}  // namespace

TEST(EntryFormulas, TaxesDiscountsAndSubstitution)
{
    EXPECT_EQ(lineTax(test::money("1000"), test::money("18")), test::money("180"));
    EXPECT_EQ(lineTax(test::money("33.33"), test::money("7")), test::money("2.3331"));  // four decimals, no cent rounding
    EXPECT_EQ(lineTax(test::money("1000"), test::money("0")), std::nullopt);

    EXPECT_EQ(substitutionTax(test::money("1000"), test::money("40"), test::money("18"), test::money("120")), test::money("132"));
    EXPECT_EQ(substitutionTax(test::money("333.33"), test::money("33.33"), test::money("17"), test::money("0")), test::money("75.5529"));

    struct Case {
        const char *tax, *percent, *expected;
    } discounts[] = {
        {"33.33", "10", "30.00"},  // discount 3.333 -> 3.33
        {"0.05", "50", "0.02"},    // discount 0.025 -> 0.03, halves away from zero
        {"33.33", "0", "33.33"},
        {"0", "10", "0"},
    };
    for (const Case& c : discounts) {
        SCOPED_TRACE(c.tax);
        EXPECT_EQ(discountedTax(test::money(c.tax), test::money(c.percent)), test::money(c.expected));
    }
}

TEST(EntryFormulas, CfopDigitOriginRateAndEntryDate)
{
    struct Case {
        const char *personUf, *digit, *rate;
        int days;
    } cases[] = {{"BA", "1", "18", 0}, {"SP", "2", "12", 3}, {"EX", "3", "4", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.personUf);
        EXPECT_EQ(cfopDigit(c.personUf, "BA"), c.digit);
        const Currency external = QString(c.personUf) == "EX" ? test::money("4") : test::money("12");
        EXPECT_EQ(originRate(c.personUf, external, "BA", test::money("18")), test::money(c.rate));
        EXPECT_EQ(proposedEntryDate(QDate(2024, 2, 28), c.personUf, "BA"), QDate(2024, 2, 28).addDays(c.days));
    }
    EXPECT_EQ(withCfopDigit("1.152", "2"), "2.152");
    EXPECT_EQ(withCfopDigit("", "2"), "");
}

TEST(EntryFormulas, FixedAssetCreditAndInstalments)
{
    EXPECT_EQ(fixedAssetCredit(line(5, "2.551", "0", "12", "0", "100.05"), "02", "04"), test::money("12.01"));
    EXPECT_EQ(fixedAssetCredit(line(5, "2.551", "0", "0", "0", "100"), "02", "01"), test::money("0"));
    EXPECT_EQ(fixedAssetCredit(line(5, "2.102", "0", "12", "0", "100"), "02", "00"), test::money("0"));
    TaxLine dif = line(kDif, "2.551", "1000", "6");
    dif.tax = test::money("60");
    EXPECT_EQ(fixedAssetCredit(dif, "01", "01"), test::money("60"));

    const std::vector<Instalment> parts = fixedAssetInstalments(test::money("100"), 3, QDate(2024, 3, 15));
    ASSERT_EQ(parts.size(), 3u);
    const QDate dues[] = {QDate(2024, 4, 1), QDate(2024, 5, 1), QDate(2024, 6, 1)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parts[i].number, i + 1);
        EXPECT_EQ(parts[i].due, dues[i]);
        EXPECT_EQ(parts[i].value, test::money("33.33"));
        EXPECT_EQ(parts[i].total, test::money("100"));
    }
    // December's instalments fall into the next year.
    EXPECT_EQ(fixedAssetInstalments(test::money("10"), 2, QDate(2024, 12, 31)).back().due, QDate(2025, 2, 1));
    EXPECT_TRUE(fixedAssetInstalments(test::money("100"), 0, QDate(2024, 3, 1)).empty());
}

TEST(EntryFormulas, BaseReduction)
{
    struct Case {
        int destination;
        const char *base, *exempt, *other, *tax;
    } cases[] = {
        {1, "600", "400", "0", "108"},
        {0, "600", "0", "400", "108"},
        {-1, "600", "0", "0", "108"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        TaxLine l = line(5, "1.102", "1000", "18");
        applyBaseReduction(l, test::money("1000"), test::money("40"), c.destination);
        EXPECT_EQ(l.base, test::money(c.base));
        EXPECT_EQ(l.exempt, test::money(c.exempt));
        EXPECT_EQ(l.other, test::money(c.other));
        EXPECT_EQ(l.tax, test::money(c.tax));
    }
}

// Codes "1" and "3" count a value in the posting's accounting value; each
// partial sum is rounded to cents.
TEST_F(EntryLinesTest, AccountingValueFollowsTheTaxCodes)
{
    EntryContext c = baContext();
    c.entryTaxes.push_back({7001, "06", "CODES", "1", "2", "3", "0", true});
    c.entryTaxes.push_back({7002, "06", "NO SUM", "3", "3", "3", "3", false});
    EntryLines lines(c, run);
    TaxLine a = line(7001, "2.102", "100.005", "10", "0.004", "50");
    lines.calculaValorImposto(a);
    EXPECT_EQ(a.tax, test::money("10.0005"));
    EXPECT_EQ(a.accountingValue, test::money("100.01"));  // base 100.01, then + 0.004 stays 100.01

    TaxLine b = line(7002, "2.102", "100", "10");
    b.accountingValue = test::money("7");
    lines.calculaValorImposto(b);
    EXPECT_EQ(b.accountingValue, test::money("7"));
}

TEST_F(EntryLinesTest, HeaderTotalsByKind)
{
    EntryLines lines(baContext(), run);
    std::vector<TaxLine> rows = {
        line(kImpostoIcms, "2.102", "1000", "12", "10", "20"),
        line(kSubst, "2.102", "0", "0"),
        line(kIpi, "2.102", "0", "0"),
        line(kDif, "2.551", "0", "0"),
        line(kOutro, "2.102", "0", "0"),
        line(kForaDaLista, "2.102", "0", "0"),
    };
    const char* taxes[] = {"120", "30", "50", "60", "5", "999"};
    const char* values[] = {"1030", "30", "50", "0", "0", "999"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].tax = test::money(taxes[i]);
        rows[i].accountingValue = test::money(values[i]);
    }
    lines.load(rows);
    const HeaderTotals t = lines.totals();
    EXPECT_EQ(t.icms, test::money("120"));
    EXPECT_EQ(t.subst, test::money("30"));
    EXPECT_EQ(t.ipi, test::money("50"));
    EXPECT_EQ(t.outro, test::money("5"));  // the rate difference has no header total
    EXPECT_EQ(t.valorContabil, test::money("1110"));  // the tax outside the list is skipped
    EXPECT_EQ(lines.antecipacaoBase(), test::money("1030"));
    EXPECT_EQ(lines.antecipacaoCredito(), test::money("120"));
    EXPECT_EQ(lines.fixedAssetCreditTotal(), test::money("60"));  // only the class 04 line
    EXPECT_EQ(lines.remembered().cfop, "2.102");
    EXPECT_EQ(lines.remembered().base, test::money("1000"));
}

// An ICMS line on a rate-difference CFOP leaves an open line with the
// difference of the rates; posting it puts its note on the ICMS line.
TEST_F(EntryLinesTest, RateDifferenceLine)
{
    EntryLines lines(baContext(), run);
    lines.setPerson("SP", test::money("12"), answers);
    EXPECT_EQ(lines.originRate(), test::money("12"));
    ASSERT_TRUE(lines.post(line(kImpostoIcms, "2.551", "0", "12", "0", "1000"), -1, answers));
    ASSERT_TRUE(lines.openLine().has_value());
    TaxLine dif = *lines.openLine();
    EXPECT_EQ(dif.taxId, kDif);
    EXPECT_EQ(dif.rate, test::money("6"));
    EXPECT_EQ(dif.base, test::money("1000"));
    EXPECT_EQ(dif.tax, test::money("60"));
    EXPECT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.fixedAssetCreditTotal(), test::money("120"));

    ASSERT_TRUE(lines.post(dif, -1, answers));
    EXPECT_FALSE(lines.openLine().has_value());
    ASSERT_EQ(lines.lines().size(), 2u);
    EXPECT_EQ(lines.lines()[0].note, "DIF.ALIQ.60,00");
    EXPECT_EQ(lines.fixedAssetCreditTotal(), test::money("180"));
    EXPECT_EQ(lines.pendingNote(), "");
}

// Without an other value there is no base for the rate difference: no
// line is offered.
TEST_F(EntryLinesTest, NoRateDifferenceLineWithoutABase)
{
    EntryLines lines(baContext(), run);
    lines.setPerson("SP", test::money("12"), answers);
    ASSERT_TRUE(lines.post(line(kImpostoIcms, "2.551", "1000", "12", "0", "0"), -1, answers));
    EXPECT_FALSE(lines.openLine().has_value());
    EXPECT_EQ(lines.lines().size(), 1u);
}

// The automatic anticipation line starts on 1 March 2004 whatever the date
// format of the machine.
TEST_F(EntryLinesTest, AnticipationLineFromMarch2004)
{
    struct Case {
        QDate entry;
        bool expected;
    } cases[] = {{QDate(2004, 2, 29), false}, {QDate(2004, 3, 1), true}, {QDate(2004, 1, 3), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toString(Qt::ISODate).toStdString());
        EntryLines lines(baContext(c.entry), run);
        lines.setPerson("SP", test::money("12"), answers);
        ASSERT_TRUE(lines.post(line(kImpostoIcms, "2.102", "1000", "12", "100", "200"), -1, answers));
        ASSERT_EQ(lines.lines().size(), c.expected ? 2u : 1u);
        if (!c.expected) continue;
        const TaxLine& antec = lines.lines()[1];
        EXPECT_EQ(antec.taxId, kImpostoAntecipacao);
        EXPECT_EQ(antec.rate, test::money("18"));
        EXPECT_EQ(antec.base, test::money("1300"));
        EXPECT_EQ(antec.tax, test::money("114"));  // 1300 x 18% - 120
        // Kept without a recalculation: the totals wait for the next one.
        EXPECT_EQ(lines.totals().outro, test::money("0"));
        EXPECT_EQ(lines.pendingNote(), "ANTEC.ICMS 114,00");
        lines.recalcTotais();
        EXPECT_EQ(lines.totals().outro, test::money("114"));
        EXPECT_EQ(lines.lines()[0].note, "ANTEC.ICMS 114,00");

        // Posting the ICMS line again edits the same anticipation line.
        TaxLine icms = lines.lines()[0];
        icms.base = test::money("2000");
        ASSERT_TRUE(lines.post(icms, 0, answers));
        ASSERT_EQ(lines.lines().size(), 2u);
        EXPECT_EQ(lines.lines()[1].base, test::money("2300"));
        EXPECT_EQ(lines.lines()[1].tax, test::money("174"));  // 2300 x 18% - 240
    }
}

// With a SIMBAHIA tax in the regime an ICMS line of base 0 takes its other
// value as the anticipation base, less the IPI.
TEST_F(EntryLinesTest, SimbahiaAnticipationCredit)
{
    EntryContext c = baContext();
    c.regimeHasSimbahia = true;
    EntryLines lines(c, run);
    TaxLine icms = line(kImpostoIcms, "2.102", "0", "17", "0", "500");
    TaxLine ipi = line(kIpi, "2.102", "0", "0");
    ipi.tax = test::money("50");
    lines.load({icms, ipi});
    EXPECT_EQ(lines.antecipacaoBase(), test::money("500"));
    EXPECT_EQ(lines.antecipacaoCredito(), test::money("76.50"));

    c.regimeHasSimbahia = false;
    EntryLines plain(c, run);
    plain.load({icms, ipi});
    EXPECT_EQ(plain.antecipacaoBase(), test::money("500"));
    EXPECT_EQ(plain.antecipacaoCredito(), test::money("0"));
}

TEST_F(EntryLinesTest, SubstitutionLineThroughTheAutomaticCalculation)
{
    EntryLines lines(baContext(), run);
    lines.setPerson("SP", test::money("12"), answers);
    TaxLine subst = line(kSubst, "2.403", "1000", "0");
    subst.margin = test::money("40");

    answers.cancelSubstitution = true;
    EXPECT_FALSE(lines.post(subst, -1, answers));
    EXPECT_TRUE(lines.lines().empty());

    answers.cancelSubstitution = false;
    answers.typed = SubstitutionValues{test::money("1000"), test::money("40"), test::money("18"), test::money("120"), test::money("132")};
    ASSERT_TRUE(lines.post(subst, -1, answers));
    const TaxLine& kept = lines.lines()[0];
    EXPECT_EQ(kept.rate, test::money("18"));
    EXPECT_EQ(kept.ownIcms, test::money("120"));
    EXPECT_EQ(kept.tax, test::money("132"));
    EXPECT_EQ(kept.accountingValue, test::money("132"));
    EXPECT_EQ(lines.totals().subst, test::money("132"));
    EXPECT_EQ(lines.pendingNote(), "SUBST.1.000,00 132,00");

    // Accumulating: the next line takes its own base and margin with the
    // remembered rate and own ICMS, without the dialog.
    lines.autoCalculation.accumulate = true;
    TaxLine next = line(kSubst, "2.401", "500", "0");
    next.margin = test::money("0");
    ASSERT_TRUE(lines.post(next, -1, answers));
    EXPECT_EQ(answers.substitutionDialogs, 2);
    EXPECT_EQ(lines.lines()[1].margin, test::money("40"));
    EXPECT_EQ(lines.lines()[1].tax, test::money("6"));  // 700 x 18% - 120
}

TEST_F(EntryLinesTest, QuestionsBeforeALineIsKept)
{
    EntryContext c = baContext();
    c.cfopWithDetail = {"2.102"};
    EntryLines lines(c, run);
    lines.setPerson("SP", test::money("12"), answers);

    answers.redo = true;  // the CFOP's digit is for a person of the branch's state
    EXPECT_FALSE(lines.post(line(kOutro, "1.102", "10", "5"), -1, answers));
    EXPECT_EQ(answers.cfopQuestions, 1);
    answers.redo = false;
    EXPECT_TRUE(lines.post(line(kOutro, "1.102", "10", "5"), -1, answers));
    EXPECT_EQ(lines.lines().size(), 1u);

    answers.detail = std::nullopt;
    EXPECT_FALSE(lines.post(line(kOutro, "2.102", "10", "5"), -1, answers));
    answers.detail = 7;
    ASSERT_TRUE(lines.post(line(kOutro, "2.102", "10", "5"), -1, answers));
    EXPECT_EQ(lines.lines().back().fiscalDetail, 7);
    EXPECT_EQ(answers.cfopQuestions, 2);
    EXPECT_EQ(answers.detailDialogs, 2);
}

// A new person rewrites the CFOP digit of every line and gives the ICMS and
// substitution lines the new origin rate.
TEST_F(EntryLinesTest, ChangingThePersonRewritesTheLines)
{
    EntryLines lines(baContext(), run);
    lines.setPerson("SP", test::money("12"), answers);
    TaxLine other = line(kOutro, "2.152", "100", "5");
    lines.load({line(kImpostoIcms, "2.152", "1000", "12"), other});
    lines.setPerson("BA", test::money("0"), answers);
    EXPECT_EQ(lines.expectedDigit(), "1");
    EXPECT_EQ(lines.originRate(), test::money("18"));
    EXPECT_EQ(lines.lines()[0].cfop, "1.152");
    EXPECT_EQ(lines.lines()[0].rate, test::money("18"));
    EXPECT_EQ(lines.lines()[0].tax, test::money("180"));
    EXPECT_EQ(lines.lines()[1].cfop, "1.152");
    EXPECT_EQ(lines.lines()[1].rate, test::money("5"));
    EXPECT_EQ(lines.totals().icms, test::money("180"));
    EXPECT_EQ(answers.cfopQuestions, 0);

    // With the fixed rate on only the digit follows the person.
    lines.setFixedRate(test::money("7"));
    lines.setPerson("EX", test::money("4"), answers);
    EXPECT_EQ(lines.expectedDigit(), "3");
    EXPECT_EQ(lines.originRate(), test::money("7"));
    EXPECT_EQ(lines.lines()[0].cfop, "1.152");
    lines.setFixedRate(std::nullopt);
}

TEST_F(EntryLinesTest, TypedAccountingValueGoesToTheIcmsLines)
{
    EntryLines lines(baContext(), run);
    TaxLine a = line(kImpostoIcms, "2.102", "100", "12");
    TaxLine b = line(kImpostoIcms, "2.102", "200", "7");
    lines.calculaValorImposto(a);
    lines.calculaValorImposto(b);
    lines.load({a, b, line(kOutro, "2.102", "0", "0")});
    EXPECT_EQ(lines.runningSum(), test::money("300"));

    lines.typedAccountingValue(test::money("310"), "N");
    EXPECT_EQ(lines.lines()[0].other, test::money("0"));
    lines.typedAccountingValue(test::money("310"), "E");
    EXPECT_EQ(lines.lines()[0].other, test::money("10"));
    EXPECT_EQ(lines.lines()[1].other, test::money("10"));
    EXPECT_EQ(lines.lines()[2].other, test::money("0"));
    EXPECT_EQ(lines.lines()[1].accountingValue, test::money("210"));
}

// A new line is filled from the last ICMS line and the origin rate.
TEST_F(EntryLinesTest, NewLineDefaults)
{
    EntryLines lines(baContext(), run);
    lines.setPerson("SP", test::money("12"), answers);
    lines.load({line(kImpostoIcms, "2.102", "250", "12")});
    const TaxLine fresh = lines.newLine();
    EXPECT_EQ(fresh.cfop, "2.102");
    EXPECT_EQ(fresh.base, test::money("250"));
    EXPECT_EQ(fresh.rate, test::money("12"));
    EXPECT_EQ(fresh.tax, test::money("30"));
    EXPECT_EQ(fresh.costCentre, 1);
    EXPECT_EQ(fresh.taxId, 0);
}

// ---- The exit side of the same engine ------------------------------------------

namespace {

EntryContext exitContext(const QDate& exit = QDate(2024, 3, 15))
{
    EntryContext c = baContext(exit);
    c.side = PostingSide::Exit;
    c.cfopClass = {{"6.551", "04"}, {"6.102", "01"}};
    return c;
}

}  // namespace

TEST(ExitFormulas, CfopDigitsOfBothSides)
{
    struct Case {
        const char* uf;
        const char* exitDigit;
        const char* entryDigit;
    } cases[] = {{"BA", "5", "1"}, {"SP", "6", "2"}, {"EX", "7", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uf);
        EntryRunState run;
        EntryLines lines(exitContext(), run);
        struct : EntryLinesAsker {
            bool redoMismatchedCfop(const TaxLine&) override { return false; }
            std::optional<int> fiscalDetail(const TaxInfo&, const TaxLine&) override { return 0; }
            std::optional<SubstitutionValues> substitution(const TaxInfo&, const TaxLine&,
                                                           const SubstitutionValues& v) override { return v; }
        } asker;
        lines.setPerson(c.uf, test::money("12"), asker);
        EXPECT_EQ(lines.expectedDigit(), c.exitDigit);
        EXPECT_EQ(lines.entryDigit(), c.entryDigit);
        EXPECT_EQ(exitCfopDigit(c.uf, "BA"), c.exitDigit);
    }
    // The discount prompt of an exit starts from base x rate / 100.
    TaxLine l = line(kImpostoIcms, "6.102", "333.30", "10");
    l.tax = test::money("1");
    EXPECT_EQ(exitDiscountedTax(l, test::money("10")), test::money("30"));
    // A new exit line carries the substitution flags "N", "N", "S".
    EXPECT_EQ(l.subCofins + l.subPis + l.subIpi, "NNS");
}

// The anticipation line of an exit: from 1 March 2004 on, on ICMS or IPI
// lines of the exit anticipation CFOPs only, and in the totals at once. The
// cut-off is a date, whatever the locale of the process.
TEST_F(EntryLinesTest, ExitAnticipationLine)
{
    const QLocale before;
    struct Case {
        const char* locale;
        QDate exit;
        int tax;
        const char* cfop;
        bool expected;
    } cases[] = {
        {"pt_BR", QDate(2004, 3, 1), kImpostoIcms, "6.202", true},
        {"pt_BR", QDate(2004, 2, 29), kImpostoIcms, "6.202", false},
        {"en_US", QDate(2004, 3, 1), kImpostoIcms, "6.202", true},
        {"en_US", QDate(2004, 2, 29), kImpostoIcms, "6.202", false},
        {"en_US", QDate(2004, 1, 3), kImpostoIcms, "6.202", false},
        {"pt_BR", QDate(2024, 3, 15), kIpi, "6.411", true},
        {"pt_BR", QDate(2024, 3, 15), kImpostoIcms, "6.209", true},
        // The entry CFOPs ask nothing on an exit.
        {"pt_BR", QDate(2024, 3, 15), kImpostoIcms, "6.102", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.exit.toString(Qt::ISODate).toStdString() + " " + c.cfop);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EntryLines lines(exitContext(c.exit), run);
        lines.setPerson("SP", test::money("12"), answers);
        ASSERT_TRUE(lines.post(line(c.tax, c.cfop, "1000", "12", "100", "200"), -1, answers));
        ASSERT_EQ(lines.lines().size(), c.expected ? 2u : 1u);
        if (!c.expected) {
            EXPECT_EQ(lines.totals().outro, test::money("0"));
            continue;
        }
        const TaxLine& antec = lines.lines()[1];
        EXPECT_EQ(antec.taxId, kImpostoAntecipacao);
        if (c.tax != kImpostoIcms) continue;
        EXPECT_EQ(antec.base, test::money("1300"));
        EXPECT_EQ(antec.tax, test::money("114"));  // 1300 x 18% - 120
        // In the totals at once, and no note of its own on an exit.
        EXPECT_EQ(lines.totals().outro, test::money("114"));
        EXPECT_EQ(lines.totals().icms, test::money("120"));
        EXPECT_TRUE(lines.lines()[0].note.isEmpty());
    }
    QLocale::setDefault(before);
}

// No rate-difference line, no fixed-asset credit; a kind "01" line counts
// with the other taxes; the anticipation figures outlive a recalculation.
TEST_F(EntryLinesTest, ExitTotals)
{
    EntryLines lines(exitContext(), run);
    lines.setPerson("SP", test::money("12"), answers);
    ASSERT_TRUE(lines.post(line(kImpostoIcms, "6.551", "1000", "12", "0", "1000"), -1, answers));
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_FALSE(lines.openLine().has_value());
    EXPECT_EQ(lines.fixedAssetCreditTotal(), test::money("0"));
    ASSERT_TRUE(lines.post(line(kDif, "6.551", "100", "6"), -1, answers));
    EXPECT_EQ(lines.totals().outro, test::money("6"));

    EntryLines antec(exitContext(), run);
    antec.setPerson("SP", test::money("12"), answers);
    ASSERT_TRUE(antec.post(line(kImpostoIcms, "6.202", "1000", "12"), -1, answers));
    EXPECT_EQ(antec.antecipacaoBase(), test::money("1000"));
    antec.remove(0);
    // Kept from the previous recalculation until a line sets them.
    EXPECT_EQ(antec.antecipacaoBase(), test::money("1000"));
    EXPECT_EQ(antec.antecipacaoCredito(), test::money("120"));
}

// A typed accounting value above the lines' sum with "S" changes the other
// value of the first ICMS line only; "E" is the entries' and does nothing here.
TEST_F(EntryLinesTest, ExitTypedAccountingValueChangesTheFirstIcmsLine)
{
    EntryLines lines(exitContext(), run);
    TaxLine a = line(kImpostoIcms, "6.102", "100", "12");
    TaxLine b = line(kImpostoIcms, "6.102", "200", "7");
    lines.calculaValorImposto(a);
    lines.calculaValorImposto(b);
    lines.load({line(kOutro, "6.102", "0", "0"), a, b});
    EXPECT_EQ(lines.firstIcmsIndex(), 1);

    lines.typedAccountingValue(test::money("302"), "E");
    EXPECT_EQ(lines.lines()[1].other, test::money("0"));
    lines.typedAccountingValue(test::money("302"), "S");
    EXPECT_EQ(lines.lines()[0].other, test::money("0"));
    EXPECT_EQ(lines.lines()[1].other, test::money("2"));
    EXPECT_EQ(lines.lines()[1].accountingValue, test::money("102"));
    EXPECT_EQ(lines.lines()[2].other, test::money("0"));
}

// The exit forms have their own fixed-rate switch.
TEST(ExitFormulas, OwnFixedRateSwitch)
{
    EXPECT_NE(&EntryRunState::shared(), &EntryRunState::sharedExit());
}
