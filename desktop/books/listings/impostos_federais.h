#pragma once
// The data of the federal tax listings: the quarterly statement of IRPJ,
// CSLL, PIS and COFINS by regime with the Lucro Real purchase figures, and
// the rows of the withholding check listings of services provided and
// taken, with the person selections they keep while the working company
// stays the same. Plain code over the database and the fiscal data module.

#include "books/listings/conferencia.h"
#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::books {

// ---- The quarterly statement ---------------------------------------------

enum class RegimeFederal { LucroPresumido = 0, Simples = 1, LucroReal = 2 };

// The quarter (1 to 4) preselected by the working month: February and March
// the 1st, April to June the 2nd, July to September the 3rd, January and
// October to December the 4th.
int TrimestreInicial(int mes);
// The tax kind of the procedure: "05" for Simples, "08" otherwise.
QString TipoImpostoFederal(RegimeFederal r);
QString ModeloImpostosFederais(RegimeFederal r);
// The names of the quarter's months ("Janeiro", "Fevereiro", "Março" ...).
QStringList MesesTrimestre(int trimestre);

// The procedure's columns the templates read, in order.
const QStringList& ColunasImpostosFederais();
// The one row of SP_LIST_IMPOSTOS_FEDERAIS for the branch, quarter, year and
// regime, in the columns above (zeros when the procedure returns none).
db::Row ImpostosFederais(db::Connection& c, int empresa, int filial, int trimestre, int ano, RegimeFederal r);

// base x rate / 100 of a positive base; zero otherwise.
Currency PercentualPositivo(Currency base, Currency aliquota);

// The Lucro Real purchase figures: the quarter's months 0 to 2, the
// quarter (their sum) at 3.
struct ComprasLucroReal {
    Currency compras[4];
    Currency cofinsCompras[4];
    Currency pisCompras[4];
    Currency basePis[4];
    Currency baseCofins[4];
    Currency pisCreditos[4];
    Currency cofinsCreditos[4];
};
// The purchases of a month, the PIS credit base and the COFINS credit base.
struct CompraMes {
    Currency compras, basePis, baseCofins;
};
// The figures from the three months' purchases and credit bases.
ComprasLucroReal FigurasLucroReal(const CompraMes (&meses)[3]);
// Reads the three months of the quarter: the purchases of the ICMS Normal
// tax of the data module's taxes (RegistroError "ICMS NORMAL não encontrado
// !" without one) and the credits of taxes 13 (PIS) and 2 (COFINS).
ComprasLucroReal CalculaCompras(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial, int trimestre,
                                int ano);
// The labels of the Lucro Real figures and their texts ("#,0.00").
std::vector<std::pair<QString, QString>> RotulosLucroReal(const ComprasLucroReal& f);

// ---- The withholding check listings ---------------------------------------

struct FiltroRetencao {
    bool tomados = false;  // services taken
    int empresa = 0, filial = 0;
    QDate inicio, fim;
    QStringList pessoas;   // none: every person
    QStringList estados;   // services provided only; none: every state
};
// One row per person, tax and rate (and state for services provided),
// ordered by name: ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CGC, RE_CPF,
// IM_DESCRICAO, IM_TIPO, IT_ALIQUOTA, [ID_UF,] BASE, VALOR.
conferencia::Consulta MontaConsultaRetencao(const FiltroRetencao& f);
std::vector<db::Row> Retencoes(db::Connection& c, const FiltroRetencao& f);

// The keys checked in a selection dialog, kept for the rest of the run
// while the working company stays the same: another company has other
// persons under the same ids.
class SelecaoGuardada {
public:
    // The keys kept for the company; none (and forgotten) for another.
    QStringList chaves(int empresa);
    void guarda(int empresa, const QStringList& chaves);

private:
    int empresa_ = -1;
    QStringList chaves_;
};
// The run's kept selections: persons of services provided, persons of
// services taken, states.
SelecaoGuardada& PessoasRetencao(bool tomados);
SelecaoGuardada& EstadosRetencao();

}  // namespace fiscal::books
