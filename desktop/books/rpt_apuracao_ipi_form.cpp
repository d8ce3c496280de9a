/*
 * Feeds the IPI book to the report templates and to the text printer. The constructor registers
 * the data sets and the title handler under the names the report knows them by, then hands the
 * book, the template names and the error text to the base form. PrepareReport lets the base
 * prepare and then copies the book's rows into those data sets. The text route bypasses the data
 * sets and composes straight from DadosTexto.
 */
#include "books/rpt_apuracao_ipi_form.h"

#include <QComboBox>

#include <QLabel>

namespace fiscal::books {

namespace {

// ID_CODIGO_FISCAL has to stay first: the totals have no code column, and preencheDados drops it
// from this list with mid(1).
QStringList camposCodigoFiscal()
{
    return {QStringLiteral("ID_CODIGO_FISCAL"), QStringLiteral("CF_BASE"),   QStringLiteral("CF_IMPOSTO"),
            QStringLiteral("CF_ISENTAS"),       QStringLiteral("CF_OUTRAS"), QStringLiteral("CF_CONTABIL")};
}

}  // namespace

TRpt_RegistroIPIForm::TRpt_RegistroIPIForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                           QWidget* parent)
    : LivroApuracaoForm(settings, fiscal, parent), ipi_(registro())
{
    setObjectName(QStringLiteral("TRpt_RegistroIPI"));
    setWindowTitle(QStringLiteral("Registro de IPI"));
    def_labComentario->setText(QStringLiteral("Livro de Apuração do IPI"));

    report::Report& r = ppReport1();
    const std::pair<const char*, report::DataSet*> dados[] = {
        {"plRegistroICMS", &plRegistroICMS},     {"plEntradaCodF_1", &plEntradaCodF_1},
        {"plEntradaCodF_2", &plEntradaCodF_2},   {"plEntradaCodF_3", &plEntradaCodF_3},
        {"plSaidaCodF_5", &plSaidaCodF_5},       {"plSaidaCodF_6", &plSaidaCodF_6},
        {"plSaidaCodF_7", &plSaidaCodF_7},       {"plEntradaTotal", &plEntradaTotal},
        {"plSaidaTotal", &plSaidaTotal},         {"plOutros_Deb_Cre", &plOutros_Deb_Cre},
        {"plRegistroSaida", &plRegistroSaida},   {"plResumoApuracao", &plResumoApuracao}};
    // The report receives the addresses of members, so preencheDados can refill them later without
    // registering them again.
    for (const auto& [nome, ds] : dados) r.setDataSet(QString::fromLatin1(nome), ds);
    bindFiguras();
    // The handler reads the combo when the report asks for the title, so the text follows the
    // sub-period shown at that moment.
    r.setVariable(QStringLiteral("VarRegTituloCalc"), [this](report::LayoutContext&) { return QVariant(VarRegTituloCalc()); });
    iniciaApuracao(ipi_, {QStringLiteral("05"), QStringLiteral("RegIPIP9.rtm"), QStringLiteral("RegIPIP92.rtm"),
                          TRpt_RegistroIPI::ErroSemImposto()});
}

QString TRpt_RegistroIPIForm::VarRegTituloCalc() const
{
    return TRpt_RegistroIPI::VarRegTituloCalc(cbo_Periodo->currentText());
}

void TRpt_RegistroIPIForm::PrepareReport()
{
    // The base step goes first because preencheDados copies whatever rows the book holds when it
    // is called.
    preparaApuracao();
    preencheDados();
}

void TRpt_RegistroIPIForm::imprimeTextoIPI(LayoutIPI layout)
{
    // DadosTexto is taken when the base runs the callback. The temporary struct lives until
    // CompoeTextoIPI returns, which is needed because Texto only keeps a reference to it.
    imprimeTexto(LinhasTextoIPI(layout), ColunasTextoIPI(layout),
                 [this, layout] { return CompoeTextoIPI(def_TextPrint, layout, ipi_.DadosTexto()); });
}

void TRpt_RegistroIPIForm::PrintTextSynthetic() { imprimeTextoIPI(LayoutIPI::Sintetico); }
void TRpt_RegistroIPIForm::PrintTextAnalytic() { imprimeTextoIPI(LayoutIPI::Analitico); }

void TRpt_RegistroIPIForm::preencheDados()
{
    PreencheDataSet(plRegistroICMS, TRpt_RegistroIPI::camposRegistroICMS(), {ipi_.memRegistroICMS});
    const std::pair<const char*, report::DataSet*> codigos[] = {
        {"qryEntradaCodF_1", &plEntradaCodF_1}, {"qryEntradaCodF_2", &plEntradaCodF_2},
        {"qryEntradaCodF_3", &plEntradaCodF_3}, {"qrySaidaCodF_5", &plSaidaCodF_5},
        {"qrySaidaCodF_6", &plSaidaCodF_6},     {"qrySaidaCodF_7", &plSaidaCodF_7}};
    for (const auto& [nome, ds] : codigos)
        PreencheDataSet(*ds, camposCodigoFiscal(), ipi_.consulta(QString::fromLatin1(nome)).linhas);
    PreencheDataSet(plEntradaTotal, camposCodigoFiscal().mid(1), ipi_.consulta(QStringLiteral("qryEntradaTotal")).linhas);
    PreencheDataSet(plSaidaTotal, camposCodigoFiscal().mid(1), ipi_.consulta(QStringLiteral("qrySaidaTotal")).linhas);
    PreencheDataSet(plOutros_Deb_Cre, CamposOutrosDebCre(), ipi_.consulta(QStringLiteral("qryOutros_Deb_Cre")).linhas);
    // These two sets carry no data from the book: each gets a single GROUP column and no rows.
    PreencheDataSet(plRegistroSaida, {QStringLiteral("GROUP")}, {});
    PreencheDataSet(plResumoApuracao, {QStringLiteral("GROUP")}, {});
}

}  // namespace fiscal::books
