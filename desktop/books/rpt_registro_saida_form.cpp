/*
 * Connects the window of the exits book to its report template and its text printer. For a graphic
 * report, PrepareReport clears the page state, and each move to a month row then reloads mes_ and
 * refills the four data sets from it. The band events read that same mes_ and saida_, so a month
 * has to be loaded before its detail bands print. Text printing leaves the data sets alone:
 * imprimeTexto sizes the page and lets saida_ write straight to def_TextPrint. The grouping box is
 * read at the moment of loading or printing, not when it is clicked.
 */
#include "books/rpt_registro_saida_form.h"

#include "fiscal/dm_fiscal.h"
#include "report/report_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace fiscal::books {

namespace {

// An invalid date becomes a null QVariant, so a missing day reaches the data set as null and not
// as a date-time.
QVariant dia(const QDate& d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }
QVariant valor(Currency c) { return report::moneyValue(c); }

}  // namespace

// saida_ is built from registro(), which belongs to the base form; C++ constructs bases before
// members, so it is ready at this point.
TRpt_RegistroSaida::TRpt_RegistroSaida(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                       QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent), saida_(registro())
{
    setObjectName(QStringLiteral("TRpt_RegistroSaida"));
    setWindowTitle(QStringLiteral("Registro de Saídas"));
    def_labComentario->setText(QStringLiteral("Livro de Registro de Saídas"));
    chkModoTexto->setVisible(true);
    def_GroupBoxMesFinal->setVisible(true);
    ckbAgruparLancamento = new QCheckBox(QStringLiteral("Agrupar Lançamentos"), body());
    ckbAgruparLancamento->setObjectName(QStringLiteral("ckbAgruparLancamento"));
    ckbAgruparLancamento->setChecked(false);
    // Index 3 makes the box the fourth item of the row. If the body has some other kind of layout
    // the cast gives null and the box stays a child of the body that no layout places.
    if (auto* l = qobject_cast<QHBoxLayout*>(body()->layout())) l->insertWidget(3, ckbAgruparLancamento);
    def_TextPrint.setPageSize(66, 80);
    def_TextPrint.setLinesPerInch(8);

    ppReport1().setDataSet(QStringLiteral("plRegSaida"), &plRegSaida);
    ppReport1().setDataSet(QStringLiteral("Codigo"), &Codigo);
    ppReport1().setDataSet(QStringLiteral("TotalUF"), &TotalUF);
    ppReport1().setDataSet(QStringLiteral("plTotal_ValorContabil"), &plTotal_ValorContabil);
    // The data sets hold one month at a time, so they are refilled whenever the report changes its
    // master row.
    ppReport1().setMasterRecordChanged([this](int row) { def_plmemRegistroRecordPositionChange(row); });
    bindEvents();
    // Chooses the template once by hand, so that one is set even if the user never touches the
    // type buttons.
    rgTipoClick();
    // idClicked answers clicks, not setChecked; code that changes the type itself must call
    // rgTipoClick afterwards.
    connect(rgTipoRelItens, &QButtonGroup::idClicked, this, [this] { rgTipoClick(); });
}

TRpt_RegistroSaida::~TRpt_RegistroSaida() = default;

void TRpt_RegistroSaida::bindEvents()
{
    report::Report& r = ppReport1();
    r.setBandEvent(QStringLiteral("bandSummaryAfterPrint"),
                   [this](report::LayoutContext& c) { saida_.bandSummaryAfterPrint(c.page); });
    r.setBandEvent(QStringLiteral("ppDetailBand3BeforePrint"), [this](report::LayoutContext& c) {
        // A detail row outside the month's listing, as in an empty month, is passed over instead
        // of indexing beyond the vector.
        if (c.detailRow >= 0 && c.detailRow < static_cast<int>(mes_.linhas.size()))
            saida_.ppDetailBand3BeforePrint(mes_.linhas[static_cast<size_t>(c.detailRow)].ID_LANCAMENTO);
    });
    // The handler's result decides the footer's visibility for this one print.
    r.setBandEvent(QStringLiteral("bandRodapeBeforePrint"),
                   [this](report::LayoutContext& c) { c.visible = saida_.bandRodapeBeforePrint(); });
    // Each band's visibility is set afresh by its own event: nothing to
    // restore at the page header.
    r.setBandEvent(QStringLiteral("ppHeaderBand1BeforePrint"), [](report::LayoutContext&) {});
}

