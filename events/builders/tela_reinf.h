#pragma once
// The rules of the withholding screen's start: its connection, the R-1000
// row and the settings row of the company and branch, the component's
// settings and the state of the certificate edits. The form only shows
// what this class holds.
#include "fis_reinf.h"
#include "quillon_chamada.h"
#include "reinf_configuracao.h"
#include "reinf_geracao.h"
#include "tela_comum.h"

#include "db/database.h"
#include "ssl/certificate_store.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace fiscal::events::telas {

// The settings row CONFIG_EFD_REINF of one company and branch.
struct TConfigReinf {
    bool existe = false;
    QString caminho;
    QString senha;  // decrypted; never logged or shown
    QString numSerie;
    // A branch without a row starts on restricted production: a default
    // that reached the government's production would send real events by
    // mistake.
    int webService = 1;
    QString uf;
};

// The 27 state codes of the state list, "AC" ... "TO".
const QStringList& UFs();
// The layout names of the version list, "v1_03_00" ... "v2_01_02".
QStringList VersoesReinf();
inline constexpr int kVersaoReinfInicial = 6;
// The contributor kinds of their list.
QStringList TiposContribuinte();
// The 18 items of the event list.
const QStringList& EventosReinf();

// The contributor of the company's R-1000 rows (any branch).
struct TDadosContribuinte {
    int tp_INSC = 0;
    QString Numero_Insc;
};

// The message of a database without the row counter.
inline constexpr const char* kContadorAusente =
    "Contador de Linhas : Generator [sq_count_linhas], não encontrado. Será criado o objeto no banco de dados, favor "
    "abrir novamente o Reinf";

// What "Gerar e Enviar" reads from the screen.
struct TPedidoEnvio {
    bool salvar = true;         // ck_XML_Quillon
    int posicaoVersao = kVersaoReinfInicial;
    QString textoVersao;        // cbVersaoDF, "v2_01_02"
    QString uf;                 // cb_UF; empty when none is chosen
    int ambiente = 0;           // cb_ambiente
    int posicaoEvento = -1;     // rd_eventos
    int tipoContribuinte = 0;   // cbTEmpregador
    int operacao = 0;           // cb_operacao
    bool zeraBase = false;      // Checb_ZeraBase
    QDate exercicio;
    QString caminho, senha, numSerie;  // the certificate edits
    TLibsReinf libs;
};

struct TResultadoEnvio {
    bool despachado = false;  // the builders ran: the protocol page is shown
    QString mensagem;         // for the user; empty when none
    int lotes = 0;
};

inline constexpr const char* kSemR1000 = "Contribuinte não possue evento R-1000";
inline constexpr const char* kSemR1000Aceito =
    "O contribuinte não tem evento R-1000 aceito neste ambiente: a Receita recusa os eventos periódicos de quem "
    "não enviou o R-1000. Deseja enviar mesmo assim?";
inline constexpr const char* kSemUF = "Selecione a UF do contribuinte antes de gerar os eventos.";

// The code of the builder of an event-list position; empty for the kinds
// without one.
QString CodigoDoEvento(int posicao);
// Whether the event list offers a position under a layout (a position of
// the version list): R-2070 has no 2.x layout.
bool EventoDoLeiaute(int posicaoEvento, int posicaoVersao);

class TTelaReinf : public TTelaChamada {
public:
    TTelaReinf(TChamadaQuillon chamada, TConfiguracaoQuillon config, int idEmpresa, int idFilial);

    // Steps of the start after Conectar: read the rows, set the component.
    void AbrirConsultas();
    void ConfigurarComponente(int posicaoVersao);

    // The fiscal module's context of the call: company, branch, period,
    // version, contributor and schema folder.
    TContextoTela Contexto() const { return ContextoDaChamada(chamada_, idEmpresa_, idFilial_, false); }

    // The R-1000 row of the company and branch (empty Row when none).
    const db::Row& LinhaR1000() const { return r1000_; }
    const TConfigReinf& LinhaConfig() const { return configRow_; }
    TEditsCertificado Edits() const;
    // Position of the environment list (0 production, 1 restricted).
    int Ambiente() const { return configRow_.webService; }
    // Position of the row's state in the state list; -1 when absent.
    int PosicaoUF() const;

    // Restarts the row counter at 0. A database without it gets it now and
    // false comes back: the screen tells the user and closes.
    bool ExisteContadorLinhas();

