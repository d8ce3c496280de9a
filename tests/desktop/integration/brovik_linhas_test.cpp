// The tax lines of a Brovik document: the goods steps with and without
// credited IPI and tax substitution, the merge by tax, CFOP and rate, the
// header totals and accounting value, the ISS of services, the missing
// taxes, the payment kind and the accessory share.
#include "integration/brovik_linhas.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <map>

using namespace fiscal;
using namespace fiscal::integration;
using test::money;

namespace {

// Feeds hand-made items to LinhasDocumento and checks the lines, the header totals and the
// accounting value it gathers, without a database. The rules on credited IPI and substitution, the
// accessory amount, the tax table and the summary are fixed when the document is built, so each
// variant needs a new one. Items added afterwards accumulate in it. The helpers supply the table
// of taxes, a basic good and a text form of the lines in which order counts.
const IdsImpostos kIds{2, 3, 5, 10, 13, 0, 12, 20};  // the regime has no COFINS

// Every tax of the regime counts all its amounts, but IPI counts none.
TabelaImpostos tabela()
{
    // Gives a function that looks up a tax by its id and returns nullopt for an unknown one, such
    // as the 0 that stands for COFINS in kIds. The flags decide which amounts of a line count in
    // the accounting value.
    return [](int id) -> std::optional<FlagsImposto> {
        static const std::map<int, FlagsImposto> taxes{{2, {true, true, true, true}},  {3, {false, false, false, false}},
                                                        {5, {true, true, true, true}},  {10, {true, true, true, true}},
                                                        {13, {true, true, true, true}}, {12, {true, true, true, true}},
                                                        {20, {true, true, true, false}}};
        const auto it = taxes.find(id);
        if (it == taxes.end()) return std::nullopt;
        return it->second;
    };
}

// "tax cfop rate: base tax exempt other", one text a line.
QStringList text(const LinhasDocumento& d)
{
    // The first arg takes the number and fills the lowest marker, %1; the second takes only
    // strings and fills the remaining six in one pass.
    QStringList out;
    for (const LinhaImposto& l : d.linhas())
        out << QStringLiteral("%1 %2 %3: %4 %5 %6 %7")
                   .arg(l.imposto)
                   .arg(l.cfop, l.aliquota.toString(4), l.base.toString(4), l.valorImposto.toString(4),
                        l.isentas.toString(4), l.outras.toString(4));
    return out;
}

// A good without any amount, which by itself gives no line. Each test sets only the values it is
// about.
ItemBrovik goods(const char* cfop = "1.102")
{
    ItemBrovik i;
    i.cfop = QString::fromLatin1(cfop);
    i.situacaoEstoque = QStringLiteral("0");
    i.observacao = QStringLiteral("MERCADORIA");
    return i;
}

}  // namespace

TEST(BrovikLines, IpiNotCreditedGoesToTheIcmsLinesOther)
{
    exchange::ErrorList summary;
    ItemBrovik i = goods();
    i.valorIcms = money("18");
    i.baseIcms = money("100");
    i.aliqIcms = money("18");
    i.valorIpi = money("10");
    i.valorIpiProduto = money("10");
    i.baseIpi = money("100");
    i.aliqIpi = money("10");
    i.valorOutro = money("5");

    // The same item under both rules. Uncredited, the 10 of IPI joins the 5 of other on the ICMS
    // line: 100 + 18 + 15 = 133. Credited, it has a line and a total of its own, but none of its
    // flags are set: 100 + 18 + 5 = 123.
    struct Case {
        bool creditaIpi;
        QStringList lines;
        const char *icms, *ipi, *outro, *contabil;
    };
    for (const Case& c :
         {Case{false, {QStringLiteral("2 1.102 18.0000: 100.0000 18.0000 0.0000 15.0000")}, "18", "0", "15", "133"},
          Case{true,
               {QStringLiteral("2 1.102 18.0000: 100.0000 18.0000 0.0000 5.0000"),
                QStringLiteral("3 1.102 10.0000: 100.0000 10.0000 0.0000 0.0000")},
               "18", "10", "5", "123"}}) {
        SCOPED_TRACE(c.creditaIpi);
        LinhasDocumento d(kIds, c.creditaIpi, false, {}, tabela(), &summary);
        d.AdicionaMercadoria(i);
        EXPECT_EQ(text(d), c.lines);
        EXPECT_EQ(d.totalIcms(), money(c.icms));
        EXPECT_EQ(d.totalIpi(), money(c.ipi));
        EXPECT_EQ(d.totalOutro(), money(c.outro));
        EXPECT_EQ(d.totalSubst(), money("0"));
        EXPECT_EQ(d.valorContabil(), money(c.contabil));
    }
    EXPECT_TRUE(summary.isEmpty());
}

