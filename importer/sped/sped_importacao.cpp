/*
 * Posts the documents of a SPED file already read into memory as fiscal entries and exits, and
 * reports what became of each. Constructing ImportacaoSped checks the settings and prepares the
 * statements; importar then checks that the file belongs to the branch, groups tax rows by
 * document and documents by participant, and goes participant by participant. For each one,
 * representante finds or registers the party, then postar writes a header and its tax lines for
 * each document without an earlier error. The two share one db::Transaction, started and ended
 * once per party and once per document, so one must be closed before the next starts. Reasons for
 * refusal travel as text or as db::Error and end up in naoImportados, while the remaining
 * documents go on.
 */
#include "sped/sped_importacao.h"

#include "fiscal/movimentacao_saida.h"
#include "fiscal/trindle.h"

#include "text/fixed_fields.h"

#include <QFileInfo>
#include <QHash>
#include <map>

namespace fiscal::sped {

namespace {

// Gives seNao for empty text, for text that is not wholly a number and for a value too large for
// int: " 12 " gives 12, "12A" gives seNao.
int inteiro(const QString& texto, int seNao)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : seNao;
}

}  // namespace

// Depends on the -1 that notaNaoImportada stores for an unreadable indicator: a default of 0 would
// show such a document as an entry.
QString TNotaNaoImportada::TIPO_NOTA() const
{
    if (IND_OPER == 0) return QStringLiteral("ENTRADA");
    if (IND_OPER == 1) return QStringLiteral("SAÍDA");
    return {};
}

// Counts documents accepted for posting, including those later skipped or refused, so the figure
// can be higher than gravados.
QString ResultadoImportacaoSped::totalNotas() const
{
    return QStringLiteral("Total Notas : [ %1 ]").arg(documentos.size());
}

// Copies the document's fields at the moment of refusal. The numbers are converted leniently
// because a refused document may be refused precisely for bad text in them: NUM_DOC "A1" is listed
// as 0 and IND_OPER "X" as -1, while the message in motivo carries the reason.
TNotaNaoImportada notaNaoImportada(const TNF_Sped_Itens_100& doc, const QString& motivo)
{
    TNotaNaoImportada n;
    n.Documento_ID = doc.Documento_ID;
    n.Num_Doc = inteiro(doc.NUM_DOC, 0);
    n.IND_OPER = inteiro(doc.IND_OPER, -1);
    n.COD_MOD = doc.COD_MOD;
    n.SERIE = doc.SERIE;
    n.Chave_NFe = doc.Chave_NFe;
    n.Data_Emissao = doc.Data_Emissao;
    n.VL_TOTAL = doc.VL_Total;
    n.motivo = motivo;
    return n;
}

// Throws at the first setting that fails. The ids are tested first, so the database is asked about
// the cost centre only with a positive company and cost centre.
void verificarImportacaoSped(db::Connection& conexao, const OpcoesImportacaoSped& opcoes)
{
    if (opcoes.Empresa_ID <= 0 || opcoes.Filial_ID <= 0)
        throw db::Error(QStringLiteral("Empresa / Filial não pode ser nula, verifique...."));
    if (opcoes.CentroCusto_ID <= 0)
        throw db::Error(QStringLiteral("Centro de Custo não informado: escolha o centro de custo das notas de "
                                       "saída antes de importar o arquivo Sped."));
    trindle::verificarCentroCusto(conexao, opcoes.Empresa_ID, opcoes.CentroCusto_ID);
}

