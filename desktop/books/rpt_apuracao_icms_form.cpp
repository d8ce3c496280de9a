/*
 * Joins the ICMS assessment window to icms_, which works out the figures. The constructor adds the
 * observation box, binds data sets, variables and band handlers once, and then starts the base.
 * Each run of PrepareReport copies the observation and the sub-period's text, prepares the
 * assessment and refills the data sets, while the report's variables call back into icms_ as they
 * are evaluated. The text printer does not use the data sets: it runs the calculations itself and
 * composes from a snapshot of icms_.
 */
#include "books/rpt_apuracao_icms_form.h"

#include "dialogs/message_boxes.h"
#include "report/report_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace fiscal::books {

namespace {

const QString kSintetico = QStringLiteral("RegICMSP9.rtm");
const QString kAnalitico = QStringLiteral("RegICMSP92.rtm");

// CF_CONTABIL_CALC comes on top of the bare CF_CONTABIL; it is the accounting value that the text
// layouts print too. The id stays first because camposTotal cuts it off by position.
QStringList camposCodigoFiscal()
{
    return {QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("CF_BASE"),     QStringLiteral("CF_IMPOSTO"),
            QStringLiteral("CF_ISENTAS"),       QStringLiteral("CF_OUTRAS"),   QStringLiteral("CF_CONTABIL"),
            QStringLiteral("CF_CONTABIL_CALC")};
}

// A total belongs to no single CFOP, so the id is dropped and the six value columns remain.
QStringList camposTotal()
{
    return camposCodigoFiscal().mid(1);
}

// The columns are those of the first row, so the rows are taken to share one set of names. A query
// without rows gives an empty list, and its data set is then filled with neither columns nor rows.
QStringList camposDe(const ConsultaICMS& q)
{
    return q.linhas.empty() ? QStringList() : q.linhas.front().names();
}

}  // namespace

TRpt_RegistroICMSForm::TRpt_RegistroICMSForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                             QWidget* parent)
    : LivroApuracaoForm(settings, fiscal, parent), icms_(registro())
{
    setObjectName(QStringLiteral("TRpt_RegistroICMS"));
    setWindowTitle(QStringLiteral("Registro de ICMS"));
    def_labComentario->setText(QStringLiteral("Livro de Apuração do ICMS Modelo P9"));
    auto* observacao = new QWidget(body());
    auto* coluna = new QVBoxLayout(observacao);
    coluna->setContentsMargins(0, 0, 0, 0);
    Label1 = new QLabel(QStringLiteral("Observação para o Livro"), observacao);
    menObservacao = new QPlainTextEdit(observacao);
    menObservacao->setObjectName(QStringLiteral("menObservacao"));
    coluna->addWidget(Label1);
    coluna->addWidget(menObservacao);
    // The observation goes in before the layout's last item: with four items it lands at index 3.
    // For an empty layout the index is -1, which Qt takes as an append.
    if (auto* root = qobject_cast<QBoxLayout*>(body()->layout())) root->insertWidget(root->count() - 1, observacao);

    bindICMS();
    iniciaApuracao(icms_, {QStringLiteral("03"), kSintetico, kAnalitico, TRpt_RegistroICMS::ErroSemImposto()});
}

