/*
 * Builds two report forms on the books' base form: the monthly Simples Nacional check sheet and
 * the listing of ICMS credits on fixed assets. The constructors bind the template, data sets and
 * variables by name while the data is still empty; PrepareReport fills it later. The base
 * PrepareReport has to run first, because it carries the month lists into registro(), whose dates
 * the queries use. In the second form the computed rows stay in vectors, and band handlers copy
 * the row being laid out into the members that the template's variables read.
 */
#include "books/listings/super_simples_form.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "table/sys_dataset.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace fiscal::books {

TRpt_SuperSimples::TRpt_SuperSimples(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                     QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_SuperSimples"));
    setWindowTitle(QStringLiteral("Conferência Simples Nacional"));
    def_labComentario->setText(
        QStringLiteral("Listagem Conferencial da Apuração do imposto Super Simples (Simples Nacional)"));
    def_labDescComentario->setText(QStringLiteral("Selecione abaixo o mês desejado e clique em 'Imprimir'."));
    rgTipoRel->setVisible(false);
    // One month: the book base's range ends where it starts.
    connect(def_cboMes, &QComboBox::currentIndexChanged, this,
            [this](int i) { def_cboMesFinal->setCurrentIndex(i); });
    // The connection reacts to later changes only, so the two lists are also aligned once here,
    // whatever months the base constructor started them with.
    def_cboMesFinal->setCurrentIndex(def_cboMes->currentIndex());

    ppReport1().setTemplateFile(reportsFolder() + QStringLiteral("ConfSuperSimples.rtm"));
    // The report is given the address of the member, so this binding is made once and
    // PrepareReport fills the same object.
    ppReport1().setDataSet(QStringLiteral("TableApuracao"), &TableApuracao);
    ppReport1().setVariable(QStringLiteral("ppMes"), [this](report::LayoutContext&) {
        return QVariant(def_cboMes->currentText() + u'/' + QString::number(registro().AnoExercicio()));
    });
}

void TRpt_SuperSimples::PrepareReport()
{
    const core::TsysControl& c = registro().control();
    // Must come before the base call, which copies both list positions into registro(): a final
    // month left elsewhere would widen the range being prepared.
    def_cboMesFinal->setCurrentIndex(def_cboMes->currentIndex());
    TRpt_RegistroForm::PrepareReport();
    // DataInicial() is read after the base call has passed on the chosen month. Any date of the
    // month would do for TableSuperSimples.
    const db::Row linha = TableSuperSimples(registro().fiscal(), c.company, c.branch, registro().DataInicial());
    PreencheDataSet(TableApuracao, ColunasSuperSimples(), {linha});
}

// ---- TRpt_ParcelaImobilizado ----------------------------------------

