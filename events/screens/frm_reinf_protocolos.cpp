/*
 * Builds and runs the three pages about sent batches: the last report, the list of protocols and
 * the batches of the last send. A change of kind or environment, here or on the main form, ends in
 * cb_eventos_enviadosChange, which filters TProtocolosReinf and refills the grid. Grid row i
 * stands for element i of protocolos_->Linhas(), and the other actions find their row through that
 * match, so the grid must be refilled whenever the list changes. The form owns this object and its
 * widgets, and the environment and serial number are shared with it in both directions.
 */
#include "frm_reinf_protocolos.h"

#include "frm_reinf.h"
#include "frm_selecionar_certificado.h"

#include "actions/action_runner.h"
#include "dialogs/message_boxes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::events::telas {

// Red is the fallback as well as a case: Vermelho leaves the switch, and a value that the switch
// does not list ends at the same return.
QColor CorDaLinha(TCorRetorno cor)
{
    // Light tones, so the black text stays readable over them.
    switch (cor) {
    case TCorRetorno::Verde: return QColor(144, 238, 144);
    case TCorRetorno::Amarelo: return QColor(255, 255, 102);
    case TCorRetorno::Laranja: return QColor(255, 180, 90);
    case TCorRetorno::Vermelho: break;
    }
    return QColor(255, 110, 110);
}

namespace {

// Every cell keeps the colour of its row's status, the selected row too,
// which shows as a frame around its cells instead.
class TPinturaDoStatus : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the base class paint the cell as if it were neither selected nor focused, since the
    // style's highlight would cover the status colour, and then draws the selection as lines.
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override
    {
        QStyleOptionViewItem o(opcao);
        const bool selecionada = o.state & QStyle::State_Selected;
        o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(pintor, o, indice);
        if (!selecionada)
            return;
        // The view uses the same painter for the following cells, so the pen has to be put back
        // afterwards.
        pintor->save();
        pintor->setPen(QPen(Qt::black, 2));
        // A pen 2 pixels wide lies across its line, so the top and bottom move in by 1 to stay
        // within the cell: rows 0 to 19 give lines at 1 and 18.
        const QRect r = o.rect.adjusted(0, 1, 0, -1);
        pintor->drawLine(r.topLeft(), r.topRight());
        pintor->drawLine(r.bottomLeft(), r.bottomRight());
        // Side lines are drawn at the outer columns, 0 and 5 in a six-column grid, so the pieces
        // join into one frame around the row instead of a box around every cell.
        if (indice.column() == 0)
            pintor->drawLine(r.topLeft(), r.bottomLeft());
        if (indice.column() == indice.model()->columnCount() - 1)
            pintor->drawLine(r.topRight(), r.bottomRight());
        pintor->restore();
    }
};

}  // namespace

// The pages are built before the connections to the form, because the handlers use the combo boxes
// and the grid made there. The form must already have rd_eventos and PgQuillon; its cb_ambiente is
// read later, when a handler runs.
TPaginaProtocolos::TPaginaProtocolos(TFrmEFD& form, TTelaReinf& tela)
    : QObject(&form), form_(form), tela_(tela), protocolos_(std::make_unique<TProtocolosReinf>(tela))
{
    protocolos_->EscolherCertificado = [this]() -> std::optional<QString> {
        return TfrmSelecionarCertificado::Escolher(tela_.CertificadosDoSeletor(), &form_);
    };
    criarDados();
    criarProtocolo();
    criarLotes();

    connect(form_.rd_eventos, &QListWidget::currentRowChanged, this,
            [this](int posicao) { core::RunAction([&] { rd_eventosClick(posicao); }); });
    // The environment of the list follows the one of the certificate page
    // whenever the pages change.
    connect(form_.PgQuillon, &QTabWidget::currentChanged, this, [this] {
        // Signals are left on: a different environment lists the batches again through
        // cb_eventos_enviadosChange, while an equal index emits nothing and costs no query.
        core::RunAction([&] { cb_modalidade_evento->setCurrentIndex(form_.cb_ambiente->currentIndex()); });
    });
}

