/*
 * Lists the missing invoice numbers of the working branch for a range of months. The constructor
 * adds the choice between exit and service invoices to the common form and binds the template;
 * PrepareReport lets the base check the range, then fills the data set from the procedure that
 * servico() selects. The search for gaps happens in the database, not here.
 */
#include "books/rpt_notas_faltantes.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace fiscal::books {

std::vector<db::Row> NotasFaltantes(db::Connection& c, int empresa, int filial, const QDate& inicio, const QDate& fim,
                                    bool servico)
{
    // Both procedures take the same four parameters and fill the same data set, so the choice
    // changes nothing but the name.
    const QString procedimento =
        servico ? QStringLiteral("SP_LIST_NOTA_FALTANTE_SERVICO") : QStringLiteral("SP_LIST_NOTA_FALTANTE");
    db::ScopedTransaction tx(c);
    // The rows are collected before the commit, so the caller works on them after the transaction
    // has ended.
    std::vector<db::Row> linhas =
        c.selectProcedure(procedimento, {{"PID_EMPRESA", empresa}, {"PID_FILIAL", filial}, {"PDT_INICIAL", inicio},
                                         {"PDT_FINAL", fim}});
    tx.commit();
    return linhas;
}

TRpt_NotasFaltantesForm::TRpt_NotasFaltantesForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                                 QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent)
{
    setObjectName(QStringLiteral("TRpt_NotasFaltantes"));
    setWindowTitle(QStringLiteral("Listagem de Notas Fiscais Faltantes"));
    def_labComentario->setText(QStringLiteral("Listagem de Notas Fiscais Faltantes"));
    def_labDescComentario->setText(
        QStringLiteral("Selecione abaixo os meses e o tipo de nota e clique em 'visualizar' ou 'imprimir'."));
    def_GroupBoxMes->setTitle(QStringLiteral("Mês Inicial"));
    def_GroupBoxMesFinal->setVisible(true);
    rgTipoRel->setVisible(false);

    RadioGroup1 = new QGroupBox(QStringLiteral("Conferir"), body());
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* itens = new QVBoxLayout(RadioGroup1);
    RadioGroup1Itens = new QButtonGroup(RadioGroup1);
    int i = 0;
    for (const QString& t : {QStringLiteral("Saída"), QStringLiteral("Serviço")}) {
        auto* b = new QRadioButton(t, RadioGroup1);
        // The ids follow the order of the labels, 0 for "Saída" and 1 for "Serviço". servico()
        // tests for 1, so the labels cannot be reordered alone.
        RadioGroup1Itens->addButton(b, i++);
        itens->addWidget(b);
    }
    RadioGroup1Itens->button(0)->setChecked(true);
    // count() - 1 places the group before the last item of the row. With another kind of layout
    // the cast gives null and nothing is inserted.
    if (auto* row = qobject_cast<QBoxLayout*>(body()->layout()))
        row->insertWidget(row->count() - 1, RadioGroup1, 0, Qt::AlignTop);

    ppReport1().setTemplateFile(reportsFolder() + QStringLiteral("NotasFaltantes.rtm"));
    ppReport1().setDataSet(QStringLiteral("plNotaFaltante"), &plNotaFaltante);
    // Evaluated at layout time, so the printed dates follow the months selected then.
    ppReport1().setVariable(QStringLiteral("ppVariable1Calc"),
                            [this](report::LayoutContext&) { return QVariant(registro().DataInicial().startOfDay()); });
    ppReport1().setVariable(QStringLiteral("ppVariable2Calc"),
                            [this](report::LayoutContext&) { return QVariant(registro().DataFinal().startOfDay()); });
}

bool TRpt_NotasFaltantesForm::servico() const
{
    return RadioGroup1Itens->checkedId() == 1;
}

void TRpt_NotasFaltantesForm::PrepareReport()
{
    // The range is checked before anything is read: a final month before
    // the first prints nothing.
    TRpt_RegistroForm::PrepareReport();
    const core::TsysControl& c = registro().control();
    // DataInicial is the first day of its month and DataFinal the last day of its own, so whole
    // months are searched.
    PreencheDataSet(plNotaFaltante,
                    {QStringLiteral("LA_ESPECIE"), QStringLiteral("LA_SERIE"), QStringLiteral("LA_NOTA_FISCAL")},
                    NotasFaltantes(registro().fiscal().database(), c.company, c.branch, registro().DataInicial(),
                                   registro().DataFinal(), servico()));
}

}  // namespace fiscal::books
