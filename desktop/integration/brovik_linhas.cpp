/*
 * Builds a document's tax lines in memory from its items' amounts. Goods and service items enter
 * by separate methods, which test each amount, look the tax up and hand a set of values to one
 * shared merging routine. That routine alone changes the lines, the header totals and the
 * accounting value, so the three stay in step. A tax that the lookup can't find is reported and
 * its amount skipped, while the item's other amounts still go through. The free functions work out
 * a document's expense ratio, payment type and error text without touching that state.
 */
#include "brovik_linhas.h"

#include <algorithm>

namespace fiscal::integration {

namespace {

const Currency kZero;

}  // namespace

// Freight 10, other expenses 5 and insurance 5 over goods of 200 give 0.1. A zero or negative
// goods total returns zero before the division is reached.
Currency rateioAcessorio(Currency frete, Currency outrasDespesas, Currency seguro, Currency totalProdutos)
{
    if (totalProdutos <= kZero) return {};
    return (frete + outrasDespesas + seguro) / totalProdutos;
}

// One later instalment is enough for "1". Invalid dates are passed over, and an empty list or an
// instalment due on the reference date itself gives "0".
QString tipoPagamento(const std::vector<QDate>& vencimentos, const QDate& referencia)
{
    const bool aPrazo = std::any_of(vencimentos.begin(), vencimentos.end(),
                                    [&](const QDate& d) { return d.isValid() && d > referencia; });
    return aPrazo ? QStringLiteral("1") : QStringLiteral("0");
}

QString mensagemImpostoInexistente(int idImposto, bool comEspaco)
{
    return QStringLiteral("[%1]%2Código do imposto não existe! No regime Tributário")
        .arg(idImposto)
        .arg(comEspaco ? QStringLiteral(" ") : QString());
}

// Without a service table, servicos_ copies the member tabela_, not the parameter, which has been
// moved from by then. This relies on tabela_ being declared before servicos_ in the class.
LinhasDocumento::LinhasDocumento(IdsImpostos ids, bool creditaIpi, bool creditaSubst, Currency rateio,
                                 TabelaImpostos tabela, exchange::ErrorList* resumo, TabelaImpostos servicos)
    : ids_(ids), creditaIpi_(creditaIpi), creditaSubst_(creditaSubst), rateio_(rateio), tabela_(std::move(tabela)),
      servicos_(servicos ? std::move(servicos) : tabela_), resumo_(resumo)
{
}

// Id 0 means the regime has no such tax, so it counts as missing without a lookup, as does an
// empty table, which would throw if called. Each failed lookup adds its own entry, so several
// items can report the same tax; a null summary only silences the report.
std::optional<FlagsImposto> LinhasDocumento::imposto(int id, bool comEspaco, const TabelaImpostos& tabela)
{
    std::optional<FlagsImposto> flags = id != 0 && tabela ? tabela(id) : std::nullopt;
    if (!flags && resumo_) resumo_->AddErro(QString::number(id), mensagemImpostoInexistente(id, comEspaco), exchange::kErro);
    return flags;
}

// Because goods pass an empty text rather than nothing, a later goods item without a remark blanks
// the one its merged line already had.
void LinhasDocumento::adiciona(int id, const FlagsImposto& flags, const ItemBrovik& item, const Valores& v,
                               bool mercadoria)
{
    // A goods line always takes the item's remark; a service line only a
    // remark the item has.
    adiciona(id, flags, item.cfop,
             mercadoria ? std::optional<QString>(item.observacao.value_or(QString())) : item.observacao, v, mercadoria);
}

// Compares the same three fields as the merge in adiciona, so the two tests must change together.
bool LinhasDocumento::existe(int idImposto, const QString& cfop, Currency aliquota) const
{
    return std::any_of(linhas_.begin(), linhas_.end(), [&](const LinhaImposto& l) {
        return l.imposto == idImposto && l.cfop == cfop && l.aliquota == aliquota;
    });
}

void LinhasDocumento::adiciona(int id, const FlagsImposto& flags, const QString& cfop,
                               const std::optional<QString>& observacao, const Valores& v, bool mercadoria)
{
    // The flags choose which amounts count. With base 100, tax 18 and outras 10, and only base and
    // outras flagged, the accounting value grows by 110.
    Currency contabil;
    if (flags.base) contabil += v.base;
    if (flags.imposto) contabil += v.imposto;
    if (flags.isentas) contabil += v.isentas;
    if (flags.outras) contabil += v.outras;
    valorContabil_ += contabil;

    // Tax, CFOP and rate form the key, so one CFOP at rates 12 and 18 keeps two lines. The search
    // is linear and new lines go at the end, which preserves first-seen order.
    auto it = std::find_if(linhas_.begin(), linhas_.end(), [&](const LinhaImposto& l) {
        return l.imposto == id && l.cfop == cfop && l.aliquota == v.aliquota;
    });
    if (it == linhas_.end()) {
        linhas_.push_back(LinhaImposto{id, cfop, v.aliquota, {}, {}, {}, {}, {}, {}});
        // push_back may reallocate the vector, so the iterator has to be taken again.
        it = linhas_.end() - 1;
    }
    it->base += v.base;
    it->valorImposto += v.imposto;
    it->isentas += v.isentas;
    it->outras += v.outras;
    it->valorContabil += contabil;
    // The last remark given wins, cut to 100 characters; no value leaves the line's text as it
    // was.
    if (observacao) it->observacao = observacao->left(100);
    // Service lines leave the header totals alone. For goods, the ICMS and IPI totals take the
    // separate carry amounts, so a tax such as PIS can have a value on its line without entering
    // either total.
    if (mercadoria) {
        totalIcms_ += v.carryIcms;
        totalIpi_ += v.carryIpi;
        totalOutro_ += v.outras;
    }
}

// The tax amount is also passed as the ICMS carry, whatever tax id is given. Zero amounts still
// create a line, since nothing is tested here but the tax.
bool LinhasDocumento::AdicionaLinha(int idImposto, const QString& cfop, Currency aliquota, Currency base,
                                    Currency imposto, Currency isentas, Currency outras,
                                    const std::optional<QString>& observacao)
{
    const auto f = this->imposto(idImposto, false, tabela_);
    if (!f) return false;
    adiciona(idImposto, *f, cfop, observacao, Valores{base, aliquota, imposto, isentas, outras, imposto, {}}, true);
    return true;
}

void LinhasDocumento::AdicionaMercadoria(const ItemBrovik& i)
{
    // The steps in their order: 1, 2 (a, b, c), 3, 4, 5, 6, 7, 8, 9.
    if (i.valorIcms > kZero) {
        if (auto f = imposto(ids_.icms, false, tabela_))
            adiciona(ids_.icms, *f, i, Valores{i.baseIcms, i.aliqIcms, i.valorIcms, {}, {}, i.valorIcms, {}}, true);
    }
    // Substitution and IPI that are not credited become "outras" of the ICMS line; credited, they
    // get lines of their own further down. The two conditions are opposites, so an amount is never
    // posted both ways.
    const bool substNaoCreditada = !creditaSubst_ && i.valorSubs > kZero;
    const bool ipiNaoCreditado = !creditaIpi_ && i.valorIpi > kZero;
    if (i.valorOutro > kZero || ipiNaoCreditado || substNaoCreditada || rateio_ > kZero) {
        if (auto f = imposto(ids_.icms, false, tabela_)) {
            // These use the item's ICMS rate to land on the line of the first step. An item with
            // base 100, rate 18, tax 18 and uncredited IPI 10 ends as one line with base 100, tax
            // 18 and outras 10.
            for (auto [cond, outra] : {std::pair{substNaoCreditada, i.valorSubs}, std::pair{ipiNaoCreditado, i.valorIpi},
                                       std::pair{i.valorOutro > kZero, i.valorOutro}})
                if (cond) adiciona(ids_.icms, *f, i, Valores{{}, i.aliqIcms, {}, {}, outra, {}, {}}, true);
        }
    }
    // No carry is passed here, so the rate difference stays out of the header's ICMS total.
    if (i.difValor > kZero) {
        if (auto f = imposto(ids_.difAliquota, false, tabela_))
            adiciona(ids_.difAliquota, *f, i, Valores{i.difBase, i.difAliquota, i.difValor, {}, {}, {}, {}}, true);
    }
    if (i.antValor > kZero) {
        if (auto f = imposto(ids_.antecipacao, false, tabela_))
            adiciona(ids_.antecipacao, *f, i, Valores{i.antBase, i.antAliquota, i.antValor, {}, {}, {}, {}}, true);
    }
    if (i.valorIsento > kZero) {
        if (auto f = imposto(ids_.icms, false, tabela_))
            adiciona(ids_.icms, *f, i, Valores{{}, i.aliqIcms, {}, i.valorIsento, {}, {}, {}}, true);
    }
    if (i.valorIpi > kZero && creditaIpi_) {
        if (auto f = imposto(ids_.ipi, false, tabela_))
            adiciona(ids_.ipi, *f, i,
                     Valores{i.baseIpi, i.aliqIpi, i.valorIpiProduto, {}, {}, {}, i.valorIpiProduto}, true);
    }
    // The lookup serves only to report a missing tax, as its flags are not used. The rate is left
    // at zero, so substitution items of one CFOP share a line.
    if (i.valorSubs > kZero && creditaSubst_) {
        // Its only amount counts in no accounting value.
        if (imposto(ids_.subst, false, tabela_))
            adiciona(ids_.subst, FlagsImposto{}, i, Valores{{}, {}, {}, {}, i.baseSubs, {}, {}}, true);
    }
    if (i.valorCofins > kZero) {
        if (auto f = imposto(ids_.cofins, true, tabela_))
            adiciona(ids_.cofins, *f, i, Valores{i.baseCofins, i.aliqCofins, i.valorCofins, {}, {}, {}, {}}, true);
    }
    if (i.valorPis > kZero) {
        if (auto f = imposto(ids_.pis, false, tabela_))
            adiciona(ids_.pis, *f, i, Valores{i.basePis, i.aliqPis, i.valorPis, {}, {}, {}, {}}, true);
    }
}

// A service of 500 at rate 5 with ISS 25 posts base 500 and tax 25. With no ISS, the whole 500
// goes to isentas under the same rate, so both cases can meet on one line.
void LinhasDocumento::AdicionaServico(const ItemBrovik& i)
{
    auto f = imposto(ids_.iss, true, servicos_);
    if (!f) return;
    if (i.valorIss > kZero)
        adiciona(ids_.iss, *f, i, Valores{i.valorTotal, i.aliqIss, i.valorIss, {}, {}, {}, {}}, false);
    else
        adiciona(ids_.iss, *f, i,
                 Valores{{}, i.aliqIss, {}, i.valorTotal, {}, {}, {}}, false);
}

}  // namespace fiscal::integration
