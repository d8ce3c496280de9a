#pragma once
// "Exportação e Importação de dados": the fiscal exchange wizard on the
// wizard base. Action 0 writes the export file for the accounting system
// for the checked branches and a period; action 1 copies participants of
// other companies into the working company; action 2 (the import of an
// exchange file) has its page here and its run elsewhere. The rules live in
// exchange_wizard.h and export_run.h; this window binds and forwards.

#include "exchange/exchange_wizard.h"
#include "exchange/export_run.h"
#include "exchange/import_run.h"
#include "exchange/forms/dlg_export_import.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;
class QToolButton;
class QMimeData;

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::exchange {

class TsysDlgErroImportacao;

// A tree of the branch mapping: the sender's branches (left) or the
// working company's with their mappings (right). A drop or the Delete key
// is handed to the wizard, which changes the mapping and rebuilds both.
class TreeMapeamento : public QTreeWidget {
public:
    // What an entry of the trees is: a source entry (its index), or a
    // mapping (target index and its index under it), or a target branch.
    struct Entrada {
        char lado = 0;  // 'O' source, 'M' mapping, 'D' target branch
        int a = -1;
        int b = -1;
    };
    static QString mimeType();  // the drag's own format
    static QMimeData* mimeDe(const Entrada& e);
    static std::optional<Entrada> entradaDe(const QMimeData* data);
    static Entrada entradaDoItem(const QTreeWidgetItem* item);

    std::function<void(const Entrada& arrastada, const std::optional<Entrada>& alvo)> onDrop;
    std::function<void(const Entrada& apagada)> onDelete;
    // What a drop of the data at the viewport's point does.
    void Solta(const QMimeData* data, const QPoint& at);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TsysDlgExport_ImportFiscal : public TsysDlgExport_Import {
    Q_OBJECT
public:
    TsysDlgExport_ImportFiscal(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user,
                               const QDate& workingMonth, QWidget* parent = nullptr);
    ~TsysDlgExport_ImportFiscal() override;

    void AtualizaBotoes() override;
    // On page 5 runs the chosen action.
    void ValidaPagina() override;
    void ExecutaAcao();

    bool ocupado() const { return busy_; }
    // The file the export writes when the field holds nothing else.
    static QString arquivoPadrao(bool hosted);
    // A handler the import run hands every line to, after the
    // participants' (the document, service and fiscal-printer lines).
    void addImportHandler(ExecutaImportacao::Handler handler) { importHandlers_.push_back(std::move(handler)); }

    QListWidget* ExportType() const { return exportType_; }
    QLabel* memoDescricao() const { return descricao_; }
    QTreeWidget* EmpList() const { return empList_; }
    QDateEdit* dt_Inicial() const { return dtInicial_; }
    QDateEdit* dt_Final() const { return dtFinal_; }
    QComboBox* comboCompra() const { return combos_[0]; }
    QComboBox* comboVenda() const { return combos_[1]; }
    QComboBox* comboServico() const { return combos_[2]; }
    QCheckBox* chkComprasVendas() const { return boxes_[0]; }
    QCheckBox* chkServicos() const { return boxes_[1]; }
    QCheckBox* chkServicosTomados() const { return boxes_[2]; }
    QCheckBox* chkApuracao() const { return boxes_[3]; }
    QLineEdit* editArquivo() const { return editArquivo_; }
    QLabel* labLinhas() const { return linhas_; }
    QGroupBox* rgRepresentante() const { return grupo_; }
    QRadioButton* rbSobrepor() const { return sobrepor_; }
    QRadioButton* rbSincronizar() const { return sincronizar_; }
    const EmpresaTree& arvore() const { return tree_; }
    // Page 7: the import file and the mapping of its branches.
    QLineEdit* editArquivoImportacao() const { return editImportacao_; }
    QLineEdit* editDataInicial() const { return dataInicialImp_; }
    QLineEdit* editDataFinal() const { return dataFinalImp_; }
    QLineEdit* editSistema() const { return sistema_; }
    TreeMapeamento* EmpListTreeview() const { return origens_; }
    TreeMapeamento* EmpListSelect() const { return destinos_; }
    const MapeamentoFiliais& mapeamento() const { return mapping_; }
    // Reads the header and the branches of the file and lists them.
    void ImportaArquivo(const QString& file);
    // The tree's widget entry of a model index.
    QTreeWidgetItem* node(int index) const { return nodes_.at(static_cast<size_t>(index)); }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPages();
    void acaoEscolhida();
    void paginaMostrada();
    void PreencheEmpresas();
    void LimpaArvores();
    void itemMarcado(QTreeWidgetItem* item);
    void escolheArquivo();
    void ExecutaExportacao();
    void CopiaRepresentantes();
    void ImportaLancamentos(TsysDlgErroImportacao& erros);
    void mostraMapeamento();
    void escolheArquivoImportacao();
    // The window repaints and answers "&Cancelar"; false once cancelled.
    bool pumpEvents(int lines);
    void setBusy(bool busy);

    core::TsysDataModules_Fiscal& fiscal_;
    const int company_;
    const int branch_;
    const int user_;
    const QDate workingMonth_;
    bool busy_ = false;
    // The postings are in: going back would only import the file again.
    bool importado_ = false;
    bool pumping_ = false;
    QElapsedTimer counterShown_;
    std::vector<ExecutaImportacao::Handler> importHandlers_;

    EmpresaTree tree_;
    std::vector<QTreeWidgetItem*> nodes_;
    bool inCheck_ = false;

    QListWidget* exportType_ = nullptr;
    QLabel* descricao_ = nullptr;
    QTreeWidget* empList_ = nullptr;
    QDateEdit* dtInicial_ = nullptr;
    QDateEdit* dtFinal_ = nullptr;
    QComboBox* combos_[3]{};
    QCheckBox* boxes_[4]{};
    QLineEdit* editArquivo_ = nullptr;
    QToolButton* browse_ = nullptr;
    QLabel* pronto_ = nullptr;
    QProgressBar* animacao_ = nullptr;
    QLabel* aguarde_ = nullptr;
    QLabel* linhas_ = nullptr;
    QGroupBox* grupo_ = nullptr;
    QRadioButton* sobrepor_ = nullptr;
    QRadioButton* sincronizar_ = nullptr;
    MapeamentoFiliais mapping_;
    QString arquivoImportacao_;
    QLineEdit* editImportacao_ = nullptr;
    QLineEdit* dataInicialImp_ = nullptr;
    QLineEdit* dataFinalImp_ = nullptr;
    QLineEdit* sistema_ = nullptr;
    TreeMapeamento* origens_ = nullptr;
    TreeMapeamento* destinos_ = nullptr;
};

// Opens the wizard modally and frees it.
void ExibeExport_ImportFiscal(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user,
                              const QDate& workingMonth, QWidget* parent = nullptr);

}  // namespace fiscal::exchange
