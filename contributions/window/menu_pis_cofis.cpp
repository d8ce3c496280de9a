/*
 * Builds a frameless dialog that collects the choices for one generated file, hands them to
 * gerador_ and shows the result as read back from the disk. The folder list keeps the open folder,
 * which goes into those choices. leitor_ and gerador_ are both made on the connection of conexao_,
 * and leitor_ also holds the company, branch and exercise of the generation, so Conectar and
 * Preparar come before the button is used. A click gathers the choices, runs the generation and
 * passes the returned path to gerarSped; a missing revenue code brings the user back to its list
 * instead.
 */
#include "menu_pis_cofis.h"

#include "actions/action_runner.h"
#include "data_teclado.h"
#include "dialogs/message_boxes.h"
#include "text/cp1252.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::sped {

namespace {

// Every text the window hands to Qt is made on the heap: Qt keeps some of
// them beyond the window (font families, the tool tip, the clipboard), and
// a text pointing into the library's constant data would be left dangling
// when the library is unloaded.
QString heap(const char* text)
{
    return QString::fromUtf8(text);
}

// Copying a QString shares its buffer, so returning the argument itself would keep the original
// data. Building from pointer and length allocates a new buffer.
QString heap(const QString& text)
{
    return QString(text.constData(), text.size());
}

QStringList heap(const QStringList& texts)
{
    QStringList out;
    for (const QString& t : texts) out << heap(t);
    return out;
}

QLabel* rotulo(const char* nome, const QString& texto, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    l->setObjectName(heap(nome));
    l->setBuddy(buddy);
    return l;
}

QComboBox* listaReceitas(const char* nome, const QStringList& itens, QWidget* parent)
{
    auto* cb = new QComboBox(parent);
    cb->setObjectName(heap(nome));
    // Each code with its description; the whole row, with the first day and
    // the periodicity, as the item's hint.
    for (const QString& item : itens) {
        // The code goes into the item's data role, apart from the longer text on show: an item
        // that begins "067901|" is kept as "067901", which is what PisRecolher or CofinsRecolher
        // later returns.
        cb->addItem(heap(TextoReceita(item)), heap(ValorReceita(item)));
        cb->setItemData(cb->count() - 1, heap(item), Qt::ToolTipRole);
    }
    // A combo box selects its first entry once items are added. Index -1 clears that, so the code
    // reads as empty until the user picks one.
    cb->setCurrentIndex(-1);
    // The descriptions are long: the list keeps the window's width and its
    // drop-down shows as much as fits.
    cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cb->setMinimumContentsLength(40);
    return cb;
}

}  // namespace

// ---- Folder list ---------------------------------------------------------------

TListaPastas::TListaPastas(QWidget* parent) : QListWidget(parent)
{
    // toString gives a string of its own, which stays valid while setDirectory clears the list and
    // deletes the item it came from.
    auto abrir = [this](QListWidgetItem* item) {
        if (item) setDirectory(item->data(Qt::UserRole).toString());
    };
    connect(this, &QListWidget::itemActivated, this, abrir);
}

// Rebuilds the whole list around the given folder and records which folder is now open. The
// entries are fetched before the list is cleared, so an exception while reading them leaves the
// old lines in place.
void TListaPastas::setDirectory(const QString& pasta)
{
    const std::vector<TEntradaPasta> entradas = EntradasDaPasta(pasta);
    clear();
    const QIcon aberta = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon fechada = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QListWidgetItem* atual = nullptr;
    for (const TEntradaPasta& e : entradas) {
        // Two blanks per level make the tree shape: a line at nivel 3 starts with six blanks. The
        // list given as parent adds the item and owns it.
        auto* item = new QListWidgetItem(e.aberta ? aberta : fechada, QString(e.nivel * 2, QLatin1Char(' ')) + e.nome, this);
        item->setData(Qt::UserRole, e.caminho);
        // Entries run from the root down, so the last one marked open is the open folder itself;
        // the earlier ones are its parents.
        if (e.aberta) atual = item;
    }
    // With no entries the requested path is kept as it came. Otherwise the first line is the
    // starting value, and the loop below replaces it with the deepest open folder.
    pasta_ = entradas.empty() ? pasta : entradas.front().caminho;
    for (const TEntradaPasta& e : entradas)
        if (e.aberta) pasta_ = e.caminho;
    if (atual) setCurrentItem(atual);
}

