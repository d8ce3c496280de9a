/*
 * Lets the user pick a month, type the figures of the declaration and write its file. The
 * constructor binds the controls to form_->figures through controls_, then loads form_ and builds
 * the month tree. Choosing a node runs nodeChanged(), which selects the month in form_, enables or
 * disables entry and refills the controls. GerarDisco() obtains the target path and has form_
 * write the file, and closeEvent() saves before the page goes. The controls point into
 * form_->figures, so form_ must not be replaced while they are in use.
 */
#include "dma/rpt_dma.h"

#include "dma/month_tree.h"

#include "actions/action_runner.h"
#include "common/declaration_file.h"
#include "common/sel_many_emp.h"
#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::dma {

TRpt_DMA::TRpt_DMA(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TsysFormReport(settings, parent),
      fiscal_(fiscal),
      form_(std::make_unique<DmaForm>(fiscal, settings.company, settings.branch, settings.year))
{
    setObjectName(QStringLiteral("TRpt_DMA"));
    setWindowTitle(QStringLiteral("DMA"));
    def_labComentario->setText(QStringLiteral("Declaração e Apuração do ICMS"));
    def_labDescComentario->setText(
        QStringLiteral("Selecione o período, preencha as informações  e clique em  'Imprimir'"));
    // The file is the only output: the device menu holds it alone.
    popmnuDevice->clear();
    QAction* arquivo = popmnuDevice->addAction(QStringLiteral("Arquivo de DMA"));
    arquivo->setCheckable(true);
    arquivo->setChecked(true);
    fileOnlyOutput(*this, QStringLiteral("imprimir &para o 'Arquivo de DMA'"));
    // Must follow fileOnlyOutput(), which cuts the button's connections to this form.
    connect(def_btnPrinter, &QToolButton::clicked, this, &TRpt_DMA::GerarDisco);

    auto* main = new QHBoxLayout(body());
    TreeViewMeses = addMonthTree(body(), main);

    auto* right = new QVBoxLayout;
    main->addLayout(right, 1);
    auto* local = new QGroupBox(QStringLiteral("&Local do Arquivo da DMA"), body());
    auto* localRow = new QHBoxLayout(local);
    EditArquivo = new QLineEdit(
        declarations::defaultDeclarationFile(QStringLiteral("ADMA.TXT"), core::dialogContext().hosted), local);
    EditArquivo->setObjectName(QStringLiteral("EditArquivo"));
    localRow->addWidget(EditArquivo, 1);
    btnSelEmp = new QPushButton(QStringLiteral("Empresa(s) &selecionada(s)..."), body());
    btnSelEmp->setObjectName(QStringLiteral("btnSelEmp"));
    localRow->addWidget(btnSelEmp);
    right->addWidget(local);

    auto* panel = new QGroupBox(QStringLiteral("INFORMAÇOES DA DMA"), body());
    auto* panelLayout = new QVBoxLayout(panel);
    TabSet = new QTabWidget(panel);
    TabSet->setObjectName(QStringLiteral("TabSet"));
    panelLayout->addWidget(TabSet);
    right->addWidget(panel, 1);

    // The controls below keep the addresses of these members, so another month's figures have to
    // be loaded into this same object.
    DmaTyped& t = form_->figures.typed;
    // Principal
    auto* principal = new QWidget;
    auto* pl = new QFormLayout(principal);
    edtLayout = controls_.layoutYear(principal, &t.layout);
    pl->addRow(QStringLiteral("Ano La&yout do Arquivo "), edtLayout);
    auto* ident = new QGroupBox(QStringLiteral("Identificação da Empresa"), principal);
    auto* il = new QGridLayout(ident);
    chkRetificadora = new QCheckBox(QStringLiteral("Retificadora"), ident);
    chkBaixa = new QCheckBox(QStringLiteral("&Baixa"), ident);
    chkInscrUnica = new QCheckBox(QStringLiteral("Inscr. Única"), ident);
    chkMudanca = new QCheckBox(QStringLiteral("Mudança de Condição"), ident);
    il->addWidget(chkRetificadora, 0, 0);
    il->addWidget(chkBaixa, 0, 1);
    il->addWidget(chkInscrUnica, 1, 0);
    il->addWidget(chkMudanca, 1, 1);
    for (auto [box, field] : {std::pair{chkRetificadora, &t.rectifying}, std::pair{chkBaixa, &t.closing},
                              std::pair{chkInscrUnica, &t.singleRegistration}, std::pair{chkMudanca, &t.change}}) {
        // The object name is derived from the caption, so changing a caption renames the widget:
        // "Inscr. Única" gives "InscrÚnica" and "&Baixa" gives "Baixa".
        box->setObjectName(box->text().remove(u'&').remove(u' ').remove(u'.'));
        controls_.flag(box, field);
    }
    pl->addRow(ident);
    edtBalanco = controls_.balanceDate(principal, &t.balance);
    pl->addRow(QStringLiteral("Data de Encerramento do Balanço"), edtBalanco);
    cboContador = controls_.accountant(principal, DmaForm::accountants(fiscal.database()), &form_->figures.accountant);
    pl->addRow(QStringLiteral("Contador"), cboContador);
    TabSet->addTab(principal, QStringLiteral("Princip&al"));

    // Estoque
    auto* estoque = new QTabWidget;
    // The order of the captions is the order of the first index of DmaStock::amounts; moving one
    // alone would file amounts under another kind.
    const char* const kinds[7] = {"Mercadorias :",           "Materiais de Consumo :",     "Matérias Primas :",
                                  "Meteriais Secundários :", "Meteriais de Embalagens :", "Pruduto em Andamento :",
                                  "Produto Acabado :"};
    for (auto [stock, edits, caption] : {std::tuple{&form_->figures.opening, &edtEstoqueInicial, "Estoque Inicial"},
                                         std::tuple{&form_->figures.closing, &edtEstoqueFinal, "Estoque Final"}}) {
        auto* page = new QWidget;
        auto* g = new QGridLayout(page);
        g->addWidget(new QLabel(QStringLiteral("Tributadas")), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Isentas")), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Outras")), 0, 3);
        for (int k = 0; k < 7; ++k) {
            g->addWidget(new QLabel(QString::fromUtf8(kinds[k])), k + 1, 0);
            for (int j = 0; j < 3; ++j) {
                // The grid is offset by one for the heading row and the caption column: k = 2, j =
                // 1 is the exempt amount of raw materials and sits in row 3, column 2.
                QLineEdit* e = controls_.money(&stock->amounts[k][j]);
                (*edits)[k][j] = e;
                g->addWidget(e, k + 1, j + 1);
            }
        }
        // Row 0 holds the headings and rows 1 to 7 the kinds; the empty row 8 takes the spare
        // height and keeps the edits together at the top.
        g->setRowStretch(8, 1);
        estoque->addTab(page, QString::fromLatin1(caption));
    }
    TabSet->addTab(estoque, QStringLiteral("Es&toque"));

    // Builds a form page with one money edit per row and stores each edit in the caller's array at
    // the row's position. The array needs room for as many entries as there are rows, since
    // nothing checks its size. The edits are made without a parent and get one when the page's
    // layout takes them.
    const auto page = [this](const QList<std::pair<const char*, Currency*>>& rows, QLineEdit** edits) {
        auto* w = new QWidget;
        auto* f = new QFormLayout(w);
        int i = 0;
        for (const auto& [caption, field] : rows) {
            QLineEdit* e = controls_.money(field);
            edits[i++] = e;
            f->addRow(QString::fromUtf8(caption), e);
        }
        return w;
    };
    // The rows follow the screen, not the declaration order in DmaTyped: exportaDenuncEsp is
    // declared last but is the seventh row, and so index 6 of edtExportacao.
    TabSet->addTab(page({{"Saldo Anterior :", &t.sdAntExportacao},
                         {"Exportações Direta :", &t.exportaDireta},
                         {"Exportações Indiretas :", &t.exportaIndireta},
                         {"Para Pagto do ICMS :", &t.pagIcmsExporta},
                         {"Transferência para Filial :", &t.exportaTransFilial},
                         {"Importação do Exterior :", &t.exportaImportExterior},
                         {"Denûncia Expontãnea :", &t.exportaDenuncEsp},
                         {"Autuação Fiscal :", &t.exportaAutuaFiscal},
                         {"Transferência para Terceiros :", &t.exportaTransTerceiro}},
                        edtExportacao.data()),
                   QStringLiteral("E&xportação"));
    TabSet->addTab(page({{"Saldo Anterior :", &t.sdAntOutros},
                         {"Diferimento :", &t.deferimentoOutros},
                         {"Isenção :", &t.isencaoOutros},
                         {"Redução de Base de Cálc. :", &t.reduzBaseOutros},
                         {"Outros :", &t.outrosOutros},
                         {"Para Pagto ICMS :", &t.pagIcmsOutros},
                         {"Importação do Exterior :", &t.importExteriorOutros},
                         {"Denûncia Espontânea :", &t.denunEspotOutros},
                         {"Autuação Fiscal :", &t.autuaFiscalOutros},
                         {"Tranferido :", &t.transferidoOutros}},
                        edtOutros.data()),
                   QStringLiteral("&Outros"));

    auto* complemento = new QWidget;
    auto* cl = new QFormLayout(complemento);
    edtDiferimento = controls_.money(&t.diferimento);
    cl->addRow(QStringLiteral("Diferimento :"), edtDiferimento);
    // Member pointers let one loop serve both counts; t.*field picks the figure that the new spin
    // box is bound to.
    for (auto [box, field, caption] : {std::tuple{&edtEmpregados, &DmaTyped::employees, "Nº Empregado mês :"},
                                       std::tuple{&edtKwh, &DmaTyped::kwh, "KWH mês :"}}) {
        *box = controls_.count(complemento, &(t.*field));
        cl->addRow(QString::fromUtf8(caption), *box);
    }
    TabSet->addTab(complemento, QStringLiteral("Co&mplemento"));

    connect(btnSelEmp, &QPushButton::clicked, this, &TRpt_DMA::btnSelEmpClick);
    connect(TreeViewMeses, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { nodeChanged(current); });

    core::RunAction([this] {
        // The guard is declared before create() runs, so its destructor builds the tree
        // afterwards, even when create() throws. The window then still shows its months.
        struct Tree {
            TRpt_DMA& f;
            ~Tree() { f.buildTree(); }
        } tree{*this};
        form_->create();
    });
    // No month is chosen when the window opens, so entry stays disabled until nodeChanged() finds
    // one selected.
    enableEntry(false);
    showFigures();
}

