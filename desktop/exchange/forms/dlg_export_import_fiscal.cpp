/*
 * Runs three jobs from one wizard: the export file for the accounting system, the copying of
 * representatives and the import of postings. The pages are built once in buildPages, and the
 * chosen action decides which of them are walked and in what order. tree_ and mapping_ hold the
 * ticks and the branch mapping, while the tree widgets are filled from them and report changes
 * back. The job starts when "Avançar" is pressed on pgExportar, and it runs inside that click,
 * calling pumpEvents as it goes so that the window stays alive. busy_ locks the form during a job
 * and is also the flag whose clearing stops it.
 */
#include "exchange/forms/dlg_export_import_fiscal.h"

#include "exchange/forms/dlg_erro_importacao.h"
#include "exchange/document_lines.h"

#include "actions/action_runner.h"
#include "dialogs/declaration_file.h"
#include "dialogs/form_dialog.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "table/sys_dataset.h"
#include "utils/finally.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include "text/arquivo_comum.h"

#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fiscal::exchange {

namespace {

struct Acao {
    const char* caption;
    const char* description;
};
// The row number in this table is passed to setAcao as the action number, so the order must agree
// with acExportar, acRepresentantes and acImportar. A new row also needs the limit in
// acaoEscolhida raised.
const Acao kAcoes[] = {
    {"Exportar para o ZoltuContábil", "Permite que os dados do Fiscal® sejam exportados para o Contábil®."},
    {"Importar Pessoas ", "Importa Pessoas do próprio Fiscal® de uma Empresa para outra."},
    {"Importar Lançamentos Fiscais", "Importa lançamentos fiscais do Brovik® e de outros sistemas."},
};

// Setting the layout makes the new widget the parent of the controls placed in it, so they are
// destroyed together with their page.
QWidget* page(const QString& name, QLayout* layout)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setLayout(layout);
    return w;
}

