#pragma once
// The assessment listings' forms: the check listing of the assessment's
// results ("Listagem de Apuração"), the other revenues, the year's results
// by month, the year's ICMS in the P9 book's layout and one tax's
// reversals of a month. Each binds the rows of apuracao_listagens.h to its
// template in the reports folder.

#include "books/listings/apuracao_listagens.h"
#include "books/registro_form.h"

class QComboBox;
class QGroupBox;

namespace fiscal::books {

// "Listagem de Apuração": a range of months of the working year.
class TRpt_Apuracao : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_Apuracao(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    void PrepareReport() override;

    const report::DataSet& apuracao() const { return DBApuracao; }
    const report::DataSet& outrasReceitas() const { return OutrasReceitas; }

private:
    report::DataSet DBApuracao, OutrasReceitas, DBPercentuais;
};

// "Relatório de Outras Receitas": a range of months of the working year.
class TRpt_OutrasReceitas : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_OutrasReceitas(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    void PrepareReport() override;

    const report::DataSet& outrasReceitas() const { return DBPipelineOutrasReceitas; }

private:
    report::DataSet DBPipelineOutrasReceitas;
};

// "Listagem Anual de Apuração de Impostos": a year, under the regime in
// force in December of the working year.
class TRpt_ApuracaoAnual : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_ApuracaoAnual(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    void PrepareReport() override;
    int ano() const;

    QGroupBox* GroupBoxPeriodo = nullptr;  // "Período"
    QComboBox* cboAno = nullptr;           // "Ano"
    const report::DataSet& apuracao() const { return DBApuracao; }
    int regime() const { return regime_; }

private:
    report::DataSet DBApuracao;
    int regime_ = 0;
};

// "Listagem de Apuração do ICMS": the year's ICMS in the P9 book's layout.
class TRpt_MensalApuracao : public core::TsysFormReport {
    Q_OBJECT
public:
    TRpt_MensalApuracao(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_MensalApuracao() override;
    void PrepareReport() override;
    int ano() const;

    QGroupBox* GroupBoxAno = nullptr;  // "Ano"
    QComboBox* cboAno = nullptr;
    report::Report& ppReport1() { return report_; }
    const report::DataSet& mensal() const { return plMensal; }

private:
    core::TsysDataModules_Fiscal& fiscal_;
    report::Report report_;
    report::DataSet plEmpresa, plMensal;
};

// "Relatório de Estornos": one tax's other debits, credits and reversals
// of a month of the working year.
class TRpt_Estorno : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_Estorno(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    void PrepareReport() override;
    // The chosen tax; 0 when none.
    int imposto() const;

    QGroupBox* GroupBoxImposto = nullptr;  // "Imposto"
    QComboBox* cboImposto = nullptr;
    const report::DataSet& estornos() const { return plEstorno; }

private:
    report::DataSet plEstorno;
};

}  // namespace fiscal::books
