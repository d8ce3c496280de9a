#pragma once
// "Excluir Lançamentos": deletes a period's normal or imported postings of
// one or several branches of the company in one transaction.

#include "dialogs/form_dialog.h"
#include "dialogs/sel_many.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;

namespace fiscal::core {
class TsysDataModules;
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

struct DeletePostingsChoice {
    QDate first, last;
    bool normal = false;    // "Lançamentos Normais"
    bool imported = false;  // "Lançamentos Importados"
    bool exits = false, entries = false, services = false, servicesTaken = false;
    std::vector<int> branches;
};

class DeletePostingsModel {
public:
    DeletePostingsModel(core::TsysDataModules& data, core::TsysDataModules_Fiscal& fiscal, int company, int user);

    // The first message of the checks; empty when the choice may run.
    static QString check(const DeletePostingsChoice& choice);
    // The logged user's US_SUPER is "S", read from the database now.
    bool userIsSupervisor() const;
    // The branches the user may reach in the company (ID_FILIAL, FL_NOME).
    std::vector<db::Row> branches() const;
    // Runs the delete; throws (with nothing changed) on a failed check, a
    // refused right or a database error.
    void run(const DeletePostingsChoice& choice);

private:
    core::TsysDataModules& data_;
    core::TsysDataModules_Fiscal& fiscal_;
    int company_, user_;
};

class TsysDeleteLancamentos : public core::FormDialog {
public:
    TsysDeleteLancamentos(core::TsysDataModules& data, core::TsysDataModules_Fiscal& fiscal, int company,
                          int branch, int user, const QDate& month, QWidget* parent = nullptr);
    DeletePostingsModel& model() { return model_; }
    DeletePostingsChoice choice() const;

    QDateEdit *firstEdit, *lastEdit;
    QCheckBox *normalBox, *importedBox, *exitsBox, *entriesBox, *servicesBox, *servicesTakenBox;
    QPushButton *branchesButton, *deleteButton;
    std::vector<int> chosenBranches;

    // Shows the branch selection and keeps what was checked.
    void chooseBranches();
    void deletePostings();

private:
    DeletePostingsModel model_;
    std::unique_ptr<core::SelManyDialog> selection_;
    int branch_;
};

}  // namespace fiscal::movements
