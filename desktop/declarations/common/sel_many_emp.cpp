/*
 * Keeps the companies and branches as one flat list in tree order, ticks parts of it, and hands
 * the ticked branches to a run one at a time. CriaSelManyEmp makes the dialog, whose FormCreate
 * has the model read the database and then lets build mirror the list into tree nodes. A model
 * item, its tick and its widget node share one index across items_, checked_ and nodes_. A click
 * travels from itemChanged through checked into the model, and showChecks paints the result back.
 * ProximaEmpresa needs the model alone, so the walk works without a window.
 */
#include "common/sel_many_emp.h"

#include "utils/sys_utils.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::declarations {

// ---- The tree's rules ----------------------------------------------------------

QString SelManyEmpModel::companyText(int company, const QString& name)
{
    return name.trimmed() + QLatin1Char('[') + core::ZeroPadNumber(company, 5) + QLatin1Char(']');
}

QString SelManyEmpModel::branchText(int company, int branch, const QString& name)
{
    // The bracket holds the company's number, not the branch's. The name is put in last, so a
    // percent sign followed by a digit inside it is not taken for a placeholder.
    return QStringLiteral("%1 - %2").arg(branch).arg(name.trimmed()) + QLatin1Char('[') +
           core::ZeroPadNumber(company, 5) + QLatin1Char(']');
}

void SelManyEmpModel::Fill(db::Connection& connection, int user, int company, int branch)
{
    // Reading again would rebuild the list and lose the user's ticks, so the test comes before a
    // transaction is opened.
    if (filled_) return;
    std::vector<EmpresaAcesso> companies;
    {
        // Only a transaction started here is ended here; an error leaves
        // the scope uncommitted and the model empty.
        db::ScopedTransaction transaction(connection);
        // The branches come from a second query per company, so ten companies cost eleven queries.
        for (const db::Row& r : connection.selectAll(QStringLiteral("select * from sp_list_emp_acesso( :usuario )"),
                                                     {{QStringLiteral("usuario"), user}})) {
            EmpresaAcesso e;
            e.id = r.value(QStringLiteral("ID_EMPRESA")).toInt();
            e.nome = r.value(QStringLiteral("EM_NOMERAZAO")).toString();
            for (const db::Row& f :
                 connection.selectAll(QStringLiteral("select * from sp_list_filial_acesso( :usuario, :empresa )"),
                                      {{QStringLiteral("usuario"), user}, {QStringLiteral("empresa"), e.id}}))
                e.filiais.push_back({f.value(QStringLiteral("ID_FILIAL")).toInt(),
                                     f.value(QStringLiteral("FL_NOME")).toString()});
            companies.push_back(std::move(e));
        }
        transaction.commit();
    }
    fill(companies, company, branch);
}

void SelManyEmpModel::fill(const std::vector<EmpresaAcesso>& companies, int company, int branch)
{
    // Callers can also reach this overload directly, so it repeats the test for a filled model.
    if (filled_) return;
    items_.clear();
    items_.push_back({1, -1, QStringLiteral("Empresa(s)"), std::nullopt});
    items_.push_back({2, 0, QStringLiteral("Selecionar Todas"), std::nullopt});
    for (const EmpresaAcesso& e : companies) {
        // The count before the push is the index the company is about to get. With two branches in
        // the first company, that company is node 2, its branches are 3 and 4, and the next
        // company is 5.
        const int companyNode = count();
        items_.push_back({3, 1, companyText(e.id, e.nome), std::nullopt});
        for (const EmpresaAcesso::Filial& f : e.filiais) {
            TRecordEmp r;
            // When the current pair is not among the branches read, nothing starts ticked, and a
            // walk then throws until the user ticks a branch.
            r.selected = e.id == company && f.id == branch;
            r.id_empresa = e.id;
            r.id_filial = f.id;
            // The text is reached by index because the push_back calls may move the items, which
            // would leave a reference to the company node dangling.
            r.empresa = items_[static_cast<size_t>(companyNode)].text;
            r.filial = QStringLiteral("%1 - %2").arg(f.id).arg(f.nome.trimmed());
            items_.push_back({4, companyNode, branchText(e.id, f.id, f.nome), r});
        }
    }
    // One flag per item, including those that are not branches. Branches take theirs from the
    // record, the rest start unticked.
    checked_.assign(items_.size(), false);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].record) checked_[i] = items_[i].record->selected;
    filled_ = true;
}

