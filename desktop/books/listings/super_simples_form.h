#pragma once
// The Simples Nacional check sheet's form ("Conferência Simples Nacional")
// and the fixed-asset ICMS credits' form ("Listagem de Créditos de ICMS "):
// each binds the rows of super_simples.h or imobilizado.h to its template.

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

}  // namespace fiscal::books
