#pragma once
// "Listagem de Notas Fiscais Faltantes": the gaps in the numbering of the
// working branch's exit or service invoices over a range of months, through
// the template "NotasFaltantes.rtm". The gaps are the listing procedures'
// own; the form only chooses which and binds the rows.

#include "books/registro_form.h"

class QButtonGroup;
class QGroupBox;

namespace fiscal::books {

// The missing numbers (LA_ESPECIE, LA_SERIE, LA_NOTA_FISCAL) between the
// two dates, of the exit invoices or of the service invoices.
std::vector<db::Row> NotasFaltantes(db::Connection& c, int empresa, int filial, const QDate& inicio, const QDate& fim,
                                    bool servico);

class TRpt_NotasFaltantesForm : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_NotasFaltantesForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);

    // The book base's checks and branch data, then the rows of the
    // procedure "Conferir" chooses.
    void PrepareReport() override;
    bool servico() const;

    QGroupBox* RadioGroup1 = nullptr;  // "Conferir": "Saída", "Serviço"
    QButtonGroup* RadioGroup1Itens = nullptr;
    const report::DataSet& notas() const { return plNotaFaltante; }

private:
    report::DataSet plNotaFaltante;
};

}  // namespace fiscal::books