TPaginaProtocolos::~TPaginaProtocolos() = default;

// Creates the page without adding it to the tabs, which TFrmEFD::criar does. Its memo has two
// writers: the form puts the send report there, and the consults replace it with their own text.
void TPaginaProtocolos::criarDados()
{
    paginaDados = new QWidget(form_.PgQuillon);
    auto* layout = new QVBoxLayout(paginaDados);
    MemoDados = new QPlainTextEdit(paginaDados);
    MemoDados->setObjectName(QStringLiteral("MemoDados"));
    MemoDados->setReadOnly(true);
    MemoDados->setLineWrapMode(QPlainTextEdit::NoWrap);
    btn_consulta_recibo = new QPushButton(QStringLiteral("Consulta Protocolo"), paginaDados);
    btn_consulta_recibo->setObjectName(QStringLiteral("btn_consulta_recibo"));
    layout->addWidget(MemoDados, 1);
    layout->addWidget(btn_consulta_recibo, 0, Qt::AlignLeft);
    connect(btn_consulta_recibo, &QPushButton::clicked, this,
            [this] { core::RunAction([&] { btn_consulta_reciboClick(); }); });
}

void TPaginaProtocolos::criarProtocolo()
{
    paginaProtocolo = new QWidget(form_.PgQuillon);
    auto* layout = new QVBoxLayout(paginaProtocolo);

    auto* filtros = new QHBoxLayout;
    cb_eventos_enviados = new QComboBox(paginaProtocolo);
    cb_eventos_enviados->setObjectName(QStringLiteral("cb_eventos_enviados"));
    // The kind's code is stored as item data. The filter reads it from there, so the visible name
    // can change without affecting the listing.
    for (const TTipoEnviado& t : EventosEnviados())
        cb_eventos_enviados->addItem(t.nome, t.codigo);
    // No kind is chosen at first, which shows the placeholder and gives the filter an empty code.
    cb_eventos_enviados->setCurrentIndex(-1);
    cb_eventos_enviados->setPlaceholderText(QStringLiteral("Evento"));
    cb_modalidade_evento = new QComboBox(paginaProtocolo);
    cb_modalidade_evento->setObjectName(QStringLiteral("cb_modalidade_evento"));
    // These positions must match those of the form's cb_ambiente, because the index is copied
    // between the two lists unchanged.
    cb_modalidade_evento->addItems(ModalidadesEvento());
    filtros->addWidget(cb_eventos_enviados, 1);
    filtros->addWidget(cb_modalidade_evento);
    layout->addLayout(filtros);

    // The response panel sits at the top of the page, hidden until a report
    // is asked for.
    pn_ocorrencias = new QFrame(paginaProtocolo);
    pn_ocorrencias->setObjectName(QStringLiteral("pn_ocorrencias"));
    pn_ocorrencias->setFrameShape(QFrame::StyledPanel);
    auto* painel = new QVBoxLayout(pn_ocorrencias);
    auto* cabecalho = new QHBoxLayout;
    auto* titulo = new QLabel(QStringLiteral("Log de Resposta"), pn_ocorrencias);
    titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    btn_fechar_painel = new QToolButton(pn_ocorrencias);
    btn_fechar_painel->setObjectName(QStringLiteral("btn_fechar_painel"));
    btn_fechar_painel->setIcon(pn_ocorrencias->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btn_fechar_painel->setAutoRaise(true);
    btn_fechar_painel->setToolTip(QStringLiteral("Fechar"));
    cabecalho->addWidget(titulo, 1);
    cabecalho->addWidget(btn_fechar_painel);
    db_memo_log_eventos = new QPlainTextEdit(pn_ocorrencias);
    db_memo_log_eventos->setObjectName(QStringLiteral("db_memo_log_eventos"));
    db_memo_log_eventos->setReadOnly(true);
    db_memo_log_eventos->setLineWrapMode(QPlainTextEdit::NoWrap);
    painel->addLayout(cabecalho);
    painel->addWidget(db_memo_log_eventos, 1);
    pn_ocorrencias->hide();
    layout->addWidget(pn_ocorrencias, 3);

    dbg_eventos_enviados = new QTableWidget(0, 6, paginaProtocolo);
    dbg_eventos_enviados->setObjectName(QStringLiteral("dbg_eventos_enviados"));
    dbg_eventos_enviados->setHorizontalHeaderLabels({QStringLiteral("Evento"), QStringLiteral("LOTE"),
                                                     QStringLiteral("Número de Protocolo"), QStringLiteral("Data Proc."),
                                                     QStringLiteral("Cod. Envio"), QStringLiteral("Mensagem")});
    dbg_eventos_enviados->setToolTip(QString::fromUtf8(kDicaGrade));
    dbg_eventos_enviados->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg_eventos_enviados->setSelectionMode(QAbstractItemView::SingleSelection);
    dbg_eventos_enviados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg_eventos_enviados->horizontalHeader()->setStretchLastSection(true);
    dbg_eventos_enviados->verticalHeader()->hide();
    // setItemDelegate does not take ownership, so the grid is also given as the parent that
    // deletes the delegate.
    dbg_eventos_enviados->setItemDelegate(new TPinturaDoStatus(dbg_eventos_enviados));
    dbg_eventos_enviados->installEventFilter(this);
    layout->addWidget(dbg_eventos_enviados, 2);

    VerificaStatus1 = new QAction(QStringLiteral("&Verifica Status"), dbg_eventos_enviados);
    VerificaStatus1->setObjectName(QStringLiteral("VerificaStatus1"));
    ConsultarProtocolo1 = new QAction(QStringLiteral("Consultar Protocolo"), dbg_eventos_enviados);
    ConsultarProtocolo1->setObjectName(QStringLiteral("ConsultarProtocolo1"));
    ListadeEventosEnviados1 = new QAction(QStringLiteral("Lista de Eventos Enviados"), dbg_eventos_enviados);
    ListadeEventosEnviados1->setObjectName(QStringLiteral("ListadeEventosEnviados1"));
    // With ActionsContextMenu, the actions added to the grid become its right-click menu, in this
    // order.
    dbg_eventos_enviados->addActions({VerificaStatus1, ConsultarProtocolo1, ListadeEventosEnviados1});
    dbg_eventos_enviados->setContextMenuPolicy(Qt::ActionsContextMenu);

    btn_processar_ev = new QPushButton(QStringLiteral("Consultar Status Evento"), paginaProtocolo);
    btn_processar_ev->setObjectName(QStringLiteral("btn_processar_ev"));
    layout->addWidget(btn_processar_ev, 0, Qt::AlignLeft);

    // Both filters share one handler. They are connected after being filled because the form is
    // built before the database is connected, and a listing at this point would be too early.
    for (QComboBox* lista : {cb_eventos_enviados, cb_modalidade_evento})
        connect(lista, &QComboBox::currentIndexChanged, this,
                [this] { core::RunAction([&] { cb_eventos_enviadosChange(); }); });
    connect(dbg_eventos_enviados, &QTableWidget::cellDoubleClicked, this, [this] {
        core::RunAction([&] {
            // The number is copied before mostrarPainel, which reloads the rows; the pointer must
            // not be used after that.
            if (const TLinhaProtocolo* l = linhaSelecionada())
                QApplication::clipboard()->setText(l->numProtocolo);
            mostrarPainel(false);
        });
    });
    connect(ListadeEventosEnviados1, &QAction::triggered, this, [this] { core::RunAction([&] { mostrarPainel(true); }); });
    connect(ConsultarProtocolo1, &QAction::triggered, this, [this] {
        core::RunAction([&] {
            btn_consulta_reciboClick();
            // The page changes even when no row is selected; in that case the warning has been
            // shown and the memo keeps its earlier text.
            mostrarPagina(QStringLiteral("Dados"));
        });
    });
    connect(VerificaStatus1, &QAction::triggered, this, [this] { core::RunAction([&] { VerificaStatus1Click(); }); });
    connect(btn_fechar_painel, &QToolButton::clicked, pn_ocorrencias, &QWidget::hide);
    connect(dbg_eventos_enviados, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
        // Moving between cells of one row changes nothing in the panel, so the text is set again
        // just when the row differs.
        if (linha != anterior && pn_ocorrencias->isVisible())
            mostrarNoPainel();
    });
}

