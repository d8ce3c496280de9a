/*
 * Lets the user pick a SPED text file, shows its text, imports its documents into the connected
 * database and lists the outcome in two tables. One table model class serves both lists, with a
 * switch that adds the reason for a failure. The import handler checks the selection and the
 * connection first, then reads, parses and imports the file, and last refills the models. The list
 * of documents is replaced by each completed import, while the list of failures grows. The tables
 * are read-only, and a double click copies the row's key to the clipboard.
 */
#include "sped_pagina.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"
#include "text/cp1252.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace fiscal::trindle {

namespace {

QString totalNotasInicial() { return QStringLiteral("Total Notas : 0"); }

// Builds a table with the look both lists share. The parent owns the view, but setModel does not
// take ownership of the model, so the caller must keep it alive.
QTableView* grade(QAbstractItemModel* modelo, const char* nome, QWidget* parent)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(nome));
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->setWordWrap(false);
    g->setToolTip(QStringLiteral("Duplo click na linha copia a chave da NF-e"));
    return g;
}

}  // namespace

ModeloNotasSped::ModeloNotasSped(bool comMotivo, QObject* parent) : QAbstractTableModel(parent), comMotivo_(comMotivo) {}

// Replaces all rows at once. The swap must stay between the begin and end calls, because attached
// views drop their old indexes on a reset and would otherwise read rows that no longer exist.
void ModeloNotasSped::definir(std::vector<sped::TNotaNaoImportada> linhas)
{
    beginResetModel();
    linhas_ = std::move(linhas);
    endResetModel();
}

int ModeloNotasSped::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloNotasSped::columnCount(const QModelIndex& parent) const
{
    // The ninth column, the reason, exists only in the list of failures.
    return parent.isValid() ? 0 : (comMotivo_ ? 9 : 8);
}

QVariant ModeloNotasSped::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const QStringList titulos{QStringLiteral("Cod Part"),   QStringLiteral("Nota Fiscal"),
                                     QStringLiteral("Tipo NF"),    QStringLiteral("Mod."),
                                     QStringLiteral("Serie"),      QStringLiteral("Chave NF-e"),
                                     QStringLiteral("Data Emissão"), QStringLiteral("Total NF."),
                                     QStringLiteral("Motivo")};
    // QStringList::value gives an empty string for a section outside the list, so no range check
    // is needed.
    return titulos.value(section);
}

QVariant ModeloNotasSped::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const sped::TNotaNaoImportada& n = linhas_[static_cast<size_t>(index.row())];
    if (role == Qt::ForegroundRole && comMotivo_)
        // Green: the participant is in the file; red: the document has none.
        return QColor(n.Documento_ID > 0 ? QColor(0x00, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00));
    // Columns 0, 1 and 7 hold the participant code, the number and the total, which line up on the
    // right.
    if (role == Qt::TextAlignmentRole && (index.column() <= 1 || index.column() == 7))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The whole reason, which the column cuts short.
    if (role == Qt::ToolTipRole && comMotivo_) return n.motivo;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 0: return n.Documento_ID;
    case 1: return n.Num_Doc;
    case 2: return n.TIPO_NOTA();
    case 3: return n.COD_MOD;
    case 4: return n.SERIE;
    case kColunaChave: return n.Chave_NFe;
    // An invalid date shows as an empty cell.
    case 6: return n.Data_Emissao.isValid() ? n.Data_Emissao.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case 7: return n.VL_TOTAL.format(2, u',', u'.');
    // Works on a copy, since replace changes the string in place; line breaks become spaces to
    // keep the reason on one line.
    case 8: return QString(n.motivo).replace(u'\n', u' ');
    default: return {};
    }
}

TSpedPagina::TSpedPagina(TrindleJanela& janela, std::function<void(int)> barra, QWidget* parent)
    : QWidget(parent), janela_(janela), barra_(std::move(barra))
{
    setObjectName(QStringLiteral("Tab_Sped"));
    // The file choice is a replaceable function, with the dialog as its default. An empty result
    // means that nothing was chosen.
    escolherArquivo = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Arquivo Sped"), QString(),
                                            QStringLiteral("Sped (*.txt)"));
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    pg_sped = new QTabWidget(this);
    pg_sped->setObjectName(QStringLiteral("pg_sped"));
    layout->addWidget(pg_sped);

    auto* arquivo = new QWidget(pg_sped);
    auto* la = new QVBoxLayout(arquivo);
    Button3 = new QPushButton(QStringLiteral("Arquivo Sped"), arquivo);
    Button3->setObjectName(QStringLiteral("Button3"));
    memo_sped = new QPlainTextEdit(arquivo);
    memo_sped->setObjectName(QStringLiteral("memo_sped"));
    memo_sped->setReadOnly(true);
    memo_sped->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Button3);
    botoes->addStretch();
    la->addLayout(botoes);
    la->addWidget(memo_sped, 1);
    pg_sped->addTab(arquivo, QStringLiteral("Arquivo Sped "));

    // The page is the parent of both models, so they live as long as the tables that show them.
    notas_ = new ModeloNotasSped(false, this);
    erros_ = new ModeloNotasSped(true, this);
    auto* documentos = new QWidget(pg_sped);
    auto* ld = new QVBoxLayout(documentos);
    lb_total_notas = new QLabel(totalNotasInicial(), documentos);
    lb_total_notas->setObjectName(QStringLiteral("lb_total_notas"));
    DBg_NFe_Sped = grade(notas_, "DBg_NFe_Sped", documentos);
    ld->addWidget(lb_total_notas);
    ld->addWidget(DBg_NFe_Sped, 1);
    pg_sped->addTab(documentos, QStringLiteral("NF-e do Sped"));

    DBg_Notas_Sped = grade(erros_, "DBg_Notas_Sped", pg_sped);
    // This is the third tab, index 2, which Button3Click selects after failures; keep the two in
    // step if tabs are added or moved.
    pg_sped->addTab(DBg_Notas_Sped, QStringLiteral("Notas Não Importadas"));

    connect(Button3, &QPushButton::clicked, this, [this] { core::RunAction([this] { Button3Click(); }); });
    connect(DBg_NFe_Sped, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { copiarChave(*notas_, i); });
    connect(DBg_Notas_Sped, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { copiarChave(*erros_, i); });
}

