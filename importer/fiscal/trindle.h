#pragma once
// The import engine TTrindle: the settings of a run, the company's regime,
// the counterpart of each note and the writer of its posting. A run calls
// iniciarExecucao() once, then importarNota() once per parsed note of the
// branch, inside the transaction the run holds; each note is one unit in a
// savepoint of its own, so that a note that fails writes nothing and the
// next one goes on.

#include "app/trindle_types.h"
#include "db/database.h"
#include "log_erros.h"
#include "nfse/nfse_model.h"
#include "nfse/nfse_parser.h"
#include "representantes.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace fiscal::trindle {

// The company and branch of a run.
struct TDadosEmpresa {
    std::uint32_t Empresa_ID = 0;
    std::uint32_t Filial_ID = 0;
    QString CNPJ_Matriz;
    QString CNPJ_Filial;
    TTipoRegime RegimeEmpresa = TTipoRegime::trNehum;
};

// The settings of a run that the postings take: the engine's properties,
// fixed for the writers when the run starts.
struct ContextoMovimentacao {
    TDadosEmpresa Empresa;
    TTipoImportacao TipoNota = TTipoImportacao::tpTomadorServico;
    TTipoRegime RegimeEmpresa = TTipoRegime::trNehum;
    bool OptanteSimplesNacional = false;  // the user's answer, for notes that do not say
    Currency Aliq_IRRF;  // percent
    Currency Aliq_CS;    // percent
    int ServicoPadrao_ID = 0;
    int CentroCusto_ID = 0;  // 0: none chosen, which is 1
    int ConfiguracaoServico_ID = 0;  // the company's first, found at the start
    QDate hoje = QDate::currentDate();
};

// What a posting takes from its kind: a service taken is issued by the
// counterpart and enters the branch; every other kind is issued by the
// branch and leaves it.
struct ValoresTipo {
    QString indEmitente;   // PLA_IND_EMITENTE
    QString tipo;          // PLA_TIPO
    QString codigoFiscal;  // the fiscal-code text of the Brovik movement
};
ValoresTipo valoresTipo(TTipoImportacao tipo);

// An engine error that is not about the note being written (the disk full,
// the connection or the database lost, the engine out of memory): no later
// note can be written either, so the run stops on it.
bool erroDoBanco(const db::Error& erro);
// The error of a note whose key another import posted first (the unique key
// of imported notes).
bool chaveJaImportada(const db::Error& erro);

// The cost centre a posting refers to must be the company's: throws
// db::Error "Centro de Custo não cadastrado: "0001" !!!" otherwise.
void verificarCentroCusto(db::Connection& conexao, int empresa, int custo);

// Where the postings of a kind go: the fiscal services, the NFCom exits or
// the Brovik movements.
class EscritorMovimentacao {
public:
    virtual ~EscritorMovimentacao() = default;
    // The settings of the run about to start.
    virtual void iniciar(const ContextoMovimentacao& contexto) {}
    // True when the note is already posted for the company and branch.
    virtual bool getChave_NFSe(const nfse::TNFSe& nota, int representante) = 0;
    // Writes the note's posting for the party; returns its id, or
    // kJaLancada when another import running at once posted the note
    // first (nothing written). The rules store their outcome back into the
    // note (optant, situation). A failure throws; the caller drops what was
    // written.
    virtual int gravar(nfse::TNFSe& nota, int representante) = 0;
    static constexpr int kJaLancada = -1;
    // The notes about to be written: a writer may look their keys up at
    // once instead of one by one (getChave_NFSe still answers for each).
    virtual void anteciparChaves(const std::vector<nfse::TNFSe>& notas) {}
};

// A failure already written to the error log by the writer: the note is
// rolled back and nothing more is logged for it.
class ErroRegistrado : public db::Error {
public:
    using db::Error::Error;
};

// What became of one note.
struct ResultadoNota {
    enum class Situacao {
        Gravada,           // posted
        JaImportada,       // its key was posted before: nothing written, nothing logged
        SemRepresentante,  // no party obtained: logged by the party step, not posted
        Erro,              // the posting failed: rolled back and logged
    };
    Situacao situacao = Situacao::Gravada;
    int Representante_ID = 0;
    int Movimentacao_ID = 0;
    QString mensagem;  // Portuguese, for the error log and the viewer
};

class TTrindle : public ContextoMovimentacao {
public:
    // The connection of the target database and the transaction the run
    // holds; the folder of "LogErrosNFSe.txt" (the settings folder).
    TTrindle(db::Transaction& transacao, QString pastaLog);
    ~TTrindle();

    // ---- the run's settings (with those of ContextoMovimentacao) ---------
    TTipoSystema Systema = TTipoSystema::tpFiscal;
    bool IncluirAliquotas = false;  // held for the window; no writer reads it
    nfse::TLayoutMunicipios LayoutMunicipios = nfse::TLayoutMunicipios::tpSalvador;
    TTipoXML TipoXML = TTipoXML::tpNFSe;  // tpNFSeMod62: the files are NFCom documents
    QString ArquivoXML;                    // the file the next Serializa_Notas_Servico reads
    nfse::LeitorNFCom* NFseMod62 = nullptr;  // the NFCom document list; not owned

