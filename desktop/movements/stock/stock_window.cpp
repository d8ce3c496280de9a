/*
 * Builds the stock movement dialog in code and keeps its widgets in step with a
 * StockMovementBrowser, which holds the rows and the search state. A user action goes to the
 * browser through attempt, which turns search and database errors into a message box, and the
 * refresh methods then copy the browser's state into the grids and fields. The first load waits
 * for the first show event. Detail boxes are registered under their database column name while
 * they are built, so one loop can fill them from the current row. The flag filling_ keeps a refill
 * of the document grid from being taken for a choice of row.
 */
#include "stock/stock_window.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "utils/sys_format.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

namespace fiscal::movements {

namespace {

using db::Row;
using db::Value;

// One grid column: its UTF-8 heading and the name under which the value is asked of the row.
struct Column {
    const char* title;
    const char* name;
};

// The order here is the order on screen, as refreshHeaders walks the array by column number.
// RE_NOME and VE_NOME come from the joined tables, the rest from the movement row.
const Column kHeaderColumns[] = {
    {"Documento", "ID_DOCUMENTO"},       {"Emissão", "MV_DATA_EMISSAO"},
    {"Pedido", "MV_DATA_PEDIDO"},        {"Entrega", "MV_DATA_ENTREGA"},
    {"Saída", "MV_DATA_ENT_SAI"},        {"Cliente / Fornecedor", "RE_NOME"},
    {"Vendedor", "VE_NOME"},             {"Série", "MV_SERIE"},
    {"Especie", "MV_ESPECIE"},           {"Numero Nota", "MV_NUMERO_NOTA"},
    {"Total da Nota", "MV_TOTAL_DOCUMENTO"},
};

// IT_VALOR_DESCONTO and IT_VALOR_TOTAL are computed for display: refreshLines knows them by these
// names and fills them from amountsOf, so a rename here must be made there too.
const Column kLineColumns[] = {
    {"IT.", "ID_ITEM"},
    {"Codigo / Ref.", "ID_PRODUTO"},
    {"Produto", "PR_NOME"},
    {"Quant.", "IT_QUANTIDADE"},
    {"Valor ", "IT_VALOR_PRODUTO"},
    {"Desconto %", "IT_DESCONTO"},
    {"Desconto R$", "IT_VALOR_DESCONTO"},
    {"Valor Total", "IT_VALOR_TOTAL"},
    {"ICMS", "IT_ICMS"},
    {"IPI", "IT_IPI"},
    {"Código Fiscal", "ID_CODIGO_FISCAL"},
};

// Here the unrounded doubles of the line amounts become text with two decimals.
QString money(double value)
{
    return core::FormatCurr(QStringLiteral("#,##0.00"), Currency::fromDouble(value));
}

// A value as the grids and fields show it: money with its separators, dates
// as day, month and two-digit year, the rest as text.
QString shown(const Value& v)
{
    // An integer takes the default branch and gets no separators, so document 12345 stays "12345".
    // A timestamp loses its time: 5 March 2024 at 14:30 shows as "05/03/24". Null gives an empty
    // cell rather than a zero.
    switch (v.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Decimal:
    case Value::Type::Double: return core::FormatCurr(QStringLiteral("#,##0.00"), v.toCurrency());
    case Value::Type::Date: return v.toDate().toString(QStringLiteral("dd/MM/yy"));
    case Value::Type::Timestamp: return v.toDateTime().date().toString(QStringLiteral("dd/MM/yy"));
    default: return v.toString().trimmed();
    }
}

// The count must be the length of the array, since the refresh methods index the columns by it.
// The grid starts with no rows and no parent; adding it to the tab widget gives it its owner.
QTableWidget* makeGrid(const Column* columns, int count, const QString& name)
{
    auto* grid = new QTableWidget(0, count);
    grid->setObjectName(name);
    QStringList titles;
    for (int i = 0; i < count; ++i) titles << QString::fromUtf8(columns[i].title);
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The row must already exist, so callers set the row count first. The grid owns the item and
// deletes the one it replaces, which lets a refill write straight over old cells.
void setCell(QTableWidget* grid, int row, int column, const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, column, item);
}

// Decides alignment alone: integers such as the document number go to the right, though shown
// formats them as plain text.
bool isNumber(const Value& v)
{
    return v.type() == Value::Type::Decimal || v.type() == Value::Type::Double || v.type() == Value::Type::Integer;
}

}  // namespace

// The window owns the connection and the browser borrows it, so brovik_ has to be initialised
// before browser_ and destroyed after it. The pointer must not be null, as it is dereferenced
// here. No query runs during construction.
TFrmMovimentacaoEstoque::TFrmMovimentacaoEstoque(std::unique_ptr<db::Connection> brovik, int company, int branch,
                                                 QWidget* parent)
    : QDialog(parent), brovik_(std::move(brovik)),
      browser_(std::make_unique<StockMovementBrowser>(*brovik_, company, branch))
{
    setObjectName(QStringLiteral("FrmMovimentacaoEstoque"));
    setWindowTitle(QStringLiteral("Movimentação de Estoque"));
    // Closing hides the dialog instead of deleting it, so its rows and search texts are still
    // there when the owner shows it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1180, 720);

    auto* outer = new QVBoxLayout(this);
    buildToolBar(outer);

    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);

