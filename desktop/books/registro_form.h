#pragma once
// The form every book derives from: the month lists "Mês" and "Mês final"
// (the second hidden unless a book shows it), the report type "Tipo", the
// template's data sets and variables bound by name, and the split between
// the template and the text layouts. The rules live in TRpt_Registro.

#include "books/rpt_registro.h"
#include "report/report.h"
#include "report/sys_report.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QRadioButton;

namespace fiscal::books {

// Database rows as a data set of the templates, in the columns given (an
// empty result still names its fields); money stays exact.
void PreencheDataSet(report::DataSet& ds, const QStringList& colunas, const std::vector<db::Row>& linhas);

// The "Período" group of a listing: inicial "à" final, two dd/MM/yyyy date
// edits with their calendars, named per_Inicial and per_Final.
QGroupBox* GrupoPeriodo(QWidget* parent, QDateEdit*& inicial, QDateEdit*& final);

class TRpt_RegistroForm : public core::TsysFormReport {
    Q_OBJECT
public:
    TRpt_RegistroForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent = nullptr);
    ~TRpt_RegistroForm() override;

    void PrepareReport() override;
    void AfterPrint() override;
    void PrintTextMode() override;
    virtual void PrintTextSynthetic() {}
    virtual void PrintTextAnalytic() {}

    // Each text layout prints its own headers and footers.
    void def_NewPage() override {}
    void def_BeforeNewPage() override {}

    void SetTamanhoPagina(int linhas, int colunas);
    // Fills the period combo of the report's tax and keeps it.
    void CarregaPeriodos(QComboBox* combo);
    void CarregaNumeracao(const QString& tipoLivro);

    TRpt_Registro& registro() { return registro_; }
    report::Report& ppReport1() { return report_; }

    QGroupBox* def_GroupBoxMes = nullptr;
    QComboBox* def_cboMes = nullptr;
    QGroupBox* def_GroupBoxMesFinal = nullptr;
    QComboBox* def_cboMesFinal = nullptr;
    QGroupBox* rgTipoRel = nullptr;
    QButtonGroup* rgTipoRelItens = nullptr;
    QComboBox* ComboPeriodo = nullptr;

private:
    // The month lists and the type choice as the rules read them.
    void leControles();
    void bindReport();

    TRpt_Registro registro_;
    report::Report report_;
    report::DataSet def_plEmpresa, def_plParamEmpresa, def_plmemRegistro;
};

}  // namespace fiscal::books
