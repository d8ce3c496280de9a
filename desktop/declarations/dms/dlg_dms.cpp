/*
 * Collects the month, the kind of service and the folder, and hands them to the DmsForm it holds,
 * which does the reading and writing. A click on the button copies the controls into form_, marks
 * the window busy, runs the form within the same call and then shows its error or the success
 * message. The run and the closing methods share busy_: while it is set, a second run is refused
 * and the window stays open.
 */
#include "dms/dlg_dms.h"

#include "common/declaration_file.h"
#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "dms/dms_layout.h"
#include "utils/sys_format.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace fiscal::dms {

TsysDlgDMS::TsysDlgDMS(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month,
                       QWidget* parent)
    : FormDialog(parent, false), form_(fiscal, company, branch, year, month)
{
    setObjectName(QStringLiteral("sysDlgDMS"));
    setWindowTitle(QStringLiteral("DMS"));
    setHeading(QStringLiteral("DMS - Declaração Mensal de Serviços"));
    setDescription(QStringLiteral("Informe abaixo os dados para gerar a DMS."));
    cancelButton()->setText(QStringLiteral("&Fechar"));

    def_GroupBoxMes = new QGroupBox(QStringLiteral("Mês"), this);
    def_GroupBoxMes->setObjectName(QStringLiteral("def_GroupBoxMes"));
    def_cboMes = new QComboBox(def_GroupBoxMes);
    def_cboMes->setObjectName(QStringLiteral("def_cboMes"));
    def_cboMes->addItems(core::MonthCaptions());
    // The list counts from 0 and the month from 1, so month 3 selects index 2; a month outside
    // 1..12 falls back to the first entry.
    def_cboMes->setCurrentIndex(month >= 1 && month <= 12 ? month - 1 : 0);
    (new QHBoxLayout(def_GroupBoxMes))->addWidget(def_cboMes);
    body()->addWidget(def_GroupBoxMes);

    GroupBox1 = new QGroupBox(QStringLiteral("Tipo do Serviço Prestado"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    cboTipoServico = new QComboBox(GroupBox1);
    cboTipoServico->setObjectName(QStringLiteral("cboTipoServico"));
    // The entries must keep the order of dmsServiceKinds(), because the chosen index goes to
    // form_.kindIndex and is looked up in that same list.
    cboTipoServico->addItems(dmsServiceKinds());
    cboTipoServico->setCurrentIndex(0);
    (new QHBoxLayout(GroupBox1))->addWidget(cboTipoServico);
    body()->addWidget(GroupBox1);

    gbFile = new QGroupBox(QStringLiteral("&Local do Arquivo ( não especificar o nome do arquivo )"), this);
    gbFile->setObjectName(QStringLiteral("gbFile"));
    // form_ is built in the initializer list, so its default folder is already there to fill the
    // edit.
    EditArquivo = new QLineEdit(form_.folder, gbFile);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    SpeedButton1 = new QToolButton(gbFile);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout(gbFile);
    fileRow->addWidget(EditArquivo);
    fileRow->addWidget(SpeedButton1);
    body()->addWidget(gbFile);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    LabelMsg = new QLabel(QStringLiteral("Por favor aguarde...isso pode levar alguns minutos."), this);
    LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
    Animate = new QProgressBar(this);
    Animate->setObjectName(QStringLiteral("Animate"));
    // A range of 0 to 0 makes Qt draw a moving busy bar, since the run gives no progress figures.
    Animate->setRange(0, 0);
    Animate->setTextVisible(false);
    LabelMsg->setVisible(false);
    Animate->setVisible(false);
    body()->addWidget(LabelMsg);
    body()->addWidget(Animate);
    // The choices keep their height at the top of a tall page.
    body()->addStretch();

    btnDMS = new QPushButton(QStringLiteral("Gerar DMS"), this);
    btnDMS->setObjectName(QStringLiteral("btnDMS"));
    addButton(btnDMS);
    connect(btnDMS, &QPushButton::clicked, this, [this] { GeraDMS(); });
}

void TsysDlgDMS::showEvent(QShowEvent* event)
{
    FormDialog::showEvent(event);
    // In the hosted mode the file goes to the client's own folder, shown
    // and not to be changed.
    if (core::dialogContext().hosted) {
        // A null refusal is allowed here because the hosted branch of targetFolder() returns
        // before using it; the call also creates the folder. run() works the folder out again, so
        // this text is for display only.
        EditArquivo->setText(QDir::toNativeSeparators(form_.targetFolder(nullptr)));
        EditArquivo->setReadOnly(true);
        SpeedButton1->setVisible(false);
    }
}

void TsysDlgDMS::SpeedButton1Click()
{
    QFileDialog dialog(this, QStringLiteral("Local do Arquivo"), EditArquivo->text().trimmed());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The dialog speaks the program's language whatever the machine's is.
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Procurar em:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Pasta:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Escolher"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    EditArquivo->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void TsysDlgDMS::setBusy(bool busy)
{
    LabelMsg->setVisible(busy);
    Animate->setVisible(busy);
    for (QWidget* w : std::initializer_list<QWidget*>{btnDMS, def_GroupBoxMes, gbFile}) w->setEnabled(!busy);
    busy_ = busy;
}

void TsysDlgDMS::GeraDMS()
{
    if (busy_) return;
    // The choices are copied before the run, which reads form_ and not the controls; index 2
    // becomes month 3.
    form_.month = def_cboMes->currentIndex() + 1;
    form_.kindIndex = cboTipoServico->currentIndex();
    form_.folder = EditArquivo->text();

    setBusy(true);
    QString error;
    // DmsError derives from std::exception through std::runtime_error, so its handler has to stand
    // before the general one, or its own message() would not be used.
    try {
        form_.run();
    } catch (const DmsError& e) {
        error = e.message();
    } catch (const declarations::DeclarationFileError& e) {
        error = e.message();
    } catch (const db::Error& e) {
        error = QStringLiteral("Erro ao ler os lançamentos: ") + e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Reached after success and after each caught error, so the controls are back before a message
    // box opens.
    setBusy(false);
    if (!error.isEmpty()) {
        core::ShowErrorMessage(error);
        return;
    }
    core::ShowInfoMessage(QStringLiteral("DMS gerada com SUCESSO !"));
}

void TsysDlgDMS::reject()
{
    if (busy_) {
        if (core::ConfirmYesNo(QStringLiteral("Deseja cancelar a operação ?"))) busy_ = false;
        return;
    }
    FormDialog::reject();
}

void TsysDlgDMS::done(int result)
{
    // QDialog's accept() and reject() both end in done(), so this check also stops a close that
    // does not come through the reject() above.
    if (busy_) return;
    FormDialog::done(result);
}

void TsysDlgDMS::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        event->ignore();
        return;
    }
    FormDialog::closeEvent(event);
}

}  // namespace fiscal::dms
