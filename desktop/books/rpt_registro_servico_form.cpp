/*
 * Connects the services register's form to its rules: the constructor builds the option widgets
 * and hands the template its data set, variables and band events. In a template run PrepareReport
 * reads the choices and resets the band state, then each change of master row loads one month into
 * mes_ and refills plRegServico, from which the detail rows print. Variables and events are
 * answered during the print from servico_ and mes_, so both must already hold the month being
 * printed. A text run goes around the data set: it reads the same choices and lets servico_
 * compose straight onto the text printer.
 */
#include "books/rpt_registro_servico_form.h"

#include "report/report_format.h"
#include "utils/sys_format.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace fiscal::books {

namespace {

// A row without a date gives an empty QVariant, so the data set receives no value instead of an
// invalid date-time.
QVariant dia(const QDate& d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }
QVariant valor(Currency c) { return report::moneyValue(c); }

}  // namespace

// The base is built before servico_, which keeps a reference to the registro() it is given here.
// The widgets must exist before formataAliquota runs, since it reads and rewrites Aliq.
TRpt_RegistroServico::TRpt_RegistroServico(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                           QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent), servico_(registro())
{
    setObjectName(QStringLiteral("TRpt_RegistroServico"));
    setWindowTitle(QStringLiteral("Registro de Serviço"));
    def_labComentario->setText(QStringLiteral("Livro de Registro de Serviço"));
    chkModoTexto->setVisible(true);
    def_GroupBoxMesFinal->setVisible(true);

    auto* opcoes = new QWidget(body());
    auto* v = new QVBoxLayout(opcoes);
    v->setContentsMargins(0, 0, 0, 0);
    ckbAgruparLancamento = new QCheckBox(QStringLiteral("Agrupar Lançamentos"), opcoes);
    ckbAgruparLancamento->setObjectName(QStringLiteral("ckbAgruparLancamento"));
    v->addWidget(ckbAgruparLancamento);
    auto* linha = new QHBoxLayout;
    ckbAliq = new QCheckBox(QStringLiteral("Alíquota Fixa"), opcoes);
    ckbAliq->setObjectName(QStringLiteral("ckbAliq"));
    linha->addWidget(ckbAliq);
    Aliq = new QLineEdit(opcoes);
    Aliq->setObjectName(QStringLiteral("Aliq"));
    Aliq->setAlignment(Qt::AlignRight);
    Aliq->setMaximumWidth(90);
    linha->addWidget(Aliq);
    linha->addStretch();
    v->addLayout(linha);
    if (auto* l = qobject_cast<QHBoxLayout*>(body()->layout())) l->insertWidget(3, opcoes, 0, Qt::AlignTop);
    // Formatting the still empty field makes the form open with a zero rate shown in the mask, not
    // with a blank.
    formataAliquota();
    connect(Aliq, &QLineEdit::editingFinished, this, [this] { formataAliquota(); });

    // The book's 66 lines fill an 11-inch form at six lines per inch.
    def_TextPrint.setPageSize(66, 80);
    def_TextPrint.setLinesPerInch(6);
    ppReport1().setDataSet(QStringLiteral("plRegServico"), &plRegServico);
    ppReport1().setMasterRecordChanged([this](int row) { def_plmemRegistroRecordPositionChange(row); });
    bindTemplate();
    // Sets the template for the type already checked, because idClicked fires only on a user's
    // click.
    rgTipoClick();
    connect(rgTipoRelItens, &QButtonGroup::idClicked, this, [this] { rgTipoClick(); });
}

TRpt_RegistroServico::~TRpt_RegistroServico() = default;

// The percent sign must go first because formataAliquota writes it into this same field: "2,50 %"
// becomes "2,50 ", is trimmed to "2,50" and parses as 2.5.
Currency TRpt_RegistroServico::aliquotaDigitada() const
{
    QString t = Aliq->text();
    t.remove(u'%');
    // A comma or a point: either is the decimal separator of a rate.
    const std::optional<Currency> c = Currency::parse(t.trimmed());
    return c ? *c : Currency();
}

// The rate shown in "0.00 %" once typed.
void TRpt_RegistroServico::formataAliquota()
{
    Aliq->setText(core::FormatCurr(QStringLiteral("0.00 %"), aliquotaDigitada()));
}

// The lambdas capture this and read servico_ and mes_ when the report calls them, so one binding
// in the constructor serves later runs with other choices. The names are the keys under which the
// report finds them.
void TRpt_RegistroServico::bindTemplate()
{
    report::Report& r = ppReport1();
    r.setBandEvent(QStringLiteral("ppGroupFooterBeforerPrint"),
                   [this](report::LayoutContext&) { servico_.ppGroupFooterBeforerPrint(); });
    r.setBandEvent(QStringLiteral("ppFooterBand1BeforePrint"),
                   [this](report::LayoutContext& c) { c.visible = servico_.ppFooterBand1BeforePrint(); });
    r.setBandEvent(QStringLiteral("ppHeaderBand1BeforePrint"),
                   [this](report::LayoutContext&) { servico_.ppHeaderBand1BeforePrint(); });
    r.setBandEvent(QStringLiteral("ppSummaryBand1AfterPrint"), [this](report::LayoutContext& c) {
        // The master row tells which month the summary closes. A row outside the list passes an
        // invalid date instead of reading past the vector.
        const std::vector<MesRegistro>& meses = registro().def_memRegistro;
        const QDate mes = c.masterRow >= 0 && c.masterRow < static_cast<int>(meses.size())
                              ? meses[static_cast<size_t>(c.masterRow)].DT_INICIAL
                              : QDate();
        servico_.ppSummaryBand1AfterPrint(c.page, mes);
    });
    r.setVariable(QStringLiteral("AliqISSCalc"),
                  [this](report::LayoutContext&) { return QVariant(AliqISSTexto(servico_.aliquota)); });
    r.setVariable(QStringLiteral("ValISSCalc"), [this](report::LayoutContext& c) {
        // plRegServico is filled in the order of mes_.linhas, so the detail row indexes both. A
        // month without documents has no valid row, and the null pointer makes ValorISS return
        // zero.
        const LinhaServico* l = c.detailRow >= 0 && c.detailRow < static_cast<int>(mes_.linhas.size())
                                    ? &mes_.linhas[static_cast<size_t>(c.detailRow)]
                                    : nullptr;
        return valor(ValorISS(servico_.aliquota, l));
    });
}

