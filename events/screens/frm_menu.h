#pragma once
// The payroll-events screen's frame: its connection, its page controls and
// the period label. Its set-up (settings row, certificates, lists) comes
// with the payroll screen itself.
#include "quillon_chamada.h"

#include "db/database.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QTabWidget;

namespace fiscal::events::telas {

class TFrmMenu : public QDialog {
    Q_OBJECT
public:
    TFrmMenu(TChamadaQuillon chamada, TConfiguracaoQuillon config, QWidget* parent = nullptr);
    ~TFrmMenu() override;

    void Preparar(int idEmpresa, int idFilial, int abaEventos, int eventosAuto);

    db::Connection& FB_Connect() { return conexao_; }

    // The call's company, branch, period, module, CNPJ/CPF and schemas.
    TContextoTela Contexto;

    QLabel* lb_Exercicio = nullptr;
    QTabWidget* Pg_Tabelas = nullptr;
    QTabWidget* PgQuillon = nullptr;
    QListWidget* rdg_eventos_nao_periodicos = nullptr;

private:
    TChamadaQuillon chamada_;
    TConfiguracaoQuillon config_;
    db::Connection conexao_;
};

}  // namespace fiscal::events::telas
