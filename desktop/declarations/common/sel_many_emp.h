#pragma once
// The choice of several companies and branches for the declarations and
// reports that run over more than one: a check tree of the branches the
// user may browse, grouped by company, and the walk over the ticked ones.
// Without the dialog a run works on the current company and branch alone.
//
// The rules (filling, ticking, the walk) live in SelManyEmpModel and
// ProximaEmpresa; TsysDlgSelManyEmp only shows the tree and forwards ticks.

#include "db/database.h"
#include "dialogs/form_dialog.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::declarations {

// A run stopped because the dialog exists and nothing is ticked in it.
class SelecaoEmpresaError : public std::runtime_error {
public:
    explicit SelecaoEmpresaError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One branch of the tree. Its selected flag follows the branch node's tick.
struct TRecordEmp {
    bool selected = false;
    int id_empresa = 0;
    int id_filial = 0;
    QString empresa;  // the company node's text
    QString filial;   // "<branch> - <name>"
};

// The companies and branches as read for the user: companies by name,
// each with its branches as the database listed them.
struct EmpresaAcesso {
    int id = 0;
    QString nome;
    struct Filial {
        int id = 0;
        QString nome;
    };
    std::vector<Filial> filiais;
};

// The tree in its absolute order: 0 "Empresa(s)", 1 "Selecionar Todas",
// then every company followed by its branches.
class SelManyEmpModel {
public:
    enum class Check { Unchecked, Partial, Checked };
    struct Item {
        int level = 0;  // 1 root, 2 "Selecionar Todas", 3 company, 4 branch
        int parent = -1;
        QString text;
        std::optional<TRecordEmp> record;  // branches only
    };

    // The node texts: "ACME[00012]" and "3 - LOJA[00012]".
    static QString companyText(int company, const QString& name);
    static QString branchText(int company, int branch, const QString& name);

    bool isFilled() const { return filled_; }
    // Reads the companies and branches the user may browse, once: a filled
    // model is left as it is. The reading runs in the connection's
    // transaction, started (and then committed) here only when none is
    // active. A failing read throws and leaves the model empty.
    void Fill(db::Connection& connection, int user, int company, int branch);
    // The same from what was read: the current branch alone is ticked.
    void fill(const std::vector<EmpresaAcesso>& companies, int company, int branch);

    int count() const { return static_cast<int>(items_.size()); }
    const Item& item(int index) const { return items_.at(static_cast<size_t>(index)); }
    const TRecordEmp* record(int index) const;
    // A branch's own tick; above it, whether all, some or none of the
    // branches below are ticked (a node with none below keeps its own).
    Check checkState(int index) const;
    // Ticks or unticks the node and every node below it.
    void setChecked(int index, bool checked);
    bool ExisteSelecao() const;

private:
    int end(int index) const;  // one past the last node below it

    std::vector<Item> items_;
    std::vector<bool> checked_;
    bool filled_ = false;
};

// Where a walk stands: the next node to look at and the pair it yielded
// last. A run starts from a reset cursor.
struct EmpresaCursor {
    int index = 0;
    int empresa = 0;
    int filial = 0;
    void reset() { *this = EmpresaCursor(); }
};

// The next company and branch of a run, into the cursor; false when there
// is none left. With a selection (the dialog was created) the ticked
// branches in tree order, and "Nenhuma Empresa Selecionada !" when none is
// ticked; without one the current pair, once.
bool ProximaEmpresa(const SelManyEmpModel* selecao, EmpresaCursor& cursor, int currentCompany, int currentBranch);

class TsysDlgSelManyEmp : public core::FormDialog {
    Q_OBJECT
public:
    explicit TsysDlgSelManyEmp(QWidget* parent = nullptr);

    // Fills the model and the tree once (the dialog's creation).
    void FormCreate(db::Connection& connection, int user, int company, int branch);
    bool ExisteSelecao() const { return model_.ExisteSelecao(); }
    const SelManyEmpModel& model() const { return model_; }

    QTreeWidget* EmpList() const { return tree_; }
    QPushButton* btnOk() const { return ok_; }
    // The tree's node of a model index (absolute order).
    QTreeWidgetItem* node(int index) const { return nodes_.at(static_cast<size_t>(index)); }

private:
    void build();
    void checked(QTreeWidgetItem* item);
    void showChecks();

    SelManyEmpModel model_;
    QTreeWidget* tree_;
    QPushButton* ok_;
    std::vector<QTreeWidgetItem*> nodes_;
    bool inHandler_ = false;
};

// Creates and fills the dialog into the caller's variable when it is still
// empty; otherwise leaves it as it is (with the user's ticks). The caller
// shows it modally and frees it when it closes. When the filling fails the
// variable stays empty and the error propagates.
void CriaSelManyEmp(std::unique_ptr<TsysDlgSelManyEmp>& dialog, db::Connection& connection, int user, int company,
                    int branch, QWidget* parent = nullptr);

// The walk over the dialog the caller keeps (none when never created).
inline bool ProximaEmpresa(const TsysDlgSelManyEmp* dialog, EmpresaCursor& cursor, int currentCompany,
                           int currentBranch)
{
    return ProximaEmpresa(dialog ? &dialog->model() : nullptr, cursor, currentCompany, currentBranch);
}

}  // namespace fiscal::declarations