void verificarArquivoDaFilial(db::Connection& conexao, const OpcoesImportacaoSped& opcoes, const TSped& sped)
{
    // Registration data is dated, so the file is judged by the data valid when its period ended,
    // not by today's. Without a valid end date in the file, the day of the run stands in.
    const QDate dia = sped.fDataFinal.isValid() ? sped.fDataFinal : opcoes.hoje;
    const db::Params chave{{QStringLiteral("e"), opcoes.Empresa_ID}, {QStringLiteral("f"), opcoes.Filial_ID}};
    // A copy, because the fallback query on filial has no :d and needs the plain company and
    // branch key.
    db::Params naData = chave;
    naData.emplace_back(QStringLiteral("d"), dia);
    // The branch's data in force at the period's end, or the branch's own
    // where it has no dated data.
    db::Row row = conexao.selectOne(QStringLiteral("select first 1 fl_cgc from filial_dados where id_empresa = :e "
                                                   "and id_filial = :f and fl_exercicio <= :d "
                                                   "order by fl_exercicio desc"),
                                    naData);
    // The fallback applies only when no dated row exists at or before the day. With rows dated
    // 01/01/2020 and 01/01/2023 and a period ending 31/12/2022, the 2020 row is used; with only
    // the 2023 row, the number comes from filial. A dated row with a blank fl_cgc still counts as
    // found and leads to the refusal below.
    if (row.isEmpty())
        row = conexao.selectOne(
            QStringLiteral("select fl_cgc from filial where id_empresa = :e and id_filial = :f"), chave);
    const QString filial = row.isEmpty() ? QString() : text::OnlyDigits(row.at(0).toString());
    // The CPF is used only when the record has no CNPJ at all.
    const QString arquivo = text::OnlyDigits(sped.fCnpj.isEmpty() ? sped.fCpf : sped.fCnpj);
    // Leading zeros are ignored because one side may have lost them: "00123" and "123" compare
    // equal. The last character is kept even if it is zero, so "000" becomes "0" and not an empty
    // string.
    const auto semZeros = [](const QString& n) {
        qsizetype i = 0;
        while (i < n.size() - 1 && n.at(i) == u'0') ++i;
        return n.mid(i);
    };
    // The empty tests come first so that two missing numbers do not compare as equal and let the
    // file through.
    if (arquivo.isEmpty() || filial.isEmpty() || semZeros(arquivo) != semZeros(filial))
        throw db::Error(QStringLiteral("O arquivo Sped %1 é do estabelecimento de CNPJ/CPF %2 (registro 0000), e a "
                                       "filial escolhida tem o CNPJ %3: nada foi importado.")
                            .arg(QFileInfo(sped.fNomeArquivo).fileName(),
                                 arquivo.isEmpty() ? QStringLiteral("(não informado)") : arquivo,
                                 filial.isEmpty() ? QStringLiteral("(não cadastrado)") : filial));
}