// ---- Window ----------------------------------------------------------------------

TFrmPisCofis::TFrmPisCofis(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), leitor_(conexao_.connection()), gerador_(conexao_.connection())
{
    setObjectName(heap("FrmPisCofis"));
    setWindowTitle(heap("Sped Contribuições"));
    setFont(QFont(heap("Tahoma"), 9));
    resize(743, 591);

    // The window has no frame of the desktop: a line of its own goes round it.
    auto* fora = new QVBoxLayout(this);
    fora->setContentsMargins(0, 0, 0, 0);
    auto* borda = new QFrame(this);
    borda->setFrameShape(QFrame::Box);
    borda->setFrameShadow(QFrame::Plain);
    borda->setLineWidth(1);
    fora->addWidget(borda);
    auto* moldura = new QVBoxLayout(borda);
    moldura->setContentsMargins(1, 1, 1, 1);
    moldura->setSpacing(0);

    // The title strip with the close picture; the window is dragged by it.
    faixa_ = new QFrame(borda);
    faixa_->setObjectName(heap("pnl_titulo"));
    // A child widget does not paint its background by default, so without this the Window colour
    // set below would not show.
    faixa_->setAutoFillBackground(true);
    QPalette cores = faixa_->palette();
    cores.setColor(QPalette::Window, QColor(0x1F, 0x4E, 0x79));
    cores.setColor(QPalette::WindowText, Qt::white);
    faixa_->setPalette(cores);
    auto* linhaTitulo = new QHBoxLayout(faixa_);
    linhaTitulo->setContentsMargins(12, 6, 6, 6);
    auto* titulo = new QLabel(heap("EFD - Contribuições (PIS/Pasep e COFINS)"), faixa_);
    QFont fonteTitulo = titulo->font();
    fonteTitulo.setBold(true);
    fonteTitulo.setPointSize(11);
    titulo->setFont(fonteTitulo);
    linhaTitulo->addWidget(titulo);
    linhaTitulo->addStretch();
    Image1 = new QToolButton(faixa_);
    Image1->setObjectName(heap("Image1"));
    Image1->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    Image1->setAutoRaise(true);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(heap("Fechar"));
    linhaTitulo->addWidget(Image1);
    moldura->addWidget(faixa_);

    auto* corpo = new QWidget(borda);
    auto* grade = new QGridLayout(corpo);
    grade->setContentsMargins(12, 10, 12, 12);
    grade->setHorizontalSpacing(10);
    grade->setVerticalSpacing(4);
    moldura->addWidget(corpo, 1);

    cb_versao = new QComboBox(corpo);
    cb_versao->setObjectName(heap("cb_versao"));
    cb_versao->addItems(heap(VersoesLayout()));
    cb_versao->setCurrentIndex(VersaoLayoutInicial());

    edt_data_ini = new TDateTimePicker(corpo);
    edt_data_ini->setObjectName(heap("edt_data_ini"));
    edt_data_fim = new TDateTimePicker(corpo);
    edt_data_fim->setObjectName(heap("edt_data_fim"));

    edt_nome_arq = new QLineEdit(heap("SPED_PIS_COFINS"), corpo);
    edt_nome_arq->setObjectName(heap("edt_nome_arq"));

    cb_dados_mov = new QComboBox(corpo);
    cb_dados_mov->setObjectName(heap("cb_dados_mov"));
    // The user may type here as well as pick. DadosMovimento returns the text on show, so it need
    // not be one of the listed entries.
    cb_dados_mov->setEditable(true);
    cb_dados_mov->addItems(heap(sped::DadosMovimento()));
    cb_dados_mov->setCurrentIndex(0);

    cb_pis_recolher = listaReceitas("cb_pis_recolher", ReceitasPis(), corpo);
    cb_cofis_recolher = listaReceitas("cb_cofis_recolher", ReceitasCofins(), corpo);

    edt_dir_arq = new TListaPastas(corpo);
    edt_dir_arq->setObjectName(heap("edt_dir_arq"));
    // Opens the process's current folder, so that PastaArquivo has a value even if the user never
    // touches the list.
    edt_dir_arq->setDirectory(QDir::currentPath());

    memoTXT = new QPlainTextEdit(corpo);
    memoTXT->setObjectName(heap("memoTXT"));
    memoTXT->setReadOnly(true);
    // Each line of the file stays on one row, however long, and is read with the horizontal bar.
    memoTXT->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoTXT->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoTXT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(heap("Courier New"), 9);
    courier.setStyleHint(QFont::Monospace);
    memoTXT->setFont(courier);

    btn_Enviar = new QPushButton(heap("Gerar Sped"), corpo);
    btn_Enviar->setObjectName(heap("btn_Enviar"));
    btn_Enviar->setCursor(Qt::PointingHandCursor);
    btn_Enviar->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Push buttons in a QDialog are auto-default, and Enter in a field could then press this one
    // and start a generation.
    btn_Enviar->setAutoDefault(false);

    // First line: version, period, file name and movement.
    grade->addWidget(rotulo("Label1", heap("Versão Layout"), cb_versao, corpo), 0, 0);
    grade->addWidget(rotulo("Label2", heap("Data Inicial"), edt_data_ini, corpo), 0, 1);
    grade->addWidget(rotulo("Label3", heap("Data Final"), edt_data_fim, corpo), 0, 2);
    grade->addWidget(rotulo("Label5", heap("Nome do Arquivo"), edt_nome_arq, corpo), 0, 3);
    grade->addWidget(rotulo("Label9", heap("Movimentação"), cb_dados_mov, corpo), 0, 4);
    grade->addWidget(cb_versao, 1, 0);
    grade->addWidget(edt_data_ini, 1, 1);
    grade->addWidget(edt_data_fim, 1, 2);
    grade->addWidget(edt_nome_arq, 1, 3);
    grade->addWidget(cb_dados_mov, 1, 4);
    grade->setRowMinimumHeight(2, 8);
    grade->addWidget(rotulo("Label7", heap("PIS/Pasep a Recolher - Detalhamento por Código de Receita"),
                            cb_pis_recolher, corpo),
                     3, 0, 1, 5);
    grade->addWidget(cb_pis_recolher, 4, 0, 1, 5);
    grade->addWidget(rotulo("Label8", heap("Cofis a Recolher - Detalhamento por Código de Receita"),
                            cb_cofis_recolher, corpo),
                     5, 0, 1, 5);
    grade->addWidget(cb_cofis_recolher, 6, 0, 1, 5);
    grade->setRowMinimumHeight(7, 8);
    grade->addWidget(rotulo("Label4", heap("Salvar Arquivo"), edt_dir_arq, corpo), 8, 0, 1, 2);
    grade->addWidget(rotulo("Label6", heap("Sped Gerado"), memoTXT, corpo), 8, 2, 1, 3);
    grade->addWidget(edt_dir_arq, 9, 0, 1, 2);
    grade->addWidget(memoTXT, 9, 2, 1, 3);
    // The row of the folder list and the memo takes all the spare height when the window grows.
    grade->setRowStretch(9, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btn_Enviar);
    grade->addLayout(botoes, 10, 0, 1, 5);
    grade->setColumnStretch(3, 1);
    grade->setColumnStretch(4, 1);

    // Exceptions that btn_EnviarClick does not handle itself leave through core::RunAction, not
    // straight into Qt's event loop.
    connect(btn_Enviar, &QPushButton::clicked, this, [this] { core::RunAction([this] { btn_EnviarClick(); }); });
    connect(Image1, &QToolButton::clicked, this, [this] { Image1Click(); });
}