void TRpt_RegistroSaida::rgTipoClick()
{
    // Id 1 selects the analytic template. Any other value takes the synthetic one, including the
    // -1 that QButtonGroup gives when nothing is checked.
    ppReport1().setTemplateFile(reportsFolder()
                                + (rgTipoRelItens->checkedId() == 1 ? QStringLiteral("RegSaida2.rtm")
                                                                    : QStringLiteral("RegSaida.rtm")));
}

void TRpt_RegistroSaida::PrepareReport()
{
    // These flags and the previous page survive from one run to the next in saida_, so each run
    // must clear them before the first band prints.
    saida_.UltimoDocumentoImpresso = false;
    saida_.SumarioImpresso = false;
    CarregaNumeracao(QStringLiteral("01"));
    // Cleared after CarregaNumeracao, so the value left here is false whatever that call did with
    // it.
    registro().NumeracaoCarregada = false;
    saida_.PaginaAnterior = 0;
    // A negative answer is turned into 0: -1 gives 0, while 7 stays 7.
    saida_.IdImpostoICMS = std::max(registro().fiscal().GetIdImpostoPorTipo(QStringLiteral("02")), 0);
    // The base preparation comes last, when the numbering and the ICMS id are already in place.
    TRpt_RegistroForm::PrepareReport();
}

