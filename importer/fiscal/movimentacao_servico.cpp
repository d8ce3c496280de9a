#include "movimentacao_servico.h"

#include <QDateTime>

namespace fiscal::trindle {

namespace {

const Currency kZero;
const Currency kAliquotaPis = Currency::fromRaw(6500);  // 0.65 %
const Currency kAliquotaCofins = Currency::fromUnits(3);
const Currency kAliquotaInss = Currency::fromUnits(11);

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
    for (LinhaImposto& x : linhas)
        if (x.imposto == l.imposto && x.aliquota == l.aliquota) {
            if (!l.baseDaNota || !x.baseDaNota) x.base += l.base;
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
        l.aliquota = kZero;
        l.isentas = s.Valor_Servico;
    } else if (s.ValorISS_Retido == kZero &&
               (nota.SituacaodaNota == QStringLiteral("P") || nota.SituacaodaNota == QStringLiteral("L")) &&
               nota.ValorISS == kZero && nota.Aliquota == kZero) {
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

CabecalhoServico regraCabecalho(nfse::TNFSe& nota, bool optanteUsuario)
{
    CabecalhoServico c;
    QString optante = nota.OptanteSimplesNacional;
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
    c.totOutro = nota.ValorTotalOutras != kZero ? nota.ValorTotalOutras : nota.ValorOutrasRetencoes;
    c.totIrpf = nota.ValorIR;
    c.basePis = c.baseCofins = optante == QStringLiteral("1") ? kZero : nota.BaseCalculo;
    c.valorPis = c.valorPisRet = nota.ValorPIS;
    c.valorCofins = c.valorCofinsRet = nota.ValorCofins;
    if (nota.Cancelamento) {
        const QString letra = QStringLiteral("C");
        c = CabecalhoServico{};
        c.situacao = letra;
    }
    nota.SituacaodaNota = c.situacao;
    return c;
}

std::vector<LinhaImposto> linhasImposto(nfse::TNFSe& nota, const ContextoMovimentacao& contexto)
{
    std::vector<LinhaImposto> linhas;
    nota.ISS_Retido = nota.ISS_Retido == QStringLiteral("1") ? QStringLiteral("S") : QStringLiteral("N");
    if (nota.Cancelamento) {
        LinhaImposto zero;
        zero.imposto = kImpostoIss;
        linhas.push_back(zero);
        return linhas;
    }
    if (nota.ValorISS < kZero) throw db::Error(QStringLiteral("Valor do ISS negativo na nota"));
    for (nfse::TServicoNFSe& s : nota.Servicos) {
        if (s.ValorISS < kZero) throw db::Error(QStringLiteral("Valor do ISS negativo no serviço %1").arg(s.Servico_ID));
        somar(linhas, linhaIss(nota, s, nota.ISS_Retido, nota.OptanteSimplesNacional));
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
            LinhaImposto l;
            l.imposto = e.imposto;
            l.base = e.base;
            l.baseDaNota = e.imposto == kImpostoInss;
            l.aliquota = e.aliquota;
            l.valor = e.valor;
            somar(linhas, l);
        }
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

QString tabelaCabecalho(bool tomado)
{
    return tomado ? QStringLiteral("lancamento_servico_ent") : QStringLiteral("lancamento_servico");
}

QString procedimentoCabecalho(bool tomado)
{
    return tomado ? QStringLiteral("SP_INSERT_LANCAMENTO_SERVICO_EN") : QStringLiteral("SP_INSERT_LANCAMENTO_SERVICO");
}

QString chamada(const QString& procedimento, const QStringList& entradas)
{
    QStringList marcas;
    for (const QString& e : entradas) marcas << u':' + e;
    return QStringLiteral("execute procedure %1(%2)").arg(procedimento, marcas.join(QStringLiteral(", ")));
}

QStringList entradas(db::Transaction& t, const QString& procedimento)
{
    return t.connection().procedureInputs(procedimento);
}

}  // namespace

MovimentacaoServicoFiscal::MovimentacaoServicoFiscal(db::Transaction& transacao, const ContextoMovimentacao& contexto)
    : transacao_(transacao),
      contexto_(contexto),
      entradasCabecalho_(entradas(transacao, procedimentoCabecalho(tomado()))),
      porChave_(transacao, QStringLiteral("select first 1 id_lancamento, la_chave_nfe from %1 where id_empresa = :p_empresa_id "
                                          "and id_filial = :p_filial_id and la_chave_nfe = :p_chave_nfe")
                               .arg(tabelaCabecalho(tomado()))),
      // A note without a key is known by its number, series, party and kind.
      semChave_(transacao, QStringLiteral("select first 1 id_lancamento from %1 where id_empresa = :p_empresa_id "
                                          "and id_filial = :p_filial_id and la_nota_fiscal_inicial = :p_numero "
                                          "and la_serie = :p_serie and id_representante = :p_representante "
                                          "and la_especie = 'NFS' and la_tipo = :p_tipo "
                                          "and coalesce(trim(la_chave_nfe), '') = ''")
                               .arg(tabelaCabecalho(tomado()))),
      cabecalho_(transacao, chamada(procedimentoCabecalho(tomado()), entradasCabecalho_)),
      item_(transacao,
            QStringLiteral("execute procedure %1(:PID_EMPRESA, :PID_FILIAL, :PID_LANCAMENTO, :PID_IMPOSTO, "
                           ":PIT_VALOR_BASE, :PIT_ALIQUOTA, :PIT_VALOR_IMPOSTO, :PIT_VALOR_ISENTAS, :PIT_VALOR_OUTRAS, "
                           "null, :PIT_VALOR_CONTABIL)")
                .arg(tomado() ? QStringLiteral("SP_INSERT_ITEM_SERVICO_EN") : QStringLiteral("SP_INSERT_ITEM_SERVICO"))),
      pisCofins_(transacao,
                 QStringLiteral("insert into %1 (id_empresa, id_filial, id_lancamento, id_produto, IT_VALOR, IT_BASE_PIS, "
                                "IT_BASE_COFINS, IT_ALIQ_PIS, IT_VALOR_PIS, IT_ALIQ_COFINS, IT_VALOR_COFINS, "
                                "IT_SITUACAO_TRIB_PIS, IT_SITUACAO_TRIB_COFINS) values (:id_empresa, :id_filial, "
                                ":id_lancamento, :id_produto, :IT_VALOR, :IT_BASE_PIS, :IT_BASE_COFINS, :IT_ALIQ_PIS, "
                                ":IT_VALOR_PIS, :IT_ALIQ_COFINS, :IT_VALOR_COFINS, '01', '01')")
                     .arg(tomado() ? QStringLiteral("item_servico_ent") : QStringLiteral("item_servico"))),
      parcela_(transacao)
{
}

bool MovimentacaoServicoFiscal::getChave_NFSe(const nfse::TNFSe& nota, int representante)
{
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

int MovimentacaoServicoFiscal::gravar(nfse::TNFSe& nota, int representante)
{
    if (!nota.DataEmissao.isValid()) throw db::Error(QStringLiteral("Data de emissão não informada"));
    const int empresa = static_cast<int>(contexto_.Empresa.Empresa_ID);
    const int filial = static_cast<int>(contexto_.Empresa.Filial_ID);
    const ValoresTipo tipo = valoresTipo(contexto_.TipoNota);
    const CabecalhoServico c = regraCabecalho(nota, contexto_.OptanteSimplesNacional);
    const std::vector<LinhaImposto> linhas = linhasImposto(nota, contexto_);

    cabecalho_.clearParams();
    for (const QString& e : entradasCabecalho_) cabecalho_.bind(e, db::Value());
    cabecalho_.bind({
        {QStringLiteral("PID_EMPRESA"), empresa},
        {QStringLiteral("PID_FILIAL"), filial},
        {QStringLiteral("PID_LANCAMENTO"), 0},  // the procedure takes the next value of the posting generator
        {QStringLiteral("PLA_NOTA_FISCAL_INICIAL"), nota.NFSe_ID},
        {QStringLiteral("PLA_NOTA_FISCAL_FINAL"), nota.NFSe_ID},
        {QStringLiteral("PLA_ESPECIE"), QStringLiteral("NFS")},
        {QStringLiteral("PLA_SERIE"), nota.Serie},
        {QStringLiteral("PID_REPRESENTANTE"), representante},
        {QStringLiteral("PLA_SAIDA"), nota.DataEmissao},
        {QStringLiteral("PLA_VALOR_CONTABIL"), c.valorContabil},
        {QStringLiteral("PLA_TIPO"), tipo.tipo},
        {QStringLiteral("PID_USUARIO"), kUsuarioTrindle},
        {QStringLiteral("PDT_UPDATE"), contexto_.hoje.startOfDay()},
        {QStringLiteral("PLA_TOT_ISS"), c.totIss},
        {QStringLiteral("PLA_TOT_IRPF"), c.totIrpf},
        {QStringLiteral("PLA_TOT_OUTRO"), c.totOutro},
        {QStringLiteral("PLA_IMPORTACAO"), QStringLiteral("S")},
        {QStringLiteral("PID_ECF"), 0},
        {QStringLiteral("PLA_TIPO_NOTA"), QStringLiteral("12")},
        {QStringLiteral("PLA_SITUACAO"), c.situacao},
        {QStringLiteral("PLA_NUM_OCORRENCIA"), 0},
        {QStringLiteral("PID_CUSTO"), contexto_.CentroCusto_ID},
        {QStringLiteral("PID_CONFIGURACAO_SERVICO"), contexto_.ConfiguracaoServico_ID},
        {QStringLiteral("PLA_IND_EMITENTE"), tipo.indEmitente},
        {QStringLiteral("PLA_CHAVE_NFE"), nota.Chave_NFSe},
        {QStringLiteral("PLA_BASE_PIS"), c.basePis},
        {QStringLiteral("PLA_VALOR_PIS"), c.valorPis},
        {QStringLiteral("PLA_BASE_COFINS"), c.baseCofins},
        {QStringLiteral("PLA_VALOR_COFINS"), c.valorCofins},
        {QStringLiteral("PLA_VALOR_PIS_RET"), c.valorPisRet},
        {QStringLiteral("PLA_VALOR_COFINS_RET"), c.valorCofinsRet},
    });
    cabecalho_.execute();
    const int id = cabecalho_.field(QStringLiteral("RID_LANCAMENTO")).toInt();
    cabecalho_.close();

    for (const LinhaImposto& l : linhas) {
        // Every parameter is set again for each line.
        item_.clearParams();
        item_.bind({
            {QStringLiteral("PID_EMPRESA"), empresa},
            {QStringLiteral("PID_FILIAL"), filial},
            {QStringLiteral("PID_LANCAMENTO"), id},
            {QStringLiteral("PID_IMPOSTO"), l.imposto},
            {QStringLiteral("PIT_VALOR_BASE"), l.base},
            {QStringLiteral("PIT_ALIQUOTA"), l.aliquota},
            {QStringLiteral("PIT_VALOR_IMPOSTO"), l.valor},
            {QStringLiteral("PIT_VALOR_ISENTAS"), l.isentas},
            {QStringLiteral("PIT_VALOR_OUTRAS"), l.outras},
            {QStringLiteral("PIT_VALOR_CONTABIL"), l.contabil},
        });
        item_.execute();
        item_.close();
    }
    if (nota.Cancelamento) return id;

    // One PIS/COFINS row per note, the service lines summed: the row is
    // keyed by the product, which every line shares.
    Currency base, pis, cofins;
    for (const nfse::TServicoNFSe& s : nota.Servicos) {
        base += s.BaseCalculo;
        pis += s.ValorPIS;
        cofins += s.ValorCofins;
    }
    if (!nota.Servicos.empty()) {
        pisCofins_.clearParams();
        pisCofins_.bind({
            {QStringLiteral("id_empresa"), empresa},
            {QStringLiteral("id_filial"), filial},
            {QStringLiteral("id_lancamento"), id},
            {QStringLiteral("id_produto"), contexto_.ServicoPadrao_ID},
            {QStringLiteral("IT_VALOR"), base},
            {QStringLiteral("IT_BASE_PIS"), base},
            {QStringLiteral("IT_BASE_COFINS"), base},
            {QStringLiteral("IT_ALIQ_PIS"), kAliquotaPis},
            {QStringLiteral("IT_VALOR_PIS"), pis},
            {QStringLiteral("IT_ALIQ_COFINS"), kAliquotaCofins},
            {QStringLiteral("IT_VALOR_COFINS"), cofins},
        });
        pisCofins_.execute();
        pisCofins_.close();
    }
    if (!tomado()) parcela_.gravar(empresa, filial, id, nota.DataEmissao, nota.ValorTotalServico);
    return id;
}

}  // namespace fiscal::trindle
