#include "audit/backup_reminder.h"

#include "settings/sys_control.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace fiscal::core {

TsysDlgViewAlertaBackup::TsysDlgViewAlertaBackup(QWidget* parent)
    : QDialog(parent), chkExibir_(new QCheckBox(QStringLiteral("Não exibir esta mensagem novamente"))),
      ok_(new QPushButton(QStringLiteral("&Ok")))
{
    setObjectName(QStringLiteral("TsysDlgViewAlertaBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    auto* picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    auto* text = new QLabel(QStringLiteral(
        "Faça cópias de segurança (backup) do banco de dados periodicamente e guarde-as fora deste computador.\n\n"
        "Em caso de dúvida sobre como fazer o backup, entre em contato com o suporte da Tarvel: "
        "suporte@tarvel.com.br."));
    text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(text);
    layout->addWidget(chkExibir_);
    layout->addWidget(ok_);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowBackupReminder(TsysControl& control, QWidget* parent,
                        const std::function<void(TsysDlgViewAlertaBackup&)>& runModal)
{
    if (!control.backupReminder) return;
    TsysDlgViewAlertaBackup dialog(parent);
    if (runModal) runModal(dialog);
    else dialog.exec();
    control.backupReminder = !dialog.chkExibir()->isChecked();
}

}  // namespace fiscal::core
