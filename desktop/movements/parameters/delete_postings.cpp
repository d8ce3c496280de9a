/*
 * Deletes the postings of a date range for chosen branches, tables and origins, and resets the
 * assessment status of the months touched. The window gathers its check boxes, dates and branches
 * into one choice, has the model check it, and then hands it to the model's run. There the choice
 * is checked again, the supervisor right is read from the database, and the status resets and
 * deletes run between the opening and the commit of one transaction. Refusals and database
 * failures come back as exceptions, which the window turns into messages.
 */
#include "parameters/delete_postings.h"

#include "dialogs/day_date_edit.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "login/user_access.h"
#include "settings/sys_data_modules.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <stdexcept>

namespace fiscal::movements {

namespace {

// Ties a table and its date column to the flag that selects it. The pointer to member lets one
// loop in run serve all the tables, so a further kind of posting needs a flag and a row here.
struct PostingTable {
    const char* table;
    const char* dateColumn;
    bool DeletePostingsChoice::*chosen;
};

// In the order the deletes run: exits, entries, services, services taken.
const PostingTable kTables[] = {
    {"LANCAMENTO_SAIDA", "LA_SAIDA", &DeletePostingsChoice::exits},
    {"LANCAMENTO_ENTRADA", "LA_ENTRADA", &DeletePostingsChoice::entries},
    {"LANCAMENTO_SERVICO", "LA_SAIDA", &DeletePostingsChoice::services},
    {"LANCAMENTO_SERVICO_ENT", "LA_SAIDA", &DeletePostingsChoice::servicesTaken},
};

// Marks refusals whose text is already meant for the user. deletePostings catches it before
// std::exception and shows the text alone as a warning, while other failures get an error box with
// a prefix. Code outside these sources' unnamed namespace can catch it only as a
// std::runtime_error.
class DeleteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

DeletePostingsModel::DeletePostingsModel(core::TsysDataModules& data, core::TsysDataModules_Fiscal& fiscal,
                                         int company, int user)
    : data_(data), fiscal_(fiscal), company_(company), user_(user)
{
}

QString DeletePostingsModel::check(const DeletePostingsChoice& c)
{
    // An invalid date gives the same message as a reversed range. Equal dates pass and select a
    // single day.
    if (!c.first.isValid() || !c.last.isValid() || c.first > c.last)
        return QStringLiteral("Data inicial maior que data final !!!");
    if (!c.normal && !c.imported) return QStringLiteral("Você precisa selecionar um tipo !!!");
    if (!c.exits && !c.entries && !c.services && !c.servicesTaken)
        return QStringLiteral("Você precisa selecionar um Lançamento !!!");
    if (c.branches.empty()) return QStringLiteral("É preciso selecionar pelo menos uma filial !!");
    return {};
}

bool DeletePostingsModel::userIsSupervisor() const
{
    // User 0 is never a supervisor and costs no query. A missing user value also counts as no,
    // while the trimming and case folding below accept a stored "s ".
    if (user_ == 0) return false;
    const std::optional<db::Value> super = core::GetUserValue(data_, user_, QStringLiteral("US_SUPER"));
    return super && super->toString().trimmed().compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
}

std::vector<db::Row> DeletePostingsModel::branches() const
{
    // chooseBranches names these two columns when it fills the selection, so both places must
    // change together.
    return data_.database().selectAll(QStringLiteral("select ID_FILIAL, FL_NOME from SP_LIST_FILIAL_ACESSO(:U, :E)"),
                                      {{"U", user_}, {"E", company_}});
}

void DeletePostingsModel::run(const DeletePostingsChoice& c)
{
    // Repeated although the window checks first, because run can also be called directly through
    // model().
    const QString message = check(c);
    if (!message.isEmpty()) throw DeleteError(message.toStdString());
    // The check box is only enabled for supervisors; the right is read again
    // here so that no other way into the delete skips it.
    if (c.normal && !userIsSupervisor())
        throw DeleteError("Lançamentos normais só podem ser excluídos pelo SUPERVISOR !");

    db::Connection& db = data_.database();
    db::ScopedTransaction tx(db);
    {
        // Both ends are moved to the first of their month so that the loop meets every month
        // touched. From 15 January to 3 March it visits 1 January, 1 February and 1 March;
        // stepping from the 15th would pass 3 March before reaching that month. With two branches
        // this makes six calls.
        const QDate firstMonth(c.first.year(), c.first.month(), 1);
        const QDate lastMonth(c.last.year(), c.last.month(), 1);
        for (int branch : c.branches)
            for (QDate m = firstMonth; m <= lastMonth; m = m.addMonths(1))
                fiscal_.SetSituacaoApuracao(company_, branch, m, QStringLiteral("0"));

        // One statement per kind: the branches go as parameters :F0, :F1 ...
        QString in;
        db::Params params{{"E", company_}, {"A", c.first}, {"B", c.last}};
        // Branches 3 and 7 give the text ":F0, :F1" and the parameters F0 = 3 and F1 = 7. The
        // check above ensures at least one branch, without which the list would be empty and the
        // SQL invalid.
        for (size_t i = 0; i < c.branches.size(); ++i) {
            const QString name = QStringLiteral("F%1").arg(i);
            in += (i ? QStringLiteral(", :") : QStringLiteral(":")) + name;
            params.emplace_back(name, c.branches[i]);
        }
        QString importCondition;
        // Equal flags can only mean both are ticked here, since the check refuses neither; the
        // deletes then need no condition on the origin.
        if (c.normal != c.imported) {
            importCondition = QStringLiteral(" and LA_IMPORTACAO = :I");
            params.emplace_back(QStringLiteral("I"), c.imported ? "S" : "N");
        }
        for (const PostingTable& t : kTables) {
            if (!(c.*(t.chosen))) continue;
            // Table and column names cannot be SQL parameters, so they are inserted from the
            // constant table, while values chosen by the user are bound. Each statement uses the
            // full set of parameters, which is why they can share it. The range includes both end
            // dates.
            db.execute(QStringLiteral("delete from %1 where ID_EMPRESA = :E and ID_FILIAL in (%2)"
                                      " and %3 between :A and :B%4")
                           .arg(QLatin1String(t.table), in, QLatin1String(t.dateColumn), importCondition),
                       params);
        }
    }
    tx.commit();
}

// ---- The window -----------------------------------------------------------

TsysDeleteLancamentos::TsysDeleteLancamentos(core::TsysDataModules& data, core::TsysDataModules_Fiscal& fiscal,
                                             int company, int branch, int user, const QDate& month,
                                             QWidget* parent)
    : FormDialog(parent, false), model_(data, fiscal, company, user), branch_(branch)
{
    setObjectName(QStringLiteral("sysDeleteLancamentos"));
    setWindowTitle(QStringLiteral("Excluir Lançamentos"));
    setHeading(QStringLiteral("Excluir Lançamentos"));
    setDescription(QStringLiteral("Exclui lançamentos normais e importados de uma ou várias filiais"));
    const QDate first(month.year(), month.month(), 1);
    firstEdit = new core::TDayDateEdit(first, this);
    // The last day of the month comes from stepping back from the next one: February 2024 goes to
    // 1 March and then to 29 February.
    lastEdit = new core::TDayDateEdit(first.addMonths(1).addDays(-1), this);
    for (QDateEdit* e : {firstEdit, lastEdit}) e->setCalendarPopup(true);
    auto* dates = new QFormLayout;
    dates->addRow(QStringLiteral("Data inicial"), firstEdit);
    dates->addRow(QStringLiteral("Data final"), lastEdit);
    body()->addLayout(dates);

    auto* kinds = new QGroupBox(QStringLiteral("Tipo"), this);
    auto* kl = new QHBoxLayout(kinds);
    normalBox = new QCheckBox(QStringLiteral("Lançamentos Normais"), kinds);
    importedBox = new QCheckBox(QStringLiteral("Lançamentos Importados"), kinds);
    kl->addWidget(normalBox);
    kl->addWidget(importedBox);
    body()->addWidget(kinds);
    // If the right cannot be read, the window still opens with normal postings disabled; imported
    // ones stay available.
    bool super = false;
    try {
        super = model_.userIsSupervisor();
    } catch (const std::exception&) {
    }
    normalBox->setEnabled(super);

    auto* postings = new QGroupBox(QStringLiteral("Lançamentos"), this);
    auto* pl = new QHBoxLayout(postings);
    exitsBox = new QCheckBox(QStringLiteral("Saída"), postings);
    entriesBox = new QCheckBox(QStringLiteral("Entrada"), postings);
    servicesBox = new QCheckBox(QStringLiteral("Serviço"), postings);
    servicesTakenBox = new QCheckBox(QStringLiteral("Serviço Tomado"), postings);
    for (QCheckBox* b : {entriesBox, exitsBox, servicesBox, servicesTakenBox}) pl->addWidget(b);
    body()->addWidget(postings);

    // Without a visit to the branch selection, the delete covers just the branch the window was
    // opened for.
    chosenBranches = {branch};
    branchesButton = new QPushButton(QStringLiteral("&Seleção de Filiais"), this);
    deleteButton = new QPushButton(QStringLiteral("&Excluir"), this);
    addButton(branchesButton);
    addButton(deleteButton);
    connect(branchesButton, &QPushButton::clicked, this, [this] { chooseBranches(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deletePostings(); });
}

DeletePostingsChoice TsysDeleteLancamentos::choice() const
{
    DeletePostingsChoice c;
    c.first = firstEdit->date();
    c.last = lastEdit->date();
    c.normal = normalBox->isChecked();
    c.imported = importedBox->isChecked();
    c.exits = exitsBox->isChecked();
    c.entries = entriesBox->isChecked();
    c.services = servicesBox->isChecked();
    c.servicesTaken = servicesTakenBox->isChecked();
    c.branches = chosenBranches;
    return c;
}

void TsysDeleteLancamentos::chooseBranches()
{
    try {
        if (!selection_) {
            selection_ = std::make_unique<core::SelManyDialog>(this);
            selection_->fill(model_.branches(), QStringLiteral("ID_FILIAL"), QStringLiteral("ID_FILIAL;FL_NOME"));
            if (QTreeWidgetItem* all = selection_->selectAllNode()) {
                for (int i = 0; i < all->childCount(); ++i) {
                    // Record numbers count the heading nodes first, so child i of the "all" node
                    // is record kHeadingNodes + i. The match ticks the window's own branch when
                    // the selection is first built.
                    const core::RecordSelect* r = selection_->GetRecord(core::SelManyModel::kHeadingNodes + i);
                    if (r && r->key.toInt() == branch_) all->child(i)->setCheckState(0, Qt::Checked);
                }
            }
        }
        if (selection_->exec() != QDialog::Accepted) return;
        // Reached only after acceptance, so cancelling keeps the earlier branches. Accepting with
        // nothing ticked leaves the list empty, which check then refuses.
        chosenBranches.clear();
        for (const QString& key : selection_->model().selectedKeys()) chosenBranches.push_back(key.toInt());
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QString::fromUtf8(e.what()));
    }
}

void TsysDeleteLancamentos::deletePostings()
{
    const DeletePostingsChoice c = choice();
    const QString message = DeletePostingsModel::check(c);
    if (!message.isEmpty()) {
        core::ShowWarningMessage(message);
        return;
    }
    try {
        model_.run(c);
    } catch (const DeleteError& e) {
        core::ShowWarningMessage(QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QStringLiteral("Ocorreu um erro na exclusão de lançamentos! ") + QString::fromUtf8(e.what()));
        return;
    }
    core::ShowInfoMessage(QStringLiteral("Registros excluídos com sucesso."));
}

}  // namespace fiscal::movements
