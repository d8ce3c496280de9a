#pragma once
// "Guias e Formulários Oficiais": the payment documents DAE, DARF,
// DARF - SIMPLES and DAM of the assessed taxes, for the working branch or
// for the branches picked in the selection. The rules live in GuiaBuilder
// and GuiaFontes; this form binds its controls to them.

#include "assessment/guias/guia_dados.h"
#include "assessment/guias/guia_fontes.h"
#include "common/sel_many_emp.h"
#include "report/sys_report.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QTabWidget;

namespace fiscal::core {
class SelManyDialog;
class TsysDataModules_Fiscal;
}  // namespace fiscal::core

namespace fiscal::assessment {

class TRpt_Guia : public core::TsysFormReport {
    Q_OBJECT
public:
    TRpt_Guia(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_Guia() override;

    void PrepareReport() override;
    virtual void AntesMontarGuia() {}
    void MontaGuia();
    void NomeTemplate();
    void ValidaID_receita();
    void CarregaPeriodos();

    // Chooses a tax of the list by id (0: none).
    void escolheImposto(int idImposto);
    // The parameters as the controls hold them.
    GuiaParametros parametros() const;
    // The branches of the run, walked over the company selection
    // ("Nenhuma Empresa Selecionada !" when it was opened and nothing is
    // ticked); the working branch alone when it was never opened.
    std::vector<EmpresaFilial> empresas() const;
    // The company selection of "Empresa(s) selecionada(s)...", created and
    // filled on first use and kept, with its ticks, while the form lives.
    declarations::TsysDlgSelManyEmp& selecaoEmpresas();
    void setRepresentantes(std::vector<int> r) { representantes_ = std::move(r); }

    // The template the document prints from: the box shows its file name,
    // the whole path stays here (and in the box's tip).
    const QString& arquivoGuia() const { return arquivoGuia_; }
    void defineArquivoGuia(const QString& caminho);

    GuiaFontes& fontes() { return fontes_; }
    report::Report& relatorio() { return report_; }

    int IdImposto = 0;
    QString TipoImposto;
    QString TipoPeriodo;
    int NumeroParcelas = 1;

    QComboBox* def_cboMes = nullptr;
    QComboBox* cbo_Periodo = nullptr;
    QRadioButton* rbMensal = nullptr;
    QRadioButton* rbNota = nullptr;
    QLineEdit* per_Inicial = nullptr;
    QLineEdit* per_Final = nullptr;
    QPushButton* btnEmp = nullptr;
    QPushButton* btnRep = nullptr;
    QComboBox* comboReceita = nullptr;
    QLineEdit* editReceitaDescricao = nullptr;
    QComboBox* wwDBLookupComboImposto = nullptr;
    QLineEdit* Dt_Vencimento = nullptr;
    QComboBox* cboTipo = nullptr;
    QLineEdit* FileNameGuia = nullptr;
    QPushButton* btnFileNameGuia = nullptr;
    QLabel* labMinimo = nullptr;
    QLineEdit* editMinimo = nullptr;
    QComboBox* editParcela = nullptr;
    QCheckBox* ckbContinuo = nullptr;
    QCheckBox* ckbZero = nullptr;
    QCheckBox* ckbValor = nullptr;
    QCheckBox* ckbSimbahia = nullptr;
    QTabWidget* paginas = nullptr;
    std::array<QLineEdit*, 5> editValor{};
    QLineEdit* Data1 = nullptr;
    std::array<QLineEdit*, 4> obs{};

private:
    void agrupamentoMudou();
    void perInicialSaiu();
    void escolheArquivo();
    void escolheEmpresas();
    void escolheRepresentantes();
    int anoExercicio() const;
    int mesSelecionado() const;

    QString arquivoGuia_;
    core::TsysDataModules_Fiscal& fiscal_;
    GuiaBuilder builder_;
    GuiaFontes fontes_;
    report::Report report_;
    std::vector<int> representantes_;
    std::unique_ptr<declarations::TsysDlgSelManyEmp> selEmpresas_;
    std::unique_ptr<core::SelManyDialog> selRepresentantes_;
    std::vector<std::pair<int, QString>> impostos_;  // id, IM_TIPO
};

}  // namespace fiscal::assessment
