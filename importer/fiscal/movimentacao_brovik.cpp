/*
 * Turns a service note into rows of the Brovik database through insert statements that are built
 * once from column lists and then re-bound for each row. RepresentantesBrovik finds or adds the
 * counterpart and remembers its id. MovimentacaoBrovik checks whether the note is already there,
 * then writes the header, the service lines and, for a service provided, the instalment. Both
 * classes work in the transaction handed to them and neither commits nor rolls back here, so the
 * caller must undo a failed note and then call descartar, or call confirmar once the note stands.
 * The id given to gravar has to be that of a party already in the table.
 */
#include "movimentacao_brovik.h"

#include <QDateTime>

namespace fiscal::trindle {

namespace {

// A default-constructed amount, relied on as zero both in comparisons and as the value bound to
// columns that stay at 0.
const Currency kZero;

// "insert into <tabela> (a, b) values (:p_a, :p_b)" for the columns given,
// each bound by the parameter of its name with the prefix; the extra text
// goes into both lists as it is (columns the statement fills itself).
QString insercao(const QString& tabela, const QStringList& colunas, const QString& prefixo,
                 const QString& colunasFixas = {}, const QString& valoresFixos = {})
{
    QStringList marcas;
    // The markers follow the order of the column list, so the n-th marker always belongs to the
    // n-th column. With an empty prefix the parameter name is the column name itself, which is how
    // the item insert is built.
    for (const QString& c : colunas) marcas << u':' + prefixo + c;
    QString cols = colunas.join(QStringLiteral(", "));
    QString vals = marcas.join(QStringLiteral(", "));
    // Only the column text is tested. Whoever passes fixed columns must pass as many fixed values
    // in the same order, because nothing here compares the two lists.
    if (!colunasFixas.isEmpty()) {
        cols += QStringLiteral(", ") + colunasFixas;
        vals += QStringLiteral(", ") + valoresFixos;
    }
    // The three texts go in through one arg call, so a percent sign inside a column or value text
    // is not taken for a further placeholder.
    return QStringLiteral("insert into %1 (%2) values (%3)").arg(tabela, cols, vals);
}

// The header's columns with a value of the note or of the kind.
const QStringList kColunasCabecalho = {
    QStringLiteral("id_empresa"), QStringLiteral("id_filial"), QStringLiteral("id_documento"),
    QStringLiteral("id_representante"), QStringLiteral("id_vendedor"), QStringLiteral("id_custo"),
    QStringLiteral("id_conta"), QStringLiteral("mv_numero_nota"), QStringLiteral("mv_serie"),
    QStringLiteral("mv_especie"), QStringLiteral("mv_ind_emitente"), QStringLiteral("mv_tipo"),
    QStringLiteral("mv_tipo_movimentacao"), QStringLiteral("mv_tipo_nota"), QStringLiteral("mv_tipo_pagamento"),
    QStringLiteral("mv_departamento"), QStringLiteral("mv_imp_ecf"), QStringLiteral("mv_situacao_nota"),
    QStringLiteral("mv_data_emissao"), QStringLiteral("mv_data_pedido"), QStringLiteral("mv_data_ent_sai"),
    QStringLiteral("mv_data_entrega"), QStringLiteral("id_usuario"), QStringLiteral("mv_chave_nfe"),
    QStringLiteral("id_codigo_fiscal"), QStringLiteral("mv_total_documento"), QStringLiteral("mv_total_servico"),
    QStringLiteral("mv_total_serv_s_icms"), QStringLiteral("mv_iss_base"), QStringLiteral("mv_iss_valor"),
    QStringLiteral("mv_inss_base"), QStringLiteral("mv_inss_valor"), QStringLiteral("mv_total_pis_serv"),
    QStringLiteral("mv_total_cofins_serv"), QStringLiteral("mv_observacao"),
};

// The header's columns that a service note leaves at 0.
const QStringList kCabecalhoZero = {
    QStringLiteral("mv_valor_desconto"), QStringLiteral("mv_percentual_desconto"), QStringLiteral("mv_frete_inc"),
    QStringLiteral("mv_frete_con"), QStringLiteral("mv_icms_base"), QStringLiteral("mv_icms_valor"),
    QStringLiteral("mv_ipi_base"), QStringLiteral("mv_ipi_valor"), QStringLiteral("mv_subs_tributaria_base"),
    QStringLiteral("mv_subs_tributaria"), QStringLiteral("mv_valor_seguro"), QStringLiteral("mv_valor_custos_fixos"),
    QStringLiteral("mv_perc_custos_fixos"), QStringLiteral("mv_valor_impostos"),
    QStringLiteral("mv_percentual_impostos"), QStringLiteral("mv_antecipacao_base"),
    QStringLiteral("mv_antecipacao_valor"), QStringLiteral("mv_diferenca_alq_base"),
    QStringLiteral("mv_diferenca_alq_valor"), QStringLiteral("mv_csll_base"), QStringLiteral("mv_csll_perc"),
    QStringLiteral("mv_csll_valor"), QStringLiteral("mv_cofins_base"), QStringLiteral("mv_cofins_perc"),
    QStringLiteral("mv_cofins_valor"), QStringLiteral("mv_pis_base"), QStringLiteral("mv_pis_perc"),
    QStringLiteral("mv_pis_valor"), QStringLiteral("mv_irrf_base"), QStringLiteral("mv_irrf_perc"),
    QStringLiteral("mv_irrf_valor"), QStringLiteral("mv_inss_perc"), QStringLiteral("mv_valor_outras"),
    QStringLiteral("mv_valor_isentas"), QStringLiteral("mv_outras"), QStringLiteral("mv_total_ii"),
    QStringLiteral("mv_total_pis"), QStringLiteral("mv_total_cofins"), QStringLiteral("mv_outras_despesas"),
};

// These names serve three times: as columns of the insert, as its parameter names (no prefix is
// used) and as the keys logarItem searches for. A renamed column must change in gravar and
// logarItem as well.
const QStringList kColunasItem = {
    QStringLiteral("ID_EMPRESA"), QStringLiteral("ID_FILIAL"), QStringLiteral("ID_DOCUMENTO"),
    QStringLiteral("ID_ITEM"), QStringLiteral("ID_PRODUTO"), QStringLiteral("IT_TIPO"),
    QStringLiteral("IT_VALOR_PRODUTO"), QStringLiteral("IT_BASE_ISS"), QStringLiteral("IT_ISS"),
    QStringLiteral("IT_VALOR_ISS"), QStringLiteral("IT_DESCRICAO_SERVICO"), QStringLiteral("ID_CODIGO_FISCAL"),
    QStringLiteral("IT_ORIGEM_MERCADORIA"), QStringLiteral("IT_SITUACAO_TRIB_PIS_S"), QStringLiteral("IT_ALIQ_PIS"),
    QStringLiteral("IT_BASE_PIS"), QStringLiteral("IT_VALOR_PIS"), QStringLiteral("IT_SITUACAO_TRIB_COFINS_S"),
    QStringLiteral("IT_ALIQ_COFINS"), QStringLiteral("IT_BASE_COFINS"), QStringLiteral("IT_VALOR_COFINS"),
};

// The item's constant columns, written as they are.
const QString kItemFixasColunas = QStringLiteral(
    "IT_QUANTIDADE, IT_BAIXA, IT_CALC_TOTAL, IT_TRIBUTACAO_ICMS, IT_UNIDADE, IT_CLASSE_IPI, ID_LOTE, "
    "ID_CONFIGURACAO_CONTABIL, IT_COMPRIMENTO, IT_LARGURA, IT_ESPESSURA, IT_QTDE_LINEAR, IT_DESCONTO, IT_IPI, "
    "IT_BASE_IPI, IT_VALOR_IPI, IT_REDUCAO_BASE_SUBS, IT_ALIQ_SUBS, IT_BASE_SUBS, IT_VALOR_SUBS, IT_MVA, "
    "IT_REDUCAO_ICMS, IT_ICMS, IT_BASE_ICMS, IT_VALOR_ICMS, IT_VALOR_OUTRO, IT_VALOR_ISENTO, IT_FRETE, IT_SEGURO, "
    "IT_CUSTO, IT_COM_VENDEDOR, IT_PESO, IT_ANTECIPACAO_BASE, IT_ANTECIPACAO_VALOR, IT_DIFERENCA_ALQ_BASE, "
    "IT_DIFERENCA_ALQ_VALOR, IT_DIFERENCA_ALQ_ALIQUOTA, IT_BASE_PIS_ST, IT_ALIQ_PIS_ST, IT_VALOR_PIS_ST, "
    "IT_BASE_COFINS_ST, IT_ALIQ_COFINS_ST, IT_VALOR_COFINS_ST, IT_OUTRAS_DESPESAS, ID_USUARIO, DT_UPDATE");
// Pairs with kItemFixasColunas by position alone: the first value, 1, is IT_QUANTIDADE, '90' is
// IT_TRIBUTACAO_ICMS, and the closing 6 and current_timestamp are ID_USUARIO and DT_UPDATE. Adding
// or removing a column in the list above needs the same change at the same place here, otherwise
// the later values shift into the wrong columns or the statement is refused.
const QString kItemFixasValores = QStringLiteral(
    "1, 'N', 'Q', '90', 'UN', '', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
    "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, current_timestamp");

// Bound in GravaImposto under these same names with the prefix "P_". A column added here needs its
// value there too.
const QStringList kColunasImposto = {
    QStringLiteral("ID_Empresa"), QStringLiteral("ID_Filial"), QStringLiteral("ID_Documento"),
    QStringLiteral("ID_Imposto"), QStringLiteral("Aliquota"), QStringLiteral("ValorBase"),
    QStringLiteral("ValorImposto"), QStringLiteral("Valor_Isentas"), QStringLiteral("Valor_Outras"),
    QStringLiteral("Observacao"), QStringLiteral("MVA"), QStringLiteral("ValorICMS"),
    QStringLiteral("Detalhe_Fiscal"), QStringLiteral("Codigo_Fiscal"), QStringLiteral("ID_Config_Contabil"),
    QStringLiteral("ID_Custo"), QStringLiteral("Sub_Cofins"), QStringLiteral("Sub_Pis"), QStringLiteral("Sub_IPI"),
    QStringLiteral("Tipo"),
};

// An amount or a rate in a log block, with the program's decimal comma.
QString valorTexto(const db::Value& v)
{
    // Only decimal values take the money format. Ids and item numbers are integers and
    // descriptions are text, so they keep their plain form and an ITEM number 3 is not shown as an
    // amount.
    if (v.type() == db::Value::Type::Decimal) return v.toCurrency().format(2, u',', QChar());
    return v.toString();
}

// The same format for amounts held directly as Currency, as the fields of TImposto are, without a
// trip through db::Value.
QString valorTexto(Currency c) { return c.format(2, u',', QChar()); }

// Brings a text of several lines down to one, so that an error message takes a single line in a
// log block: "erro A", a line break and "erro B" become "erro A erro B". Runs of blanks shrink to
// one and the ends are trimmed.
QString umaLinha(QString texto)
{
    texto.replace(u'\r', u' ');
    texto.replace(u'\n', u' ');
    return texto.simplified();
}

}  // namespace

// Base and value are filled together or left at zero together, so a line never shows a base
// without a tax. A line of 1000.00 at a rate of 0.65 gives base 1000.00 and value 6.50. The same
// line at rate 0 gives 0 and 0, and so does a line whose value is zero or negative.
PisCofinsLinha pisCofinsLinha(Currency valorServico, Currency aliquota)
{
    if (valorServico > kZero && aliquota > kZero) return {valorServico, Currency::percentOf(valorServico, aliquota)};
    return {};
}

// Reads one PRODUTO row and keeps the half that suits the kind of note. The columns of both sides
// are fetched by the same statement and the choice is made afterwards, so the SQL does not depend
// on the kind.
TServicoPadrao carregarServicoPadrao(db::Transaction& transacao, int empresa, int servico, TTipoImportacao tipo)
{
    TServicoPadrao s;
    // With no default service configured there is nothing to look up. The empty record has zero
    // rates, which makes pisCofinsLinha return zero base and zero value for every line of the run.
    if (servico <= 0) return s;
    const bool tomado = tipo == TTipoImportacao::tpTomadorServico;
    db::Query q(transacao, QStringLiteral("select pr_nome, pr_origem_mercadoria, pr_situacao_trib_pis_e, pr_pis_e, "
                                          "pr_situacao_trib_cofins_e, pr_cofins_e, pr_situacao_trib_pis_s, pr_pis_s, "
                                          "pr_situacao_trib_cofins_s, pr_cofins_s from produto "
                                          "where id_empresa = :p_empresa and id_produto = :p_produto"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("p_empresa"), empresa).bind(QStringLiteral("p_produto"), servico);
    const db::Row r = q.first();
    if (r.isEmpty()) return s;
    // The names are asked for in upper case although the select spells them in lower case, because
    // Firebird folds unquoted names to upper case. Codes and names are trimmed so that padding
    // blanks do not travel into the item rows.
    const auto texto = [&](const char* c) { return r.value(QString::fromLatin1(c)).toString().trimmed(); };
    const auto taxa = [&](const char* c) { return r.value(QString::fromLatin1(c)).toCurrency(); };
    // Set only after a row was found, so a Servico_ID of 0 in the record means that no product was
    // read.
    s.Servico_ID = servico;
    s.Servico = texto("PR_NOME");
    s.Origem = texto("PR_ORIGEM_MERCADORIA");
    s.CST_PIS = tomado ? texto("PR_SITUACAO_TRIB_PIS_E") : texto("PR_SITUACAO_TRIB_PIS_S");
    s.Alq_PIS = tomado ? taxa("PR_PIS_E") : taxa("PR_PIS_S");
    s.CST_CONFIS = tomado ? texto("PR_SITUACAO_TRIB_COFINS_E") : texto("PR_SITUACAO_TRIB_COFINS_S");
    s.Alq_CONFIS = tomado ? taxa("PR_COFINS_E") : taxa("PR_COFINS_S");
    return s;
}

// ---- The Brovik parties -------------------------------------------------------------

RepresentantesBrovik::RepresentantesBrovik(db::Transaction& transacao, int empresa, QDate hoje)
    : empresa_(empresa),
      hoje_(hoje),
      porCnpj_(transacao, QStringLiteral("select id_representante from representante where id_empresa = :p_empresa_id "
                                         "and re_cnpj = :p_cpf_cnpj order by id_representante")),
      maiorId_(transacao, QStringLiteral("select max(id_representante) from representante where id_empresa = :p_empresa_id "
                                         "and id_representante >= :p_desde")),
      inserir_(transacao,
               insercao(QStringLiteral("representante"),
                        {QStringLiteral("id_empresa"), QStringLiteral("id_representante"), QStringLiteral("id_atividade"),
                         QStringLiteral("id_municipio"), QStringLiteral("re_nome"), QStringLiteral("re_nome_fantasia"),
                         QStringLiteral("re_endereco"), QStringLiteral("re_bairro"), QStringLiteral("re_cidade"),
                         QStringLiteral("re_uf"), QStringLiteral("re_numero"), QStringLiteral("re_cep"),
                         QStringLiteral("re_cnpj"), QStringLiteral("re_telefone"), QStringLiteral("re_ativ_comercial"),
                         QStringLiteral("re_inscricao_est"), QStringLiteral("re_inscricao_mun"), QStringLiteral("re_tipo"),
                         QStringLiteral("re_tipo_pessoa"), QStringLiteral("id_usuario"), QStringLiteral("dt_update"),
                         QStringLiteral("re_data_cadastro"), QStringLiteral("re_limite_credito"),
                         QStringLiteral("re_contribuicao"), QStringLiteral("re_situacao")},
                        QStringLiteral("p_")))
{
}

// Gives the id of the party with this CPF or CNPJ, or 0 when the company has none. If several rows
// share the number, the lowest id wins through the statement's order. The text is compared and
// cached exactly as given, so callers must use one spelling of it, the same one that inserir
// stores.
int RepresentantesBrovik::getRepresentante(const QString& cpfCnpj)
{
    // Only hits are cached. A party that was not found is asked for again next time, so one added
    // in the meantime is seen.
    if (const auto it = vistos_.constFind(cpfCnpj); it != vistos_.constEnd()) return *it;
    porCnpj_.clearParams();
    porCnpj_.bind(QStringLiteral("p_empresa_id"), empresa_).bind(QStringLiteral("p_cpf_cnpj"), cpfCnpj);
    const db::Row linha = porCnpj_.first();
    if (linha.isEmpty()) return 0;
    const int id = linha.at(0).toInt();
    vistos_.insert(cpfCnpj, id);
    // An entry read from the table is pending as well, just like an inserted one. If the note is
    // rolled back it is dropped and simply read again, which costs one query and cannot leave an
    // outdated id behind.
    pendentes_ << cpfCnpj;
    return id;
}

// To be called after a note was rolled back. A party inserted for that note is gone from the
// table, and its id left in the cache would be given to the next note of the same counterpart.
// Entries accepted earlier through confirmar are no longer pending and stay.
void RepresentantesBrovik::descartar()
{
    for (const QString& c : std::as_const(pendentes_)) vistos_.remove(c);
    pendentes_.clear();
}

// Proposes the highest id plus one, without reserving it: two calls with no insert between them
// give the same number. The highest id seen so far is the lower bound of the next search, which
// then has few rows to look at. With ids up to 41 the first call searches from 0 and returns 42.
// Once 42 is inserted, the next call searches from 41, finds 42 and returns 43.
int RepresentantesBrovik::getRepresentante_ID()
{
    maiorId_.clearParams();
    maiorId_.bind(QStringLiteral("p_empresa_id"), empresa_).bind(QStringLiteral("p_desde"), maiorVisto_);
    const db::Row r = maiorId_.first();
    // An aggregate over no rows still returns one row, holding null, so testing for an empty
    // result is not enough. In that case the last known maximum stands, and an empty table starts
    // at 1.
    if (!r.isEmpty() && !r.at(0).isNull()) maiorVisto_ = static_cast<int>(r.at(0).toInt64());
    return maiorVisto_ + 1;
}

// Writes the party under r.Representante_ID, which the caller must have set beforehand, usually
// from getRepresentante_ID. The municipality id is taken from m, while the city name and the state
// come from r. The state and municipal registrations are stored only for a company; a person gets
// an empty text there.
void RepresentantesBrovik::inserir(const TRepresentante& r, const TMunicipio& m, bool pessoaJuridica)
{
    inserir_.clearParams();
    // Each name is a column of the constructor's insert with the prefix "p_", so the two lists
    // must change together. The update stamp is midnight of the run's date, not the time of the
    // insert.
    inserir_.bind({
        {QStringLiteral("p_id_empresa"), empresa_},
        {QStringLiteral("p_id_representante"), r.Representante_ID},
        {QStringLiteral("p_id_atividade"), 1},
        {QStringLiteral("p_id_municipio"), m.Municipio_ID},
        {QStringLiteral("p_re_nome"), r.RazaoSocial.texto()},
        {QStringLiteral("p_re_nome_fantasia"), r.Fantasia.texto()},
        {QStringLiteral("p_re_endereco"), r.Endereco.texto()},
        {QStringLiteral("p_re_bairro"), r.Bairro.texto()},
        {QStringLiteral("p_re_cidade"), r.Municipio.texto()},
        {QStringLiteral("p_re_uf"), r.UF.texto()},
        {QStringLiteral("p_re_numero"), r.Numero.texto()},
        {QStringLiteral("p_re_cep"), r.CEP.texto()},
        {QStringLiteral("p_re_cnpj"), r.CPF_CNPJ.texto()},
        {QStringLiteral("p_re_telefone"), r.Telefone.texto()},
        {QStringLiteral("p_re_ativ_comercial"), QStringLiteral("0")},
        {QStringLiteral("p_re_inscricao_est"), pessoaJuridica ? r.InscricaoEstadual.texto() : QString()},
        {QStringLiteral("p_re_inscricao_mun"), pessoaJuridica ? r.InscricaoMunicipal.texto() : QString()},
        {QStringLiteral("p_re_tipo"), QStringLiteral("A")},
        {QStringLiteral("p_re_tipo_pessoa"), pessoaJuridica ? QStringLiteral("J") : QStringLiteral("F")},
        {QStringLiteral("p_id_usuario"), kUsuarioTrindle},
        {QStringLiteral("p_dt_update"), hoje_.startOfDay()},
        {QStringLiteral("p_re_data_cadastro"), hoje_},
        {QStringLiteral("p_re_limite_credito"), kZero},
        {QStringLiteral("p_re_contribuicao"), QStringLiteral("N")},
        {QStringLiteral("p_re_situacao"), QStringLiteral("A")},
    });
    inserir_.execute();
    inserir_.close();
    // Reached only when the insert went through: execute throws on failure, and the cache must not
    // hold an id that has no row. From here getRepresentante answers for this party without a
    // query, until descartar removes it.
    vistos_.insert(r.CPF_CNPJ.texto(), r.Representante_ID);
    pendentes_ << r.CPF_CNPJ.texto();
}

// Only builds the block and hands it back; putting it into a log or a list is up to the caller. It
// names the note and the party, enough to find the source of an incomplete number.
BlocoLog RepresentantesBrovik::blocoFaltandoDigitos(const nfse::TNFSe& nota, const TRepresentante& r) const
{
    BlocoLog b;
    b.linha(QStringLiteral("==< Erros no cadastro do representante CNPJ ou CPF Faltando digitos >=="))
        .campo(QStringLiteral("Numero NFSe"), nota.NFSe_ID, 13)
        .campo(QStringLiteral("Chave NFSe"), nota.Chave_NFSe, 13)
        .campo(QStringLiteral("CNPJ"), r.CPF_CNPJ, 13)
        .campo(QStringLiteral("Razão Social"), r.RazaoSocial, 13)
        .fechar(54);
    return b;
}

// Shows the party as it came with the note, including the complement and the e-mail, which inserir
// does not store. The municipality id shown is the one in r, whereas the insert takes it from m,
// so the two may differ. Like the block above, it is returned and not written anywhere here.
BlocoLog RepresentantesBrovik::blocoErroCadastro(const QString& erro, const nfse::TNFSe& nota,
                                                 const TRepresentante& r) const
{
    BlocoLog b;
    b.linha(QStringLiteral("====< Erros no cadastro do representante abaixo >===="))
        .linha(QStringLiteral("Tipo de Erro :") + umaLinha(erro))
        .campo(QStringLiteral("Numero NFSe"), nota.NFSe_ID)
        .campo(QStringLiteral("Chave NFSe"), nota.Chave_NFSe)
        .campo(QStringLiteral("CNPJ"), r.CPF_CNPJ)
        .campo(QStringLiteral("Razão Social"), r.RazaoSocial)
        .campo(QStringLiteral("Fantasia"), r.Fantasia)
        .campo(QStringLiteral("Inscrição Municipal"), r.InscricaoMunicipal)
        .campo(QStringLiteral("Inscrição Estadual"), r.InscricaoEstadual)
        .campo(QStringLiteral("Endereco"), r.Endereco)
        .campo(QStringLiteral("Complemento"), r.Compelmento)
        .campo(QStringLiteral("Telefone"), r.Telefone)
        .campo(QStringLiteral("E-mail"), r.Email)
        .campo(QStringLiteral("Numero"), r.Numero)
        .campo(QStringLiteral("Bairro"), r.Bairro)
        .campo(QStringLiteral("CEP"), r.CEP)
        .campo(QStringLiteral("Municipio_ID"), r.Municipio_ID)
        .campo(QStringLiteral("Municipio"), r.Municipio)
        .campo(QStringLiteral("UF"), r.UF)
        .fechar(69);
    return b;
}

// ---- The Brovik movements -----------------------------------------------------------

MovimentacaoBrovik::MovimentacaoBrovik(db::Transaction& transacao, const ContextoMovimentacao& contexto,
                                       const ArquivoLog& log, QStringList& erros)
    : transacao_(transacao),
      contexto_(contexto),
      log_(log),
      erros_(erros),
      // Loaded once for the run: every line of every note takes it.
      servico_(carregarServicoPadrao(transacao, static_cast<int>(contexto.Empresa.Empresa_ID), contexto.ServicoPadrao_ID,
                                     contexto.TipoNota)),
      gerador_(transacao, QStringLiteral("select gen_id(gen_movimentacao, 1) as movimento_id from rdb$database")),
      porChave_(transacao, QStringLiteral("select first 1 id_documento, mv_chave_nfe from movimentacao "
                                          "where id_empresa = :p_empresa_id and id_filial = :p_filial_id "
                                          "and mv_chave_nfe = :p_chave_nfe")),
      // A note without a key is known by its number, party and kind: an
      // empty key compared would take every later note without one for it.
      semChave_(transacao, QStringLiteral("select first 1 id_documento from movimentacao "
                                          "where id_empresa = :p_empresa_id and id_filial = :p_filial_id "
                                          "and mv_numero_nota = :p_numero and id_representante = :p_representante "
                                          "and mv_tipo = :p_tipo and mv_especie = 'NFS' "
                                          "and coalesce(trim(mv_chave_nfe), '') = ''")),
      cabecalho_(transacao, insercao(QStringLiteral("movimentacao"), kColunasCabecalho + kCabecalhoZero,
                                     QStringLiteral("p_"), QStringLiteral("dt_update"),
                                     QStringLiteral("current_timestamp"))),
      item_(transacao, insercao(QStringLiteral("item_movimentacao"), kColunasItem, QString(), kItemFixasColunas,
                                kItemFixasValores)),
      imposto_(transacao, insercao(QStringLiteral("item_movimentacao_imposto"), kColunasImposto, QStringLiteral("P_"))),
      parcela_(transacao)
{
}

// Tells whether the note is already in the database, so that it is not imported twice. The party's
// id matters only for a note without a key, where the number alone could belong to notes of
// different counterparts.
bool MovimentacaoBrovik::getChave_NFSe(const nfse::TNFSe& nota, int representante)
{
    // A key made only of blanks counts as no key, which matches the trim in the keyless statement.
    // A reference is taken so that the chosen query is the prepared member itself and can be told
    // apart by its address below.
    db::Query& q = nota.Chave_NFSe.trimmed().isEmpty() ? semChave_ : porChave_;
    q.clearParams();
    q.bind(QStringLiteral("p_empresa_id"), static_cast<int>(contexto_.Empresa.Empresa_ID))
        .bind(QStringLiteral("p_filial_id"), static_cast<int>(contexto_.Empresa.Filial_ID));
    // The two statements share company and branch but differ in the rest, so only the parameters
    // of the chosen one are bound.
    if (&q == &porChave_) {
        q.bind(QStringLiteral("p_chave_nfe"), nota.Chave_NFSe);
    } else {
        // The letter D or R has to be the one gravar writes to mv_tipo, and the 'NFS' fixed in the
        // statement the one it writes to mv_especie. If either side changed alone, notes without a
        // key would no longer be recognised and would be written again.
        q.bind(QStringLiteral("p_numero"), nota.NFSe_ID)
            .bind(QStringLiteral("p_representante"), representante)
            .bind(QStringLiteral("p_tipo"), tomado() ? QStringLiteral("D") : QStringLiteral("R"));
    }
    return !q.first().isEmpty();
}

// A Firebird generator works outside transaction control: a number drawn for a note that is later
// rolled back is not given out again. Gaps in the document ids are therefore normal, and parallel
// connections do not receive the same number.
int MovimentacaoBrovik::getMovimentacao_ID()
{
    const db::Row r = gerador_.first();
    return static_cast<int>(r.value(QStringLiteral("MOVIMENTO_ID")).toInt64());
}

// Writes the note in the order header, lines, instalment and returns the new document id. A
// failure leaves by exception with the rows written so far still in the transaction, so the caller
// has to roll back to a point before this call. Whether the note already exists is not checked
// here; getChave_NFSe must be asked first.
int MovimentacaoBrovik::gravar(nfse::TNFSe& nota, int representante)
{
    // Tested before anything else, so a note without a date uses up no document number and leaves
    // no rows. The date fills four header columns and is also passed to the instalment.
    if (!nota.DataEmissao.isValid()) throw db::Error(QStringLiteral("Data de emissão não informada"));
    const int empresa = static_cast<int>(contexto_.Empresa.Empresa_ID);
    const int filial = static_cast<int>(contexto_.Empresa.Filial_ID);
    const ValoresTipo tipo = valoresTipo(contexto_.TipoNota);
    const QString letra = tomado() ? QStringLiteral("D") : QStringLiteral("R");
    const int id = getMovimentacao_ID();

    cabecalho_.clearParams();
    // The insert covers kColunasCabecalho and kCabecalhoZero together. The second list is bound by
    // this loop, the first by name below. A column moved from one list to the other must gain or
    // lose its entry below.
    for (const QString& c : kCabecalhoZero) cabecalho_.bind(QStringLiteral("p_") + c, kZero);
    // The note's own totals go here as they came: the document and service totals take the same
    // amount, and BaseCalculo serves as the base of both ISS and INSS. The situation depends on
    // the withheld ISS: 0 gives "P", while 12.50 gives "R". That "R" has nothing to do with the
    // "R" of mv_tipo, which marks a service provided.
    cabecalho_.bind({
        {QStringLiteral("p_id_empresa"), empresa},
        {QStringLiteral("p_id_filial"), filial},
        {QStringLiteral("p_id_documento"), id},
        {QStringLiteral("p_id_representante"), representante},
        {QStringLiteral("p_id_vendedor"), 1},
        {QStringLiteral("p_id_custo"), 1},
        {QStringLiteral("p_id_conta"), contexto_.CentroCusto_ID},
        {QStringLiteral("p_mv_numero_nota"), nota.NFSe_ID},
        {QStringLiteral("p_mv_serie"), QStringLiteral("A")},
        {QStringLiteral("p_mv_especie"), QStringLiteral("NFS")},
        {QStringLiteral("p_mv_ind_emitente"), tipo.indEmitente},
        {QStringLiteral("p_mv_tipo"), letra},
        {QStringLiteral("p_mv_tipo_movimentacao"), QStringLiteral("V")},
        {QStringLiteral("p_mv_tipo_nota"), QStringLiteral("01")},
        {QStringLiteral("p_mv_tipo_pagamento"), QStringLiteral("1")},
        {QStringLiteral("p_mv_departamento"), QStringLiteral("L")},
        {QStringLiteral("p_mv_imp_ecf"), QStringLiteral("N")},
        {QStringLiteral("p_mv_situacao_nota"), nota.ValorISS_Retido.isZero() ? QStringLiteral("P") : QStringLiteral("R")},
        {QStringLiteral("p_mv_data_emissao"), nota.DataEmissao},
        {QStringLiteral("p_mv_data_pedido"), nota.DataEmissao},
        {QStringLiteral("p_mv_data_ent_sai"), nota.DataEmissao},
        {QStringLiteral("p_mv_data_entrega"), nota.DataEmissao},
        {QStringLiteral("p_id_usuario"), kUsuarioTrindle},
        {QStringLiteral("p_mv_chave_nfe"), nota.Chave_NFSe},
        {QStringLiteral("p_id_codigo_fiscal"), tipo.codigoFiscal},
        {QStringLiteral("p_mv_total_documento"), nota.ValorTotalServico},
        {QStringLiteral("p_mv_total_servico"), nota.ValorTotalServico},
        {QStringLiteral("p_mv_total_serv_s_icms"), nota.ValorTotalServico},
        {QStringLiteral("p_mv_iss_base"), nota.BaseCalculo},
        {QStringLiteral("p_mv_iss_valor"), nota.ValorISS},
        {QStringLiteral("p_mv_inss_base"), nota.BaseCalculo},
        {QStringLiteral("p_mv_inss_valor"), nota.ValorINSS},
        {QStringLiteral("p_mv_total_pis_serv"), nota.ValorPIS},
        {QStringLiteral("p_mv_total_cofins_serv"), nota.ValorCofins},
        {QStringLiteral("p_mv_observacao"), QString()},
    });
    // The header goes in before the lines, so that the document their ID_DOCUMENTO names already
    // exists. An error here passes to the caller as it is, with no block logged by this class.
    cabecalho_.execute();
    cabecalho_.close();

    // The document is new (its id came from the generator just now), so
    // its lines already written are those of this note: 1, 2, ...
    int item = 0;
    // A note without service lines runs through with a header alone, plus the instalment when the
    // service was provided.
    for (const nfse::TServicoNFSe& s : nota.Servicos) {
        // No fiscal data is written for the item; the list only starts over.
        Impostos_DadosFiscais.assign(1, TImposto{});
        // PIS and COFINS of a line are worked out from the default service's rates, while the
        // header keeps the totals stated in the note. With a rate of 0.65, lines of 100.00 and
        // 200.00 carry 0.65 and 1.30, whatever the note's own PIS total says.
        const PisCofinsLinha pis = pisCofinsLinha(s.Valor_Servico, servico_.Alq_PIS);
        const PisCofinsLinha cofins = pisCofinsLinha(s.Valor_Servico, servico_.Alq_CONFIS);
        // Built before the try block because the same list feeds both the insert and, on failure,
        // the log. The item number rises by one as its entry is made, so the lines are numbered
        // from 1 in the order of the note.
        const db::Params p = {
            {QStringLiteral("ID_EMPRESA"), empresa},
            {QStringLiteral("ID_FILIAL"), filial},
            {QStringLiteral("ID_DOCUMENTO"), id},
            {QStringLiteral("ID_ITEM"), ++item},
            {QStringLiteral("ID_PRODUTO"), contexto_.ServicoPadrao_ID},
            {QStringLiteral("IT_TIPO"), letra},
            {QStringLiteral("IT_VALOR_PRODUTO"), s.Valor_Servico},
            {QStringLiteral("IT_BASE_ISS"), s.BaseCalculo},
            {QStringLiteral("IT_ISS"), s.Aliquota},
            {QStringLiteral("IT_VALOR_ISS"), s.ValorISS},
            {QStringLiteral("IT_DESCRICAO_SERVICO"), s.Servico},
            {QStringLiteral("ID_CODIGO_FISCAL"), tipo.codigoFiscal},
            {QStringLiteral("IT_ORIGEM_MERCADORIA"), servico_.Origem},
            {QStringLiteral("IT_SITUACAO_TRIB_PIS_S"), servico_.CST_PIS},
            {QStringLiteral("IT_ALIQ_PIS"), servico_.Alq_PIS},
            {QStringLiteral("IT_BASE_PIS"), pis.base},
            {QStringLiteral("IT_VALOR_PIS"), pis.valor},
            {QStringLiteral("IT_SITUACAO_TRIB_COFINS_S"), servico_.CST_CONFIS},
            {QStringLiteral("IT_ALIQ_COFINS"), servico_.Alq_CONFIS},
            {QStringLiteral("IT_BASE_COFINS"), cofins.base},
            {QStringLiteral("IT_VALOR_COFINS"), cofins.valor},
        };
        try {
            item_.clearParams();
            item_.bind(p);
            item_.execute();
            item_.close();
        } catch (const db::Error& e) {
            // The note goes back as a whole (the run's savepoint); its
            // lines after this one are not tried.
            logarItem(nota, p);
            // Thrown only after the block was written, with the message and both codes of the
            // original error kept. The different type tells the caller that this failure already
            // has its log entry.
            throw ErroRegistrado(e.message(), e.sqlCode(), e.engineCode());
        }
    }
    // One instalment for the note: each one carries the note's whole
    // value, so one per service line would count it again for every line.
    if (!tomado()) parcela_.gravar(empresa, filial, id, nota.DataEmissao, nota.ValorTotalServico);
    // Reached only when every row went in. The rows still depend on the caller's transaction, so
    // the id is final only once that is committed.
    return id;
}

// Describes the failed line from the values that were about to be bound, so the block shows what
// the database refused and not what the note said. Labels are padded by hand to keep the colons in
// one column.
void MovimentacaoBrovik::logarItem(const nfse::TNFSe& nota, const db::Params& p)
{
    // Looks a value up by its exact parameter name, case included. A name that is not in the list
    // gives an empty text instead of an error, so a misspelt name shows up only as a blank field
    // in the log.
    const auto v = [&](const char* nome) {
        const QString n = QString::fromLatin1(nome);
        for (const auto& [chave, valor] : p)
            if (chave == n) return valorTexto(valor);
        return QString();
    };
    BlocoLog b;
    b.linha(QStringLiteral("========< Erros no item abaixo >============="))
        .linha(QStringLiteral("Chave NFSe        : ") + nota.Chave_NFSe)
        .linha(QStringLiteral("NFSe_ID           : ") + QString::number(nota.NFSe_ID))
        .linha(QStringLiteral("ID_EMPRESA        : ") + v("ID_EMPRESA"))
        .linha(QStringLiteral("ID_FILIAL         : ") + v("ID_FILIAL"))
        .linha(QStringLiteral("ID_DOCUMENTO      : ") + v("ID_DOCUMENTO"))
        .linha(QStringLiteral("ID_ITEM           : ") + v("ID_ITEM"))
        .linha(QStringLiteral("ID_SERVICO        : ") + v("ID_PRODUTO"))
        .linha(QStringLiteral("SERVIÇO           : ") + v("IT_DESCRICAO_SERVICO"))
        .linha(QStringLiteral("Valor Servico     : ") + v("IT_VALOR_PRODUTO"))
        .linha(QStringLiteral("Base ISS          : ") + v("IT_BASE_ISS"))
        .linha(QStringLiteral("ISS               : ") + v("IT_ISS"))
        .linha(QStringLiteral("ISS Valor         : ") + v("IT_VALOR_ISS"))
        .linha(QStringLiteral("Descrição Serviço : ") + v("IT_DESCRICAO_SERVICO"))
        .linha(QStringLiteral("CFOP              : ") + v("ID_CODIGO_FISCAL"))
        .linha(QStringLiteral("Origem Mercadoria : ") + v("IT_ORIGEM_MERCADORIA"))
        .linha(QStringLiteral("Trib Pis          : ") + v("IT_SITUACAO_TRIB_PIS_S"))
        .linha(QStringLiteral("Alq Pis           : ") + v("IT_ALIQ_PIS"))
        .linha(QStringLiteral("Base Pis          : ") + v("IT_BASE_PIS"))
        .linha(QStringLiteral("Valor Pis         : ") + v("IT_VALOR_PIS"))
        .fechar(88);
    // The same lines go to the log file and to the caller's error list, so both tell the same
    // story.
    log_.acrescentar(b);
    erros_ << b.linhas();
}

// Writes the rows now held in Impostos_DadosFiscais; the note serves only to name the source in an
// error block. The document id must already be in each row, since nothing is filled in here.
// gravar replaces the list at every service line, so rows meant for this method have to be put in
// after it.
void MovimentacaoBrovik::GravaImposto(const nfse::TNFSe& nota)
{
    for (const TImposto& t : Impostos_DadosFiscais) {
        // The try block is inside the loop so that one refused row does not stop the others. The
        // error is not passed on, and a caller learns of it only from the error list.
        try {
            imposto_.clearParams();
            imposto_.bind({
                {QStringLiteral("P_ID_Empresa"), t.ID_Empresa},
                {QStringLiteral("P_ID_Filial"), t.ID_Filial},
                {QStringLiteral("P_ID_Documento"), t.ID_Documento},
                {QStringLiteral("P_ID_Imposto"), t.ID_Imposto},
                {QStringLiteral("P_Aliquota"), t.Aliquota},
                {QStringLiteral("P_ValorBase"), t.ValorBase},
                {QStringLiteral("P_ValorImposto"), t.ValorImposto},
                {QStringLiteral("P_Valor_Isentas"), t.Valor_Isentas},
                {QStringLiteral("P_Valor_Outras"), t.Valor_Outras},
                {QStringLiteral("P_Observacao"), t.Observacao},
                {QStringLiteral("P_MVA"), t.MVA},
                {QStringLiteral("P_ValorICMS"), t.ValorICMS},
                {QStringLiteral("P_Detalhe_Fiscal"), t.Detalhe_Fiscal},
                {QStringLiteral("P_Codigo_Fiscal"), t.Codigo_Fiscal},
                {QStringLiteral("P_ID_Config_Contabil"), t.ID_Config_Contabil},
                {QStringLiteral("P_ID_Custo"), t.ID_Custo},
                {QStringLiteral("P_Sub_Cofins"), t.Sub_Cofins},
                {QStringLiteral("P_Sub_Pis"), t.Sub_Pis},
                {QStringLiteral("P_Sub_IPI"), t.Sub_IPI},
                {QStringLiteral("P_Tipo"), t.Tipo},
            });
            imposto_.execute();
            imposto_.close();
        } catch (const db::Error&) {
            // Pads the label to 33 characters, so that the colons line up: "MVA" gets 30 blanks
            // before its colon. The label is decoded from UTF-8 first, so an accented letter as in
            // "Observação" counts as one character and does not shift the column.
            const auto campo = [](const char* rotulo, const QString& valor) {
                return QString::fromUtf8(rotulo).leftJustified(33) + QStringLiteral(": ") + valor;
            };
            // The note's key and number come first because the row itself carries only database
            // ids, which mean little once the document has been rolled back.
            erros_ << QStringLiteral("=============< Erro XML, Dados Fiscais >===================")
                   << campo("Chave NFSe", nota.Chave_NFSe) << campo("NFSe_ID", QString::number(nota.NFSe_ID))
                   << campo("ID_Empresa", QString::number(t.ID_Empresa))
                   << campo("ID_Filial", QString::number(t.ID_Filial))
                   << campo("ID_Documento", QString::number(t.ID_Documento))
                   << campo("ID_Imposto", QString::number(t.ID_Imposto)) << campo("Aliquota", valorTexto(t.Aliquota))
                   << campo("Valor Base", valorTexto(t.ValorBase)) << campo("Valor Imposto", valorTexto(t.ValorImposto))
                   << campo("Valor Isentas", valorTexto(t.Valor_Isentas))
                   << campo("Valor Outras", valorTexto(t.Valor_Outras)) << campo("Observação", t.Observacao)
                   << campo("MVA", valorTexto(t.MVA)) << campo("Valor ICMS", valorTexto(t.ValorICMS))
                   << campo("Detalhe Fiscal", QString::number(t.Detalhe_Fiscal))
                   << campo("ID_Config_Contabil", QString::number(t.ID_Config_Contabil))
                   << campo("ID_Custo", QString::number(t.ID_Custo)) << campo("Sub Cofins", t.Sub_Cofins)
                   << campo("Sub IPI", t.Sub_IPI) << campo("Sub PIS", t.Sub_Pis) << campo("Tipo", t.Tipo);
        }
    }
}

}  // namespace fiscal::trindle
