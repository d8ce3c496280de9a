#include "books/listings/super_simples_form.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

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
    def_cboMesFinal->setCurrentIndex(def_cboMes->currentIndex());

    ppReport1().setTemplateFile(reportsFolder() + QStringLiteral("ConfSuperSimples.rtm"));
    ppReport1().setDataSet(QStringLiteral("TableApuracao"), &TableApuracao);
    ppReport1().setVariable(QStringLiteral("ppMes"), [this](report::LayoutContext&) {
        return QVariant(def_cboMes->currentText() + u'/' + QString::number(registro().AnoExercicio()));
    });
}

void TRpt_SuperSimples::PrepareReport()
{
    const core::TsysControl& c = registro().control();
    def_cboMesFinal->setCurrentIndex(def_cboMes->currentIndex());
    TRpt_RegistroForm::PrepareReport();
    const db::Row linha = TableSuperSimples(registro().fiscal(), c.company, c.branch, registro().DataInicial());
    PreencheDataSet(TableApuracao, ColunasSuperSimples(), {linha});
}

}  // namespace fiscal::books
