#pragma once
// "Movimentação de Estoque": the window over StockMovementBrowser. It only
// binds: the kind choice, the documents and their products, the detail
// pages of the current document, the totals, the search and carrier panels.

#include "stock/stock_browser.h"

#include <QDialog>
#include <functional>
#include <map>
#include <memory>

class QBoxLayout;
class QColor;
class QButtonGroup;
class QGridLayout;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace fiscal::movements {

class TFrmMovimentacaoEstoque : public QDialog {
    Q_OBJECT
public:
    // The window owns the Brovik connection it is given.
    TFrmMovimentacaoEstoque(std::unique_ptr<db::Connection> brovik, int company, int branch,
                            QWidget* parent = nullptr);
    ~TFrmMovimentacaoEstoque() override;

    StockMovementBrowser& browser() { return *browser_; }

    // Component names as the rest of the system knows them.
    QButtonGroup* rdg_TipoMovimentacao = nullptr;
    QTabWidget* pgcMovimentacao = nullptr;
    QTableWidget* DbgCabecalhoVenda = nullptr;
    QTableWidget* DbgVendaItens = nullptr;
    QTabWidget* pgcDadosMovimentacao = nullptr;
    QFrame* pn_pesquisa_vendas = nullptr;
    QLineEdit *edt_numero_doc = nullptr, *edt_numero_nota = nullptr, *edt_serie = nullptr, *edt_cliente = nullptr,
              *edt_data_inicio = nullptr, *edt_data_fim = nullptr;
    QComboBox* cb_datas = nullptr;
    QPushButton *btnPesquisar = nullptr, *btn_pesq_filtro = nullptr, *btn_fehar_pesquisa = nullptr;
    QFrame* pn_busca_transportadora = nullptr;
    QLineEdit *edt_transportadora = nullptr, *edt_busca_transportadora = nullptr;
    QTableWidget* dbg_busca_transp = nullptr;
    QPushButton* btn_Localiza_Transp = nullptr;

    // A field of the detail pages and totals, by its column.
    QLineEdit* field(const QString& column) const;

    // Puts the panel's corner at the middle of the window and shows it.
    void CentroPanel(QWidget* panel, bool show);
    // The grids' look: the titles on the fixed colour in the title colour,
    // centred, cells and titles in Arial, the cells in black. A grid
    // without columns is left as it is.
    static void StyleGrid(QTableWidget* grid, const QColor& fixed, const QColor& title);

    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar(QBoxLayout* layout);
    QWidget* buildDetails();
    void buildSearchPanel();
    void buildCarrierPanel(QWidget* page);
    void kindClicked(int item);
    void searchClicked();
    void runSearch();
    void carrierTextChanged();
    void carrierChosen(int row);
    void refreshHeaders();
    void refreshLines();
    void refreshDetails();
    // Runs a load; a box the browser refuses and a database error are shown.
    bool attempt(const std::function<void()>& work);
    QLineEdit* addField(QGridLayout* grid, int row, int column, const QString& label, const QString& name);
    QComboBox* addCodeChoice(QGridLayout* grid, int row, const QString& label, const QString& name,
                                   const std::vector<std::pair<QString, QString>>& codes);

    std::unique_ptr<db::Connection> brovik_;
    std::unique_ptr<StockMovementBrowser> browser_;
    std::map<QString, QLineEdit*> fields_;
    std::map<QString, std::pair<QComboBox*, std::vector<QString>>> codeChoices_;
    std::vector<db::Row> carriers_;
    bool shown_ = false;
    bool filling_ = false;
};

}  // namespace fiscal::movements
