#pragma once
// The counterpart of an imported note: its municipality resolved through the
// IBGE table, then the party found by its CPF or CNPJ in the target
// database, or registered there. The counterpart is the provider for
// services taken and the taker for services provided and NFCom exits.
//
// Every statement runs in the transaction the import run hands in; nothing
// here commits, so that the note's unit (party, header, lines) is kept or
// dropped as a whole by the run.

#include "app/trindle_types.h"
#include "db/database.h"
#include "log_erros.h"
#include "nfse/nfse_model.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace fiscal::trindle {

// Every row the import program writes carries this user.
inline constexpr int kUsuarioTrindle = 6;

// Where a counterpart without a known municipality is placed.
inline constexpr int kMunicipioPadrao_ID = 2927408;
inline constexpr const char* kMunicipioPadrao_UF = "BA";
inline constexpr const char* kMunicipioPadrao_Nome = "SALVADOR";

// The party record: the fields and capacities of the note's parties, and
// the id in the target database (0: no party was obtained).
struct TRepresentante : nfse::TDadosParte {
    std::int32_t Representante_ID = 0;
};

// A resolved municipality: its id in MUNICIPIO (0 when unresolved), its
// state and the IBGE name.
struct TMunicipio {
    QString UF;
    std::int32_t Municipio_ID = 0;
    nfse::TextoFixo<30> Municipio;
};

// The 27 states as "RO=11" lines (the abbreviation and its IBGE code), in
// the IBGE order.
QStringList getEstados();
// The IBGE code of a state abbreviation; 0 for an unknown one.
int codigoIbgeUf(const QString& uf);

// The note's counterpart for the kind; none for a kind without one.
const nfse::TDadosParte* contraparte(const nfse::TNFSe& nota, TTipoImportacao tipo);

// The municipalities of the target database, looked up through the IBGE
// table (which must exist) and kept for the run. Entries made since the
// last confirmar() are dropped by descartar(), for a note that rolls back.
class Municipios {
public:
    Municipios(db::Transaction& transacao, QDate hoje);

    struct Resultado {
        TMunicipio municipio;
        // The IBGE code was already the id of another municipality: the new
        // row took this id instead.
        std::int32_t idSubstituto = 0;
    };

    // The municipality of IBGE code `codigo` in state `uf` (the name is the
    // note's, to find a row not yet linked): the linked MUNICIPIO row; or a
    // row of that name and state, which gets the code; or a new row. An
    // unknown state or code gives Municipio_ID 0.
    Resultado getMunicipio(int codigo, const QString& nome, const QString& uf);
    // The id of the municipality of that name in that state (a row without
    // a state counts for any), 0 when there is none.
    int getMunicipioBaseTarvel(const QString& nome, const QString& uf);
    // Inserts the municipality with the IBGE code as its id, as the fiscal
    // and Brovik databases match municipalities by id; when another city
    // holds that id, the highest id + 1. Returns the id used.
    int SetMunicipio(int usuario, int id, const QString& nome, const QString& uf, int codigoIbge);

    void confirmar();
    void descartar();

private:
    db::Transaction& transacao_;
    QDate hoje_;
    db::Query ibge_;
    db::Query porNome_;
    db::Query vincular_;
    db::Query idOcupado_;
    db::Query maiorId_;
    db::Query inserir_;
    QHash<qint64, Resultado> cache_;
    std::vector<qint64> pendentes_;
};

// The target database's side of the parties: the fiscal database here, the
// Brovik database later.
class DestinoRepresentantes {
public:
    virtual ~DestinoRepresentantes() = default;
    // The id of the party with this CPF (11 characters) or CNPJ (14)
    // already registered for the company; 0 when there is none.
    virtual int getRepresentante(const QString& cpfCnpj) = 0;
    // The next party id of the company.
    virtual int getRepresentante_ID() = 0;
    // Inserts the party; a failure throws db::Error.
    virtual void inserir(const TRepresentante& r, const TMunicipio& m, bool pessoaJuridica) = 0;
    // Before a party is registered: holds the company's registration of
    // parties until the transaction ends, so that another import running
    // at once cannot register the same party meanwhile, and answers the id
    // of the party with this number when one registered it in the meantime
    // (0: none). A target without such a hold answers 0.
    virtual int reservar(const QString& cpfCnpj) { return 0; }
    // The target's log blocks.
    virtual BlocoLog blocoFaltandoDigitos(const nfse::TNFSe& nota, const TRepresentante& r) const = 0;
    virtual BlocoLog blocoErroCadastro(const QString& erro, const nfse::TNFSe& nota, const TRepresentante& r) const = 0;
    // The note's unit was kept or rolled back: what the target remembers of
    // the parties since the last call stays or goes with it.
    virtual void confirmar() {}
    virtual void descartar() {}
};