TEST(BrovikLines, LinesMergeByTaxCfopAndRateInTheOrderTheyCome)
{
    LinhasDocumento d(kIds, true, false, {}, tabela(), nullptr);
    // The third item repeats CFOP and rate of the first and comes after another rate, so it must
    // join the first line, 100 + 200 = 300 and 18 + 36 = 54, without moving it. The fourth differs
    // only in CFOP and stays apart.
    for (auto [cfop, rate, base] : {std::tuple{"5.102", "18", "100"}, std::tuple{"5.102", "12", "50"},
                                    std::tuple{"5.102", "18", "200"}, std::tuple{"6.102", "18", "10"}}) {
        ItemBrovik i = goods(cfop);
        i.baseIcms = money(base);
        i.aliqIcms = money(rate);
        i.valorIcms = Currency::percentOf(money(base), money(rate));
        d.AdicionaMercadoria(i);
    }
    EXPECT_EQ(text(d), (QStringList{QStringLiteral("2 5.102 18.0000: 300.0000 54.0000 0.0000 0.0000"),
                                    QStringLiteral("2 5.102 12.0000: 50.0000 6.0000 0.0000 0.0000"),
                                    QStringLiteral("2 6.102 18.0000: 10.0000 1.8000 0.0000 0.0000")}));
    EXPECT_EQ(d.totalIcms(), money("61.8"));
}

TEST(BrovikLines, CreditedSubstitutionIsAnOtherAmountOutsideTheTotals)
{
    // Amount and base of the substitution differ, 30 and 200, so the result shows which of them
    // was used.
    ItemBrovik i = goods();
    i.valorSubs = money("30");
    i.baseSubs = money("200");
    i.valorIsento = money("40");
    i.aliqIcms = money("17");

    LinhasDocumento credited(kIds, true, true, {}, tabela(), nullptr);
    credited.AdicionaMercadoria(i);
    // Credited, the base of 200 goes to a line of tax 5 at rate 0. It stays out of the accounting
    // value even though all flags of that tax are set, which leaves the exempt 40.
    EXPECT_EQ(text(credited), (QStringList{QStringLiteral("2 1.102 17.0000: 0.0000 0.0000 40.0000 0.0000"),
                                           QStringLiteral("5 1.102 0.0000: 0.0000 0.0000 0.0000 200.0000")}));
    EXPECT_EQ(credited.totalSubst(), money("0"));
    EXPECT_EQ(credited.valorContabil(), money("40"));

    // Not credited: the substitution is the ICMS line's other amount, put
    // before the exempt amount of the same line.
    LinhasDocumento notCredited(kIds, true, false, {}, tabela(), nullptr);
    notCredited.AdicionaMercadoria(i);
    // Here the amount of 30 is used and not the base, and no line of tax 5 appears. The accounting
    // value is 40 + 30 = 70.
    EXPECT_EQ(text(notCredited), QStringList{QStringLiteral("2 1.102 17.0000: 0.0000 0.0000 40.0000 30.0000")});
    EXPECT_EQ(notCredited.valorContabil(), money("70"));
}

