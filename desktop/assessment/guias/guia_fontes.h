#pragma once
// The data sets a payment-document template reads: the document rows
// (memGuia) and, re-read for each row as the report reaches it, the
// assessed amount, the accumulated amount, the sums by sub-period, the
// service figures, the period amount, the tax, the revenue codes and the
// branch with its parameters.

#include "assessment/guias/guia_dados.h"
#include "report/report.h"

#include <functional>

namespace fiscal::assessment {

class GuiaFontes {
public:
    GuiaFontes();

    // Rows of memGuia, one per document.
    void preenche(const std::vector<GuiaLinha>& linhas, const GuiaParametros& p);
    // Re-reads the row's own data.
    void UpdateParams(db::Connection& conn, int row);
    // Binds the data sets, the variables VencimentoCalc, ppVariable1Calc,
    // ExercicioOnCalc and PrincipalCalc, and the band event UpdateParams.
    void vincula(report::Report& report, db::Connection& conn);

    // Today's date as printed (tests fix it).
    std::function<QDate()> hoje = [] { return QDate::currentDate(); };

    const std::vector<GuiaLinha>& linhas() const { return linhas_; }

    report::DataSet memGuia, apuracao, acumulado, somaPeriodo, servico, valorPeriodo, receita, imposto, filial,
        paramFilial;

private:
    std::vector<GuiaLinha> linhas_;
    GuiaParametros params_;
    int atual_ = -1;
};

}  // namespace fiscal::assessment
