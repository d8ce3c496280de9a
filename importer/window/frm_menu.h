#pragma once
// Trindle's one window. It shows what TrindleJanela holds and forwards its
// events to the rules' handlers, each through the action runner; the boxes
// go through the desktop core's message presenter.

#include "app/trindle_janela.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeView;
class QWidget;

namespace fiscal::trindle {

class TRadioGroup;
class TVrkCombobox;

class TFrmMenu : public QMainWindow {
    Q_OBJECT
public:
    // As TrindleSession takes them. The start runs here; the cost centres
    // load when the window is first shown.
    TFrmMenu(QString programFolder, QString workingDirectory, QStringList arguments, QWidget* parent = nullptr);
    ~TFrmMenu() override;

    TrindleJanela& janela() { return *janela_; }
    // Shows the rules' state again (the run calls it through
    // mostrarProgresso).
    void atualizar();
    // Only what a run changes: the file, the bar, the button and the file's
    // row (once per note).
    void mostrarAndamento();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a handler through the action runner and shows the state after it.
    void acao(const std::function<void()>& handler);
    void montar();
    QWidget* paginaArquivos(int lista, QTreeView*& arvore, QListWidget*& arquivos);
    void mostrarLista(QListWidget* widget, const ListaArquivosXML& lista);
    void escolherPasta(int lista, const QModelIndex& index);

    std::unique_ptr<TrindleJanela> janela_;
    bool mostrada_ = false;

    QLabel* LB = nullptr;
    QLineEdit* edt_diretorio_db = nullptr;
    TVrkCombobox* cb_empresa = nullptr;
    TVrkCombobox* cb_filial = nullptr;
    QLabel* lb_Produtos_Servicos = nullptr;
    TVrkCombobox* cb_produto = nullptr;
    TVrkCombobox* cb_centro_custo = nullptr;
    TVrkCombobox* cb_Fabricante = nullptr;
    TRadioGroup* rzRD_LayoutXML = nullptr;
    QTabWidget* rzPageRozudova = nullptr;
    TRadioGroup* rdgTipoXML_Brovik = nullptr;
    TRadioGroup* rdgTipoXML_Fiscal = nullptr;
    TRadioGroup* Rdg_Sped = nullptr;
    QTabWidget* rzPageNotas = nullptr;
    QFileSystemModel* pastas_ = nullptr;
    QTreeView* rzDir_ServicoTomados = nullptr;
    QTreeView* rzDir_ServicoPrestados = nullptr;
    QListWidget* rzLst_NFSe_Tomadas = nullptr;
    QListWidget* rzLst_NFSe_Prestadas = nullptr;
    QWidget* TabServicoPrestado = nullptr;
    QLineEdit* edt_IRRF_Aliq = nullptr;
    QLineEdit* edt_CS_Aliq = nullptr;
    TVrkCombobox* cb_opt_simplesnacinal = nullptr;
    QCheckBox* chk_aliquotas_pis_cofins = nullptr;
    QCheckBox* rz_ck_todas_entradas = nullptr;
    QLabel* lb_TotalEntrada = nullptr;
    QLabel* lb_nome_xml = nullptr;
    QLabel* lb_status = nullptr;
    QLabel* lb_arquivo_log = nullptr;  // where the error log lies
    QProgressBar* rsBarra_Processo = nullptr;
    QPushButton* btn_importar = nullptr;
    QPushButton* RzBitBtn1 = nullptr;
    QWidget* pn_log_erros = nullptr;
    QPushButton* bt_fechar_log = nullptr;
    QPlainTextEdit* memo_log_erros = nullptr;
    QTabWidget* rzPagDetalheNota = nullptr;
    TRadioGroup* rdgCodProdutoNFe = nullptr;
    TRadioGroup* rdgCodProdutoBrovik = nullptr;
    TRadioGroup* rdgTipoMovimentacao = nullptr;
    QCheckBox* ckCompara_Nome = nullptr;
    QCheckBox* ckCadastrar_Faturas = nullptr;
    QCheckBox* ckData_Entrada = nullptr;
    QLineEdit* MaskEdit1 = nullptr;  // the entry date
    QLineEdit* MaskEdit2 = nullptr;
};

}  // namespace fiscal::trindle