void TRpt_RegistroSaida::def_plmemRegistroRecordPositionChange(int mesRow)
{
    const std::vector<MesRegistro>& meses = registro().def_memRegistro;
    // A row out of range leaves mes_ and the data sets as the previous month left them.
    if (mesRow < 0 || mesRow >= static_cast<int>(meses.size())) return;
    // Agrupar must be set before CarregaMes, which receives only the month and takes the grouping
    // from saida_.
    saida_.Agrupar = ckbAgruparLancamento->isChecked();
    mes_ = saida_.CarregaMes(meses[static_cast<size_t>(mesRow)]);

    // The names and the values appended below are paired by position; a column added or moved here
    // needs the same change in the append.
    plRegSaida.setColumns({"ID_EMPRESA", "ID_FILIAL", "ID_LANCAMENTO", "LA_NOTA_FISCAL_INICIAL",
                           "LA_NOTA_FISCAL_FINAL", "LA_ESPECIE", "LA_SERIE", "ID_REPRESENTANTE",
                           "ID_REMETENTE_DESTINATARIO", "LA_SAIDA", "LA_VALOR_CONTABIL", "ID_UF",
                           "ID_UF_DESTINATARIO", "ID_CODIGO_FISCAL", "ID_IMPOSTO", "IT_VALOR_BASE", "IT_ALIQUOTA",
                           "IT_VALOR_IMPOSTO", "IT_VALOR_ISENTAS", "IT_VALOR_OUTRAS", "IT_BASE_SUBST",
                           "IT_IMPOSTO_SUBST", "IT_BASE_DIF_ALIQ", "IT_IMPOSTO_DIF_ALIQ", "IT_OBSERVACAO", "IM_TIPO",
                           "IT_ICMS_IPI", "TOT_VALOR_CONTABIL", "TOT_ICMS_BASE", "TOT_ICMS_IMPOSTO",
                           "TOT_ICMS_ISENTAS", "TOT_ICMS_OUTRAS", "TOT_IPI_BASE", "TOT_IPI_IMPOSTO",
                           "TOT_IPI_ISENTAS", "TOT_IPI_OUTRAS", "ID_MUNICIPIO", "ID_MUNICIPIO_DESTINATARIO"});
    for (const LinhaSaida& l : mes_.linhas)
        plRegSaida.append({l.ID_EMPRESA, l.ID_FILIAL, l.ID_LANCAMENTO, l.LA_NOTA_FISCAL_INICIAL,
                           l.LA_NOTA_FISCAL_FINAL, l.LA_ESPECIE, l.LA_SERIE, l.ID_REPRESENTANTE,
                           l.ID_REMETENTE_DESTINATARIO, dia(l.LA_SAIDA), valor(l.LA_VALOR_CONTABIL), l.ID_UF,
                           l.ID_UF_DESTINATARIO, l.ID_CODIGO_FISCAL, l.ID_IMPOSTO, valor(l.IT_VALOR_BASE),
                           valor(l.IT_ALIQUOTA), valor(l.IT_VALOR_IMPOSTO), valor(l.IT_VALOR_ISENTAS),
                           valor(l.IT_VALOR_OUTRAS), valor(l.IT_BASE_SUBST), valor(l.IT_IMPOSTO_SUBST),
                           valor(l.IT_BASE_DIF_ALIQ), valor(l.IT_IMPOSTO_DIF_ALIQ), l.IT_OBSERVACAO, l.IM_TIPO,
                           l.IT_ICMS_IPI, valor(l.TOT_VALOR_CONTABIL), valor(l.TOT_ICMS_BASE),
                           valor(l.TOT_ICMS_IMPOSTO), valor(l.TOT_ICMS_ISENTAS), valor(l.TOT_ICMS_OUTRAS),
                           valor(l.TOT_IPI_BASE), valor(l.TOT_IPI_IMPOSTO), valor(l.TOT_IPI_ISENTAS),
                           valor(l.TOT_IPI_OUTRAS), l.ID_MUNICIPIO, l.ID_MUNICIPIO_DESTINATARIO});
    // The value stands before the key in both the column list and the rows.
    Codigo.setColumns({QStringLiteral("valorCodigo"), QStringLiteral("codigofiscal")});
    for (const TotalChave& t : mes_.resumo.MemoryCodigo) Codigo.append({valor(t.valor), t.chave});
    TotalUF.setColumns({QStringLiteral("ID_EMPRESA"), QStringLiteral("ID_FILIAL"), QStringLiteral("ID_UF"),
                        QStringLiteral("TOT_VALOR_CONTABIL")});
    // The totals by state carry no company or branch of their own, so both are taken from the
    // month's totals.
    for (const TotalUFSaida& t : mes_.totalUF)
        TotalUF.append({mes_.totais.ID_EMPRESA, mes_.totais.ID_FILIAL, t.ID_UF, valor(t.TOT_VALOR_CONTABIL)});
    const TotaisSaida& t = mes_.totais;
    plTotal_ValorContabil.setColumns({"ID_EMPRESA", "ID_FILIAL", "TOT_BASE_SUBST", "TOT_IMPOSTO_SUBST",
                                      "TOT_BASE_DIF_ALIQ", "TOT_IMPOSTO_DIF_ALIQ", "TOT_ICMS_BASE",
                                      "TOT_ICMS_IMPOSTO", "TOT_ICMS_ISENTAS", "TOT_ICMS_OUTRAS", "TOT_IPI_BASE",
                                      "TOT_IPI_IMPOSTO", "TOT_IPI_ISENTAS", "TOT_IPI_OUTRAS", "TOT_VALOR_CONTABIL"});
    // One row for the month, again in the order of the names above.
    plTotal_ValorContabil.append({t.ID_EMPRESA, t.ID_FILIAL, valor(t.TOT_BASE_SUBST), valor(t.TOT_IMPOSTO_SUBST),
                                  valor(t.TOT_BASE_DIF_ALIQ), valor(t.TOT_IMPOSTO_DIF_ALIQ), valor(t.TOT_ICMS_BASE),
                                  valor(t.TOT_ICMS_IMPOSTO), valor(t.TOT_ICMS_ISENTAS), valor(t.TOT_ICMS_OUTRAS),
                                  valor(t.TOT_IPI_BASE), valor(t.TOT_IPI_IMPOSTO), valor(t.TOT_IPI_ISENTAS),
                                  valor(t.TOT_IPI_OUTRAS), valor(t.TOT_VALOR_CONTABIL)});
}

void TRpt_RegistroSaida::imprimeTexto(LayoutSaida layout)
{
    // Replaces the 66 by 80 page set in the constructor, since the two layouts differ in size; it
    // has to precede the composing.
    SetTamanhoPagina(TextoSaida::linhas(layout), TextoSaida::colunas(layout));
    saida_.Agrupar = ckbAgruparLancamento->isChecked();
    saida_.ComporTexto(def_TextPrint, layout);
    def_TextPrint.close();
}

void TRpt_RegistroSaida::PrintTextSynthetic() { imprimeTexto(LayoutSaida::Sintetico); }
void TRpt_RegistroSaida::PrintTextAnalytic() { imprimeTexto(LayoutSaida::Analitico); }

}  // namespace fiscal::books