    // Writes the settings row of the call's company and branch: inserted
    // when the screen read none, else that row only, never its key. The
    // password is stored encrypted; one too long for the column is refused
    // before anything is written. Throws on failure.
    void SalvarConfg(const QString& caminho, const QString& senha, const QString& numSerie, int ambiente,
                     const QString& uf);

    // The page "WebService": the service hosts of both environments and the
    // software house, written into the library's settings file and taken
    // by the component at once. Throws on a refusal, writing nothing.
    void SalvarAjustesReinf(const TConfiguracaoQuillon& novos);

    // The host's settings file, ZoltuFiscal/Fiscal.ini, as name=value lines.
    void CarregarFiscalIni();
    const QStringList& FiscalIni() const { return fiscalIni_; }
    bool Hospedado() const { return ModoHospedado(fiscalIni_); }
    // The positions of the library lists; a machine without the file gets
    // it now, with the initial positions.
    TLibsReinf CarregarLibs();
    void GravarLibs(const TLibsReinf& libs);
    // The component takes the four libraries and the TLS type.
    void AplicarLibs(const TLibsReinf& libs);
    void AplicarAmbiente(int posicao);
    // The layout version and its schema folder.
    void AplicarVersao(int posicaoVersao);

    // The installation's certificate store: the library's setting, else
    // "Certificados/" beside the settings.
    // What the picker offers for this company (the one filter of both
    // screens).
    QList<TCertificadoListado> CertificadosDoSeletor(const QDateTime& agora = QDateTime::currentDateTimeUtc());
    // The certificate of the edits: the store's by serial number, else the
    // file with its password. Throws when none is given or it does not open.
    ssl::Certificate CertificadoCarregado(const QString& caminho, const QString& senha, const QString& numSerie) const;

    TDadosContribuinte getDadosContribuinte();
    // The head office's row (branch 1), or the call's company and branch
    // with Tipo_CNPJ 1 and no tax number.
    TEmp_Quillon getEmpregador();
    QString getCNPJEmp();

    fiscal::events::reinf::TFisReinf& Componente() { return componente_; }
    // The certificate settings from the three edits as they stand.
    void AplicarCertificado(const QString& caminho, const QString& senha, const QString& numSerie);

    // "Gerar e Enviar": the component's settings, the certificate, the
    // identification, then the builder of the chosen kind, each batch handed
    // to the sending step. Failures come back as the message to show.
    TResultadoEnvio Enviar(const TPedidoEnvio& pedido);
    // Asked for a serial number when neither one nor a file is configured.
    std::function<std::optional<QString>()> EscolherCertificado;
    // Asked before a periodic event is sent while the contributor has no
    // accepted R-1000; false sends nothing. Unassigned, the run goes on.
    std::function<bool(const QString& pergunta)> ConfirmarSemR1000;
    // Whether the company has an R-1000 batch the government processed
    // with no event rejected, in that environment (a position of the list).
    bool R1000Aceito(int ambiente);
    // Shown the flags of an R-2099 before it is sent; false sends nothing.
    std::function<bool(const QString& resumo)> ConfirmarFechamento;
    // The sending step of each batch; unassigned, the screen's own: the
    // batch file in getCaminho, the post, the protocol row and the receipts.
    TEnvioLote EnvioLotes;
    // The pause of the screen's own sending step between batches.
    std::function<void(int milissegundos)> Pausa;
    const QStringList& ListaID_Lancamento() const { return listaID_; }
    const QString& RotuloEventos() const { return rotuloEventos_; }
    // The batch table of the run's last batch; empty before a run.
    const TTabelaLote& TabelaLote() const { return tabelaLote_; }
    // Every batch the run handed to the sending step, in order.
    const std::vector<TLoteDoEnvio>& LotesDoEnvio() const { return lotesDoEnvio_; }
    // The report of the run's last consult (or of its last batch's
    // answer), for the page "Dados"; empty before a run.
    const QStringList& RelatorioDoEnvio() const { return relatorio_; }

private:
    QStringList relatorio_;
    TTabelaLote tabelaLote_;
    std::vector<TLoteDoEnvio> lotesDoEnvio_;
    QStringList listaID_;
    QString rotuloEventos_;
    db::Row r1000_;
    TConfigReinf configRow_;
    QStringList fiscalIni_;
    fiscal::events::reinf::TFisReinf componente_;
};

}  // namespace fiscal::events::telas