    // The kinds, the first chosen.
    auto* kinds = new QGroupBox(QStringLiteral("Tipo Movimentacao"));
    auto* kindsLayout = new QVBoxLayout(kinds);
    rdg_TipoMovimentacao = new QButtonGroup(this);
    rdg_TipoMovimentacao->setObjectName(QStringLiteral("rdg_TipoMovimentacao"));
    int item = 0;
    for (const MovementKind& k : movementKinds()) {
        auto* radio = new QRadioButton(k.caption);
        // The first kind agrees with the browser's initial kind of 0. Checking a button in code
        // emits no idClicked, so building the group starts no load.
        radio->setChecked(item == 0);
        // The button's id is the kind's position in movementKinds, which kindClicked passes on to
        // setKind unchanged.
        rdg_TipoMovimentacao->addButton(radio, item++);
        kindsLayout->addWidget(radio);
    }
    kindsLayout->addStretch();
    middle->addWidget(kinds);
    connect(rdg_TipoMovimentacao, &QButtonGroup::idClicked, this, [this](int id) { kindClicked(id); });

    auto* right = new QVBoxLayout;
    middle->addLayout(right, 1);
    pgcMovimentacao = new QTabWidget;
    pgcMovimentacao->setObjectName(QStringLiteral("pgcMovimentacao"));
    DbgCabecalhoVenda = makeGrid(kHeaderColumns, std::size(kHeaderColumns), QStringLiteral("DbgCabecalhoVenda"));
    DbgVendaItens = makeGrid(kLineColumns, std::size(kLineColumns), QStringLiteral("DbgVendaItens"));
    // The tab order is the browser's page number: 0 for the documents, 1 for their products. The
    // double-click handlers set the tab from page().
    pgcMovimentacao->addTab(DbgCabecalhoVenda, QStringLiteral("Movimentação / Notas"));
    pgcMovimentacao->addTab(DbgVendaItens, QStringLiteral("Produtos da Nota"));
    right->addWidget(pgcMovimentacao, 3);
    right->addWidget(buildDetails(), 2);

    connect(DbgCabecalhoVenda, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // While refreshHeaders fills the grid the signal is ignored, as the browser already has
        // its current row and lines. A negative row means the grid has no current cell.
        if (filling_ || row < 0) return;
        // The two refreshes run whether or not the load succeeds, because setCurrent moves the
        // current row before it reads the lines and the details depend on the header row alone.
        attempt([&] { browser_->setCurrent(row); });
        refreshLines();
        refreshDetails();
    });
    connect(DbgCabecalhoVenda, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        // The browser decides whether there is a page to go to: without documents page() stays as
        // it was. The lines need no loading here, since making the row current has done it.
        browser_->headerDoubleClicked();
        pgcMovimentacao->setCurrentIndex(browser_->page());
    });
    // An empty grid gets no cell to double-click: the viewport's own event.
    connect(DbgVendaItens, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        browser_->lineDoubleClicked();
        pgcMovimentacao->setCurrentIndex(browser_->page());
    });

    // The totals of the document.
    auto* totals = new QGroupBox(QStringLiteral(" Totais Gerais "));
    auto* totalsGrid = new QGridLayout(totals);
    // A field takes two grid columns, label and box, which is why the column numbers go up by two.
    addField(totalsGrid, 0, 0, QStringLiteral("Total Produto:"), QStringLiteral("MV_TOTAL_PRODUTO"));
    addField(totalsGrid, 0, 2, QStringLiteral("Total de Serviços:"), QStringLiteral("MV_TOTAL_SERVICO"));
    addField(totalsGrid, 0, 4, QStringLiteral("Total Serviço sem ICMS:"), QStringLiteral("MV_TOTAL_SERV_S_ICMS"));
    addField(totalsGrid, 0, 6, QStringLiteral("Total do Documento:"), QStringLiteral("MV_TOTAL_DOCUMENTO"));
    outer->addWidget(totals);

    // The panel lies outside the layouts and floats over the dialog, so it takes no space in them.
    buildSearchPanel();
}

TFrmMovimentacaoEstoque::~TFrmMovimentacaoEstoque() = default;

// Builds the top row of buttons. The captions pass through fromUtf8 because some hold accented
// letters, and the "&" marks the shortcut letter.
void TFrmMovimentacaoEstoque::buildToolBar(QBoxLayout* layout)
{
    auto* bar = new QHBoxLayout;
    // The buttons of the other product's window; here nothing is written.
    for (const char* caption : {"&Novo", "&Salvar", "&Excluir", "&Extornar", "&Cancelar", "C&onverter", "&Devolução"}) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setEnabled(false);
        bar->addWidget(b);
    }
    btnPesquisar = new QPushButton(QStringLiteral("&Pesq."));
    btnPesquisar->setObjectName(QStringLiteral("btnPesquisar"));
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { searchClicked(); });
    bar->addWidget(btnPesquisar);
    for (const char* caption : {"&Imprimir", "&Sair"}) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        // Position 0 holds the "&", so the letter after it tells the two captions apart: 'I' for
        // the first, 'S' for the second.
        b->setObjectName(QLatin1String(caption[1] == 'I' ? "btnImprimir" : "btnSair"));
        connect(b, &QPushButton::clicked, this, &QDialog::reject);
        bar->addWidget(b);
    }
    bar->addStretch();
    layout->addLayout(bar);
}

