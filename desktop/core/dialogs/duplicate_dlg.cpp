/*
 * Lets the user tick fields and edit their default values on a private copy of the duplications
 * model. Values change in the copy at once, while check marks stay in the tree until accept
 * gathers them and assigns the copy to the caller's model. Row i of the tree stands for line i of
 * the copy, so sorting the tree or adding rows would break the match.
 */
#include "duplicate_dlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::core {

// The model is held by reference and must outlive the dialog.
DuplicateDlg::DuplicateDlg(DuplicationsModel& model, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      model_(model), working_(model), view_(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Duplicações"));
    view_->setObjectName(QStringLiteral("FieldView"));
    view_->setColumnCount(2);
    view_->setHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor")});
    view_->setRootIsDecorated(false);
    for (const DuplicateLine& line : working_.lines()) {
        auto* item = new QTreeWidgetItem(view_, {line.caption, line.value});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, line.checked ? Qt::Checked : Qt::Unchecked);
    }
    connect(view_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { editLine(item); });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &DuplicateDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    layout->addWidget(buttons);
}

void DuplicateDlg::editLine(QTreeWidgetItem* item)
{
    const int line = view_->indexOfTopLevelItem(item);
    // A false answer from askValue leaves the row's text untouched.
    if (working_.askValue(line)) item->setText(1, working_.lines()[static_cast<size_t>(line)].value);
}

void DuplicateDlg::accept()
{
    for (int i = 0; i < working_.count(); ++i) {
        DuplicateLine& line = working_.lines()[static_cast<size_t>(i)];
        line.checked = view_->topLevelItem(i)->checkState(0) == Qt::Checked;
    }
    // Assigned before the dialog closes, so a caller returning from exec already sees the new
    // values. Cancel goes to reject and skips this.
    model_ = working_;
    QDialog::accept();
}

}  // namespace fiscal::core
