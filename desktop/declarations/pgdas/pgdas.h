#pragma once
// The hand-over of the working month to the outside PGDAS-D program
// ("Pgdas.jar", run by the Java runtime): the branch's CNPJ, the CPF of its
// responsible person, the branch's access code to the service, the browser,
// the period and the month's revenue, as one argument vector. The access
// code is kept per branch in FILIAL_ACESSO.
//
// The code is a secret the program must read back and hand over: it is
// stored as typed (one row per branch) and goes on the outside program's
// command line, the only place that program takes it; it is never logged
// nor put in a message.

#include "db/database.h"
#include "fiscalwin/fiscal_launchers.h"
#include "text/currency.h"

#include <QString>
#include <QStringList>

namespace fiscal::pgdas {

// What the form hands over of the branch, and the code it last sent.
class TPgdas {
public:
    QString Cnpj;
    QString Cpf;
    QString CodigoAcesso;
};

// The longest code the branch's row holds.
inline constexpr int kTamanhoCodigoAcesso = 35;

// "MMYYYY": March 2024 gives "032024".
QString PeriodoPgdas(int ano, int mes);
// Thousands grouped and two decimals with the separators of the report
// forms: 1234.5 gives "1.234,50".
QString ReceitaPgdas(Currency receita);
// The program's fixed place in the installation: root + "Fiscal/Pgdas.jar".
QString ArquivoPgdas(const QString& root);
// "chrome", "firefox".
const QStringList& NavegadoresPgdas();

// The user's text of what is wrong with a typed code or browser; empty when
// it may go. The texts never repeat the code.
QString ProblemaCodigoAcesso(const QString& codigo);
QString ProblemaNavegador(const QString& navegador);

// "-jar", the jar, CNPJ, CPF, code, browser, period, revenue: each value in
// its own place, whatever it holds.
QStringList ArgumentosPgdas(const QString& jar, const TPgdas& dados, const QString& navegador,
                            const QString& periodo, const QString& receita);

// "Módulo Pgdas não foi localizado na máquina!"
QString TextoSemModulo();
// No "java" in a folder of the system's path.
QString TextoSemJava();

class PgdasLauncher {
public:
    PgdasLauncher(db::Connection& database, int empresa, int filial, QString root,
                  core::DetachedStarter start = core::defaultDetachedStarter());

    // The working month; the revenue and the period follow it.
    void setPeriodo(int ano, int mes);
    int ano() const { return ano_; }
    int mes() const { return mes_; }

    // The branch's CNPJ and CPF in force at the first day of the working
    // month, and the code stored for the branch (empty without a row).
    void Carrega();
    const TPgdas& dados() const { return dados_; }
    const QString& codigoGravado() const { return codigoGravado_; }

    // The sum of the month's goods, fuel, raw material, the two services
    // and the other revenues of the branch's other-revenues row; an empty
    // value counts as zero, and a month without a row is zero.
    Currency Receita() const;

    // Stores the code when the branch's row does not hold exactly it: the
    // branch's rows are replaced by one row, in one transaction, so a
    // failure leaves the stored code as it was. True when it wrote.
    bool GravaCodigo(const QString& codigo);

    enum class Resultado {
        Nada,         // no code typed: nothing stored, nothing started
        Recusado,     // bad input: the message says what; nothing stored
        SemModulo,    // no Pgdas.jar: the message; the code was stored
        NaoIniciado,  // no Java runtime, or the start failed: the message
        Iniciado,
    };
    struct Conexao {
        Resultado resultado = Resultado::Nada;
        QString mensagem;
        QStringList argumentos;
    };
    // "Conectar": checks, stores the code, and starts the program without
    // waiting, in the installation's Fiscal/ folder.
    Conexao Conectar(const QString& codigo, const QString& navegador);

private:
    db::Connection& database_;
    int empresa_;
    int filial_;
    QString root_;
    core::DetachedStarter start_;
    int ano_ = 0;
    int mes_ = 0;
    TPgdas dados_;
    QString codigoGravado_;
};

}  // namespace fiscal::pgdas