// The name is both the object name and the column refreshDetails reads. It must be unique in the
// window: a second field with the same name would replace the first in fields_, and the first
// would no longer be filled. The box is returned so that a caller can adjust it.
QLineEdit* TFrmMovimentacaoEstoque::addField(QGridLayout* grid, int row, int column, const QString& label,
                                             const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMinimumWidth(90);
    auto* caption = new QLabel(label);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, column);
    grid->addWidget(edit, row, column + 1);
    fields_[name] = edit;
    return edit;
}

// Texts and codes are kept in parallel: item i of the box stands for stored[i], the pairing
// refreshDetails relies on to turn a code into an index. Adding or sorting items in the box alone
// would break it.
QComboBox* TFrmMovimentacaoEstoque::addCodeChoice(QGridLayout* grid, int row, const QString& label, const QString& name,
                                                  const std::vector<std::pair<QString, QString>>& codes)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    std::vector<QString> stored;
    for (const auto& [text, code] : codes) {
        box->addItem(text);
        stored.push_back(code);
    }
    // Adding the first item to a combo box selects it; -1 leaves the box blank until a document
    // supplies a code.
    box->setCurrentIndex(-1);
    // Read-only: the choice follows the document.
    box->setEnabled(false);
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(box, row, 1);
    codeChoices_[name] = {box, stored};
    return box;
}

