#pragma once
// The tax lines of a posting window, shared by the entry and exit windows:
// the line editor (tax, CFOP, amounts, cost centre, observation with the
// include, change and delete buttons) over the grid of the lines, and the
// grid's title prompts (tax discount, fixed rate, base reduction and, where
// the form has one, the observation). It knows the form only through
// TaxLinesHost.

#include "entries/entry_lines.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;

namespace fiscal::core {
class TDataSet;
}
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace fiscal::movements {

struct TaxLinesHost {
    std::function<EntryLines&()> lines;
    std::function<TaxLine()> newLine;
    std::function<bool(const TaxLine&, int, bool)> postLine;
    std::function<void(int)> deleteLine;
    std::function<void(int, const QString&)> discountTax;
    std::function<bool()> fixedRate;
    std::function<void(std::optional<Currency>)> setFixedRate;
    std::function<void(int, Currency, Currency, int)> reduceBase;
    std::function<bool()> headerEditing;
    std::function<void()> editRecord;
    // Runs a step of the rules and shows the record afterwards.
    std::function<void(const std::function<void()>&)> act;
    // The observation title over a line; none in the entries.
    std::function<void(int)> observationTitle;
};

class TaxLinesEditor : public QWidget {
public:
    // taxes and costCentres: (description, id) as the pickers offer them.
    TaxLinesEditor(TaxLinesHost host, const std::vector<std::pair<QString, int>>& taxes,
                   const std::vector<std::pair<QString, int>>& costCentres, QWidget* parent = nullptr);

    QComboBox *cboImposto, *cboCusto;
    QLineEdit *editCfop, *editBase, *editAliq, *editImpostoValor, *editIsentas, *editOutras, *editObservacao;
    QPushButton *btnIncluirItem, *btnAlterarItem, *btnExcluirItem;
    QTableWidget* GridItem;

    enum Column { ColImposto, ColCfop, ColBase, ColAliquota, ColImposto_Valor, ColIsentas, ColOutras, ColContabil,
                  ColObservacao };

    void showLines();
    void showInEditor(const TaxLine& line);
    // Blank amounts for typing, the tax and CFOP a new line starts with.
    void showNewLine();
    void postEditedLine(int index);
    void GridItemTitleButtonClick(int column);
    bool isLineEditor(QObject* watched) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lineSelected();
    // base x rate / 100 into the tax box as base or rate is typed.
    void showComputedTax();

    TaxLinesHost host_;
    // The tax box was typed into after base and rate.
    bool taxTyped_ = false;
};

// Fills a combo with the company's products (PR_NOME shown, ID_PRODUTO as
// the item's data), in the order of the open query.
void fillProductCombo(QComboBox* combo, core::TDataSet& products);

}  // namespace fiscal::movements