void TRpt_RegistroICMSForm::bindICMS()
{
    report::Report& r = ppReport1();
    const std::pair<const char*, report::DataSet*> dados[] = {
        {"plRegistroICMS", &plRegistroICMS},   {"plEntradaCodF_1", &plEntradaCodF_1},
        {"plEntradaCodF_2", &plEntradaCodF_2}, {"plEntradaCodF_3", &plEntradaCodF_3},
        {"plSaidaCodF_5", &plSaidaCodF_5},     {"plSaidaCodF_6", &plSaidaCodF_6},
        {"plSaidaCodF_7", &plSaidaCodF_7},     {"plEntradaTotal", &plEntradaTotal},
        {"plSaidaTotal", &plSaidaTotal},       {"plOutros_Deb_Cre", &plOutros_Deb_Cre},
        {"plOutra_Receita", &plOutra_Receita}, {"plValor_Imposto", &plValor_Imposto},
        {"plRegistroSaida", &plRegistroSaida}, {"plResumoApuracao", &plResumoApuracao}};
    for (const auto& [nome, ds] : dados) r.setDataSet(QString::fromLatin1(nome), ds);

    using Calc = Currency (TRpt_RegistroICMS::*)();
    // The generic parameter lets one helper take both const and non-const member pointers, which
    // are different types. The stored callback captures this and calc by value because it outlives
    // bindICMS, and it calculates when the report asks, not when it is bound.
    const auto dinheiro = [&r, this](const char* nome, auto calc) {
        r.setVariable(QString::fromLatin1(nome),
                      [this, calc](report::LayoutContext&) { return report::moneyValue((icms_.*calc)()); });
    };
    // These five are not const, so evaluating them may change icms_; the text path has to call
    // some of them itself before it takes its snapshot.
    dinheiro("SubT_DebitoCalc", static_cast<Calc>(&TRpt_RegistroICMS::SubT_DebitoCalc));
    dinheiro("SubT_CreditoCalc", static_cast<Calc>(&TRpt_RegistroICMS::SubT_CreditoCalc));
    dinheiro("SaldoAnteriorCalc", static_cast<Calc>(&TRpt_RegistroICMS::SaldoAnteriorCalc));
    dinheiro("SaldoCredorCalc", static_cast<Calc>(&TRpt_RegistroICMS::SaldoCredorCalc));
    dinheiro("DeducaoICMSCalc", static_cast<Calc>(&TRpt_RegistroICMS::DeducaoICMSCalc));
    using CalcConst = Currency (TRpt_RegistroICMS::*)() const;
    // The const calculations need a pointer type of their own; a cast to Calc would not compile
    // for them.
    dinheiro("TotalCreditoCalc", static_cast<CalcConst>(&TRpt_RegistroICMS::TotalCreditoCalc));
    dinheiro("SaldoDevedorCalc", static_cast<CalcConst>(&TRpt_RegistroICMS::SaldoDevedorCalc));
    dinheiro("ImpostoRecolherCalc", static_cast<CalcConst>(&TRpt_RegistroICMS::ImpostoRecolherCalc));
    dinheiro("SaldoTotalCalc", static_cast<CalcConst>(&TRpt_RegistroICMS::SaldoTotalCalc));
    dinheiro("ReceitaSemServicoCalc", static_cast<CalcConst>(&TRpt_RegistroICMS::ReceitaSemServicoCalc));

    // The book page of the header and of the title.
    for (const char* nome : {"ppVariable1", "ppVariable3"})
        r.setVariable(QString::fromLatin1(nome),
                      [this](report::LayoutContext& c) { return QVariant(icms_.FolhaLivro(c.page)); });
    // Reads the member at evaluation, so it shows the text that the latest PrepareReport stored.
    r.setVariable(QStringLiteral("DescricaoPeriodo"), [this](report::LayoutContext&) { return QVariant(descricaoPeriodo_); });
    r.setVariable(QStringLiteral("ppLivroObservacao"),
                  [this](report::LayoutContext&) { return QVariant(icms_.observacao); });
    // The handlers pass the page on and drop the returned folio; the printed number comes from
    // ppVariable1 and ppVariable3.
    for (const char* nome : {"ppHeaderBand2BeforePrint", "ppTitleBand2BeforePrint"})
        r.setBandEvent(QString::fromLatin1(nome), [this](report::LayoutContext& c) { icms_.FolhaLivro(c.page); });
    // These handlers change nothing when their elements print; the observation's text comes from
    // the ppLivroObservacao variable.
    for (const char* nome : {"ppLivroObservacaoPrint", "ppLabel117Print", "ppLabel112Print"})
        r.setBandEvent(QString::fromLatin1(nome), [](report::LayoutContext&) {});
}

