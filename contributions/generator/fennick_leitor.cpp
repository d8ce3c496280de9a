/*
 * Reads single rows of the fiscal database into plain structs. Each reader gives primeiraLinha its
 * SQL and one integer key, then takes the columns out of the row it gets back. With no row found,
 * the readers answer default values rather than an error. The settings reader needs cID_Empresa
 * set beforehand and is the one that turns a failure into a message and a silent stop.
 */
#include "fennick_leitor.h"

#include "table/sys_dataset.h"
#include "utils/message_presenter.h"

namespace fiscal::sped {

namespace {

QString texto(const db::Row& row, const char* coluna, int largura)
{
    if (row.isEmpty()) return {};
    // Trimming comes before cutting, so leading blanks use up none of the width: "  ABC" at width
    // 2 gives "AB".
    return row.value(QLatin1String(coluna)).toString().trimmed().left(largura);
}

int inteiro(const db::Row& row, const char* coluna)
{
    return row.isEmpty() ? 0 : row.value(QLatin1String(coluna)).toInt();
}

}  // namespace

// The first row of a read-only query, empty when there is none.
db::Row TLeitorFennick::primeiraLinha(const QString& sql, const QString& parametro, int valor) const
{
    // A transaction lent through usarTransacao is neither started nor committed here; that stays
    // with its owner, so several reads share one view.
    if (transacao_) {
        db::Query q(*transacao_, sql);
        q.bind(parametro, valor);
        db::Row row = q.first();
        q.close();
        return row;
    }
    db::Transaction t(conexao_, db::TransactionOptions{true});
    t.start();
    db::Query q(t, sql);
    q.bind(parametro, valor);
    db::Row row = q.first();
    q.close();
    t.commit();
    return row;
}

QString ErroPropriedadeEmpresa()
{
    return QStringLiteral("Erro : Propriedade empresa faltando dados verifique...");
}

TContador TLeitorFennick::getContador(int idContador) const
{
    const db::Row r = primeiraLinha(QStringLiteral("select * from contador where id_contador = :id_contador "),
                                    QStringLiteral("id_contador"), idContador);
    TContador c;
    c.ID_CONTADOR = inteiro(r, "ID_CONTADOR");
    c.ID_MUNICIPIO = inteiro(r, "ID_MUNICIPIO");
    c.CONTADOR = texto(r, "CO_NOME", 60);
    c.CRC = texto(r, "CO_CRC", 15);
    c.CPF = texto(r, "CO_CPF", 11);
    c.ENDERECO = texto(r, "CO_ENDERECO", 60);
    c.BAIRRO = texto(r, "CO_BAIRRO", 60);
    c.COMPLEMENTO = texto(r, "CO_COMPLEMENTO", 60);
    c.NUMERO = texto(r, "CO_NUMERO", 10);
    c.TELEFONE = texto(r, "CO_TELEFONE", 15);
    c.CEP = texto(r, "CO_CEP", 8);
    c.CEI = texto(r, "CO_CEI", 14);
    c.CNPJ = texto(r, "CO_CNPJ", 14);
    return c;
}

TMunicipio TLeitorFennick::getMunicipio(int idMunicipio) const
{
    const db::Row r = primeiraLinha(
        QStringLiteral(" select mu.mu_codigo_ibge, mu.mu_descricao, mu.id_uf  from municipio mu  where mu.id_municipio = :id_municipio"),
        QStringLiteral("id_municipio"), idMunicipio);
    TMunicipio m;
    // This must come before the reads by position below, which also tie the code to the column
    // order of the select: 0 code, 1 name, 2 state.
    if (r.isEmpty()) return m;
    m.ID_MUNICIPIO = r.at(0).toInt();
    m.UF = r.at(2).toString().trimmed().left(2);
    m.MUNICIPIO = r.at(1).toString().trimmed().left(20);
    return m;
}

TEmpPropriedade TLeitorFennick::getPropriedade_emp(core::MessagePresenter& avisos) const
{
    TEmpPropriedade p;
    try {
        const db::Row r = primeiraLinha(
            QStringLiteral(" select * from propriedade_empresa pr   where pr.id_empresa =:id_empresa    "),
            QStringLiteral("id_empresa"), cID_Empresa);
        // Without a settings row PrInd_SitEspecial stays 0; the -1 below needs a row whose column
        // holds no number.
        if (r.isEmpty()) return p;
        p.ID_REGIME = inteiro(r, "ID_REGIME");
        p.Atividade_Comercial = inteiro(r, "EM_ATIV_COMERCIAL");
        bool numero = false;
        const int situacao = r.value(QStringLiteral("PR_IND_SIT_ESPECIAL")).toString().trimmed().toInt(&numero);
        // Text " 1 " gives 1 and blank text gives -1, which keeps "not filled in" apart from a
        // real 0.
        p.PrInd_SitEspecial = numero ? situacao : -1;
        p.PrInd_Apropriacao_Cedito = inteiro(r, "PR_IND_APROPRIACAO_CREDITO");
        p.PrCod_Incidencia_Trib = inteiro(r, "PR_COD_INCIDENCIA_TRIBUTARIA");
        p.PrCod_TipoContribuicao = inteiro(r, "PR_COD_TIPO_CONTRIBUICAO");
        // The column may be absent from the table, and then counts as 0, none.
        p.PrInd_Reg_Cum = r.contains(QStringLiteral("PR_IND_REG_CUM")) ? inteiro(r, "PR_IND_REG_CUM") : 0;
        p.PrCod_CONT = texto(r, "PR_COD_CONT", 2);
    } catch (const std::exception&) {
        // Failures of the query land here as well as those of the conversions, all under the same
        // text.
        avisos.showMessage(core::MessageKind::Error, ErroPropriedadeEmpresa());
        throw core::SilentAbort();
    }
    return p;
}

QString TLeitorFennick::getDataAbreviada(const QDate& data)
{
    // The month keeps its leading zero, "032024" for March 2024; an invalid date gives an empty
    // text.
    return data.toString(QStringLiteral("MMyyyy"));
}

}  // namespace fiscal::sped
