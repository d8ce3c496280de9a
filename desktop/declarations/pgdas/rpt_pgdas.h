#pragma once
// "Pgdas": the access code of the working branch (shown masked), the
// browser and "Conectar", which hands the working month to the outside
// PGDAS-D program. The rules live in PgdasLauncher; the form only binds.

#include "pgdas/pgdas.h"
#include "report/sys_report.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fiscal::core {
class TsysControl;
}

namespace fiscal::pgdas {

class TRpt_Pgdas : public core::TsysFormReport {
    Q_OBJECT
public:
    TRpt_Pgdas(core::TsysControl& settings, db::Connection& database, QWidget* parent = nullptr,
               core::DetachedStarter start = core::defaultDetachedStarter());
    ~TRpt_Pgdas() override;

    // "Conectar".
    void Button1Click();
    PgdasLauncher& launcher() { return *launcher_; }
    // What the last "Conectar" ended in.
    PgdasLauncher::Resultado ultimoResultado() const { return ultimo_; }

    QPushButton* Button1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditCodigoAcesso = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;

private:
    std::unique_ptr<PgdasLauncher> launcher_;
    PgdasLauncher::Resultado ultimo_ = PgdasLauncher::Resultado::Nada;
};

}  // namespace fiscal::pgdas
