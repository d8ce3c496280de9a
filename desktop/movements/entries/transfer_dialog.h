#pragma once
// The transfer of an exit's goods to another branch of the company: the
// receiving branch and the supplier under which the goods enter there, and
// the entry's tax lines copied from the exit, with the CFOP digit and the
// ICMS rate the receiving side asks for. TransferModel holds the rules and
// is used without a window; TsysDlgTransferencia only shows it. The exit
// form reads the results after its own insert to write the counter-entry.

#include "entries/entry_lines.h"

#include "dialogs/form_dialog.h"
#include "table/sys_dataset.h"

#include <QDate>
#include <QHash>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

// A refused row or finish; the text is shown to the user as it is.
using TransferError = core::EsysDatabaseError;

struct TransferChoice {
    int id = 0;
    QString name;
};

class TransferModel {
public:
    // The taxes, the entry CFOPs and the company's suppliers are read here,
    // once per dialog.
    TransferModel(core::TsysDataModules_Fiscal& fiscal, int company, int branch);

    // The branches at the exit month and the exit's lines with the entry
    // digit. The exit's person is preselected when it is a listed supplier;
    // digit and rates stay as the exit form gave them until a person is
    // chosen here.
    void prepare(const std::vector<TaxLine>& exitLines, int exitPerson, const QDate& exitMonth,
                 const QString& entryDigit);

    const std::vector<TransferChoice>& branches() const { return branches_; }
    const std::vector<TransferChoice>& persons() const { return persons_; }
    // With no other branch to choose the branch boxes cannot be changed.
    bool branchLocked() const { return branches_.size() <= 1; }
    // Codes outside the lists choose nothing (0).
    void chooseBranch(int id);
    // With a branch chosen as well, the receiving digit and rate follow the
    // person's state: every row's CFOP, and the rate and tax of the ICMS
    // and substitution rows.
    void choosePerson(int id);
    int branch() const { return branch_; }
    int person() const { return person_; }
    QString digit() const { return digit_; }
    bool canFinish() const { return branch_ >= 1 && person_ > 0; }

    // Pickers of the grid and the description shown for a row's tax.
    const std::vector<TaxInfo>& exitTaxes() const { return exitTaxes_; }
    const QStringList& entryCfops() const { return entryCfops_; }
    QString taxDescription(int taxId) const;

    const std::vector<TaxLine>& items() const { return items_; }
    // The row being edited; index items().size() is a new row. Another row
    // being edited is posted first.
    void editItem(int index);
    bool isEditing() const { return editing_.has_value(); }
    int editingIndex() const { return editingIndex_; }
    TaxLine& editing() { return *editing_; }
    // Typed base or rate: the tax follows them (rate above 0 only).
    void setEditedBase(Currency base);
    void setEditedRate(Currency rate);
    // Throws TransferError when the CFOP does not start with the digit; the
    // row then stays in edit.
    void postItem();
    void cancelItem();
    void removeItem(int index);

    // The entry header's totals by the entry tax list.
    const HeaderTotals& totals() const { return totals_; }

    // Posts the row in edit; throws TransferError unless the transfer may end.
    void finish();

private:
    void applyDigitAndRate(const QString& digit, std::optional<Currency> rate);
    void recalcTotals();

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch0_;
    EntryContext entry_;  // the entry tax list and the entry CFOPs
    std::vector<TaxInfo> exitTaxes_;
    QStringList entryCfops_;
    QHash<int, QString> descriptions_;
    std::vector<TransferChoice> branches_, persons_;
    int branch_ = 0, person_ = 0;
    QString digit_;
    std::vector<TaxLine> items_;
    std::optional<TaxLine> editing_;
    int editingIndex_ = -1;
    bool typed_ = false;
    HeaderTotals totals_;
};

class TsysDlgTransferencia : public core::FormDialog {
public:
    TsysDlgTransferencia(core::TsysDataModules_Fiscal& fiscal, int company, int branch, QWidget* parent = nullptr);

    static std::unique_ptr<TsysDlgTransferencia> Cria(core::TsysDataModules_Fiscal& fiscal, int company,
                                                      int branch, QWidget* parent = nullptr);
    void Prepara(const std::vector<TaxLine>& exitLines, int exitPerson, const QDate& exitMonth,
                 const QString& entryDigit);

    // What the exit form writes into the receiving branch.
    int destinationBranch() const { return model_.branch(); }
    int destinationPerson() const { return model_.person(); }
    QString costCentre() const;
    const HeaderTotals& totals() const { return model_.totals(); }
    const std::vector<TaxLine>& items() const { return model_.items(); }
    TransferModel& model() { return model_; }

    QLineEdit *editFilial, *editPessoa;
    QComboBox *cboFilial, *cboPessoa;
    QTableWidget* gridItem;
    QLineEdit *editTotIcms, *editTotSubst, *editTotIpi, *editTotOutro, *editTotValorContabil;
    QLineEdit* editCusto;
    QPushButton* btnFinalizar;

    // Grid columns.
    enum Column { ColImposto, ColCfop, ColBase, ColAliquota, ColImpostoValor, ColIsentas, ColOutras,
                  ColContabil, ColObservacao, ColumnCount };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void cellEdited(int row, int column);
    void currentRowLeft(int row, int previousRow);

    TransferModel model_;
    bool filling_ = false;
};

}  // namespace fiscal::movements
