/*
 * Copies cost centres, fiscal documents and printer day totals from the Brovik database into the
 * fiscal one, turning a document or day into a header plus tax lines. Executa runs the cost
 * centres and then the documents; ImportaECF is a separate entry for the printers. Both posting
 * paths build their lines in LinhasDocumento, skip what is already posted, check the CFOP
 * configurations and the party, and only then write through EscritorLancamentos. Problems go to
 * Resumo, when there is one, as errors or warnings. Parties and configurations already looked up
 * are kept in the object between documents.
 */
#include "brovik_fiscal.h"

#include "db/database.h"
#include "postings/parties.h"
#include "postings/posting_writer.h"
#include "utils/sys_format.h"
#include "utils/sys_utils.h"

#include <QDateTime>
#include <QHash>

namespace fiscal::integration {

// Both connections have the same type, so swapping the arguments would compile and make Brovik the
// target of the writes. Everything is written through fiscal_; brovik_ serves only selects.
TIntegracaoBrovikFiscal::TIntegracaoBrovikFiscal(db::Connection& fiscal, db::Connection& brovik, DestinoFiscal destino)
    : TIntegracao(fiscal), fiscal_(fiscal), brovik_(brovik), destino_(destino)
{
}

// The order matters: document headers and goods lines carry the Brovik cost centre number
// unchanged, so the centres with those numbers are copied first.
void TIntegracaoBrovikFiscal::Executa()
{
    ImportaCentrosCusto();
    ImportaDocumentos();
}

// Copies the cost centres under their own numbers from the Brovik company to the target company. A
// number that is absent is inserted and one that is present is updated, so a repeated run
// refreshes the rows. A centre whose description is taken is reported and skipped, and the loop
// goes on to the next one.
void TIntegracaoBrovikFiscal::ImportaCentrosCusto()
{
    db::Query origem(brovik_, QStringLiteral("select * from centro_custo where id_empresa =:id_empresa"));
    origem.setReadOnly(true);
    origem.bind(QStringLiteral("id_empresa"), filialBrovik_.empresa);
    origem.execute();
    // The source is read to its end and closed before the first write, so no cursor stays open on
    // Brovik while the fiscal side may be waiting for another run.
    std::vector<db::Row> centros;
    while (origem.next()) centros.push_back(origem.row());
    origem.close();
    if (centros.empty()) return;

    db::Query existe(fiscal_, QStringLiteral("select id_custo from centro_custo where id_empresa =:id_empresa and "
                                             "id_custo =:id_custo"));
    // The fiscal description is unique per company: a Brovik cost centre
    // that would take another one's description is named in the summary
    // (which discards the run) rather than left to the engine's bare
    // refusal of the index.
    db::Query mesmaDescricao(fiscal_, QStringLiteral("select first 1 id_custo from centro_custo where id_empresa "
                                                     "=:id_empresa and cu_descricao =:cu_descricao and id_custo "
                                                     "<>:id_custo"));
    db::Query altera(fiscal_, QStringLiteral("update centro_custo set cu_descricao =:cu_descricao,cu_observacao "
                                             "=:cu_observacao,\n"
                                             "id_usuario =:id_usuario, dt_update =:dt_update,id_custo_contabil "
                                             "=:id_custo_contabil\n"
                                             "where id_empresa =:id_empresa and id_custo=:id_custo"));
    db::Query inclui(fiscal_, QStringLiteral("insert into centro_custo(id_empresa,id_custo,cu_descricao,cu_observacao,"
                                             "id_usuario,dt_update,id_custo_contabil)\n"
                                             "values(:id_empresa,:id_custo,:cu_descricao,:cu_observacao,:id_usuario,"
                                             ":dt_update,:id_custo_contabil)"));
    for (const db::Row& centro : centros) {
        const int idCusto = centro.value(QStringLiteral("ID_CUSTO")).toInt();
        const QString descricao = centro.value(QStringLiteral("CU_DESCRICAO")).toString();

        // The centre's own number is excluded, so a centre copied by an earlier run does not clash
        // with itself. If centre 7 already holds a description, copying 7 again passes, while
        // copying 9 with the same text is reported against 7.
        mesmaDescricao.bind(QStringLiteral("id_empresa"), destino_.empresa)
            .bind(QStringLiteral("cu_descricao"), descricao)
            .bind(QStringLiteral("id_custo"), idCusto);
        const db::Row outro = mesmaDescricao.first();
        if (!outro.isEmpty()) {
            if (Resumo)
                Resumo->AddErro(QStringLiteral("CENTRO_CUSTO_%1").arg(idCusto),
                                QStringLiteral("Centro de Custo [%1] %2: a descrição já pertence ao centro de custo "
                                               "[%3] da empresa")
                                    .arg(idCusto)
                                    .arg(descricao.trimmed())
                                    .arg(outro.at(0).toInt()),
                                exchange::kErro);
            continue;
        }

        const db::Value& contabil = centro.value(QStringLiteral("ID_CUSTO_CONTABIL"));
        // One lambda binds both statements because the insert and the update take the same seven
        // parameters; a column added to one has to be added to the other and here. A null
        // accounting centre is written as 0, while the remark is passed on as it was read.
        const auto grava = [&](db::Query& q) {
            q.bind(QStringLiteral("id_empresa"), destino_.empresa)
                .bind(QStringLiteral("id_custo"), idCusto)
                .bind(QStringLiteral("cu_descricao"), descricao)
                .bind(QStringLiteral("cu_observacao"), centro.value(QStringLiteral("CU_OBSERVACAO")))
                .bind(QStringLiteral("id_usuario"), destino_.usuario)
                .bind(QStringLiteral("dt_update"), QDateTime::currentDateTime())
                .bind(QStringLiteral("id_custo_contabil"), contabil.isNull() ? 0 : contabil.toInt());
            q.execute();
        };
        // Another run copying the same centres at once: its new centre is
        // found once it ends, and its update of one is waited for.
        bool incluido = false;
        // The search answers 1 for found and 0 for absent, not the centre's number. That answer is
        // not used here: incluido tells an inserted centre from one that was already there.
        postings::encontraOuRegistra(
            [&] {
                existe.bind(QStringLiteral("id_empresa"), destino_.empresa).bind(QStringLiteral("id_custo"), idCusto);
                return existe.first().isEmpty() ? 0 : 1;
            },
            [&] {
                grava(inclui);
                incluido = true;
                return 1;
            });
        // A centre just inserted already has its current values; only one that was found needs the
        // update.
        if (!incluido) postings::esperandoOutros([&] { grava(altera); });
    }
}

namespace {

using Campos = QHash<QString, db::Value>;

// Reads a numeric column by name and turns null into zero, so the sums and comparisons that follow
// need no null test. Rates pass through here as well as amounts.
Currency dinheiro(const db::Row& r, const char* campo)
{
    const db::Value& v = r.value(QString::fromLatin1(campo));
    return v.isNull() ? Currency() : v.toCurrency();
}

// The inputs of the posting writer from a working row, by field name.
db::Params entradasDe(const Campos& campos)
{
    // QHash has no fixed order, so the pairs come out in any sequence and have to be matched by
    // name.
    db::Params p;
    for (auto it = campos.constBegin(); it != campos.constEnd(); ++it) p.emplace_back(it.key(), it.value());
    return p;
}

// A procedure run from a working row: every input whose name without its
// first letter names a field of the row gets that field's value; the
// others stay empty.
db::Row executaDe(db::Connection& c, const QString& procedimento, const Campos& campos)
{
    db::Params entradas;
    for (const QString& nome : c.procedureInputs(procedimento)) {
        // For an input PID_ECF the field looked up is ID_ECF. The input name is upper-cased and
        // QHash tells case apart, so the keys of the working row must be in upper case or their
        // inputs are left out.
        const auto it = campos.constFind(nome.mid(1).toUpper());
        if (it != campos.constEnd()) entradas.emplace_back(nome, *it);
    }
    return c.executeProcedure(procedimento, entradas);
}

// Builds an item from one row of sp_list_doc_item_movimentacao. The two codes are trimmed so that
// padding blanks do not upset later comparisons, and a null amount or rate becomes zero through
// dinheiro.
ItemBrovik itemDe(const db::Row& r)
{
    ItemBrovik i;
    i.cfop = r.value(QStringLiteral("RID_CODIGO_FISCAL")).toString().trimmed();
    i.situacaoEstoque = r.value(QStringLiteral("RPR_SITUACAO_ESTOQUE")).toString().trimmed();
    // A null remark leaves the field as ItemBrovik initialises it; one that is present is copied
    // untrimmed.
    const db::Value& obs = r.value(QStringLiteral("RPR_OBSERVACAO"));
    if (!obs.isNull()) i.observacao = obs.toString();
    i.baseIcms = dinheiro(r, "RIT_BASE_ICMS");
    i.aliqIcms = dinheiro(r, "RIT_ICMS");
    i.valorIcms = dinheiro(r, "RIT_VALOR_ICMS");
    i.valorOutro = dinheiro(r, "RIT_VALOR_OUTRO");
    i.valorIsento = dinheiro(r, "RIT_VALOR_ISENTO");
    i.baseIpi = dinheiro(r, "RIT_BASE_IPI");
    i.aliqIpi = dinheiro(r, "RIT_IPI");
    i.valorIpi = dinheiro(r, "RIT_VALOR_IPI");
    // Two IPI amounts are kept apart: RIT_VALOR_IPI just above and RPR_VALOR_IPI here. The ISS
    // pair below mixes the prefixes too, with the rate from an RIT_ column and the amount from an
    // RPR_ one, so the prefix cannot be assumed from the neighbouring lines.
    i.valorIpiProduto = dinheiro(r, "RPR_VALOR_IPI");
    i.baseSubs = dinheiro(r, "RIT_BASE_SUBS");
    i.valorSubs = dinheiro(r, "RIT_VALOR_SUBS");
    i.difBase = dinheiro(r, "RIT_DIFERENCA_ALQ_BASE");
    i.difAliquota = dinheiro(r, "RIT_DIFERENCA_ALQ_ALIQUOTA");
    i.difValor = dinheiro(r, "RIT_DIFERENCA_ALQ_VALOR");
    i.antBase = dinheiro(r, "RIT_ANTECIPACAO_BASE");
    i.antAliquota = dinheiro(r, "RIT_ANTECIPACAO_ALIQ");
    i.antValor = dinheiro(r, "RIT_ANTECIPACAO_VALOR");
    i.baseCofins = dinheiro(r, "RIT_BASE_COFINS");
    i.aliqCofins = dinheiro(r, "RIT_ALIQ_COFINS");
    i.valorCofins = dinheiro(r, "RIT_VALOR_COFINS");
    i.basePis = dinheiro(r, "RIT_BASE_PIS");
    i.aliqPis = dinheiro(r, "RIT_ALIQ_PIS");
    i.valorPis = dinheiro(r, "RIT_VALOR_PIS");
    i.valorTotal = dinheiro(r, "RIT_VALOR_TOTAL");
    i.aliqIss = dinheiro(r, "RIT_ISS");
    i.valorIss = dinheiro(r, "RPR_VALOR_ISS");
    return i;
}

}  // namespace

// Turns a computed tax line into the named fields the writer takes. idLancamento has to be the id
// returned for the header, so the callers use this only once the header is written. configuracao
// must belong to the CFOP of this same line.
Campos TIntegracaoBrovikFiscal::linhaFiscal(const LinhaImposto& l, int idLancamento, int configuracao, int custo,
                                            bool saida) const
{
    Campos li;
    li.insert(QStringLiteral("ID_EMPRESA"), destino_.empresa);
    li.insert(QStringLiteral("ID_FILIAL"), destino_.filial);
    li.insert(QStringLiteral("ID_LANCAMENTO"), idLancamento);
    li.insert(QStringLiteral("ID_CODIGO_FISCAL"), l.cfop);
    li.insert(QStringLiteral("ID_IMPOSTO"), l.imposto);
    li.insert(QStringLiteral("IT_VALOR_BASE"), l.base);
    li.insert(QStringLiteral("IT_ALIQUOTA"), l.aliquota);
    li.insert(QStringLiteral("IT_VALOR_IMPOSTO"), l.valorImposto);
    li.insert(QStringLiteral("IT_VALOR_ISENTAS"), l.isentas);
    li.insert(QStringLiteral("IT_VALOR_OUTRAS"), l.outras);
    li.insert(QStringLiteral("IT_VALOR_CONTABIL"), l.valorContabil);
    li.insert(QStringLiteral("IT_OBSERVACAO"), l.observacao);
    li.insert(QStringLiteral("ID_DETALHE_FISCAL"), 0);
    li.insert(QStringLiteral("ID_CONFIGURACAO_CONTABIL"), configuracao);
    // A negative custo means the field is left out altogether, while 0 is written as a value.
    // Service lines use this by passing -1.
    if (custo >= 0) li.insert(QStringLiteral("ID_CUSTO"), custo);
    // Entry lines do not get these three fields at all. Service lines do, because they are written
    // only for documents on the S side, where saida is true.
    if (saida)
        for (const char* campo : {"IT_SUB_COFINS", "IT_SUB_PIS", "IT_SUB_IPI"})
            li.insert(QString::fromLatin1(campo), QStringLiteral("N"));
    return li;
}

// One row of the document listing, held in memory. empresa, filial and documento are Brovik keys,
// used to fetch the instalments and the items; the company and branch written to the fiscal side
// come from destino_ instead. custo is the number that crosses over unchanged.
struct TIntegracaoBrovikFiscal::Documento {
    int documento = 0, empresa = 0, filial = 0, custo = 0;
    QString tipo, serie, cnpj;
    int cnpjId = 0;
    qint64 numero = 0;
    QDate emissao, entradaSaida;
    Currency frete, outrasDespesas, seguro, totalProdutos;
};

// Reads the company's two credit switches and the documents of the period, then hands the
// documents one by one to importaDocumento. A document that is refused there simply returns, and
// the next one is taken.
void TIntegracaoBrovikFiscal::ImportaDocumentos()
{
    const db::Row propriedades = brovik_.selectOne(
        QStringLiteral("select EM_CREDITA_IPI, EM_CREDITA_SUBST from propriedade_empresa where id_empresa=:e"),
        {{QStringLiteral("e"), filialBrovik_.empresa}});
    // Only an S counts as yes: a missing company row or any other content leaves the credit off.
    const bool creditaIpi = !propriedades.isEmpty() && propriedades.at(0).toString().trimmed() == u"S";
    const bool creditaSubst = !propriedades.isEmpty() && propriedades.at(1).toString().trimmed() == u"S";

    // An unmarked kind of movement is passed as an empty string. With only vendaCompra and
    // devolucao marked, the procedure gets L and D in the first two slots and blanks in the other
    // six.
    auto movimento = [](bool marcado, const char* letra) { return marcado ? QString::fromLatin1(letra) : QString(); };
    // Documents of series CF are left out; that is the series under which ImportaECF posts the
    // printers' days. The test "is distinct from" keeps documents whose series is null, which a
    // plain "<>" would drop.
    db::Query lista(brovik_, QStringLiteral(
        "select RID_DOCUMENTO, RID_EMPRESA, RID_CUSTO, RMV_TIPO, RID_FILIAL, RMV_SERIE, RMV_DATA_EMISSAO, "
        "RMV_DATA_ENT_SAI, RRE_CNPJ, RRE_CNPJ_ID, RMV_NUMERO_NOTA, RMV_FRETE_INC, RMV_OUTRAS_DESPESAS, "
        "RMV_VALOR_SEGURO, RMV_TOTAL_PRODUTO from SP_LIST_MOVIMENTACAO(:PID_EMPRESA, :PID_FILIAL, "
        ":PID_REPRESENTANTE, :PDEPARTAMENTO, :PTIPO, :PDATA_INI, :PDATA_FIM, :PTIPO_MOV1, :PTIPO_MOV2, :PTIPO_MOV3, "
        ":PTIPO_MOV4, :PTIPO_MOV5, :PTIPO_MOV6, :PTIPO_MOV7, :PTIPO_MOV8) where RMV_SERIE is distinct from :CUPOM"));
    lista.setReadOnly(true);
    lista.bind({{QStringLiteral("PID_EMPRESA"), filialBrovik_.empresa},
                {QStringLiteral("PID_FILIAL"), filialBrovik_.filial},
                {QStringLiteral("PID_REPRESENTANTE"), 0},
                {QStringLiteral("PDEPARTAMENTO"), opcoes_.departamento},
                {QStringLiteral("PTIPO"), tipo_},
                {QStringLiteral("PDATA_INI"), PeriodoInicial},
                {QStringLiteral("PDATA_FIM"), PeriodoFinal},
                {QStringLiteral("PTIPO_MOV1"), movimento(opcoes_.vendaCompra, "L")},
                {QStringLiteral("PTIPO_MOV2"), movimento(opcoes_.devolucao, "D")},
                {QStringLiteral("PTIPO_MOV3"), movimento(opcoes_.saidaEntrada, "S")},
                {QStringLiteral("PTIPO_MOV4"), movimento(opcoes_.transferencia, "T")},
                {QStringLiteral("PTIPO_MOV5"), movimento(opcoes_.consumo, "M")},
                {QStringLiteral("PTIPO_MOV6"), movimento(opcoes_.transporte, "R")},
                {QStringLiteral("PTIPO_MOV7"), QString()},
                {QStringLiteral("PTIPO_MOV8"), QString()},
                {QStringLiteral("CUPOM"), QStringLiteral("CF")}});
    std::vector<Documento> documentos;
    for (const db::Row& r : lista.all()) {
        Documento d;
        // The first eleven columns are read by position, so these indexes must follow the order of
        // the select list above. The four amounts at the end are read by name and do not depend on
        // it.
        d.documento = r.at(0).toInt();
        d.empresa = r.at(1).toInt();
        d.custo = r.at(2).toInt();
        d.tipo = r.at(3).toString().trimmed();
        d.filial = r.at(4).toInt();
        d.serie = r.at(5).toString().trimmed();
        d.emissao = r.at(6).toDate();
        d.entradaSaida = r.at(7).toDate();
        d.cnpj = r.at(8).toString().trimmed();
        d.cnpjId = r.at(9).toInt();
        d.numero = r.at(10).toInt64();
        d.frete = dinheiro(r, "RMV_FRETE_INC");
        d.outrasDespesas = dinheiro(r, "RMV_OUTRAS_DESPESAS");
        d.seguro = dinheiro(r, "RMV_VALOR_SEGURO");
        d.totalProdutos = dinheiro(r, "RMV_TOTAL_PRODUTO");
        documentos.push_back(d);
    }
    for (const Documento& d : documentos) importaDocumento(d, creditaIpi, creditaSubst);
}

// Finds the fiscal id of a party from its tax number: a valid CNPJ is searched in RE_CGC, a valid
// CPF in RE_CPF, and anything else goes straight to the company's default participant, as does a
// number that is not registered. The result can be 0 when there is no default, so temParticipante
// has to be asked before posting.
int TIntegracaoBrovikFiscal::participante(const QString& documento, int cnpjId)
{
    // Parties are only read during a run: each is looked up once.
    const QString chave = documento + u'|' + QString::number(cnpjId);
    const auto conhecido = participantes_.constFind(chave);
    if (conhecido != participantes_.constEnd()) return *conhecido;
    db::Row achado;
    if (core::IsValidCNPJ(documento)) {
        QString sql = QStringLiteral("select first 1 ID_REPRESENTANTE from REPRESENTANTE where ID_EMPRESA = :e and "
                                     "RE_CGC = :doc");
        db::Params p{{QStringLiteral("e"), destino_.empresa}, {QStringLiteral("doc"), documento}};
        // The second key narrows the search only when it is set. With 0, the lowest
        // ID_REPRESENTANTE holding that CNPJ is taken.
        if (cnpjId != 0) {
            sql += QStringLiteral(" and RE_CNPJ_ID = :id");
            p.emplace_back(QStringLiteral("id"), cnpjId);
        }
        achado = fiscal_.selectOne(sql + QStringLiteral(" order by ID_REPRESENTANTE"), p);
    } else if (core::IsValidCPF(documento)) {
        achado = fiscal_.selectOne(QStringLiteral("select first 1 ID_REPRESENTANTE from REPRESENTANTE where "
                                                  "ID_EMPRESA = :e and RE_CPF = :doc order by ID_REPRESENTANTE"),
                                   {{QStringLiteral("e"), destino_.empresa}, {QStringLiteral("doc"), documento}});
    }
    // The default is stored under the key too, so a failed search is not repeated for the next
    // document of the same party. A party registered after that is not noticed during the life of
    // this object.
    const int id = achado.isEmpty() ? regime_.participantePadrao : achado.at(0).toInt();
    participantes_.insert(chave, id);
    return id;
}

// The documento argument is the text that names the posting in the message, not a tax number:
// importaDocumento passes "Nota fiscal 120", and ImportaECF passes the day and the printer.
bool TIntegracaoBrovikFiscal::temParticipante(int representante, const QString& documento)
{
    // A posting must name a registered party: without the partner and
    // without the company's default participant there is none to name.
    if (representante != 0) return true;
    if (Resumo)
        Resumo->AddErro(QStringLiteral("PARTICIPANTE ") + documento,
                        documento + QStringLiteral(" não tem participante cadastrado e a empresa não tem participante "
                                                   "padrão"),
                        exchange::kErro);
    return false;
}

// Returns the lowest configuration number tied to the CFOP in the target company, or 0 when there
// is none. Both outcomes are remembered, so a missing configuration costs one query however many
// lines use the CFOP. Callers must treat 0 as a reason not to write.
int TIntegracaoBrovikFiscal::configuracaoContabil(const QString& cfop)
{
    const auto it = configuracoes_.constFind(cfop);
    if (it != configuracoes_.constEnd()) return *it;
    const db::Row r = fiscal_.selectOne(
        QStringLiteral("select first 1 ID_CONFIGURACAO_CONTABIL from CONFIGURACAO_CODIGO_FISCAL where ID_EMPRESA = :e "
                       "and ID_CODIGO_FISCAL = :c order by ID_CONFIGURACAO_CONTABIL"),
        {{QStringLiteral("e"), destino_.empresa}, {QStringLiteral("c"), cfop}});
    const int id = r.isEmpty() || r.at(0).isNull() ? 0 : r.at(0).toInt();
    configuracoes_.insert(cfop, id);
    return id;
}

// Asks the fiscal base whether this note already stands among the imported postings. Number and
// date are each passed as both ends of a range, so note 120 of 5 March is searched as 120 to 120
// and 5 March to 5 March. An empty answer and an id of 0 both mean not posted. lado is the letter
// held in localiza, not the document's own type.
bool TIntegracaoBrovikFiscal::jaLancado(const QString& lado, int representante, const QString& serie, qint64 numero,
                                        const QDate& data)
{
    const db::Row r = fiscal_.lookupProcedure(QStringLiteral("SP_LOCATE_LANCAMENTO"),
                                              {{QStringLiteral("PID_EMPRESA"), destino_.empresa},
                                               {QStringLiteral("PID_FILIAL"), destino_.filial},
                                               {QStringLiteral("PID_REPRESENTANTE"), representante},
                                               {QStringLiteral("PLA_SERIE"), serie},
                                               {QStringLiteral("PLA_NOTA_FISCAL_INICIAL"), numero},
                                               {QStringLiteral("PLA_NOTA_FISCAL_FINAL"), numero},
                                               {QStringLiteral("PTIPO"), lado},
                                               {QStringLiteral("PLA_IMPORTACAO"), QStringLiteral("S")},
                                               {QStringLiteral("PLA_PRIMEIRO_DIA"), data},
                                               {QStringLiteral("PLA_ULTIMO_DIA"), data}});
    return !r.isEmpty() && r.value(QStringLiteral("RID_LANCAMENTO")).toInt() != 0;
}

// Posts one Brovik document. It gathers the header in cab, turns the items into tax lines, picks
// the destination table and then makes the checks: already posted, CFOP configurations, party. The
// header is written after all of these, so a return before that point leaves nothing of the
// document in the fiscal base.
void TIntegracaoBrovikFiscal::importaDocumento(const Documento& d, bool creditaIpi, bool creditaSubst)
{
    // A negative value means the number has not been looked up yet. min() over no rows gives one
    // row holding null, which becomes 0, so a company without a service configuration is not
    // queried again for the next document.
    if (configuracaoServico_ < 0) {
        const db::Row r = fiscal_.selectOne(
            QStringLiteral("select min(ID_CONFIGURACAO_SERVICO) from CONFIGURACAO_SERVICO where ID_EMPRESA = :e"),
            {{QStringLiteral("e"), destino_.empresa}});
        configuracaoServico_ = r.isEmpty() || r.at(0).isNull() ? 0 : r.at(0).toInt();
    }
    // The series is cut once, and the cut form goes into the header, the search for an earlier
    // posting and the warning. A series A100 is stored as A10, and a search for A100 would not
    // find it.
    const QString serie = d.serie.left(3);
    Campos cab;
    cab.insert(QStringLiteral("ID_EMPRESA"), destino_.empresa);
    cab.insert(QStringLiteral("ID_FILIAL"), destino_.filial);
    cab.insert(QStringLiteral("ID_LANCAMENTO"), 0);
    // A single note is a range of one: the first and last numbers equal its own, which is how
    // jaLancado searches for it.
    for (const char* campo : {"LA_NOTA_FISCAL", "LA_NOTA_FISCAL_INICIAL", "LA_NOTA_FISCAL_FINAL"})
        cab.insert(QString::fromLatin1(campo), d.numero);
    cab.insert(QStringLiteral("LA_ESPECIE"), QStringLiteral("NF"));
    cab.insert(QStringLiteral("LA_SERIE"), serie);
    const int representante = participante(d.cnpj, d.cnpjId);
    cab.insert(QStringLiteral("ID_REPRESENTANTE"), representante);
    cab.insert(QStringLiteral("ID_CUSTO"), d.custo);
    cab.insert(QStringLiteral("ID_CONFIGURACAO_SERVICO"), configuracaoServico_);
    cab.insert(QStringLiteral("ID_USUARIO"), destino_.usuario);
    cab.insert(QStringLiteral("DT_UPDATE"), QDateTime::currentDateTime());
    cab.insert(QStringLiteral("LA_IMPORTACAO"), QStringLiteral("S"));
    // Type D fills the issue and entry dates, type R only LA_SAIDA, with the issue date, and the
    // reference for the instalments follows the same choice. Any other type keeps this starting
    // value; it gets no side below and is not written.
    QDate referencia(1899, 12, 30);
    if (d.tipo == u"D") {
        cab.insert(QStringLiteral("LA_EMISSAO"), d.emissao);
        cab.insert(QStringLiteral("LA_ENTRADA"), d.entradaSaida);
        referencia = d.entradaSaida;
    } else if (d.tipo == u"R") {
        cab.insert(QStringLiteral("LA_SAIDA"), d.emissao);
        referencia = d.emissao;
    }
    // The due dates are fetched with the Brovik keys of the document and judged against the
    // reference date by tipoPagamento. A document without instalments passes an empty list.
    std::vector<QDate> vencimentos;
    for (const db::Row& p : brovik_.selectAll(QStringLiteral("select PC_DATA_VENCIMENTO from parcela where ID_EMPRESA "
                                                             "= :e and ID_FILIAL = :f and ID_DOCUMENTO = :d"),
                                              {{QStringLiteral("e"), d.empresa},
                                               {QStringLiteral("f"), d.filial},
                                               {QStringLiteral("d"), d.documento}}))
        vencimentos.push_back(p.at(0).toDate());
    cab.insert(QStringLiteral("LA_TIPO"), tipoPagamento(vencimentos, referencia));

    const std::vector<db::Row> linhasItens = brovik_.selectAll(
        QStringLiteral("select * from sp_list_doc_item_movimentacao(:PID_EMPRESA,:PID_FILIAL,:PID_DOCUMENTO)"),
        {{QStringLiteral("PID_EMPRESA"), d.empresa},
         {QStringLiteral("PID_FILIAL"), d.filial},
         {QStringLiteral("PID_DOCUMENTO"), d.documento}});
    std::vector<ItemBrovik> itens;
    for (const db::Row& r : linhasItens) itens.push_back(itemDe(r));

    // Worked out once from the document's own amounts, then given to LinhasDocumento for all the
    // items.
    const Currency rateio = rateioAcessorio(d.frete, d.outrasDespesas, d.seguro, d.totalProdutos);

    // The letters change meaning along the way: type D becomes side E, type R becomes side S, and
    // further down localiza uses R for services. A goods document of type R is therefore searched
    // and posted as S, not as R.
    const QString lado = d.tipo == u"D" ? QStringLiteral("E") : d.tipo == u"R" ? QStringLiteral("S") : QString();
    // The kind is settled before any line is added, because one service item sends all the items
    // of the document down the service way. Goods are counted only when the side is known, so a
    // document of another type falls to the service table.
    bool temServico = false, temMercadoria = false;
    for (const ItemBrovik& i : itens) {
        temServico = temServico || i.servico();
        if (!lado.isEmpty()) temMercadoria = temMercadoria || i.mercadoria();
    }
    // A note mixing goods and services still gets the goods table of its side here, since
    // temMercadoria holds. The service table is also handed over on its own, as the last argument.
    const TabelaImpostos& tabela = lado == u"E" && temMercadoria   ? regime_.entrada
                                   : lado == u"S" && temMercadoria ? regime_.saida
                                                                   : regime_.servico;
    LinhasDocumento linhas(regime_.ids, creditaIpi, creditaSubst, rateio, tabela, Resumo, regime_.servico);
    bool seguiuMercadoria = false;
    for (const ItemBrovik& i : itens) {
        // The try sits inside the loop, so a failing item is reported under the note's number and
        // the next items are still taken.
        try {
            if (temServico) {
                // With the service option off, the items of a service note are passed over and no
                // line arises from them.
                if (opcoes_.servico) linhas.AdicionaServico(i);
            } else {
                linhas.AdicionaMercadoria(i);
                // Set after the call, so it stays false when every goods item has failed. The
                // document then finds no destination below and is not posted.
                seguiuMercadoria = true;
            }
        } catch (const std::exception& e) {
            const QString numero = QString::number(d.numero);
            // A db::Error gives its message as text already; for any other exception the bytes of
            // what() are read as UTF-8.
            const QString texto = dynamic_cast<const db::Error*>(&e) ? static_cast<const db::Error&>(e).message()
                                                                     : QString::fromUtf8(e.what());
            if (Resumo)
                Resumo->AddErro(numero, QStringLiteral("Erro na nota fiscal: ") + numero + u' ' + texto, exchange::kErro);
        }
    }
    // The header totals come from the finished lines, so this has to stay after the item loop.
    cab.insert(QStringLiteral("LA_TOT_ICMS"), linhas.totalIcms());
    cab.insert(QStringLiteral("LA_TOT_IPI"), linhas.totalIpi());
    cab.insert(QStringLiteral("LA_TOT_OUTRO"), linhas.totalOutro());
    cab.insert(QStringLiteral("LA_TOT_SUBST"), linhas.totalSubst());
    cab.insert(QStringLiteral("LA_VALOR_CONTABIL"), linhas.valorContabil());

    postings::Tabela destinoTabela;
    QString localiza;
    // Goods go to the entry or exit table according to the side. Service notes are posted only on
    // the S side and with the option on. A note without items, a service note on the E side or a
    // document of another type matches no branch and leaves here unposted.
    if (lado == u"E" && seguiuMercadoria) {
        destinoTabela = postings::Tabela::Entrada;
        localiza = QStringLiteral("E");
    } else if (lado == u"S" && seguiuMercadoria) {
        destinoTabela = postings::Tabela::Saida;
        localiza = QStringLiteral("S");
    } else if (lado == u"S" && temServico && opcoes_.servico) {
        destinoTabela = postings::Tabela::Servico;
        localiza = QStringLiteral("R");
    } else {
        return;
    }
    // A document posted by an earlier run is not posted again: the run
    // would double the books. It is named as a warning, which lets the rest
    // of the run be kept.
    const QDate data = d.tipo == u"D" ? d.entradaSaida : d.emissao;
    // Shared by the search just below and by the header write, which may still find the note
    // posted by a run working at the same time. The key joins side, series and number: side S,
    // series 1 and note 120 give "LANCADO S 1 120".
    const auto avisaJaIntegrada = [&] {
        if (Resumo)
            Resumo->AddErro(QStringLiteral("LANCADO %1 %2 %3").arg(localiza, serie).arg(d.numero),
                            QStringLiteral("Nota fiscal %1 série %2 de %3 já integrada; não foi lançada de novo")
                                .arg(d.numero)
                                .arg(serie, data.toString(QStringLiteral("dd/MM/yyyy"))),
                            exchange::kAdvertencia);
    };
    // The date searched is the one the header stores: the entry date for type D, the issue date
    // for type R. Changing one without the other would let a repeated run miss its own postings.
    if (jaLancado(localiza, representante, serie, d.numero, data)) {
        avisaJaIntegrada();
        return;
    }
    // Each line takes the accounting configuration of its own CFOP: the
    // tax line must name a configuration of that CFOP, which one of
    // another CFOP is not. A CFOP without any is listed, and the document
    // is not written.
    // Service lines carry neither.
    const bool mercadoria = localiza != u"R";
    // The loop goes on after a CFOP without configuration, so that the others of the document are
    // listed too. It pushes one entry per line, zeros included, so configuracoes[n] belongs to
    // linhas.linhas()[n]; the lines must not be changed or reordered before they are written.
    bool configurado = true;
    std::vector<int> configuracoes;
    for (const LinhaImposto& l : linhas.linhas()) {
        configuracoes.push_back(mercadoria ? configuracaoContabil(l.cfop) : 0);
        if (mercadoria && configuracoes.back() == 0) {
            configurado = false;
            if (Resumo)
                Resumo->AddErro(QStringLiteral("CFOP ") + l.cfop,
                                QStringLiteral("CFOP %1 sem configuração contábil na empresa").arg(l.cfop), exchange::kErro);
        }
    }
    // The party is checked only when the CFOPs have passed, so a document stopped by a CFOP does
    // not add a message about its party as well.
    if (!configurado || !temParticipante(representante, QStringLiteral("Nota fiscal %1").arg(d.numero))) return;
    // The header goes first because each line needs the id it returns.
    postings::EscritorLancamentos escritor(fiscal_, {destino_.empresa, destino_.filial, destino_.usuario});
    const postings::Gravacao novo = escritor.cabecalho(destinoTabela, entradasDe(cab));
    // Another run integrating the same documents at once posted it first.
    if (!novo) {
        avisaJaIntegrada();
        return;
    }
    // Goods lines repeat the cost centre of the header, still under its Brovik number.
    for (std::size_t n = 0; n < linhas.linhas().size(); ++n)
        escritor.linha(destinoTabela, entradasDe(linhaFiscal(linhas.linhas()[n], novo.id, configuracoes[n],
                                                     mercadoria ? d.custo : -1, lado == u"S")));
}

namespace {

// The remark's amounts in the program's own ",0.00", never the machine's
// locale.
QString valorObservacao(Currency v) { return core::FormatCurr(QStringLiteral(",0.00"), v, core::Separators{}); }

}  // namespace

// Posts the totals of the fiscal printers, one exit posting for each printer and day. It first
// maps the Brovik printers to the fiscal ones, then turns a day's accumulators into tax lines in
// two passes, and checks and writes them much as importaDocumento does. A day that is refused is
// skipped and the next one taken. No cost centres are copied here: they are used as they stand in
// the fiscal base.
void TIntegracaoBrovikFiscal::ImportaECF()
{
    // The printers of the Brovik branch, registered in the working branch
    // once: a printer is known by its fabrication serial within the branch,
    // whatever its description is now. The Brovik id of each maps to the
    // fiscal id of the printer with its serial.
    QHash<int, int> ecfFiscal;
    const QString semDescricao = QStringLiteral("<Erro sistema exportador, descrição em branco!>");
    const std::vector<db::Row> impressoras = brovik_.selectAll(
        QStringLiteral("select ID_ECF,ECF_NUMERO,ECF_SERIE_FABRICACAO,ECF_DESCRICAO from ecf where id_empresa "
                       "=:id_empresa and id_filial =:id_filial "),
        {{QStringLiteral("id_empresa"), filialBrovik_.empresa}, {QStringLiteral("id_filial"), filialBrovik_.filial}});
    for (const db::Row& e : impressoras) {
        const QString serie = e.value(QStringLiteral("ECF_SERIE_FABRICACAO")).toString().trimmed();
        QString descricao = e.value(QStringLiteral("ECF_DESCRICAO")).toString().trimmed();
        // A blank description is replaced by a visible text, which is what a newly registered
        // printer then shows. Finding the printer later does not depend on it, since the search
        // goes by serial.
        if (descricao.isEmpty()) descricao = semDescricao;
        const db::Params chave{{QStringLiteral("e"), destino_.empresa},
                               {QStringLiteral("f"), destino_.filial},
                               {QStringLiteral("s"), serie}};
        const QString localiza = QStringLiteral("select first 1 ID_ECF from ECF where ID_EMPRESA = :e and ID_FILIAL = :f "
                                                "and ECF_SERIE_FABRICACAO = :s order by ID_ECF");
        // The same search can run three times: first as it is, again once the registrations are
        // held, and a last time after the insert. The last one is how the new id is learnt, as the
        // answer of SP_INSERT_ECF is not read.
        db::Row fiscal = fiscal_.selectOne(localiza, chave);
        // A printer not found is registered while the company's
        // registrations are held: another run registering it at once is
        // waited for, and its printer found.
        if (fiscal.isEmpty() && postings::CadastroPartes(fiscal_, destino_.empresa).reserva())
            fiscal = fiscal_.selectOne(localiza, chave);
        if (fiscal.isEmpty()) {
            executaDe(fiscal_, QStringLiteral("SP_INSERT_ECF"),
                      {{QStringLiteral("ID_EMPRESA"), destino_.empresa},
                       {QStringLiteral("ID_FILIAL"), destino_.filial},
                       {QStringLiteral("ID_ECF"), 0},
                       {QStringLiteral("ECF_DESCRICAO"), descricao},
                       {QStringLiteral("ECF_NUMERO"), e.value(QStringLiteral("ECF_NUMERO"))},
                       {QStringLiteral("ECF_SERIE_FABRICACAO"), serie},
                       {QStringLiteral("ID_USUARIO"), destino_.usuario},
                       {QStringLiteral("DT_UPDATE"), QDateTime::currentDateTime()}});
            fiscal = fiscal_.selectOne(localiza, chave);
        }
        // A printer that still cannot be found is mapped to 0. The lookup for each day also gives
        // 0 for a Brovik id that is not in the map, because QHash::value returns a
        // default-constructed int.
        ecfFiscal.insert(e.value(QStringLiteral("ID_ECF")).toInt(), fiscal.isEmpty() ? 0 : fiscal.at(0).toInt());
    }

    // All the lines of the printer days go to the company's lowest-numbered cost centre, or to 0
    // when it has none.
    const db::Row menorCusto = fiscal_.selectOne(
        QStringLiteral("select ID_CUSTO from centro_custo where id_empresa =:id_empresa order by  ID_CUSTO asc "),
        {{QStringLiteral("id_empresa"), destino_.empresa}});
    const int custo = menorCusto.isEmpty() ? 0 : menorCusto.at(0).toInt();

    const std::vector<db::Row> dias = brovik_.selectAll(
        QStringLiteral("select * from ecf_acumulado where id_empresa =:id_empresa and id_filial =:id_filial and "
                       "ec_emissao between :dt_ini and :dt_fim"),
        {{QStringLiteral("id_empresa"), filialBrovik_.empresa},
         {QStringLiteral("id_filial"), filialBrovik_.filial},
         {QStringLiteral("dt_ini"), PeriodoInicial},
         {QStringLiteral("dt_fim"), PeriodoFinal}});
    for (const db::Row& dia : dias) {
        const int ecf = ecfFiscal.value(dia.value(QStringLiteral("ID_ECF")).toInt());
        const qint64 inicial = dia.value(QStringLiteral("EC_NUMERO_INICIAL")).toInt64();
        const qint64 final_ = dia.value(QStringLiteral("EC_NUMERO_FINAL")).toInt64();
        const QDate emissao = dia.value(QStringLiteral("EC_EMISSAO")).toDate();

        const std::vector<db::Row> acumuladores = brovik_.selectAll(
            QStringLiteral("select * from ecf_acumulado_item where ID_ECF_ACUMULADO =:ID_ECF_ACUMULADO"),
            {{QStringLiteral("ID_ECF_ACUMULADO"), dia.value(QStringLiteral("ID_ECF_ACUMULADO"))}});
        // Without accumulators there would be a header with no lines, so the day is passed over.
        if (acumuladores.empty()) continue;

        // A day already posted from this printer with these coupons is not
        // posted again: it would double the day's sales.
        const db::Row lancado = fiscal_.selectOne(
            QStringLiteral("select first 1 ID_LANCAMENTO from LANCAMENTO_SAIDA where ID_EMPRESA = :e and ID_FILIAL = :f "
                           "and ID_ECF = :ecf and LA_SAIDA = :dia and LA_NOTA_FISCAL_INICIAL = :ini and "
                           "LA_NOTA_FISCAL_FINAL = :fim and LA_SERIE = :serie"),
            {{QStringLiteral("e"), destino_.empresa}, {QStringLiteral("f"), destino_.filial},
             {QStringLiteral("ecf"), ecf}, {QStringLiteral("dia"), emissao}, {QStringLiteral("ini"), inicial},
             {QStringLiteral("fim"), final_}, {QStringLiteral("serie"), QStringLiteral("CF")}});
        // Used when the search has found the day, and again when the header write finds that
        // another run has posted it meanwhile. Being a warning, it does not discard the rest of
        // the run.
        const auto avisaDiaIntegrado = [&] {
            if (Resumo)
                Resumo->AddErro(QStringLiteral("ECF %1 %2 %3").arg(ecf).arg(emissao.toString(Qt::ISODate)).arg(inicial),
                                QStringLiteral("Cupons %1 a %2 de %3 do ECF %4 já integrados; não foram lançados de novo")
                                    .arg(inicial)
                                    .arg(final_)
                                    .arg(emissao.toString(QStringLiteral("dd/MM/yyyy")))
                                    .arg(ecf),
                                exchange::kAdvertencia);
        };
        if (!lancado.isEmpty()) {
            avisaDiaIntegrado();
            continue;
        }

        auto situacao = [](const db::Row& a) { return a.value(QStringLiteral("EI_SITUACAO")).toString().trimmed(); };
        auto valor = [](const db::Row& a) { return dinheiro(a, "EI_VALOR_ACUMULADOR_PARCIAL"); };
        auto aliquota = [](const db::Row& a) { return dinheiro(a, "EI_ALIQUOTA"); };
        // The first pass only collects. The query sets no order, so the deduction, the first
        // non-zero T rate and the remark must be complete before any line is built. V, D and C
        // rows count only above zero, while an S row enters the remark whatever its amount. A
        // later V row replaces an earlier one; the D, C and S pieces are strung together in the
        // order read.
        Currency deducao, aliquotaTributada;
        QString observacao;
        for (const db::Row& a : acumuladores) {
            const QString s = situacao(a);
            const Currency v = valor(a);
            if (s == u"V" && v > Currency()) deducao = v;
            else if (s == u"D" && v > Currency()) observacao += QStringLiteral("DESC.=") + valorObservacao(v) + u',';
            else if (s == u"C" && v > Currency()) observacao += QStringLiteral("CANC.=") + valorObservacao(v) + u',';
            else if (s == u"S") observacao += QStringLiteral("ISS.=") + valorObservacao(v) + u',';
            else if (s == u"T" && aliquotaTributada == Currency()) aliquotaTributada = aliquota(a);
        }
        // These two pieces are appended for every day, so the remark is not empty when the second
        // pass begins. After a D row and a C row it reads DESC.=, CANC.=, GT= and Z=, each
        // followed by its value and parted by commas.
        observacao += QStringLiteral("GT=") + valorObservacao(dinheiro(dia, "EC_ACUMULADO_TOTALIZADOR")) +
                      QStringLiteral(",Z=") + dia.value(QStringLiteral("EC_CONT_REDUCAO_Z")).toString().trimmed();

        // Printer days are computed with the exit table, with both credits off and no
        // apportionment.
        LinhasDocumento linhas(regime_.ids, false, false, {}, regime_.saida, Resumo);
        const QString tributada = QStringLiteral("5.102"), substituicao = QStringLiteral("5.403");
        // In the second pass T, I, F and N rows become ICMS lines. V, D, C and S rows have served
        // their purpose above and add none.
        for (const db::Row& a : acumuladores) {
            const QString s = situacao(a);
            const Currency v = valor(a);
            if (s == u"T") {
                // The whole deduction comes off the first T row and is then zeroed, so that it is
                // not taken again. With a V of 10.00 and T rows of 100.00 and 50.00, the bases are
                // 90.00 and 50.00.
                const Currency base = v - deducao;
                deducao = Currency();
                const Currency rate = aliquota(a);
                std::optional<QString> obs;
                // The remark goes with the first T row whose line does not exist yet and is
                // cleared once handed over, so it is given only once. The question has to come
                // before AdicionaLinha, which adds the very line being asked about.
                if (!observacao.isEmpty() && !linhas.existe(regime_.ids.icms, tributada, rate)) {
                    obs = observacao;
                    observacao.clear();
                }
                linhas.AdicionaLinha(regime_.ids.icms, tributada, rate, base, Currency::percentOf(base, rate), {}, {}, obs);
            } else if (s == u"I") {
                linhas.AdicionaLinha(regime_.ids.icms, tributada, aliquotaTributada, {}, {}, v, {}, std::nullopt);
            } else if (s == u"F") {
                linhas.AdicionaLinha(regime_.ids.icms, substituicao, {}, {}, {}, {}, v, std::nullopt);
            } else if (s == u"N") {
                linhas.AdicionaLinha(regime_.ids.icms, tributada, aliquotaTributada, {}, {}, {}, v, std::nullopt);
            }
        }

        // Printer, date, series and coupon range are written with the same values the search above
        // compares, so a later run recognises the day. A change to one of them here has to be made
        // there as well.
        Campos cab;
        cab.insert(QStringLiteral("ID_EMPRESA"), destino_.empresa);
        cab.insert(QStringLiteral("ID_FILIAL"), destino_.filial);
        cab.insert(QStringLiteral("ID_ECF"), ecf);
        cab.insert(QStringLiteral("ID_LANCAMENTO"), 0);
        cab.insert(QStringLiteral("LA_ESPECIE"), QStringLiteral("ECF"));
        cab.insert(QStringLiteral("LA_SERIE"), QStringLiteral("CF"));
        cab.insert(QStringLiteral("ID_REPRESENTANTE"), regime_.participantePadrao);
        cab.insert(QStringLiteral("LA_NOTA_FISCAL_INICIAL"), inicial);
        cab.insert(QStringLiteral("LA_NOTA_FISCAL_FINAL"), final_);
        cab.insert(QStringLiteral("LA_SAIDA"), emissao);
        cab.insert(QStringLiteral("LA_TIPO"), QStringLiteral("1"));
        cab.insert(QStringLiteral("ID_USUARIO"), destino_.usuario);
        cab.insert(QStringLiteral("DT_UPDATE"), QDateTime::currentDateTime());
        cab.insert(QStringLiteral("LA_IMPORTACAO"), QStringLiteral("S"));
        cab.insert(QStringLiteral("LA_TOT_ICMS"), linhas.totalIcms());
        cab.insert(QStringLiteral("LA_TOT_OUTRO"), linhas.totalOutro());
        // The rows above are all added under the ICMS id, so the IPI and substitution totals are
        // set to zero outright and not asked of linhas.
        cab.insert(QStringLiteral("LA_TOT_IPI"), Currency());
        cab.insert(QStringLiteral("LA_TOT_SUBST"), Currency());
        cab.insert(QStringLiteral("LA_VALOR_CONTABIL"), linhas.valorContabil());

        // One configuration is kept per line, in the order of the lines, as for documents. Lines
        // are added under 5.102 and 5.403 only, so those are the CFOPs the company needs
        // configured for its printers.
        std::vector<int> configuracoes;
        bool configurado = true;
        for (const LinhaImposto& l : linhas.linhas()) {
            configuracoes.push_back(configuracaoContabil(l.cfop));
            if (configuracoes.back() == 0) {
                configurado = false;
                if (Resumo)
                    Resumo->AddErro(QStringLiteral("CFOP ") + l.cfop,
                                    QStringLiteral("CFOP %1 sem configuração contábil na empresa").arg(l.cfop),
                                    exchange::kErro);
            }
        }
        // A printer day names no party but the default participant, so a company without one
        // cannot post any day.
        if (!configurado ||
            !temParticipante(regime_.participantePadrao,
                             QStringLiteral("O dia %1 do ECF %2").arg(emissao.toString(QStringLiteral("dd/MM/yyyy"))).arg(ecf)))
            continue;
        postings::EscritorLancamentos escritor(fiscal_, {destino_.empresa, destino_.filial, destino_.usuario});
        const postings::Gravacao novo = escritor.cabecalho(postings::Tabela::Saida, entradasDe(cab));
        // An empty result leaves no header id to hang the lines on, so the day is left to the run
        // that posted it.
        if (!novo) {
            avisaDiaIntegrado();
            continue;
        }
        for (std::size_t n = 0; n < linhas.linhas().size(); ++n) {
            const LinhaImposto& l = linhas.linhas()[n];
            // The last argument marks the outgoing side and brings in the IT_SUB_ fields. When the
            // company has no cost centre, custo is 0, which linhaFiscal still writes as a value.
            escritor.linha(postings::Tabela::Saida, entradasDe(linhaFiscal(l, novo.id, configuracoes[n], custo, true)));
        }
    }
}

}  // namespace fiscal::integration
