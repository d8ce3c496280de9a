/*
 * Feeds the register of entries to the graphic template month by month and sends its text layouts
 * to the text printer. When the report reaches a month row, a callback loads that month through
 * entrada_ and pours its rows and totals into the four data sets the template reads. The band
 * events share SumarioImpresso, UltimaBanda and PaginaAnterior to decide which footer shows and
 * how many pages a month is credited with. PrepareReport resets that state, which the events carry
 * from band to band. The text path skips the data sets and bands.
 */
#include "books/rpt_registro_entrada_form.h"

#include "fiscal/dm_fiscal.h"
#include "report/report_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

namespace fiscal::books {

namespace {

// An invalid QDate becomes a null QVariant, so a missing date reaches the template as an empty
// value; a valid one goes as the start of its day.
QVariant dia(const QDate& d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }
QVariant valor(Currency c) { return report::moneyValue(c); }

}  // namespace

TRpt_RegistroEntrada::TRpt_RegistroEntrada(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                           QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent), entrada_(registro())
{
    setObjectName(QStringLiteral("TRpt_RegistroEntrada"));
    setWindowTitle(QStringLiteral("Registro de Entradas"));
    def_labComentario->setText(QStringLiteral("Livro de Registro de Entradas"));
    chkModoTexto->setVisible(true);
    def_GroupBoxMesFinal->setVisible(true);
    def_TextPrint.setPageSize(66, 80);
    def_TextPrint.setLinesPerInch(6);

    ppReport1().setDataSet(QStringLiteral("plRegEntrada"), &plRegEntrada);
    ppReport1().setDataSet(QStringLiteral("TotalUF"), &TotalUF);
    ppReport1().setDataSet(QStringLiteral("Codigo"), &Codigo);
    ppReport1().setDataSet(QStringLiteral("plEntradaTotal"), &plEntradaTotal);
    // Loading hangs on the master row: each move to another month row refills the four data sets
    // registered above, which the report holds by address, so they must stay members of the form.
    ppReport1().setMasterRecordChanged([this](int row) { def_plmemRegistroRecordPositionChange(row); });
    bindTemplate();
    // Run once by hand so that a template is set even when the user never touches the type
    // buttons.
    rgTipoClick();
    connect(rgTipoRelItens, &QButtonGroup::idClicked, this, [this] { rgTipoClick(); });
}

TRpt_RegistroEntrada::~TRpt_RegistroEntrada() = default;

void TRpt_RegistroEntrada::rgTipoClick()
{
    // Id 1 picks the analytic template; any other id, including the -1 that QButtonGroup gives
    // when nothing is checked, falls to the synthetic one.
    ppReport1().setTemplateFile(reportsFolder()
                                + (rgTipoRelItens->checkedId() == 1 ? QStringLiteral("RegEntrada2.rtm")
                                                                    : QStringLiteral("RegEntrada.rtm")));
}

void TRpt_RegistroEntrada::bindTemplate()
{
    report::Report& r = ppReport1();
    using Evento = void (TRpt_RegistroEntrada::*)(report::LayoutContext&);
    // The names are the keys under which the template's bands find their events. Each lambda
    // copies the member pointer, because this table is gone once the function returns.
    const std::pair<const char*, Evento> eventos[] = {
        {"bandSummaryBeforePrint", &TRpt_RegistroEntrada::bandSummaryBeforePrint},
        {"bandSummaryAfterPrint", &TRpt_RegistroEntrada::bandSummaryAfterPrint},
        {"ppGroupFooterBand1AfterPrint", &TRpt_RegistroEntrada::ppGroupFooterBand1AfterPrint},
        {"bandRodapeBeforePrint", &TRpt_RegistroEntrada::bandRodapeBeforePrint},
        {"ppHeaderBand1BeforePrint", &TRpt_RegistroEntrada::ppHeaderBand1BeforePrint}};
    for (const auto& [nome, evento] : eventos)
        r.setBandEvent(QString::fromLatin1(nome), [this, evento](report::LayoutContext& c) { (this->*evento)(c); });
    // A range of months heads each month's pages with that month.
    r.setVariable(QStringLiteral("ExercicioOnCalc"),
                  [this](report::LayoutContext& c) { return QVariant(ExercicioOnCalc(c)); });
}

QDate TRpt_RegistroEntrada::ExercicioOnCalc(const report::LayoutContext& c)
{
    const std::vector<MesRegistro>& meses = registro().def_memRegistro;
    // The bounds test covers the moments when the report stands on no month row; the base's own
    // month is used then.
    if (c.masterRow >= 0 && c.masterRow < static_cast<int>(meses.size()))
        return meses[static_cast<size_t>(c.masterRow)].DT_INICIAL;
    return registro().ExercicioOnCalc();
}

void TRpt_RegistroEntrada::mostraSeSemSumario(Banda& banda, report::LayoutContext& c)
{
    // The flag works once: with SumarioImpresso set, this band is hidden and the flag cleared, so
    // the next band asking is shown again. It has to be read before it is cleared. UltimaBanda
    // remembers the band so that the next page header or month row can restore it.
    UltimaBanda = &banda;
    banda.visivel = !SumarioImpresso;
    SumarioImpresso = false;
    c.visible = banda.visivel;
}

void TRpt_RegistroEntrada::bandSummaryBeforePrint(report::LayoutContext& c) { mostraSeSemSumario(bandSummary, c); }
void TRpt_RegistroEntrada::bandRodapeBeforePrint(report::LayoutContext& c) { mostraSeSemSumario(bandRodape, c); }

void TRpt_RegistroEntrada::ppHeaderBand1BeforePrint(report::LayoutContext&)
{
    if (UltimaBanda) UltimaBanda->visivel = true;
}

void TRpt_RegistroEntrada::gravaMes(const report::LayoutContext& c)
{
    const std::vector<MesRegistro>& meses = registro().def_memRegistro;
    // The month's pages are the distance from the page where the previous write happened. With
    // PaginaAnterior 0 and a footer placed on page 3, 3 pages are written; if the next month ends
    // on page 5, it gets 2.
    if (c.masterRow >= 0 && c.masterRow < static_cast<int>(meses.size()))
        registro().GravaNumeracao(c.page - PaginaAnterior, meses[static_cast<size_t>(c.masterRow)].DT_INICIAL.month());
    // Both are updated even when no month row matched, so the next footer is suppressed and the
    // next count starts from this page.
    SumarioImpresso = true;
    PaginaAnterior = c.page;
}

void TRpt_RegistroEntrada::bandSummaryAfterPrint(report::LayoutContext& c) { gravaMes(c); }
void TRpt_RegistroEntrada::ppGroupFooterBand1AfterPrint(report::LayoutContext& c) { gravaMes(c); }

void TRpt_RegistroEntrada::PrepareReport()
{
    // A second print on the same form would otherwise start with the flag, the hidden band and the
    // page number left by the first.
    SumarioImpresso = false;
    UltimaBanda = nullptr;
    bandSummary.visivel = bandRodape.visivel = true;
    CarregaNumeracao(QStringLiteral("00"));
    // Cleared after the load and before the base runs, so it is false there whatever the load left
    // in it.
    registro().NumeracaoCarregada = false;
    PaginaAnterior = 0;
    // A negative answer is raised to 0, the value AgregaEntrada takes as a regime without ICMS.
    entrada_.IdImpostoICMS = std::max(registro().fiscal().GetIdImpostoPorTipo(QStringLiteral("02")), 0);
    TRpt_RegistroForm::PrepareReport();
}

void TRpt_RegistroEntrada::def_plmemRegistroRecordPositionChange(int mesRow)
{
    const std::vector<MesRegistro>& meses = registro().def_memRegistro;
    // Done before the bounds test, so that a row outside the months still brings a hidden band
    // back.
    if (UltimaBanda) UltimaBanda->visivel = true;
    if (mesRow < 0 || mesRow >= static_cast<int>(meses.size())) return;
    mes_ = entrada_.CarregaMes(meses[static_cast<size_t>(mesRow)]);

    // Names and values are paired by position: a column added here needs its value at the same
    // place in the append below, or the values after it land under the wrong names.
    plRegEntrada.setColumns({"ID_EMPRESA", "ID_FILIAL", "ID_LANCAMENTO", "LA_NOTA_FISCAL", "LA_ESPECIE", "LA_SERIE",
                             "ID_REPRESENTANTE", "RE_RAZAO_SOCIAL", "LA_EMISSAO", "LA_ENTRADA", "LA_VALOR_CONTABIL",
                             "ID_UF", "ID_CODIGO_FISCAL", "ID_IMPOSTO", "IT_VALOR_BASE", "IT_ALIQUOTA",
                             "IT_VALOR_IMPOSTO", "IT_VALOR_ISENTAS", "IT_VALOR_OUTRAS", "IT_BASE_SUBST",
                             "IT_IMPOSTO_SUBST", "IT_BASE_DIF_ALIQ", "IT_IMPOSTO_DIF_ALIQ", "IT_OBSERVACAO", "IM_TIPO",
                             "IT_ICMS_IPI", "IT_COD123", "TOT_VALOR_CONTABIL", "TOT_ICMS_COD_1", "TOT_ICMS_COD_2",
                             "TOT_ICMS_COD_3", "TOT_ICMS_IMPOSTO_COD_1", "TOT_IPI_COD_1", "TOT_IPI_COD_2",
                             "TOT_IPI_COD_3", "TOT_IPI_IMPOSTO_COD_1", "RE_CGC_CPF", "ID_MUNICIPIO"});
    for (const LinhaEntrada& l : mes_.linhas)
        plRegEntrada.append({l.ID_EMPRESA, l.ID_FILIAL, l.ID_LANCAMENTO, l.LA_NOTA_FISCAL, l.LA_ESPECIE, l.LA_SERIE,
                             l.ID_REPRESENTANTE, l.RE_RAZAO_SOCIAL, dia(l.LA_EMISSAO), dia(l.LA_ENTRADA),
                             valor(l.LA_VALOR_CONTABIL), l.ID_UF, l.ID_CODIGO_FISCAL, l.ID_IMPOSTO,
                             valor(l.IT_VALOR_BASE), valor(l.IT_ALIQUOTA), valor(l.IT_VALOR_IMPOSTO),
                             valor(l.IT_VALOR_ISENTAS), valor(l.IT_VALOR_OUTRAS), valor(l.IT_BASE_SUBST),
                             valor(l.IT_IMPOSTO_SUBST), valor(l.IT_BASE_DIF_ALIQ), valor(l.IT_IMPOSTO_DIF_ALIQ),
                             l.IT_OBSERVACAO, l.IM_TIPO, l.IT_ICMS_IPI, l.IT_COD123, valor(l.TOT_VALOR_CONTABIL),
                             valor(l.TOT_ICMS_COD_1), valor(l.TOT_ICMS_COD_2), valor(l.TOT_ICMS_COD_3),
                             valor(l.TOT_ICMS_IMPOSTO_COD_1), valor(l.TOT_IPI_COD_1), valor(l.TOT_IPI_COD_2),
                             valor(l.TOT_IPI_COD_3), valor(l.TOT_IPI_IMPOSTO_COD_1), l.RE_CGC_CPF, l.ID_MUNICIPIO});
    TotalUF.setColumns({QStringLiteral("uf"), QStringLiteral("valor")});
    for (const TotalChave& t : mes_.resumo.memoryUF) TotalUF.append({t.chave, valor(t.valor)});
    // The amount comes before the key here, the reverse of TotalUF, and the append follows that
    // order.
    Codigo.setColumns({QStringLiteral("valorCodigo"), QStringLiteral("codigofiscal")});
    for (const TotalChave& t : mes_.resumo.MemoryCodigo) Codigo.append({valor(t.valor), t.chave});
    plEntradaTotal.setColumns({QStringLiteral("VALOR_IMPOSTO"), QStringLiteral("VALOR_ISENTAS"),
                               QStringLiteral("VALOR_OUTRAS"), QStringLiteral("VALOR_CONTABIL")});
    // Without a row of another tax the optional is empty and the data set gets no row, rather than
    // a row of zeros.
    if (const auto& t = mes_.MemoryTotaisImposto)
        plEntradaTotal.append({t->VALOR_IMPOSTO.toDouble(), t->VALOR_ISENTAS.toDouble(), t->VALOR_OUTRAS.toDouble(),
                               t->VALOR_CONTABIL.toDouble()});
}

void TRpt_RegistroEntrada::imprimeTexto(LayoutEntrada layout)
{
    // The page size follows the layout, replacing the 66 x 80 set in the constructor. ComporTexto
    // opens the printer and leaves it open, so the close here is what ends the run, after the last
    // month is composed.
    SetTamanhoPagina(TextoEntrada::linhas(layout), TextoEntrada::colunas(layout));
    entrada_.ComporTexto(def_TextPrint, layout);
    def_TextPrint.close();
}

void TRpt_RegistroEntrada::PrintTextSynthetic() { imprimeTexto(LayoutEntrada::Sintetico); }
void TRpt_RegistroEntrada::PrintTextAnalytic() { imprimeTexto(LayoutEntrada::Analitico); }

}  // namespace fiscal::books