QLabel* caption(const QString& text)
{
    auto* l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The file dialogs speak the program's language whatever the machine's is.
void falaPortugues(QFileDialog& dialog, bool salvar)
{
    dialog.setLabelText(QFileDialog::LookIn, salvar ? QStringLiteral("Salvar em:") : QStringLiteral("Examinar:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dialog.setLabelText(QFileDialog::Accept, salvar ? QStringLiteral("Salvar") : QStringLiteral("Abrir"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
}

}  // namespace

QString TsysDlgExport_ImportFiscal::arquivoPadrao(bool hosted)
{
    const QString name = QStringLiteral("Fiscal.exp");
    if (hosted) return name;
    QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // A root folder already ends in a separator: "C:\" gives "C:\Fiscal.exp", while "C:\Apps"
    // first gets its separator and gives "C:\Apps\Fiscal.exp".
    if (!folder.isEmpty() && !folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder + name;
}

// The working month is reduced to its first day whatever day is passed in: the 17th of a month
// becomes the 1st of that month.
TsysDlgExport_ImportFiscal::TsysDlgExport_ImportFiscal(core::TsysDataModules_Fiscal& fiscal, int company, int branch,
                                                       int user, const QDate& workingMonth, QWidget* parent)
    : TsysDlgExport_Import(parent), fiscal_(fiscal), company_(company), branch_(branch), user_(user),
      workingMonth_(QDate(workingMonth.year(), workingMonth.month(), 1))
{
    setObjectName(QStringLiteral("sysDlgExport_ImportFiscal"));
    // The walking order is independent of the order in the notebook. By the numbering in
    // buildPages, copying representatives goes from page 0 to 1, then 6, back to 5 and on to 9.
    DefinePaginas(acExportar, {pgAcao, pgEmpresa, pgPeriodo, pgAgrupamento, pgArquivo, pgExportar, pgStop});
    DefinePaginas(acRepresentantes, {pgAcao, pgEmpresa, pgRepresentante, pgExportar, pgStop});
    DefinePaginas(acImportar, {pgAcao, pgSelecaoArquivo, pgExportar, pgStop});
    paginas().setUltimaPagina(pgStop);
    buildPages();
    // Comes after buildPages because it reads the controls made there; it gives the buttons their
    // first state.
    AtualizaBotoes();
}

// findChildren searches the whole tree of children, so the controls inside the pages are reached
// too. It has to happen in the destructor's body, while tree_, mapping_ and nodes_ still exist.
TsysDlgExport_ImportFiscal::~TsysDlgExport_ImportFiscal()
{
    // The pages emit their changes while Qt takes them down after this
    // destructor; nothing of this form may hear them then.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

// The order of the addWidget calls fixes the page numbers, because mostraPagina uses them as
// notebook indexes; a page inserted in the middle shifts those after it. AtualizaBotoes checks for
// exportType_ alone, so no connected signal may fire before the later controls exist. That is why
// starting values are set before the signals are connected.
void TsysDlgExport_ImportFiscal::buildPages()
{
    auto* book = new QStackedWidget;
    book->setObjectName(QStringLiteral("pgPaginas"));

    // 0 Ação
    exportType_ = new QListWidget;
    exportType_->setObjectName(QStringLiteral("ExportType"));
    for (const Acao& a : kAcoes) exportType_->addItem(QString::fromUtf8(a.caption));
    descricao_ = new QLabel;
    descricao_->setObjectName(QStringLiteral("memoDescricao"));
    descricao_->setWordWrap(true);
    descricao_->setFrameShape(QFrame::StyledPanel);
    descricao_->setMinimumHeight(48);
    auto* l0 = new QVBoxLayout;
    QLabel* acaoCaption = caption(QStringLiteral("&Escolha a operação:"));
    acaoCaption->setBuddy(exportType_);
    l0->addWidget(acaoCaption);
    l0->addWidget(exportType_, 1);
    l0->addWidget(descricao_);
    book->addWidget(page(QStringLiteral("Acao"), l0));
    connect(exportType_, &QListWidget::currentRowChanged, this, [this] { acaoEscolhida(); });

    // 1 Empresa
    empList_ = new QTreeWidget;
    empList_->setObjectName(QStringLiteral("EmpList"));
    empList_->setHeaderHidden(true);
    auto* l1 = new QVBoxLayout;
    l1->addWidget(caption(QStringLiteral("Escolha as empresas:")));
    l1->addWidget(empList_, 1);
    book->addWidget(page(QStringLiteral("Empresa"), l1));
    connect(empList_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { itemMarcado(item); });

    // 2 Período
    dtInicial_ = new QDateEdit(fiscal_.PeriodDay(false));
    dtFinal_ = new QDateEdit(fiscal_.PeriodDay(true));
    for (QDateEdit* d : {dtInicial_, dtFinal_}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        connect(d, &QDateEdit::dateChanged, this, [this] { AtualizaBotoes(); });
    }
    dtInicial_->setObjectName(QStringLiteral("dt_Inicial"));
    dtFinal_->setObjectName(QStringLiteral("dt_Final"));
    auto* l2 = new QFormLayout;
    auto* li = new QLabel(QStringLiteral("Período &Inicial :"));
    li->setBuddy(dtInicial_);
    auto* lf = new QLabel(QStringLiteral("Período &Final :"));
    lf->setBuddy(dtFinal_);
    l2->addRow(li, dtInicial_);
    l2->addRow(lf, dtFinal_);
    book->addWidget(page(QStringLiteral("Periodo"), l2));

    // 3 Agrupamento: the groupings stay "Não agrupar"; the boxes choose what goes.
    const char* groups[] = {"&Compras :", "Ven&das :", "Serv&iços :"};
    const char* comboNames[] = {"comboCompra", "comboVenda", "comboServico"};
    auto* l3 = new QFormLayout;
    for (int i = 0; i < 3; ++i) {
        combos_[i] = new QComboBox;
        combos_[i]->setObjectName(QString::fromLatin1(comboNames[i]));
        // AtualizaBotoes hands this data value on as text, "0" or "1". The combo boxes are
        // disabled, so it stays "0", and ExportChoices has no field for a grouping.
        combos_[i]->addItem(QStringLiteral("Não agrupar"), 0);
        combos_[i]->addItem(QStringLiteral("Agrupar por Dia"), 1);
        combos_[i]->setCurrentIndex(0);
        combos_[i]->setEnabled(false);
        auto* label = new QLabel(QString::fromUtf8(groups[i]));
        label->setBuddy(combos_[i]);
        label->setEnabled(false);
        l3->addRow(label, combos_[i]);
    }
    const char* boxes[] = {"Exportar Compras e Vendas", "Exportar Serviços", "Exportar Serviços Tomados",
                           "Exportar Apuração"};
    const char* boxNames[] = {"chkComprasVendas", "chkServicos", "chkServicosTomados", "chkApuracao"};
    // ExecutaExportacao reads the boxes by position: 0 purchases and sales, 1 services, 2 services
    // taken, 3 assessment. Reordering the texts here means changing it there.
    for (int i = 0; i < 4; ++i) {
        boxes_[i] = new QCheckBox(QString::fromUtf8(boxes[i]));
        boxes_[i]->setObjectName(QString::fromLatin1(boxNames[i]));
        boxes_[i]->setChecked(true);
        l3->addRow(boxes_[i]);
    }
    book->addWidget(page(QStringLiteral("Agrupamento"), l3));

    // 4 Arquivo
    const bool hosted = core::dialogContext().hosted;
    editArquivo_ = new QLineEdit(arquivoPadrao(hosted));
    editArquivo_->setObjectName(QStringLiteral("editArquivo"));
    browse_ = new QToolButton;
    browse_->setObjectName(QStringLiteral("btnArquivo"));
    browse_->setText(QStringLiteral("..."));
    // In the hosted mode only a name is typed: the folder is the client's.
    browse_->setVisible(!hosted);
    auto* row4 = new QHBoxLayout;
    row4->addWidget(editArquivo_, 1);
    row4->addWidget(browse_);
    auto* l4 = new QVBoxLayout;
    l4->addWidget(caption(hosted ? QStringLiteral("Informe Somente o Nome do Arquivo")
                                 : QStringLiteral("Arquivo para Exportação:")));
    l4->addLayout(row4);
    l4->addStretch();
    book->addWidget(page(QStringLiteral("Arquivo"), l4));
    connect(editArquivo_, &QLineEdit::textChanged, this, [this] { AtualizaBotoes(); });
    connect(browse_, &QToolButton::clicked, this, [this] { escolheArquivo(); });

    // 5 Exportar
    pronto_ = new QLabel(
        QStringLiteral("O sistema está pronto para executar o processamento clique em Avançar para executar."));
    pronto_->setWordWrap(true);
    animacao_ = new QProgressBar;
    animacao_->setObjectName(QStringLiteral("aniExportar"));
    // A range from 0 to 0 makes Qt show a bar that moves without a percentage, as the number of
    // rows is not known beforehand.
    animacao_->setRange(0, 0);
    animacao_->setTextVisible(false);
    aguarde_ = new QLabel(QStringLiteral("Por favor aguarde...isso pode levar alguns minutos."));
    linhas_ = new QLabel;
    linhas_->setObjectName(QStringLiteral("labLinhas"));
    animacao_->hide();
    aguarde_->hide();
    auto* l5 = new QVBoxLayout;
    l5->addWidget(pronto_);
    l5->addWidget(animacao_);
    l5->addWidget(aguarde_);
    l5->addWidget(linhas_);
    l5->addStretch();
    book->addWidget(page(QStringLiteral("Exportar"), l5));

    // 6 Representante
    grupo_ = new QGroupBox;
    grupo_->setObjectName(QStringLiteral("rgRepresentante"));
    sobrepor_ = new QRadioButton(QStringLiteral("Sobrepor &TODOS representantes"));
    sincronizar_ = new QRadioButton(QStringLiteral("Sincronizar &Representantes"));
    // Synchronising is the starting choice. CopiaRepresentantes reads the other button, so
    // overwriting takes place when the user has asked for it.
    sincronizar_->setChecked(true);
    auto* lg = new QVBoxLayout(grupo_);
    lg->addWidget(sobrepor_);
    lg->addWidget(sincronizar_);
    auto* l6 = new QVBoxLayout;
    l6->addWidget(grupo_);
    l6->addStretch();
    book->addWidget(page(QStringLiteral("Representante"), l6));

    // 7 SelecaoArquivo: the import file and its branch mapping.
    editImportacao_ = new QLineEdit;
    editImportacao_->setObjectName(QStringLiteral("editArquivoImportacao"));
    editImportacao_->setReadOnly(true);
    auto* browse7 = new QToolButton;
    browse7->setObjectName(QStringLiteral("btnArquivoImportacao"));
    browse7->setText(QStringLiteral("..."));
    // Reading the file can throw, and an exception must not travel through Qt's signal delivery;
    // RunAction stands in between.
    connect(browse7, &QToolButton::clicked, this, [this] { core::RunAction([this] { escolheArquivoImportacao(); }); });
    dataInicialImp_ = new QLineEdit;
    dataInicialImp_->setObjectName(QStringLiteral("editDataInicial"));
    dataFinalImp_ = new QLineEdit;
    dataFinalImp_->setObjectName(QStringLiteral("editDataFinal"));
    sistema_ = new QLineEdit;
    sistema_->setObjectName(QStringLiteral("editSistema"));
    for (QLineEdit* e : {dataInicialImp_, dataFinalImp_, sistema_}) e->setReadOnly(true);
    origens_ = new TreeMapeamento;
    origens_->setObjectName(QStringLiteral("EmpListTreeview"));
    destinos_ = new TreeMapeamento;
    destinos_->setObjectName(QStringLiteral("EmpListSelect"));
    for (TreeMapeamento* t : {origens_, destinos_}) {
        t->setHeaderHidden(true);
        t->setDragEnabled(true);
        t->setAcceptDrops(true);
        t->viewport()->setAcceptDrops(true);
        t->setDropIndicatorShown(true);
        t->setDragDropMode(QAbstractItemView::DragDrop);
        // The move is for the look of the drag. dropEvent answers with IgnoreAction, so Qt does
        // not take the rows out of the tree the drag came from.
        t->setDefaultDropAction(Qt::MoveAction);
    }
    // A source entry dropped on a target branch becomes its mapping; a
    // mapping dropped back on the left, or deleted, is a source again.
    destinos_->onDrop = [this](const TreeMapeamento::Entrada& from, const std::optional<TreeMapeamento::Entrada>& to) {
        // Accepts a source entry ('O') dropped on a branch ('D'); empty space or an entry already
        // mapped does nothing. Dropping "O:2:-1" on "D:0:-1" calls Mapeia(2, 0).
        if (from.lado != 'O' || !to || to->lado != 'D') return;
        if (mapping_.Mapeia(from.a, to->a)) mostraMapeamento();
    };
    origens_->onDrop = [this](const TreeMapeamento::Entrada& from, const std::optional<TreeMapeamento::Entrada>&) {
        // For a mapped entry a is the target branch and b the position among its mapped entries.
        // Where on the left tree it is dropped does not matter.
        if (from.lado == 'M' && mapping_.Desfaz(from.a, from.b)) mostraMapeamento();
    };
    destinos_->onDelete = [this](const TreeMapeamento::Entrada& e) {
        if (e.lado == 'M' && mapping_.Desfaz(e.a, e.b)) mostraMapeamento();
    };
    auto* row7 = new QHBoxLayout;
    row7->addWidget(editImportacao_, 1);
    row7->addWidget(browse7);
    auto* dates7 = new QHBoxLayout;
    // The sample has one digit more than a real date, and the 12 pixels leave room for the frame
    // of the field.
    const int dateWidth = dataInicialImp_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12;
    for (auto [label, edit] : {std::pair{"Data Inicial", dataInicialImp_}, std::pair{"Data Final", dataFinalImp_},
                               std::pair{"Sistema Exportador", sistema_}}) {
        auto* l = new QLabel(QString::fromUtf8(label));
        l->setBuddy(edit);
        dates7->addWidget(l);
        if (edit == sistema_) {
            dates7->addSpacing(12);
            dates7->addWidget(edit, 1);
        } else {
            edit->setFixedWidth(dateWidth);
            dates7->addWidget(edit);
        }
    }
    sistema_->setMinimumWidth(sistema_->fontMetrics().horizontalAdvance(QStringLiteral("BROVIK GESTÃO LTDA")));
    auto* trees7 = new QHBoxLayout;
    trees7->addWidget(origens_);
    trees7->addWidget(destinos_);
    auto* l7 = new QVBoxLayout;
    l7->addWidget(caption(QStringLiteral("Arquivo de importação:")));
    l7->addLayout(row7);
    l7->addLayout(dates7);
    l7->addWidget(new QLabel(QStringLiteral("Arraste as filiais do arquivo para as filiais da empresa:")));
    l7->addLayout(trees7, 1);
    book->addWidget(page(QStringLiteral("SelecaoArquivo"), l7));

    // 8 SelecaoClienteForn: in no action's sequence.
    auto* l8 = new QVBoxLayout;
    l8->addWidget(new QLabel(QStringLiteral("&Escolho(s) cliente(s) e fornecedor(es)  :")));
    auto* clientes = new QTreeWidget;
    clientes->setHeaderHidden(true);
    l8->addWidget(clientes, 1);
    // The page has to keep its place although it is not walked: without it Stop would slide from
    // index 9 to 8 and no longer match its page number.
    book->addWidget(page(QStringLiteral("SelecaoClienteForn"), l8));

    // 9 Stop
    auto* l9 = new QVBoxLayout;
    l9->addWidget(caption(QStringLiteral("O sistema concluiu o processamento.")));
    l9->addStretch();
    book->addWidget(page(QStringLiteral("Stop"), l9));

    setNotebook(book);
    // Connected after setNotebook, so showing the first page does not call paginaMostrada while
    // the form is still being built.
    connect(book, &QStackedWidget::currentChanged, this, [this] { paginaMostrada(); });
}

void TsysDlgExport_ImportFiscal::acaoEscolhida()
{
    const int row = exportType_->currentRow();
    // The row is -1 when nothing is selected; the upper limit is the number of entries in kAcoes.
    if (row < 0 || row >= 3) return;
    descricao_->setText(QString::fromUtf8(kAcoes[row].description));
    paginas().setAcao(row);
    // Ticks and mappings belong to the action they were made under. Emptying the trees also makes
    // PreencheEmpresas load the list that fits the new action.
    LimpaArvores();
    AtualizaBotoes();
}

// Runs through the notebook's currentChanged, going forward as well as back, so the work here must
// bear repetition.
void TsysDlgExport_ImportFiscal::paginaMostrada()
{
    const int shown = paginas().paginaMostrada();
    // Filling the tree queries the database, so errors are caught by RunAction here and do not
    // escape into the signal.
    if (shown == pgEmpresa) core::RunAction([this] { PreencheEmpresas(); });
    if (shown == pgRepresentante) {
        // With two or more entries ticked, synchronising is forced and the group locked, so
        // overwriting can be chosen for a single one at most. The choice stays on synchronising
        // when the group is unlocked later.
        const bool many = tree_.marcados().size() > 1;
        if (many) sincronizar_->setChecked(true);
        grupo_->setEnabled(!many);
    }
    AtualizaBotoes();
}

void TsysDlgExport_ImportFiscal::LimpaArvores()
{
    // Clearing must not send changes to itemMarcado while the widget, nodes_ and tree_ are out of
    // step. nodes_ holds pointers to items owned by empList_, so the two have to be emptied
    // together.
    const QSignalBlocker block(empList_);
    empList_->clear();
    nodes_.clear();
    tree_.clear();
    mapping_.clear();
    // buildPages creates both mapping trees one after the other, so testing the left one covers
    // the right one too.
    if (origens_) {
        const QSignalBlocker left(origens_), right(destinos_);
        origens_->clear();
        destinos_->clear();
    }
}

void TsysDlgExport_ImportFiscal::PreencheEmpresas()
{
    const int acao = paginas().acao();
    // Coming back to this page during an export keeps the ticks. The list of representatives is
    // loaded anew on each visit and starts unticked.
    if (acao == acExportar && !tree_.isEmpty()) return;
    LimpaArvores();
    if (acao == acExportar) tree_.PreencheFiliais(fiscal_.database(), user_);
    else if (acao == acRepresentantes) tree_.PreencheRepresentantes(fiscal_.database(), user_, company_);
    else return;

    // Setting the first check state would otherwise report every new item to itemMarcado before
    // the tree is complete.
    const QSignalBlocker block(empList_);
    for (int i = 0; i < tree_.count(); ++i) {
        const EmpresaTree::Item& it = tree_.item(i);
        // A parent must stand before its children in tree_, because its node is looked up among
        // those already built. With a company at 0 and two branches whose parent is 0, both
        // branches hang below nodes_[0].
        auto* node = it.parent < 0 ? new QTreeWidgetItem(empList_) : new QTreeWidgetItem(nodes_.at(it.parent));
        node->setText(0, it.text);
        // The position in tree_ is the link back: itemMarcado finds the entry by it, so the widget
        // must be rebuilt whenever tree_ changes.
        node->setData(0, Qt::UserRole, i);
        // With the automatic tristate, ticking a company ticks its branches, and a company with
        // some branches ticked shows as partly checked.
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Unchecked);
        nodes_.push_back(node);
    }
    empList_->expandAll();
}

void TsysDlgExport_ImportFiscal::itemMarcado(QTreeWidgetItem* item)
{
    // Qt ticks the entries below and above a ticked one, each coming here.
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || index >= tree_.count()) return;
    // Partly checked counts as not ticked: with one of two branches ticked, the branch is marked
    // in tree_ and the company is not.
    tree_.setChecked(index, item->checkState(0) == Qt::Checked);
    AtualizaBotoes();
}

void TsysDlgExport_ImportFiscal::escolheArquivo()
{
    QFileDialog dialog(this, QStringLiteral("Arquivo para Exportação"), editArquivo_->text().trimmed());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog itself does not ask about an existing file. The export replaces it once the whole
    // run has succeeded.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A name typed without an extension gets one: "maio" becomes "maio.exp".
    dialog.setDefaultSuffix(QStringLiteral("exp"));
    const QStringList filters{QStringLiteral("Todos os arquivos (*.*)"), QStringLiteral("Arquivos de Exportação(*.exp)")};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[1]);
    dialog.selectFile(editArquivo_->text().trimmed());
    falaPortugues(dialog, true);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        editArquivo_->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

// Gathers the state of the whole form, whichever page is shown, and leaves the decision to
// AvancarHabilitado. Anything that alters a value read here has to call this method afterwards, or
// the button keeps its old state.
void TsysDlgExport_ImportFiscal::AtualizaBotoes()
{
    TsysDlgExport_Import::AtualizaBotoes();
    // Before buildPages has made its first control there is nothing to read.
    if (!exportType_) return;
    EstadoPagina e;
    e.pagina = paginas().paginaMostrada();
    // On the first page an action must be selected; on the others the starting point is that no
    // job is running.
    e.base = e.pagina == pgAcao ? exportType_->currentRow() >= 0 : !busy_;
    e.registroMarcado = !tree_.marcados().empty();
    e.inicial = dtInicial_->date();
    e.final_ = dtFinal_->date();
    for (int i = 0; i < 3; ++i) e.agrupamentos[i] = combos_[i]->currentData().toString();
    e.arquivo = editArquivo_->text();
    e.mapeamento = mapping_.ExisteMapeamento();
    btnAvancar()->setEnabled(AvancarHabilitado(e));
}

// The other pages need no check here because "Avançar" is disabled while their input is not
// acceptable. On pgExportar the job itself is the check: if it throws, the wizard does not move
// on.
void TsysDlgExport_ImportFiscal::ValidaPagina()
{
    if (paginas().paginaMostrada() == pgExportar) ExecutaAcao();
}

void TsysDlgExport_ImportFiscal::ExecutaAcao()
{
    // Lives here so that it outlasts the import, which writes into its list and may open it while
    // running.
    TsysDlgErroImportacao erros(this);
    switch (paginas().acao()) {
    case acExportar:
        ExecutaExportacao();
        break;
    case acRepresentantes:
        CopiaRepresentantes();
        break;
    case acImportar:
        ImportaLancamentos(erros);
        break;
    }
}

// Must be called in pairs, and callers pair it with a Finally so that an exception also unlocks
// the form. While busy both buttons are off; afterwards "Voltar" returns to what the page sequence
// allows.
void TsysDlgExport_ImportFiscal::setBusy(bool busy)
{
    busy_ = busy;
    animacao_->setVisible(busy);
    aguarde_->setVisible(busy);
    btnVoltar()->setEnabled(!busy && paginas().voltarHabilitado());
    btnAvancar()->setEnabled(!busy);
}

// Passed to the jobs as their progress callback; the result tells them whether to go on. Events
// are processed in here, so a press on Cancel is handled before the return and takes effect at the
// same row.
bool TsysDlgExport_ImportFiscal::pumpEvents(int lines)
{
    // The counter is repainted a few times a second, not once a row: a
    // repaint per row would cost more than the row.
    if (!counterShown_.isValid() || counterShown_.elapsed() >= 100) {
        // Padded with zeros to six digits: 42 is shown as 000042, and longer numbers are not cut.
        linhas_->setText(QStringLiteral("Linhas: %1").arg(lines, 6, 10, QChar('0')));
        counterShown_.start();
    }
    // A click that arrives while the events are pumped must not start a
    // second pump inside this one.
    if (!pumping_) {
        pumping_ = true;
        QCoreApplication::processEvents();
        pumping_ = false;
    }
    // reject() clears busy_ when the user confirms the cancelling, which turns the result to false
    // and stops the job.
    return busy_;
}

void TsysDlgExport_ImportFiscal::ExecutaExportacao()
{
    QString refusal;
    const std::optional<QString> target = declarations::declarationTarget(
        editArquivo_->text(), QStringLiteral("Informe o nome do arquivo de exportação !"), &refusal);
    // The target is settled before setBusy, so a refused file name leaves the form unlocked on its
    // page.
    if (!target) throw core::EsysDatabaseError(refusal);

    ExportChoices c;
    c.first = dtInicial_->date();
    c.last = dtFinal_->date();
    // The order given by marcados() becomes the order of the branches in the file.
    for (const TRecordEmp& r : tree_.marcados())
        c.branches.push_back({r.company, r.branch, r.parentCaption, r.caption});
    c.comprasVendas = boxes_[0]->isChecked();
    c.servicos = boxes_[1]->isChecked();
    c.servicosTomados = boxes_[2]->isChecked();
    c.apuracao = boxes_[3]->isChecked();
    c.workingMonth = workingMonth_;

    ExportRun run(fiscal_);
    run.onRow = [this](int lines) { return pumpEvents(lines); };
    setBusy(true);
    core::Finally idle{[this] { setBusy(false); }};
    // Lets the progress bar appear before the first row is read, which may take a while.
    QCoreApplication::processEvents();
    // A stopped run leaves by exception, not by return: btnAvancarClick would otherwise move on as
    // if the export had been done.
    if (!run.Executa(*target, c)) throw core::SilentAbort();
    // Unlocked before the message opens, so the bar does not go on moving behind it. The second
    // call by idle at the end changes nothing more.
    setBusy(false);
    core::ShowInfoMessage(QStringLiteral("Exportação efetuada com SUCESSO !"));
    accept();
}

void TsysDlgExport_ImportFiscal::CopiaRepresentantes()
{
    setBusy(true);
    core::Finally idle{[this] { setBusy(false); }};
    int copied = 0;
    // The exchange:: prefix is needed because the plain name would find this method. The callback
    // gets no count, so copied is raised here; the first call shows 000001.
    const bool done = exchange::CopiaRepresentantes(fiscal_.database(), company_, tree_.marcados(),
                                                    sobrepor_->isChecked(), [&] { return pumpEvents(++copied); });
    if (!done) throw core::SilentAbort();
    setBusy(false);
    core::ShowInfoMessage(QStringLiteral("Importação efetuada com SUCESSO !"));
    accept();
}

void TsysDlgExport_ImportFiscal::escolheArquivoImportacao()
{
    // Before a first choice the dialog opens where the export writes its
    // file, not wherever the process happens to stand.
    const QString inicio = !arquivoImportacao_.isEmpty()
                               ? arquivoImportacao_
                               : QFileInfo(QDir::fromNativeSeparators(editArquivo_->text().trimmed())).absolutePath();
    QFileDialog dialog(this, QStringLiteral("Arquivo de exportação"), inicio);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("exp"));
    dialog.setNameFilters({QStringLiteral("Arquivo de exportação (*.exp)"), QStringLiteral("Todos os arquivos (*.*)")});
    falaPortugues(dialog, false);
    // Cancelling the dialog keeps the file and the mapping chosen before.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ImportaArquivo(dialog.selectedFiles().first());
}

// Shows the file's header and prepares the mapping, without importing a posting. The path is kept
// for ImportaLancamentos, which reads the file again when the job starts.
void TsysDlgExport_ImportFiscal::ImportaArquivo(const QString& file)
{
    // The old mapping and header are dropped before the new file is read, so a file that fails
    // cannot leave the previous one's branches on the page.
    LimpaArvores();
    arquivoImportacao_ = file;
    editImportacao_->setToolTip(QDir::toNativeSeparators(file));
    editImportacao_->clear();
    dataInicialImp_->clear();
    dataFinalImp_->clear();
    sistema_->clear();
    // Brings "Avançar" in line with the emptied mapping before the reading below can throw.
    AtualizaBotoes();
    QByteArray bytes;
    try {
        bytes = text::lerArquivoComum(file, text::kLimiteArquivoTexto, QDir::toNativeSeparators(file));
    } catch (const text::ErroArquivoComum& e) {
        throw core::EsysDatabaseError(e.message());
    }
    // The content is parsed when the import is the chosen action; otherwise read stays empty and
    // the file is reported as invalid.
    const std::optional<ArquivoImportacao> read =
        paginas().acao() == acImportar ? exchange::ImportaArquivo(bytes) : std::nullopt;
    if (!read) {
        core::ShowInfoMessage(QStringLiteral("Erro !") + arquivoInvalidoText());
        return;
    }
    // A date missing from the header shows as an empty field.
    const auto date = [](const std::optional<QDate>& d) {
        return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    dataInicialImp_->setText(date(read->header.first));
    dataFinalImp_->setText(date(read->header.last));
    sistema_->setText(read->header.sender);
    // The field shows the company named in the file, or the path when there is none; the path is
    // in the tooltip either way.
    editImportacao_->setText(read->empresa.isEmpty() ? QDir::toNativeSeparators(file) : read->empresa);
    mapping_.setOrigens(read->origens);
    mapping_.PreencheFiliaisDestino(fiscal_.database(), user_, company_);
    mostraMapeamento();
}

// Rebuilds both trees from mapping_ and is called after each change to it. The tags hold positions
// in mapping_, and these shift when an entry is mapped or released, so old items must not outlive
// a change.
void TsysDlgExport_ImportFiscal::mostraMapeamento()
{
    const QSignalBlocker left(origens_), right(destinos_);
    origens_->clear();
    destinos_->clear();
    // The tag is side, a and b joined by colons. The third entry mapped to the second branch gets
    // "M:1:2"; sources and branches have no second number and carry -1.
    const auto tag = [](QTreeWidgetItem* item, char side, int a, int b) {
        item->setData(0, Qt::UserRole, QStringLiteral("%1:%2:%3").arg(QChar(side)).arg(a).arg(b));
    };
    for (int i = 0; i < static_cast<int>(mapping_.origens().size()); ++i) {
        auto* item = new QTreeWidgetItem(origens_, {mapping_.origens()[static_cast<size_t>(i)].caption});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        tag(item, 'O', i, -1);
    }
    for (int d = 0; d < static_cast<int>(mapping_.destinos().size()); ++d) {
        const MapeamentoFiliais::Destino& dest = mapping_.destinos()[static_cast<size_t>(d)];
        auto* item = new QTreeWidgetItem(destinos_, {dest.filial.caption});
        // Target branches take drops but cannot be dragged, whereas the sources and the mapped
        // entries can be dragged.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
        tag(item, 'D', d, -1);
        for (int m = 0; m < static_cast<int>(dest.mapeados.size()); ++m) {
            auto* child = new QTreeWidgetItem(item, {dest.mapeados[static_cast<size_t>(m)].caption});
            child->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            tag(child, 'M', d, m);
        }
    }
    // Rebuilt items start collapsed, which would hide the mapped entries below their branches.
    destinos_->expandAll();
    AtualizaBotoes();
}

// Reads the file anew, so its content at this moment counts, not what it held when it was chosen.
// Unlike the other two jobs it does not close the dialog: on return the wizard goes on to the Stop
// page.
void TsysDlgExport_ImportFiscal::ImportaLancamentos(TsysDlgErroImportacao& erros)
{
    QByteArray bytes;
    try {
        bytes = text::lerArquivoComum(arquivoImportacao_, text::kLimiteArquivoTexto,
                                      QDir::toNativeSeparators(arquivoImportacao_));
    } catch (const text::ErroArquivoComum& e) {
        throw core::EsysDatabaseError(QStringLiteral("Erro: linha 00002:: %1").arg(e.message()));
    }
    const core::TsysControl& c = fiscal_.control();
    ContextoImportacao context{company_, user_, c.companyProperties.value(QStringLiteral("id_regime")),
                               c.companyProperties.value(QStringLiteral("id_representante"))};
    ExecutaImportacao run(fiscal_, context, mapping_, erros.lista());
    // Parsed here for the dates in the header, which go to LinhasLancamento; if the file can no
    // longer be parsed, both dates are passed as missing.
    const auto file = exchange::ImportaArquivo(bytes);
    LinhasLancamento lancamentos(fiscal_, file ? file->header.first : std::nullopt,
                                 file ? file->header.last : std::nullopt);
    run.addHandler(lancamentos.handler());
    // Further handlers are added after the one for postings.
    for (const ExecutaImportacao::Handler& h : importHandlers_) run.addHandler(h);
    run.onLine = [this](int line) { return pumpEvents(line); };
    // The run decides when the list of errors is shown; the dialog belongs to ExecutaAcao and is
    // still alive then.
    run.mostraErros = [&erros] { erros.exec(); };
    run.confirma = [](const QString& question) { return core::ConfirmYesNo(question); };
    setBusy(true);
    core::Finally idle{[this] { setBusy(false); }};
    bool kept = false;
    try {
        kept = run.Executa(bytes);
    } catch (const ErroImportacao& e) {
        // Turned into the error type that this form's other failures use; idle unlocks the form on
        // the way out.
        throw core::EsysDatabaseError(e.message());
    }
    setBusy(false);
    // Thrown after the form is unlocked, so the user stays on the page and can start again with
    // the same mapping.
    if (!kept) throw core::EsysDatabaseError(QStringLiteral("Operação cancelada pelo usuário !!!"));
    core::ShowInfoMessage(QStringLiteral("Importação efetuada com SUCESSO !"));
}

// ---- the mapping trees --------------------------------------------------

QString TreeMapeamento::mimeType() { return QStringLiteral("application/x-kelvane-filial"); }

// Carries the same text as the item tags, so parseEntrada reads both. The caller takes over the
// object.
QMimeData* TreeMapeamento::mimeDe(const Entrada& e)
{
    auto* data = new QMimeData;
    data->setData(mimeType(), QStringLiteral("%1:%2:%3").arg(QChar(e.lado)).arg(e.a).arg(e.b).toLatin1());
    return data;
}

namespace {
// "M:1:2" becomes side 'M' with 1 and 2. A text without exactly three parts, or with a side that
// is not one character long, gives no entry.
std::optional<TreeMapeamento::Entrada> parseEntrada(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 3 || parts[0].size() != 1) return std::nullopt;
    return TreeMapeamento::Entrada{parts[0][0].toLatin1(), parts[1].toInt(), parts[2].toInt()};
}
}  // namespace

std::optional<TreeMapeamento::Entrada> TreeMapeamento::entradaDe(const QMimeData* data)
{
    // Drags from elsewhere lack this format and are turned away here, before their data is read.
    if (!data || !data->hasFormat(mimeType())) return std::nullopt;
    return parseEntrada(QString::fromLatin1(data->data(mimeType())));
}

TreeMapeamento::Entrada TreeMapeamento::entradaDoItem(const QTreeWidgetItem* item)
{
    if (!item) return {};
    // An item without a readable tag gives the default Entrada, so callers have to test lado
    // before using the numbers.
    return parseEntrada(item->data(0, Qt::UserRole).toString()).value_or(Entrada{});
}

QStringList TreeMapeamento::mimeTypes() const { return {mimeType()}; }

// Qt calls this when a drag starts. With several items the first one alone is carried; returning
// null keeps the drag from starting.
QMimeData* TreeMapeamento::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    if (items.isEmpty()) return nullptr;
    return mimeDe(entradaDoItem(items.first()));
}