// The statements of the run, prepared once in the run's transaction.
struct ImportacaoSped::Consultas {
    // Each statement is prepared on tr, the first member initialised. The parameter names here
    // must match those bound in representante and postar, and nulls written in the procedure calls
    // are arguments this import does not supply.
    explicit Consultas(db::Connection& c)
        : tr(c),
          porCnpj(tr, QStringLiteral("select first 1 id_representante from representante "
                                     "where id_empresa = :e and re_cgc = :doc order by id_representante")),
          porCpf(tr, QStringLiteral("select first 1 id_representante from representante "
                                    "where id_empresa = :e and re_cpf = :doc order by id_representante")),
          // A foreign participant has neither: it is known by its name.
          porNome(tr, QStringLiteral("select first 1 id_representante from representante "
                                     "where id_empresa = :e and re_razao_social = :nome "
                                     "and coalesce(trim(re_cgc), '') = '' and coalesce(trim(re_cpf), '') = '' "
                                     "order by id_representante")),
          municipio(tr, QStringLiteral("select first 1 id_municipio from municipio where mu_codigo_ibge = :c "
                                       "order by id_municipio")),
          cadastro(tr, QStringLiteral("execute procedure SP_INSERT_REPRESENTANTE(:PID_EMPRESA, :PID_REPRESENTANTE, "
                                      ":PID_MUNICIPIO, null, :PRE_RAZAO_SOCIAL, :PRE_CGC, :PRE_CPF, :PRE_ENDERECO, "
                                      ":PRE_COMPLEMENTO, :PRE_BAIRRO, :PRE_CEP, :PRE_TELEFONE, :PRE_TIPO, "
                                      ":PID_USUARIO, :PDT_UPDATE, :PRE_INSCRICAO_ESTADUAL, :PRE_CONTRIBUINTE, null, "
                                      ":PID_PAIS)")),
          entradaChave(tr, QStringLiteral("select first 1 id_lancamento from lancamento_entrada "
                                          "where id_empresa = :e and id_filial = :f and la_chave_nfe = :chave")),
          saidaChave(tr, QStringLiteral("select first 1 id_lancamento from lancamento_saida "
                                        "where id_empresa = :e and id_filial = :f and la_chave_nfe = :chave")),
          // A document without a key is known by its number, series, party
          // and species, so that importing the file again does not post it
          // twice.
          entradaSemChave(tr, QStringLiteral("select first 1 id_lancamento from lancamento_entrada "
                                             "where id_empresa = :e and id_filial = :f and la_nota_fiscal = :n "
                                             "and la_serie = :s and id_representante = :r and la_especie = :esp "
                                             "and coalesce(trim(la_chave_nfe), '') = ''")),
          saidaSemChave(tr, QStringLiteral("select first 1 id_lancamento from lancamento_saida "
                                           "where id_empresa = :e and id_filial = :f "
                                           "and la_nota_fiscal_inicial = :n "
                                           "and la_serie = :s and id_representante = :r and la_especie = :esp "
                                           "and coalesce(trim(la_chave_nfe), '') = ''")),
          configuracao(tr, QStringLiteral("select min(id_configuracao_contabil) from configuracao_codigo_fiscal "
                                          "where id_empresa = :e and id_codigo_fiscal = :cfop")),
          entrada(tr, QStringLiteral("execute procedure SP_INSERT_LANCAMENTO_ENTRADA(:PID_EMPRESA, :PID_FILIAL, "
                                     ":PID_LANCAMENTO, :PLA_NOTA_FISCAL, :PLA_ESPECIE, :PLA_SERIE, "
                                     ":PID_REPRESENTANTE, :PLA_EMISSAO, :PLA_ENTRADA, :PLA_VALOR_CONTABIL, :PLA_TIPO, "
                                     "null, :PID_USUARIO, :PDT_UPDATE, :PLA_TOT_ICMS, :PLA_TOT_SUBST, :PLA_TOT_IPI, "
                                     ":PLA_TOT_OUTRO, :PLA_IMPORTACAO, null, null, null, null, null, null, "
                                     ":PLA_CHAVE_NFE)")),
          saida(tr, QStringLiteral("execute procedure SP_INSERT_LANCAMENTO_SAIDA(:PID_EMPRESA, :PID_FILIAL, "
                                   ":PID_LANCAMENTO, :PLA_NOTA_FISCAL_INICIAL, :PLA_NOTA_FISCAL_FINAL, :PLA_ESPECIE, "
                                   ":PLA_SERIE, :PID_REPRESENTANTE, null, :PID_CENTRO_CUSTO, :PLA_SAIDA, "
                                   ":PLA_VALOR_CONTABIL, :PLA_TIPO, null, :PID_USUARIO, :PDT_UPDATE, :PLA_TOT_ICMS, "
                                   ":PLA_TOT_SUBST, :PLA_TOT_IPI, :PLA_TOT_OUTRO, null, :PLA_IMPORTACAO, null, "
                                   "null, null, null, null, :PLA_CHAVE_NFE)")),
          itemEntrada(tr, QStringLiteral("execute procedure SP_INSERT_ITEM_ENTRADA(:PID_EMPRESA, :PID_FILIAL, "
                                         ":PID_LANCAMENTO, :PID_CODIGO_FISCAL, :PID_IMPOSTO, :PIT_VALOR_BASE, "
                                         ":PIT_ALIQUOTA, :PIT_VALOR_IMPOSTO, :PIT_VALOR_ISENTAS, :PIT_VALOR_OUTRAS, "
                                         ":PIT_OBSERVACAO, :PIT_TVA, :PIT_VALOR_ICMS, :PID_DETALHE_FISCAL, "
                                         ":PID_CONFIGURACAO_CONTABIL, :PID_CUSTO, :PIT_VALOR_CONTABIL)")),
          itemSaida(tr, QStringLiteral("execute procedure SP_INSERT_ITEM_SAIDA(:PID_EMPRESA, :PID_FILIAL, "
                                       ":PID_LANCAMENTO, :PID_CODIGO_FISCAL, :PID_IMPOSTO, :PIT_VALOR_BASE, "
                                       ":PIT_ALIQUOTA, :PIT_VALOR_IMPOSTO, :PIT_VALOR_ISENTAS, :PIT_VALOR_OUTRAS, "
                                       ":PIT_OBSERVACAO, :PIT_TVA, :PIT_VALOR_ICMS, :PID_DETALHE_FISCAL, "
                                       ":PID_CONFIGURACAO_CONTABIL, :PID_CUSTO, null, null, null, "
                                       ":PIT_VALOR_CONTABIL)"))
    {
    }

