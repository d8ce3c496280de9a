/*
 * Builds the generator's window in code and turns its controls into one TPedidoUrsik per run. The
 * constructor lays out the widgets first and calls FormCreate last, which opens ConFB, builds
 * gerador_ on it and fills the company list. A click on Button2 takes a snapshot through Pedido,
 * checks the folder and hands the request to gerador_. Everything that can throw there runs inside
 * core::RunAction, so a null gerador_ is how a failed connection is remembered until the click.
 */
#include "ursik_menu.h"

#include "actions/action_runner.h"
#include "dialogs/day_date_edit.h"
#include "dialogs/message_boxes.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace fiscal::destda {

namespace {

// A label over its field.
QWidget* rotulado(const QString& rotulo, QWidget* campo, QWidget* parent)
{
    // The layout moves campo under box, whatever parent it was created with, so the caller places
    // and sizes the returned box and not the field.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(rotulo, box);
    label->setBuddy(campo);
    layout->addWidget(label);
    layout->addWidget(campo);
    return box;
}

// Both ends of the period start on today and stay there unless MesDeTrabalho is given a valid
// month.
QDateEdit* dataHoje(const char* nome, QWidget* parent)
{
    auto* edit = new core::TDayDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(QLatin1String(nome));
    edit->setCalendarPopup(true);
    return edit;
}

}  // namespace