// Builds the lower tabs and returns them for the constructor to place. Boxes made through addField
// or addCodeChoice follow the current document; those made directly with new QLineEdit are not
// registered, so refreshDetails does not touch them.
QWidget* TFrmMovimentacaoEstoque::buildDetails()
{
    pgcDadosMovimentacao = new QTabWidget;
    pgcDadosMovimentacao->setObjectName(QStringLiteral("pgcDadosMovimentacao"));

    // "Totais Impostos".
    auto* taxesPage = new QWidget;
    auto* taxesLayout = new QVBoxLayout(taxesPage);
    auto* charges = new QGroupBox(QStringLiteral("Encargos / Despesas"));
    auto* chargesLayout = new QVBoxLayout(charges);
    auto* inner = new QTabWidget;
    chargesLayout->addWidget(inner);
    taxesLayout->addWidget(charges);

    auto* general = new QWidget;
    auto* g = new QGridLayout(general);
    // The pairs are laid out in this order, four to a row, so inserting one shifts those after it.
    const std::pair<const char*, const char*> geral[] = {
        {"Frete Incluso", "MV_FRETE_INC"},
        {"Frete Conhec.", "MV_FRETE_CON"},
        {"Outras Desp.", "MV_OUTRAS_DESPESAS"},
        {"Valor Seguro", "MV_VALOR_SEGURO"},
        {"Valor IPI", "MV_IPI_VALOR"},
        {"Base IPI", "MV_IPI_BASE"},
        {"Valor ICMS", "MV_ICMS_VALOR"},
        {"Base ICMS", "MV_ICMS_BASE"},
        {"Base ISS", "MV_ISS_BASE"},
        {"Valor ISS", "MV_ISS_VALOR"},
        {"Base Subs. Tribut.", "MV_SUBS_TRIBUTARIA_BASE"},
        {"Valor Subs. Tribut.", "MV_SUBS_TRIBUTARIA"},
        {"Valor Dif. Aliquota", "MV_DIFERENCA_ALQ_VALOR"},
        {"Base Dif Alíquota", "MV_DIFERENCA_ALQ_BASE"},
        {"Valor Antecipação", "MV_ANTECIPACAO_VALOR"},
        {"Base Antecipação", "MV_ANTECIPACAO_BASE"},
        {"Total PIS", "MV_TOTAL_PIS"},
        {"Total COFINS", "MV_TOTAL_COFINS"},
        {"Total PIS Serviço", "MV_TOTAL_PIS_SERV"},
        {"Total COFINS Serv.", "MV_TOTAL_COFINS_SERV"},
        {"Outras", "MV_OUTRAS"},
        {"Total Outras", "MV_VALOR_OUTRAS"},
        {"Total Isentas", "MV_VALOR_ISENTAS"},
        {"Total II", "MV_TOTAL_II"},
    };
    int i = 0;
    for (const auto& [label, name] : geral) {
        // Four pairs of label and box fill a row of eight columns. Pair 5, "Base IPI", lands in
        // row 1 (5 / 4) with its label in column 2 (5 % 4 * 2) and its box in column 3.
        addField(g, i / 4, (i % 4) * 2, QString::fromUtf8(label), QString::fromLatin1(name));
        ++i;
    }
    inner->addTab(general, QStringLiteral("Geral"));

    auto* federal = new QWidget;
    auto* f = new QGridLayout(federal);
    int r = 0;
    // The column names are made from the tax: "PIS" gives MV_PIS_BASE, MV_PIS_PERC and
    // MV_PIS_VALOR in row 2. A tax added here needs three columns named on the same pattern in the
    // header row.
    for (const char* tax : {"CSLL", "COFINS", "PIS", "IRRF", "INSS"}) {
        const QString t = QString::fromLatin1(tax);
        addField(f, r, 0, QStringLiteral("Base ") + t, QStringLiteral("MV_%1_BASE").arg(t));
        addField(f, r, 2, QStringLiteral("Aliq. ") + t, QStringLiteral("MV_%1_PERC").arg(t));
        addField(f, r, 4, QStringLiteral("Valor ") + t, QStringLiteral("MV_%1_VALOR").arg(t));
        ++r;
    }
    inner->addTab(federal, QStringLiteral("Retenções de Impostos Federais"));

    auto* service = new QWidget;
    auto* s = new QGridLayout(service);
    addCodeChoice(s, 0, QStringLiteral("ISS Retido?"), QStringLiteral("MV_ISS_RETIDO"),
                  {{QStringLiteral("Sim"), QStringLiteral("S")},
                   {QStringLiteral("Não"), QStringLiteral("N")},
                   {QStringLiteral("Imune/Isento"), QStringLiteral("I")}});
    // Codes are compared as text, so the leading zero counts: "01" selects the first item, while
    // "1" would select none.
    addCodeChoice(s, 1, QStringLiteral("Tipo da Nota a exportar para o Fiscal"), QStringLiteral("MV_TIPO_NOTA"),
                  {{QStringLiteral("Prestação de Serviços"), QStringLiteral("01")},
                   {QStringLiteral("Fatura Prestação Serviço"), QStringLiteral("02")},
                   {QStringLiteral("Simplificada de Prestação de Serviços"), QStringLiteral("03")},
                   {QStringLiteral("Conjugada com o Estado"), QStringLiteral("04")},
                   {QStringLiteral("Fatura Conjugada com o Estado"), QStringLiteral("05")},
                   {QStringLiteral("Recibo (Somente alíquota fixa)"), QStringLiteral("06")},
                   {QStringLiteral("Prestação de Serviço Avulsa"), QStringLiteral("09")}});
    // The list order affects the display alone, since a document's code is looked up by its
    // letter. Each letter may stand here once, or two texts would compete for the same code.
    addCodeChoice(s, 2, QStringLiteral("Situação da Nota a exportar para o Fiscal"), QStringLiteral("MV_SITUACAO_NOTA"),
                  {{QStringLiteral("ISS Próprio"), QStringLiteral("P")},
                   {QStringLiteral("ISS Retido por Terceiro"), QStringLiteral("R")},
                   {QStringLiteral("Cancelada"), QStringLiteral("C")},
                   {QStringLiteral("Extraviada"), QStringLiteral("E")},
                   {QStringLiteral("Imune/Isento"), QStringLiteral("I")},
                   {QStringLiteral("Informada no movimento econômico"), QStringLiteral("M")},
                   {QStringLiteral("Retido inf. no movimento econômico"), QStringLiteral("T")},
                   {QStringLiteral("Estimativa"), QStringLiteral("S")},
                   {QStringLiteral("Alíquota fixa"), QStringLiteral("F")},
                   {QStringLiteral("Retido e emitido cupom fiscal"), QStringLiteral("D")},
                   {QStringLiteral("Emitido cupom fiscal"), QStringLiteral("A")},
                   {QStringLiteral("Não Incidência"), QStringLiteral("N")},
                   {QStringLiteral("Simples Nacional"), QStringLiteral("L")}});
    // The spare row and column take up the extra space, which keeps the three choices together at
    // the top left.
    s->setRowStretch(3, 1);
    s->setColumnStretch(2, 1);
    inner->addTab(service, QStringLiteral("Dados do Serviço"));

    auto* nfe = new QWidget;
    auto* n = new QGridLayout(nfe);
    // addField aligns to the right, as suits amounts; the access key is set back to the left.
    addField(n, 0, 0, QStringLiteral("Chave de Acesso da NF Eletrônica"), QStringLiteral("MV_CHAVE_NFE"))
        ->setAlignment(Qt::AlignLeft);
    auto* medical = new QGroupBox(QStringLiteral("Dados para Linha Médica"));
    auto* m = new QGridLayout(medical);
    addField(m, 0, 0, QStringLiteral("Médico"), QStringLiteral("ID_MEDICO"));
    addField(m, 0, 2, QStringLiteral("Paciente"), QStringLiteral("ID_PACIENTE"));
    addField(m, 0, 4, QStringLiteral("Convênio"), QStringLiteral("ID_CONVENIO"));
    n->addWidget(medical, 1, 0, 1, 2);
    n->setRowStretch(2, 1);
    inner->addTab(nfe, QStringLiteral("NF-e / Outros"));
    pgcDadosMovimentacao->addTab(taxesPage, QStringLiteral("Totais Impostos"));

    // "Transportadora": only the carrier box is bound; the other transport
    // fields have no data behind them in this window.
    auto* transport = new QWidget;
    auto* t = new QGridLayout(transport);
    t->addWidget(new QLabel(QStringLiteral("Transportadora")), 0, 0);
    // Created apart from addField on purpose of its content: it shows the carrier picked in the
    // search panel, so moving to another document leaves it unchanged.
    edt_transportadora = new QLineEdit;
    edt_transportadora->setObjectName(QStringLiteral("edt_transportadora"));
    edt_transportadora->setReadOnly(true);
    t->addWidget(edt_transportadora, 0, 1, 1, 3);
    btn_Localiza_Transp = new QPushButton(QStringLiteral("..."));
    btn_Localiza_Transp->setObjectName(QStringLiteral("btn_Localiza_Transp"));
    btn_Localiza_Transp->setToolTip(QStringLiteral("Localizar transportadora"));
    t->addWidget(btn_Localiza_Transp, 0, 4);
    int tr = 1;
    for (const char* label : {"Frete por Conta", "Placa", "UF Placa", "Marca", "Especie", "Código RNTC (ANTT)",
                              "Quantidade", "Peso Bruto", "Peso Líquido", "Número Documento NF imobilizado"}) {
        auto* e = new QLineEdit;
        e->setReadOnly(true);
        // The counter starts at 1 because row 0 holds the carrier. Two pairs share a row: "Marca",
        // with tr at 4, goes to row 2 (1 + 3 / 2) and columns 2 and 3. The ten labels end in row
        // 5.
        t->addWidget(new QLabel(QString::fromUtf8(label)), 1 + (tr - 1) / 2, ((tr - 1) % 2) * 2);
        t->addWidget(e, 1 + (tr - 1) / 2, ((tr - 1) % 2) * 2 + 1);
        ++tr;
    }
    t->addWidget(new QGroupBox(QStringLiteral("ICMS do Serviço de Transporte")), 7, 0, 1, 5);
    t->setRowStretch(8, 1);
    pgcDadosMovimentacao->addTab(transport, QStringLiteral("Transportadora"));
    // The page is the panel's parent, so the panel is hidden along with this tab.
    buildCarrierPanel(transport);
    connect(btn_Localiza_Transp, &QPushButton::clicked, this, [this] {
        // No layout places the panel, so it is moved by hand to a fixed point on the page, then
        // raised above the fields it covers. Its earlier text and rows are still in it.
        pn_busca_transportadora->move(64, 5);
        pn_busca_transportadora->show();
        pn_busca_transportadora->raise();
        edt_busca_transportadora->setFocus();
    });

    // "Parcelamento": nothing bound here.
    auto* instalments = new QWidget;
    auto* p = new QGridLayout(instalments);
    int pr = 0;
    for (const char* label : {"Forma de Pagamento", "Desconto", "Observação", "Moeda", "Situação do Orçamento",
                              "Conta", "Centro de Custo", "Departamento"}) {
        auto* e = new QLineEdit;
        e->setReadOnly(true);
        // Two pairs to a row again, counted from 0: "Conta", with pr at 5, goes to row 2 and
        // columns 2 and 3. The eight labels end in row 3, which leaves row 4 for the table.
        p->addWidget(new QLabel(QString::fromUtf8(label)), pr / 2, (pr % 2) * 2);
        p->addWidget(e, pr / 2, (pr % 2) * 2 + 1);
        ++pr;
    }
    auto* parcelas = new QTableWidget(0, 3);
    parcelas->setHorizontalHeaderLabels({QStringLiteral("Parcela"), QStringLiteral("Vencimento"), QStringLiteral("Valor")});
    parcelas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->addWidget(parcelas, 4, 0, 1, 4);
    pgcDadosMovimentacao->addTab(instalments, QStringLiteral("Parcelamento"));
    return pgcDadosMovimentacao;
}

