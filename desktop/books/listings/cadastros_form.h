#pragma once
// The registry listings' forms: the fiscal codes ("Listagem Codigo
// Fiscal"), the companies and branches ("Listagem de Empresas"), the
// persons ("Listagem de Pessoas") and the fiscal details with their entry
// and exit totals ("Detalhamento Fiscal"). Each binds the rows of
// cadastros.h to its template.

#include "books/listings/cadastros.h"
#include "books/registro_form.h"
#include "common/sel_many_emp.h"
#include "dialogs/sel_many.h"

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace fiscal::books {

class TRpt_CodigoFiscal : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_CodigoFiscal(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    void PrepareReport() override;

    QGroupBox* Rcod_fiscal = nullptr;  // "Codigo"
    QButtonGroup* Rcod_fiscalItens = nullptr;
    const report::DataSet& codigos() const { return plCodigoFiscal; }

private:
    report::DataSet plCodigoFiscal;
    std::vector<db::Row> linhas_;
    QString classe_;  // ppLabel5, set by the detail band's handler
};

// The template file of a listing the user may change ("Modelo de
// Listagem"): a line and a button that picks an existing .rtm file.
struct ModeloListagem {
    QGroupBox* grupo = nullptr;
    QLineEdit* RptName = nullptr;
    QToolButton* botao = nullptr;
};

class TRpt_Empresa : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_Empresa(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_Empresa() override;
    void PrepareReport() override;

    void btnEmpresaClick();
    // How the selection dialog is shown: modally unless a test puts its own.
    std::function<void(declarations::TsysDlgSelManyEmp&)> mostraSelecao;
    declarations::TsysDlgSelManyEmp* selecao() const { return selEmpresas_.get(); }
    FiltroEmpresas filtro() const;

    QPushButton* btnEmpresa = nullptr;
    QLineEdit* RptName = nullptr;
    QGroupBox* rgbOrdem = nullptr;
    QButtonGroup* rgbOrdemItens = nullptr;
    QGroupBox* RdSituacao = nullptr;
    QButtonGroup* RdSituacaoItens = nullptr;
    const report::DataSet& empresas() const { return plEmpresas; }

private:
    std::unique_ptr<declarations::TsysDlgSelManyEmp> selEmpresas_;
    report::DataSet plEmpresas;
    std::vector<db::Row> linhas_;
    QString situacao_;  // ppLabel8
};

class TRpt_Representante : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_Representante(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_Representante() override;
    void PrepareReport() override;

    void btnRepresentanteClick();
    std::function<void(core::SelManyDialog&)> mostraSelecao;
    core::SelManyDialog* selecao() const { return selPessoas_.get(); }
    FiltroPessoas filtro() const;
    // ppVarPaginaGetText of a report page.
    QString ppVarPaginaGetText(int pagina) const { return PaginaPessoas(paginaInicial_, pagina); }

    QPushButton* btnRepresentante = nullptr;
    QComboBox* cboOrdem = nullptr;
    QComboBox* cboTipo = nullptr;
    QCheckBox* ckbCheckCompraVenda = nullptr;
    QGroupBox* GbPeriodo = nullptr;
    QDateEdit* per_Inicial = nullptr;
    QDateEdit* per_Final = nullptr;
    QSpinBox* editPagina = nullptr;
    QLineEdit* RptName = nullptr;
    const report::DataSet& pessoas() const { return plRepresentante; }

private:
    std::unique_ptr<core::SelManyDialog> selPessoas_;
    report::DataSet plRepresentante;
    int paginaInicial_ = 1;
};

class TRpt_Detalhe_Fiscal : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_Detalhe_Fiscal(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    void PrepareReport() override;

    // Re-read the entry or exit totals of the detail of the row.
    void EntradaBeforePrint(int linhaDetalhe);
    void SaidaBeforePrint(int linhaDetalhe);
    const report::DataSet& detalhes() const { return plDetalhe; }
    const report::DataSet& entradas() const { return plEntrada; }
    const report::DataSet& saidas() const { return plSaida; }

private:
    void totais(report::DataSet& ds, bool saidas, int linhaDetalhe);

    report::DataSet plDetalhe, plEntrada, plSaida;
    std::vector<db::Row> detalhes_;
};

// The "Modelo de Listagem" box (or another title) in the form's body,
// showing the file at start.
ModeloListagem CriaModeloListagem(QWidget* form, QWidget* body, const QString& titulo, const QString& arquivo);

}  // namespace fiscal::books