// The flags name the title, minimise and close hints but no maximise one, in keeping with the
// fixed size set below. pastaPrograma is moved into pasta_ before the body runs, so the body must
// read pasta_ only.
TFrmMenu::TFrmMenu(QString pastaPrograma, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      pasta_(std::move(pastaPrograma))
{
    setObjectName(QStringLiteral("FrmMenu"));
    setWindowTitle(QStringLiteral("Ursik - SN ( Gerador de arquivo )"));
    auto* main = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    cbEmpresa->setMinimumWidth(360);
    top->addWidget(rotulado(QStringLiteral("Empresa"), cbEmpresa, this), 3);
    edt_Arquivo = new QLineEdit(QStringLiteral("SpedUrsik"), this);
    edt_Arquivo->setObjectName(QStringLiteral("edt_Arquivo"));
    top->addWidget(rotulado(QStringLiteral("Nome do Arquivo"), edt_Arquivo, this), 2);
    main->addLayout(top);

    // Where the file goes: the program's folder unless the person picks
    // another, and said so before and after the run.
    auto* pastaLinha = new QWidget(this);
    auto* pastaBox = new QHBoxLayout(pastaLinha);
    pastaBox->setContentsMargins(0, 0, 0, 0);
    edt_Pasta = new QLineEdit(QDir::toNativeSeparators(pasta_), pastaLinha);
    edt_Pasta->setObjectName(QStringLiteral("edt_Pasta"));
    auto* procurar = new QToolButton(pastaLinha);
    procurar->setObjectName(QStringLiteral("btnPasta"));
    procurar->setText(QStringLiteral("..."));
    procurar->setToolTip(QStringLiteral("Escolher a pasta do arquivo"));
    pastaBox->addWidget(edt_Pasta, 1);
    pastaBox->addWidget(procurar);
    main->addWidget(rotulado(QStringLiteral("Pasta do Arquivo"), pastaLinha, this));
    connect(procurar, &QToolButton::clicked, this, &TFrmMenu::EscolhePasta);

    auto* periodo = new QGroupBox(QStringLiteral("Periodo"), this);
    auto* datas = new QHBoxLayout(periodo);
    edt_data_inicial = dataHoje("edt_data_inicial", periodo);
    edt_data_final = dataHoje("edt_data_final", periodo);
    datas->addWidget(rotulado(QStringLiteral("Data Inicial"), edt_data_inicial, periodo));
    datas->addWidget(rotulado(QStringLiteral("Data Final"), edt_data_final, periodo));
    datas->addStretch();
    main->addWidget(periodo);

    PgRegistros = new QTabWidget(this);
    PgRegistros->setObjectName(QStringLiteral("PgRegistros"));
    std::array<QGridLayout*, 3> grades{};
    const QStringList paginas = PaginasUrsik();
    // Pages are added in index order because the loop below finds each list's page with
    // widget(l.pagina). A page inserted before another would send lists to the wrong tab.
    for (int p = 0; p < 3; ++p) {
        auto* page = new QWidget(PgRegistros);
        grades[p] = new QGridLayout(page);
        grades[p]->setAlignment(Qt::AlignTop);
        PgRegistros->addTab(page, paginas[p]);
    }
    // The seventeen lists of 0030 in three columns, the others one a row.
    std::array<int, 3> contagem{};
    // Index i ties three things together: the definition in ListasUrsik(), the combo in listas_
    // and the entry in posicoes that Pedido fills. Keep one order for all of them, or a choice
    // reaches the generator under another indicator.
    for (int i = 0; i < luQuantidade; ++i) {
        const TListaIndicador& l = ListasUrsik()[i];
        QWidget* page = PgRegistros->widget(l.pagina);
        auto* combo = new QComboBox(page);
        combo->setObjectName(QLatin1String(l.nome));
        combo->addItems(l.itens);
        combo->setCurrentIndex(0);
        listas_[i] = combo;
        // n is the list's place within its own page. On the 0030 page it runs down six rows before
        // moving right: n = 7 gives row 1, column 1, and seventeen lists fill columns of 6, 6 and
        // 5.
        const int n = contagem[l.pagina]++;
        if (l.pagina == pgRegistro030)
            grades[l.pagina]->addWidget(rotulado(l.rotulo, combo, page), n % 6, n / 6);
        else
            grades[l.pagina]->addWidget(rotulado(l.rotulo, combo, page), n, 0);
    }
    PgRegistros->setCurrentIndex(0);
    main->addWidget(PgRegistros);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    Button2 = new QPushButton(QStringLiteral("Gerar Ursik"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    botoes->addWidget(Button2);
    main->addLayout(botoes);
    connect(Button2, &QPushButton::clicked, this, &TFrmMenu::Button1Click);

    // One size, as the window was laid out: no maximising.
    adjustSize();
    // The size is frozen after adjustSize has applied the layout and before the companies are
    // loaded, so a long company name cannot widen the window.
    setFixedSize(size());
    // There may be no primary screen, in which case the window system chooses the place. Otherwise
    // half the window's own size is taken from the centre of the usable area.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Must stay last: it uses PgRegistros and cbEmpresa, which are null until created above.
    FormCreate();
}

// Members are destroyed in reverse order of declaration, so gerador_ goes before the ConFB it was
// built on. Keep them declared in that order in the class.
TFrmMenu::~TFrmMenu() = default;

void TFrmMenu::FormCreate()
{
    ConFB.close();
    PgRegistros->setCurrentIndex(0);
    // The steps depend on each other. If open throws, gerador_ stays null and Button1Click refuses
    // to run; if only the company query throws, gerador_ exists but the list is empty and Pedido
    // gives company 0.
    core::RunAction([this] {
        ConFB.open(CoordenadasUrsik(pasta_));
        gerador_ = std::make_unique<TGeradorUrsik>(ConFB);
        for (const auto& [id, nome] : EmpresasUrsik(ConFB)) cbEmpresa->addItem(nome, id);
        if (cbEmpresa->count() > 0) cbEmpresa->setCurrentIndex(0);
    });
}

// Reads the controls afresh at each call and changes nothing. Without a selected company idEmpresa
// is 0, and a blank folder falls back to pasta_. The folder is trimmed and put back to forward
// slashes, while the file name goes as typed.
TPedidoUrsik TFrmMenu::Pedido() const
{
    TPedidoUrsik pedido;
    pedido.idEmpresa = cbEmpresa->currentIndex() >= 0 ? cbEmpresa->currentData().toInt() : 0;
    pedido.dataInicial = edt_data_inicial->date();
    pedido.dataFinal = edt_data_final->date();
    const QString pasta = QDir::fromNativeSeparators(edt_Pasta->text().trimmed());
    pedido.pasta = pasta.isEmpty() ? pasta_ : pasta;
    pedido.nomeArquivo = edt_Arquivo->text();
    for (int i = 0; i < luQuantidade; ++i) pedido.posicoes[i] = listas_[i]->currentIndex();
    return pedido;
}

void TFrmMenu::Button1Click()
{
    core::RunAction([this] {
        if (!gerador_) throw EUrsikErro(QStringLiteral("Sem conexão com o banco de dados."));
        const TPedidoUrsik pedido = Pedido();
        // Tested before the generator starts, so a mistyped folder gets a message that names it. A
        // file with that name fails the test too.
        if (!QFileInfo(pedido.pasta).isDir())
            throw EUrsikErro(QStringLiteral("A pasta \"%1\" não existe. Escolha a pasta do arquivo.")
                                 .arg(QDir::toNativeSeparators(pedido.pasta)));
        {
            // The inner block ends the wait cursor before the message box opens. ultimoArquivo_ is
            // assigned only once Gerar has returned, so after a failed run it still holds the path
            // of the previous file.
            core::WaitCursor cursor;
            ultimoArquivo_ = gerador_->Gerar(pedido);
        }
        core::ShowInfoMessage(QStringLiteral("Ursik-SN gerado com sucesso!!!\r\nArquivo: ") +
                              QDir::toNativeSeparators(ultimoArquivo_));
    });
}

void TFrmMenu::EscolhePasta()
{
    const QString atual = QDir::fromNativeSeparators(edt_Pasta->text().trimmed());
    // The dialog starts at the folder typed so far, or at pasta_ when the field is blank.
    // Cancelling returns an empty string, which leaves the field untouched.
    const QString escolhida = QFileDialog::getExistingDirectory(this, QStringLiteral("Pasta do Arquivo"),
                                                                atual.isEmpty() ? pasta_ : atual);
    if (!escolhida.isEmpty()) edt_Pasta->setText(QDir::toNativeSeparators(escolhida));
}

// An invalid date is ignored, so the result of LeMes can be passed without a check. The last day
// is found by going one month on and one day back: for February 2024, 01/03/2024 less a day is
// 29/02/2024, which covers leap years and December.
void TFrmMenu::MesDeTrabalho(const QDate& mes)
{
    if (!mes.isValid()) return;
    const QDate primeiro(mes.year(), mes.month(), 1);
    edt_data_inicial->setDate(primeiro);
    edt_data_final->setDate(primeiro.addMonths(1).addDays(-1));
}

// A day is put in front to make a full date: "02/2024" is parsed as 01/02/2024. Text that does not
// parse, or a year before 1900, gives a null QDate, which MesDeTrabalho ignores.
QDate TFrmMenu::LeMes(const QString& texto)
{
    const QDate d = QDate::fromString(QStringLiteral("01/") + texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() && d.year() >= 1900 ? d : QDate();
}

}  // namespace fiscal::destda