TRpt_DMA::~TRpt_DMA() = default;

void TRpt_DMA::buildTree()
{
    buildMonthTree(TreeViewMeses, form_->months());
}

void TRpt_DMA::showStates()
{
    // Only the images are renewed; the nodes stay, so the current selection and the expanded
    // branches survive.
    showMonthStates(TreeViewMeses, form_->months());
}

void TRpt_DMA::nodeChanged(QTreeWidgetItem* item)
{
    // The root and the month nodes give 0, so only a "Mensal" node asks form_ for a month.
    const int month = monthOfNode(item);
    core::RunAction([this, month] {
        core::WaitCursor wait;
        form_->select(month);
    });
    // Asks form_ which month it holds instead of using the clicked one, because select() may fail.
    // The controls then match the figures really held, even if the tree's highlight has moved on.
    enableEntry(form_->selected() > 0);
    showFigures();
}

void TRpt_DMA::showFigures()
{
    controls_.show();
}

void TRpt_DMA::enableEntry(bool on)
{
    controls_.enable(on);
    btnSelEmp->setEnabled(on);
    def_btnPrinter->setEnabled(on);
}

void TRpt_DMA::btnSelEmpClick()
{
    core::RunAction([this] {
        // The dialog is created at the first click and kept, so later clicks reopen the same
        // object and GerarDisco() can read its model. FormCreate() belongs to that first creation
        // only.
        if (!selecao_) {
            selecao_ = std::make_unique<declarations::TsysDlgSelManyEmp>(this);
            selecao_->FormCreate(fiscal_.database(), settings().user, settings().company, settings().branch);
        }
        selecao_->exec();
    });
}

