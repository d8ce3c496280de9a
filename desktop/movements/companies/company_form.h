#pragma once
// The rules of the companies form on the base data-entry form: the company
// row (EMPRESA) in defTable and its branches in a memory table read at the
// first day of the working month, each row with its edit state. The save
// writes the company and then every branch (new records, corrections and
// deletions, opening balances, books and access) in the base form's one
// transaction. The questions of the save are asked before it starts and the
// company checks refuse a save before anything is written.

#include "companies/company_reinf.h"
#include "forms/data_entry.h"

#include <QDate>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

class CompanyForm : public core::DataEntryForm {
public:
    // Edit states of a branch row (DATA_STATE).
    enum RowState { Loaded = 0, New = 1, Changed = 2, DeleteBranch = 3, DeleteRecord = 4 };

    CompanyForm(core::FormContext context, bool rightsPresent, int rights, core::TsysDataModules_Fiscal& fiscal);

    void Initialize() override;

    // The branch list of the company shown; rows in states 3 and 4 are kept
    // for the save but no longer shown.
    core::TDataSet tbFilial;
    // "Propriedade Empresa": the company's one row of properties, saved with it.
    core::TDetailQuery qryPropriedade;
    QDate exercicio() const { return exercicio_; }

    // The list read again from the database for the company in defTable.
    void CarregaFiliais();
    // "&Nova Filial": the pending row posted, a new row appended.
    void NovaFilial();
    // "&Alterar Filial": the current row into edit.
    void AlterarFilial();
    // "&Excluir Filial" and "Excluir Registro do Estabelecimento", asked
    // first; false when the user said no.
    bool ExcluirFilial();
    bool ExcluirRegistroFilial();
    // Posts the branch row in edit, with its checks.
    void PostFilial();
    // The rows shown in the grid (states 0 to 2), in list order.
    std::vector<int> VisibleRows() const;
    // Moves the list to row index (0-based).
    void GoToRow(int index);

    // The EFD-Reinf records and the two property columns of the second
    // connection (none open: nothing read or written there).
    CompanyReinf reinf{nullptr};
    void setTarvelConnection(db::Connection* tarvel) { reinf.setConnection(tarvel); }
    // The records read again for the company and the branch row shown.
    void LoadReinf();

    void SaveRecord() override;
    void CopyQueryToTable(bool append, bool mute) override;
    void DatabaseInsert() override;
    void PostDetails() override;
    void CancelDetails() override;

    // The checks of a branch row; throws EsysDatabaseError with the message.
    void CheckBranchRow(const core::TDataSet& row) const;

protected:
    void defTableBeforePost() override;

private:
    void describeTable();
    void describeBranches();
    void describeProperties();
    int company() const;
    int user() const;
    QDate workingMonth() const { return exercicio_; }
    QDate balanceDate(int branch, const QDate& recordMonth) const;
    int regimeTax(int regime, const char* kind) const;
    void readBalances();
    void writeBalances(int branch, const core::TDataSet& row, const QDate& recordMonth);
    void createBooks(int branch, int year);
    int insertBranch(const core::TDataSet& row, int branch, const QDate& exercise);
    void updateBranch(const core::TDataSet& row, const QDate& exercise);
    QString companyRefusal() const;
    void setRowState(int state);

    core::TsysDataModules_Fiscal& fiscal_;
    QDate exercicio_;
    bool checksOff_ = false;
    bool firstRow_ = false;
    int stageRow_ = -1;
    int savedCompany_ = 0, savedBranch_ = 0;
};

}  // namespace fiscal::movements
