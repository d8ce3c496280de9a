#include "ursik_menu.h"

#include "dialogs/day_date_edit.h"
#include "dialogs/message_boxes.h"
#include "table/action_runner.h"

#include <QComboBox>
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
#include <QVBoxLayout>

namespace fiscal::destda {

namespace {

// A label over its field.
QWidget* rotulado(const QString& rotulo, QWidget* campo, QWidget* parent)
{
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

QDateEdit* dataHoje(const char* nome, QWidget* parent)
{
    auto* edit = new core::TDayDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(QLatin1String(nome));
    edit->setCalendarPopup(true);
    return edit;
}

}  // namespace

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
    for (int p = 0; p < 3; ++p) {
        auto* page = new QWidget(PgRegistros);
        grades[p] = new QGridLayout(page);
        grades[p]->setAlignment(Qt::AlignTop);
        PgRegistros->addTab(page, paginas[p]);
    }
    // The seventeen lists of 0030 in three columns, the others one a row.
    std::array<int, 3> contagem{};
    for (int i = 0; i < luQuantidade; ++i) {
        const TListaIndicador& l = ListasUrsik()[i];
        QWidget* page = PgRegistros->widget(l.pagina);
        auto* combo = new QComboBox(page);
        combo->setObjectName(QLatin1String(l.nome));
        combo->addItems(l.itens);
        combo->setCurrentIndex(0);
        listas_[i] = combo;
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
    setFixedSize(size());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TFrmMenu::~TFrmMenu() = default;

void TFrmMenu::FormCreate()
{
    ConFB.close();
    PgRegistros->setCurrentIndex(0);
    core::RunAction([this] {
        ConFB.open(CoordenadasUrsik(pasta_));
        gerador_ = std::make_unique<TGeradorUrsik>(ConFB);
        for (const auto& [id, nome] : EmpresasUrsik(ConFB)) cbEmpresa->addItem(nome, id);
        if (cbEmpresa->count() > 0) cbEmpresa->setCurrentIndex(0);
    });
}

TPedidoUrsik TFrmMenu::Pedido() const
{
    TPedidoUrsik pedido;
    pedido.idEmpresa = cbEmpresa->currentIndex() >= 0 ? cbEmpresa->currentData().toInt() : 0;
    pedido.dataInicial = edt_data_inicial->date();
    pedido.dataFinal = edt_data_final->date();
    pedido.pasta = pasta_;
    pedido.nomeArquivo = edt_Arquivo->text();
    for (int i = 0; i < luQuantidade; ++i) pedido.posicoes[i] = listas_[i]->currentIndex();
    return pedido;
}

void TFrmMenu::Button1Click()
{
    core::RunAction([this] {
        if (!gerador_) throw EUrsikErro(QStringLiteral("Sem conexão com o banco de dados."));
        const TPedidoUrsik pedido = Pedido();
        {
            core::WaitCursor cursor;
            ultimoArquivo_ = gerador_->Gerar(pedido);
        }
        core::ShowInfoMessage(QStringLiteral("Ursik-SN gerado com sucesso!!!"));
    });
}

}  // namespace fiscal::destda
