/*
 * Gathers the documents read from an import file, checks them against the fiscal database and
 * writes them as entry or exit postings. Acumula and Adiciona fill documentos_, Verifica returns
 * the texts that should stop the run, and Grava walks the same list and hands headers and lines to
 * the posting writer. The cost centre and the CFOP configurations read while checking are kept in
 * the object and reused when writing. So the order is gather, set the cost centre choice, check,
 * then write.
 */
#include "fiscal/import_postings.h"

#include "fiscal/dm_fiscal.h"
#include "postings/posting_writer.h"

#include <QDateTime>
#include <QSet>

namespace fiscal::core {

namespace {

// The value is trimmed before comparing, so "1 " counts like "1"; other text, blank included, does
// not count.
bool conta(const db::Row& r, const char* campo)
{
    const QString v = r.value(QString::fromLatin1(campo)).toString().trimmed();
    return v == QLatin1String("1") || v == QLatin1String("3");
}

}  // namespace

FlagsValorContabil FlagsValorContabil::doImposto(const db::Row& imposto)
{
    return {conta(imposto, "IM_BASE"), conta(imposto, "IM_IMPOSTO"), conta(imposto, "IM_ISENTAS"),
            conta(imposto, "IM_OUTRAS")};
}

// Base and tax are added again for each positive total, not once per line. With both flags set,
// base 100, tax 18, ICMS 18 and IPI 5 give 118 + 118 = 236; with only ICMS positive the result is
// 118. Exempt and other amounts stand outside the loop, so they are added at most once and even
// when the three totals are 0. Zero and negative amounts tested here add nothing.
Currency CalculaValorContabil(const FlagsValorContabil& flags, const ValoresLinha& v)
{
    Currency total;
    const Currency zero;
    for (const Currency& t : {v.totalIcms, v.totalSubst, v.totalIpi}) {
        if (t <= zero) continue;
        if (flags.base) total += v.base;
        if (flags.imposto) total += v.imposto;
    }
    if (v.isentas > zero && flags.isentas) total += v.isentas;
    if (v.outras > zero && flags.outras) total += v.outras;
    return total;
}

// Expects bare digits. The dot goes in after the first character without looking at the rest, so
// an already dotted "5.102" would become "5..102".
QString FormataCFOP(const QString& digits)
{
    if (digits.size() <= 1) return {};
    return digits.left(1) + QLatin1Char('.') + digits.mid(1);
}

// This and the two sums below are what Grava writes when the document has no totais. They start
// from a default Currency, so a document without lines totals zero.
Currency DocumentoImportado::totalIcms() const
{
    Currency t;
    for (const LinhaImportada& l : linhas) t += l.valores.totalIcms;
    return t;
}

Currency DocumentoImportado::totalSubst() const
{
    Currency t;
    for (const LinhaImportada& l : linhas) t += l.valores.totalSubst;
    return t;
}

Currency DocumentoImportado::totalIpi() const
{
    Currency t;
    for (const LinhaImportada& l : linhas) t += l.valores.totalIpi;
    return t;
}

// Adds the accounting values already stored on the lines; nothing is recalculated from their bases
// and taxes. It is used only when valorInformado is absent.
Currency DocumentoImportado::valorContabil() const
{
    Currency t;
    for (const LinhaImportada& l : linhas) t += l.valorContabil;
    return t;
}

ImportPostings::ImportPostings(db::Connection& database, int company, int branch, int user)
    : db_(database), company_(company), branch_(branch), user_(user)
{
}

// The first record of a document fixes its species, series, payment type and description; what
// later records bring for these is ignored. The returned reference points into documentos_, so it
// may dangle once another document is added.
DocumentoImportado& ImportPostings::Acumula(LadoLancamento lado, int representante, qint64 numero, const QDate& data,
                                            const QString& especie, const QString& serie,
                                            const QString& tipoPagamento, const QString& descricao,
                                            const LinhaImportada& linha)
{
    // Species and series are not in the key: records that differ only in these join the same
    // document.
    const auto chave = std::make_tuple(lado == LadoLancamento::Entrada ? 0 : 1, representante, numero,
                                       data.toJulianDay());
    auto it = indice_.find(chave);
    if (it == indice_.end()) {
        DocumentoImportado d;
        d.lado = lado;
        d.representante = representante;
        d.numero = numero;
        d.data = data;
        d.especie = especie;
        d.serie = serie;
        d.tipoPagamento = tipoPagamento;
        d.descricao = descricao;
        documentos_.push_back(std::move(d));
        // The index keeps a position, not a pointer, because growing the vector can move the
        // documents.
        it = indice_.emplace(chave, documentos_.size() - 1).first;
    }
    DocumentoImportado& doc = documentos_[it->second];
    for (LinhaImportada& l : doc.linhas) {
        // All three must be equal, so the same tax and CFOP at rates 12 and 18 stay two lines.
        if (l.imposto != linha.imposto || l.cfop != linha.cfop || l.valores.aliquota != linha.valores.aliquota)
            continue;
        ValoresLinha& v = l.valores;
        const ValoresLinha& n = linha.valores;
        v.base += n.base;
        v.imposto += n.imposto;
        v.isentas += n.isentas;
        v.outras += n.outras;
        v.totalIcms += n.totalIcms;
        v.totalSubst += n.totalSubst;
        v.totalIpi += n.totalIpi;
        // The two accounting values are summed, not recomputed from the summed amounts, which
        // could differ. With base and tax flags set, base 100, tax 18, ICMS 18 gives 118, and base
        // 50 with no totals gives 0: the sum is 118, but recomputing on base 150 would give 168.
        l.valorContabil += linha.valorContabil;
        return doc;
    }
    doc.linhas.push_back(linha);
    return doc;
}

// The document is not entered in indice_, so a later Acumula with the same side, person, number
// and day opens a document of its own. The returned reference lasts only until the next addition.
DocumentoImportado& ImportPostings::Adiciona(DocumentoImportado documento)
{
    documentos_.push_back(std::move(documento));
    return documentos_.back();
}

// The answer is cached, 0 included, so a CFOP without configuration is also queried just once.
// Grava reads the same cache and so writes the configuration Verifica saw.
int ImportPostings::configuracaoDe(const QString& cfop)
{
    const auto it = configuracoes_.constFind(cfop);
    if (it != configuracoes_.cend()) return *it;
    const db::Row r = db_.selectOne(QStringLiteral("select first 1 ID_CONFIGURACAO_CONTABIL from CONFIGURACAO_CODIGO_FISCAL"
                                                   " where ID_EMPRESA = :E and ID_CODIGO_FISCAL = :C"
                                                   " order by ID_CONFIGURACAO_CONTABIL"),
                                    {{"E", company_}, {"C", cfop}});
    const int id = r.isEmpty() ? 0 : r.at(0).toInt();
    configuracoes_.insert(cfop, id);
    return id;
}

namespace {

// A range of one cash register is the same day posted again whoever the
// person is.
QString sqlDiaECF()
{
    // An exit whose register is null matches register 0. Verifica and LocalizaDiaECF share this
    // text so that both recognise the same day.
    return QStringLiteral(
        "select first 1 ID_LANCAMENTO from LANCAMENTO_SAIDA where ID_EMPRESA = :E and ID_FILIAL = :F"
        " and coalesce(ID_ECF, 0) = :EC and LA_ESPECIE = :ES and LA_NOTA_FISCAL_INICIAL = :N"
        " and LA_NOTA_FISCAL_FINAL = :NF and LA_SAIDA = :D");
}

}  // namespace

int LocalizaDiaECF(db::Connection& database, int company, int branch, int ecf, const QString& especie,
                   qint64 inicial, qint64 final, const QDate& dia)
{
    const db::Row r = database.selectOne(sqlDiaECF(), {{"E", company},
                                                       {"F", branch},
                                                       {"EC", ecf},
                                                       {"ES", especie},
                                                       {"N", inicial},
                                                       {"NF", final},
                                                       {"D", dia}});
    return r.isEmpty() ? 0 : r.at(0).toInt();
}

// Problems are collected, not returned at the first one, so the user sees them together. An empty
// list means the run may go on.
QStringList ImportPostings::Verifica()
{
    QStringList erros;
    // Read once per object: calling UsaMaiorCentroCusto after the first Verifica no longer changes
    // the cost centre.
    if (!centroLido_) {
        const db::Row r = db_.selectOne(
            maiorCentro_
                ? QStringLiteral("select first 1 ID_CUSTO from CENTRO_CUSTO where ID_EMPRESA = :E order by ID_CUSTO desc")
                : QStringLiteral("select first 1 ID_CUSTO from CENTRO_CUSTO where ID_EMPRESA = :E order by ID_CUSTO"),
            {{"E", company_}});
        centroCusto_ = r.isEmpty() ? 0 : r.at(0).toInt();
        centroLido_ = true;
    }
    if (centroCusto_ == 0) erros << QStringLiteral("Empresa sem centro de custo cadastrado");

    // Keeps the message to one per CFOP, however many lines use it.
    QSet<QString> semConfiguracao;
    for (const DocumentoImportado& d : documentos_)
        for (const LinhaImportada& l : d.linhas)
            if (configuracaoDe(l.cfop) == 0 && !semConfiguracao.contains(l.cfop)) {
                semConfiguracao.insert(l.cfop);
                erros << QStringLiteral("CFOP %1 sem configuração contábil na empresa").arg(l.cfop);
            }

    const QString entrada = QStringLiteral(
        "select first 1 ID_LANCAMENTO from LANCAMENTO_ENTRADA where ID_EMPRESA = :E and ID_FILIAL = :F"
        " and ID_REPRESENTANTE = :R and LA_NOTA_FISCAL = :N and LA_ENTRADA = :D");
    // Only the first number is compared here, so an existing range that starts at this number also
    // counts as posted.
    const QString saida = QStringLiteral(
        "select first 1 ID_LANCAMENTO from LANCAMENTO_SAIDA where ID_EMPRESA = :E and ID_FILIAL = :F"
        " and ID_REPRESENTANTE = :R and LA_NOTA_FISCAL_INICIAL = :N and LA_SAIDA = :D");
    for (const DocumentoImportado& d : documentos_) {
        if (d.chaveNfe.isEmpty()) continue;
        // RDB$DATABASE is Firebird's one-row system table, so a row comes back exactly when one of
        // the two exists is true. Both tables are searched whatever the document's side.
        const db::Row r = db_.selectOne(
            QStringLiteral("select 1 from RDB$DATABASE where exists (select 1 from LANCAMENTO_ENTRADA where ID_EMPRESA = :E"
                           " and ID_FILIAL = :F and LA_CHAVE_NFE = :K) or exists (select 1 from LANCAMENTO_SAIDA"
                           " where ID_EMPRESA = :E and ID_FILIAL = :F and LA_CHAVE_NFE = :K)"),
            {{"E", company_}, {"F", branch_}, {"K", d.chaveNfe}});
        if (!r.isEmpty()) erros << QStringLiteral("NF-e já importada: %1").arg(d.chaveNfe);
    }
    const QString faixa = sqlDiaECF();
    db::Query entradas(db_, entrada);
    db::Query saidas(db_, saida);
    std::optional<db::Query> faixas;
    for (const DocumentoImportado& d : documentos_) {
        // A document with its access key was looked up by the key above.
        if (!d.chaveNfe.isEmpty()) continue;
        // An exit that has a register but no final number is still looked up by person and number.
        const bool porFaixa = d.lado == LadoLancamento::Saida && d.numeroFinal != 0;
        // Built only when the first range turns up; imports without ranges never need it.
        if (porFaixa && !faixas) faixas.emplace(db_, faixa);
        db::Query& q = porFaixa ? *faixas : d.lado == LadoLancamento::Entrada ? entradas : saidas;
        // The three statements share these four parameter names; the rest differ and are bound
        // below.
        q.bind("E", company_).bind("F", branch_).bind("N", d.numero).bind("D", d.data);
        if (porFaixa) q.bind("EC", d.ecf).bind("ES", d.especie).bind("NF", d.numeroFinal);
        else q.bind("R", d.representante);
        const db::Row r = q.first();
        // The query is rebound for later documents, so it is closed before the loop goes on.
        q.close();
        if (r.isEmpty()) continue;
        erros << QStringLiteral("Já lançada (%1 %2): %3")
                     .arg(d.lado == LadoLancamento::Entrada ? QStringLiteral("entrada") : QStringLiteral("saída"),
                          QString::number(r.at(0).toInt()), d.descricao);
    }
    return erros;
}

// Relies on Verifica having run: without it centroCusto_ is still 0 and would be written as such.
// The gathered documents are not cleared, so a second call would go through them again.
ImportPostings::Gravados ImportPostings::Grava(TsysDataModules_Fiscal&, const std::function<void(int)>& progresso)
{
    postings::EscritorLancamentos escritor(db_, {company_, branch_, user_});
    // Taken once, so every posting of the run carries the same update time.
    const QDateTime agora = QDateTime::currentDateTime();
    Gravados feitos;
    for (const DocumentoImportado& d : documentos_) {
        const bool ent = d.lado == LadoLancamento::Entrada;
        const postings::Tabela tabela = ent ? postings::Tabela::Entrada : postings::Tabela::Saida;
        // The posting's number goes in as 0; the one its lines need comes back in g.id. When
        // totais is present all four totals come from it, never mixed with the sums of the lines.
        db::Params cab{{"PID_LANCAMENTO", 0},
                       {"PLA_ESPECIE", d.especie},
                       {"PLA_SERIE", d.serie},
                       {"PID_REPRESENTANTE", d.representante},
                       {"PLA_VALOR_CONTABIL", d.valorLancamento()},
                       {"PLA_TIPO", d.tipoPagamento},
                       {"PLA_FILIAL", 0},
                       {"PDT_UPDATE", agora},
                       {"PLA_TOT_ICMS", d.totais ? d.totais->icms : d.totalIcms()},
                       {"PLA_TOT_SUBST", d.totais ? d.totais->subst : d.totalSubst()},
                       {"PLA_TOT_IPI", d.totais ? d.totais->ipi : d.totalIpi()},
                       // Only the lines of ICMS, substitution and IPI are written.
                       {"PLA_TOT_OUTRO", d.totais ? d.totais->outro : Currency()},
                       {"PLA_IMPORTACAO", "S"},
                       {"PID_REMETENTE_DESTINATARIO", 0},
                       {"PLA_NOTA_CARGA", 0},
                       {"PLA_VALOR_CARGA", Currency()},
                       {"PLA_SERIE_CARGA", QString()}};
        if (!d.chaveNfe.isEmpty()) cab.emplace_back("PLA_CHAVE_NFE", d.chaveNfe);
        if (ent) {
            cab.emplace_back("PLA_NOTA_FISCAL", d.numero);
            // Without a valid issue day the entry day is written in its place.
            cab.emplace_back("PLA_EMISSAO", d.emissao.isValid() ? d.emissao : d.data);
            cab.emplace_back("PLA_ENTRADA", d.data);
            cab.emplace_back("PLA_MODELO_CARGA", QString());
        } else {
            cab.emplace_back("PLA_NOTA_FISCAL_INICIAL", d.numero);
            // Number 120 with no final number is written as the range 120 to 120.
            cab.emplace_back("PLA_NOTA_FISCAL_FINAL", d.numeroFinal != 0 ? d.numeroFinal : d.numero);
            // Other exits keep the register unset as before.
            if (d.numeroFinal != 0 || d.ecf != 0) cab.emplace_back("PID_ECF", d.ecf);
            cab.emplace_back("PLA_SAIDA", d.data);
            cab.emplace_back("PID_FORNECEDOR", 0);
            cab.emplace_back("PID_CENTRO_CUSTO", centroCusto_);
        }
        // A false result leaves no header for the lines to hang on, so the document's lines are
        // skipped with it.
        const postings::Gravacao g = escritor.cabecalho(tabela, cab);
        if (!g) {
            // Another import running at once posted it first.
            ++feitos.jaImportados;
            // Skipped documents count too, so the progress ends at the number of documents: 8
            // posted and 2 skipped report 10.
            if (progresso) progresso(feitos.lancados + feitos.jaImportados);
            continue;
        }
        for (const LinhaImportada& l : d.linhas) {
            const ValoresLinha& v = l.valores;
            db::Params item{{"PID_LANCAMENTO", g.id},
                            {"PID_CODIGO_FISCAL", l.cfop},
                            {"PID_IMPOSTO", l.imposto},
                            {"PIT_VALOR_BASE", v.base},
                            {"PIT_ALIQUOTA", v.aliquota},
                            {"PIT_VALOR_IMPOSTO", v.imposto},
                            {"PIT_VALOR_ISENTAS", v.isentas},
                            {"PIT_VALOR_OUTRAS", v.outras},
                            {"PIT_OBSERVACAO", QString()},
                            {"PIT_TVA", Currency()},
                            {"PIT_VALOR_ICMS", v.totalIcms},
                            {"PID_DETALHE_FISCAL", 0},
                            {"PID_CONFIGURACAO_CONTABIL", configuracaoDe(l.cfop)},
                            {"PID_CUSTO", centroCusto_},
                            {"PIT_VALOR_CONTABIL", l.valorContabil}};
            // Only exit lines carry these three fields; subIpi is held by the document, so its
            // lines all get the same value.
            if (!ent) {
                item.emplace_back("PIT_SUB_COFINS", "N");
                item.emplace_back("PIT_SUB_PIS", "N");
                item.emplace_back("PIT_SUB_IPI", d.subIpi);
            }
            escritor.linha(tabela, item);
        }
        ++feitos.lancados;
        if (progresso) progresso(feitos.lancados + feitos.jaImportados);
    }
    // Comes after the loop, when the writer has received all the documents, and also runs when
    // every one was skipped. A new early exit from the loop must not bypass it.
    escritor.ResetaMeses();
    return feitos;
}

}  // namespace fiscal::core
