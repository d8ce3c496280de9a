#pragma once
// The events built from the staging rows of the fiscal database: R-2010
// (services taken) and R-2020 (services provided), one event per
// establishment and party, each handed as a batch of its own to the sending
// step with its batch table; the contributor R-1000, the reopening and
// closings R-2098, R-2099 and R-4099, one event a batch; and the month's
// R-4010 and R-4020 payments, one event per row or beneficiary, at most 50
// a batch. The batch table holds one row per event, in building order.
#include "fis_reinf.h"
#include "fis_reinf_r1000.h"
#include "fis_reinf_r2098_r2099.h"
#include "quillon_chamada.h"
#include "reinf_tabela_lote.h"

#include "db/database.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <utility>

namespace fiscal::events::telas {

struct TContextoGeracao {
    int idEmpresa = 0;
    int idFilial = 0;
    QDate exercicio;  // the working month's first day
    QString verProc;  // text of the version list, "v2_01_02"
    int tipoContribuinte = 1;  // 1 CNPJ, 2 CPF
    QString nrContribuinte;
    int operacao = 0;  // position of the operation list

    // The screen's company, branch and working period, with what the
    // generation adds: the layout's text, the contributor and the operation.
    static TContextoGeracao DaTela(const TContextoTela& tela, QString verProc, int tipoContribuinte,
                                   QString nrContribuinte, int operacao)
    {
        return {tela.idEmpresa, tela.idFilial, tela.exercicio, std::move(verProc), tipoContribuinte,
                std::move(nrContribuinte), operacao};
    }
};

// What the contributor's R-1000 takes besides the common identification.
struct TCadastroR1000 {
    int ambiente = 0;  // 0 production, 1 restricted production
    bool zeraBase = false;  // "Zera Base Homologação" checked
    // The maker of the installed system.
    reinf::TSoftwareHouseCollectionItem softwareHouse;
};

// The most events the batch schema and the service take in one batch.
inline constexpr int kMaximoEventosLote = 50;

// What the sending step receives for one batch: the component's container
// holds its events; the table holds the staging row(s) with OPERACAO and
// DETALHE; lote counts the batches of the run from 1.
using TEnvioLote = std::function<void(reinf::TFisReinf& componente, TTabelaLote& tabela, const QString& codigo, int lote)>;

// "INCLUSAO", "ALTERACAO" or "EXCLUSAO" by the position of the operation list.
QString OperacaoDoLote(int posicao);
// "R-2010-LOTE-001-EMP-00001-FL-00001.xml".
QString NomeArquivoLote(const QString& codigo, int lote, int idEmpresa, int idFilial);
// "Gerando Evento R-2010 [ LOTE 001 ]...".
QString RotuloGeracao(const QString& codigo, int lote);
// The flags of a closing as the person is shown them before it is sent.
QString ResumoDoFechamento(const reinf::TinfoFech& f);
// The identification every built event carries: the application, the
// layout's text and the contributor of the screen.
// The company, the branch and the first and last days of the working month
// (ID_EMPRESA, ID_FILIAL, DATA_INICIAL, DATA_FINAL) the month's rows are
// searched by.
db::Params ChaveDoMes(const TContextoGeracao& c);
void IdentificacaoComum(reinf::TIdeEvento& ideEvento, reinf::TideContri& ideContri, const TContextoGeracao& c);
// The same for an event of a staging row, a rectification when the row
// holds the receipt of the event sent before, of the row's period.
void IdentificacaoDaLinha(reinf::TIdeEvento2& ideEvento, reinf::TideContri& ideContri, const db::Row& r,
                          const TContextoGeracao& c);

// How the month's payment rows of R-4010 (individuals) or R-4020 (legal
// entities) stand: all of them, those naming their nature of income, and
// those of these still to be sent.
struct TPagamentosDoMes {
    int linhas = 0;
    int comNatureza = 0;
    int aEnviar = 0;
};
// What a month without a payment event to send lacks, for the user: which
// posting gives the event and what it must carry.
QString FaltaDosPagamentos(bool pessoaFisica, const TPagamentosDoMes& p, const QDate& mes);

class TGeradorReinf {
public:
    TGeradorReinf(db::Connection& conexao, reinf::TFisReinf& componente, TContextoGeracao contexto, TEnvioLote envio);

    // The builder of a code; codes without one build and send nothing.
    // Returns the number of batches handed over.
    int GerarEventos(const QString& codigo);

    TCadastroR1000 Cadastro;

    // One line per event built: the party number of its provider or
    // customer, or the CNPJ of the beneficiary of an R-4020.
    const QStringList& ListaID_Lancamento() const { return listaID_; }
    // The label text of the event being built.
    const QString& Rotulo() const { return rotulo_; }
    // Asked with the flags of an R-2099 before it is sent; false sends
    // nothing. Unassigned, the closing goes as built.
    std::function<bool(const QString& resumo)> ConfirmarFechamento;

    // The month's payment rows of the kind, counted.
    TPagamentosDoMes PagamentosDoMes(bool pessoaFisica);

private:
    int GerarServicos(bool tomados);
    // reinf_geracao_periodicos.cpp: the contributor, the closings and the
    // R-4000 payments.
    int GerarR1000();
    int GerarFechamento(const QString& codigo);
    int GerarPagamentos(bool pessoaFisica);
    // The closing's flags from the period's accepted events, for a branch
    // without its closing row.
    void FlagsDoPeriodo(reinf::TinfoFech& f, const QString& periodo);

    db::Connection& conexao_;
    reinf::TFisReinf& componente_;
    TContextoGeracao contexto_;
    TEnvioLote envio_;
    QStringList listaID_;
    QString rotulo_;
};

}  // namespace fiscal::events::telas