TFrmPisCofis::~TFrmPisCofis()
{
    // leitor_ and gerador_ are declared after conexao_, so they are destroyed before it, and the
    // connection object they were made on outlives them. Keep that order of members in the class.
    conexao_.close();
}

void TFrmPisCofis::Conectar(const TConexaoFennick& c)
{
    // An earlier connection is closed first, so the new server and login are set while nothing is
    // open and a second call can switch to another database.
    conexao_.close();
    conexao_.server = c.server;
    conexao_.database = c.database;
    conexao_.userName = c.userName;
    conexao_.password = c.password;
    conexao_.open();
}

// Sets the key of the generation in leitor_, from where cID_Empresa, cID_Filial and cExercicio
// read it back. The two date fields are overwritten with the month's limits, but the user can
// still change them; the exercise itself stays as given.
void TFrmPisCofis::Preparar(int idEmpresa, int idFilial, const QDate& exercicio)
{
    leitor_.cExercicio = exercicio;
    leitor_.cID_Empresa = idEmpresa;
    leitor_.cID_Filial = idFilial;
    const TPeriodoSped periodo = PeriodoDoExercicio(exercicio);
    edt_data_ini->setDate(periodo.inicio);
    edt_data_fim->setDate(periodo.fim);
}

TFisVersaoLeiauteSPEDContribuicoes TFrmPisCofis::VersaoLayout() const
{
    // The list's text is mapped to the version, so each entry of VersoesLayout must be known to
    // VersaoDoLayout, which throws EFisEPCErro otherwise.
    return VersaoDoLayout(cb_versao->currentText());
}