    // Must stay declared before the queries: members are constructed in declaration order and
    // destroyed in reverse, so the transaction exists before the queries built on it and outlives
    // them.
    db::Transaction tr;
    db::Query porCnpj, porCpf, porNome, municipio, cadastro;
    db::Query entradaChave, saidaChave, entradaSemChave, saidaSemChave, configuracao;
    db::Query entrada, saida, itemEntrada, itemSaida;
    // The accounting configuration of each CFOP seen (0: none).
    QHash<QString, int> configuracoes;
};

// Keeps a reference to the connection, which must outlive this object, and its own copy of the
// options. The body uses opcoes_ because the parameter has been moved from. Statements are
// prepared last, so a refused setting throws before any of them exists.
ImportacaoSped::ImportacaoSped(db::Connection& conexao, OpcoesImportacaoSped opcoes)
    : conexao_(conexao), opcoes_(std::move(opcoes))
{
    verificarImportacaoSped(conexao_, opcoes_);
    impostoIcms_ = trindle::impostoIcmsFilial(conexao_, opcoes_.Empresa_ID, opcoes_.Filial_ID);
    q_ = std::make_unique<Consultas>(conexao_);
}

// Defined here, where Consultas is a complete type, because unique_ptr needs that to delete it; in
// the header it is only declared.
ImportacaoSped::~ImportacaoSped() = default;

