#pragma once
// What "Iniciar Integração" does for the Brovik module, apart from the
// window: the branch of the run, its passes, the company link, one
// transaction around the whole integration, and the decision to keep or
// discard it from the summary. The window shows what the outcome says.

#include "brovik_fiscal.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace fiscal::db {
class Connection;
}

namespace fiscal::integration {

// What the user chose on the "Brovik" page.
struct InicioBrovik {
    QString codigoEmpresa;  // the company and branch code lookups' values
    QString codigoFilial;
    QDate inicial;
    QDate final_;
    OpcoesBrovik opcoes;
};

// The kinds of the passes of a run: "R" then "D" with both "Compra" and
// "Venda", "R" with "Compra" alone, "D" with "Venda" alone; the second is
// empty when there is no second pass.
struct Passes {
    QString primeiro;
    QString segundo;
};
Passes passesDaIntegracao(const OpcoesBrovik& opcoes);

enum class Desfecho {
    // Nothing was done; the message is a warning ("Selecione Empresa e Filial !!!").
    Incompleto,
    // Committed; the message is "Integração Concluída !!!". The summary may
    // hold warnings to show after it.
    Concluida,
    // Rolled back; the summary holds the errors to show.
    Resumo,
    // Rolled back after an exception; the message says so.
    Erro,
};

struct ResultadoIntegracao {
    Desfecho desfecho = Desfecho::Incompleto;
    QString mensagem;
};

QString mensagemSelecioneEmpresaFilial();  // "Selecione Empresa e Filial !!!"
QString mensagemIntegracaoConcluida();     // "Integração Concluída !!!"
QString mensagemErroImportacao(const QString& erro);  // "Ocorreu um erro durante a importação! " + erro

// The run's body in one transaction of `conexao`: committed when the
// summary holds no error ("Integração Concluída !!!"; warnings do not
// discard the run), rolled back otherwise (the summary is shown); an
// exception rolls back and goes on to the caller.
ResultadoIntegracao ConfirmaOuDesfaz(db::Connection& conexao, const exchange::ErrorList& resumo,
                                     const std::function<void()>& corpo);
// A start's steps, an exception of any of them told as
// "Ocorreu um erro durante a importação! " + its message.
ResultadoIntegracao ComErroDeImportacao(const std::function<ResultadoIntegracao()>& passos);

class CentralIntegracaoBrovik {
public:
    using Fabrica = std::function<std::unique_ptr<TIntegracaoBrovikFiscal>(db::Connection& fiscal,
                                                                           db::Connection& brovik, DestinoFiscal)>;

    // fiscal: the connection on the alias "Fiscal" the run writes through;
    // brovik: the Brovik connection. The factory makes the integration of a
    // start (the real one unless a test gives another).
    CentralIntegracaoBrovik(db::Connection& fiscal, db::Connection& brovik, DestinoFiscal destino,
                            Fabrica fabrica = {});

    // The working regime the documents' lines use.
    void SetRegime(RegimeBrovik regime) { regime_ = std::move(regime); }

    // The Brovik branch the codes name, or 0 and 0.
    FilialBrovik filialDoInicio(const QString& codigoEmpresa, const QString& codigoFilial);

    // The whole start. The summary is the caller's; it is filled by the run.
    ResultadoIntegracao Iniciar(const InicioBrovik& inicio, exchange::ErrorList& resumo);

private:
    void gravaVinculo(int empresaBrovik);

    db::Connection& fiscal_;
    db::Connection& brovik_;
    DestinoFiscal destino_;
    Fabrica fabrica_;
    RegimeBrovik regime_;
};

// The Brovik company the working company is linked to; 0 when none.
int empresaBrovikVinculada(db::Connection& fiscal, int empresa);

}  // namespace fiscal::integration
