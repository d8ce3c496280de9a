/*
 * Turns a service note into header amounts, tax lines summed by tax and rate, a PIS/COFINS row and
 * an instalment. regraCabecalho settles the optant and the situation and stores them in the note,
 * where linhasImposto reads them, so they must run in that order. gravar calls both before its
 * first write, so a note they refuse leaves nothing written, and then sends header and lines by
 * the input positions the constructor resolved. anteciparChaves fills two sets of keys in batches;
 * getChave_NFSe answers from them and gravar adds what it posts.
 */
#include "movimentacao_servico.h"

#include <QDateTime>

#include <iterator>

namespace fiscal::trindle {

namespace {

const Currency kZero;
// The raw form counts ten-thousandths: 6500 / 10000 = 0.65.
const Currency kAliquotaPis = Currency::fromRaw(6500);  // 0.65 %
const Currency kAliquotaCofins = Currency::fromUnits(3);
const Currency kAliquotaInss = Currency::fromUnits(11);

// Names the layouts for which linhaIss takes an item "00.00" without ISS as exempt; under the
// others such an item goes on to the next tests.
bool layoutComItemIsento(nfse::TLayoutMunicipios l)
{
    return l == nfse::TLayoutMunicipios::tpSalvador || l == nfse::TLayoutMunicipios::tpFeiraSantana ||
           l == nfse::TLayoutMunicipios::tpBeloHorizonte;
}

// Adds a line to the note's lines, summed into the one of the same tax and
// rate. The note's own base goes in once: two service lines of the same
// rate are still one base of the note, not twice it.
void somar(std::vector<LinhaImposto>& linhas, const LinhaImposto& l)
{
    // The list holds no two lines of the same tax and rate, as lines of service items enter
    // through here, so the first match is the one to add to. ISS at 2 % and at 5 % stay two lines.
    for (LinhaImposto& x : linhas)
        if (x.imposto == l.imposto && x.aliquota == l.aliquota) {
            // Two ISS lines at 5 % on a note with base 1000.00, with ISS of 20.00 and 30.00, end
            // as base 1000.00 and value 50.00. Bases of the service lines do add up: IR on 400.00
            // and on 600.00 gives 1000.00.
            if (!l.baseDaNota || !x.baseDaNota) x.base += l.base;
            // The flag must stay set once the note's base is in the sum. If a line with base 0
            // came first, the next one adds the note's base and sets the flag, and a third adds no
            // base.
            x.baseDaNota = x.baseDaNota || l.baseDaNota;
            x.valor += l.valor;
            x.isentas += l.isentas;
            x.outras += l.outras;
            x.contabil += l.contabil;
            return;
        }
    linhas.push_back(l);
}

// The line of the ISS table for one service line.
LinhaImposto linhaIss(const nfse::TNFSe& nota, const nfse::TServicoNFSe& s, const QString& retido, const QString& optante)
{
    // Retention is tested before the optant, so a note of an optant ("1") with retained ISS still
    // posts base and value. Without retention, an optant's service of 200.00 with ISS 10.00 posts
    // 200.00 as other, with no base and no tax.
    const Currency v = s.ValorISS;
    LinhaImposto l;
    l.imposto = kImpostoIss;
    l.aliquota = s.Aliquota;
    if (v > kZero) {
        l.contabil = s.Valor_Servico;
        if (retido == u'S') {
            l.base = nota.BaseCalculo;
            l.baseDaNota = true;
            l.valor = v;
        } else if (optante == u'1') {
            l.outras = s.Valor_Servico;
        } else if (optante == u'2') {
            l.base = nota.BaseCalculo;
            l.baseDaNota = true;
            l.valor = v;
        } else {
            l.valor = v;
        }
    } else if (s.ValorISS_Retido == kZero && s.Servico_ID == QStringLiteral("00.00") && layoutComItemIsento(nota.LayoutNF)) {
        // With the rate cleared, exempt items gather in the ISS line of rate 0, whatever rate they
        // state.
        l.aliquota = kZero;
        l.isentas = s.Valor_Servico;
    } else if (s.ValorISS_Retido == kZero &&
               (nota.SituacaodaNota == QStringLiteral("P") || nota.SituacaodaNota == QStringLiteral("L")) &&
               nota.ValorISS == kZero && nota.Aliquota == kZero) {
        // Depends on the letter regraCabecalho stored in the note. A note with situation "R" does
        // not come here: it takes the last branch, which posts the accounting value alone.
        l.outras = s.ValorTotalServico;
        l.contabil = s.ValorTotalServico;
    } else {
        // Also an ISS of 0 whose retained value is not: nothing to post but
        // the line's value.
        l.contabil = s.Valor_Servico;
    }
    return l;
}

}  // namespace

// Each step may overwrite the one before. An optant's note with 50.00 of retained ISS is first "L"
// with an ISS total of 0, then "R" with 50.00; if it is also cancelled, it ends as "C" with 0.
CabecalhoServico regraCabecalho(nfse::TNFSe& nota, bool optanteUsuario)
{
    CabecalhoServico c;
    QString optante = nota.OptanteSimplesNacional;
    // Any text other than "1" or "2" counts as no answer, so from here on the note holds one of
    // the two.
    if (optante != QStringLiteral("1") && optante != QStringLiteral("2")) optante.clear();
    if (optante.isEmpty()) optante = optanteUsuario ? QStringLiteral("1") : QStringLiteral("2");
    nota.OptanteSimplesNacional = optante;
    if (optante == QStringLiteral("1")) {
        c.situacao = QStringLiteral("L");
    } else {
        c.situacao = QStringLiteral("P");
        c.totIss = nota.ValorISS;
    }
    if (nota.Tipo_ISS_Retido == QStringLiteral("SIM")) {
        c.situacao = QStringLiteral("R");
        c.totIss = nota.ValorISS_Retido;
    }
    c.valorContabil = nota.ValorTotalServico;
    // One amount or the other, not their sum: the retentions count when the total of others is
    // zero.
    c.totOutro = nota.ValorTotalOutras != kZero ? nota.ValorTotalOutras : nota.ValorOutrasRetencoes;
    c.totIrpf = nota.ValorIR;
    // An optant has zero bases, yet the note's PIS and COFINS amounts are still carried to the
    // header below.
    c.basePis = c.baseCofins = optante == QStringLiteral("1") ? kZero : nota.BaseCalculo;
    c.valorPis = c.valorPisRet = nota.ValorPIS;
    c.valorCofins = c.valorCofinsRet = nota.ValorCofins;
    if (nota.Cancelamento) {
        const QString letra = QStringLiteral("C");
        // The fresh struct drops the amounts set above. An amount added to this function must be
        // set before this block, or a cancelled note would keep it.
        c = CabecalhoServico{};
        c.situacao = letra;
    }
    nota.SituacaodaNota = c.situacao;
    return c;
}

// Must run once per note, since it changes what it reads. ISS_Retido goes from "1" to "S", and a
// second pass would turn that "S" into "N"; the PIS and COFINS filled in at the end of the loop
// would come back as tax lines.
std::vector<LinhaImposto> linhasImposto(nfse::TNFSe& nota, const ContextoMovimentacao& contexto)
{
    std::vector<LinhaImposto> linhas;
    nota.ISS_Retido = nota.ISS_Retido == QStringLiteral("1") ? QStringLiteral("S") : QStringLiteral("N");
    if (nota.Cancelamento) {
        // A cancelled note leaves before the sign checks and before PIS and COFINS are filled in,
        // so a negative ISS does not stop it.
        LinhaImposto zero;
        zero.imposto = kImpostoIss;
        linhas.push_back(zero);
        return linhas;
    }
    if (nota.ValorISS < kZero) throw db::Error(QStringLiteral("Valor do ISS negativo na nota"));
    for (nfse::TServicoNFSe& s : nota.Servicos) {
        if (s.ValorISS < kZero) throw db::Error(QStringLiteral("Valor do ISS negativo no serviço %1").arg(s.Servico_ID));
        somar(linhas, linhaIss(nota, s, nota.ISS_Retido, nota.OptanteSimplesNacional));
        // INSS takes the note's base and is flagged for it below. ISSQN has base 0 and the line's
        // own rate, so it joins the ISS line of that rate and adds just its value. The others use
        // the line's total as base.
        const struct {
            int imposto;
            Currency valor;
            Currency base;
            Currency aliquota;
        } extras[] = {
            {kImpostoInss, s.ValorINSS, nota.BaseCalculo, kAliquotaInss},
            {kImpostoIss, s.ValorIssqn, kZero, s.Aliquota},
            {kImpostoIr, s.ValorIR, s.ValorTotalServico, contexto.Aliq_IRRF},
            {kImpostoPis, s.ValorPIS, s.ValorTotalServico, kAliquotaPis},
            {kImpostoCofins, s.ValorCofins, s.ValorTotalServico, kAliquotaCofins},
            {kImpostoCsll, s.ValorCSLL, s.ValorTotalServico, contexto.Aliq_CS},
        };
        for (const auto& e : extras) {
            if (e.valor <= kZero) continue;
            // contabil stays at zero on these lines: the value of the service is already counted
            // on its ISS line, and setting it here would repeat it under each tax.
            LinhaImposto l;
            l.imposto = e.imposto;
            l.base = e.base;
            l.baseDaNota = e.imposto == kImpostoInss;
            l.aliquota = e.aliquota;
            l.valor = e.valor;
            somar(linhas, l);
        }
        // Comes after the extras so that a calculated amount makes no tax line; it goes to the
        // PIS/COFINS row, which gravar sums from these fields. A base of 1000.00 gives COFINS
        // 30.00 and PIS 6.50. An amount the note states is kept.
        if (s.ValorCofins == kZero) s.ValorCofins = Currency::percentOf(s.BaseCalculo, kAliquotaCofins);
        if (s.ValorPIS == kZero) s.ValorPIS = Currency::percentOf(s.BaseCalculo, kAliquotaPis);
    }
    return linhas;
}

// ---- The fiscal writer ------------------------------------------------------------

ParcelaServico::ParcelaServico(db::Transaction& transacao)
    : q_(transacao, QStringLiteral("insert into parcela_servico (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, PR_PAGAMENTO, "
                                   "PR_VALOR) values (:ID_EMPRESA, :ID_FILIAL, :ID_LANCAMENTO, :PR_PAGAMENTO, :PR_VALOR)"))
{
}

// The same prepared insert serves each call, so the previous values are cleared first and the
// statement is closed after it has run.
void ParcelaServico::gravar(int empresa, int filial, int lancamento, const QDate& pagamento, Currency valor)
{
    q_.clearParams();
    q_.bind({
        {QStringLiteral("ID_EMPRESA"), empresa},
        {QStringLiteral("ID_FILIAL"), filial},
        {QStringLiteral("ID_LANCAMENTO"), lancamento},
        {QStringLiteral("PR_PAGAMENTO"), pagamento},
        {QStringLiteral("PR_VALOR"), valor},
    });
    q_.execute();
    q_.close();
}

namespace {

// The name is put into the SQL text, because a table cannot be a bound parameter.
QString tabelaCabecalho(bool tomado)
{
    return tomado ? QStringLiteral("lancamento_servico_ent") : QStringLiteral("lancamento_servico");
}

// A key as the database compares it: trailing blanks do not count.
QString chaveComparada(const QString& chave)
{
    // "AB12  " becomes "AB12", while " AB12" keeps its leading blank. The key sets hold this form,
    // so a key must pass through here before it is stored or looked up.
    qsizetype n = chave.size();
    while (n > 0 && chave.at(n - 1) == u' ') --n;
    return chave.left(n);
}

// Each key with the company and branch beside it: so each one is looked up
// in the index of the company, branch and key (a list of keys apart from
// them would make the engine read the whole branch).
QString consultaChaves(const QString& tabela, int quantas)
{
    // The keys are numbered from 0: quantas = 2 gives :k0 and :k1. It must be at least 1, or
    // nothing would follow the "where".
    QStringList condicoes;
    for (int i = 0; i < quantas; ++i)
        condicoes << QStringLiteral("(id_empresa = :p_empresa_id and id_filial = :p_filial_id and la_chave_nfe = :k%1)")
                         .arg(i);
    return QStringLiteral("select la_chave_nfe from %1 where %2").arg(tabela, condicoes.join(QStringLiteral(" or ")));
}

}  // namespace

// The header's inputs the writer sets, in the order gravar() gives their
// values.
const char* const MovimentacaoServicoFiscal::kEntradasCabecalho[] = {
    "PID_EMPRESA",         "PID_FILIAL",        "PID_LANCAMENTO",     "PLA_NOTA_FISCAL_INICIAL",
    "PLA_NOTA_FISCAL_FINAL", "PLA_ESPECIE",     "PLA_SERIE",          "PID_REPRESENTANTE",
    "PLA_SAIDA",           "PLA_VALOR_CONTABIL", "PLA_TIPO",          "PID_USUARIO",
    "PDT_UPDATE",          "PLA_TOT_ISS",       "PLA_TOT_IRPF",       "PLA_TOT_OUTRO",
    "PLA_IMPORTACAO",      "PID_ECF",           "PLA_TIPO_NOTA",      "PLA_SITUACAO",
    "PLA_NUM_OCORRENCIA",  "PID_CUSTO",         "PID_CONFIGURACAO_SERVICO", "PLA_IND_EMITENTE",
    "PLA_CHAVE_NFE",       "PLA_BASE_PIS",      "PLA_VALOR_PIS",      "PLA_BASE_COFINS",
    "PLA_VALOR_COFINS",    "PLA_VALOR_PIS_RET", "PLA_VALOR_COFINS_RET",
};

namespace {

// The tax line's inputs the writer sets, in the order gravar() gives their
// values.
const char* const kEntradasItem[] = {
    "PID_EMPRESA",       "PID_FILIAL",        "PID_LANCAMENTO",    "PID_IMPOSTO",      "PIT_VALOR_BASE",
    "PIT_ALIQUOTA",      "PIT_VALOR_IMPOSTO", "PIT_VALOR_ISENTAS", "PIT_VALOR_OUTRAS", "PIT_VALOR_CONTABIL",
};

}  // namespace

// Members are initialised in the order of their declaration, and tomado() reads contexto_ while
// the SQL texts are built, so contexto_ has to stay declared above the queries. The kind of note
// fixes the tables for the life of the object.
MovimentacaoServicoFiscal::MovimentacaoServicoFiscal(db::Transaction& transacao, const ContextoMovimentacao& contexto)
    : transacao_(transacao),
      contexto_(contexto),
      escritor_(transacao, {static_cast<int>(contexto.Empresa.Empresa_ID), static_cast<int>(contexto.Empresa.Filial_ID),
                            kUsuarioTrindle}),
      tabela_(contexto.TipoNota == TTipoImportacao::tpTomadorServico ? postings::Tabela::ServicoEntrada
                                                                      : postings::Tabela::Servico),
      porChave_(transacao, QStringLiteral("select first 1 id_lancamento, la_chave_nfe from %1 where id_empresa = :p_empresa_id "
                                          "and id_filial = :p_filial_id and la_chave_nfe = :p_chave_nfe")
                               .arg(tabelaCabecalho(tomado()))),
      chaves_(transacao, consultaChaves(tabelaCabecalho(tomado()), kChavesPorConsulta)),
      // A note without a key is known by its number, series, party and kind.
      semChave_(transacao, QStringLiteral("select first 1 id_lancamento from %1 where id_empresa = :p_empresa_id "
                                          "and id_filial = :p_filial_id and la_nota_fiscal_inicial = :p_numero "
                                          "and la_serie = :p_serie and id_representante = :p_representante "
                                          "and la_especie = 'NFS' and la_tipo = :p_tipo "
                                          "and coalesce(trim(la_chave_nfe), '') = ''")
                               .arg(tabelaCabecalho(tomado()))),
      parcela_(transacao)
{
    // Resolved once: each value then goes to its input by position. An
    // input the database's procedure lacks is not given.
    postings::Chamada& cabecalho = escritor_.chamadaCabecalho(tabela_);
    // Position k belongs to name k, and gravar uses the same k for its values. A change of order
    // in the names must be made in the values too.
    for (std::size_t k = 0; k < std::size(kEntradasCabecalho); ++k)
        posicoesCabecalho_[k] = cabecalho.posicao(QLatin1String(kEntradasCabecalho[k]));
    postings::Chamada& item = escritor_.chamadaLinha(tabela_);
    for (std::size_t k = 0; k < std::size(kEntradasItem); ++k)
        posicoesItem_[k] = item.posicao(QLatin1String(kEntradasItem[k]));
}

// Two sets are needed to tell a key that is not posted from one that was not asked about:
// consultadas_ holds the keys asked, gravadas_ those found. Both start empty, so the answers
// concern the notes given here.
void MovimentacaoServicoFiscal::anteciparChaves(const std::vector<nfse::TNFSe>& notas)
{
    consultadas_.clear();
    gravadas_.clear();
    transacao_.startIfNone();
    QStringList lote;
    const auto consultar = [&] {
        if (lote.isEmpty()) return;
        // The statement takes a fixed number of keys: the last one fills
        // the places left.
        chaves_.clearParams();
        chaves_.bind(QStringLiteral("p_empresa_id"), static_cast<int>(contexto_.Empresa.Empresa_ID))
            .bind(QStringLiteral("p_filial_id"), static_cast<int>(contexto_.Empresa.Filial_ID));
        // 130 different keys make three statements, of 64, 64 and 2 keys. In the last, k0 takes
        // the first key and k1 to k63 the second; the repeats change nothing, as the conditions
        // are joined by "or".
        for (int i = 0; i < kChavesPorConsulta; ++i)
            chaves_.bind(QStringLiteral("k%1").arg(i), lote.at(std::min<qsizetype>(i, lote.size() - 1)));
        for (const db::Row& r : chaves_.all()) gravadas_.insert(chaveComparada(r.at(0).toString()));
        chaves_.close();
        // Marked after the query has run: if it throws, these keys stay unasked and getChave_NFSe
        // looks them up one at a time.
        for (const QString& k : std::as_const(lote)) consultadas_.insert(k);
        lote.clear();
    };
    for (const nfse::TNFSe& nota : notas) {
        if (nota.Chave_NFSe.trimmed().isEmpty()) continue;
        const QString chave = chaveComparada(nota.Chave_NFSe);
        // Keys still waiting in the batch are not in consultadas_ yet, so both are checked.
        if (consultadas_.contains(chave) || lote.contains(chave)) continue;
        lote << chave;
        if (lote.size() == kChavesPorConsulta) consultar();
    }
    // Sends the last, partly filled batch; without one it returns at once.
    consultar();
}

// A key looked up ahead is answered from memory, as of that lookup plus what gravar has posted
// since. Other keys, and notes without one, go to the database. A posting made meanwhile by
// another import comes to light in gravar, as kJaLancada.
bool MovimentacaoServicoFiscal::getChave_NFSe(const nfse::TNFSe& nota, int representante)
{
    if (!nota.Chave_NFSe.trimmed().isEmpty()) {
        const QString chave = chaveComparada(nota.Chave_NFSe);
        if (consultadas_.contains(chave)) return gravadas_.contains(chave);
    }
    const int empresa = static_cast<int>(contexto_.Empresa.Empresa_ID);
    const int filial = static_cast<int>(contexto_.Empresa.Filial_ID);
    db::Query& q = nota.Chave_NFSe.trimmed().isEmpty() ? semChave_ : porChave_;
    q.clearParams();
    q.bind(QStringLiteral("p_empresa_id"), empresa).bind(QStringLiteral("p_filial_id"), filial);
    if (&q == &porChave_) {
        q.bind(QStringLiteral("p_chave_nfe"), nota.Chave_NFSe);
    } else {
        q.bind(QStringLiteral("p_numero"), nota.NFSe_ID)
            .bind(QStringLiteral("p_serie"), nota.Serie)
            .bind(QStringLiteral("p_representante"), representante)
            .bind(QStringLiteral("p_tipo"), valoresTipo(contexto_.TipoNota).tipo);
    }
    return !q.first().isEmpty();
}

// The note comes back changed: optant, situation, retention flag and, on the service lines, the
// PIS and COFINS that were 0.
int MovimentacaoServicoFiscal::gravar(nfse::TNFSe& nota, int representante)
{
    if (!nota.DataEmissao.isValid()) throw db::Error(QStringLiteral("Data de emissão não informada"));
    const int empresa = static_cast<int>(contexto_.Empresa.Empresa_ID);
    const int filial = static_cast<int>(contexto_.Empresa.Filial_ID);
    const ValoresTipo tipo = valoresTipo(contexto_.TipoNota);
    const CabecalhoServico c = regraCabecalho(nota, contexto_.OptanteSimplesNacional);
    const std::vector<LinhaImposto> linhas = linhasImposto(nota, contexto_);

    // The inputs by position, in kEntradasCabecalho's order; those the
    // writer does not set go null.
    const db::Value valores[] = {
        empresa,
        filial,
        0,  // the procedure takes the next value of the posting generator
        nota.NFSe_ID,
        nota.NFSe_ID,
        QStringLiteral("NFS"),
        nota.Serie,
        representante,
        nota.DataEmissao,
        c.valorContabil,
        tipo.tipo,
        kUsuarioTrindle,
        contexto_.hoje.startOfDay(),
        c.totIss,
        c.totIrpf,
        c.totOutro,
        QStringLiteral("S"),
        0,
        QStringLiteral("12"),
        c.situacao,
        0,
        contexto_.CentroCusto_ID,
        contexto_.ConfiguracaoServico_ID,
        tipo.indEmitente,
        nota.Chave_NFSe,
        c.basePis,
        c.valorPis,
        c.baseCofins,
        c.valorCofins,
        c.valorPisRet,
        c.valorCofinsRet,
    };
    // Stops the build when a name is added without its value or the reverse. It compares the
    // counts, not the order.
    static_assert(std::size(valores) == std::size(kEntradasCabecalho));
    postings::Chamada& cabecalho = escritor_.chamadaCabecalho(tabela_);
    // The call object is the writer's and is used again for the next note, so it is emptied before
    // the new values go in.
    cabecalho.limpa();
    for (std::size_t k = 0; k < std::size(valores); ++k) cabecalho.bindAt(posicoesCabecalho_[k], valores[k]);
    const postings::Gravacao g = escritor_.cabecalho(tabela_, cabecalho, nota.DataEmissao);
    // Another import running at once posted the note first.
    if (!g) return kJaLancada;
    const int id = g.id;
    postings::Chamada& item = escritor_.chamadaLinha(tabela_);

    for (const LinhaImposto& l : linhas) {
        // Every parameter is set again for each line, in the call's order.
        const db::Value valores[] = {empresa, filial, id, l.imposto, l.base, l.aliquota, l.valor, l.isentas, l.outras,
                                     l.contabil};
        item.limpa();
        for (std::size_t k = 0; k < std::size(valores); ++k) item.bindAt(posicoesItem_[k], valores[k]);
        item.executa();
    }
    // A cancelled note ends with its header and the line of zeros, without PIS/COFINS row or
    // instalment. This return skips the end of the method, so the key is remembered here as well.
    if (nota.Cancelamento) {
        lembrarChave(nota);
        return id;
    }

    // One PIS/COFINS row per note, the service lines summed: the row is
    // keyed by the product, which every line shares.
    Currency base, pis, cofins;
    // Reads the amounts linhasImposto filled in: a line stated without PIS counts with 0.65 % of
    // its base.
    for (const nfse::TServicoNFSe& s : nota.Servicos) {
        base += s.BaseCalculo;
        pis += s.ValorPIS;
        cofins += s.ValorCofins;
    }
    // A note without service lines gets no row, rather than one of zeros.
    if (!nota.Servicos.empty()) {
        escritor_.linhaPisCofins(tabela_, {{QStringLiteral("ID_EMPRESA"), empresa},
                                           {QStringLiteral("ID_FILIAL"), filial},
                                           {QStringLiteral("ID_LANCAMENTO"), id},
                                           {QStringLiteral("ID_PRODUTO"), contexto_.ServicoPadrao_ID},
                                           {QStringLiteral("IT_VALOR"), base},
                                           {QStringLiteral("IT_BASE_PIS"), base},
                                           {QStringLiteral("IT_BASE_COFINS"), base},
                                           {QStringLiteral("IT_ALIQ_PIS"), kAliquotaPis},
                                           {QStringLiteral("IT_VALOR_PIS"), pis},
                                           {QStringLiteral("IT_ALIQ_COFINS"), kAliquotaCofins},
                                           {QStringLiteral("IT_VALOR_COFINS"), cofins},
                                           {QStringLiteral("IT_SITUACAO_TRIB_PIS"), QStringLiteral("01")},
                                           {QStringLiteral("IT_SITUACAO_TRIB_COFINS"), QStringLiteral("01")}});
    }
    // The instalment is the note's full total, dated with its issue date.
    if (!tomado()) parcela_.gravar(empresa, filial, id, nota.DataEmissao, nota.ValorTotalServico);
    lembrarChave(nota);
    return id;
}

// Adds to gravadas_ alone, which getChave_NFSe reads for keys in consultadas_. A key that was not
// looked up ahead is found by the query instead.
void MovimentacaoServicoFiscal::lembrarChave(const nfse::TNFSe& nota)
{
    // The file's later notes of this key find it posted.
    if (!nota.Chave_NFSe.trimmed().isEmpty()) gravadas_.insert(chaveComparada(nota.Chave_NFSe));
}

}  // namespace fiscal::trindle