// Creates the panel once and hides it; later searches show the same widgets, so texts typed before
// are still in the boxes. Its buttons work through runSearch and the browser's closeSearch.
void TFrmMovimentacaoEstoque::buildSearchPanel()
{
    pn_pesquisa_vendas = new QFrame(this);
    pn_pesquisa_vendas->setObjectName(QStringLiteral("pn_pesquisa_vendas"));
    pn_pesquisa_vendas->setFrameShape(QFrame::Panel);
    pn_pesquisa_vendas->setFrameShadow(QFrame::Raised);
    // A child widget paints no background of its own by default; without this the grids underneath
    // would show through.
    pn_pesquisa_vendas->setAutoFillBackground(true);
    auto* layout = new QGridLayout(pn_pesquisa_vendas);
    auto* title = new QLabel(QStringLiteral("<b>Filtro por movimentação de estoque</b>"));
    layout->addWidget(title, 0, 0, 1, 3);
    btn_fehar_pesquisa = new QPushButton(QStringLiteral("X"));
    btn_fehar_pesquisa->setObjectName(QStringLiteral("btn_fehar_pesquisa"));
    btn_fehar_pesquisa->setToolTip(QStringLiteral("Fechar"));
    btn_fehar_pesquisa->setFixedWidth(28);
    layout->addWidget(btn_fehar_pesquisa, 0, 3, Qt::AlignRight);
    // Makes one labelled box per row, spread over the three columns right of its label. It is
    // returned to be kept in a member, since runSearch reads the boxes directly.
    auto box = [&](int row, const QString& label, const QString& name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        layout->addWidget(new QLabel(label), row, 0);
        layout->addWidget(e, row, 1, 1, 3);
        return e;
    };
    edt_numero_doc = box(1, QStringLiteral("Nº. Documento"), QStringLiteral("edt_numero_doc"));
    edt_numero_nota = box(2, QStringLiteral("Nº. Nota Fiscal"), QStringLiteral("edt_numero_nota"));
    edt_serie = box(3, QStringLiteral("Série"), QStringLiteral("edt_serie"));
    edt_cliente = box(4, QStringLiteral("Cliente / Fornecedor  ( Razão Social )"), QStringLiteral("edt_cliente"));
    // textEdited reports the user's typing and not setText, so the handler does not call itself.
    // setText moves the cursor to the end, hence the saved position: without it a letter typed in
    // mid-word would throw the cursor to the end.
    connect(edt_cliente, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edt_cliente->cursorPosition();
        edt_cliente->setText(text.toUpper());
        edt_cliente->setCursorPosition(at);
    });
    auto* dates = new QGroupBox(QStringLiteral("Filtro por Datas "));
    auto* d = new QGridLayout(dates);
    edt_data_inicio = new QLineEdit;
    edt_data_inicio->setObjectName(QStringLiteral("edt_data_inicio"));
    // The mask lets digits in but does not check the calendar: "31/02/2024" can be typed and is
    // refused later by dateOf. An empty box reads as "//", which is refused as well.
    edt_data_inicio->setInputMask(QStringLiteral("99/99/9999;_"));
    edt_data_fim = new QLineEdit;
    edt_data_fim->setObjectName(QStringLiteral("edt_data_fim"));
    edt_data_fim->setInputMask(QStringLiteral("99/99/9999;_"));
    cb_datas = new QComboBox;
    cb_datas->setObjectName(QStringLiteral("cb_datas"));
    // The index chosen here is cast to SearchDate in runSearch, so the captions must go in
    // unsorted and without extra items.
    cb_datas->addItems(searchDateCaptions());
    d->addWidget(new QLabel(QStringLiteral("Data Inicial")), 0, 0);
    d->addWidget(edt_data_inicio, 0, 1);
    d->addWidget(new QLabel(QStringLiteral("Data Final")), 0, 2);
    d->addWidget(edt_data_fim, 0, 3);
    d->addWidget(cb_datas, 1, 0, 1, 4);
    layout->addWidget(dates, 5, 0, 1, 4);
    btn_pesq_filtro = new QPushButton(QStringLiteral("&Pesquisar"));
    btn_pesq_filtro->setObjectName(QStringLiteral("btn_pesq_filtro"));
    layout->addWidget(btn_pesq_filtro, 6, 3);
    pn_pesquisa_vendas->adjustSize();
    // No layout sizes the panel from outside, so it takes its natural size first and is then
    // widened to at least 440 pixels.
    pn_pesquisa_vendas->resize(std::max(pn_pesquisa_vendas->width(), 440), pn_pesquisa_vendas->height());
    // Without an explicit hide, the panel would appear along with the dialog, as child widgets do.
    pn_pesquisa_vendas->hide();
    connect(btn_pesq_filtro, &QPushButton::clicked, this, [this] { runSearch(); });
    // The browser has to be told as well: with its flag still set, the next change of kind would
    // follow the date rule of an open search.
    connect(btn_fehar_pesquisa, &QPushButton::clicked, this, [this] {
        browser_->closeSearch();
        pn_pesquisa_vendas->hide();
    });
}

