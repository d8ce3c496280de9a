#pragma once
// The reminder to make backups, shown when the program ends while the
// "AlertaBackup" setting is on; ticking "Não exibir esta mensagem
// novamente" turns the setting off.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace fiscal::core {

class TsysControl;

class TsysDlgViewAlertaBackup : public QDialog {
public:
    explicit TsysDlgViewAlertaBackup(QWidget* parent = nullptr);
    QCheckBox* chkExibir() const { return chkExibir_; }
    // How the copy is made, naming the database file of a local installation.
    void setHowTo(const QString& databaseFile);
    QLabel* howTo() const { return howTo_; }
    QPushButton* okButton() const { return ok_; }

private:
    QCheckBox* chkExibir_;
    QPushButton* ok_;
    QLabel* howTo_;
};

// runModal replaces the modal loop (tests); by default exec().
void ShowBackupReminder(TsysControl& control, QWidget* parent = nullptr,
                        const std::function<void(TsysDlgViewAlertaBackup&)>& runModal = {});

}  // namespace fiscal::core
