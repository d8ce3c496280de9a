/*
 * Connects the controls of an assessment book's form to the LivroApuracao object that holds the
 * rules. iniciaApuracao has to run first, since it supplies the rules pointer and the template
 * names that the later steps use. preparaApuracao then copies the chosen month and sub-period into
 * the rules, fills the selection row and opens the queries. The figures left there are read by the
 * template variables of bindFiguras or by the layout function handed to imprimeTexto.
 */
#include "books/rpt_apuracao_form.h"

#include "dialogs/message_boxes.h"
#include "report/report_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>

namespace fiscal::books {

LivroApuracaoForm::LivroApuracaoForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                     QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    def_labDescComentario->setText(
        QStringLiteral("Selecione abaixo o mês e período para o livro e clique em 'visualizar' ou 'imprimir'."));
    chkModoTexto->setVisible(true);
    def_GroupBoxMes->setTitle(QStringLiteral("Mês/Período"));
    cbo_Periodo = new QComboBox(def_GroupBoxMes);
    cbo_Periodo->setObjectName(QStringLiteral("cbo_Periodo"));
    cbo_Periodo->setEnabled(false);
    def_GroupBoxMes->layout()->addWidget(cbo_Periodo);
    def_GroupBoxMesFinal->setVisible(false);
}

void LivroApuracaoForm::iniciaApuracao(LivroApuracao& apuracao, Livro livro)
{
    // Kept as a bare pointer and not deleted here, so the rules object has to outlive the form's
    // use of it.
    apuracao_ = &apuracao;
    livro_ = std::move(livro);
    ppReport1().setTemplateFile(reportsFolder() + livro_.sintetico);
    connect(rgTipoRelItens, &QButtonGroup::idClicked, this, [this] { rgTpRelatorioClick(); });
    // Without the book's tax the form still opens; it tells why it cannot
    // print, and no month offers sub-periods of a tax it does not have.
    if (!apuracao_->IdImpostoEncontrado()) core::ShowErrorMessage(livro_.erroSemImposto);
    else def_cboMesChange();
    connect(def_cboMes, &QComboBox::currentIndexChanged, this, [this] { def_cboMesChange(); });
}

void LivroApuracaoForm::def_cboMesChange()
{
    // apuracao_ is null until iniciaApuracao runs; that case and a book without its tax both end
    // with an empty, disabled combo.
    if (apuracao_ && apuracao_->IdImpostoEncontrado()) {
        CarregaPeriodos(cbo_Periodo);
        return;
    }
    cbo_Periodo->clear();
    cbo_Periodo->setEnabled(false);
}

void LivroApuracaoForm::rgTpRelatorioClick()
{
    const int tipo = rgTipoRelItens->checkedId();
    if (tipo == 0) ppReport1().setTemplateFile(reportsFolder() + livro_.sintetico);
    else if (tipo == 1) ppReport1().setTemplateFile(reportsFolder() + livro_.analitico);
}

void LivroApuracaoForm::preparaApuracao()
{
    LivroApuracao& a = *apuracao_;
    // The combo counts from 0 and months from 1, so index 0 gives month 1. Month and sub-period
    // are set before MesApurado and PreencheRegistroICMS, which depend on them.
    registro().mes = def_cboMes->currentIndex() + 1;
    a.periodoIndice = cbo_Periodo->count() > 0 ? cbo_Periodo->currentIndex() : -1;
    // A book without its tax would print empty pages and count them.
    if (!a.IdImpostoEncontrado()) throw RegistroError(livro_.erroSemImposto);
    if (!a.MesApurado()) core::ShowWarningMessage(LivroApuracao::AvisoNaoApurado());
    a.PreencheRegistroICMS();
    CarregaNumeracao(livro_.tipoLivro);
    TRpt_RegistroForm::PrepareReport();
    // Comes after PreencheRegistroICMS because the queries run with the parameters copied there
    // from the selection row.
    a.AbreConsultas();
}

void LivroApuracaoForm::bindFiguras()
{
    report::Report& r = ppReport1();
    // The inner lambda keeps its own copy of calc and runs when the template asks for the
    // variable, so it yields the figures present then, not those at binding time.
    const auto dinheiro = [&r](const char* nome, std::function<Currency()> calc) {
        r.setVariable(QString::fromLatin1(nome), [calc](report::LayoutContext&) { return report::moneyValue(calc()); });
    };
    dinheiro("SubT_DebitoCalc", [this] { return apuracao_->SubT_DebitoCalc(); });
    dinheiro("SubT_CreditoCalc", [this] { return apuracao_->SubT_CreditoCalc(); });
    dinheiro("SaldoAnteriorCalc", [this] { return apuracao_->SaldoAnteriorCalc(); });
    dinheiro("TotalCreditoCalc", [this] { return apuracao_->TotalCreditoCalc(); });
    dinheiro("SaldoDevedorCalc", [this] { return apuracao_->SaldoDevedorCalc(); });
    dinheiro("ImpostoRecolherCalc", [this] { return apuracao_->ImpostoRecolherCalc(); });
    dinheiro("SaldoCredorCalc", [this] { return apuracao_->SaldoCredorCalc(); });
    // The chosen sub-period as the combo shows it, for the page heading.
    r.setVariable(QStringLiteral("DescricaoPeriodo"), [this](report::LayoutContext&) {
        return QVariant(cbo_Periodo->count() > 0 ? cbo_Periodo->currentText() : QString());
    });
}

void LivroApuracaoForm::imprimeTexto(int linhas, int colunas, const std::function<int()>& compoe)
{
    SetTamanhoPagina(linhas, colunas);
    def_TextPrint.setLinesPerInch(8);
    PrepareReport();
    // The text run prints the pages but leaves the month's counter alone.
    registro().NumeracaoCarregada = false;
    // The results are dropped; the calls matter for the totals they leave in the rules object. The
    // handlers are not virtual, so the LivroApuracao versions run here even when a book declares
    // its own.
    apuracao_->SubT_DebitoCalc();
    apuracao_->SubT_CreditoCalc();
    apuracao_->SaldoAnteriorCalc();
    def_TextPrint.open();
    registro().UltimaFolha = compoe();
    def_TextPrint.close();
}

}  // namespace fiscal::books