void TRpt_RegistroICMSForm::PrepareReport()
{
    // The observation and the sub-period's text are copied here, so an edit made in the window
    // afterwards reaches the book only with the next PrepareReport.
    icms_.observacao = menObservacao->toPlainText();
    descricaoPeriodo_ = cbo_Periodo->count() > 0 ? cbo_Periodo->currentText() : QString();
    // The data sets copy the queries' rows, so they are filled only once the base has prepared the
    // assessment; the other way round they would show the previous run.
    preparaApuracao();
    preencheDados();
}

void TRpt_RegistroICMSForm::imprimeTextoICMS(LayoutICMS layout)
{
    imprimeTexto(LinhasTextoICMS(layout), ColunasTextoICMS(layout), [this, layout] {
        // The results are dropped: the calls are made for what they leave in icms_. DadosTexto is
        // const and copies figuras as it stands, so on this path, where no report variable
        // triggers the calculations, they have to run first.
        icms_.SubT_DebitoCalc();
        icms_.DeducaoICMSCalc();
        icms_.SaldoCredorCalc();
        // The returned page count includes the extra pages that a long analytic tax list may add.
        return CompoeTextoICMS(def_TextPrint, layout, icms_.DadosTexto());
    });
}

void TRpt_RegistroICMSForm::PrintTextSynthetic() { imprimeTextoICMS(LayoutICMS::Sintetico); }
void TRpt_RegistroICMSForm::PrintTextAnalytic() { imprimeTextoICMS(LayoutICMS::Analitico); }

void TRpt_RegistroICMSForm::preencheDados()
{
    PreencheDataSet(plRegistroICMS, TRpt_RegistroICMS::camposRegistroICMS(), {icms_.memRegistroICMS});
    const std::pair<const char*, report::DataSet*> codigos[] = {
        {"qryEntradaCodF_1", &plEntradaCodF_1}, {"qryEntradaCodF_2", &plEntradaCodF_2},
        {"qryEntradaCodF_3", &plEntradaCodF_3}, {"qrySaidaCodF_5", &plSaidaCodF_5},
        {"qrySaidaCodF_6", &plSaidaCodF_6},     {"qrySaidaCodF_7", &plSaidaCodF_7}};
    // Each query is paired with its data set by name, so a new CFOP group needs an entry here and
    // one in bindICMS.
    for (const auto& [nome, ds] : codigos)
        PreencheDataSet(*ds, camposCodigoFiscal(), icms_.consulta(QString::fromLatin1(nome)).linhas);
    PreencheDataSet(plEntradaTotal, camposTotal(), icms_.consulta(QStringLiteral("qryEntradaTotal")).linhas);
    PreencheDataSet(plSaidaTotal, camposTotal(), icms_.consulta(QStringLiteral("qrySaidaTotal")).linhas);
    // This query and the next have no fixed column list here; camposDe takes the names from the
    // rows themselves.
    const ConsultaICMS& outros = icms_.consulta(QStringLiteral("qryOutros_Deb_Cre"));
    PreencheDataSet(plOutros_Deb_Cre, camposDe(outros), outros.linhas);
    const ConsultaICMS& receita = icms_.consulta(QStringLiteral("qryOutra_Receita"));
    PreencheDataSet(plOutra_Receita, camposDe(receita), receita.linhas);
    PreencheDataSet(plValor_Imposto,
                    {QStringLiteral("ID_IMPOSTO"), QStringLiteral("DESC_PERIODO"), QStringLiteral("IM_DESCRICAO"),
                     QStringLiteral("IM_TITULO"), QStringLiteral("AP_VALOR"), QStringLiteral("AP_SALDO"),
                     QStringLiteral("IM_TIPO"), QStringLiteral("TIPO_PERIODO"), QStringLiteral("PERIODO")},
                    icms_.consulta(QStringLiteral("qryValor_Imposto")).linhas);
    // Both sets get a column and no rows; no query feeds them.
    PreencheDataSet(plRegistroSaida, {QStringLiteral("GROUP")}, {});
    PreencheDataSet(plResumoApuracao, {QStringLiteral("GROUP")}, {});
}

}  // namespace fiscal::books
