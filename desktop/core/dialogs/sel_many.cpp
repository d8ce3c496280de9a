/*
 * Lets the user tick rows of a query in a check tree and keeps the ticks in a model that can be
 * read without the widgets. CreateSelMany reads the rows once and passes them to the dialog, whose
 * fill builds the model first and then one tree item per record. The node number stored in an
 * item's user data links it to its record. Ticks flow from the tree to the model through
 * checkChanged, and inHandler_ mutes that handler while the tree is being built.
 */
#include "sel_many.h"

#include "utils/sys_format.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::core {

QString displayText(const db::Value& value)
{
    using T = db::Value::Type;
    switch (value.type()) {
    case T::Null: return {};
    case T::Date: return FormatDate(QStringLiteral("dd/mm/yyyy"), value.toDate());
    // The date is a mere carrier for the formatter; the pattern prints the time alone.
    case T::Time: return FormatDateTime(QStringLiteral("hh:nn:ss"), QDateTime(QDate(2000, 1, 1), value.toTime()));
    case T::Timestamp: {
        const QDateTime dt = value.toDateTime();
        // A timestamp at exactly midnight is shown as a plain date.
        return dt.time() == QTime(0, 0) ? FormatDate(QStringLiteral("dd/mm/yyyy"), dt.date())
                                        : FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dt);
    }
    case T::Decimal:
    case T::Double: {
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 0.3. With a comma
        // as separator, 12.500 becomes 12,5 and 100.00 becomes 100.
        QString s = value.type() == T::Double ? QString::number(value.toDouble(), 'g', 15) : value.toString();
        // Zeros are cut only after a decimal point, so 100 stays 100. Exponent forms are left
        // alone, since cutting 1.5e+20 would give 1.5e+2.
        if (s.contains(u'.') && !s.contains(u'e')) {
            while (s.endsWith(u'0')) s.chop(1);
            if (s.endsWith(u'.')) s.chop(1);
        }
        s.replace(u'.', programSeparators().decimal);
        return s;
    }
    default: return value.toString();
    }
}

void SelManyModel::fill(const std::vector<db::Row>& rows, const QString& keyField, const QString& displayFields)
{
    const QStringList names = displayFields.split(u';');
    records_.clear();
    records_.reserve(rows.size());
    for (const db::Row& row : rows) {
        QStringList parts;
        // Trimming allows "A; B" as well as "A;B". A null value still takes its place in the join
        // as an empty part.
        for (const QString& name : names) parts << displayText(row.value(name.trimmed()));
        RecordSelect r;
        r.key = displayText(row.value(keyField));
        r.display = parts.join(QStringLiteral(" - "));
        records_.push_back(std::move(r));
    }
    // Set for an empty result too, so a query that found nothing is not run again for this dialog.
    filled_ = true;
}

const RecordSelect* SelManyModel::record(int node) const
{
    // With three records, nodes 2 to 4 map to records 0 to 2; nodes 0, 1 and 5 give null.
    const int i = node - kHeadingNodes;
    return i >= 0 && i < static_cast<int>(records_.size()) ? &records_[static_cast<size_t>(i)] : nullptr;
}

bool SelManyModel::isSelected(int node) const
{
    const RecordSelect* r = record(node);
    return r && r->selected;
}

void SelManyModel::setSelected(int node, bool selected)
{
    const int i = node - kHeadingNodes;
    if (i >= 0 && i < static_cast<int>(records_.size())) records_[static_cast<size_t>(i)].selected = selected;
}

bool SelManyModel::anySelected() const
{
    for (const RecordSelect& r : records_)
        if (r.selected) return true;
    return false;
}

QStringList SelManyModel::selectedKeys() const
{
    QStringList keys;
    for (const RecordSelect& r : records_)
        if (r.selected) keys << r.key;
    return keys;
}

SelManyDialog::SelManyDialog(QWidget* parent)
    : FormDialog(parent, false), tree_(new QTreeWidget(this)), ok_(new QPushButton(QStringLiteral("&Ok")))
{
    setWindowTitle(QStringLiteral("Seleção"));
    setHeading(QStringLiteral("Selecionando Informações.."));
    setDescription(QStringLiteral("Selecione abaixo as informações necessárias e clique em 'Ok'."));
    cancelButton()->hide();
    ok_->setObjectName(QStringLiteral("btnOk"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    addButton(ok_);

    tree_->setObjectName(QStringLiteral("SelList"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setItemsExpandable(true);
    body()->addWidget(tree_);
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { checkChanged(item); });
}

QTreeWidgetItem* SelManyDialog::selectAllNode() const
{
    QTreeWidgetItem* root = tree_->topLevelItem(0);
    return root ? root->child(0) : nullptr;
}

void SelManyDialog::fill(const std::vector<db::Row>& rows, const QString& keyField, const QString& displayFields)
{
    if (model_.isFilled() || tree_->topLevelItemCount() > 0) return;
    model_.fill(rows, keyField, displayFields);

    // The check handler stays out while the nodes are built.
    inHandler_ = true;
    tree_->clear();
    const Qt::ItemFlags checkable = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("Informações")});
    // Auto-tristate passes a heading's tick down to its children and derives the heading's own
    // state from theirs.
    root->setFlags(checkable | Qt::ItemIsAutoTristate);
    root->setCheckState(0, Qt::Unchecked);
    auto* all = new QTreeWidgetItem(root, {QStringLiteral("Selecionar Tudo")});
    all->setFlags(checkable | Qt::ItemIsAutoTristate);
    all->setCheckState(0, Qt::Unchecked);
    for (int node = SelManyModel::kHeadingNodes; node < model_.nodeCount(); ++node) {
        auto* item = new QTreeWidgetItem(all, {model_.record(node)->display});
        item->setFlags(checkable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, Qt::UserRole, node);
    }
    tree_->expandAll();
    inHandler_ = false;
}

void SelManyDialog::checkChanged(QTreeWidgetItem* item)
{
    if (inHandler_) return;
    inHandler_ = true;
    // Rows carry a node number and headings do not, so an invalid value means a heading was
    // changed.
    const QVariant node = item->data(0, Qt::UserRole);
    if (node.isValid()) {
        model_.setSelected(node.toInt(), item->checkState(0) == Qt::Checked);
    } else if (QTreeWidgetItem* all = selectAllNode()) {
        // A heading checks its rows through the tree; read them all back.
        for (int i = 0; i < all->childCount(); ++i) {
            QTreeWidgetItem* row = all->child(i);
            model_.setSelected(row->data(0, Qt::UserRole).toInt(), row->checkState(0) == Qt::Checked);
        }
    }
    inHandler_ = false;
}

void CreateSelMany(std::unique_ptr<SelManyDialog>& dialog, db::Connection& connection, const QString& sql,
                   const db::Params& params, const QString& keyField, const QString& displayFields,
                   QWidget* parent)
{
    if (!dialog) dialog = std::make_unique<SelManyDialog>(parent);
    if (dialog->isFilled()) return;
    // Only the transaction started here is ended here: an outer caller's
    // work is neither committed nor lost by a read.
    const bool started = connection.startTransactionIfNone();
    // If the query throws, the dialog exists but stays unfilled, so the next call tries the query
    // again.
    std::vector<db::Row> rows;
    try {
        rows = connection.selectAll(sql, params);
    } catch (...) {
        if (started) connection.commitIfActive();
        throw;
    }
    if (started) connection.commitIfActive();
    dialog->fill(rows, keyField, displayFields);
}

}  // namespace fiscal::core