void TPaginaProtocolos::criarLotes()
{
    paginaLotes = new QWidget(form_.PgQuillon);
    auto* layout = new QVBoxLayout(paginaLotes);
    // The column count comes from the titles, so the values that LotesVistos gives for a row must
    // follow the same order.
    dbg_lotes = new QTableWidget(0, int(TitulosDosLotes().size()), paginaLotes);
    dbg_lotes->setObjectName(QStringLiteral("dbg_lotes"));
    dbg_lotes->setHorizontalHeaderLabels(TitulosDosLotes());
    dbg_lotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbg_lotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbg_lotes->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(dbg_lotes, 1);
    StatusEventos = new QStatusBar(paginaLotes);
    StatusEventos->setObjectName(QStringLiteral("StatusEventos"));
    StatusEventos->setSizeGripEnabled(false);
    // Makes four empty labels. atualizarStatus fills them by position, so the order in which they
    // are appended to paineisStatus matters.
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(StatusEventos);
        p->setObjectName(QStringLiteral("StatusEventos_%1").arg(i));
        p->setMinimumWidth(80);
        StatusEventos->addWidget(p);
        paineisStatus << p;
    }
    layout->addWidget(StatusEventos);
}

// Delete on the grid asks to remove the selected batch. Returning true consumes the key, so the
// grid does not handle it as well; other events go on to the base class.
bool TPaginaProtocolos::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == dbg_eventos_enviados && evento->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
        core::RunAction([&] { excluirSelecionado(); });
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