// The fiscal database: REPRESENTANTE with the fiscal columns.
class RepresentantesFiscal : public DestinoRepresentantes {
public:
    RepresentantesFiscal(db::Transaction& transacao, int empresa, QDate hoje);

    int getRepresentante(const QString& cpfCnpj) override;
    int getRepresentante_ID() override;
    void inserir(const TRepresentante& r, const TMunicipio& m, bool pessoaJuridica) override;
    int reservar(const QString& cpfCnpj) override;
    BlocoLog blocoFaltandoDigitos(const nfse::TNFSe& nota, const TRepresentante& r) const override;
    BlocoLog blocoErroCadastro(const QString& erro, const nfse::TNFSe& nota, const TRepresentante& r) const override;
    void confirmar() override;
    void descartar() override;

    // Ids the run takes from the import's sequence at a time and hands out
    // from memory (those left when the run ends are not used).
    static constexpr int kIdsPorVez = 32;

private:
    bool travaMantida() const;
    void lembrar(const QString& cpfCnpj, int id);

    db::Transaction& transacao_;
    int empresa_;
    QDate hoje_;
    int maiorVisto_ = 0;  // the highest party id of the company read so far
    bool sequencia_ = false;  // the database has the import's party sequence
    // The sequence's ids taken and not handed out yet: proximo_ to ultimo_.
    std::int64_t proximo_ = 1;
    std::int64_t ultimo_ = 0;
    // The parties found or registered in the run, by CPF or CNPJ; those of
    // the note being written go with it when it rolls back.
    QHash<QString, int> conhecidos_;
    QStringList pendentes_;
    // The company's hold is the transaction's: kept from note to note while
    // the transaction lasts (its count of transactions started unchanged),
    // lost with the note that took it when that note rolls back.
    bool travada_ = false;
    bool travadaNaNota_ = false;
    long transacaoDaTrava_ = -1;
    db::Query porCpf_;
    db::Query porCnpj_;
    db::Query maiorId_;
    db::Query inserir_;
    db::Query proximoId_;
    db::Query avancar_;
    db::Query idOcupado_;
    db::Query maiorDaEmpresa_;
    db::Query travar_;
};

// What CadastraRepresentante did, for the run and its error log.
enum class SituacaoRepresentante {
    Encontrado,     // already registered
    Cadastrado,     // registered now
    FaltandoDigitos,  // CPF/CNPJ of another length: logged, not registered
    DigitosInvalidos,  // CPF/CNPJ whose check digits do not agree: logged, not registered
    ErroCadastro,   // the insert failed: logged, not registered
};

// The parties of a run.
class CadastroRepresentantes {
public:
    // log: the program's error log, where the blocks go; erros: the
    // engine's error list, which takes the log's lines after each block.
    CadastroRepresentantes(DestinoRepresentantes& destino, Municipios& municipios, const ArquivoLog& log,
                           QStringList& erros);

    // Resolves the counterpart of the note for the kind and, when needed,
    // registers it; its id is left in rcRepresentante.Representante_ID (0
    // when no party was obtained: the note is then not posted).
    SituacaoRepresentante CadastraRepresentante(const nfse::TNFSe& nota, TTipoImportacao tipo);

    // The party record filled from the note's counterpart, with a new id
    // (an empty CPF_CNPJ for a kind without a counterpart).
    TRepresentante ParseRepresentanteNFSe(const nfse::TNFSe& nota, TTipoImportacao tipo);

    // The party of the note being imported. A party found keeps the other
    // fields of an earlier note; only its id changes.
    TRepresentante rcRepresentante;
    // A new party is registered only when its CPF or CNPJ has check digits
    // that agree: one mistyped or forged would stand for no one.
    bool verificarDigitos = true;

private:
    Municipios::Resultado getMunicipio(const nfse::TNFSe& nota, TTipoImportacao tipo);
    void logarMunicipio(const nfse::TNFSe& nota, const nfse::TDadosParte& parte, const QString& subtitulo,
                        const QString& aviso);

    DestinoRepresentantes& destino_;
    Municipios& municipios_;
    const ArquivoLog& log_;
    QStringList& erros_;
};

}  // namespace fiscal::trindle
