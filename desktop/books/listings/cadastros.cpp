/*
 * Builds and runs the queries behind the registry listings and turns coded columns into printable
 * names. The filtered queries are first assembled as text with a matching parameter list, and a
 * separate step runs them in a transaction of their own, so the text can be examined without a
 * database. Values from a filter are bound and not written into the SQL by these functions, while
 * the fixed choices only select between constant fragments. The name functions share one strict
 * conversion that gives a blank for anything outside their tables. No state is kept between calls
 * apart from constant tables.
 */
#include "books/listings/cadastros.h"

#include "utils/sys_utils.h"

namespace fiscal::books {

using conferencia::Consulta;
using db::Row;
using db::Value;

namespace {

// Runs one query in its own transaction and returns the rows as a complete vector, so nothing is
// left to fetch after the commit. If the select throws, the commit is not reached.
std::vector<Row> le(db::Connection& c, const Consulta& q)
{
    db::ScopedTransaction tx(c);
    std::vector<Row> linhas = c.selectAll(q.sql, q.params);
    tx.commit();
    return linhas;
}

// A code 0..n-1 read from a CHAR or integer column; -1 when it is none.
int indice(const Value& v, int n)
{
    if (v.isNull()) return -1;
    bool ok = false;
    // CHAR columns come padded with blanks, hence the trim: "3 " gives 3. Text that is no number
    // fails through ok, and with n at 12 a 12 is refused because the last valid index is 11.
    const int i = v.toString().trimmed().toInt(&ok);
    return ok && i >= 0 && i < n ? i : -1;
}

}  // namespace

// ---- Fiscal codes ------------------------------------------------------

bool CodigoNoFiltro(const QString& codigo, FiltroCodigo filtro)
{
    // The dot counts as a character: "1.12" has 4 and is old, "1.102" has 5 and is current.
    // Without the trim a padded "1.12 " would pass for a current code. An empty code counts as
    // old.
    const qsizetype n = codigo.trimmed().size();
    switch (filtro) {
    case FiltroCodigo::Antigo: return n < 5;
    case FiltroCodigo::Atual: return n >= 5;
    case FiltroCodigo::Todos: return true;
    }
    // Reached only by a value outside the enumeration, for example one cast from a button id of
    // -1; it then lists everything.
    return true;
}

std::vector<Row> CodigosFiscais(db::Connection& c, FiltroCodigo filtro)
{
    // The whole table is read and the filter applied here, so the rule lives in CodigoNoFiltro
    // alone. The rows are moved one by one in reading order, which keeps the ORDER BY.
    std::vector<Row> todos = le(c, {QStringLiteral("SELECT * FROM CODIGO_FISCAL ORDER BY ID_CODIGO_FISCAL"), {}});
    std::vector<Row> linhas;
    for (Row& r : todos)
        if (CodigoNoFiltro(r.value(QStringLiteral("ID_CODIGO_FISCAL")).toString(), filtro))
            linhas.push_back(std::move(r));
    return linhas;
}

QString NomeClasseFiscal(const Value& classe)
{
    static const char* const nomes[] = {"COMPRA/VENDA",        "COMPRA/VENDA IMOB",      "AQUIS. MAT. USO CONSUMO",
                                        "TRANSFERÊNCIA",       "TRANSF. IMOB",           "TRANSF. MAT. USO CONSUMO",
                                        "DEVOLUÇÃO",           "TRANSPORTE",             "ENERGIA ELÉTRICA",
                                        "COMUNICAÇÃO",         "ENTRADA/SAÍDA INSUMOS",  "OUTROS"};
    // The 12 must equal the number of names above, since it is the only bound on the array access
    // below. Class 0 gives "COMPRA/VENDA" and 11 gives "OUTROS".
    const int i = indice(classe, 12);
    // These names carry accents and are stored as UTF-8, so they need fromUtf8; the plain ASCII
    // names of the branch situations can go through fromLatin1.
    return i < 0 ? QString() : QString::fromUtf8(nomes[i]);
}

// ---- Companies and branches --------------------------------------------

QString NomeSituacaoFilial(const Value& situacao)
{
    static const char* const nomes[] = {"Ativa", "Inativa", "Extinta"};
    const int i = indice(situacao, 3);
    return i < 0 ? QString() : QString::fromLatin1(nomes[i]);
}

Consulta MontaConsultaEmpresas(const FiltroEmpresas& f)
{
    Consulta q;
    // The working month is an argument of the procedure, not a condition on its rows. The inner
    // join drops a branch whose regime is not in REGIME_TRIBUTARIO.
    q.sql = QStringLiteral("SELECT F.*, R.* FROM SP_LOCATE_FILIAIS(:EXERCICIO) F\n"
                           "JOIN REGIME_TRIBUTARIO R ON R.ID_REGIME = F.RID_REGIME");
    q.params.push_back({QStringLiteral("EXERCICIO"), f.exercicio});
    QStringList condicoes;
    if (!f.filiais.empty()) {
        // The checked pairs as one group of alternatives, each pair bound.
        QStringList pares;
        // Parameters are numbered from 1, so two checked pairs give EMPRESA_1, FILIAL_1, EMPRESA_2
        // and FILIAL_2. Company and branch stay together in each alternative: checking 1/2 and 2/1
        // must not let 1/1 through, as two separate lists would.
        for (size_t i = 0; i < f.filiais.size(); ++i) {
            const QString e = QStringLiteral("EMPRESA_%1").arg(i + 1), fl = QStringLiteral("FILIAL_%1").arg(i + 1);
            pares << QStringLiteral("(F.RID_EMPRESA = :%1 AND F.RID_FILIAL = :%2)").arg(e, fl);
            q.params.push_back({e, f.filiais[i].first});
            q.params.push_back({fl, f.filiais[i].second});
        }
        // The outer parentheses are required because AND binds tighter than OR; without them the
        // situation below would restrict only the last pair.
        condicoes << u'(' + pares.join(QStringLiteral(" OR ")) + u')';
    }
    if (f.situacao >= 0 && f.situacao <= 2) {
        condicoes << QStringLiteral("F.RFL_SITUACAO = :SITUACAO");
        q.params.push_back({QStringLiteral("SITUACAO"), QString::number(f.situacao)});
    }
    if (!condicoes.isEmpty()) q.sql += QStringLiteral("\nWHERE ") + condicoes.join(QStringLiteral(" AND "));
    // Company and branch follow the name, so branches with the same company name still come out in
    // a fixed order.
    q.sql += f.porRazaoSocial ? QStringLiteral("\nORDER BY F.REM_NOMERAZAO, F.RID_EMPRESA, F.RID_FILIAL")
                              : QStringLiteral("\nORDER BY F.RID_EMPRESA, F.RID_FILIAL");
    return q;
}

std::vector<Row> Empresas(db::Connection& c, const FiltroEmpresas& f)
{
    return le(c, MontaConsultaEmpresas(f));
}

// ---- Persons -------------------------------------------------------------

Consulta MontaConsultaPessoas(const FiltroPessoas& f)
{
    Consulta q;
    // A person without a municipality is listed too, with its place blank.
    q.sql = QStringLiteral("SELECT R.*, M.MU_DESCRICAO, M.ID_UF FROM REPRESENTANTE R\n"
                           "LEFT JOIN MUNICIPIO M ON M.ID_MUNICIPIO = R.ID_MUNICIPIO\n"
                           "WHERE R.ID_EMPRESA = :EMPRESA");
    q.params.push_back({QStringLiteral("EMPRESA"), f.empresa});
    // With nothing selected the condition is left out, because an empty list means every person
    // and not none. The parameter list is passed along with the text so that keys and values are
    // built together.
    if (!f.pessoas.isEmpty())
        q.sql += QStringLiteral(" AND ") +
                 conferencia::EmChaves(QStringLiteral("R.ID_REPRESENTANTE"), QStringLiteral("PESSOA"), f.pessoas, true,
                                       q.params);
    // Type '0' is in both lists, so a person of that type shows up whether suppliers or customers
    // are asked for. Any other f.tipo adds no condition.
    if (f.tipo == 1) q.sql += QStringLiteral(" AND R.RE_TIPO IN ('0', '1')");
    else if (f.tipo == 2) q.sql += QStringLiteral(" AND R.RE_TIPO IN ('0', '2')");
    if (f.compraVenda) {
        // EXISTS lists a person once, however many entries it has, where a join would repeat it.
        // One exit or one entry is enough, and both end dates count. The group has its own
        // parentheses so that the OR cannot undo the company condition. Each subquery has its own
        // pair of parameter names, bound to the same two dates.
        q.sql += QStringLiteral(
            "\nAND (EXISTS (SELECT 1 FROM LANCAMENTO_SAIDA S WHERE S.ID_EMPRESA = R.ID_EMPRESA"
            " AND S.ID_REPRESENTANTE = R.ID_REPRESENTANTE AND S.LA_SAIDA BETWEEN :INICIO AND :FIM)"
            "\n  OR EXISTS (SELECT 1 FROM LANCAMENTO_ENTRADA E WHERE E.ID_EMPRESA = R.ID_EMPRESA"
            " AND E.ID_REPRESENTANTE = R.ID_REPRESENTANTE AND E.LA_ENTRADA BETWEEN :INICIO2 AND :FIM2))");
        q.params.push_back({QStringLiteral("INICIO"), f.inicio});
        q.params.push_back({QStringLiteral("FIM"), f.fim});
        q.params.push_back({QStringLiteral("INICIO2"), f.inicio});
        q.params.push_back({QStringLiteral("FIM2"), f.fim});
    }
    q.sql += f.porNome ? QStringLiteral("\nORDER BY R.RE_RAZAO_SOCIAL, R.ID_REPRESENTANTE")
                       : QStringLiteral("\nORDER BY R.ID_REPRESENTANTE");
    return q;
}

std::vector<Row> Pessoas(db::Connection& c, const FiltroPessoas& f)
{
    return le(c, MontaConsultaPessoas(f));
}

// Only builds the query; the selection dialog of the persons form runs it. The left join keeps
// persons without a municipality selectable.
Consulta ConsultaSelecaoPessoas(int empresa)
{
    return {QStringLiteral("SELECT R.ID_REPRESENTANTE, R.RE_RAZAO_SOCIAL, M.MU_DESCRICAO FROM REPRESENTANTE R\n"
                           "LEFT JOIN MUNICIPIO M ON M.ID_MUNICIPIO = R.ID_MUNICIPIO\n"
                           "WHERE R.ID_EMPRESA = :EMPRESA ORDER BY R.RE_RAZAO_SOCIAL"),
            {{QStringLiteral("EMPRESA"), empresa}}};
}

QString PaginaPessoas(int paginaInicial, int pagina)
{
    // Page 1 prints the initial number itself: 15 + 1 - 1 gives "0015" and page 3 gives "0017".
    // The padding never cuts, so a number above 9999 takes five digits.
    return QString::number(paginaInicial + pagina - 1).rightJustified(4, u'0');
}

// ---- Fiscal details --------------------------------------------------------

std::vector<Row> DetalhesFiscais(db::Connection& c)
{
    // The id settles equal descriptions, which gives the details one fixed order; the form picks a
    // detail by its position in this result.
    return le(c, {QStringLiteral("SELECT ID_DETALHE_FISCAL, DE_DESCRICAO FROM DETALHE_COD_FISCAL"
                                 " ORDER BY DE_DESCRICAO, ID_DETALHE_FISCAL"),
                  {}});
}

const QStringList& ColunasTotaisDetalhe()
{
    // TotaisDetalhe copies all of these but the last by name and then appends the sum, so
    // TOTAL_BASE must stay last and the others must be columns the procedures return.
    static const QStringList colunas{QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("VAL_CONTABIL"),
                                     QStringLiteral("VAL_BASE"),         QStringLiteral("VAL_IMPOSTO"),
                                     QStringLiteral("VAL_ISENTAS"),      QStringLiteral("VAL_OUTRAS"),
                                     QStringLiteral("ID_UF"),            QStringLiteral("TOTAL_BASE")};
    return colunas;
}

std::vector<Row> TotaisDetalhe(db::Connection& c, bool saidas, int empresa, int filial, int detalhe,
                               const QDate& inicio, const QDate& fim)
{
    db::ScopedTransaction tx(c);
    // Both procedures take the same five parameters, so the direction changes only the name
    // called.
    const std::vector<Row> lidas = c.selectProcedure(
        saidas ? QStringLiteral("SP_LIST_DETALHE_SAIDA") : QStringLiteral("SP_LIST_DETALHE_ENTRADA"),
        {{QStringLiteral("PID_EMPRESA"), empresa},
         {QStringLiteral("PID_FILIAL"), filial},
         {QStringLiteral("PID_DETALHE_FISCAL"), detalhe},
         {QStringLiteral("PDT_INICIAL"), inicio},
         {QStringLiteral("PDT_FINAL"), fim}});
    tx.commit();
    std::vector<Row> linhas;
    // A null amount counts as zero in the sum: a base of 100.00, null exempt and 20.00 others give
    // 120.00. The copied column itself keeps its null.
    const auto dinheiro = [](const Row& r, const char* n) {
        const Value& v = r.value(QString::fromLatin1(n));
        return v.isNull() ? Currency() : v.toCurrency();
    };
    for (const Row& r : lidas) {
        std::vector<Value> v;
        const QStringList& colunas = ColunasTotaisDetalhe();
        // Stops one short of the end: of the eight columns the first seven are copied, and the sum
        // below becomes the eighth. The values must match the names in number and order when the
        // row is built.
        for (int i = 0; i + 1 < colunas.size(); ++i) v.push_back(r.value(colunas[i]));
        v.emplace_back(dinheiro(r, "VAL_BASE") + dinheiro(r, "VAL_ISENTAS") + dinheiro(r, "VAL_OUTRAS"));
        linhas.emplace_back(colunas, std::move(v));
    }
    return linhas;
}

}  // namespace fiscal::books
