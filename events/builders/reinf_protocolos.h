#pragma once
// The list of sent batches of the withholding screen ("Consulta Protocolo"):
// the company's and branch's protocol rows of one kind and environment,
// their colours by status, their reports, the deletion of a row with the
// events it recorded, and the consults of a batch: the plain one, which
// writes the receipts of a processed batch and leaves the row as it was,
// and the status check of a batch still in processing, which brings its
// row up to date.
#include "reinf_tabela_lote.h"

#include "db/database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace fiscal::events::telas {

class TTelaReinf;

// One kind of the kind list: its code ("R-2010") and its item text.
struct TTipoEnviado {
    QString codigo;
    QString nome;
};
// The 20 kinds of the list, "R-1000 - INFORMAÇÕES DO CONTRIBUINTE" ...
// "R-9000 - EXCLUSÃO DE EVENTOS".
const QList<TTipoEnviado>& EventosEnviados();
// The position of a code in that list; -1 when it holds none.
int PosicaoDoEnviado(const QString& codigo);
// "PRODUÇÃO", "HOMOLOGAÇÃO".
QStringList ModalidadesEvento();

inline constexpr const char* kDicaGrade = "Duplo Click Copia Número de Protocolo";
inline constexpr const char* kSoEmProcessamento = "Recurso habiltado consuta para lotes em processamento...";
inline constexpr const char* kExcluirProtocolo = "Deseja Excluir esse Protoclo de envio?";
inline constexpr const char* kNenhumLote = "Nenhum lote selecionado na página Consulta Protocolo.";

// What a processed batch's events came to, kept in its row's COD_RESPOSTA:
// the government may call a batch processed whose events it all rejected.
inline constexpr int kEventosSemRejeicao = 0;
inline constexpr int kAlgunsEventosRejeitados = 1;
inline constexpr int kTodosEventosRejeitados = 2;

// The colour of a row: by its events' results when a processed batch (2)
// had some rejected (orange for some, red for all), else by its COD_RETORNO: 0 and 2 green
// (accepted, processed), 1 yellow (in processing), any other red.
enum class TCorRetorno { Verde, Amarelo, Vermelho, Laranja };
TCorRetorno CorDoRetorno(int codRetorno, int resultadoEventos = kEventosSemRejeicao);

// One protocol row as the page shows and consults it.
struct TLinhaProtocolo {
    int id = 0;
    QString tpEvento;
    QString numLote;
    QString numProtocolo;
    QDateTime dataProc;
    int codRetorno = 0;
    int codResposta = 0;
    QString retMensagem;
    QString dadosLote;
    QString listaEventos;
    QString perApur;
    int ambiente = 0;
};
TLinhaProtocolo LinhaProtocolo(const db::Row& row);

// The company's and branch's rows of a kind and environment, newest first;
// an empty code lists nothing.
std::vector<db::Row> LotesEnviados(db::Connection& conexao, int idEmpresa, int idFilial, const QString& codigo,
                                   int ambiente);

// Whether the response panel shows a row's list of sent events (when asked
// for it, or when the row's COD_RESPOSTA is not 0) rather than its batch
// report.
bool LogMostraLista(const TLinhaProtocolo& linha, bool listaSempre);

// The status bar of the batch table: with a kind chosen, ID_EMPRESA and
// ID_FILIAL of the table's current row (its last one); with none, its first
// four columns. Nothing while the table holds no row.
QStringList PaineisDoLote(const TTabelaLote& tabela, bool tipoEscolhido);

// The page "Visualizar Lotes": one row per staging row of each batch of the
// run (one for a batch without any), with the state its protocol row was
// left in (the newest of its kind and number among the listed rows) and
// that row's colour.
struct TLinhaLoteVisto {
    QStringList valores;  // as TitulosDosLotes
    TCorRetorno cor = TCorRetorno::Verde;
    bool semProtocolo = true;
};
QStringList TitulosDosLotes();
std::vector<TLinhaLoteVisto> LotesVistos(const std::vector<TLoteDoEnvio>& lotes,
                                         const std::vector<TLinhaProtocolo>& protocolos);

class TProtocolosReinf {
public:
    explicit TProtocolosReinf(TTelaReinf& tela);

    // QryEventos: the rows of the kind (its code, empty for none) and
    // environment, newest first.
    void Filtrar(const QString& codigo, int ambiente);
    void Atualizar();
    const std::vector<TLinhaProtocolo>& Linhas() const { return linhas_; }
    const QString& Codigo() const { return codigo_; }
    int Ambiente() const { return ambiente_; }
    // The position of the row of a protocol number; -1 when not listed.
    int PosicaoDoProtocolo(const QString& protocolo) const;

    // Deletes the company's protocol row and the events it recorded; the
    // staging rows keep what they hold.
    void Excluir(int idProtocolo);

    // Both consults first give the component the certificate, the
    // environment (the list's position: 0 production, 1 restricted) and the
    // state "BA". The serial number is the edit's, or the picker's when the
    // component has neither a serial number nor a certificate file; the one
    // used is kept in NumSerie.
    std::function<std::optional<QString>()> EscolherCertificado;
    QString NumSerie;

    // Consults the row's batch: the report goes to MemoDados and the
    // receipts of a processed batch to their events' staging rows. The row
    // itself is not touched. Consult failures raise.
    void Consultar(const TLinhaProtocolo& linha, const QString& numSerie, int ambiente);

    // The status check of a batch in processing: any other row gets
    // kSoEmProcessamento back and nothing is consulted. Otherwise the
    // batch is consulted, the row takes the status code, its description and
    // the report, and a processed batch is consulted once more, its receipts
    // written again. Returns the message for the user (empty when none).
    QString VerificarStatus(const TLinhaProtocolo& linha, const QString& numSerie, int ambiente);

    // The report of the last consult (the page "Dados").
    QStringList MemoDados;

private:
    void prepararConsulta(const QString& numSerie, int ambiente);

    TTelaReinf& tela_;
    QString codigo_;
    int ambiente_ = -1;
    std::vector<TLinhaProtocolo> linhas_;
};

}  // namespace fiscal::events::telas