// The common path for a new listing: filter, refill, match the form's environment, then refresh
// the status labels. With no kind chosen the code passed on is empty.
void TPaginaProtocolos::cb_eventos_enviadosChange()
{
    const int tipo = cb_eventos_enviados->currentIndex();
    const QString codigo = tipo >= 0 ? cb_eventos_enviados->itemData(tipo).toString() : QString();
    protocolos_->Filtrar(codigo, cb_modalidade_evento->currentIndex());
    preencherGrade(0);
    // Choosing an environment here also changes it on the certificate page, and so for the next
    // send, which reads cb_ambiente. The form's handler does not write back to this list, so the
    // two do not trigger each other endlessly.
    if (cb_modalidade_evento->currentIndex() >= 0)
        form_.cb_ambiente->setCurrentIndex(cb_modalidade_evento->currentIndex());
    atualizarStatus();
}

void TPaginaProtocolos::rd_eventosClick(int posicao)
{
    // Also covers -1, which the form sends when it clears the selection for a kind outside the
    // chosen layout.
    if (posicao < 0 || posicao >= EventosReinf().size())
        return;
    {
        // One listing for both lists.
        const QSignalBlocker a(cb_eventos_enviados);
        // Both lists are silenced for this block. Otherwise, changing both would list twice, the
        // first time with the new environment and the old kind.
        const QSignalBlocker b(cb_modalidade_evento);
        cb_modalidade_evento->setCurrentIndex(form_.cb_ambiente->currentIndex());
        // By the kind's code: the lists share their first 17 positions, and
        // R-9000 sits further down in this one.
        cb_eventos_enviados->setCurrentIndex(PosicaoDoEnviado(EventosReinf().at(posicao).left(6)));
    }
    // Blocked signals are dropped, not delivered later, so the listing has to be started by hand.
    cb_eventos_enviadosChange();
}

// Lists again even when neither filter changed, because the send may have added rows.
// preencherLotes comes after it, since it combines the sent batches with the freshly loaded
// protocol rows.
void TPaginaProtocolos::AposEnvio()
{
    {
        const QSignalBlocker b(cb_modalidade_evento);
        cb_modalidade_evento->setCurrentIndex(form_.cb_ambiente->currentIndex());
    }
    cb_eventos_enviadosChange();
    cb_eventos_enviados->setFocus();
    preencherLotes();
}

