/*
 * Posts one NF-e for a company and branch. GravaNfe first registers or updates the issuer, then
 * builds one document with a line for each ICMS, ICMS ST and IPI item and passes it to
 * ImportPostings, all in one transaction. The order matters, because the posting looks up the
 * participant that the first step may just have written. Texts that do not convert and documents
 * that cannot be posted raise ErroNfe, which leaves before the commit.
 */
#include "exchange/nfe_posting.h"

#include "exchange/participants.h"

#include "fiscal/dm_fiscal.h"
#include "fiscal/import_postings.h"
#include "postings/parties.h"
#include "utils/sys_utils.h"

#include <QDateTime>

namespace fiscal::exchange {

namespace {

bool soDigitos(const QString& s)
{
    // An empty text is refused here, since the loop alone would accept it.
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

// "yyyy-mm-dd" read by position.
QDate lerData(const QString& texto, const QString& documento)
{
    // Only the positions count: the separators are not checked and anything after the day is
    // ignored, so "2024-03-15T10:00:00" reads as 15 March 2024.
    const QString ano = texto.mid(0, 4), mes = texto.mid(5, 2), dia = texto.mid(8, 2);
    if (soDigitos(ano) && ano.size() == 4 && soDigitos(mes) && mes.size() == 2 && soDigitos(dia) && dia.size() == 2) {
        // Digits alone do not make a date: 2023-02-30 gets this far and is refused by isValid.
        const QDate d(ano.toInt(), mes.toInt(), dia.toInt());
        if (d.isValid()) return d;
    }
    throw ErroNfe(QStringLiteral("Data inválida \"%1\" na NF-e %2").arg(texto, documento));
}

const db::Row* impostoNaTabela(const std::vector<db::Row>& tabela, int id)
{
    // 0 stands for a kind of tax the regime lacks. The pointer returned refers into the table, so
    // it holds only while the table is unchanged.
    if (id == 0) return nullptr;
    for (const db::Row& r : tabela)
        if (r.value(QStringLiteral("ID_IMPOSTO")).toInt() == id) return &r;
    return nullptr;
}

// The issuer can be found again only by a valid CNPJ or a valid CPF in
// characters 4 to 14 of its number.
bool identificavel(const QString& numero)
{
    return core::IsValidCNPJ(numero) || core::IsValidCPF(numero.mid(3, 11));
}

}  // namespace

TLoadNfe::TLoadNfe(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user)
    : fiscal_(fiscal), company_(company), branch_(branch), user_(user)
{
    // The ids are read once here, so one object serves a single regime; a change of regime needs a
    // new object.
    icms_ = fiscal_.GetIdImpostoPorTipo(QStringLiteral("02"));
    ipi_ = fiscal_.GetIdImpostoPorTipo(QStringLiteral("03"));
    subst_ = fiscal_.GetIdImpostoPorTipo(QStringLiteral("00"));
    iss_ = fiscal_.GetIdImpostoPorTipo(QStringLiteral("06"));
}

int TLoadNfe::propriedade(const char* campo)
{
    // A column name cannot be a bound parameter, so it is put into the SQL text; campo must stay a
    // fixed name from the code, as in both calls here. A company without a row gives 0.
    const db::Row r = fiscal_.database().selectOne(
        QStringLiteral("select %1 from PROPRIEDADE_EMPRESA where ID_EMPRESA = :E").arg(QString::fromLatin1(campo)),
        {{"E", company_}});
    return r.isEmpty() ? 0 : r.at(0).toInt();
}

int TLoadNfe::LocalizaRepresentante(const QString& numero)
{
    return LocalizadorParticipantes(fiscal_.database(), company_, user_).ProcuraRepresentante(numero);
}

int TLoadNfe::LocalizaMunicipio(const QString& codigoTexto, const QString& uf, const QString& nome)
{
    return LocalizadorParticipantes(fiscal_.database(), company_, user_).LocalizaMunicipio(codigoTexto, uf, nome);
}

void TLoadNfe::GravaRepresentante(const TIdentificacaoEmitenteNfe& e)
{
    // An issuer that could not be found again would be inserted anew on
    // every import; its posting takes the company's default participant.
    if (!identificavel(e.Cnpj)) return;
    const int municipio = LocalizaMunicipio(e.CodigoMunicipio, e.Uf, e.Municipio);
    const int regime = propriedade("ID_REGIME");
    const int existente = LocalizaRepresentante(e.Cnpj);
    const bool cnpj = core::IsValidCNPJ(e.Cnpj);
    // One parameter set serves both insert and update. CNPJ and CPF exclude each other, the unused
    // one being null, and the CPF is cut from the "000"-prefixed number when the issuer has none
    // of its own.
    db::Params p{{"PID_EMPRESA", company_},
                 {"PID_MUNICIPIO", municipio},
                 {"PID_REGIME", regime},
                 {"PRE_RAZAO_SOCIAL", e.RazaoSocial},
                 {"PRE_ENDERECO", e.Logradouro},
                 {"PRE_BAIRRO", e.Bairro},
                 {"PRE_COMPLEMENTO", e.Complemento + QLatin1Char(' ') + e.Numero},
                 {"PRE_CEP", e.Cep},
                 {"PRE_TELEFONE", e.Telefone},
                 {"PRE_TIPO", "0"},
                 {"PRE_CGC", cnpj ? db::Value(e.Cnpj) : db::Value()},
                 {"PRE_CPF", cnpj ? db::Value() : db::Value(e.Cpf.isEmpty() ? e.Cnpj.mid(3, 11) : e.Cpf)},
                 {"PRE_INSCRICAO_ESTADUAL", e.InscricaoEstadual},
                 {"PID_USUARIO", user_},
                 {"PDT_UPDATE", QDateTime::currentDateTime()},
                 {"PRE_CONTRIBUINTE", "N"}};
    // The search is passed along so that the issuer can be looked up again when it is registered.
    if (existente == 0) {
        p.emplace_back("PRE_CNPJ_ID", 0);
        postings::CadastroPartes(fiscal_.database(), company_).registra([&] { return LocalizaRepresentante(e.Cnpj); }, p);
        return;
    }
    // An issuer already registered is written again only when the note
    // changes one of its fields: the same issuer imported by two runs at
    // once is then no row both must write.
    // Another import writing the issuer at once is waited for; the issuer is
    // then looked at again.
    postings::esperandoOutros([&] {
        // Read inside the function, so that a repeated attempt compares with what the other import
        // has written by then.
        const db::Row atual = fiscal_.database().selectOne(
            QStringLiteral("select ID_MUNICIPIO, ID_REGIME, RE_RAZAO_SOCIAL, RE_ENDERECO, RE_BAIRRO, RE_COMPLEMENTO, RE_CEP,"
                           " RE_TELEFONE, RE_TIPO, RE_CGC, RE_CPF, RE_INSCRICAO_ESTADUAL, RE_CONTRIBUINTE from REPRESENTANTE"
                           " where ID_EMPRESA = :E and ID_REPRESENTANTE = :R"),
            {{"E", company_}, {"R", existente}});
        // A row that is no longer found counts as different and goes on to the update.
        bool igual = !atual.isEmpty();
        for (const auto& [nome, valor] : p) {
            if (!igual) break;
            // Dropping the first letter turns a parameter into its column: "PRE_CEP" becomes
            // "RE_CEP" and "PID_REGIME" becomes "ID_REGIME".
            const QString coluna = nome.mid(1);
            // Parameters whose column was not selected are left out of the comparison. This
            // matters for PDT_UPDATE, whose current time would make every issuer look changed.
            if (!atual.contains(coluna)) continue;
            const db::Value& v = atual.value(coluna);
            // Null against a value is a difference, but outer blanks are not: an empty complement
            // with number 100 gives " 100", which equals a stored "100".
            if (v.isNull() != valor.isNull() || (!v.isNull() && v.toString().trimmed() != valor.toString().trimmed()))
                igual = false;
        }
        if (igual) return;
        // Extending a copy keeps p as it was, so a repeated attempt does not add the id twice.
        db::Params alteracao = p;
        alteracao.emplace_back("PID_REPRESENTANTE", existente);
        fiscal_.database().executeProcedure(QStringLiteral("SP_UPDATE_REPRESENTANTE"), alteracao);
    });
}

void TLoadNfe::GravaLancamento(const ModeloNfe& m)
{
    const TIdentificacaoNFE& id = m.Identificacao;
    const QString documento = id.Numero;
    bool ok = false;
    // The parsed number goes into the document, while the messages quote the text as the file
    // wrote it.
    const qint64 numero = id.Numero.toLongLong(&ok);
    if (!ok) throw ErroNfe(QStringLiteral("Número inválido \"%1\" na NF-e").arg(id.Numero));
    const QDate emissao = lerData(id.DataEmissao, documento);
    const QDate entradaSaida = lerData(id.DataEntradaSaida, documento);

    // An empty CFOP gives a null character, which matches no digit and ends in the exception.
    // "1102" is an entry and "5102" an exit; a first digit of 0, 4, 8 or 9 is refused as well.
    const QChar primeiro = m.Produto.Cfop.isEmpty() ? QChar() : m.Produto.Cfop.at(0);
    core::LadoLancamento lado;
    if (primeiro == '1' || primeiro == '2' || primeiro == '3')
        lado = core::LadoLancamento::Entrada;
    else if (primeiro == '5' || primeiro == '6' || primeiro == '7')
        lado = core::LadoLancamento::Saida;
    else
        throw ErroNfe(QStringLiteral("Nenhum lançamento gerado: o CFOP \"%1\" da NF-e %2 não indica entrada nem saída")
                          .arg(m.Produto.Cfop, documento));
    const bool entrada = lado == core::LadoLancamento::Entrada;
    // The side chosen above also picks the tax table, so a tax present only for entries yields no
    // line on an exit.
    const std::vector<db::Row>& tabela = entrada ? fiscal_.tbImposto_Entrada() : fiscal_.tbImposto_Saida();

    int representante = LocalizaRepresentante(m.Emitente.Cnpj);
    // Covers an issuer that GravaRepresentante passed over because its number cannot identify it.
    if (representante < 1) representante = propriedade("ID_REPRESENTANTE");

    core::DocumentoImportado doc;
    doc.lado = lado;
    doc.representante = representante;
    doc.numero = numero;
    doc.data = entradaSaida;
    doc.emissao = emissao;
    doc.especie = id.Especie.left(3);
    doc.serie = id.Serie;
    doc.tipoPagamento = QStringLiteral("1");
    doc.descricao = QStringLiteral("NF-e %1").arg(documento);
    doc.chaveNfe = id.ChaveAcesso;
    doc.subIpi = QStringLiteral("N");
    // Empty totals count as zero; a text that is no number stops the posting here.
    doc.totais = core::DocumentoImportado::Totais{LerValor(m.Total.ValorIcms), LerValor(m.Total.ValorIcmsSt),
                                                  LerValor(m.Total.ValorIpi), LerValor(m.Total.ValorOutro)};

    bool linhas = false;
    auto linha = [&](int imposto, const db::Row& row, const QString& cfop, Currency base, Currency aliquota,
                     Currency valor, Currency icms, Currency outras, Currency baseConta) {
        // The flags of the tax row decide what enters the accounting value. With a base of 100 and
        // a tax of 18 it is 118 when both are set, 100 with the base alone and 0 with neither.
        const core::FlagsValorContabil f = core::FlagsValorContabil::doImposto(row);
        core::LinhaImportada l;
        l.imposto = imposto;
        l.cfop = core::FormataCFOP(cfop);
        l.valores.base = base;
        l.valores.aliquota = aliquota;
        l.valores.imposto = valor;
        l.valores.outras = outras;
        l.valores.totalIcms = icms;
        if (f.base) l.valorContabil += baseConta;
        if (f.imposto) l.valorContabil += valor;
        doc.linhas.push_back(l);
    };
    if (const db::Row* row = impostoNaTabela(tabela, icms_)) {
        // Set before the loop: the tax being in the table is enough, even if the note has no item
        // of it.
        linhas = true;
        for (const TIcmsNormal_Subst& i : m.Icms.Lista()) {
            const Currency valor = LerValor(i.ValorIcms);
            linha(icms_, *row, i.Cfop, LerValor(i.BaseIcms), LerValor(i.AliquotaIcms), valor, valor, Currency(),
                  LerValor(i.BaseIcms));
        }
    }
    if (const db::Row* row = impostoNaTabela(tabela, subst_)) {
        linhas = true;
        for (const TIcmsNormal_Subst& i : m.Icms.ListaSubst()) {
            // The ST base goes to outras, with base and rate left at zero, while the accounting
            // value starts from the normal ICMS base. For a BaseIcms of 100, a BaseIcmsSt of 140
            // and an ST tax of 7.20, outras is 140 and the accounting value is 107.20 with both
            // flags set.
            const Currency valor = LerValor(i.ValorIcmsSt);
            linha(subst_, *row, i.Cfop, Currency(), Currency(), valor, valor, LerValor(i.BaseIcmsSt),
                  LerValor(i.BaseIcms));
        }
    }
    if (const db::Row* row = impostoNaTabela(tabela, ipi_)) {
        for (const TImpostosobreProdIndust& i : m.Ipi.Lista()) {
            // Set inside the loop, unlike the two taxes above: IPI counts only when the note has
            // an item of it.
            linhas = true;
            linha(ipi_, *row, i.Cfop, LerValor(i.BaseIpi), LerValor(i.AliquotaIpi), LerValor(i.ValorIpi), Currency(),
                  Currency(), LerValor(i.BaseIpi));
        }
    }
    // The service items are only set aside; they add no line to the document and do not prevent
    // the exception below.
    issqn_ = m.Issqn.Lista();
    if (!linhas)
        throw ErroNfe(QStringLiteral("Nenhum lançamento gerado: o regime da empresa não tem ICMS, ICMS ST nem IPI "
                                     "nas %1 (NF-e %2)")
                          .arg(entrada ? QStringLiteral("entradas") : QStringLiteral("saídas"), documento));

    core::ImportPostings postings(fiscal_.database(), company_, branch_, user_);
    postings.UsaMaiorCentroCusto();
    // The document is moved away here, so the code below reads it back through
    // postings.documentos().
    postings.Adiciona(std::move(doc));
    // All messages are joined into one exception, and nothing is posted unless the list is empty.
    const QStringList erros = postings.Verifica();
    if (!erros.isEmpty()) throw ErroNfe(erros.join(QLatin1Char('\n')));
    // Another import running at once posted the note first: the same
    // answer as for one posted before.
    if (postings.Grava(fiscal_).jaImportados > 0)
        throw ErroNfe(QStringLiteral("NF-e já importada: %1").arg(postings.documentos().front().chaveNfe));
}

void TLoadNfe::GravaNfe(const ModeloNfe& modelo)
{
    // Commit is reached only when both steps return, so an issuer is not kept without its posting.
    db::ScopedTransaction tx(fiscal_.database());
    GravaRepresentante(modelo.Emitente);
    GravaLancamento(modelo);
    tx.commit();
}

}  // namespace fiscal::exchange
