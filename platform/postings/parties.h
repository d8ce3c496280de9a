#pragma once
// The parties the imports register: one registration for every path. A
// party is looked for by the path's own rule (CNPJ, CPF, CNPJ and its
// number, name); one not found is registered while the company's
// registration of parties is held, so that two imports meeting the same
// new CNPJ at once register it once, the second finding the first's row.
// New ids come from the import's sequence, which no two connections share
// a value of, never from the company's highest id.

#include "db/database.h"

#include <functional>
#include <memory>

namespace fiscal::postings {

// Runs a write that another import running at once may hold back (the
// same party's row being updated by both): a lock conflict waits for that
// import's transaction to end and the write is made again, up to
// CadastroPartes::kEsperaMaximaMs; any other error, or a longer wait,
// throws.
void esperandoOutros(const std::function<void()>& escrita);

// A row of a table shared by the companies (a municipality) found by
// `procura` (its id, 0 for none), or registered by `registra` (the id it
// wrote) when there is none. While another import registers the same
// row, or took the id chosen, the registration fails on the table's key:
// the row is looked for again once that import's transaction ends, up to
// CadastroPartes::kEsperaMaximaMs.
int encontraOuRegistra(const std::function<int()>& procura, const std::function<int()>& registra);

class CadastroPartes {
public:
    // The statements run in the transaction given, or in the connection's
    // default one. The hold on the company lasts until that transaction
    // ends.
    CadastroPartes(db::Connection& banco, int empresa, db::Transaction* transacao = nullptr);
    ~CadastroPartes();
    CadastroPartes(const CadastroPartes&) = delete;
    CadastroPartes& operator=(const CadastroPartes&) = delete;

    // The party found by `procura` (its id, 0 for none); when there is
    // none, the one registered through SP_INSERT_REPRESENTANTE with the
    // inputs given (PID_EMPRESA and PID_REPRESENTANTE are set here). The id
    // of the party.
    int registra(const std::function<int()>& procura, db::Params campos);
    // Whether the last registra registered the party (false: found).
    bool registrou() const { return registrou_; }

    // Holds the company's registration of parties until the transaction
    // ends (waiting for another import that holds it); true when it was
    // taken now.
    bool reserva();

    // The next id for a new party of the company: from the sequence,
    // passing over ids a party typed in took; the company's highest + 1
    // on a database without the sequence.
    int proximoId();

    // How long reserva waits for another import's hold.
    static constexpr int kEsperaMaximaMs = 120000;

private:
    struct Consultas;
    db::Connection& banco_;
    db::Transaction* transacao_;
    int empresa_;
    std::unique_ptr<Consultas> q_;
    long transacaoDaReserva_ = -1;
    bool sequencia_ = false;
    bool registrou_ = false;
};

}  // namespace fiscal::postings