void TPaginaProtocolos::preencherLotes()
{
    // Reads the rows as currently filtered. As AposEnvio is the one caller, changing the filter
    // later leaves this table as the last send filled it.
    const std::vector<TLinhaLoteVisto> vistos = LotesVistos(tela_.LotesDoEnvio(), protocolos_->Linhas());
    dbg_lotes->clearContents();
    dbg_lotes->setRowCount(int(vistos.size()));
    for (int i = 0; i < int(vistos.size()); ++i) {
        const QColor cor = CorDaLinha(vistos[size_t(i)].cor);
        for (int c = 0; c < vistos[size_t(i)].valores.size(); ++c) {
            auto* item = new QTableWidgetItem(vistos[size_t(i)].valores[c]);
            item->setBackground(cor);
            item->setForeground(QColor(Qt::black));
            // The table takes ownership of the item, and clearContents deletes the items of the
            // previous fill.
            dbg_lotes->setItem(i, c, item);
        }
    }
    dbg_lotes->resizeColumnsToContents();
}

// Writes the rows in the order of Linhas() without sorting, because linhaSelecionada uses the
// grid's row number as the index into that list.
void TPaginaProtocolos::preencherGrade(int idSelecionado)
{
    const std::vector<TLinhaProtocolo>& linhas = protocolos_->Linhas();
    QTableWidget* g = dbg_eventos_enviados;
    g->clearContents();
    g->setRowCount(int(linhas.size()));
    // The first row is the default and a matching id replaces it: with ids 7, 9 and 12, asking for
    // 9 selects row 1, and asking for 0 keeps row 0. An empty list gives -1 and selects nothing.
    int selecionar = linhas.empty() ? -1 : 0;
    for (int i = 0; i < int(linhas.size()); ++i) {
        const TLinhaProtocolo& l = linhas[size_t(i)];
        if (l.id == idSelecionado)
            selecionar = i;
        const QStringList valores{l.tpEvento,
                                  l.numLote,
                                  l.numProtocolo,
                                  l.dataProc.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                  QString::number(l.codRetorno),
                                  l.retMensagem};
        // The colour depends on codResposta too, which has no column, so two rows showing the same
        // return code can differ in colour.
        const QColor cor = CorDaLinha(CorDoRetorno(l.codRetorno, l.codResposta));
        for (int c = 0; c < valores.size(); ++c) {
            auto* item = new QTableWidgetItem(valores[c]);
            item->setBackground(cor);
            item->setForeground(QColor(Qt::black));
            g->setItem(i, c, item);
        }
    }
    g->resizeColumnsToContents();
    // Selecting a different row signals the currentCellChanged handler, which refreshes the panel
    // if it is open.
    if (selecionar >= 0)
        g->setCurrentCell(selecionar, 0);
}

void TPaginaProtocolos::atualizarStatus()
{
    const QStringList textos = PaineisDoLote(tela_.TabelaLote(), cb_eventos_enviados->currentIndex() >= 0);
    // Labels beyond the texts received are blanked, so a shorter answer leaves nothing from the
    // previous listing.
    for (int i = 0; i < paineisStatus.size(); ++i)
        paineisStatus[i]->setText(i < textos.size() ? textos[i] : QString());
}

// Returns a pointer into the vector held by protocolos_, or null when no row is current or the row
// lies past the list. A reload can make it invalid, so callers copy what they need before one.
const TLinhaProtocolo* TPaginaProtocolos::linhaSelecionada() const
{
    const int linha = dbg_eventos_enviados->currentRow();
    const std::vector<TLinhaProtocolo>& linhas = protocolos_->Linhas();
    return linha >= 0 && linha < int(linhas.size()) ? &linhas[size_t(linha)] : nullptr;
}

