/*
 * Connects the substitution book to the report templates and the text printer. The constructor
 * names the data sets to the report and hands the book to the base form; PrepareReport then lets
 * the base prepare the book and copies its rows into those data sets. Text printing bypasses the
 * data sets and reads the book through DadosTexto.
 */
#include "books/rpt_apuracao_subst_form.h"

#include <QLabel>

namespace fiscal::books {

namespace {

// The state comes first so that the total data sets, which have no state, can drop it with mid(1).
QStringList camposEstado()
{
    return {QStringLiteral("ID_UF"),      QStringLiteral("AP_BASE"),   QStringLiteral("AP_IMPOSTO"),
            QStringLiteral("AP_ISENTAS"), QStringLiteral("AP_OUTRAS"), QStringLiteral("AP_VALOR_CONTABIL")};
}

}  // namespace

TRpt_RegistroSUBSTForm::TRpt_RegistroSUBSTForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                               QWidget* parent)
    : LivroApuracaoForm(settings, fiscal, parent), subst_(registro())
{
    setObjectName(QStringLiteral("TRpt_RegistroSUBST"));
    setWindowTitle(QStringLiteral("Registro de ICMS SUBSTITUIDO"));
    def_labComentario->setText(QStringLiteral("Livro de Apuração do ICMS SUBSTITUIDO Modelo P9"));

    report::Report& r = ppReport1();
    const std::pair<const char*, report::DataSet*> dados[] = {
        {"plRegistroICMS", &plRegistroICMS}, {"plEntrada", &plEntrada},
        {"plEntradaTotal", &plEntradaTotal}, {"plSaida", &plSaida},
        {"plSaidaTotal", &plSaidaTotal},     {"plOutros_Deb_Cre", &plOutros_Deb_Cre},
        {"plResumoApuracao", &plResumoApuracao}};
    // The report is given the addresses of this form's own members; PrepareReport later refills
    // the same objects.
    for (const auto& [nome, ds] : dados) r.setDataSet(QString::fromLatin1(nome), ds);
    bindFiguras();
    iniciaApuracao(subst_, {QStringLiteral("04"), QStringLiteral("RegSUBSTP9.rtm"), QStringLiteral("RegSUBSTP92.rtm"),
                            TRpt_RegistroSUBST::ErroSemImposto()});
}

void TRpt_RegistroSUBSTForm::PrepareReport()
{
    // The base step goes first: preencheDados only copies what the book already holds.
    preparaApuracao();
    preencheDados();
}

void TRpt_RegistroSUBSTForm::imprimeTextoSUBST(LayoutSUBST layout)
{
    imprimeTexto(LinhasTextoSUBST(layout), ColunasTextoSUBST(layout),
                 [this, layout] { return CompoeTextoSUBST(def_TextPrint, layout, subst_.DadosTexto()); });
}

void TRpt_RegistroSUBSTForm::PrintTextSynthetic() { imprimeTextoSUBST(LayoutSUBST::Sintetico); }
void TRpt_RegistroSUBSTForm::PrintTextAnalytic() { imprimeTextoSUBST(LayoutSUBST::Analitico); }

void TRpt_RegistroSUBSTForm::preencheDados()
{
    PreencheDataSet(plRegistroICMS, TRpt_RegistroSUBST::camposRegistroICMS(), {subst_.memRegistroICMS});
    // The spelled-out reference return avoids the copy of the row vector that plain auto would
    // make.
    const auto linhas = [this](const char* q) -> const std::vector<db::Row>& {
        return subst_.consulta(QString::fromLatin1(q)).linhas;
    };
    PreencheDataSet(plEntrada, camposEstado(), linhas("qryEntrada"));
    PreencheDataSet(plEntradaTotal, camposEstado().mid(1), linhas("qryEntradaTotal"));
    PreencheDataSet(plSaida, camposEstado(), linhas("qrySaida"));
    PreencheDataSet(plSaidaTotal, camposEstado().mid(1), linhas("qrySaidaTotal"));
    PreencheDataSet(plOutros_Deb_Cre, CamposOutrosDebCre(), linhas("qryOutros_Deb_Cre"));
    // One field and no rows: the data set the report knows as plResumoApuracao carries no data of
    // its own.
    PreencheDataSet(plResumoApuracao, {QStringLiteral("GROUP")}, {});
}

}  // namespace fiscal::books