// Only id 1 picks RegISS2.rtm; another id, or -1 when no button is checked, falls to RegISS.rtm.
void TRpt_RegistroServico::rgTipoClick()
{
    ppReport1().setTemplateFile(reportsFolder()
                                + (rgTipoRelItens->checkedId() == 1 ? QStringLiteral("RegISS2.rtm")
                                                                    : QStringLiteral("RegISS.rtm")));
}

void TRpt_RegistroServico::leEscolhas()
{
    // Formatting comes before reading, so the rate used is the one shown: a third decimal typed by
    // the user is lost here and does not reach the calculation.
    formataAliquota();
    servico_.Agrupar = ckbAgruparLancamento->isChecked();
    servico_.aliquota = AliquotaISS{ckbAliq->isChecked(), aliquotaDigitada()};
}

void TRpt_RegistroServico::PrepareReport()
{
    leEscolhas();
    // A flag left true by the previous run would suppress the footer on the first page of this
    // one.
    servico_.SumarioImpresso = false;
    servico_.UltimaBanda = nullptr;
    servico_.rodape.visivel = true;
    CarregaNumeracao(QStringLiteral("02"));
    // Cleared after the load and before the base's step, because the pages of book "02" are posted
    // month by month from ppSummaryBand1AfterPrint.
    registro().NumeracaoCarregada = false;
    // Each month's pages are a difference from this value: summaries ending on pages 3 and 5 count
    // 3 - 0 = 3 and 5 - 3 = 2. A value kept from an earlier run would spoil the first month.
    servico_.PaginaAnterior = 0;
    TRpt_RegistroForm::PrepareReport();
}

void TRpt_RegistroServico::def_plmemRegistroRecordPositionChange(int mesRow)
{
    const std::vector<MesRegistro>& meses = registro().def_memRegistro;
    if (mesRow < 0 || mesRow >= static_cast<int>(meses.size())) return;
    // The grouping box is read again for every month, while the rate stays as leEscolhas took it
    // at the start of the run.
    servico_.Agrupar = ckbAgruparLancamento->isChecked();
    mes_ = servico_.CarregaMes(meses[static_cast<size_t>(mesRow)]);

    // The values appended below are matched to these names by position, so a column added or moved
    // here needs the same change there.
    plRegServico.setColumns({"ID_EMPRESA", "ID_FILIAL", "ID_LANCAMENTO", "LA_NOTA_FISCAL_INICIAL",
                             "LA_NOTA_FISCAL_FINAL", "LA_ESPECIE", "LA_SERIE", "ID_REPRESENTANTE", "LA_SAIDA",
                             "LA_VALOR_CONTABIL", "ID_UF", "IT_VALOR_BASE", "IT_VALOR_IMPOSTO", "IT_VALOR_ISENTAS",
                             "IT_VALOR_OUTRAS", "IT_OBSERVACAO", "TOT_VALOR_CONTABIL", "TOT_BASE", "TOT_IMPOSTO",
                             "TOT_ISENTAS", "TOT_OUTRAS"});
    for (const LinhaServico& l : mes_.linhas)
        plRegServico.append({l.ID_EMPRESA, l.ID_FILIAL, l.ID_LANCAMENTO, l.LA_NOTA_FISCAL_INICIAL,
                             l.LA_NOTA_FISCAL_FINAL, l.LA_ESPECIE, l.LA_SERIE, l.ID_REPRESENTANTE, dia(l.LA_SAIDA),
                             valor(l.LA_VALOR_CONTABIL), l.ID_UF, valor(l.IT_VALOR_BASE), valor(l.IT_VALOR_IMPOSTO),
                             valor(l.IT_VALOR_ISENTAS), valor(l.IT_VALOR_OUTRAS), l.IT_OBSERVACAO,
                             valor(l.TOT_VALOR_CONTABIL), valor(l.TOT_BASE), valor(l.TOT_IMPOSTO),
                             valor(l.TOT_ISENTAS), valor(l.TOT_OUTRAS)});
}

void TRpt_RegistroServico::imprimeTexto(LayoutServico layout)
{
    // The layout fixes the page: 66 lines by 80 columns for Sintetico, 58 by 132 for Analitico.
    // ComporTexto leaves the printer open, so it is closed here once every month is composed.
    SetTamanhoPagina(TextoServico::linhas(layout), TextoServico::colunas(layout));
    leEscolhas();
    servico_.ComporTexto(def_TextPrint, layout);
    def_TextPrint.close();
}

void TRpt_RegistroServico::PrintTextSynthetic() { imprimeTexto(LayoutServico::Sintetico); }
void TRpt_RegistroServico::PrintTextAnalytic() { imprimeTexto(LayoutServico::Analitico); }

}  // namespace fiscal::books
