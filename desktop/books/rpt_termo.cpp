/*
 * Gathers what the opening and closing terms of a book print: the books and accountants to choose
 * from, the chosen book's numbering for the year, and the registration texts. CarregaListas has to
 * run before PrepareReport, which accepts only a book found in the loaded list and then reads its
 * numbering row. The text methods at the end take the branch and company rows held by registro_
 * and pass them to the free functions, which do the formatting.
 */
#include "books/rpt_termo.h"

#include "fiscal/dm_fiscal.h"
#include "report/report_format.h"
#include "settings/sys_control.h"
#include "utils/sys_utils.h"

namespace fiscal::books {

using db::Row;
using db::Value;

namespace {

QString texto(const Row& r, const QString& nome)
{
    return r.contains(nome) ? r.value(nome).toString().trimmed() : QString();
}

}  // namespace

// The count starts at 1 and adds the initial pages and the twelve months; absent or null columns
// add nothing. With LV_INICIAL 2, LV_MES_01 3 and LV_MES_02 4 the total is 1 + 2 + 3 + 4 = 10, and
// an empty row gives 1.
int GetTotalFolha(const Row& numeracao)
{
    int total = 1;
    for (int m = 0; m <= 12; ++m) {
        const QString nome = m == 0 ? QStringLiteral("LV_INICIAL") : QStringLiteral("LV_MES_") + core::ZeroPadNumber(m, 2);
        if (numeracao.contains(nome) && !numeracao.value(nome).isNull()) total += numeracao.value(nome).toInt();
    }
    return total;
}

// Without a digit the result is empty, so a missing CPF does not print the mask's punctuation
// alone.
QString MascaraCPF(const QString& cpf)
{
    bool digitos = false;
    for (QChar c : cpf) digitos = digitos || c.isDigit();
    if (!digitos) return {};
    return report::formatValue(cpf, QStringLiteral("999.999.999-99;0;*"), {});
}

// exibir decides alone: when it is true the label prints even if the branch has no number.
QString InscricaoEstadual(bool exibir, const Row& filial)
{
    return exibir ? QStringLiteral("Inscrição Estadual Nº ") + texto(filial, QStringLiteral("RFL_INSCRICAOESTADUAL"))
                  : QString();
}

QString InscricaoMunicipal(bool exibir, const Row& filial)
{
    return exibir ? QStringLiteral("Inscrição Municipal Nº ") + texto(filial, QStringLiteral("RFL_INSCRICAOMUNICIPAL"))
                  : QString();
}

// A null cartJuceb keeps the template's own wording; "C" chooses the Cartório and any other value
// the JUCEB. The number follows in all three cases, so "C" with 123 gives "com registro no
// Cartório Nº 123".
QString CartorioJUCEB(const QString& textoModelo, const Value& cartJuceb, const Value& numero)
{
    QString t = textoModelo;
    if (!cartJuceb.isNull())
        t = cartJuceb.toString().trimmed() == QLatin1String("C") ? QStringLiteral("com registro no Cartório Nº ")
                                                                 : QStringLiteral("com registro na JUCEB Nº ");
    return t + numero.toString().trimmed();
}

// The dates default to the first and last day of the year in force at construction. They do not
// follow a later change of year, while PrepareReport asks for the year again.
Termo::Termo(TRpt_Registro& registro) : registro_(registro)
{
    const int ano = registro_.AnoExercicio();
    abertura = QDate(ano, 1, 1);
    fechamento = QDate(ano, 12, 31);
}

// GetTotalFolha looks up LV_INICIAL and the LV_MES_ columns by these same names and skips what it
// does not find, so a column dropped here would lower the total without an error.
QStringList Termo::colunasNumeracao()
{
    QStringList c{QStringLiteral("ID_EMPRESA"), QStringLiteral("ID_FILIAL"), QStringLiteral("LV_ANO"),
                  QStringLiteral("LV_PAGINA"),  QStringLiteral("LV_NUMERO"), QStringLiteral("LV_INICIAL")};
    for (int m = 1; m <= 12; ++m) c << QStringLiteral("LV_MES_") + core::ZeroPadNumber(m, 2);
    return c;
}

void Termo::CarregaListas()
{
    const core::TsysControl& ctl = registro_.control();
    db::Connection& c = registro_.fiscal().database();
    // Both lists are read in one transaction and replaced only after the commit, so a failed query
    // leaves the previous lists in place.
    db::ScopedTransaction tx(c);
    const std::vector<Row> livros = c.selectAll(QStringLiteral("select id_livro, lv_descricao from livro_fiscal where "
                                                               "id_empresa = :id_empresa and "
                                                               "id_filial = :id_filial order by id_livro"),
                                                {{"id_empresa", ctl.company}, {"id_filial", ctl.branch}});
    // Unlike the books, accountants are not limited to the company and branch.
    const std::vector<Row> contadores = c.selectAll(QStringLiteral("select * from contador order by co_nome"));
    tx.commit();
    qryLivro.clear();
    for (const Row& r : livros)
        qryLivro.push_back({r.value(QStringLiteral("ID_LIVRO")).toInt(), texto(r, QStringLiteral("LV_DESCRICAO"))});
    qryContador.clear();
    for (const Row& r : contadores)
        qryContador.push_back({r.value(QStringLiteral("ID_CONTADOR")).toInt(), texto(r, QStringLiteral("CO_NOME")),
                               texto(r, QStringLiteral("CO_CRC")), texto(r, QStringLiteral("CO_CPF")),
                               texto(r, QStringLiteral("CO_NUMERO"))});
}

// Without a match a default LivroTermo is returned, and PrepareReport recognises it by its
// ID_LIVRO of 0.
LivroTermo Termo::livro() const
{
    for (const LivroTermo& l : qryLivro)
        if (l.ID_LIVRO == IdLivro) return l;
    return {};
}

// An unknown IdContador gives a default entry; PrepareReport does not refuse the run for it, as it
// does for the book.
ContadorTermo Termo::contador() const
{
    for (const ContadorTermo& c : qryContador)
        if (c.ID_CONTADOR == IdContador) return c;
    return {};
}

void Termo::PrepareReport()
{
    // The first test catches no selection, the second an id that is not in qryLivro, as when the
    // lists were not loaded. Both come before the database is touched.
    if (IdLivro <= 0 || livro().ID_LIVRO == 0) throw RegistroError(QStringLiteral("Um livro deve ser selecionado !"));
    const core::TsysControl& ctl = registro_.control();
    db::Connection& c = registro_.fiscal().database();
    db::ScopedTransaction tx(c);
    // Only the column names from colunasNumeracao are put into the text of the statement; the key
    // values go as bound parameters.
    const std::vector<Row> linhas = c.selectAll(
        QStringLiteral("select %1 from numero_fiscal where id_empresa = :ID_EMPRESA and id_filial = :ID_FILIAL "
                       "and id_livro = :ID_LIVRO and lv_ano = :ANO")
            .arg(colunasNumeracao().join(QStringLiteral(", "))),
        {{"ID_EMPRESA", ctl.company}, {"ID_FILIAL", ctl.branch}, {"ID_LIVRO", IdLivro},
         {"ANO", registro_.AnoExercicio()}});
    tx.commit();
    // A book without numbering for the year leaves an empty row, which also replaces the one from
    // an earlier run; GetTotalFolha then gives 1.
    qryNumeracaoFiscal = linhas.empty() ? Row{} : linhas.front();
}

QString Termo::ppResponsavel() const
{
    return texto(registro_.def_qryFilial, QStringLiteral("RFL_RESPONSAVEL"));
}

QString Termo::CalcCPF() const
{
    return MascaraCPF(texto(registro_.def_qryFilial, QStringLiteral("RFL_RESPONSAVEL_CPF")));
}

QString Termo::ppVariableInscr_EstadualCalc() const
{
    return InscricaoEstadual(exibirInscEstadual, registro_.def_qryFilial);
}

QString Termo::ppVariableInscr_MunicipalCalc() const
{
    return InscricaoMunicipal(exibirInscMunicipal, registro_.def_qryFilial);
}

QString Termo::ppCartorioJUCEB(const QString& textoModelo) const
{
    const Row& p = registro_.def_qryParamEmpresa;
    const Value nada;
    // A column the company row lacks is passed as an empty Value, so CartorioJUCEB can still be
    // called and decide on the wording.
    return CartorioJUCEB(textoModelo, p.contains(QStringLiteral("RPAR_CART_JUCEB")) ? p.value(QStringLiteral("RPAR_CART_JUCEB")) : nada,
                         p.contains(QStringLiteral("RPAR_NUMERO_JUCEB")) ? p.value(QStringLiteral("RPAR_NUMERO_JUCEB")) : nada);
}

}  // namespace fiscal::books
