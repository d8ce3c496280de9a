#include "select_alias.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace fiscal::core {

AliasChoice::AliasChoice(QStringList aliases, const QString& preselected)
    : aliases_(std::move(aliases)), selected_(static_cast<int>(aliases_.indexOf(preselected)))
{
}

void AliasChoice::select(int index) { selected_ = index >= 0 && index < aliases_.size() ? index : -1; }

QString AliasChoice::result() const { return selected_ >= 0 ? aliases_[selected_] : QString(); }

SelectAliasDialog::SelectAliasDialog(const QStringList& aliases, const QString& preselected, QWidget* parent)
    : QDialog(parent), choice_(aliases, preselected), list_(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Selecione um alias para a aplicação"));
    list_->setObjectName(QStringLiteral("listAliasBDE"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->addItems(aliases);
    if (choice_.selected() >= 0) list_->setCurrentRow(choice_.selected());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    setFixedSize(320, 260);

    // The choice is the selected entry: the list's cursor alone (which a
    // list puts on its first entry when it gets the focus) is none.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> items = list_->selectedItems();
        choice_.select(items.isEmpty() ? -1 : list_->row(items.first()));
    });
    // Enter reaches the dialog as an activation of the current entry.
    connect(list_, &QListWidget::itemActivated, this, [this] { accept(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

}  // namespace fiscal::core