// Gives null for an index out of range and for a node that is not a branch. The pointer leads into
// items_, so it must not outlive the model or a rebuild of the list.
const TRecordEmp* SelManyEmpModel::record(int index) const
{
    if (index < 0 || index >= count()) return nullptr;
    const auto& r = items_[static_cast<size_t>(index)].record;
    return r ? &*r : nullptr;
}

int SelManyEmpModel::end(int index) const
{
    // A node's descendants follow it directly and have a higher level, so the first node of the
    // same or a lower level ends the subtree. With companies at 2 and 5 and branches at 3 and 4,
    // end(2) is 5 and end(3) is 4. The index must be valid; the callers here check it first.
    int i = index + 1;
    while (i < count() && items_[static_cast<size_t>(i)].level > items_[static_cast<size_t>(index)].level) ++i;
    return i;
}

SelManyEmpModel::Check SelManyEmpModel::checkState(int index) const
{
    if (index < 0 || index >= count()) return Check::Unchecked;
    // The state of a node above branches is counted afresh on each call, so no parent flag has to
    // be kept in step when a branch changes.
    int on = 0, branches = 0;
    const int last = end(index);
    for (int i = index + 1; i < last; ++i)
        if (items_[static_cast<size_t>(i)].record) {
            ++branches;
            if (checked_[static_cast<size_t>(i)]) ++on;
        }
    // Reached for a branch itself and for a company without branches.
    if (branches == 0) return checked_[static_cast<size_t>(index)] ? Check::Checked : Check::Unchecked;
    // With three branches below, none ticked gives Unchecked, one or two give Partial, and three
    // give Checked.
    return on == 0 ? Check::Unchecked : on == branches ? Check::Checked : Check::Partial;
}

void SelManyEmpModel::setChecked(int index, bool checked)
{
    if (index < 0 || index >= count()) return;
    const int last = end(index);
    // The range starts at the node itself, so a branch is handled by the same loop. The record's
    // flag has to change along with checked_, because the walk and ExisteSelecao read the record
    // while checkState reads checked_.
    for (int i = index; i < last; ++i) {
        checked_[static_cast<size_t>(i)] = checked;
        if (auto& r = items_[static_cast<size_t>(i)].record) r->selected = checked;
    }
}

bool SelManyEmpModel::ExisteSelecao() const
{
    // Looks at branches alone: a ticked company that has no branches does not count as a
    // selection.
    for (const Item& i : items_)
        if (i.record && i.record->selected) return true;
    return false;
}

bool ProximaEmpresa(const SelManyEmpModel* selecao, EmpresaCursor& cursor, int currentCompany, int currentBranch)
{
    if (!selecao) {
        // Never opened: the current pair, once after a reset.
        if (cursor.empresa == currentCompany && cursor.filial == currentBranch) return false;
        cursor.empresa = currentCompany;
        cursor.filial = currentBranch;
        return true;
    }
    // Tested on each call, before the cursor is used, so an empty selection throws instead of
    // ending the walk quietly.
    if (!selecao->ExisteSelecao()) throw SelecaoEmpresaError(QStringLiteral("Nenhuma Empresa Selecionada !"));
    // Resumes just after the branch yielded last. With nodes 3 and 4 ticked, a reset cursor yields
    // 3 and moves to 4, then yields 4 and moves to 5, and the third call finds nothing more.
    for (int i = std::max(cursor.index, 0); i < selecao->count(); ++i) {
        const TRecordEmp* r = selecao->record(i);
        if (!r || !r->selected) continue;
        cursor.empresa = r->id_empresa;
        cursor.filial = r->id_filial;
        cursor.index = i + 1;
        return true;
    }
    // Standing past the end makes further calls return false until the cursor is reset. The
    // company and branch keep the last pair yielded.
    cursor.index = selecao->count() + 1;
    return false;
}