// Returns the party's id, or 0 with motivo filled, which importar then applies to every document
// of the participant. It runs its own transaction and leaves it closed on each path, so the caller
// must not have one open. A party already on record is returned as it is, without updating its
// data or checking its municipality.
int ImportacaoSped::representante(TNF_Sped_150& p, QString& motivo, ResultadoImportacaoSped& r)
{
    // A participant the reader refused is never registered.
    if (!p.erro.isEmpty()) {
        motivo = p.erro;
        return 0;
    }
    Consultas& q = *q_;
    // Looks by CNPJ if there is one, otherwise by CPF, otherwise by name, and gives 0 when nothing
    // is found. A participant with both numbers is looked up by CNPJ alone.
    auto procurar = [&]() {
        db::Query& busca = !p.CNPJ.trimmed().isEmpty() ? q.porCnpj
                           : !p.CPF.trimmed().isEmpty() ? q.porCpf
                                                        : q.porNome;
        busca.clearParams();
        busca.bind(QStringLiteral("e"), opcoes_.Empresa_ID);
        // Comparing addresses tells which statement was picked, since the name query takes :nome
        // and the other two :doc. The name is cut to 60 characters exactly as it is when
        // registered; otherwise a longer one would not match its own stored form on the next run
        // and would be registered again.
        if (&busca == &q.porNome)
            busca.bind(QStringLiteral("nome"), p.Representante.left(60));
        else
            busca.bind(QStringLiteral("doc"), (&busca == &q.porCnpj ? p.CNPJ : p.CPF).trimmed());
        const db::Row row = busca.first();
        return row.isEmpty() ? 0 : row.at(0).toInt();
    };

    q.tr.start();
    try {
        int id = procurar();
        if (id == 0) {
            bool ok = false;
            const int ibge = p.Municipio_ID.trimmed().toInt(&ok);
            // Stays 0 both when the code is not a number and when no municipality has it, so the
            // two cases share one refusal.
            int municipio = 0;
            if (ok) {
                q.municipio.clearParams();
                q.municipio.bind(QStringLiteral("c"), ibge);
                const db::Row m = q.municipio.first();
                if (!m.isEmpty()) municipio = m.at(0).toInt();
            }
            if (municipio == 0) {
                // Returning from inside the try does not reach the catch, so the transaction has
                // to be ended here before the next start.
                q.tr.rollback();
                motivo = QStringLiteral(" Municipio não encontrado no cadastro do Tarvel Fiscal : \n"
                                        "  Municipio COD_IBGE : ") +
                         p.Municipio_ID;
                return 0;
            }
            q.cadastro.clearParams();
            q.cadastro.bind({
                {QStringLiteral("PID_EMPRESA"), opcoes_.Empresa_ID},
                {QStringLiteral("PID_REPRESENTANTE"), 0},
                {QStringLiteral("PID_MUNICIPIO"), municipio},
                // The party's name holds 60 characters.
                {QStringLiteral("PRE_RAZAO_SOCIAL"), p.Representante.left(60)},
                {QStringLiteral("PRE_CGC"), p.CNPJ.trimmed()},
                {QStringLiteral("PRE_CPF"), p.CPF.trimmed()},
                {QStringLiteral("PRE_ENDERECO"), p.Endereco},
                {QStringLiteral("PRE_COMPLEMENTO"), p.Complemento},
                {QStringLiteral("PRE_BAIRRO"), p.Bairro},
                {QStringLiteral("PRE_CEP"), QString()},
                {QStringLiteral("PRE_TELEFONE"), QString()},
                {QStringLiteral("PRE_TIPO"), QStringLiteral("0")},
                {QStringLiteral("PID_USUARIO"), kUsuarioSped},
                {QStringLiteral("PDT_UPDATE"), opcoes_.hoje.startOfDay()},
                {QStringLiteral("PRE_INSCRICAO_ESTADUAL"), p.IE},
                {QStringLiteral("PRE_CONTRIBUINTE"), QStringLiteral("S")},
                {QStringLiteral("PID_PAIS"), 1},
            });
            q.cadastro.execute();
            // The id is read from the procedure's result before close and the commit.
            id = q.cadastro.field(QStringLiteral("RID_REPRESENTANTE")).toInt();
            q.cadastro.close();
            ++r.representantesCadastrados;
        }
        q.tr.commit();
        return id;
    } catch (const db::Error& e) {
        // The error can come from start itself, before a transaction is active, or from any later
        // statement, hence the conditional rollback.
        q.tr.rollbackIfActive();
        motivo = QStringLiteral("Participante %1 não cadastrado: %2").arg(p.Documento_ID).arg(e.message());
        return 0;
    }
}

