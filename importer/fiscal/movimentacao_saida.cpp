/*
 * Posts one communication invoice as an exit: a header of species "NFC", then one tax line for
 * each service line. The constructor checks the cost centre and looks up the branch's ICMS id,
 * which the notes of the run then share. getChave_NFSe tells whether a note is already posted, and
 * gravar writes it: first the accounting configuration of each CFOP, then the header, whose id the
 * lines need. The amounts of a line come from linhaSaida, which touches no database. The queries
 * are members used again from note to note, so each use binds them afresh.
 */
#include "movimentacao_saida.h"

#include <QDateTime>

namespace fiscal::trindle {

namespace {

// The tax of an NFCom exit when the branch's regime names no ICMS.
constexpr int kImpostoIcmsPadrao = 5;

}  // namespace

// The accounting value and the ICMS amount are copied under any regime; the regime decides how
// base, tax and other are filled. A service of 200.00 with base 200.00 and ICMS 36.00 gives, under
// trSimplesNacional, other 200.00 with base and tax left at zero and icms still 36.00. Under
// another regime it gives base 200.00, tax 36.00 and the ValorOutras of the line.
LinhaSaida linhaSaida(const nfse::TServicoNFSe& servico, TTipoRegime regime)
{
    LinhaSaida l;
    l.aliquota = servico.Aliquota;
    l.contabil = servico.ValorTotalServico;
    l.icms = servico.ValorICMS;
    if (regime == TTipoRegime::trSimplesNacional) {
        l.outras = servico.ValorTotalServico;
    } else {
        l.base = servico.BaseCalculo;
        l.imposto = servico.ValorICMS;
        l.outras = servico.ValorOutras;
    }
    return l;
}

// Takes the first row after sorting, so a regime with several taxes of kind "02" gives a
// repeatable answer: the lowest ir_depende wins, then the lowest tax id. A branch that is unknown
// or has no regime joins to nothing and gets kImpostoIcmsPadrao instead of an error.
int impostoIcmsFilial(db::Connection& c, int empresa, int filial)
{
    const db::Row icms = c.selectOne(
        QStringLiteral("select first 1 ir.id_imposto from filial f "
                       "join imposto_regime ir on ir.id_regime = f.id_regime "
                       "join imposto im on im.id_imposto = ir.id_imposto "
                       "where f.id_empresa = :e and f.id_filial = :f and im.im_tipo = '02' "
                       "order by ir.ir_depende, ir.id_imposto, ir.ir_vigora"),
        {{QStringLiteral("e"), empresa}, {QStringLiteral("f"), filial}});
    return icms.isEmpty() || icms.at(0).isNull() ? kImpostoIcmsPadrao : icms.at(0).toInt();
}

// The cost centre is checked before the ICMS lookup. A throw from either leaves no object behind,
// so gravar cannot run with a centre that failed the check.
MovimentacaoSaidaFiscal::MovimentacaoSaidaFiscal(db::Transaction& transacao, const ContextoMovimentacao& contexto)
    : transacao_(transacao),
      contexto_(contexto),
      porChave_(transacao, QStringLiteral("select first 1 id_lancamento, la_chave_nfe from lancamento_saida "
                                          "where id_empresa = :p_empresa_id and id_filial = :p_filial_id "
                                          "and la_chave_nfe = :p_chave_nfe")),
      // A document without its protocol has no key: it is known by its
      // number, series, party and species, as a service note without one.
      semChave_(transacao, QStringLiteral("select first 1 id_lancamento from lancamento_saida "
                                          "where id_empresa = :p_empresa_id and id_filial = :p_filial_id "
                                          "and la_nota_fiscal_inicial = :p_numero "
                                          "and la_serie = :p_serie and id_representante = :p_representante "
                                          "and la_especie = 'NFC' and coalesce(trim(la_chave_nfe), '') = ''")),
      configuracao_(transacao, QStringLiteral("select min(id_configuracao_contabil) from configuracao_codigo_fiscal "
                                              "where id_empresa = :e and id_codigo_fiscal = :cfop")),
      escritor_(transacao, {static_cast<int>(contexto.Empresa.Empresa_ID), static_cast<int>(contexto.Empresa.Filial_ID),
                            kUsuarioTrindle})
{
    db::Connection& c = transacao.connection();
    const int empresa = static_cast<int>(contexto_.Empresa.Empresa_ID);
    verificarCentroCusto(c, empresa, contexto_.CentroCusto_ID);
    // Read once and kept: a regime changed while the run goes on is not noticed.
    impostoIcms_ = impostoIcmsFilial(c, empresa, static_cast<int>(contexto_.Empresa.Filial_ID));
}

// A key made of blanks counts as none and goes to semChave_, which in turn matches stored rows
// whose key is null or blank. A note without a key therefore does not match a posting that has
// one, even with the same number, series and party.
bool MovimentacaoSaidaFiscal::getChave_NFSe(const nfse::TNFSe& nota, int representante)
{
    db::Query& q = nota.Chave_NFSe.trimmed().isEmpty() ? semChave_ : porChave_;
    q.clearParams();
    q.bind(QStringLiteral("p_empresa_id"), static_cast<int>(contexto_.Empresa.Empresa_ID))
        .bind(QStringLiteral("p_filial_id"), static_cast<int>(contexto_.Empresa.Filial_ID));
    // The two statements have different parameters, so the query chosen above decides what is
    // bound. The party takes part in the search without a key alone.
    if (&q == &porChave_) {
        q.bind(QStringLiteral("p_chave_nfe"), nota.Chave_NFSe);
    } else {
        q.bind(QStringLiteral("p_numero"), nota.NFSe_ID)
            .bind(QStringLiteral("p_serie"), nota.Serie)
            .bind(QStringLiteral("p_representante"), representante);
    }
    return !q.first().isEmpty();
}

// min() returns a row even when nothing matches, with null in it, so the null test is what catches
// a CFOP without a configuration. Where the company has several for one CFOP, the lowest id is
// taken: 12 and 7 give 7.
int MovimentacaoSaidaFiscal::configuracaoContabil(const QString& cfop)
{
    configuracao_.clearParams();
    configuracao_.bind(QStringLiteral("e"), static_cast<int>(contexto_.Empresa.Empresa_ID));
    configuracao_.bind(QStringLiteral("cfop"), cfop);
    const db::Row r = configuracao_.first();
    if (r.isEmpty() || r.at(0).isNull())
        throw db::Error(QStringLiteral("Sem configuração contábil para o CFOP %1! Inclua uma configuração do CFOP "
                                       "na empresa.")
                            .arg(cfop));
    return r.at(0).toInt();
}

// Returns the id of the new posting, or kJaLancada when the header call yields none. In that case
// no line is written.
int MovimentacaoSaidaFiscal::gravar(nfse::TNFSe& nota, int representante)
{
    if (!nota.DataEmissao.isValid()) throw db::Error(QStringLiteral("Data de emissão não informada"));
    const int empresa = static_cast<int>(contexto_.Empresa.Empresa_ID);
    const int filial = static_cast<int>(contexto_.Empresa.Filial_ID);
    // Every line's configuration is known before the header is written.
    std::vector<int> configuracoes;
    // Filled in the order of nota.Servicos, one entry per line even where a CFOP repeats, because
    // the loop that writes the lines reads configuracoes[i] by the same index. Merging repeats
    // here would give a line the configuration of another CFOP.
    for (const nfse::TServicoNFSe& s : nota.Servicos) configuracoes.push_back(configuracaoContabil(s.CFOP));

    const Currency zero;
    const postings::Gravacao g = escritor_.cabecalho(postings::Tabela::Saida, {
        {QStringLiteral("PID_EMPRESA"), empresa},
        {QStringLiteral("PID_FILIAL"), filial},
        {QStringLiteral("PID_LANCAMENTO"), 0},  // the procedure takes the next value of the exit generator
        {QStringLiteral("PLA_NOTA_FISCAL_INICIAL"), nota.NFSe_ID},
        {QStringLiteral("PLA_NOTA_FISCAL_FINAL"), nota.NFSe_ID},
        {QStringLiteral("PLA_ESPECIE"), QStringLiteral("NFC")},
        {QStringLiteral("PLA_SERIE"), nota.Serie},
        {QStringLiteral("PID_REPRESENTANTE"), representante},
        {QStringLiteral("PID_FORNECEDOR"), 0},
        {QStringLiteral("PID_CENTRO_CUSTO"), 0},
        {QStringLiteral("PLA_SAIDA"), nota.DataEmissao},
        {QStringLiteral("PLA_VALOR_CONTABIL"), nota.ValorTotalServico},
        {QStringLiteral("PLA_TIPO"), QStringLiteral("0")},
        {QStringLiteral("PLA_FILIAL"), 0},
        {QStringLiteral("PID_USUARIO"), kUsuarioTrindle},
        {QStringLiteral("PDT_UPDATE"), contexto_.hoje.startOfDay()},
        {QStringLiteral("PLA_TOT_ICMS"), nota.ValorICMS},
        {QStringLiteral("PLA_TOT_SUBST"), zero},
        {QStringLiteral("PLA_TOT_IPI"), zero},
        {QStringLiteral("PLA_TOT_OUTRO"), zero},
        {QStringLiteral("PID_ECF"), 0},
        {QStringLiteral("PLA_IMPORTACAO"), QStringLiteral("S")},
        {QStringLiteral("PID_REMETENTE_DESTINATARIO"), 0},
        {QStringLiteral("PLA_CHAVE_NFE"), nota.Chave_NFSe},
    });
    // Another import running at once posted the note first.
    if (!g) return kJaLancada;
    const int id = g.id;

    for (std::size_t i = 0; i < nota.Servicos.size(); ++i) {
        const nfse::TServicoNFSe& s = nota.Servicos[i];
        const LinhaSaida l = linhaSaida(s, contexto_.RegimeEmpresa);
        // The run's cost centre goes on the lines, while the header carries 0 for it. CFOP and
        // configuration may change from line to line; the tax id is the branch's for all of them.
        escritor_.linha(postings::Tabela::Saida, {
            {QStringLiteral("PID_EMPRESA"), empresa},
            {QStringLiteral("PID_FILIAL"), filial},
            {QStringLiteral("PID_LANCAMENTO"), id},
            {QStringLiteral("PID_CODIGO_FISCAL"), s.CFOP},
            {QStringLiteral("PID_IMPOSTO"), impostoIcms_},
            {QStringLiteral("PIT_VALOR_BASE"), l.base},
            {QStringLiteral("PIT_ALIQUOTA"), l.aliquota},
            {QStringLiteral("PIT_VALOR_IMPOSTO"), l.imposto},
            {QStringLiteral("PIT_VALOR_ISENTAS"), zero},
            {QStringLiteral("PIT_VALOR_OUTRAS"), l.outras},
            {QStringLiteral("PIT_OBSERVACAO"), QStringLiteral("")},
            {QStringLiteral("PIT_TVA"), zero},
            {QStringLiteral("PIT_VALOR_ICMS"), l.icms},
            {QStringLiteral("PID_DETALHE_FISCAL"), 0},
            {QStringLiteral("PID_CONFIGURACAO_CONTABIL"), configuracoes[i]},
            {QStringLiteral("PID_CUSTO"), contexto_.CentroCusto_ID},
            {QStringLiteral("PIT_SUB_COFINS"), QStringLiteral("N")},
            {QStringLiteral("PIT_SUB_PIS"), QStringLiteral("N")},
            {QStringLiteral("PIT_SUB_IPI"), QStringLiteral("S")},
            {QStringLiteral("PIT_VALOR_CONTABIL"), l.contabil},
        });
    }
    return id;
}

}  // namespace fiscal::trindle