void TRpt_DMA::GerarDisco()
{
    core::RunAction([this] {
        QString refusal;
        const std::optional<QString> target =
            declarations::declarationTarget(EditArquivo->text(), QStringLiteral("Informe o arquivo da DMA !"), &refusal);
        // Leaves before the guard below exists, so without a target nothing is written and the
        // controls are not refilled.
        if (!target) {
            core::ShowErrorMessage(refusal);
            return;
        }
        // Refills the controls from form_ on every way out from here, including an exception from
        // run(), so that the window shows the figures as the run left them.
        struct Show {
            TRpt_DMA& f;
            ~Show() { f.showFigures(); }
        } show{*this};
        {
            // The inner block ends the wait cursor before the success message opens. If run()
            // throws, that message is skipped.
            core::WaitCursor wait;
            // A null model means that the company dialog was never opened in this window.
            form_->run(*target, selecao_ ? &selecao_->model() : nullptr);
        }
        core::ShowInfoMessage(QStringLiteral("DMA gerada com SUCESSO!"));
    });
}

// Clearing the focus makes a money edit emit editingFinished, the only moment at which it writes
// its figure, so it has to come before save(). Text that is no amount is replaced by the previous
// figure after a message, and closing goes on.
void TRpt_DMA::closeEvent(QCloseEvent* e)
{
    // A pending edit is stored before the page goes; a refused save keeps
    // the page open with the figures as typed.
    if (QWidget* f = focusWidget()) f->clearFocus();
    // RunAction() returning false means the save did not complete; ignoring the event then keeps
    // the window open, and the base class never sees the close.
    if (!core::RunAction([this] { form_->save(); })) {
        e->ignore();
        return;
    }
    TsysFormReport::closeEvent(e);
}

}  // namespace fiscal::dma
