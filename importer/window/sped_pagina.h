#pragma once
// The page "Sped Fiscal" of Trindle's window: the file chosen and shown, the
// documents of the file with the total, and the documents not imported, in
// green when they have a participant and in red when not. A double click on
// a document copies its key.

#include "app/trindle_janela.h"
#include "sped/sped_importacao.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;

namespace fiscal::trindle {

// The rows of a documents grid.
class ModeloNotasSped : public QAbstractTableModel {
public:
    // comMotivo: the grid of the documents not imported, with the reason
    // and the colours.
    ModeloNotasSped(bool comMotivo, QObject* parent);

    void definir(std::vector<sped::TNotaNaoImportada> linhas);
    const std::vector<sped::TNotaNaoImportada>& linhas() const { return linhas_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static constexpr int kColunaChave = 5;

private:
    bool comMotivo_;
    std::vector<sped::TNotaNaoImportada> linhas_;
};

class TSpedPagina : public QWidget {
    Q_OBJECT
public:
    // barra: shows the import's progress, in percent, on the window's bar.
    TSpedPagina(TrindleJanela& janela, std::function<void(int)> barra, QWidget* parent);

    // The file the button imports: the open dialog unless a test gives
    // another chooser. Empty: the user gave up.
    std::function<QString()> escolherArquivo;

    // The button "Arquivo Sped".
    void Button3Click();

private:
    void copiarChave(const ModeloNotasSped& modelo, const QModelIndex& index);

    TrindleJanela& janela_;
    std::function<void(int)> barra_;
    QTabWidget* pg_sped = nullptr;
    QPushButton* Button3 = nullptr;
    QPlainTextEdit* memo_sped = nullptr;
    QLabel* lb_total_notas = nullptr;
    QTableView* DBg_NFe_Sped = nullptr;
    QTableView* DBg_Notas_Sped = nullptr;
    ModeloNotasSped* notas_ = nullptr;
    ModeloNotasSped* erros_ = nullptr;
};

}  // namespace fiscal::trindle
