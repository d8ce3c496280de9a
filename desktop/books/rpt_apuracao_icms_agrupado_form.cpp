/*
 * Runs the window of the grouped ICMS book and feeds its report. The constructor moves the
 * sub-period combo into a box of its own, hands the report its data sets and date variables, and
 * then starts the base with the two templates. Each run goes through PrepareReport, which copies
 * the controls into the shared registro and agrupado_, checks the tax, builds the selection row,
 * opens the queries and copies their rows into the data sets. The text layouts read agrupado_
 * through DadosTexto instead of those data sets.
 */
#include "books/rpt_apuracao_icms_agrupado_form.h"

#include "dialogs/message_boxes.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace fiscal::books {

namespace {

// The id has to stay first: the totals take this list from index 1 on, which leaves exactly the
// five sums.
QStringList camposCodigoFiscal()
{
    return {QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("CF_BASE"),   QStringLiteral("CF_IMPOSTO"),
            QStringLiteral("CF_ISENTAS"),       QStringLiteral("CF_OUTRAS"), QStringLiteral("CF_CONTABIL")};
}

}  // namespace

TRpt_RegistroICMSAgrupadoForm::TRpt_RegistroICMSAgrupadoForm(core::TsysControl& settings,
                                                             core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : LivroApuracaoForm(settings, fiscal, parent), agrupado_(registro())
{
    setObjectName(QStringLiteral("TRpt_RegistroICMSAgrupado"));
    setWindowTitle(QStringLiteral("Livro de Registro de ICMS Agrupado"));
    def_labComentario->setText(QStringLiteral("Livro de Registro de ICMS Agrupado"));
    def_GroupBoxMes->setTitle(QStringLiteral("Mês"));
    def_GroupBoxMesFinal->setVisible(true);
    // The sub-period in a box of its own beside the two months.
    GroupBox1 = new QGroupBox(QStringLiteral("Período"), body());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* linha = new QHBoxLayout(GroupBox1);
    // The base's own combo is moved, not duplicated, so cbo_Periodo remains the one control that
    // PrepareReport reads.
    def_GroupBoxMes->layout()->removeWidget(cbo_Periodo);
    cbo_Periodo->setParent(GroupBox1);
    linha->addWidget(cbo_Periodo);
    // If the final-month box is not in this layout, indexOf gives -1 and the new box goes in at 0,
    // the front.
    if (auto* root = qobject_cast<QBoxLayout*>(body()->layout()))
        root->insertWidget(root->indexOf(def_GroupBoxMesFinal) + 1, GroupBox1, 0, Qt::AlignTop);

    report::Report& r = ppReport1();
    // The report gets the addresses of members, so preencheDados can refill the sets on each run
    // without binding them again.
    const std::pair<const char*, report::DataSet*> dados[] = {
        {"plRegistroICMSAgrupado", &plRegistroICMSAgrupado},
        {"plEntradaCodF_1", &plEntradaCodF_1},
        {"plEntradaCodF_2", &plEntradaCodF_2},
        {"plEntradaCodF_3", &plEntradaCodF_3},
        {"plSaidaCodF_5", &plSaidaCodF_5},
        {"plSaidaCodF_6", &plSaidaCodF_6},
        {"plSaidaCodF_7", &plSaidaCodF_7},
        {"plEntradaTotal", &plEntradaTotal},
        {"plSaidaTotal", &plSaidaTotal},
        {"plRegistroSaida", &plRegistroSaida}};
    for (const auto& [nome, ds] : dados) r.setDataSet(QString::fromLatin1(nome), ds);
    // The dates are read when the report evaluates the variable, so binding once serves whatever
    // months are chosen later.
    r.setVariable(QStringLiteral("ppVariable1Calc"),
                  [this](report::LayoutContext&) { return QVariant(registro().DataInicial()); });
    r.setVariable(QStringLiteral("ppVariable2Calc"),
                  [this](report::LayoutContext&) { return QVariant(registro().DataFinal()); });
    bindFiguras();  // DescricaoPeriodo for the heading
    iniciaApuracao(agrupado_, {QString(), QStringLiteral("RegICMSP9Agrupado.rtm"),
                               QStringLiteral("RegICMSP9Agrupado2.rtm"), TRpt_RegistroICMSAgrupado::ErroSemImposto()});
}

void TRpt_RegistroICMSAgrupadoForm::PrepareReport()
{
    TRpt_Registro& reg = registro();
    // Combo indexes start at 0 and months at 1: index 2 becomes month 3.
    reg.mes = def_cboMes->currentIndex() + 1;
    reg.mesFinal = def_cboMesFinal->currentIndex() + 1;
    reg.mesFinalVisivel = true;
    agrupado_.periodoIndice = cbo_Periodo->count() > 0 ? cbo_Periodo->currentIndex() : -1;
    // Without the ICMS tax every query would read tax -1: an empty book
    // that looks like a month without movement.
    if (!agrupado_.IdImpostoEncontrado()) throw RegistroError(TRpt_RegistroICMSAgrupado::ErroSemImposto());
    // A warning only informs: the run goes on and the book is made with the months as they are.
    for (const QString& aviso : agrupado_.AvisosMesesNaoApurados()) core::ShowWarningMessage(aviso);
    // The order matters. The selection row takes the months and sub-period set above and supplies
    // the queries' parameters, and the base refuses a reversed range before a query is opened. The
    // data sets come last because they copy the opened queries' rows.
    agrupado_.PreencheRegistroICMSAgrupado();
    TRpt_RegistroForm::PrepareReport();
    agrupado_.AbreConsultas();
    preencheDados();
}

void TRpt_RegistroICMSAgrupadoForm::imprimeTextoAgrupado(LayoutICMS layout)
{
    // The callback gives imprimeTexto the number of pages composed, and this layout stays on a
    // single one.
    imprimeTexto(LinhasTextoICMSAgrupado(layout), ColunasTextoICMSAgrupado(layout), [this, layout] {
        CompoeTextoICMSAgrupado(def_TextPrint, layout, agrupado_.DadosTexto());
        return 1;
    });
}

void TRpt_RegistroICMSAgrupadoForm::PrintTextSynthetic() { imprimeTextoAgrupado(LayoutICMS::Sintetico); }
void TRpt_RegistroICMSAgrupadoForm::PrintTextAnalytic() { imprimeTextoAgrupado(LayoutICMS::Analitico); }

void TRpt_RegistroICMSAgrupadoForm::preencheDados()
{
    // The selection row is a single record, so it is wrapped as a list of one.
    PreencheDataSet(plRegistroICMSAgrupado, LivroApuracao::CamposRegistro(), {agrupado_.memRegistroICMS});
    const std::pair<const char*, report::DataSet*> codigos[] = {
        {"qryEntradaCodF_1", &plEntradaCodF_1}, {"qryEntradaCodF_2", &plEntradaCodF_2},
        {"qryEntradaCodF_3", &plEntradaCodF_3}, {"qrySaidaCodF_5", &plSaidaCodF_5},
        {"qrySaidaCodF_6", &plSaidaCodF_6},     {"qrySaidaCodF_7", &plSaidaCodF_7}};
    for (const auto& [nome, ds] : codigos)
        PreencheDataSet(*ds, camposCodigoFiscal(), agrupado_.consulta(QString::fromLatin1(nome)).linhas);
    // Both totals carry the same five sums: the exits' totals show on the
    // template as the entries' do.
    PreencheDataSet(plEntradaTotal, camposCodigoFiscal().mid(1), agrupado_.consulta(QStringLiteral("qryEntradaTotal")).linhas);
    PreencheDataSet(plSaidaTotal, camposCodigoFiscal().mid(1), agrupado_.consulta(QStringLiteral("qrySaidaTotal")).linhas);
    // This set gets its column but no rows; no query feeds it.
    PreencheDataSet(plRegistroSaida, {QStringLiteral("GROUP")}, {});
}

}  // namespace fiscal::books