    // ---- the parsed notes -------------------------------------------------
    // Parses ArquivoXML into notes, behind the notes of the files read
    // before in the run; LogErros becomes the parse errors of this file. A
    // file that cannot be read throws with the parser's message.
    void Serializa_Notas_Servico();
    // The reading of one file into notes, as Serializa_Notas_Servico does
    // it, apart from the engine: it touches no database and none of the
    // engine's state, so that a run may read the next file on another
    // thread while the engine posts the current one. Not for NFCom files,
    // which are read into the shared NFCom list (leituraSeparada() false).
    struct LeituraNotas {
        std::vector<nfse::TNFSe> notas;
        QStringList erros;  // the file's parse error lines
    };
    bool leituraSeparada() const { return TipoXML != TTipoXML::tpNFSeMod62; }
    std::function<LeituraNotas()> leituraDe(const QString& arquivo) const;
    // A file read so: its notes behind those read before, LogErros its
    // parse errors, as after Serializa_Notas_Servico.
    void adotarLeitura(LeituraNotas&& leitura);
    // After iniciarExecucao(): the notes read are about to be posted, and
    // the writer may look up their keys together.
    void anteciparChaves();
    int getNotas_Count() const { return static_cast<int>(parser_.Notas.size()); }
    // Makes note Index the current one (its key in Chave_NFSe).
    nfse::TNFSe& getNFSe(int Index);
    nfse::TNFSe* NFSe() { return atual_ >= 0 ? &parser_.Notas.at(static_cast<size_t>(atual_)) : nullptr; }
    int getServico_Count(int Index) { return static_cast<int>(getNFSe(Index).Servicos.size()); }
    // Line Index of the current note.
    nfse::TServicoNFSe& getServico(int Index);
    // Releases the notes of the run.
    void LimpaNotasNFSe();
    QString Chave_NFSe;
    int Movimentacao_ID = 0;  // the posting last written

    // The engine's error list: the lines of the log after the last block.
    QStringList LogErros;
    const ArquivoLog& log() const { return log_; }
    QString DiretorioAplicativo() const;

    // The company's regime from PROPRIEDADE_EMPRESA (trNehum when none).
    TTipoRegime getRegimeEmpresa();

    // The start of a run: checks the cost centre and the service
    // configuration that service postings of the fiscal database need (an
    // NFCom exit of the fiscal database: the cost centre and the branch's
    // ICMS) and prepares the statements. Throws
    // db::Error with the message the window shows ("Centro de Custo não
    // cadastrado: "0001" !!!", "Sem configuração para serviço! Inclua uma
    // configuração no sistema.", or a kind this engine does not write).
    void iniciarExecucao();

    // One note of the branch: its counterpart, then its posting, as one
    // unit. Needs iniciarExecucao().
    ResultadoNota importarNota(nfse::TNFSe& nota);
    // The same for parsed note Index, which becomes the current note.
    ResultadoNota importarNota(int Index) { return importarNota(getNFSe(Index)); }

    // The two steps of a note, for a caller that keeps the unit itself.
    SituacaoRepresentante CadastraRepresentante(const nfse::TNFSe& nota);
    ResultadoNota CadastraMovimentacao(nfse::TNFSe& nota);
    const TRepresentante& rcRepresentante() const;

    // A writer or a party target given before iniciarExecucao() takes the
    // place of the engine's own (the fiscal or the Brovik ones, by Systema).
    void setEscritor(std::unique_ptr<EscritorMovimentacao> escritor);
    void setDestinoRepresentantes(std::unique_ptr<DestinoRepresentantes> destino);
    const ContextoMovimentacao& contexto() const { return contexto_; }

private:
    void logarLancamento(const nfse::TNFSe& nota, const QString& erro);
    void executar(std::unique_ptr<db::Query>& q, const QString& sql);

    db::Transaction& transacao_;
    QString pasta_;
    nfse::TLayoutXML_Base parser_;
    int atual_ = -1;
    ArquivoLog log_;
    ContextoMovimentacao contexto_;
    std::unique_ptr<Municipios> municipios_;
    // The seams given, kept from run to run; the engine's own (fiscal or
    // Brovik) are made anew for every run, with its settings.
    std::unique_ptr<DestinoRepresentantes> destinoDado_;
    std::unique_ptr<EscritorMovimentacao> escritorDado_;
    std::unique_ptr<DestinoRepresentantes> destinoFiscal_;
    std::unique_ptr<EscritorMovimentacao> escritorFiscal_;
    DestinoRepresentantes* destino_ = nullptr;
    EscritorMovimentacao* escritor_ = nullptr;
    std::unique_ptr<CadastroRepresentantes> representantes_;
    // The note's savepoint statements.
    std::unique_ptr<db::Query> savepoint_;
    std::unique_ptr<db::Query> voltarSavepoint_;
    std::unique_ptr<db::Query> liberarSavepoint_;
};

}  // namespace fiscal::trindle