// Builds the floating carrier search on the given page. Typing refills the grid through
// carrierTextChanged, and a double-click picks a row through carrierChosen.
void TFrmMovimentacaoEstoque::buildCarrierPanel(QWidget* page)
{
    pn_busca_transportadora = new QFrame(page);
    pn_busca_transportadora->setObjectName(QStringLiteral("pn_busca_transportadora"));
    pn_busca_transportadora->setFrameShape(QFrame::Panel);
    pn_busca_transportadora->setFrameShadow(QFrame::Raised);
    pn_busca_transportadora->setAutoFillBackground(true);
    auto* layout = new QGridLayout(pn_busca_transportadora);
    layout->addWidget(new QLabel(QStringLiteral("Transportadora")), 0, 0);
    edt_busca_transportadora = new QLineEdit;
    edt_busca_transportadora->setObjectName(QStringLiteral("edt_busca_transportadora"));
    layout->addWidget(edt_busca_transportadora, 0, 1);
    auto* close = new QPushButton(QStringLiteral("X"));
    close->setToolTip(QStringLiteral("Fechar"));
    close->setFixedWidth(28);
    layout->addWidget(close, 0, 2);
    dbg_busca_transp = new QTableWidget(0, 2);
    dbg_busca_transp->setObjectName(QStringLiteral("dbg_busca_transp"));
    dbg_busca_transp->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Transportadora")});
    dbg_busca_transp->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg_busca_transp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg_busca_transp->verticalHeader()->setVisible(false);
    dbg_busca_transp->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(dbg_busca_transp, 1, 0, 1, 3);
    pn_busca_transportadora->resize(460, 220);
    pn_busca_transportadora->hide();
    connect(close, &QPushButton::clicked, pn_busca_transportadora, &QWidget::hide);
    // The text is upper-cased before the search, because carrierTextChanged reads it back from the
    // box. Each edit runs a query.
    connect(edt_busca_transportadora, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edt_busca_transportadora->cursorPosition();
        edt_busca_transportadora->setText(text.toUpper());
        edt_busca_transportadora->setCursorPosition(at);
        carrierTextChanged();
    });
    connect(dbg_busca_transp, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { carrierChosen(row); });
}