// Only the row of the index counts, so a double click in any column copies the key. The row
// indexes the model's list directly, which holds because no sorting or filtering model sits in
// between.
void TSpedPagina::copiarChave(const ModeloNotasSped& modelo, const QModelIndex& index)
{
    if (!index.isValid() || index.row() >= modelo.rowCount()) return;
    QApplication::clipboard()->setText(modelo.linhas()[static_cast<size_t>(index.row())].Chave_NFe);
}

void TSpedPagina::Button3Click()
{
    TrindleSession& s = janela_.sessao();
    sped::OpcoesImportacaoSped opcoes;
    // toInt gives 0 for an empty or non-numeric value, so a missing selection is caught by the
    // check below.
    opcoes.Empresa_ID = s.empresas.selectedValue().toInt();
    opcoes.Filial_ID = s.filiais.selectedValue().toInt();
    if (opcoes.Empresa_ID <= 0 || opcoes.Filial_ID <= 0) {
        core::ShowErrorMessage(QStringLiteral("Empresa / Filial não pode ser nula, verifique...."));
        return;
    }
    if (!s.conectado() || s.sistemaConectado() != TTipoSystema::tpFiscal) {
        core::ShowErrorMessage(QStringLiteral("O arquivo Sped é importado no banco de dados Fiscal: escolha a "
                                              "página \"Fiscal\" antes de importar."));
        return;
    }
    opcoes.CentroCusto_ID = s.centrosCusto.selectedValue().toInt();
    opcoes.hoje = s.hoje;
    // Every check is made before the file is read.
    sped::verificarImportacaoSped(s.conexao(), opcoes);

    const QString caminho = escolherArquivo ? escolherArquivo() : QString();
    // A cancelled dialog ends the action silently, with the text and both tables unchanged.
    if (caminho.isEmpty()) return;
    core::WaitCursor espera;
    const QByteArray conteudo = sped::lerArquivoSped(caminho);
    // Only the display is decoded from CP1252; the parser below receives the raw bytes.
    memo_sped->setPlainText(text::fromCp1252(conteudo));

    sped::TSped leitor;
    leitor.fArquivo_Sped = caminho;
    leitor.SerializaDados_Sped(conteudo, caminho);

    sped::ImportacaoSped importacao(s.conexao(), opcoes);
    importacao.progresso = [this](int feitos, int total) {
        if (!barra_ || total <= 0) return;
        // Percentage rounded to the nearest whole number: 2 of 3 gives (200 + 1) / 3 = 67. The LL
        // suffix makes the product 64-bit, so large counts do not overflow int.
        barra_(static_cast<int>((feitos * 100LL + total / 2) / total));
        // Lets the window repaint during the import while holding back clicks and keys, so the
        // button cannot start a second import inside this one.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const sped::ResultadoImportacaoSped r = importacao.importar(leitor);

    std::vector<sped::TNotaNaoImportada> documentos;
    for (const sped::TNF_Sped_Itens_100& d : r.documentos) documentos.push_back(sped::notaNaoImportada(d, {}));
    notas_->definir(std::move(documentos));
    // The documents not imported stay listed from one import to the next,
    // while the program runs.
    std::vector<sped::TNotaNaoImportada> erros = erros_->linhas();
    // definir replaces the whole list, so the new failures are added to a copy of the old rows
    // first. They are copied, not moved, because r.naoImportados is tested again below.
    erros.insert(erros.end(), r.naoImportados.begin(), r.naoImportados.end());
    erros_->definir(std::move(erros));
    // Widths are measured from the contents, so this comes after both models are filled.
    DBg_NFe_Sped->resizeColumnsToContents();
    DBg_Notas_Sped->resizeColumnsToContents();
    lb_total_notas->setText(r.totalNotas());
    if (barra_) barra_(0);
    // Looks at this run's failures only; rows left from earlier imports do not prevent the success
    // message.
    if (r.naoImportados.empty()) {
        core::ShowInfoMessage(QStringLiteral("Importados com sucesso"));
    } else {
        pg_sped->setCurrentIndex(2);
        core::ShowInfoMessage(QStringLiteral("Erro ao importar algumas notas, verifique..."));
    }
}

}  // namespace fiscal::trindle