// Needs q_->tr already started and leaves commit or rollback to importar. It throws db::Error when
// a CFOP has no configuration or a statement fails, possibly after the header was written, so the
// caller must roll back on an exception. The party id must be valid and IND_OPER and NUM_DOC
// already checked.
bool ImportacaoSped::postar(const TNF_Sped_Itens_100& doc, int representante,
                            const std::vector<const TNF_Sped_Itens_190*>& linhas)
{
    Consultas& q = *q_;
    // Anything other than "0" is treated as an exit; importar has already refused values other
    // than "0" and "1".
    const bool entrada = doc.IND_OPER.trimmed() == QLatin1String("0");
    const int numero = doc.NUM_DOC.trimmed().toInt();
    const QString especie = getEspecie(doc.COD_MOD);
    const Currency zero;

    // Every line's accounting configuration is known before anything is
    // written: a CFOP without one lists the document.
    std::vector<QString> cfops;
    // Runs parallel to cfops and linhas: each pass pushes one element to both, and the item loop
    // below reads all three with the same index.
    std::vector<int> configuracoes;
    for (const TNF_Sped_Itens_190* l : linhas) {
        const QString cfop = cfopPontuado(l->CFOP);
        // The cache key is the CFOP as cfopPontuado returns it, the same form used in the query
        // and in the item. A missing configuration is cached as 0 too, so a CFOP without one is
        // queried once however many documents use it.
        auto it = q.configuracoes.find(cfop);
        if (it == q.configuracoes.end()) {
            q.configuracao.clearParams();
            q.configuracao.bind(QStringLiteral("e"), opcoes_.Empresa_ID).bind(QStringLiteral("cfop"), cfop);
            const db::Row row = q.configuracao.first();
            // An aggregate without group by yields a row even when nothing matches, holding null,
            // so the null test is what detects a CFOP without configuration.
            it = q.configuracoes.insert(cfop, row.isEmpty() || row.at(0).isNull() ? 0 : row.at(0).toInt());
        }
        if (it.value() == 0)
            throw db::Error(QStringLiteral("Sem configuração contábil para o CFOP %1! Inclua uma configuração do "
                                           "CFOP na empresa.")
                                .arg(cfop));
        cfops.push_back(cfop);
        configuracoes.push_back(it.value());
    }

    const bool semChave = doc.Chave_NFe.trimmed().isEmpty();
    // Entries and exits are searched in their own tables, so a key posted as an entry does not
    // block the same key as an exit. Text with only spaces counts as no key.
    db::Query& ja = semChave ? (entrada ? q.entradaSemChave : q.saidaSemChave)
                             : (entrada ? q.entradaChave : q.saidaChave);
    ja.clearParams();
    ja.bind(QStringLiteral("e"), opcoes_.Empresa_ID).bind(QStringLiteral("f"), opcoes_.Filial_ID);
    if (semChave)
        ja.bind(QStringLiteral("n"), numero)
            .bind(QStringLiteral("s"), doc.SERIE)
            .bind(QStringLiteral("r"), representante)
            .bind(QStringLiteral("esp"), especie);
    else
        ja.bind(QStringLiteral("chave"), doc.Chave_NFe.trimmed());
    // Comes after the configuration check, so a document posted earlier whose CFOP now lacks a
    // configuration is listed with that error instead of counted as already imported.
    if (!ja.first().isEmpty()) return false;

    db::Query& cab = entrada ? q.entrada : q.saida;
    // The parameters common to both procedures are bound first, and the ones that differ are added
    // after. An exit takes a first and a last number, both set to the same one here, and a cost
    // centre in the header; an entry takes the issue date as well as the entry date.
    cab.clearParams();
    cab.bind({
        {QStringLiteral("PID_EMPRESA"), opcoes_.Empresa_ID},
        {QStringLiteral("PID_FILIAL"), opcoes_.Filial_ID},
        {QStringLiteral("PID_LANCAMENTO"), 0},  // the procedure takes the next value of the generator
        {QStringLiteral("PLA_ESPECIE"), especie},
        {QStringLiteral("PLA_SERIE"), doc.SERIE},
        {QStringLiteral("PID_REPRESENTANTE"), representante},
        {QStringLiteral("PLA_VALOR_CONTABIL"), doc.VL_Total},
        {QStringLiteral("PLA_TIPO"), QStringLiteral("0")},
        {QStringLiteral("PID_USUARIO"), kUsuarioSped},
        {QStringLiteral("PDT_UPDATE"), opcoes_.hoje.startOfDay()},
        {QStringLiteral("PLA_TOT_ICMS"), doc.VL_ICMS},
        {QStringLiteral("PLA_TOT_SUBST"), doc.VL_ICMS_ST},
        {QStringLiteral("PLA_TOT_IPI"), doc.VL_IPI},
        {QStringLiteral("PLA_TOT_OUTRO"), doc.VL_OUT_DA},
        {QStringLiteral("PLA_IMPORTACAO"), QStringLiteral("S")},
        {QStringLiteral("PLA_CHAVE_NFE"), doc.Chave_NFe.trimmed()},
    });
    if (entrada) {
        cab.bind({
            {QStringLiteral("PLA_NOTA_FISCAL"), numero},
            {QStringLiteral("PLA_EMISSAO"), doc.Data_Emissao},
            {QStringLiteral("PLA_ENTRADA"), doc.Data_Entrada_Saida},
        });
    } else {
        cab.bind({
            {QStringLiteral("PLA_NOTA_FISCAL_INICIAL"), numero},
            {QStringLiteral("PLA_NOTA_FISCAL_FINAL"), numero},
            {QStringLiteral("PID_CENTRO_CUSTO"), opcoes_.CentroCusto_ID},
            {QStringLiteral("PLA_SAIDA"), doc.Data_Entrada_Saida},
        });
    }
    cab.execute();
    // The lines go to the posting just written, not to another of the same
    // number (another series or party).
    const int id = cab.field(QStringLiteral("RID_LANCAMENTO")).toInt();
    cab.close();

    db::Query& item = entrada ? q.itemEntrada : q.itemSaida;
    // Writes one item per tax row, all tied to the header's id. A failure on any of them throws,
    // and the caller's rollback removes the header and the items before it.
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const TNF_Sped_Itens_190& l = *linhas[i];
        item.clearParams();
        item.bind({
            {QStringLiteral("PID_EMPRESA"), opcoes_.Empresa_ID},
            {QStringLiteral("PID_FILIAL"), opcoes_.Filial_ID},
            {QStringLiteral("PID_LANCAMENTO"), id},
            {QStringLiteral("PID_CODIGO_FISCAL"), cfops[i]},
            {QStringLiteral("PID_IMPOSTO"), impostoIcms_},
            {QStringLiteral("PIT_VALOR_BASE"), l.VL_BC_ICMS},
            {QStringLiteral("PIT_ALIQUOTA"), l.ALIQ_ICMS},
            {QStringLiteral("PIT_VALOR_IMPOSTO"), l.VL_ICMS},
            {QStringLiteral("PIT_VALOR_ISENTAS"), zero},
            {QStringLiteral("PIT_VALOR_OUTRAS"), l.VL_OPR},
            {QStringLiteral("PIT_OBSERVACAO"), QString()},
            {QStringLiteral("PIT_TVA"), zero},
            {QStringLiteral("PIT_VALOR_ICMS"), l.VL_ICMS},
            {QStringLiteral("PID_DETALHE_FISCAL"), 0},  // no fiscal detail
            {QStringLiteral("PID_CONFIGURACAO_CONTABIL"), configuracoes[i]},
            {QStringLiteral("PID_CUSTO"), opcoes_.CentroCusto_ID},
            {QStringLiteral("PIT_VALOR_CONTABIL"), zero},
        });
        item.execute();
        item.close();
    }
    return true;
}

