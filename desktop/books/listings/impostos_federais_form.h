#pragma once
// The federal tax listings' forms: the quarterly statement of IRPJ, CSLL,
// PIS and COFINS ("Listagem de Impostos Federais") and the withholding
// check listings of services provided and taken ("Conferência das
// Retenções de Impostos Federais" and "... Tomados"), through their
// templates or, for the withholdings, in text mode.

#include "books/listings/impostos_federais.h"
#include "books/registro_form.h"
#include "dialogs/sel_many.h"
#include "report/sys_report.h"

#include <QHash>
#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace fiscal::books {

// The statement's template variables, besides the procedure's columns:
// ppVariable1 to 4 and 25 are the quarter's sales, services revenue, other
// revenues, financial revenue and fixed-asset revenue, ppVariable29 their
// sum; ppVariable14 to 16 the three months' profit, ppVariable13 their sum.
class TRpt_ListImpostoFed : public core::TsysFormReport {
    Q_OBJECT
public:
    TRpt_ListImpostoFed(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_ListImpostoFed() override;
    void PrepareReport() override;

    int ano() const;
    int trimestre() const;
    RegimeFederal regime() const;
    // The Lucro Real purchase figures of the last print (zero for the
    // other regimes).
    void CalculaCompras();
    const ComprasLucroReal& figuras() const { return figuras_; }
    // The labels ppHeaderBand2BeforeGenerate wrote, by name.
    const QHash<QString, QString>& rotulos() const { return rotulos_; }
    // The template variable's value (ppVariable1 ... ppVariable29).
    Currency variavel(int n) const { return variaveis_.value(n); }

    QGroupBox* GroupPeriodo = nullptr;
    QComboBox* cboAno = nullptr;
    QComboBox* cboTrimestre = nullptr;
    QGroupBox* GroupImposto = nullptr;
    QButtonGroup* GroupImpostoItens = nullptr;
    report::Report& ppReport1() { return report_; }
    const report::DataSet& impostos() const { return plImpostos; }

private:
    void ppHeaderBand2BeforeGenerate();
    void calculaVariaveis();

    core::TsysDataModules_Fiscal& fiscal_;
    report::Report report_;
    report::DataSet def_plEmpresa, plImpostos;
    db::Row linha_;
    ComprasLucroReal figuras_;
    QHash<QString, QString> rotulos_;
    QHash<int, Currency> variaveis_;
};

class TRpt_RegistroConfImposto : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_RegistroConfImposto(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                             QWidget* parent = nullptr);
    ~TRpt_RegistroConfImposto() override;

    void PrepareReport() override;
    // The text layout of 66 lines by 80 columns, instead of "Sintético"
    // and "Analítico".
    void PrintTextMode() override;

    void btnRepresentanteClick();
    void BtnUFClick();
    // How a selection dialog is shown: modally unless a test puts its own.
    std::function<void(core::SelManyDialog&)> mostraSelecao;
    core::SelManyDialog* selecaoPessoas() const { return pessoas_.get(); }
    core::SelManyDialog* selecaoEstados() const { return estados_.get(); }
    FiltroRetencao filtro();
    bool tomados() const { return tomados_; }
    const std::vector<db::Row>& linhas() const { return linhas_; }

    QGroupBox* GroupPeriodo = nullptr;
    QDateEdit* per_Inicial = nullptr;
    QDateEdit* per_Final = nullptr;
    QPushButton* btnRepresentante = nullptr;
    QPushButton* BtnUF = nullptr;
    QLineEdit* RptName = nullptr;
    const report::DataSet& retencoes() const { return plRetencao; }

protected:
    TRpt_RegistroConfImposto(bool tomados, core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                             QWidget* parent);

private:
    QString modeloPadrao() const;

    bool tomados_;
    std::unique_ptr<core::SelManyDialog> pessoas_, estados_;
    int empresaPessoas_ = 0;  // the company the persons' dialog lists
    report::DataSet plRetencao;
    std::vector<db::Row> linhas_;
};

class TRpt_RegistroConfImpostoTomado : public TRpt_RegistroConfImposto {
    Q_OBJECT
public:
    TRpt_RegistroConfImpostoTomado(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                   QWidget* parent = nullptr)
        : TRpt_RegistroConfImposto(true, settings, fiscal, parent)
    {
    }
};

}  // namespace fiscal::books
