/*
 * Connects the accumulated credit book to its printed template and keeps track of how many pages
 * it used. The constructor registers data sets, variables and band handlers once; each
 * PrepareReport then resets the page count, lets the base prepare the book and refills those same
 * data sets. While the report is laid out, the handlers read the figures from livro_ and the
 * numbering band reports its pages. Pages seen on the screen wait in paginasPendentes until
 * AfterPrint writes them.
 */
#include "books/rpt_livro_especial_credito_form.h"

#include "report/report_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace fiscal::books {

namespace {

const QString kTemplate = QStringLiteral("LivroEspCredito.rtm");

QStringList camposCodigoFiscal()
{
    return {QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("CF_BASE"),   QStringLiteral("CF_IMPOSTO"),
            QStringLiteral("CF_ISENTAS"),       QStringLiteral("CF_OUTRAS"), QStringLiteral("CF_CONTABIL")};
}

// With rows, the columns are those the query really returned; with none, the given list still lets
// the template find its fields.
QStringList camposDe(const ConsultaICMS& q, const QStringList& semLinhas)
{
    return q.linhas.empty() ? semLinhas : q.linhas.front().names();
}

}  // namespace

TRpt_LivroEspecialCreditoForm::TRpt_LivroEspecialCreditoForm(core::TsysControl& settings,
                                                             core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : LivroApuracaoForm(settings, fiscal, parent), livro_(registro())
{
    setObjectName(QStringLiteral("TRpt_LivroEspecialCredito"));
    setWindowTitle(QStringLiteral("Livro Especial de Créditos Acumulados"));
    def_labComentario->setText(QStringLiteral("Livro Especial de Créditos Acumulados"));
    // One template, one month: no text mode, no type, no final month.
    chkModoTexto->setChecked(false);
    chkModoTexto->setVisible(false);
    rgTipoRel->setVisible(false);
    def_GroupBoxMes->setFixedWidth(241);

    report::Report& r = ppReport1();
    const std::pair<const char*, report::DataSet*> dados[] = {
        {"plRegistroICMS", &plRegistroICMS},   {"plEntradaCodF_1", &plEntradaCodF_1},
        {"plEntradaCodF_2", &plEntradaCodF_2}, {"plEntradaCodF_3", &plEntradaCodF_3},
        {"plSaidaCodF_5", &plSaidaCodF_5},     {"plSaidaCodF_6", &plSaidaCodF_6},
        {"plSaidaCodF_7", &plSaidaCodF_7},     {"plEntradaTotal", &plEntradaTotal},
        {"plSaidaTotal", &plSaidaTotal},       {"plOutros_Deb_Cre", &plOutros_Deb_Cre},
        {"plOutra_Receita", &plOutra_Receita}, {"plValor_Imposto", &plValor_Imposto},
        {"plRegistroSaida", &plRegistroSaida}, {"plResumoApuracao", &plResumoApuracao}};
    // Registered by address, so preencheDados can refill the same objects on each run without
    // binding them again.
    for (const auto& [nome, ds] : dados) r.setDataSet(QString::fromLatin1(nome), ds);
    bindFiguras();
    // Read while the report is laid out, so the value follows the latest figures and not those at
    // construction.
    r.setVariable(QStringLiteral("ReceitaSemServicoCalc"),
                  [this](report::LayoutContext&) { return report::moneyValue(livro_.ReceitaSemServicoCalc()); });
    // The book page of the header and of the title.
    for (const char* nome : {"ppVariable1", "ppVariable3"})
        r.setVariable(QString::fromLatin1(nome),
                      [this](report::LayoutContext& c) { return QVariant(livro_.FolhaLivro(c.page)); });
    for (const char* nome : {"ppHeaderBand2BeforePrint", "ppTitleBand2BeforePrint"})
        r.setBandEvent(QString::fromLatin1(nome), [this](report::LayoutContext& c) { livro_.FolhaLivro(c.page); });
    r.setBandEvent(QStringLiteral("ppDetailBand12AfterPrint"),
                   [this](report::LayoutContext& c) { ppDetailBand12AfterPrint(c.page); });
    iniciaApuracao(livro_, {QStringLiteral("06"), kTemplate, kTemplate, TRpt_LivroEspecialCredito::ErroSemImposto()});
}

void TRpt_LivroEspecialCreditoForm::PrepareReport()
{
    // Has to come before preencheDados, which copies the query results held by livro_.
    preparaApuracao();
    // Page numbers start again with each run. If the last run ended at page 5 and this were kept,
    // a band printed on page 5 of the new run would count 0 pages.
    PaginaAnterior = 0;
    paginasPendentes.clear();
    preencheDados();
}

void TRpt_LivroEspecialCreditoForm::ppDetailBand12AfterPrint(int paginaRelatorio)
{
    const auto& meses = registro().def_memRegistro;
    // The month comes from the first month row; the selected month stands in when no rows have
    // been built.
    const int mes = meses.empty() ? registro().MesSelecionado() : meses.front().DT_INICIAL.month();
    // Counts the pages since the band last printed: at page 3 and then at page 7 it records 3
    // pages and then 4.
    const PaginasMes p{mes, paginaRelatorio - PaginaAnterior};
    PaginaAnterior = paginaRelatorio;
    // The device decides. On the screen the count only waits; elsewhere it is written at once, and
    // only if CarregaNumeracao has run, since that is what sets the book type GravaNumeracao looks
    // up.
    if (ppReport1().deviceType() == report::deviceTypeName(report::Device::Screen)) paginasPendentes.push_back(p);
    else if (registro().NumeracaoCarregada) registro().GravaNumeracao(p.paginas, p.mes);
}

void TRpt_LivroEspecialCreditoForm::AfterPrint()
{
    if (!registro().NumeracaoCarregada) return;
    // Without the numbering band the whole report counts, as in every book.
    if (paginasPendentes.empty()) {
        TRpt_RegistroForm::AfterPrint();
        return;
    }
    // The list stays filled until the next PrepareReport. Printing the same preview again does not
    // add the pages twice, because GravaNumeracao sets the month's counter instead of adding to
    // it.
    for (const PaginasMes& p : paginasPendentes) registro().GravaNumeracao(p.paginas, p.mes);
}

void TRpt_LivroEspecialCreditoForm::preencheDados()
{
    PreencheDataSet(plRegistroICMS, TRpt_LivroEspecialCredito::camposRegistroICMS(), {livro_.memRegistroICMS});
    const std::pair<const char*, report::DataSet*> codigos[] = {
        {"qryEntradaCodF_1", &plEntradaCodF_1}, {"qryEntradaCodF_2", &plEntradaCodF_2},
        {"qryEntradaCodF_3", &plEntradaCodF_3}, {"qrySaidaCodF_5", &plSaidaCodF_5},
        {"qrySaidaCodF_6", &plSaidaCodF_6},     {"qrySaidaCodF_7", &plSaidaCodF_7}};
    for (const auto& [nome, ds] : codigos)
        PreencheDataSet(*ds, camposCodigoFiscal(), livro_.consulta(QString::fromLatin1(nome)).linhas);
    // mid(1) drops ID_CODIGO_FISCAL, which the two total queries do not select.
    PreencheDataSet(plEntradaTotal, camposCodigoFiscal().mid(1), livro_.consulta(QStringLiteral("qryEntradaTotal")).linhas);
    PreencheDataSet(plSaidaTotal, camposCodigoFiscal().mid(1), livro_.consulta(QStringLiteral("qrySaidaTotal")).linhas);
    const ConsultaICMS& outros = livro_.consulta(QStringLiteral("qryOutros_Deb_Cre"));
    // The fallback list includes the ESP columns, so the template's fields exist even in a month
    // with nothing typed.
    PreencheDataSet(plOutros_Deb_Cre, camposDe(outros, TRpt_LivroEspecialCredito::CamposOutrosDebCreEspecial()),
                    outros.linhas);
    const ConsultaICMS& receita = livro_.consulta(QStringLiteral("qryOutra_Receita"));
    PreencheDataSet(plOutra_Receita,
                    camposDe(receita, {QStringLiteral("ROR_VAL_SERVICO1"), QStringLiteral("ROR_VAL_SERVICO2")}),
                    receita.linhas);
    PreencheDataSet(plValor_Imposto,
                    {QStringLiteral("ID_IMPOSTO"), QStringLiteral("DESC_PERIODO"), QStringLiteral("IM_DESCRICAO"),
                     QStringLiteral("IM_TITULO"), QStringLiteral("AP_VALOR"), QStringLiteral("AP_SALDO"),
                     QStringLiteral("IM_TIPO"), QStringLiteral("TIPO_PERIODO"), QStringLiteral("PERIODO")},
                    livro_.consulta(QStringLiteral("qryValor_Imposto")).linhas);
    // These two have no query behind them: they get a single column and no rows.
    PreencheDataSet(plRegistroSaida, {QStringLiteral("GROUP")}, {});
    PreencheDataSet(plResumoApuracao, {QStringLiteral("GROUP")}, {});
}

}  // namespace fiscal::books