TRpt_ParcelaImobilizado::TRpt_ParcelaImobilizado(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                                 QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_ParcelaImobilizado"));
    setWindowTitle(QStringLiteral("Listagem de Créditos de ICMS "));
    def_labComentario->setText(QStringLiteral("Controle de Créditos de ICMS do Ativo Permanente"));
    def_labDescComentario->setText(QStringLiteral("Selecione abaixo o período desejado e clique em 'Imprimir'."));
    // The base hides this group. Showing it offers the final month and also makes leControles
    // report it as visible to the period rules.
    def_GroupBoxMesFinal->setVisible(true);
    rgTipoRel->setVisible(false);

    report::Report& r = ppReport1();
    r.setTemplateFile(reportsFolder() + QStringLiteral("ParcelaImobilizado1.rtm"));
    r.setDataSet(QStringLiteral("plParcela"), &plParcela);
    r.setDataSet(QStringLiteral("plMeses"), &plMeses);
    // f is copied into the stored handler because the report calls it long after the constructor
    // has returned; r is used only while the variables are being registered.
    auto texto = [&r](const char* nome, std::function<QString()> f) {
        r.setVariable(QString::fromLatin1(nome), [f](report::LayoutContext&) { return QVariant(f()); });
    };
    texto("ppLabel2", [this] { return def_cboMes->currentText(); });
    texto("ppLabel4", [this] { return def_cboMesFinal->currentText(); });
    texto("ppLabel9", [this] { return QString::number(registro().AnoExercicio()); });
    // These variables read linha_ when they are evaluated, not now, so they show the row that the
    // detail band's handler picked last.
    texto("ppLabel58", [this] { return linha_.parcela; });
    texto("ppLabel56", [this] { return linha_.valor; });
    texto("ppLabel57", [this] { return QString::number(linha_.parcelas); });
    texto("ppLabel83", [this] { return linha_.total; });
    texto("ppLabel55", [this] { return linha_.saldo; });
    texto("ppLabel18", [this] { return saldoMes_; });
    // The handlers only pick the figures PrepareReport computed: laying the
    // report out again shows the same values.
    r.setBandEvent(QStringLiteral("ppHeaderBand2BeforePrint"), [](report::LayoutContext&) {});
    r.setBandEvent(QStringLiteral("ppDetailBand2BeforePrint"), [this](report::LayoutContext& ctx) {
        // The instalments are the walked data set: its row is the detail row.
        const int row = ctx.detailRow;
        // linhas_ runs parallel to plParcela, so the detail row indexes both. A row outside the
        // vector, such as -1, gives an empty line instead of leaving the previous instalment's
        // figures on show.
        linha_ = row >= 0 && row < static_cast<int>(linhas_.size()) ? linhas_[row] : LinhaImobilizado{};
    });
    // Here the section's row is the index, into meses_, which has the same order as plMeses.
    // Outside it the balance is blank.
    r.setBandEvent(QStringLiteral("ppDetailBand3BeforePrint"), [this](report::LayoutContext& ctx) {
        saldoMes_ = ctx.sectionRow >= 0 && ctx.sectionRow < static_cast<int>(meses_.size())
                        ? meses_[ctx.sectionRow].saldo()
                        : QString();
    });
}

void TRpt_ParcelaImobilizado::PrepareReport()
{
    TRpt_RegistroForm::PrepareReport();
    const core::TsysControl& c = registro().control();
    db::Connection& db = registro().fiscal().database();
    const int ano = registro().AnoExercicio();
    // The lists count from 0 and QDate from 1: position 2 is March and gives the first of March.
    // Both ends are first days, so equal dates mean a single month.
    const QDate inicio(ano, def_cboMes->currentIndex() + 1, 1);
    const QDate fim(ano, def_cboMesFinal->currentIndex() + 1, 1);
    const std::vector<db::Row> parcelas = ParcelasImobilizado(db, c.company, c.branch, inicio, fim);
    // Leaves before the members and data sets are touched, and guarantees the first row that
    // parcelas.front() needs below. The user has already seen the message when SilentAbort is
    // thrown.
    if (parcelas.empty()) {
        core::ShowWarningMessage(QStringLiteral("Não foi encontrado Registro nesse Periodo"));
        throw core::SilentAbort();
    }
    // One line per instalment in the order of the query; the detail handler depends on the two
    // staying aligned. Clearing first keeps a second run from adding to the lines of the first.
    linhas_.clear();
    for (const db::Row& p : parcelas)
        linhas_.push_back(LinhaParcela(db, c.company, c.branch, p.value(QStringLiteral("ID_LANCAMENTO")).toInt(),
                                       p.value(QStringLiteral("PI_VENCIMENTO")).toDate()));
    // A single month is read from the database between its first and last dates; a longer range is
    // derived from the instalments and lines already at hand, so linhas_ must be complete by now.
    meses_ = inicio == fim ? ResumoMesImobilizado(db, c.company, c.branch, registro().DataInicial(),
                                                  registro().DataFinal())
                           : MesesImobilizado(parcelas, linhas_);
    PreencheDataSet(plParcela, parcelas.front().names(), parcelas);
    std::vector<db::Row> meses;
    // The values below are matched to these names by position, so the two lists have to change
    // together.
    const QStringList colunas{QStringLiteral("mes"), QStringLiteral("valor"), QStringLiteral("estorno"),
                              QStringLiteral("pi_vencimento")};
    for (const MesImobilizado& m : meses_)
        meses.emplace_back(colunas, std::vector<db::Value>{db::Value(m.mes), db::Value(m.valor),
                                                           db::Value(m.estorno), db::Value(m.vencimento)});
    PreencheDataSet(plMeses, colunas, meses);
}

}  // namespace fiscal::books
