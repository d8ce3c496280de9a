/*
 * Registers a company's parties in a Firebird database so that imports running side by side
 * neither enter one twice nor take the same id. registra() searches, locks the company's row
 * through reserva(), searches again, and only then takes an id from proximoId() and calls the
 * stored procedure. The queries run on the caller's transaction when one is given, otherwise on
 * the connection. The free functions at the top repeat work that failed because of other
 * transactions, up to a time limit.
 */
#include "postings/parties.h"

#include <QElapsedTimer>
#include <QThread>

#include <ibase.h>

#include <limits>

namespace fiscal::postings {

// The work may run several times, so it must bear being repeated from its start. The limit is
// checked only after a failure: there is at least one attempt, and one under way is not cut short.
void esperandoOutros(const std::function<void()>& escrita)
{
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        try {
            escrita();
            return;
        } catch (const db::Error& e) {
            if (!e.isTransient() || relogio.elapsed() > CadastroPartes::kEsperaMaximaMs) throw;
            QThread::msleep(20);
        }
    }
}

// A result of 0 from procura means not found. When two imports both find nothing and the other
// registers first, the duplicate key raised here leads to a new search, which can then return the
// other's id.
int encontraOuRegistra(const std::function<int()>& procura, const std::function<int()>& registra)
{
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        if (const int id = procura()) return id;
        try {
            return registra();
        } catch (const db::Error& e) {
            const bool chave = e.engineCode() == isc_no_dup || e.engineCode() == isc_unique_key_violation;
            if ((!chave && !e.isTransient()) || relogio.elapsed() > CadastroPartes::kEsperaMaximaMs) throw;
            QThread::msleep(20);
        }
    }
}

// The insert is left empty here because its text depends on the procedure's inputs, which
// registra() asks for on first use.
struct CadastroPartes::Consultas {
    Consultas(db::Connection& banco, db::Transaction* t)
        : travar(criar(banco, t, QStringLiteral("select ID_EMPRESA from EMPRESA where ID_EMPRESA = :E with lock"))),
          proximo(criar(banco, t, QStringLiteral("select gen_id(GEN_REPRESENTANTE_IMPORTACAO, 1) from RDB$DATABASE"))),
          ocupado(criar(banco, t, QStringLiteral("select 1 from REPRESENTANTE where ID_EMPRESA = :E and ID_REPRESENTANTE = :I"))),
          maior(criar(banco, t, QStringLiteral("select max(ID_REPRESENTANTE) from REPRESENTANTE where ID_EMPRESA = :E"))),
          avancar(criar(banco, t,
                        QStringLiteral("select gen_id(GEN_REPRESENTANTE_IMPORTACAO, cast(:P as bigint)) from RDB$DATABASE")))
    {
    }
    static std::unique_ptr<db::Query> criar(db::Connection& banco, db::Transaction* t, const QString& sql)
    {
        return t ? std::make_unique<db::Query>(*t, sql) : std::make_unique<db::Query>(banco, sql);
    }
    std::unique_ptr<db::Query> travar, proximo, ocupado, maior, avancar;
    std::unique_ptr<db::Query> inserir;
};

CadastroPartes::CadastroPartes(db::Connection& banco, int empresa, db::Transaction* transacao)
    : banco_(banco), transacao_(transacao), empresa_(empresa), q_(std::make_unique<Consultas>(banco, transacao))
{
    sequencia_ = banco.generatorExists(QStringLiteral("GEN_REPRESENTANTE_IMPORTACAO"));
}

CadastroPartes::~CadastroPartes() = default;

// True only when this call took the lock, which tells registra() that its first search may be out
// of date. The lock lasts until the transaction ends, so the connection's transaction count is
// kept to tell whether it is still the same one.
bool CadastroPartes::reserva()
{
    db::Transaction& t = transacao_ ? *transacao_ : banco_.transaction();
    // Held since an earlier party of this transaction.
    if (t.isActive() && transacaoDaReserva_ == banco_.counters().transactions) return false;
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        try {
            q_->travar->clearParams();
            q_->travar->bind(QStringLiteral("E"), empresa_);
            q_->travar->first();
            q_->travar->close();
            break;
        } catch (const db::Error& e) {
            q_->travar->close();
            if (!e.isTransient() || relogio.elapsed() > kEsperaMaximaMs) throw;
            QThread::msleep(20);
        }
    }
    // Noted only once the lock is held; a throw above leaves the old mark.
    transacaoDaReserva_ = banco_.counters().transactions;
    return true;
}

int CadastroPartes::proximoId()
{
    // No row and a null both count as 0: a company without parties starts at 1, and an id with no
    // row is free.
    const auto umValor = [](db::Query& q) {
        const db::Row r = q.first();
        q.close();
        return r.isEmpty() || r.at(0).isNull() ? std::int64_t(0) : r.at(0).toInt64();
    };
    if (!sequencia_) {
        q_->maior->clearParams();
        q_->maior->bind(QStringLiteral("E"), empresa_);
        // Highest plus one is unique only while the company's row is locked, so reserva() must
        // come first.
        return static_cast<int>(umValor(*q_->maior) + 1);
    }
    for (;;) {
        const std::int64_t id = umValor(*q_->proximo);
        if (id > std::numeric_limits<std::int32_t>::max())
            throw db::Error(QStringLiteral("A sequência de representantes passou do maior código possível"));
        if (id <= 0) continue;
        q_->ocupado->clearParams();
        q_->ocupado->bind(QStringLiteral("E"), empresa_).bind(QStringLiteral("I"), static_cast<int>(id));
        if (umValor(*q_->ocupado) == 0) return static_cast<int>(id);
        // A party typed in holds the id: the sequence goes past the
        // company's highest.
        q_->maior->clearParams();
        q_->maior->bind(QStringLiteral("E"), empresa_);
        const std::int64_t maior = umValor(*q_->maior);
        // If 12 is taken and the highest is 40, the sequence moves on by 28 to 40 and the next
        // draw gives 41.
        if (maior > id) {
            q_->avancar->clearParams();
            q_->avancar->bind(QStringLiteral("P"), static_cast<qint64>(maior - id));
            umValor(*q_->avancar);
        }
    }
}

int CadastroPartes::registra(const std::function<int()>& procura, db::Params campos)
{
    registrou_ = false;
    // Searched first without the lock, so that a party already known does not make other imports
    // wait.
    if (const int id = procura(); id > 0) return id;
    // Another import may have registered it while this one waited.
    if (reserva())
        if (const int id = procura(); id > 0) return id;
    if (!q_->inserir) {
        QStringList marcas;
        for (const QString& e : banco_.procedureInputs(QStringLiteral("SP_INSERT_REPRESENTANTE"))) marcas << u':' + e;
        q_->inserir = Consultas::criar(banco_, transacao_,
                                       QStringLiteral("execute procedure SP_INSERT_REPRESENTANTE(%1)")
                                           .arg(marcas.join(QStringLiteral(", "))));
    }
    db::Query& q = *q_->inserir;
    // The query is kept between parties; values of the previous one must not linger in inputs that
    // campos leaves out.
    q.clearParams();
    q.bind(campos);
    q.bind(QStringLiteral("PID_EMPRESA"), empresa_).bind(QStringLiteral("PID_REPRESENTANTE"), proximoId());
    q.execute();
    // The id returned is the one the procedure reports, read before the query is closed.
    const int id = q.field(QStringLiteral("RID_REPRESENTANTE")).toInt();
    q.close();
    registrou_ = true;
    return id;
}

}  // namespace fiscal::postings