// Looks up a box made by addField. The result is null for a column without one, so callers must
// test it.
QLineEdit* TFrmMovimentacaoEstoque::field(const QString& column) const
{
    const auto it = fields_.find(column);
    return it == fields_.end() ? nullptr : it->second;
}

// Puts the panel's top left corner at the middle of the dialog: at 1180 by 720 that is 590, 360.
// With show false the panel is moved but its visibility stays as it was.
void TFrmMovimentacaoEstoque::CentroPanel(QWidget* panel, bool show)
{
    unsetCursor();
    panel->move(width() / 2, height() / 2);
    if (show) {
        panel->show();
        panel->raise();
        panel->setFocus();
    }
}

// The first colour is the heading's background, the second its text. Only the font family is
// changed, so sizes stay as set elsewhere. A grid without columns is left alone.
void TFrmMovimentacaoEstoque::StyleGrid(QTableWidget* grid, const QColor& fixed, const QColor& title)
{
    if (grid->columnCount() == 0) return;
    QFont cells = grid->font();
    cells.setFamily(QStringLiteral("Arial"));
    grid->setFont(cells);
    QPalette colours = grid->palette();
    colours.setColor(QPalette::Text, Qt::black);
    grid->setPalette(colours);
    QHeaderView* titles = grid->horizontalHeader();
    QFont titleFont = titles->font();
    titleFont.setFamily(QStringLiteral("Arial"));
    titles->setFont(titleFont);
    titles->setDefaultAlignment(Qt::AlignCenter);
    // The two colours are passed in one arg call, filling %1 and %2 with names of the form
    // "#rrggbb".
    titles->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; "
                                         "border: 1px solid palette(mid); padding: 2px 4px; }")
                              .arg(fixed.name(), title.name()));
}

// Show events come again whenever the dialog is hidden and reopened; shown_ limits the styling and
// the default load to the first, so a reopened window keeps its rows.
void TFrmMovimentacaoEstoque::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    for (QTableWidget* grid : {DbgCabecalhoVenda, DbgVendaItens})
        StyleGrid(grid, palette().color(QPalette::Button), palette().color(QPalette::WindowText));
    attempt([this] { browser_->LoadMovimentacao(); });
    // Runs even if the load failed: the browser then has no rows and the grids and fields are set
    // to empty.
    refreshHeaders();
}

// Runs the work and returns true if it finished. Search and database errors are shown and give
// false, so a caller can leave the screen as it is; other exceptions pass through.
bool TFrmMovimentacaoEstoque::attempt(const std::function<void()>& work)
{
    try {
        // Declared inside the try block, so it is destroyed before a handler opens its message
        // box.
        core::WaitCursor cursor;
        work();
        return true;
    } catch (const SearchInputError& e) {
        core::ShowErrorMessage(e.message());
    } catch (const db::Error& e) {
        core::ShowErrorMessage(e.message());
    }
    return false;
}

// Goes back to the documents tab first, matching the page 0 that setKind sets. The grids are
// refilled on success alone, so after an error the former rows stay visible.
void TFrmMovimentacaoEstoque::kindClicked(int item)
{
    pgcMovimentacao->setCurrentIndex(0);
    if (attempt([&] { browser_->setKind(item); })) refreshHeaders();
}

// openSearch comes first because it sets the two dates copied into the boxes here. The date choice
// returns to index 0, the emission date, as in the browser; the other boxes keep their texts.
void TFrmMovimentacaoEstoque::searchClicked()
{
    browser_->openSearch();
    edt_data_inicio->setText(browser_->search().dataInicial);
    edt_data_fim->setText(browser_->search().dataFinal);
    cb_datas->setCurrentIndex(0);
    CentroPanel(pn_pesquisa_vendas, true);
    // Must follow CentroPanel, which gives the focus to the panel itself.
    edt_numero_doc->setFocus();
}

// Copies the boxes as typed; trimming and checking are left to the browser. After an error the
// panel stays open with its texts, to be corrected, and the grids are not refilled.
void TFrmMovimentacaoEstoque::runSearch()
{
    SearchBoxes& s = browser_->search();
    s.numeroDocumento = edt_numero_doc->text();
    s.numeroNota = edt_numero_nota->text();
    s.serie = edt_serie->text();
    s.cliente = edt_cliente->text();
    s.dataInicial = edt_data_inicio->text();
    s.dataFinal = edt_data_fim->text();
    // A combo box without a choice reports -1; the max turns it into 0, the emission date.
    s.data = static_cast<SearchDate>(std::max(cb_datas->currentIndex(), 0));
    if (!attempt([this] { browser_->LoadFiltros(); })) return;
    pn_pesquisa_vendas->hide();
    refreshHeaders();
}

