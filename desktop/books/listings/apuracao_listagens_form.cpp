/*
 * Puts five tax listings on screen and fills their reports. Each constructor names a template and
 * hands the report the addresses of the form's own data sets, so printing has only to refill those
 * sets in PrepareReport. The report variables are lambdas that read the chosen period or year when
 * the report asks for them, not when the form is built. Four forms take their period, database and
 * settings through registro(), while TRpt_MensalApuracao sits directly on the report base and
 * brings its own layout and report. Rows come from the query functions of the listings module and
 * pass through PreencheDataSet.
 */
#include "books/listings/apuracao_listagens_form.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "table/sys_dataset.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace fiscal::books {

namespace {

// A box with one combo, put in the form's parameter row before its stretch.
QGroupBox* grupoCombo(QWidget* body, const QString& titulo, const QString& nome, QComboBox*& combo,
                      const QString& rotulo = {})
{
    auto* grupo = new QGroupBox(titulo, body);
    grupo->setObjectName(nome);
    auto* l = new QHBoxLayout(grupo);
    if (!rotulo.isEmpty()) l->addWidget(new QLabel(rotulo, grupo));
    // The combo goes back through the reference parameter, so a caller's member is set by the time
    // this returns. The box and the combo belong to the body through their parents and are not
    // deleted by hand.
    combo = new QComboBox(grupo);
    l->addWidget(combo);
    // The row must already end in its stretch. With only the stretch there count() is 1 and the
    // box goes in at 0; a second box finds count() at 2 and goes in at 1, after the first. Under a
    // layout that is no QBoxLayout the box is made but not placed.
    if (auto* row = qobject_cast<QBoxLayout*>(body->layout()))
        row->insertWidget(row->count() - 1, grupo, 0, Qt::AlignTop);
    return grupo;
}

// The year list from the first year, on the working year when listed.
void carregaAnos(QComboBox* combo, int primeiro, int anoExercicio)
{
    // The upper bound is the current year of the machine's clock, not the working year, so the
    // working year can be missing from the list.
    combo->addItems(AnosListagem(primeiro, QDate::currentDate().year()));
    const int i = combo->findText(QString::number(anoExercicio));
    // findText gives -1 for a year not in the list, and the first entry is then taken so that
    // ano() still reads a number.
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

// Fills a data set that holds one record at most. An empty row gives a data set with no rows
// instead of one blank record.
void umaLinha(report::DataSet& ds, const db::Row& r)
{
    PreencheDataSet(ds, r.names(), r.isEmpty() ? std::vector<db::Row>{} : std::vector<db::Row>{r});
}

}  // namespace

// ---- TRpt_Apuracao ------------------------------------------------------

TRpt_Apuracao::TRpt_Apuracao(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_Apuracao"));
    setWindowTitle(QStringLiteral("Listagem de Apuração"));
    def_labComentario->setText(QStringLiteral("Listagem Conferencial de Apuração de Impostos"));
    def_labDescComentario->setText(
        QStringLiteral("Selecione abaixo o mês para a apuração e clique em 'Impirmir'."));
    // Showing the final month turns the single month into a range; DataInicial() and DataFinal()
    // then bound both queries in PrepareReport.
    def_GroupBoxMesFinal->setVisible(true);
    rgTipoRel->setVisible(false);

    ppReport1().setTemplateFile(reportsFolder() + QStringLiteral("Apuracao.rtm"));
    // The report gets the address of a member, so PrepareReport must refill this same object and
    // not swap it for another one. The first argument is the name the set is bound under.
    ppReport1().setDataSet(QStringLiteral("DBApuracao"), &DBApuracao);
    ppReport1().setDataSet(QStringLiteral("OutrasReceitas"), &OutrasReceitas);
    ppReport1().setDataSet(QStringLiteral("DBPercentuais"), &DBPercentuais);
    // startOfDay() turns the date into a date and time at the start of that day, and the lambda
    // reads the month chosen at the time of the call.
    ppReport1().setVariable(QStringLiteral("ppDataInicial"),
                            [this](report::LayoutContext&) { return QVariant(registro().DataInicial().startOfDay()); });
    ppReport1().setVariable(QStringLiteral("ppDataFinal"),
                            [this](report::LayoutContext&) { return QVariant(registro().DataFinal().startOfDay()); });
}

// Fills the three sets bound in the constructor. The first two share company, branch and period,
// so the results and the other revenues printed together cover the same months; the third depends
// on neither.
void TRpt_Apuracao::PrepareReport()
{
    // The book base first: a final month before the first reads nothing.
    TRpt_RegistroForm::PrepareReport();
    const core::TsysControl& c = registro().control();
    core::TsysDataModules_Fiscal& fm = registro().fiscal();
    PreencheDataSet(DBApuracao, ColunasApuracao(),
                    TableApuracao(fm, c.company, c.branch, registro().DataInicial(), registro().DataFinal()));
    PreencheDataSet(OutrasReceitas, ColunasOutrasReceitas(),
                    TableOutrasReceitas(fm, c.company, c.branch, registro().DataInicial(), registro().DataFinal()));
    const std::vector<db::Row> parametros = ParametrosGerais(fm.database());
    // The column names are taken from the first row read, so with no row there is nothing to ask
    // and the set gets no columns.
    PreencheDataSet(DBPercentuais, parametros.empty() ? QStringList{} : parametros.front().names(), parametros);
}

// ---- TRpt_OutrasReceitas ------------------------------------------------

TRpt_OutrasReceitas::TRpt_OutrasReceitas(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                         QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_OutrasReceitas"));
    setWindowTitle(QStringLiteral("Relatório de Outras Receitas"));
    def_labComentario->setText(QStringLiteral("Listagem de Outras Receitas"));
    def_labDescComentario->setText(
        QStringLiteral("Selecione abaixo o preíodo para a listagem e clique em 'Impirmir'."));
    def_GroupBoxMesFinal->setVisible(true);
    rgTipoRel->setVisible(false);

    ppReport1().setTemplateFile(reportsFolder() + QStringLiteral("OutrasReceitas.rtm"));
    ppReport1().setDataSet(QStringLiteral("DBPipelineOutrasReceitas"), &DBPipelineOutrasReceitas);
    ppReport1().setVariable(QStringLiteral("ppDataInicial"),
                            [this](report::LayoutContext&) { return QVariant(registro().DataInicial().startOfDay()); });
    ppReport1().setVariable(QStringLiteral("ppDataFinal"),
                            [this](report::LayoutContext&) { return QVariant(registro().DataFinal().startOfDay()); });
}

// The base comes first here as in TRpt_Apuracao, so the rows are read only if it returns without
// throwing. The columns are fixed by ColunasOutrasReceitas(), and the set keeps its fields even
// when the period has no rows.
void TRpt_OutrasReceitas::PrepareReport()
{
    TRpt_RegistroForm::PrepareReport();
    const core::TsysControl& c = registro().control();
    PreencheDataSet(DBPipelineOutrasReceitas, ColunasOutrasReceitas(),
                    TableOutrasReceitas(registro().fiscal(), c.company, c.branch, registro().DataInicial(),
                                        registro().DataFinal()));
}

// ---- TRpt_ApuracaoAnual -------------------------------------------------

TRpt_ApuracaoAnual::TRpt_ApuracaoAnual(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                       QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_ApuracaoAnual"));
    setWindowTitle(QStringLiteral("Listagem Anual de Apuração de Impostos"));
    def_labComentario->setText(QStringLiteral("Listagem Anual de Apuração de Impostos"));
    def_labDescComentario->setText(QStringLiteral("Selecione abaixo o ano desejado e clique em 'Impirmir'."));
    // The listing covers a whole year, so both month boxes are hidden and the year combo takes
    // their place; PrepareReport here asks for no month.
    def_GroupBoxMes->setVisible(false);
    def_GroupBoxMesFinal->setVisible(false);
    rgTipoRel->setVisible(false);
    GroupBoxPeriodo =
        grupoCombo(body(), QStringLiteral("Período"), QStringLiteral("GroupBoxPeriodo"), cboAno, QStringLiteral("Ano"));
    cboAno->setObjectName(QStringLiteral("cboAno"));
    // The list starts on the working year where it has it, but choosing another one changes only
    // ano(), not the working year in the settings.
    carregaAnos(cboAno, 1990, registro().AnoExercicio());

    ppReport1().setTemplateFile(reportsFolder() + QStringLiteral("ApuracaoAnual.rtm"));
    ppReport1().setDataSet(QStringLiteral("DBApuracao"), &DBApuracao);
    // With 2023 chosen this prints "Período: 2023". The text is built on each call, so it follows
    // the combo.
    ppReport1().setVariable(QStringLiteral("ppPeriodo"), [this](report::LayoutContext&) {
        return QVariant(QStringLiteral("Período: ") + QString::number(ano()));
    });
}

int TRpt_ApuracaoAnual::ano() const
{
    // The year is read back from the item's text. An empty combo would give 0, as toInt() does for
    // text that is no number.
    return cboAno->currentText().toInt();
}

void TRpt_ApuracaoAnual::PrepareReport()
{
    const core::TsysControl& c = registro().control();
    core::TsysDataModules_Fiscal& fm = registro().fiscal();
    // The taxes listed are those of the regime of the working year's end,
    // whichever year is chosen.
    regime_ = RegimeDezembro(fm, c.company, c.branch, registro().AnoExercicio());
    // Two different years meet here: with 2024 as the working year and 2019 chosen, regime_ comes
    // from December 2024 while the rows are those of 2019. The regime must be set before this
    // call, which takes it as an argument.
    const std::vector<db::Row> linhas = ApuracaoAnual(fm.database(), c.company, c.branch, regime_, ano());
    TRpt_RegistroForm::PrepareReport();
    // The names are listed in full, a description, twelve months and a total, so the set has its
    // fields even when the query gives no rows.
    PreencheDataSet(DBApuracao,
                    {QStringLiteral("RDESCRICAO"), QStringLiteral("RJANEIRO"), QStringLiteral("RFEVEREIRO"),
                     QStringLiteral("RMARCO"), QStringLiteral("RABRIL"), QStringLiteral("RMAIO"),
                     QStringLiteral("RJUNHO"), QStringLiteral("RJULHO"), QStringLiteral("RAGOSTO"),
                     QStringLiteral("RSETEMBRO"), QStringLiteral("ROUTUBRO"), QStringLiteral("RNOVEMBRO"),
                     QStringLiteral("RDEZEMBRO"), QStringLiteral("RTOTAL")},
                    linhas);
}

// ---- TRpt_MensalApuracao ------------------------------------------------

TRpt_MensalApuracao::TRpt_MensalApuracao(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                         QWidget* parent)
    : TsysFormReport(settings, parent), fiscal_(fiscal)
{
    setObjectName(QStringLiteral("TRpt_MensalApuracao"));
    setWindowTitle(QStringLiteral("Listagem de Apuração do ICMS"));
    def_labComentario->setText(QStringLiteral("Listagem Mensal de Apuração"));
    def_labDescComentario->setText(QStringLiteral("Selecione abaixo o ano desejado e clique em 'Imprimir'."));
    // This form does not derive from TRpt_RegistroForm and lays out its body itself. The layout
    // and its stretch must exist before grupoCombo runs, because that function looks up the body's
    // layout and inserts in front of its last item.
    auto* root = new QHBoxLayout(body());
    root->addStretch();
    root->setAlignment(Qt::AlignTop);
    GroupBoxAno = grupoCombo(body(), QStringLiteral("Ano"), QStringLiteral("GroupBoxAno"), cboAno);
    cboAno->setObjectName(QStringLiteral("cboAno"));
    carregaAnos(cboAno, 2000, settings.year);

    report_.setTemplateFile(QStringLiteral("ApuracaoICMSAnual.rtm"));
    report_.setDataSet(QStringLiteral("plEmpresa"), &plEmpresa);
    report_.setDataSet(QStringLiteral("plMensal"), &plMensal);
    report_.setVariable(QStringLiteral("ppAno"),
                        [this](report::LayoutContext&) { return QVariant(QStringLiteral("Ano: ") + QString::number(ano())); });
    // The report is a member of this form, so the base class has to be told which one to use.
    SetReport(&report_);
}

TRpt_MensalApuracao::~TRpt_MensalApuracao() = default;

int TRpt_MensalApuracao::ano() const
{
    return cboAno->currentText().toInt();
}

void TRpt_MensalApuracao::PrepareReport()
{
    const core::TsysControl& c = settings();
    // Here the branch row follows the chosen year, unlike the regime in TRpt_ApuracaoAnual, which
    // follows the working year. The heading and the monthly rows therefore speak of the same year.
    umaLinha(plEmpresa, FilialDezembro(fiscal_.database(), c.company, c.branch, ano()));
    const std::vector<db::Row> linhas = MensalApuracaoICMS(fiscal_.database(), c.company, c.branch, ano());
    PreencheDataSet(plMensal, linhas.empty() ? QStringList{} : linhas.front().names(), linhas);
    // Both sets are filled before the base prepares the report; the forms on TRpt_RegistroForm
    // call their base before filling.
    TsysFormReport::PrepareReport();
}

// ---- TRpt_Estorno -------------------------------------------------------

TRpt_Estorno::TRpt_Estorno(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_Estorno"));
    setWindowTitle(QStringLiteral("Relatório de Estornos"));
    def_labComentario->setText(QStringLiteral("Relatório de Estornos"));
    def_labDescComentario->setText(
        QStringLiteral("Selecione abaixo o mês e o imposto e clique em 'Imprimir'."));
    rgTipoRel->setVisible(false);
    GroupBoxImposto = grupoCombo(body(), QStringLiteral("Imposto"), QStringLiteral("GroupBoxImposto"), cboImposto);
    cboImposto->setObjectName(QStringLiteral("cboImposto"));
    cboImposto->setMinimumContentsLength(30);
    // The text shown is the description and the item's data is the id, so imposto() never has to
    // look a tax up by its name.
    for (const db::Row& r : ImpostosEstorno(fiscal.database()))
        cboImposto->addItem(r.value(QStringLiteral("IM_DESCRICAO")).toString(),
                            r.value(QStringLiteral("ID_IMPOSTO")).toInt());
    // Qt selects the first item put into an empty combo. Clearing that choice forces the user to
    // pick a tax, and PrepareReport refuses to go on until one is picked.
    cboImposto->setCurrentIndex(-1);

    ppReport1().setTemplateFile(reportsFolder() + QStringLiteral("RegEstorno.rtm"));
    ppReport1().setDataSet(QStringLiteral("plEstorno"), &plEstorno);
}

int TRpt_Estorno::imposto() const
{
    return cboImposto->currentIndex() < 0 ? 0 : cboImposto->currentData().toInt();
}

// The tax is checked before the base and the database are used. The throw leaves plEstorno as it
// was, and since 0 stands for no choice, a listed tax with id 0 would be refused too.
void TRpt_Estorno::PrepareReport()
{
    if (imposto() <= 0) {
        core::ShowWarningMessage(QStringLiteral("Por favor, selecione um imposto."));
        throw core::SilentAbort();
    }
    TRpt_RegistroForm::PrepareReport();
    const core::TsysControl& c = registro().control();
    // Only the first date goes to the query, which is given no end date; the month box alone
    // decides what is read.
    const std::vector<db::Row> linhas =
        Estornos(registro().fiscal().database(), c.company, c.branch, imposto(), registro().DataInicial());
    PreencheDataSet(plEstorno, linhas.empty() ? QStringList{} : linhas.front().names(), linhas);
}

}  // namespace fiscal::books
