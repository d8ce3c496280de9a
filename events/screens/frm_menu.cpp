#include "frm_menu.h"

#include "tela_reinf.h"

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fiscal::events::telas {

TFrmMenu::TFrmMenu(TChamadaQuillon chamada, TConfiguracaoQuillon config, QWidget* parent)
    : QDialog(parent), chamada_(std::move(chamada)), config_(std::move(config))
{
    setObjectName(QStringLiteral("FrmMenu"));
    setWindowTitle(QStringLiteral("Quillon"));
    auto* raiz = new QVBoxLayout(this);
    lb_Exercicio = new QLabel(this);
    lb_Exercicio->setObjectName(QStringLiteral("lb_Exercicio"));
    raiz->addWidget(lb_Exercicio);
    Pg_Tabelas = new QTabWidget(this);
    Pg_Tabelas->setObjectName(QStringLiteral("Pg_Tabelas"));
    for (const char* pagina : {"Eventos de Tabelas", "Eventos Não Periódicos", "Eventos Periódicos", "Importar SST"}) {
        auto* w = new QWidget(Pg_Tabelas);
        Pg_Tabelas->addTab(w, QString::fromUtf8(pagina));
    }
    rdg_eventos_nao_periodicos = new QListWidget(Pg_Tabelas->widget(1));
    rdg_eventos_nao_periodicos->setObjectName(QStringLiteral("rdg_eventos_nao_periodicos"));
    (new QVBoxLayout(Pg_Tabelas->widget(1)))->addWidget(rdg_eventos_nao_periodicos);
    raiz->addWidget(Pg_Tabelas, 1);
    PgQuillon = new QTabWidget(this);
    PgQuillon->setObjectName(QStringLiteral("PgQuillon"));
    PgQuillon->addTab(new QWidget(PgQuillon), QStringLiteral("Quillon"));
    raiz->addWidget(PgQuillon, 1);
    resize(904, 560);
}

TFrmMenu::~TFrmMenu() = default;

void TFrmMenu::Preparar(int idEmpresa, int idFilial, int abaEventos, int eventosAuto)
{
    conexao_.close();
    conexao_.open(CoordenadasDaChamada(chamada_, config_));

    Contexto = ContextoDaChamada(chamada_, idEmpresa, idFilial, true);
    Pg_Tabelas->setCurrentIndex(0);
    PgQuillon->setCurrentIndex(0);
    if (abaEventos >= 0 && abaEventos < Pg_Tabelas->count()) Pg_Tabelas->setCurrentIndex(abaEventos);
    if (eventosAuto >= 0 && eventosAuto < rdg_eventos_nao_periodicos->count())
        rdg_eventos_nao_periodicos->setCurrentRow(eventosAuto);
    lb_Exercicio->setText(RotuloExercicio(chamada_.exercicio, chamada_.decimo13));
}

}  // namespace fiscal::events::telas
