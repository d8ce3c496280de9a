#pragma once
// The Simples Nacional check sheet's form ("Conferência Simples Nacional")
// and the fixed-asset ICMS credits' form ("Listagem de Créditos de ICMS "):
// each binds the rows of super_simples.h or imobilizado.h to its template.

#include "books/listings/imobilizado.h"
#include "books/listings/super_simples.h"
#include "books/registro_form.h"

namespace fiscal::books {

// One month of the working year; its month is also the final month.
class TRpt_SuperSimples : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_SuperSimples(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    void PrepareReport() override;

    const report::DataSet& apuracao() const { return TableApuracao; }

private:
    report::DataSet TableApuracao;
};

// A range of months of the working year: the credited instalments of the
// fixed-asset entries and the statement of credit reversals.
class TRpt_ParcelaImobilizado : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_ParcelaImobilizado(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                            QWidget* parent = nullptr);
    void PrepareReport() override;

    const report::DataSet& parcelas() const { return plParcela; }
    const std::vector<MesImobilizado>& meses() const { return meses_; }
    const std::vector<LinhaImobilizado>& linhas() const { return linhas_; }

private:
    report::DataSet plParcela, plMeses;
    std::vector<LinhaImobilizado> linhas_;
    std::vector<MesImobilizado> meses_;
    // The values the bands show, set by their handlers from the figures above.
    LinhaImobilizado linha_;
    QString saldoMes_;
};

}  // namespace fiscal::books
