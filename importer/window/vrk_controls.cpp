/*
 * Fills and reads two window controls, with the item index as the shared key. The combo box takes
 * its parallel lists in one call and looks up the row id and the extra text by the current index.
 * The radio group gives each button its item position as id in a QButtonGroup, so a button id, an
 * item index and the signalled index are one number.
 */
#include "vrk_controls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QSignalBlocker>

namespace fiscal::trindle {

TVrkCombobox::TVrkCombobox(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

void TVrkCombobox::setLista(const ListaCombo& lista)
{
    const QSignalBlocker quiet(this);
    clear();
    addItems(lista.Items);
    values_ = lista.Values;
    dados_ = lista.Dados;
    // Qt selects the first item when items are added to an empty combo box, so an index outside
    // the list has to be turned into -1 here.
    setCurrentIndex(lista.ItemIndex >= 0 && lista.ItemIndex < count() ? lista.ItemIndex : -1);
}

QStringList TVrkCombobox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i) items << itemText(i);
    return items;
}

QString TVrkCombobox::selectedValue() const { return values_.value(currentIndex()); }
QString TVrkCombobox::selectedDados() const { return dados_.value(currentIndex()); }

TRadioGroup::TRadioGroup(const QString& titulo, const QStringList& itens, int colunas, QWidget* parent)
    : QGroupBox(titulo, parent), buttons_(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    // Rounds up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 rows, with items 0 to 2 in the
    // first column and 3 and 4 in the second. colunas must not be 0.
    const int perColumn = (static_cast<int>(itens.size()) + colunas - 1) / colunas;
    for (int i = 0; i < itens.size(); ++i) {
        auto* button = new QRadioButton(itens.at(i), this);
        buttons_->addButton(button, i);
        grid->addWidget(button, i % perColumn, i / perColumn);
    }
    grid->setRowStretch(perColumn, 1);
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

int TRadioGroup::itemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::setItemIndex(int index)
{
    const QSignalBlocker quiet(buttons_);
    if (QAbstractButton* button = buttons_->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: the exclusive group lets go of its checked button only
    // while it is not exclusive.
    buttons_->setExclusive(false);
    if (QAbstractButton* checked = buttons_->checkedButton()) checked->setChecked(false);
    buttons_->setExclusive(true);
}

int TRadioGroup::count() const { return static_cast<int>(buttons_->buttons().size()); }

QString TRadioGroup::itemText(int index) const
{
    QAbstractButton* button = buttons_->button(index);
    return button ? button->text() : QString();
}

QAbstractButton* TRadioGroup::botao(int index) const { return buttons_->button(index); }

}  // namespace fiscal::trindle