QDate TFrmPisCofis::DataInicial() const { return edt_data_ini->date(); }
QDate TFrmPisCofis::DataFinal() const { return edt_data_fim->date(); }
QString TFrmPisCofis::NomeArquivo() const { return edt_nome_arq->text(); }
QString TFrmPisCofis::PastaArquivo() const { return edt_dir_arq->Directory(); }
QString TFrmPisCofis::DadosMovimento() const { return cb_dados_mov->currentText(); }

QString TFrmPisCofis::PisRecolher() const
{
    // The code comes from the item's data, not from its visible text, which also holds the
    // description.
    return cb_pis_recolher->currentIndex() < 0 ? QString() : cb_pis_recolher->currentData().toString();
}

QString TFrmPisCofis::CofinsRecolher() const
{
    return cb_cofis_recolher->currentIndex() < 0 ? QString() : cb_cofis_recolher->currentData().toString();
}

// Copies the window's choices into one TEscolhasSped before the generation starts, then shows the
// written file. A layout version that cannot be mapped throws here, before gerador_ is called.
void TFrmPisCofis::btn_EnviarClick()
{
    TEscolhasSped e;
    e.versao = VersaoLayout();
    e.dataInicial = DataInicial();
    e.dataFinal = DataFinal();
    e.nomeArquivo = NomeArquivo();
    e.pasta = PastaArquivo();
    e.dadosMovimento = DadosMovimento();
    e.pisRecolher = PisRecolher();
    e.cofinsRecolher = CofinsRecolher();
    QString caminho;
    try {
        // Lives inside the try block, so leaving the block by an exception ends the wait cursor
        // before the handler shows its message.
        core::WaitCursor espera;
        caminho = gerador_.Gerar(cID_Empresa(), cID_Filial(), cExercicio(), e, core::messagePresenter());
    } catch (const EReceitaNaoInformada& falta) {
        // The exception tells which of the two codes is missing, and the focus goes to that list
        // so the user can choose and click again.
        core::ShowWarningMessage(falta.mensagem());
        (falta.cofins() ? cb_cofis_recolher : cb_pis_recolher)->setFocus();
        // No path was returned, so the memo and arquivoGerado_ keep what the previous generation
        // left.
        return;
    }
    gerarSped(caminho);
}

void TFrmPisCofis::gerarSped(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EFisEPCErro(QStringLiteral("Não foi possível ler o arquivo gerado %1: %2").arg(caminho, arquivo.errorString()));
    // The bytes on disk are Windows-1252 and must be decoded as such, or the accented letters
    // would come out wrong.
    QString texto = text::fromCp1252(arquivo.readAll());
    // The memo gets plain line feeds. This touches the copy on show and not the file.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memoTXT->setPlainText(texto);
    // Set last, so a file that could not be opened does not replace the path of the previous one.
    arquivoGerado_ = caminho;
}

void TFrmPisCofis::Image1Click()
{
    reject();
}

void TFrmPisCofis::mousePressEvent(QMouseEvent* event)
{
    // The event's position is relative to the dialog and has to be mapped into the strip before
    // the test. A press on the close button is taken by the button and starts no drag.
    if (event->button() == Qt::LeftButton && faixa_->rect().contains(faixa_->mapFrom(this, event->position().toPoint()))) {
        arrastando_ = true;
        // Keeps the distance from the window's corner to the pointer. A press at (500, 300) on a
        // window at (400, 280) stores (100, 20); moving the pointer to (520, 310) then puts the
        // window at (420, 290).
        origemArraste_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void TFrmPisCofis::mouseMoveEvent(QMouseEvent* event)
{
    // The button is tested again so that a move without it held does not drag the window, even if
    // the release was never delivered here.
    if (arrastando_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - origemArraste_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TFrmPisCofis::mouseReleaseEvent(QMouseEvent* event)
{
    arrastando_ = false;
    QDialog::mouseReleaseEvent(event);
}

}  // namespace fiscal::sped
