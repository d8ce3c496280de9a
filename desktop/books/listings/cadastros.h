#pragma once
// The data of the registry listings: the fiscal codes with their fiscal
// class names, the companies and branches (every checked pair a bound
// parameter), the persons of the working company and the fiscal details
// with their entry and exit totals. Plain code over the database; the
// forms only bind these rows to their templates.

#include "books/listings/conferencia.h"
#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace fiscal::books {

// ---- Fiscal codes ---------------------------------------------------------

// "Codigo": the old codes (fewer than 5 characters once trimmed, "1.12"),
// the current ones (5 or more, "1.102") or all.
enum class FiltroCodigo { Antigo = 0, Atual = 1, Todos = 2 };
bool CodigoNoFiltro(const QString& codigo, FiltroCodigo filtro);
// Every column of CODIGO_FISCAL, ordered by code, of the filter.
std::vector<db::Row> CodigosFiscais(db::Connection& c, FiltroCodigo filtro);
// The name of a fiscal class 0 to 11 ("COMPRA/VENDA" ...); blank otherwise.
QString NomeClasseFiscal(const db::Value& classe);

// ---- Companies and branches -----------------------------------------------

// The name of a branch situation 0 to 2 ("Ativa", "Inativa", "Extinta");
// blank otherwise.
QString NomeSituacaoFilial(const db::Value& situacao);

struct FiltroEmpresas {
    QDate exercicio;                             // the working month's first day
    std::vector<std::pair<int, int>> filiais;    // the checked pairs; none: every branch
    int situacao = 0;                            // 0 "Ativa", 1 "Inativa", 2 "Extinta", 3 "Todos"
    bool porRazaoSocial = false;                 // "Ordenação"
};
conferencia::Consulta MontaConsultaEmpresas(const FiltroEmpresas& f);
std::vector<db::Row> Empresas(db::Connection& c, const FiltroEmpresas& f);

// ---- Persons ---------------------------------------------------------------

struct FiltroPessoas {
    int empresa = 0;
    QStringList pessoas;  // the selected ids; none: every person
    int tipo = 0;         // 0 "Cliente/Fornecedor", 1 "Fornecedor", 2 "Cliente"
    bool compraVenda = false;  // "Somente os que compraram/venderam no ano"
    QDate inicio, fim;
    bool porNome = false;      // "Ordenar por:"
};
conferencia::Consulta MontaConsultaPessoas(const FiltroPessoas& f);
std::vector<db::Row> Pessoas(db::Connection& c, const FiltroPessoas& f);
// The persons the selection offers: id and name, by name.
conferencia::Consulta ConsultaSelecaoPessoas(int empresa);

// The page number of the persons listing: the page counted from "Página
// Inicial", four digits ("0015").
QString PaginaPessoas(int paginaInicial, int pagina);

// ---- Fiscal details --------------------------------------------------------

// ID_DETALHE_FISCAL and DE_DESCRICAO of every detail, by description.
std::vector<db::Row> DetalhesFiscais(db::Connection& c);
// The columns of a detail's totals, TOTAL_BASE last.
const QStringList& ColunasTotaisDetalhe();
// The entry (or exit) totals of the detail in the period by fiscal code and
// state, with TOTAL_BASE = VAL_BASE + VAL_ISENTAS + VAL_OUTRAS.
std::vector<db::Row> TotaisDetalhe(db::Connection& c, bool saidas, int empresa, int filial, int detalhe,
                                   const QDate& inicio, const QDate& fim);

}  // namespace fiscal::books
