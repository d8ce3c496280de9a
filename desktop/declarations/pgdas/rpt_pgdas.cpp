/*
 * Builds a form with a masked code field, a browser list and one button, and binds them to a
 * PgdasLauncher. The constructor loads the branch's data and shows the stored code, so a database
 * error at that point leaves the constructor. A click, or Enter in the code field, hands the
 * current month and both typed values to Conectar, shows its message and keeps its result.
 */
#include "pgdas/rpt_pgdas.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace fiscal::pgdas {

// Company, branch and root folder are fixed when the form is made; only the month is taken from
// the settings again at each click.
TRpt_Pgdas::TRpt_Pgdas(core::TsysControl& settings, db::Connection& database, QWidget* parent,
                       core::DetachedStarter start)
    : TsysFormReport(settings, parent),
      launcher_(std::make_unique<PgdasLauncher>(database, settings.company, settings.branch, settings.rootFolder(),
                                                std::move(start)))
{
    setObjectName(QStringLiteral("TRpt_Pgdas"));
    setWindowTitle(QStringLiteral("Pgdas"));
    def_labComentario->setText(QStringLiteral("Pgdas"));
    def_labDescComentario->setText(
        QStringLiteral("Digite o código de acesso da filial, escolha o navegador e clique em 'Conectar'."));
    // Nothing here prints: the month goes to the outside program.
    def_btnPrinter->setEnabled(false);
    def_btnEdit->setEnabled(false);
    mnuDevice->setEnabled(false);

    auto* row = new QHBoxLayout(body());
    row->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Button1 = new QPushButton(QStringLiteral("Conectar"), body());
    Button1->setObjectName(QStringLiteral("Button1"));
    Label1 = new QLabel(QStringLiteral("Código Acesso"), body());
    Label1->setObjectName(QStringLiteral("Label1"));
    EditCodigoAcesso = new QLineEdit(body());
    EditCodigoAcesso->setObjectName(QStringLiteral("EditCodigoAcesso"));
    EditCodigoAcesso->setEchoMode(QLineEdit::Password);
    EditCodigoAcesso->setMinimumWidth(180);
    Label1->setBuddy(EditCodigoAcesso);
    Label2 = new QLabel(QStringLiteral("Navegador"), body());
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(body());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Free text is allowed but not added to the list. A name typed here reaches Conectar as it
    // stands, and ProblemaNavegador refuses what is not in the list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(NavegadoresPgdas());
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setMinimumWidth(145);
    Label2->setBuddy(ComboBox1);
    row->addWidget(Button1);
    row->addSpacing(12);
    row->addWidget(Label1);
    row->addWidget(EditCodigoAcesso);
    row->addSpacing(12);
    row->addWidget(Label2);
    row->addWidget(ComboBox1);
    row->addStretch();
    setTabOrder(Button1, EditCodigoAcesso);
    setTabOrder(EditCodigoAcesso, ComboBox1);
    connect(Button1, &QPushButton::clicked, this, &TRpt_Pgdas::Button1Click);
    connect(EditCodigoAcesso, &QLineEdit::returnPressed, this, &TRpt_Pgdas::Button1Click);

    // Must come before Carrega, which would otherwise look the branch up with an invalid date.
    launcher_->setPeriodo(settings.year, settings.month);
    launcher_->Carrega();
    EditCodigoAcesso->setText(launcher_->codigoGravado());
    setFocusProxy(EditCodigoAcesso);
}

TRpt_Pgdas::~TRpt_Pgdas() = default;

void TRpt_Pgdas::Button1Click()
{
    // Cleared first, so a Conectar that throws leaves Nada here and not the result of the click
    // before.
    ultimo_ = PgdasLauncher::Resultado::Nada;
    core::RunAction([this] {
        launcher_->setPeriodo(settings().year, settings().month);
        const PgdasLauncher::Conexao c = launcher_->Conectar(EditCodigoAcesso->text(), ComboBox1->currentText());
        ultimo_ = c.resultado;
        using R = PgdasLauncher::Resultado;
        // Refused input and a failed start are warnings and bring the user back to the code field.
        // Of the other results only SemModulo has a message, shown as information; Nada and
        // Iniciado show nothing.
        if (c.resultado == R::Recusado || c.resultado == R::NaoIniciado) {
            core::ShowWarningMessage(c.mensagem);
            EditCodigoAcesso->setFocus();
        } else if (!c.mensagem.isEmpty()) {
            core::ShowInfoMessage(c.mensagem);
        }
    });
}

}  // namespace fiscal::pgdas