void TPaginaProtocolos::mostrarPainel(bool listaSempre)
{
    const TLinhaProtocolo* l = linhaSelecionada();
    if (!l)
        return;
    // The row as the database holds it now.
    const int id = l->id;
    // The id was copied above because this reload may replace the rows. If that row is gone,
    // preencherGrade falls back to the first, and the panel then shows that one.
    protocolos_->Atualizar();
    preencherGrade(id);
    l = linhaSelecionada();
    // The memo stays bound to the column chosen now while the selection
    // moves, as it shows the selected row.
    listaNoPainel_ = l && LogMostraLista(*l, listaSempre);
    // Called directly because selecting the row that was already current emits no signal, which
    // would leave the old text in the memo.
    mostrarNoPainel();
    pn_ocorrencias->show();
}

// Shows the event list or the batch data of the current row, as listaNoPainel_ was decided when
// the panel opened; without a row the memo is emptied.
void TPaginaProtocolos::mostrarNoPainel()
{
    const TLinhaProtocolo* l = linhaSelecionada();
    db_memo_log_eventos->setPlainText(!l ? QString() : listaNoPainel_ ? l->listaEventos : l->dadosLote);
}

// Does nothing without a row or without a yes. The grid is refilled straight after the deletion so
// that its rows match the list again, with the first row selected.
void TPaginaProtocolos::excluirSelecionado()
{
    const TLinhaProtocolo* l = linhaSelecionada();
    if (!l || !core::ConfirmYesNo(QString::fromUtf8(kExcluirProtocolo)))
        return;
    protocolos_->Excluir(l->id);
    preencherGrade(0);
}

// A consult can end with another serial number, for instance after the certificate picker, and
// this brings it back to the form. The trimmed comparison avoids a needless write: " 12 " against
// "12" stays as typed. A real change runs the form's handler, which clears the certificate path.
void TPaginaProtocolos::aplicarSerie()
{
    if (protocolos_->NumSerie != form_.edtNumSerie->text().trimmed())
        form_.edtNumSerie->setText(protocolos_->NumSerie);
}

// Consults the selected batch with the form's present serial number and environment, then shows
// the answer in the memo. The grid is not refilled here, unlike in VerificaStatus1Click.
void TPaginaProtocolos::btn_consulta_reciboClick()
{
    const TLinhaProtocolo* l = linhaSelecionada();
    if (!l) {
        core::ShowWarningMessage(QString::fromUtf8(kNenhumLote));
        return;
    }
    const core::WaitCursor espera;
    protocolos_->Consultar(*l, form_.edtNumSerie->text(), form_.cb_ambiente->currentIndex());
    aplicarSerie();
    MemoDados->setPlainText(protocolos_->MemoDados.join(QLatin1Char('\n')));
}

void TPaginaProtocolos::VerificaStatus1Click()
{
    const TLinhaProtocolo* l = linhaSelecionada();
    if (!l)
        return;
    // A full copy, not the pointer, because VerificarStatus may change the list and the id is
    // still needed for the refill at the end.
    const TLinhaProtocolo linha = *l;
    QString mensagem;
    {
        // The inner block ends the wait cursor before Informar can open its message.
        const core::WaitCursor espera;
        mensagem = protocolos_->VerificarStatus(linha, form_.edtNumSerie->text(), form_.cb_ambiente->currentIndex());
    }
    // A message means the check stopped short of a result, so the serial number, the memo and the
    // grid stay as they were.
    if (!mensagem.isEmpty()) {
        Informar(mensagem);
        return;
    }
    aplicarSerie();
    MemoDados->setPlainText(protocolos_->MemoDados.join(QLatin1Char('\n')));
    // Refills with the same id, so the row keeps its selection while its texts and colour follow
    // the new status.
    preencherGrade(linha.id);
}

// Looks the page up by its visible title; a title that matches no tab leaves the current page
// open.
void TPaginaProtocolos::mostrarPagina(const QString& titulo)
{
    for (int i = 0; i < form_.PgQuillon->count(); ++i)
        if (form_.PgQuillon->tabText(i) == titulo)
            form_.PgQuillon->setCurrentIndex(i);
}

}  // namespace fiscal::events::telas
