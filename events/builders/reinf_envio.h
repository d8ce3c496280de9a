#pragma once
// The sending step of the withholding screen: each batch a builder filled
// into the component is saved as its batch file, signed, validated and
// posted; its protocol row is stored at once, on a statement of its own, so
// that a batch the government holds is never without its row; the protocol
// is consulted, the row completed with the consult's status and report, and
// the receipts of a processed batch are written into the staging rows of
// their own events, each found by its event Id. The screen then pauses.
#include "fis_reinf.h"
#include "fis_reinf_retorno.h"
#include "quillon_chamada.h"
#include "reinf_tabela_lote.h"

#include "db/database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace fiscal::events::telas {

struct TContextoEnvio {
    int idEmpresa = 0;
    int idFilial = 0;
    int ambiente = 0;    // position of cb_ambiente: 0 production, 1 restricted
    int operacao = 0;    // position of cb_operacao
    QDate exercicio;     // the working month
    QString pasta;       // where the batch files go (getCaminho)

    // The screen's company, branch and working period, with what the
    // sending adds: the environment, the operation and the batch folder.
    static TContextoEnvio DaTela(const TContextoTela& tela, int ambiente, int operacao, QString pasta)
    {
        return {tela.idEmpresa, tela.idFilial, ambiente, operacao, tela.exercicio, std::move(pasta)};
    }
};

inline constexpr const char* kSemEventos = "Não Existe Eventos para envio";
inline constexpr const char* kSemProtocolo = "Não foi possivel realizar o retorno do protocolo";
inline constexpr const char* kProtocoloIndefinido = "Indefinido";
inline constexpr int kLarguraRetMensagem = 100;
inline constexpr int kPausaEntreLotes = 5000;

// The staging rows an event was built from: its kind's table, the period
// and the provider's, the taker's or the beneficiary's number; a payment
// event also its postings, each the key of one staging row.
struct TChaveRecibo {
    QString codigo;  // "R-2010", "R-2020", "R-4010", "R-4020"
    QString perApur;
    QString documento;
    std::vector<int> lancamentos;
};

class TEnvioReinf {
public:
    using TDormir = std::function<void(int milissegundos)>;
    using TAgora = std::function<QDateTime()>;

    TEnvioReinf(db::Connection& conexao, reinf::TFisReinf& componente, TContextoEnvio contexto);

    // The batch file, the sending step, the container cleared and TotalLotes
    // counted up. Signing, validation, transport and service failures raise
    // before anything is posted, with no row for the batch.
    void Envia50Lotes(TTabelaLote& tabela, const QString& codigo);
    // False (with Aviso set) when the container holds no event.
    bool EnviarLote(const QString& codigo);
    // Consults a protocol and fills MemoDados; the receipts of a processed
    // batch (status 2) go to the staging rows of their events.
    void ConsutaProtocolo(const QString& protocolo);

    int TotalLotes = 1;
    QStringList MemoDados;
    QString Rotulo;  // lb_eventos
    QString Aviso;   // a message for the user
    QString vNumeroReciboReeinf;
    int StatusConsulta = 0;
    QString MensagemConsulta;
    // The run's identities, one line per event sent.
    QStringList ListaEventosEnviados;
    // The key of the last protocol row written.
    int UltimoProtocolo = 0;
    // The events of the last answer reported: accepted, rejected, and the
    // lines naming each rejected one with its occurrences.
    int EventosAceitos = 0;
    int EventosRejeitados = 0;
    QStringList Rejeitados;
    // The run's batches refused at reception, with the lines that say why,
    // and those processed with rejected events.
    int LotesRecusados = 0;
    QStringList Recusas;
    int LotesComRejeicoes = 0;
    // What the run says at its end about its refused batches and those
    // with rejected events; empty when there are none.
    QString ResumoDaExecucao() const;
    // kEventosSemRejeicao, kAlgunsEventosRejeitados or kTodosEventosRejeitados
    // for the last answer reported.
    int ResultadoEventos() const;
    // The protocol row whose batch a later consult is about (0: any of the
    // company's): its receipts go only to the events that batch recorded.
    int LoteDaConsulta = 0;

    // The pause between batches; the tests record it instead.
    TDormir Dormir;
    // The clock of reception times the service left empty.
    TAgora Agora;

    // The report of a batch answer in MemoDados, with its status; gravar:
    // the receipts of its events go to their staging rows.
    void Relatar(const reinf::TRetEnvioLote& retorno, bool gravar);
    // A protocol row takes a consult's status, its description (cut to its
    // column) and, when given, the report.
    void atualizarProtocolo(int id, int status, const QString& mensagem, const QStringList* relatorio);

private:
    void lembrarEventos(const QString& codigo);
    // The row's COD_RESPOSTA and list take the events' results of the last
    // answer reported.
    void atualizarResultadoEventos(int id);
    // The postings of the batch table's row of an event (R-4010: its row's
    // posting; R-4020: the postings its row groups).
    std::vector<int> lancamentosDaLinha(int linha) const;
    int inserirProtocolo(const QString& codigo, const QString& protocolo, const QDateTime& recepcao, int status,
                         const QString& mensagem, const QStringList& relatorio, const QStringList& identidades);
    void gravarRecibo(const QString& idEvento, const QString& recibo);

    db::Connection& conexao_;
    reinf::TFisReinf& componente_;
    TContextoEnvio contexto_;
    // The batch table of the batch being sent: one row per event, in
    // building order.
    const TTabelaLote* tabela_ = nullptr;
    // The events of the batch being sent, by Id, in building order.
    std::vector<std::pair<QString, TChaveRecibo>> lote_;
};

// "LOTE-001".
QString NumeroLote(int lote);
// The report of a batch whose answer could not be read: the failure, the
// HTTP code and the start of what came back.
inline constexpr int kLarguraRespostaIlegivel = 1000;
QStringList RelatorioRespostaIlegivel(const QString& erro, int codigoHttp, const QString& resposta);
// The seven lines of a batch that came back without a protocol; the
// answer's own status and occurrences, when it gave them, go with them.
QStringList RelatorioSemProtocolo(const QString& cnpjCertificado, const QDate& hoje,
                                  const reinf::TStatus* status = nullptr);
// One line per occurrence of a batch's status: "MS0017 - description
// [location]".
QStringList OcorrenciasDoLote(const reinf::TStatus& status);

}  // namespace fiscal::events::telas
