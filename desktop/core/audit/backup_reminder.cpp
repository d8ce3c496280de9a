/*
 * Shows a dialog that advises making backups and explains how to copy this installation's
 * database. ShowBackupReminder does nothing while the setting is off; otherwise it works out where
 * the database lies, passes that to the dialog, runs it and stores the checkbox's answer back in
 * the setting.
 */
#include "audit/backup_reminder.h"

#include "settings/sys_control.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace fiscal::core {

// The widgets are created without a parent; adding them to the dialog's layout makes the dialog
// their owner.
TsysDlgViewAlertaBackup::TsysDlgViewAlertaBackup(QWidget* parent)
    : QDialog(parent), chkExibir_(new QCheckBox(QStringLiteral("Não exibir esta mensagem novamente"))),
      ok_(new QPushButton(QStringLiteral("&Ok"))), howTo_(new QLabel)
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
    howTo_->setObjectName(QStringLiteral("lblComoFazer"));
    howTo_->setWordWrap(true);
    howTo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The instructions stay hidden until setHowTo gives them a database to name.
    howTo_->setVisible(false);
    layout->addWidget(howTo_);
    layout->addWidget(chkExibir_);
    layout->addWidget(ok_);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void TsysDlgViewAlertaBackup::setHowTo(const QString& databaseFile)
{
    // The single arg() call replaces both occurrences of %1, so the file to copy and the gbak
    // source are the same.
    howTo_->setText(QStringLiteral(
                        "Como fazer: com o programa fechado, copie o arquivo do banco de dados\n  %1\n"
                        "ou, com ele aberto, use o gbak do Firebird:\n"
                        "  gbak -b %1 copia.fbk\n"
                        "Para restaurar: gbak -c copia.fbk novo.fdb, e aponte o alias para o novo arquivo.")
                        .arg(databaseFile));
    howTo_->setVisible(true);
}

void ShowBackupReminder(TsysControl& control, QWidget* parent,
                        const std::function<void(TsysDlgViewAlertaBackup&)>& runModal)
{
    if (!control.backupReminder) return;
    TsysDlgViewAlertaBackup dialog(parent);
    // The database of an installation on this desktop lies under its root;
    // a server's is named by its host and path.
    const QString host = control.hostName.trimmed();
    // An empty host name means this desktop, as "localhost" does in any case. Another host with a
    // path is shown in Firebird's host:path form, such as "servidor:/dados/x.fdb".
    const bool local = host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    if (!local && !control.hostPath.trimmed().isEmpty())
        dialog.setHowTo(host + u':' + control.hostPath.trimmed());
    else
        dialog.setHowTo(QDir::toNativeSeparators(QDir(control.rootFolder()).filePath(QStringLiteral("Dados/FISCAL.FDB"))));
    if (runModal) runModal(dialog);
    else dialog.exec();
    // The result of the dialog is not consulted, so a ticked box turns the reminder off even when
    // the window is closed without the button.
    control.backupReminder = !dialog.chkExibir()->isChecked();
}

}  // namespace fiscal::core