// ---- The dialog ----------------------------------------------------------------

TsysDlgSelManyEmp::TsysDlgSelManyEmp(QWidget* parent)
    : FormDialog(parent, false), tree_(new QTreeWidget(this)), ok_(new QPushButton(QStringLiteral("&Ok")))
{
    setObjectName(QStringLiteral("TsysDlgSelManyEmp"));
    setWindowTitle(QStringLiteral("Seleção"));
    setHeading(QStringLiteral("Selecionando Empresa(s)"));
    setDescription(QStringLiteral("Selecione abaixo a(s) empresa(s) para o relatório e pressione Ok."));
    cancelButton()->hide();
    ok_->setObjectName(QStringLiteral("btnOk"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    addButton(ok_);

    tree_->setObjectName(QStringLiteral("EmpList"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setItemsExpandable(true);
    tree_->setIndentation(24);
    tree_->setUniformRowHeights(true);
    tree_->setStyleSheet(QStringLiteral("QTreeView::item { height: 22px; }"));
    // Long company names are read whole rather than cut.
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(false);
    tree_->setMinimumSize(420, 320);
    body()->addWidget(tree_);
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { checked(item); });
}

void TsysDlgSelManyEmp::FormCreate(db::Connection& connection, int user, int company, int branch)
{
    // Opening the dialog again keeps the earlier choice. If Fill throws, build is not reached and
    // the tree stays empty.
    if (model_.isFilled()) return;
    model_.Fill(connection, user, company, branch);
    build();
}

void TsysDlgSelManyEmp::build()
{
    // Setting a node's text already emits itemChanged, before its index is stored. Without this
    // flag the handler would read index 0 and an unticked box, and would clear the whole model.
    inHandler_ = true;
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    nodes_.clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (int i = 0; i < model_.count(); ++i) {
        const SelManyEmpModel::Item& it = model_.item(i);
        // A parent stands before its children in the list, so its widget node already exists here.
        auto* node = it.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(nodes_[static_cast<size_t>(it.parent)]);
        node->setText(0, it.text);
        node->setToolTip(0, it.text);
        node->setIcon(0, icon);
        // The automatic tristate flag is left out, so Qt does not spread ticks by itself and the
        // model alone decides. A click on a partly ticked box arrives as Checked.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The handler finds the model item through this index.
        node->setData(0, Qt::UserRole, i);
        nodes_.push_back(node);
    }
    tree_->expandAll();
    tree_->setUpdatesEnabled(true);
    inHandler_ = false;
    showChecks();
}

void TsysDlgSelManyEmp::checked(QTreeWidgetItem* item)
{
    if (inHandler_ || !item) return;
    // A tick reaches every node below the ticked one; the nodes above show
    // whether all, some or none of their branches are ticked.
    model_.setChecked(item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
    showChecks();
}

void TsysDlgSelManyEmp::showChecks()
{
    // setCheckState emits itemChanged too; the flag keeps these repaints from being taken for the
    // user's clicks.
    inHandler_ = true;
    // The whole tree is repainted, since one tick can change nodes both below and above it.
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
        const SelManyEmpModel::Check c = model_.checkState(i);
        nodes_[static_cast<size_t>(i)]->setCheckState(0, c == SelManyEmpModel::Check::Checked   ? Qt::Checked
                                                         : c == SelManyEmpModel::Check::Partial ? Qt::PartiallyChecked
                                                                                                : Qt::Unchecked);
    }
    inHandler_ = false;
}

void CriaSelManyEmp(std::unique_ptr<TsysDlgSelManyEmp>& dialog, db::Connection& connection, int user, int company,
                    int branch, QWidget* parent)
{
    if (dialog) return;
    // The dialog stays in a local pointer until it is filled, so an exception destroys it and
    // leaves the caller's variable null.
    auto made = std::make_unique<TsysDlgSelManyEmp>(parent);
    made->FormCreate(connection, user, company, branch);
    dialog = std::move(made);
}

}  // namespace fiscal::declarations