void TreeMapeamento::dragEnterEvent(QDragEnterEvent* event)
{
    if (entradaDe(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

// Replaces Qt's check of the item under the pointer, so the cursor shows a drop as possible all
// over the tree. Whether the target fits is decided later in onDrop.
void TreeMapeamento::dragMoveEvent(QDragMoveEvent* event)
{
    if (entradaDe(event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void TreeMapeamento::dropEvent(QDropEvent* event)
{
    // The wizard moves the entries itself, by rebuilding the trees.
    event->setDropAction(Qt::IgnoreAction);
    // Accepted although the action is IgnoreAction: the drop has been dealt with, and the source
    // tree is told that nothing was moved.
    event->accept();
    Solta(event->mimeData(), event->position().toPoint());
}

// The position is in viewport coordinates, as itemAt expects. Without an entry in the data or a
// handler in onDrop, nothing happens.
void TreeMapeamento::Solta(const QMimeData* data, const QPoint& at)
{
    const std::optional<Entrada> from = entradaDe(data);
    if (!from || !onDrop) return;
    QTreeWidgetItem* item = itemAt(at);
    // Empty when the drop lands beside the items. The left tree accepts that, while the right one
    // needs a branch.
    const std::optional<Entrada> to = item ? std::optional<Entrada>(entradaDoItem(item)) : std::nullopt;
    // Queued: the trees are rebuilt once the drag is over.
    const Entrada source = *from;
    // The entries are captured as copies because their items may be gone when the call runs. With
    // this as context, the call is dropped if the tree is destroyed first.
    QMetaObject::invokeMethod(this, [this, source, to] { if (onDrop) onDrop(source, to); }, Qt::QueuedConnection);
}

void TreeMapeamento::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && currentItem() && onDelete) {
        // Copied before the call, since onDelete may rebuild the tree and destroy the current
        // item.
        const Entrada e = entradaDoItem(currentItem());
        onDelete(e);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// During a job this does not close the form but asks whether to cancel. The job is waiting inside
// pumpEvents meanwhile; on yes it stops at that row, and the dialog stays open.
void TsysDlgExport_ImportFiscal::reject()
{
    if (busy_) {
        if (core::ConfirmYesNo(QStringLiteral("Deseja cancelar a operação ?"))) busy_ = false;
        return;
    }
    TsysDlgExport_Import::reject();
}

void TsysDlgExport_ImportFiscal::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        // The running job still uses this form further up the call stack, so the window must not
        // go away under it. No question is asked here, unlike in reject().
        event->ignore();
        return;
    }
    LimpaArvores();
    TsysDlgExport_Import::closeEvent(event);
}

void ExibeExport_ImportFiscal(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user,
                              const QDate& workingMonth, QWidget* parent)
{
    // Modal and local: exec() returns when the wizard is closed, and it is destroyed right after,
    // with its ticks and mapping.
    TsysDlgExport_ImportFiscal wizard(fiscal, company, branch, user, workingMonth, parent);
    wizard.exec();
}

}  // namespace fiscal::exchange
