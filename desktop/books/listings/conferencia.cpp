/*
 * Turns one table of listing definitions and the user's choices into SQL, runs it and hands back
 * the rows. The definition of a listing supplies table and column names, templates and the masks
 * that say which selections restrict which statement. The click handlers of Escolhas keep the
 * template, the pipeline and the control states in step, and the builders read the resulting state
 * together with a Contexto. MontaConsultas must run before Carrega, which executes its statements
 * in one transaction and files the items under their document. The listings by day take another
 * path: CarregaDia calls a stored procedure and reshapes its rows to a fixed column list.
 */
#include "books/listings/conferencia.h"

#include "fiscal/dm_fiscal.h"

namespace fiscal::books::conferencia {

using db::Row;
using db::Value;

namespace {

// Short names for the selection bits, so that the masks in the table below stay readable. A mask
// such as P | MU is tested bit by bit in Filtro::restringe.
constexpr unsigned I = bit(Selecao::Imposto);
constexpr unsigned P = bit(Selecao::Pessoa);
constexpr unsigned CF = bit(Selecao::CodigoFiscal);
constexpr unsigned UF = bit(Selecao::Estado);
constexpr unsigned MU = bit(Selecao::Municipio);
constexpr unsigned CC = bit(Selecao::CentroCusto);

// Each list holds four consecutive labels, and the table entry that uses it ends with the label
// that follows: ppLabel28 to ppLabel31 here, then ppLabel32. The lists must stay above the table,
// because objects of one source file are initialised in order of definition.
const QStringList kRotulos28 = {QStringLiteral("ppLabel28"), QStringLiteral("ppLabel29"), QStringLiteral("ppLabel30"),
                                QStringLiteral("ppLabel31")};
const QStringList kRotulos29 = {QStringLiteral("ppLabel29"), QStringLiteral("ppLabel30"), QStringLiteral("ppLabel31"),
                                QStringLiteral("ppLabel32")};
const QStringList kRotulos27 = {QStringLiteral("ppLabel27"), QStringLiteral("ppLabel28"), QStringLiteral("ppLabel29"),
                                QStringLiteral("ppLabel30")};

// The entries are filled by position, so a new field has to be added at the same place in each of
// them. An empty template name means that the listing has no such variant, and the handlers test
// for it before building a path. In the day options the last one, "Nenhum", doubles as the
// fallback of opcaoDiaAtual.
const MembroConferencia kMembros[] = {
    {Membro::Entrada, "TRpt_ConfEntrada", "Conferência de Entradas", "Conferência dos Lançamentos Fiscais de Entradas",
     "Selecione abaixo o período para o relatório e clique em 'Impirmir'.", "LANCAMENTO_ENTRADA",
     "ITEM_LANCAMENTO_ENTRADA", "L.LA_ENTRADA", "plEntrada", "plTotalEntradaporDia", I | P | CF | UF | MU, P | MU,
     I | CF, P | I | CF | MU, P | I | CF, true, true, true, true,
     {{OpcaoDia::Imposto, "Por Imposto", "SP_LIST_TOTAL_DIA_ENTRADA_IMP", "ConfEntradaTotDiaImp.rtm"},
      {OpcaoDia::Pessoa, "Por Pessoa", "SP_LIST_TOTAL_DIA_ENTRADA_REP", "ConfEntradaTotDiaRep.rtm"},
      {OpcaoDia::CodigoFiscal, "Por Código Fiscal", "SP_LIST_TOTAL_DIA_ENTRADA_CF", "ConfEntradaTotDiaCF.rtm"},
      {OpcaoDia::Nenhum, "Nenhum", "SP_LIST_TOTAL_DIA_ENTRADA", "ConfEntradaTotDia.rtm"}},
     "DT_ENTRADA", "RAZAO_SOCIAL", true, "ConfEntrada.rtm", "ConfEntrada2.rtm", "", "ConfEntrada_agrupado_uf.rtm",
     "ConfEntrada_agrupado.rtm", true, false,
     {{"ppDetailBand2BeforePrint", "ppLabel27"}, {"ppDetailB", "ppLabel27"}}, false, "ppGroupFooterBand2BeforePrint",
     "groupbyUF", kRotulos28, "ppLabel32"},
    {Membro::Saida, "TRpt_ConfSaida", "Conferência de Saída", "Conferência dos Lançamentos Fiscais de Saída",
     "Selecione abaixo o período para o relatório e clique em 'Impirmir'.", "LANCAMENTO_SAIDA", "ITEM_LANCAMENTO_SAIDA",
     "L.LA_SAIDA", "plSaida", "plTotalSaidaporDia", I | P | CF | UF | MU, P | MU, I | CF, P | I | CF | MU, P | I | CF,
     true, true, true, true,
     {{OpcaoDia::Imposto, "Por Imposto", "SP_LIST_TOTAL_DIA_SAIDA_IMP", "ConfSAIDATotDiaImp.rtm"},
      {OpcaoDia::Pessoa, "Por Representante", "SP_LIST_TOTAL_DIA_SAIDA_REP", "ConfSAIDATotDiaRep.rtm"},
      {OpcaoDia::CodigoFiscal, "Por Código Fiscal", "SP_LIST_TOTAL_DIA_SAIDA_CF", "ConfSAIDATotDiaCF.rtm"},
      {OpcaoDia::Nenhum, "Nenhum", "SP_LIST_TOTAL_DIA_SAIDA", "ConfSAIDATotDia.rtm"}},
     "DT_SAIDA", "RE_RAZAO_SOCIAL", true, "ConfSaida.rtm", "ConfSaida2.rtm", "", "ConfSaida_agrupado_uf.rtm",
     "ConfSaida_agrupado.rtm", true, true, {{"ppDetailBand2BeforePrint", "ppLabel28"}, {"ppDetaill", "ppLabel27"}},
     false, "ppGroupFooterBand1BeforePrint", "groupbysaidauf", kRotulos29, "ppLabel33"},
    {Membro::Servico, "TRpt_ConfServico", "Conferência de Serviços", "Conferência dos Lançamentos Fiscais de Serviço",
     "Selecione abaixo o período para o relatório e clique em 'Imprimir'.", "LANCAMENTO_SERVICO",
     "ITEM_LANCAMENTO_SERVICO", "L.LA_SAIDA", "plServico", "plTotalServicoporDia", I | P | UF | MU | CC, P | MU | CC,
     I, P | CC | I, P | I, true, true, false, true,
     {{OpcaoDia::Imposto, "Por Imposto", "SP_LIST_TOTAL_DIA_SERVICO_IMP", "ConfServicoTotDiaImp.rtm"},
      {OpcaoDia::Pessoa, "Por Pessoa", "SP_LIST_TOTAL_DIA_SERVICO_REP", "ConfServicoTotDiaRep.rtm"},
      {OpcaoDia::Nenhum, "Nenhum", "SP_LIST_TOTAL_DIA_SERVICO", "ConfServicoTotDia.rtm"}},
     "DT_SAIDA", "RE_RAZAO_SOCIAL", false, "ConfServico.rtm", "ConfServico2.rtm", "ConfServicoCentroCusto.rtm", "",
     "ConfServico_agrupado.rtm", true, true, {{"ppDetailBand", "ppLabel22"}, {"ppDetailBand1", "ppLabel26"}}, true,
     "ppGroupFooterBand1BeforePrint", "", kRotulos27, "ppLabel31"},
    {Membro::ServicoTomado, "TRpt_ConfServicoTomado", "Conferência de Serviços Tomados",
     "Conferência dos Lançamentos Fiscais de Serviços Tomados ",
     "Selecione abaixo o período para o relatório e clique em 'Imprimir'.", "LANCAMENTO_SERVICO_ENT",
     "ITEM_LANCAMENTO_SERVICO_ENT", "L.LA_SAIDA", "plServico", "plTotalServicoporDia", I | P | UF | CC, P | UF | CC, I,
     P | I | UF, 0, true, true, false, false,
     {{OpcaoDia::Imposto, "Por Imposto", "SP_LIST_TOTAL_DIA_SERV_TOM_IMP", "ConfServicoTomadoTotDiaImp.rtm"},
      {OpcaoDia::Pessoa, "Por Pessoa", "SP_LIST_TOTAL_DIA_SERV_TOM_REP", "ConfServicoTomadoTotDiaRep.rtm"},
      {OpcaoDia::Nenhum, "Nenhum", "SP_LIST_TOTAL_DIA_SERVICO_TOM", "ConfServicoTomadoTotDia.rtm"}},
     "DT_SAIDA", "RE_RAZAO_SOCIAL", false, "ConfServicoTomado.rtm", "ConfServicoTomado2.rtm",
     "ConfServicoTomadoCentroCusto.rtm", "", "", true, true,
     {{"ppDetailBand2BeforePrint", "ppLabel26"}, {"ppDet", "ppLabel27"}}, true, "", "", {}, ""},
    {Membro::PagServicos, "TRpt_ConfPagServicos", "Conferência de Pagamento de Serviços",
     "Conferência de pagamento de lancamentos Fiscais de Serviço",
     "Selecione abaixo o período para o relatório e clique em 'Imprimir'.", "LANCAMENTO_SERVICO",
     "ITEM_LANCAMENTO_SERVICO", "P.PR_PAGAMENTO", "plServico", "", P, P, 0, 0, 0, false, false, false, false, {},
     "DT_SAIDA", "RE_RAZAO_SOCIAL", false, "ConfServicoPag.rtm", "", "", "", "", false, true, {}, true, "", "", {}, ""},
};

// ---- SQL -------------------------------------------------------------------

struct Restricao {
    Selecao selecao;
    const char* coluna;
    const char* parametro;
    // Says whether the keys are bound as numbers; fiscal codes and states stay text.
    bool inteiro;
};

// The column prefixes are table aliases, so a mask may hold a bit only if its statement joins that
// alias. The documents' statement has no I, hence no tax or fiscal code in its mask; UF and MU
// need the join of MUNICIPIO. The parameter names must differ from each other, as they become the
// prefixes of the numbered parameters.
const Restricao kRestricoes[] = {
    {Selecao::Pessoa, "L.ID_REPRESENTANTE", "PESSOA", true},
    {Selecao::Estado, "M.ID_UF", "UF", false},
    {Selecao::Municipio, "M.ID_MUNICIPIO", "MUNICIPIO", true},
    {Selecao::CentroCusto, "L.ID_CUSTO", "CUSTO", true},
    {Selecao::Imposto, "I.ID_IMPOSTO", "IMPOSTO", true},
    {Selecao::CodigoFiscal, "I.ID_CODIGO_FISCAL", "CFOP", false},
};

// Keys arrive as text. An integer key such as " 12 " is bound as the number 12; one that does not
// parse is bound as the text it came as, untrimmed, instead of becoming 0 and matching another
// record.
Value chave(const QString& k, bool inteiro)
{
    if (inteiro) {
        bool ok = false;
        const qlonglong n = k.trimmed().toLongLong(&ok);
        if (ok) return Value(n);
    }
    return Value(k);
}

// The WHERE conditions and parameters of one statement.
class Filtro {
public:
    // The alias given is the table whose company and branch are compared. The two dates are bound
    // here but no condition on them is added, so whoever uses where() must also add one that names
    // :DT_INICIAL and :DT_FINAL.
    Filtro(const Escolhas& e, const Contexto& c, const QString& empresaFilial)
    {
        condicoes_ << QStringLiteral("%1.ID_EMPRESA = :ID_EMPRESA AND %1.ID_FILIAL = :ID_FILIAL").arg(empresaFilial);
        params_.push_back({QStringLiteral("ID_EMPRESA"), c.empresa});
        params_.push_back({QStringLiteral("ID_FILIAL"), c.filial});
        params_.push_back({QStringLiteral("DT_INICIAL"), e.inicio});
        params_.push_back({QStringLiteral("DT_FINAL"), e.fim});
    }
    void condicao(const QString& c) { condicoes_ << c; }
    // Each selection of the mask with checked keys: "column IN (:KEY_1, ...)".
    void restringe(const Selecoes& s, unsigned mascara)
    {
        // May be called more than once on the same filter, as the items' statement does, but the
        // masks must then share no bit: a repeated selection would push PESSOA_1 and its fellows a
        // second time.
        for (const Restricao& r : kRestricoes) {
            if (!(mascara & bit(r.selecao))) continue;
            const QStringList chaves = s.chaves(r.selecao);
            // Nothing checked means no restriction, not an empty result; it also keeps "IN ()",
            // which is not valid SQL, out of the statement.
            if (chaves.isEmpty()) continue;
            condicoes_ << EmChaves(QLatin1String(r.coluna), QLatin1String(r.parametro), chaves, r.inteiro, params_);
        }
    }
    QString where() const { return QStringLiteral("WHERE ") + condicoes_.join(QStringLiteral("\n  AND ")); }
    db::Params params() const { return params_; }

private:
    QStringList condicoes_;
    db::Params params_;
};

const QString kJoinPessoa =
    QStringLiteral("JOIN REPRESENTANTE R ON R.ID_EMPRESA = L.ID_EMPRESA AND R.ID_REPRESENTANTE = L.ID_REPRESENTANTE");
const QString kJoinMunicipio = QStringLiteral("JOIN MUNICIPIO M ON M.ID_MUNICIPIO = R.ID_MUNICIPIO");
const QString kJoinCusto = QStringLiteral("JOIN CENTRO_CUSTO C ON C.ID_EMPRESA = L.ID_EMPRESA AND C.ID_CUSTO = L.ID_CUSTO");
const QString kJoinParcela = QStringLiteral("JOIN PARCELA_SERVICO P ON P.ID_EMPRESA = L.ID_EMPRESA AND P.ID_FILIAL = "
                                            "L.ID_FILIAL AND P.ID_LANCAMENTO = L.ID_LANCAMENTO");
// Used for the items of the payments instead of a join to the parcels. A document with 3 items and
// 2 parcels paid in the period yields 3 rows this way, where a join would yield 6.
const QString kParcelaNoPeriodo =
    QStringLiteral("EXISTS (SELECT 1 FROM PARCELA_SERVICO P WHERE P.ID_EMPRESA = L.ID_EMPRESA AND P.ID_FILIAL = "
                   "L.ID_FILIAL AND P.ID_LANCAMENTO = L.ID_LANCAMENTO AND P.PR_PAGAMENTO BETWEEN :DT_INICIAL AND "
                   ":DT_FINAL)");

// A document is identified by company, branch and number together, so all three take part in the
// join; the number alone could pair items with another branch's document.
QString joinItens(const MembroConferencia& m)
{
    return QStringLiteral("JOIN %1 I ON I.ID_EMPRESA = L.ID_EMPRESA AND I.ID_FILIAL = L.ID_FILIAL AND I.ID_LANCAMENTO "
                          "= L.ID_LANCAMENTO")
        .arg(QLatin1String(m.itens));
}

// The aliases used here must be covered by joinsDocumentos for the same member: C needs the join
// of CENTRO_CUSTO, and P the parcel join that MontaConsultas inserts. The lists for services and
// payments extend the one for exits, so a column added there reaches those two as well.
QString colunasDocumentos(Membro m)
{
    switch (m) {
    case Membro::Entrada:
        return QStringLiteral("L.ID_EMPRESA, L.ID_FILIAL, L.ID_LANCAMENTO, L.LA_NOTA_FISCAL, L.LA_ESPECIE, L.LA_SERIE, "
                              "L.ID_REPRESENTANTE, L.LA_EMISSAO, L.LA_ENTRADA, L.LA_VALOR_CONTABIL, L.LA_TIPO, "
                              "R.RE_RAZAO_SOCIAL, M.ID_UF, M.ID_MUNICIPIO, M.MU_DESCRICAO");
    case Membro::Saida:
        return QStringLiteral("L.ID_EMPRESA, L.ID_FILIAL, L.ID_LANCAMENTO, L.LA_NOTA_FISCAL_INICIAL, "
                              "L.LA_NOTA_FISCAL_FINAL, L.LA_ESPECIE, L.LA_SERIE, L.ID_REPRESENTANTE, L.LA_SAIDA, "
                              "L.LA_VALOR_CONTABIL, L.LA_TIPO, R.RE_RAZAO_SOCIAL, M.ID_UF, M.ID_MUNICIPIO, "
                              "M.MU_DESCRICAO");
    case Membro::Servico:
        return colunasDocumentos(Membro::Saida) +
               QStringLiteral(", L.LA_TIPO_NOTA, L.LA_SITUACAO, L.ID_CUSTO, C.CU_DESCRICAO");
    case Membro::ServicoTomado:
        return QStringLiteral("L.ID_EMPRESA, L.ID_FILIAL, L.ID_LANCAMENTO, L.ID_CUSTO, L.LA_NOTA_FISCAL_INICIAL, "
                              "L.LA_NOTA_FISCAL_FINAL, L.LA_ESPECIE, L.LA_SERIE, L.ID_REPRESENTANTE, L.LA_SAIDA, "
                              "L.LA_VALOR_CONTABIL, L.LA_TIPO, L.LA_TIPO_NOTA, L.LA_SITUACAO, C.CU_DESCRICAO, "
                              "R.RE_RAZAO_SOCIAL, M.ID_UF");
    case Membro::PagServicos:
        return colunasDocumentos(Membro::Saida) +
               QStringLiteral(", L.LA_TIPO_NOTA, L.LA_SITUACAO, P.PR_PAGAMENTO, P.PR_VALOR");
    }
    return {};
}

// ID_LANCAMENTO has to stay in both lists, since Carrega uses it to file each item under its
// document. The service listings get no fiscal code, matching their masks, which never restrict by
// it.
QString colunasItens(Membro m)
{
    if (m == Membro::Entrada || m == Membro::Saida)
        return QStringLiteral("I.ID_LANCAMENTO, I.ID_CODIGO_FISCAL, I.ID_IMPOSTO, I.IT_ALIQUOTA, I.IT_VALOR_BASE, "
                              "I.IT_VALOR_IMPOSTO, I.IT_VALOR_ISENTAS, I.IT_VALOR_OUTRAS, I.IT_OBSERVACAO, I.IT_TVA, "
                              "I.IT_VALOR_ICMS, I.ID_DETALHE_FISCAL, IM.IM_DESCRICAO, IM.IM_TITULO");
    return QStringLiteral("I.ID_LANCAMENTO, I.ID_IMPOSTO, I.IT_ALIQUOTA, I.IT_VALOR_BASE, I.IT_VALOR_IMPOSTO, "
                          "I.IT_VALOR_ISENTAS, I.IT_VALOR_OUTRAS, I.IT_OBSERVACAO, IM.IM_DESCRICAO, IM.IM_TITULO");
}

// The documents' FROM with their joins (the payments' without the parcel,
// which the caller adds or tests).
QStringList joinsDocumentos(Membro m)
{
    // The order matters: the municipality is found through R.ID_MUNICIPIO, so the person's join
    // comes first. These are inner joins, so a document without a matching person, municipality or
    // cost centre does not appear in the listing.
    switch (m) {
    case Membro::Entrada:
    case Membro::Saida: return {kJoinPessoa, kJoinMunicipio};
    case Membro::Servico:
    case Membro::ServicoTomado: return {kJoinPessoa, kJoinMunicipio, kJoinCusto};
    case Membro::PagServicos: return {kJoinPessoa, kJoinMunicipio};
    }
    return {};
}

// Grouping keys go first so that the rows of one group come out next to each other. Entries
// grouped by state and ordered by date give M.ID_UF, L.ID_EMPRESA, L.ID_FILIAL, L.LA_ENTRADA,
// L.LA_ESPECIE, L.LA_SERIE, L.LA_NOTA_FISCAL.
QString ordem(const Escolhas& e)
{
    const MembroConferencia& m = e.m;
    QStringList o;
    if (m.membro == Membro::PagServicos)
        return QStringLiteral("ORDER BY P.ID_EMPRESA, P.ID_FILIAL, P.PR_PAGAMENTO, L.LA_ESPECIE, L.LA_SERIE, "
                              "L.LA_NOTA_FISCAL_INICIAL");
    // The cost centre leads the order only while centres are checked, the same condition under
    // which centrosEscolhidos switches to the template by cost centre.
    if ((m.membro == Membro::Servico || m.membro == Membro::ServicoTomado) &&
        e.selecoes.restringe(Selecao::CentroCusto))
        o << QStringLiteral("L.ID_CUSTO");
    if (m.caixaEstado && e.agrupaEstado) o << QStringLiteral("M.ID_UF");
    if (m.caixaMunicipio && e.agrupaMunicipio) o << QStringLiteral("M.ID_MUNICIPIO");
    o << QStringLiteral("L.ID_EMPRESA") << QStringLiteral("L.ID_FILIAL");
    if (e.ordemPorData) o << QString::fromLatin1(m.colunaPeriodo);
    o << QStringLiteral("L.LA_ESPECIE") << QStringLiteral("L.LA_SERIE");
    o << (m.membro == Membro::Entrada ? QStringLiteral("L.LA_NOTA_FISCAL") : QStringLiteral("L.LA_NOTA_FISCAL_INICIAL"));
    return QStringLiteral("ORDER BY ") + o.join(QStringLiteral(", "));
}

// BETWEEN takes in both ends, so documents dated on the first or the last day are listed.
QString periodo(const MembroConferencia& m)
{
    return QStringLiteral("%1 BETWEEN :DT_INICIAL AND :DT_FINAL").arg(QLatin1String(m.colunaPeriodo));
}

QString soma(const char* coluna) { return QStringLiteral("SUM(I.%1)").arg(QLatin1String(coluna)); }

}  // namespace

// The reference points into the static table and stays valid for the whole run. A value without an
// entry gets the first one, the entries' listing.
const MembroConferencia& membro(Membro m)
{
    for (const MembroConferencia& c : kMembros)
        if (c.membro == m) return c;
    return kMembros[0];
}

// The code must match exactly; anything other than "0" or "1" gives an empty text.
QString tipoPagamento(const QString& laTipo)
{
    if (laTipo == QLatin1String("0")) return QStringLiteral("À Vista");
    if (laTipo == QLatin1String("1")) return QStringLiteral("À Prazo");
    return {};
}

// Trimming lets a blank-padded code such as "01 " match. An unlisted code, "07" for instance,
// gives an empty text and not an error.
QString tipoNota(const QString& laTipoNota)
{
    static const QHash<QString, QString> textos = {
        {QStringLiteral("01"), QStringLiteral("Prestação de Serviços")},
        {QStringLiteral("02"), QStringLiteral("Fatura Prestação Serviço")},
        {QStringLiteral("03"), QStringLiteral("Simplificada de Prestação de Serviços")},
        {QStringLiteral("04"), QStringLiteral("Conjugada com o Estado")},
        {QStringLiteral("05"), QStringLiteral("Fatura Conjugada com o Estado")},
        {QStringLiteral("06"), QStringLiteral("Recibo (Somente alíquota fixa)")},
        {QStringLiteral("09"), QStringLiteral("Prestação de Serviço Avulsa")}};
    return textos.value(laTipoNota.trimmed());
}

QString situacao(const QString& laSituacao)
{
    const QString s = laSituacao.trimmed();
    if (s == QLatin1String("P")) return QStringLiteral("ISS Próprio");
    if (s == QLatin1String("R")) return QStringLiteral("ISS Retido por Terceiro");
    if (s == QLatin1String("C")) return QStringLiteral("Cancelada");
    return {};
}

// A selection that was never defined and one defined with no keys both come back as an empty list,
// so callers need not tell them apart.
QStringList Selecoes::chaves(Selecao s) const
{
    const auto it = chaves_.find(s);
    return it == chaves_.end() ? QStringList() : it->second;
}

// ---- Choices and handlers --------------------------------------------------

Escolhas::Escolhas(const MembroConferencia& membro, QString pasta)
    : m(membro), pastaModelos(std::move(pasta)), pipeline(QString::fromLatin1(membro.pipelineDocumentos))
{
    // Set in the body because modeloPadrao reads m and pastaModelos, which must already be
    // initialised.
    RptName = modeloPadrao();
}

// Adds a separator only where one is missing: "modelos" and "modelos/" both give
// "modelos/ConfSaida.rtm". An empty folder gives the bare file name, not a path from the root.
QString juntaCaminho(const QString& pasta, const QString& nome)
{
    if (pasta.isEmpty() || pasta.endsWith(u'/') || pasta.endsWith(u'\\')) return pasta + nome;
    return pasta + u'/' + nome;
}

QString Escolhas::modeloPadrao() const { return juntaCaminho(pastaModelos, QString::fromLatin1(m.modelo)); }

void Escolhas::rgTpRelatorioClick(bool analiticoEscolhido)
{
    analitico = analiticoEscolhido;
    // The dereference looks at the first character, so it asks whether the name is non-empty; the
    // table must hold "" and never a null pointer. A listing without an analytic template keeps
    // its default one.
    if (analitico && *m.modeloAnalitico) RptName = juntaCaminho(pastaModelos, QString::fromLatin1(m.modeloAnalitico));
    else RptName = modeloPadrao();
}

// An option the listing does not offer, such as the fiscal code for services, falls back to the
// last entry. The list must not be empty: the payments have no day options, so this must not be
// called for them.
const OpcaoDiaMembro& Escolhas::opcaoDiaAtual() const
{
    for (const OpcaoDiaMembro& o : m.opcoesDia)
        if (o.opcao == opcaoDia) return o;
    return m.opcoesDia.back();
}

void Escolhas::CheckAgrupaClick(bool marcado)
{
    agrupaDia = marcado;
    // On leaving the grouping, the documents' template and pipeline are restored here, because
    // rgAgrupamentoClick replaces them only while the grouping is on.
    if (!marcado) {
        RptName = modeloPadrao();
        pipeline = QString::fromLatin1(m.pipelineDocumentos);
    }
    // Needed for both states of the box: when it is cleared, this call enables the three selection
    // buttons again.
    rgAgrupamentoClick();
    controles.rgAgrupamentoVisivel = agrupaDia;
    controles.rgOrdemVisivel = !agrupaDia;
}

void Escolhas::rgAgrupamentoClick()
{
    // While grouping by day, only the button of the chosen split stays enabled: by person leaves
    // btnRepresentante, and "Nenhum" disables all three. This mirrors CarregaDia, which applies
    // only the keys of its own split. Without grouping all three are enabled.
    controles.btnImposto = !(agrupaDia && opcaoDia != OpcaoDia::Imposto);
    controles.btnRepresentante = !(agrupaDia && opcaoDia != OpcaoDia::Pessoa);
    controles.btnCodFiscal = !(agrupaDia && opcaoDia != OpcaoDia::CodigoFiscal);
    if (agrupaDia && !m.opcoesDia.empty()) {
        pipeline = QString::fromLatin1(m.pipelineDia);
        RptName = juntaCaminho(pastaModelos, QString::fromLatin1(opcaoDiaAtual().modelo));
    }
}

void Escolhas::estadosEscolhidos(const QStringList& chaves)
{
    selecoes.define(Selecao::Estado, chaves);
    // This listing has no choice of municipality, so there is nothing to enable or to clear.
    if (m.membro == Membro::ServicoTomado) return;
    const bool algum = !chaves.isEmpty();
    controles.Btmunicipio = algum;
    controles.CkMunicipio = algum;
    if (m.membro == Membro::Entrada) controles.CkEstado = algum;
    // Municipalities checked earlier may belong to states no longer chosen. Keeping them would go
    // on restricting the statements by keys from the former choice, so they are dropped at each
    // change of states.
    selecoes.descarta(Selecao::Municipio);
}

void Escolhas::centrosEscolhidos(const QStringList& chaves)
{
    selecoes.define(Selecao::CentroCusto, chaves);
    // Only meant for listings that offer cost centres; for the others modeloCentroCusto is empty
    // and the path would be just the folder.
    RptName = chaves.isEmpty() ? modeloPadrao() : juntaCaminho(pastaModelos, QString::fromLatin1(m.modeloCentroCusto));
    pipeline = QString::fromLatin1(m.pipelineDocumentos);
}

void Escolhas::CkEstadoClick(bool marcado)
{
    // The two groupings exclude each other, and clearing one turns the other on. CkMunicipioClick
    // does the same in reverse, but leaves agrupaEstado alone where the listing has no state box.
    agrupaEstado = marcado;
    agrupaMunicipio = !marcado;
}

void Escolhas::CkMunicipioClick(bool marcado)
{
    agrupaMunicipio = marcado;
    if (m.caixaEstado) agrupaEstado = !marcado;
}

QString Escolhas::modeloEscolhido() const
{
    // The state grouping wins over the municipality's, and both win over RptName. With entries
    // grouped by state the result is ConfEntrada_agrupado_uf.rtm, whatever RptName holds.
    if (*m.modeloEstado && agrupaEstado) return juntaCaminho(pastaModelos, QString::fromLatin1(m.modeloEstado));
    if (*m.modeloMunicipio && agrupaMunicipio) return juntaCaminho(pastaModelos, QString::fromLatin1(m.modeloMunicipio));
    return RptName;
}

// ---- Queries ---------------------------------------------------------------

QString EmChaves(const QString& coluna, const QString& prefixo, const QStringList& chaves, bool inteiro,
                 db::Params& params)
{
    // Column M.ID_UF with prefix UF and the keys SP and RJ gives "M.ID_UF IN (:UF_1, :UF_2)" and
    // appends UF_1 = SP and UF_2 = RJ to params. The keys travel as parameters and never enter the
    // SQL text. The list must not be empty, and a prefix may be used only once per statement.
    QStringList marcadores;
    for (int i = 0; i < chaves.size(); ++i) {
        const QString nome = QStringLiteral("%1_%2").arg(prefixo).arg(i + 1);
        marcadores << u':' + nome;
        params.push_back({nome, chave(chaves[i], inteiro)});
    }
    return QStringLiteral("%1 IN (%2)").arg(coluna, marcadores.join(QStringLiteral(", ")));
}

Consultas MontaConsultas(const Escolhas& e, const Contexto& c)
{
    const MembroConferencia& m = e.m;
    const bool pagamentos = m.membro == Membro::PagServicos;
    const QString de = QStringLiteral("FROM %1 L").arg(QLatin1String(m.documentos));
    Consultas q;

    {
        // A payments row stands for a parcel, so company and branch are tested on P, and a
        // document with two parcels paid in the period appears twice.
        Filtro f(e, c, pagamentos ? QStringLiteral("P") : QStringLiteral("L"));
        f.condicao(periodo(m));
        f.restringe(e.selecoes, m.restringeDocumentos);
        QStringList joins = joinsDocumentos(m.membro);
        // The parcel join reads only L, so it may sit between the other two; what must hold is
        // that the municipality still follows the person.
        if (pagamentos) joins.insert(1, kJoinParcela);
        q.documentos.sql = QStringList{QStringLiteral("SELECT ") + colunasDocumentos(m.membro), de}.join(u'\n') +
                           u'\n' + joins.join(u'\n') + u'\n' + f.where() + u'\n' + ordem(e);
        q.documentos.params = f.params();
    }
    {
        // The items obey the documents' restrictions and also their own. The documents' statement
        // does not know the latter, so a document may be listed although none of its items passed;
        // itensDe then returns an empty list for it.
        Filtro f(e, c, QStringLiteral("L"));
        f.condicao(pagamentos ? kParcelaNoPeriodo : periodo(m));
        f.restringe(e.selecoes, m.restringeDocumentos);
        f.restringe(e.selecoes, m.restringeItens);
        QStringList joins = joinsDocumentos(m.membro);
        joins << joinItens(m) << QStringLiteral("JOIN IMPOSTO IM ON IM.ID_IMPOSTO = I.ID_IMPOSTO");
        q.itens.sql = QStringLiteral("SELECT ") + colunasItens(m.membro) + u'\n' + de + u'\n' + joins.join(u'\n') +
                      u'\n' + f.where();
        q.itens.params = f.params();
    }
    // Without totals the statement stays empty, which is how Carrega knows to skip it.
    if (m.totais) {
        Filtro f(e, c, QStringLiteral("L"));
        f.condicao(periodo(m));
        f.restringe(e.selecoes, m.restringeTotais);
        QStringList joins{joinItens(m)};
        // The totals of services restrict only by columns of L and I, so they do without these
        // joins. Adding UF or MU to their mask would require them.
        if (m.membro != Membro::Servico) joins << kJoinPessoa << kJoinMunicipio;
        // Company and branch are fixed by the WHERE, so at most one row results. The GROUP BY
        // makes an empty period return no row at all, where a bare SUM would return one row of
        // nulls.
        q.totais.sql = QStringLiteral("SELECT %1, %2, %3, %4\n")
                           .arg(soma("IT_VALOR_BASE"), soma("IT_VALOR_IMPOSTO"), soma("IT_VALOR_ISENTAS"),
                                soma("IT_VALOR_OUTRAS")) +
                       de + u'\n' + joins.join(u'\n') + u'\n' + f.where() +
                       QStringLiteral("\nGROUP BY L.ID_EMPRESA, L.ID_FILIAL");
        q.totais.params = f.params();
    }
    return q;
}

Consulta MontaSomaGrupos(const Escolhas& e, const Contexto& c, bool porEstado)
{
    const MembroConferencia& m = e.m;
    Filtro f(e, c, QStringLiteral("L"));
    f.condicao(periodo(m));
    f.restringe(e.selecoes, m.restringeGrupos);
    // The group key must stay the first column and the four sums must keep their order, as
    // CarregaSomaGrupos reads them by position.
    const QString chave = porEstado ? QStringLiteral("M.ID_UF") : QStringLiteral("M.ID_MUNICIPIO");
    Consulta q;
    q.sql = QStringLiteral("SELECT %1, %2 AS VALOR_BASE, %3 AS VALOR_IMPOSTO, %4 AS VALOR_ISENTAS, %5 AS VALOR_OUTRAS\n")
                .arg(chave, soma("IT_VALOR_BASE"), soma("IT_VALOR_IMPOSTO"), soma("IT_VALOR_ISENTAS"),
                     soma("IT_VALOR_OUTRAS")) +
            QStringLiteral("FROM %1 L\n").arg(QLatin1String(m.documentos)) + joinItens(m) + u'\n' + kJoinPessoa +
            u'\n' + kJoinMunicipio + u'\n' + f.where() + QStringLiteral("\nGROUP BY ") + chave;
    q.params = f.params();
    return q;
}

// ---- Loader ----------------------------------------------------------------

const std::vector<Row>& Dados::itensDe(int lancamento) const
{
    // A shared empty list lets the method return a reference even for a document without items,
    // and the const lookup adds no entry to the hash.
    static const std::vector<Row> nenhum;
    const auto it = itens.constFind(lancamento);
    return it == itens.cend() ? nenhum : *it;
}

Dados Carrega(db::Connection& conn, const Consultas& q)
{
    Dados d;
    // One transaction spans the reading of documents, items and totals; the commit comes after the
    // last of them, so an exception on the way skips it.
    db::ScopedTransaction tx(conn);
    {
        db::Query docs(conn, q.documentos.sql);
        docs.bind(q.documentos.params);
        docs.execute();
        // Taken from the statement and not from a row, so the column names are known even when no
        // document is found.
        d.colunasDocumentos = docs.fieldNames();
        while (docs.next()) d.documentos.push_back(docs.row());
    }
    {
        db::Query itens(conn, q.itens.sql);
        itens.bind(q.itens.params);
        itens.execute();
        d.colunasItens = itens.fieldNames();
        int coluna = -1;
        int ultimo = 0;
        std::vector<Row>* destino = nullptr;
        while (itens.next()) {
            const Row& r = itens.row();
            if (coluna < 0) coluna = r.indexOf(QStringLiteral("ID_LANCAMENTO"));
            const int id = r.at(coluna).toInt();
            // Consecutive rows of one document reuse the pointer and save a hash lookup. The items
            // have no ORDER BY, but ids 7, 7, 9, 7 still end in two lists, since the last 7 finds
            // its list again. The hash grows only in this branch, which renews the pointer at
            // once, so it never outlives a rehash. Testing the pointer covers a first id equal to
            // the initial 0.
            if (!destino || id != ultimo) {
                destino = &d.itens[id];
                ultimo = id;
            }
            destino->push_back(r);
            ++d.linhas;
        }
    }
    if (!q.totais.sql.isEmpty()) {
        db::Query totais(conn, q.totais.sql);
        totais.bind(q.totais.params);
        const Row r = totais.first();
        if (!r.isEmpty()) {
            std::vector<Value> valores;
            for (int i = 0; i < r.size(); ++i) valores.push_back(r.at(i));
            // The sums are renamed by position: base, tax, exempt and other values. Names and
            // values must match in number, so a fifth sum in the statement needs a fifth name
            // here.
            d.totais = Row({QStringLiteral("SUM"), QStringLiteral("SUM_1"), QStringLiteral("SUM_2"),
                            QStringLiteral("SUM_3")},
                           valores);
        }
    }
    tx.commit();
    return d;
}

QHash<QString, SomaGrupo> CarregaSomaGrupos(db::Connection& conn, const Consulta& q)
{
    QHash<QString, SomaGrupo> somas;
    // A sum over nothing but nulls is null in SQL and counts as zero here.
    const auto dinheiro = [](const Value& v) { return v.isNull() ? Currency() : v.toCurrency(); };
    // Keys are trimmed, so look them up without padding; a null key is stored under the empty
    // string.
    for (const Row& r : conn.selectAll(q.sql, q.params))
        somas.insert(r.at(0).isNull() ? QString() : r.at(0).toString().trimmed(),
                     {dinheiro(r.at(1)), dinheiro(r.at(2)), dinheiro(r.at(3)), dinheiro(r.at(4))});
    return somas;
}

namespace {

struct ColunaDia {
    QString nome;
    int largura;  // texts; 0: not a text
};

// The single source for the names, order and text widths of the day rows. colunasDia and
// CarregaDia both use it, which keeps the announced columns equal to those delivered. The date and
// name columns differ by listing and come from the table.
std::vector<ColunaDia> especificacaoDia(const MembroConferencia& m)
{
    std::vector<ColunaDia> c{{QStringLiteral("ESPECIE"), 3}, {QStringLiteral("SERIE"), 3},
                             {QString::fromLatin1(m.colunaDataDia), 0}};
    for (const char* v : {"VAL_CONTABIL", "VAL_BASE", "VAL_IMPOSTO", "VAL_ISENTAS", "VAL_OUTRAS", "TOT_VAL_IMPOSTO",
                          "TOT_VAL_CONTABIL", "TOT_VAL_BASE", "TOT_VAL_ISENTAS", "TOT_VAL_OUTRAS"})
        c.push_back({QString::fromLatin1(v), 0});
    c.push_back({QStringLiteral("ID_REPRESENTANTE"), 0});
    c.push_back({QString::fromLatin1(m.colunaNomeDia), 60});
    c.push_back({QStringLiteral("ID_IMPOSTO"), 0});
    c.push_back({QStringLiteral("IM_DESCRICAO"), 60});
    if (m.diaComCodigoFiscal) c.push_back({QStringLiteral("ID_CODIGO_FISCAL"), 5});
    return c;
}

}  // namespace

QStringList colunasDia(const MembroConferencia& m)
{
    QStringList nomes;
    for (const ColunaDia& c : especificacaoDia(m)) nomes << c.nome;
    return nomes;
}

std::vector<Row> CarregaDia(db::Connection& conn, const Escolhas& e, const Contexto& c)
{
    const OpcaoDiaMembro& opcao = e.opcaoDiaAtual();
    // Only the four parameters of this filter are used, as the arguments of the procedure; the
    // procedure takes the place of its WHERE.
    Filtro f(e, c, QStringLiteral("L"));
    QString sql = QStringLiteral("SELECT * FROM %1(:ID_EMPRESA, :ID_FILIAL, :DT_INICIAL, :DT_FINAL)")
                      .arg(QLatin1String(opcao.procedimento));
    // The split options keep the rows of the checked keys of their split.
    db::Params params = f.params();
    // "Nenhum" has no entry here, so it is never restricted. At most one entry matches the current
    // option, which is why a single prefix, CHAVE, is enough. As in kRestricoes, the fiscal code
    // is bound as text and the others as numbers.
    const std::pair<OpcaoDia, std::pair<Selecao, const char*>> divisoes[] = {
        {OpcaoDia::Imposto, {Selecao::Imposto, "ID_IMPOSTO"}},
        {OpcaoDia::Pessoa, {Selecao::Pessoa, "ID_REPRESENTANTE"}},
        {OpcaoDia::CodigoFiscal, {Selecao::CodigoFiscal, "ID_CODIGO_FISCAL"}}};
    for (const auto& [o, d] : divisoes) {
        if (o != opcao.opcao || !e.selecoes.restringe(d.first)) continue;
        sql += QStringLiteral(" WHERE ") + EmChaves(QLatin1String(d.second), QStringLiteral("CHAVE"),
                                                    e.selecoes.chaves(d.first), d.first != Selecao::CodigoFiscal,
                                                    params);
    }
    const std::vector<ColunaDia> colunas = especificacaoDia(e.m);
    QStringList nomes;
    for (const ColunaDia& col : colunas) nomes << col.nome;
    std::vector<Row> copia;
    for (const Row& r : conn.selectAll(sql, params)) {
        std::vector<Value> valores;
        valores.reserve(colunas.size());
        for (const ColunaDia& col : colunas) {
            const int i = r.indexOf(col.nome);
            // A column the procedure does not return, or returns as null, becomes a null value
            // instead of being left out, so the values stay aligned with the names.
            if (i < 0 || r.at(i).isNull()) {
                valores.emplace_back();
            } else if (col.largura > 0) {
                // Texts are cut to the column's width: with width 3, "ABCD" becomes "ABC".
                valores.emplace_back(r.at(i).toString().left(col.largura));
            } else {
                valores.push_back(r.at(i));
            }
        }
        copia.emplace_back(nomes, std::move(valores));
    }
    // The totals are computed on the copy, where each row already has the same columns in the same
    // order.
    return core::TsysDataModules_Fiscal::CopyQueryWithTotals(copia);
}

Currency TotalEntradas(db::Connection& conn, const Contexto& c, const QDate& inicio, const QDate& fim)
{
    // Each column is coalesced before the addition, because one null would make the whole item
    // null and SUM would skip it: 100, null and 20 must count as 120. Only company, branch and
    // period restrict this total; the checked selections play no part.
    const Row r = conn.selectOne(
        QStringLiteral("SELECT SUM(COALESCE(I.IT_VALOR_BASE, 0) + COALESCE(I.IT_VALOR_ISENTAS, 0) + "
                       "COALESCE(I.IT_VALOR_OUTRAS, 0))\n"
                       "FROM LANCAMENTO_ENTRADA L\n"
                       "JOIN ITEM_LANCAMENTO_ENTRADA I ON I.ID_EMPRESA = L.ID_EMPRESA AND I.ID_FILIAL = L.ID_FILIAL "
                       "AND I.ID_LANCAMENTO = L.ID_LANCAMENTO\n"
                       "WHERE L.ID_EMPRESA = :ID_EMPRESA AND L.ID_FILIAL = :ID_FILIAL\n"
                       "  AND L.LA_ENTRADA BETWEEN :DT_INICIAL AND :DT_FINAL"),
        {{QStringLiteral("ID_EMPRESA"), c.empresa},
         {QStringLiteral("ID_FILIAL"), c.filial},
         {QStringLiteral("DT_INICIAL"), inicio},
         {QStringLiteral("DT_FINAL"), fim}});
    // A SUM without GROUP BY returns one row even when no item matches, with a null in it; that
    // null becomes zero.
    return r.isEmpty() || r.at(0).isNull() ? Currency() : r.at(0).toCurrency();
}

}  // namespace fiscal::books::conferencia