// Row r of the grid is carriers_[r], which carrierChosen depends on, so both change together. If
// the query fails, the assignment does not happen and the former list stays in both.
void TFrmMovimentacaoEstoque::carrierTextChanged()
{
    if (!attempt([this] { carriers_ = browser_->GetTransportadora(edt_busca_transportadora->text()); })) return;
    dbg_busca_transp->setRowCount(static_cast<int>(carriers_.size()));
    for (int r = 0; r < static_cast<int>(carriers_.size()); ++r) {
        setCell(dbg_busca_transp, r, 0, carriers_[static_cast<size_t>(r)].at(0).toString(), true);
        setCell(dbg_busca_transp, r, 1, carriers_[static_cast<size_t>(r)].at(1).toString().trimmed(), false);
    }
}

// A row outside the list, or an id of zero or less, is ignored and the panel stays open. Otherwise
// the browser stores the name and the carrier box shows it trimmed.
void TFrmMovimentacaoEstoque::carrierChosen(int row)
{
    if (row < 0 || row >= static_cast<int>(carriers_.size())) return;
    const db::Row& chosen = carriers_[static_cast<size_t>(row)];
    if (chosen.at(0).toInt() <= 0) return;
    edt_transportadora->setText(browser_->carrierChosen(chosen).trimmed());
    pn_busca_transportadora->hide();
}

// Copies the browser's headers into the grid, then brings the lines and details up to date. It
// queries nothing, so it has to follow a load.
void TFrmMovimentacaoEstoque::refreshHeaders()
{
    // Changing the row count or the current cell can emit currentCellChanged; without the flag the
    // handler would load the lines again in the middle of the fill.
    filling_ = true;
    const auto& rows = browser_->headers();
    DbgCabecalhoVenda->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Row& row = rows[static_cast<size_t>(r)];
        for (int c = 0; c < static_cast<int>(std::size(kHeaderColumns)); ++c) {
            const Value& v = row.value(QString::fromLatin1(kHeaderColumns[c].name));
            setCell(DbgCabecalhoVenda, r, c, shown(v), isNumber(v));
        }
    }
    // Selects the row the browser holds as current, so highlight and lines belong to the same
    // document. An empty list has no cell to select.
    if (!rows.empty()) DbgCabecalhoVenda->setCurrentCell(std::max(browser_->current(), 0), 0);
    DbgCabecalhoVenda->resizeColumnsToContents();
    filling_ = false;
    refreshLines();
    refreshDetails();
}

// Refills the products grid from the lines already loaded. The row count is set first, which also
// drops the surplus rows of a longer document.
void TFrmMovimentacaoEstoque::refreshLines()
{
    const auto& lines = browser_->lines();
    DbgVendaItens->setRowCount(static_cast<int>(lines.size()));
    for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
        const Row& line = lines[static_cast<size_t>(r)];
        const LineAmounts a = browser_->amountsOf(line);
        for (int c = 0; c < static_cast<int>(std::size(kLineColumns)); ++c) {
            const QString name = QString::fromLatin1(kLineColumns[c].name);
            // The two computed columns bypass the row's values: 3 units at 10.00 with 5 percent
            // show a total of 28.50 and a discount of 1.50.
            if (name == QLatin1String("IT_VALOR_TOTAL"))
                setCell(DbgVendaItens, r, c, money(a.total), true);
            else if (name == QLatin1String("IT_VALOR_DESCONTO"))
                setCell(DbgVendaItens, r, c, money(a.discount), true);
            else
                setCell(DbgVendaItens, r, c, shown(line.value(name)), isNumber(line.value(name)));
        }
    }
    DbgVendaItens->resizeColumnsToContents();
}

// Fills each registered box from the current header row, using the map key as the column name. It
// needs no change when a field is added through addField or addCodeChoice.
void TFrmMovimentacaoEstoque::refreshDetails()
{
    const auto& rows = browser_->headers();
    const int current = browser_->current();
    const Row empty;
    // With no current document the reference is to an empty row, which blanks the fields and
    // choices below instead of indexing with -1.
    const Row& row = current >= 0 ? rows[static_cast<size_t>(current)] : empty;
    for (auto& [name, edit] : fields_) edit->setText(row.isEmpty() ? QString() : shown(row.value(name)));
    for (auto& [name, choice] : codeChoices_) {
        const QString code = row.isEmpty() ? QString() : row.value(name).toString().trimmed();
        // A code that is not in the list, or an empty one, leaves -1 and the choice shows blank
        // rather than the value of the document before.
        int index = -1;
        for (size_t i = 0; i < choice.second.size(); ++i)
            if (choice.second[i] == code) index = static_cast<int>(i);
        choice.first->setCurrentIndex(index);
    }
}

}  // namespace fiscal::movements
