#pragma once
// The two kinds of control the import program's window is made of: the
// combo box that keeps a row id and one extra text beside each shown text,
// and the titled group of radio buttons in columns.

#include "app/trindle_session.h"

#include <QComboBox>
#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

namespace fiscal::trindle {

// Items (shown), Values (the row id) and Dados (a branch's CNPJ, a
// product's reference), read through the same selected index.
class TVrkCombobox : public QComboBox {
    Q_OBJECT
public:
    explicit TVrkCombobox(QWidget* parent = nullptr);

    // Shows the list with its selection; no change is signalled.
    void setLista(const ListaCombo& lista);
    const QStringList& Values() const { return values_; }
    const QStringList& Dados() const { return dados_; }
    QStringList Items() const;
    // Empty when nothing is selected.
    QString selectedValue() const;
    QString selectedDados() const;

private:
    QStringList values_;
    QStringList dados_;
};

// A titled group of radio buttons laid out in columns; itemIndex -1 when
// none is checked.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& titulo, const QStringList& itens, int colunas, QWidget* parent = nullptr);

    int itemIndex() const;
    // Checks the item (none for -1) without signalling a click.
    void setItemIndex(int index);
    int count() const;
    QString itemText(int index) const;
    QAbstractButton* botao(int index) const;

signals:
    // A button pressed by the user.
    void clicked(int index);

private:
    QButtonGroup* buttons_;
};

}  // namespace fiscal::trindle