TEST(BrovikLines, AMissingTaxIsListedOnceAndWritesNoLine)
{
    exchange::ErrorList summary;
    LinhasDocumento d(kIds, true, false, {}, tabela(), &summary);
    // Two equal items meet the missing tax twice, which is what shows that it is listed only once.
    for (int n = 0; n < 2; ++n) {
        ItemBrovik i = goods();
        i.valorCofins = money("7.6");
        i.baseCofins = money("100");
        i.aliqCofins = money("7.6");
        i.valorPis = money("1.65");
        i.basePis = money("100");
        i.aliqPis = money("1.65");
        d.AdicionaMercadoria(i);
    }
    ASSERT_EQ(summary.count(), 1);
    EXPECT_EQ(summary.linhas()[0].texto, QStringLiteral("[0] Código do imposto não existe! No regime Tributário"));
    EXPECT_EQ(summary.QtdeErros(), 1);
    // The missing COFINS doesn't hold back the rest of the item: the PIS of both is merged, 100 +
    // 100 = 200 and 1.65 + 1.65 = 3.30.
    EXPECT_EQ(text(d), QStringList{QStringLiteral("12 1.102 1.6500: 200.0000 3.3000 0.0000 0.0000")});
    // With false as the second argument the text follows the bracket directly, without the space
    // seen in "[0] Código".
    EXPECT_EQ(mensagemImpostoInexistente(9003, false), QStringLiteral("[9003]Código do imposto não existe! No regime Tributário"));
}

TEST(BrovikLines, ServicesGiveIssLinesTaxedOrExempt)
{
    LinhasDocumento d(kIds, true, false, {}, tabela(), nullptr);
    ItemBrovik taxed;
    taxed.cfop = QStringLiteral("5.933");
    taxed.situacaoEstoque = QStringLiteral("2");
    taxed.valorTotal = money("1000");
    taxed.aliqIss = money("5");
    taxed.valorIss = money("50");
    // Differs from the taxed one in having no ISS amount. That alone makes its total exempt; the
    // rate of 2 stays on the line and keeps it apart from the 5 % line.
    ItemBrovik exempt = taxed;
    exempt.valorIss = {};
    exempt.aliqIss = money("2");
    exempt.valorTotal = money("300");
    d.AdicionaServico(taxed);
    d.AdicionaServico(exempt);
    d.AdicionaServico(taxed);
    EXPECT_EQ(text(d), (QStringList{QStringLiteral("20 5.933 5.0000: 2000.0000 100.0000 0.0000 0.0000"),
                                    QStringLiteral("20 5.933 2.0000: 0.0000 0.0000 300.0000 0.0000")}));
    // The ISS is added to the base here: 2000 + 100 + 300 = 2400.
    EXPECT_EQ(d.valorContabil(), money("2400"));
    EXPECT_EQ(d.totalOutro(), money("0"));
    EXPECT_EQ(d.totalIcms(), money("0"));
}

TEST(BrovikLines, PaymentKindAndAccessoryShare)
{
    const QDate ref(2026, 3, 3);
    // No due date, or one on the reference day itself, gives "0"; a date after it makes the kind
    // "1".
    EXPECT_EQ(tipoPagamento({}, ref), QStringLiteral("0"));
    EXPECT_EQ(tipoPagamento({ref}, ref), QStringLiteral("0"));
    EXPECT_EQ(tipoPagamento({ref.addDays(-5), ref.addDays(1)}, ref), QStringLiteral("1"));

    // A zero in the last argument, the divisor, gives zero instead of a division. Otherwise the
    // share is rounded to four places: 1 / 3 = 0.3333 and 2 / 3 = 0.6667.
    EXPECT_EQ(rateioAcessorio(money("10"), money("0"), money("0"), money("0")), money("0"));
    EXPECT_EQ(rateioAcessorio(money("1"), money("0"), money("0"), money("3")), money("0.3333"));
    EXPECT_EQ(rateioAcessorio(money("2"), money("0"), money("0"), money("3")), money("0.6667"));

    // A share alone makes step 2 run, with nothing to add.
    LinhasDocumento d(kIds, true, false, money("0.1"), tabela(), nullptr);
    d.AdicionaMercadoria(goods());
    EXPECT_TRUE(d.linhas().empty());
}