// Throws db::Error only for what concerns the whole file, before any posting; a db::Error while
// registering a party or posting a document becomes a row in naoImportados. Each document with a
// participant code of at least 1 ends up in exactly one of gravados, jaImportados or
// naoImportados. Refusals are listed in stages: no participant code, no 0150 record, then those
// met while posting.
ResultadoImportacaoSped ImportacaoSped::importar(TSped& sped)
{
    verificarArquivoDaFilial(conexao_, opcoes_, sped);
    ResultadoImportacaoSped r;
    // The maps below hold pointers into this vector, so it must live, unchanged, until the posting
    // loop ends.
    const std::vector<TNF_Sped_Itens_190> impostos = sped.Load_Impostos();
    // The tax rows of each document, by its place in the file.
    std::map<int, std::vector<const TNF_Sped_Itens_190*>> linhasDe;
    for (const TNF_Sped_Itens_190& l : impostos) linhasDe[l.documento].push_back(&l);

    std::vector<int> aPostar;  // indices in sped.fCabecalho
    for (int i = 0; i < sped.CabecalhoCount(); ++i) {
        const TNF_Sped_Itens_100& d = sped.fCabecalho[static_cast<size_t>(i)];
        if (d.Documento_ID < 1) {
            r.naoImportados.push_back(notaNaoImportada(d, QStringLiteral("Documento sem participante (COD_PART)")));
            continue;
        }
        // A copy taken before posting, so the Representante_ID set later on the file's own
        // document does not appear in it.
        r.documentos.push_back(d);
        aPostar.push_back(i);
    }

    // When a code has more than one 0150 record the first wins; the later ones receive no
    // documents and are therefore neither looked up nor registered.
    QHash<int, int> participante;  // COD_PART -> index in fNotas
    for (int i = 0; i < sped.NotasCount(); ++i)
        if (!participante.contains(sped.fNotas[static_cast<size_t>(i)].Documento_ID))
            participante.insert(sped.fNotas[static_cast<size_t>(i)].Documento_ID, i);
    // The documents of each participant, in file order.
    std::map<int, std::vector<int>> documentosDe;
    for (int i : aPostar) {
        const TNF_Sped_Itens_100& d = sped.fCabecalho[static_cast<size_t>(i)];
        if (!participante.contains(d.Documento_ID))
            r.naoImportados.push_back(
                notaNaoImportada(d, QStringLiteral("Participante %1 sem registro 0150 no arquivo").arg(d.Documento_ID)));
        else
            documentosDe[participante.value(d.Documento_ID)].push_back(i);
    }

    int total = 0;
    // Leaves out documents already refused, so progress can reach its total. Of 10 documents, one
    // without a code and two without a 0150 record, documentos holds 9 and total is 7.
    for (const auto& [p, docs] : documentosDe) total += static_cast<int>(docs.size());
    int feitos = 0;
    // Posting follows the order of the participants, not of the documents. A participant with no
    // document to post is skipped, so it does not become a party of the company.
    for (int p = 0; p < sped.NotasCount(); ++p) {
        TNF_Sped_150& part = sped.fNotas[static_cast<size_t>(p)];
        auto docs = documentosDe.find(p);
        if (docs != documentosDe.end()) {
            QString motivo;
            // Resolved once for all the participant's documents and committed on its own: a newly
            // registered party remains even if none of its documents can be posted. On failure
            // motivo is not empty and no document of this participant reaches postar.
            part.Representante_ID = representante(part, motivo, r);
            for (int i : docs->second) {
                ++feitos;
                TNF_Sped_Itens_100& d = sped.fCabecalho[static_cast<size_t>(i)];
                d.Representante_ID = part.Representante_ID;
                // Only the first reason found is reported, in this order: the participant's, the
                // document's, the first faulty tax row's, then the operation indicator and the
                // number.
                QString erro = motivo;
                if (erro.isEmpty()) erro = d.erro;
                // A document without tax rows gets an empty list here and is posted as a header
                // alone.
                const std::vector<const TNF_Sped_Itens_190*>& linhas = linhasDe[i];
                for (const TNF_Sped_Itens_190* l : linhas)
                    if (erro.isEmpty() && !l->erro.isEmpty()) erro = l->erro;
                const QString oper = d.IND_OPER.trimmed();
                if (erro.isEmpty() && oper != QLatin1String("0") && oper != QLatin1String("1"))
                    erro = QStringLiteral("Indicador de operação (IND_OPER) \"%1\" não é entrada (0) nem saída (1)")
                               .arg(d.IND_OPER);
                // Only the success of the conversion matters here; postar converts the same
                // trimmed text again for the value it writes.
                bool numeroOk = false;
                d.NUM_DOC.trimmed().toInt(&numeroOk);
                if (erro.isEmpty() && !numeroOk)
                    erro = QStringLiteral("Número do documento (NUM_DOC) \"%1\" não é um número").arg(d.NUM_DOC);
                if (!erro.isEmpty()) {
                    r.naoImportados.push_back(notaNaoImportada(d, erro));
                    // The continue skips the call at the end of the loop, so refused documents
                    // report progress here. An unset callback is skipped.
                    if (progresso) progresso(feitos, total);
                    continue;
                }
                try {
                    // Started inside the try so that a failure to start is listed against this
                    // document as well.
                    q_->tr.start();
                    if (postar(d, part.Representante_ID, linhas)) {
                        q_->tr.commit();
                        // Counted only after the commit returns, so a commit that throws leaves
                        // the document in naoImportados and not among the postings.
                        ++r.gravados;
                    } else {
                        // Nothing was written for a document already posted, but the transaction
                        // must still be ended before the next one starts.
                        q_->tr.rollback();
                        ++r.jaImportados;
                    }
                } catch (const db::Error& e) {
                    // Undoes the header and any items already written for this document; earlier
                    // documents were committed separately and stay.
                    q_->tr.rollbackIfActive();
                    r.naoImportados.push_back(notaNaoImportada(d, e.message()));
                }
                if (progresso) progresso(feitos, total);
            }
        }
    }
    return r;
}

}  // namespace fiscal::sped
