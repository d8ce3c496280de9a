/*
 * Writes posting headers, tax lines and PIS/COFINS rows through prepared statements, then puts the
 * assessment state of the months touched back to "0". A header goes to executaCabecalho, which
 * runs the prepared Chamada and, when the key of imported postings stops it, tries the same values
 * in a second transaction to learn whether the document is really held. Each dated header written
 * marks its month in meses_, and the months wait there until ResetaMeses is called, so that call
 * belongs after the postings. Prepared calls are reused and keep their bound values, hence the
 * limpa before each new set.
 */
#include "postings/posting_writer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>

#include <ibase.h>

namespace fiscal::postings {

namespace {

struct Nomes {
    const char* tabela;
    const char* cabecalho;
    const char* linha;
    const char* pisCofins;
    const char* data;  // the input that dates the posting
};

const Nomes& nomes(Tabela t)
{
    // Indexed by the enum's value, so the rows must stay in the order of Tabela: Entrada 0, Saida
    // 1, Servico 2, ServicoEntrada 3. The last row's procedures end in _EN but its tables in _ENT,
    // so neither name can be derived from the other.
    static const Nomes n[] = {
        {"LANCAMENTO_ENTRADA", "SP_INSERT_LANCAMENTO_ENTRADA", "SP_INSERT_ITEM_ENTRADA", "ITEM_ENTRADA", "PLA_ENTRADA"},
        {"LANCAMENTO_SAIDA", "SP_INSERT_LANCAMENTO_SAIDA", "SP_INSERT_ITEM_SAIDA", "ITEM_SAIDA", "PLA_SAIDA"},
        {"LANCAMENTO_SERVICO", "SP_INSERT_LANCAMENTO_SERVICO", "SP_INSERT_ITEM_SERVICO", "ITEM_SERVICO", "PLA_SAIDA"},
        {"LANCAMENTO_SERVICO_ENT", "SP_INSERT_LANCAMENTO_SERVICO_EN", "SP_INSERT_ITEM_SERVICO_EN", "ITEM_SERVICO_ENT",
         "PLA_SAIDA"},
    };
    return n[static_cast<int>(t)];
}

// Matches a caller's name to an input in upper case, first as given and then with a "P" in front:
// "id_empresa" finds PID_EMPRESA. An empty string means there is no such input.
QString entradaDe(const QStringList& entradas, const QString& nome)
{
    const QString upper = nome.toUpper();
    if (entradas.contains(upper)) return upper;
    const QString comP = QLatin1Char('P') + upper;
    if (entradas.contains(comP)) return comP;
    return {};
}

// Another import holding the same document in a transaction not ended yet:
// the refusal of the key (or the wait on it) says nothing final until that
// transaction ends.
bool aguardaOutro(const db::Error& erro)
{
    return erro.isTransient() && erro.message().contains(QLatin1String("_IMPORTADA"));
}

}  // namespace

QString procedimentoCabecalho(Tabela t) { return QString::fromLatin1(nomes(t).cabecalho); }
QString procedimentoLinha(Tabela t) { return QString::fromLatin1(nomes(t).linha); }
QString tabelaCabecalho(Tabela t) { return QString::fromLatin1(nomes(t).tabela); }

bool documentoJaLancado(const db::Error& erro)
{
    // The unique keys of imported postings carry IMPORTADA in their names.
    return (erro.engineCode() == isc_no_dup || erro.engineCode() == isc_unique_key_violation) &&
           erro.message().contains(QLatin1String("_IMPORTADA"));
}

// Compares the months wanted with the rows stored and writes those that differ or have no row yet.
// March with "0" covers March to December, ten months; with "2" it covers March alone. Later
// months get "0" whatever other state is given for the first.
void SituacaoApuracao(db::Connection& banco, int empresa, int filial, const QDate& mes, const QString& estado,
                      db::Transaction* transacao)
{
    const auto query = [&](const QString& sql) {
        return transacao ? std::make_unique<db::Query>(*transacao, sql) : std::make_unique<db::Query>(banco, sql);
    };
    // True only when this call opened the transaction itself; one the caller opened is neither
    // committed nor rolled back here.
    const bool propria = !transacao && banco.startTransactionIfNone();
    std::vector<std::pair<QDate, QString>> desejado{{mes, estado}};
    if (estado != QLatin1String("2"))
        for (int m = mes.month() + 1; m <= 12; ++m) desejado.emplace_back(QDate(mes.year(), m, 1), QStringLiteral("0"));
    // Two runs resetting one month at once: the second waits for the first
    // and, once it ended, finds the rows already as it wants them.
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        try {
            QHash<QDate, QString> gravado;
            auto lidos = query(QStringLiteral("select ST_EXERCICIO, ST_APURADO from SITUACAO_APURACAO where ID_EMPRESA = :E"
                                              " and ID_FILIAL = :F and ST_EXERCICIO between :A and :B"));
            lidos->bind({{"E", empresa}, {"F", filial}, {"A", desejado.front().first}, {"B", desejado.back().first}});
            for (const db::Row& r : lidos->all()) gravado.insert(r.at(0).toDate(), r.at(1).toString().left(1));
            lidos.reset();
            for (const auto& [m, s] : desejado) {
                const auto it = gravado.constFind(m);
                if (it != gravado.cend() && *it == s) continue;
                auto sp = query(QStringLiteral("execute procedure SP_SITUACAO_APURACAO(:PID_EMPRESA, :PID_FILIAL, "
                                               ":PEXERCICIO, :PST_APURADO, :POPERACAO)"));
                sp->bind({{"PID_EMPRESA", empresa},
                          {"PID_FILIAL", filial},
                          {"PEXERCICIO", m},
                          {"PST_APURADO", s},
                          {"POPERACAO", "U"}});
                sp->execute();
            }
            // A month no longer assessed cannot keep assessed sub-periods.
            if (estado != QLatin1String("2")) {
                auto sub = query(QStringLiteral("update SITUACAO_IMPOSTO set ST_APURADO = '0' where ID_EMPRESA = :E"
                                                " and ID_FILIAL = :F and ST_EXERCICIO between :A and :B"
                                                " and ST_APURADO <> '0'"));
                sub->bind({{"E", empresa},
                           {"F", filial},
                           {"A", QDate(mes.year(), mes.month(), 1)},
                           {"B", QDate(mes.year(), 12, 1)}});
                sub->execute();
            }
            break;
        } catch (const db::Error& e) {
            // A transient error is tried again after 50 ms, with the rows read afresh, until 120 s
            // have gone by; any other error leaves at once.
            if (!e.isTransient() || relogio.elapsed() > EscritorLancamentos::kEsperaMaximaMs) {
                if (propria) banco.rollbackIfActive();
                throw;
            }
            QThread::msleep(50);
        }
    }
    if (propria) banco.commitIfActive();
}

// ---- Chamada ---------------------------------------------------------------

Chamada::Chamada(db::Connection& banco, db::Transaction* transacao, const QString& procedimento)
    : banco_(banco), procedimento_(procedimento), entradas_(banco.procedureInputs(procedimento))
{
    // The parameter list comes from the inputs this database reports for the procedure, so the
    // call fits it even where an input is lacking: PA and PB give "(:PA, :PB)".
    QStringList marcas;
    for (const QString& e : entradas_) marcas << QLatin1Char(':') + e;
    sql_ = QStringLiteral("execute procedure %1(%2)").arg(procedimento, marcas.join(QStringLiteral(", ")));
    q_ = transacao ? std::make_unique<db::Query>(*transacao, sql_) : std::make_unique<db::Query>(banco, sql_);
}

// Replays the values recorded by bind and bindAt in a second transaction of the same connection. A
// refusal by the key answers true and a success answers false; both end in a rollback, so the
// probe leaves no row and the caller must still make the real call. Any other error is thrown
// after the rollback.
bool Chamada::chaveConfirmada(int esperaSegundos)
{
    db::TransactionOptions opcoes;
    opcoes.lockTimeoutSeconds = esperaSegundos;
    db::Transaction sonda(banco_, opcoes);
    sonda.start();
    try {
        db::Query q(sonda, sql_);
        q.bind(nomes_);
        for (const auto& [i, v] : posicoes_) q.bindAt(i, v);
        q.execute();
        q.close();
    } catch (const db::Error& e) {
        sonda.rollbackIfActive();
        if (documentoJaLancado(e)) return true;
        throw;
    }
    sonda.rollback();
    return false;
}

int Chamada::posicao(const QString& nome) const
{
    const QString e = entradaDe(entradas_, nome);
    return e.isEmpty() ? -1 : static_cast<int>(q_->paramNames().indexOf(e));
}

// Clears the query and the record of bound values together; otherwise the probe would replay
// values of an earlier document.
Chamada& Chamada::limpa()
{
    q_->clearParams();
    nomes_.clear();
    posicoes_.clear();
    return *this;
}

Chamada& Chamada::bind(const QString& nome, const db::Value& valor)
{
    const QString e = entradaDe(entradas_, nome);
    // An input this database's procedure lacks is not given.
    if (!e.isEmpty()) {
        q_->bind(e, valor);
        nomes_.emplace_back(e, valor);
    }
    return *this;
}

Chamada& Chamada::bind(const db::Params& valores)
{
    for (const auto& [n, v] : valores) bind(n, v);
    return *this;
}

Chamada& Chamada::bindAt(int posicao, const db::Value& valor)
{
    // A negative position, which posicao gives for an unknown input, is passed over, so callers
    // may bind without testing it.
    if (posicao >= 0) {
        q_->bindAt(posicao, valor);
        posicoes_.emplace_back(posicao, valor);
    }
    return *this;
}

db::Row Chamada::executa()
{
    q_->execute();
    db::Row r = q_->row();
    q_->close();
    return r;
}

// ---- EscritorLancamentos ---------------------------------------------------

EscritorLancamentos::EscritorLancamentos(db::Connection& banco, Destino destino) : banco_(banco), destino_(destino) {}

EscritorLancamentos::EscritorLancamentos(db::Transaction& transacao, Destino destino)
    : banco_(transacao.connection()), transacao_(&transacao), destino_(destino)
{
}

EscritorLancamentos::~EscritorLancamentos() = default;

Chamada& EscritorLancamentos::chamada(const QString& procedimento)
{
    auto it = chamadas_.find(procedimento);
    if (it == chamadas_.end())
        it = chamadas_.emplace(procedimento, std::make_unique<Chamada>(banco_, transacao_, procedimento)).first;
    return *it->second;
}

Chamada& EscritorLancamentos::chamadaCabecalho(Tabela tabela) { return chamada(procedimentoCabecalho(tabela)); }

Chamada& EscritorLancamentos::chamadaLinha(Tabela tabela) { return chamada(procedimentoLinha(tabela)); }

Gravacao EscritorLancamentos::cabecalho(Tabela tabela, const db::Params& campos)
{
    Chamada& c = chamadaCabecalho(tabela);
    c.limpa();
    // Bound before campos, so that a company, branch or user among the caller's values is bound
    // later and takes its place.
    c.bind({{"PID_EMPRESA", destino_.empresa}, {"PID_FILIAL", destino_.filial}, {"PID_USUARIO", destino_.usuario}});
    c.bind(campos);
    QDate dia;
    const QString data = QString::fromLatin1(nomes(tabela).data);
    // The date is recognised under either spelling, PLA_ENTRADA or LA_ENTRADA for Entrada. Without
    // one, dia stays invalid and the posting marks no month.
    for (const auto& [n, v] : campos)
        if (entradaDe({data}, n) == data) dia = v.toDate();
    return executaCabecalho(c, tabela, dia);
}

// Binds nothing: the caller has already cleared and bound the call, destination included, and
// gives the date because a Chamada does not hand back its values.
Gravacao EscritorLancamentos::cabecalho(Tabela tabela, Chamada& c, const QDate& dia)
{
    return executaCabecalho(c, tabela, dia);
}

// Ends in one of three ways: the header written, with its id; the document found posted, with
// lancado false and id 0; or an error thrown, when the key is not involved or the wait is over.
Gravacao EscritorLancamentos::executaCabecalho(Chamada& c, Tabela, const QDate& dia)
{
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        try {
            const db::Row r = c.executa();
            ++lancados_;
            if (dia.isValid()) marcaMes(dia);
            return {true, r.value(QStringLiteral("RID_LANCAMENTO")).toInt()};
        } catch (const db::Error& e) {
            // The engine undid the statement alone. The key is refused as
            // soon as another transaction holds it, ended or not: the same
            // call made where it may wait tells whether that transaction
            // kept the document, and when it did not, the call is made again.
            const bool chave = documentoJaLancado(e);
            if (!chave && !aguardaOutro(e)) throw;
            if (relogio.elapsed() > kEsperaMaximaMs) throw;
            // A probe that goes through means the document is free again, so the loop makes the
            // real call once more. The wait is given in seconds, 120000 / 1000 = 120.
            if (c.chaveConfirmada(kEsperaMaximaMs / 1000)) {
                ++jaLancados_;
                return {};
            }
        }
    }
}

void EscritorLancamentos::linha(Tabela tabela, const db::Params& campos)
{
    Chamada& c = chamadaLinha(tabela);
    c.limpa();
    c.bind({{"PID_EMPRESA", destino_.empresa}, {"PID_FILIAL", destino_.filial}});
    c.bind(campos);
    c.executa();
}

// The insert is cached under its own text, so rows with the same columns in the same order share
// one prepared query; another set or order prepares a new one.
void EscritorLancamentos::linhaPisCofins(Tabela tabela, const db::Params& colunas)
{
    QStringList nomesColunas, marcas;
    for (const auto& [n, v] : colunas) {
        nomesColunas << n.toUpper();
        marcas << QLatin1Char(':') + n.toUpper();
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(QString::fromLatin1(nomes(tabela).pisCofins), nomesColunas.join(QStringLiteral(", ")),
                                 marcas.join(QStringLiteral(", ")));
    auto it = pisCofins_.find(sql);
    if (it == pisCofins_.end())
        it = pisCofins_
                 .emplace(sql, transacao_ ? std::make_unique<db::Query>(*transacao_, sql)
                                          : std::make_unique<db::Query>(banco_, sql))
                 .first;
    db::Query& q = *it->second;
    q.clearParams();
    q.bind(colunas);
    q.execute();
}

// The month is kept as the Julian day of its first day, so 5 and 20 March make one entry. A filial
// of 0 stands for the destination's branch.
void EscritorLancamentos::marcaMes(const QDate& dia, int filial)
{
    if (!dia.isValid()) return;
    meses_[filial > 0 ? filial : destino_.filial].insert(QDate(dia.year(), dia.month(), 1).toJulianDay());
}

// Makes one reset per branch and year. With March 2024, July 2024 and February 2025 marked, it
// resets from March 2024 and from February 2025, each through December.
void EscritorLancamentos::ResetaMeses()
{
    for (const auto& [filial, dias] : meses_) {
        // The earliest month of each year resets that month and the rest of
        // its year; a later month of the same year is already covered.
        QHash<int, QDate> porAno;
        for (qint64 jd : dias) {
            const QDate m = QDate::fromJulianDay(jd);
            auto it = porAno.find(m.year());
            if (it == porAno.end() || m < *it) porAno.insert(m.year(), m);
        }
        for (const QDate& m : porAno) SituacaoApuracao(banco_, destino_.empresa, filial, m, QStringLiteral("0"), transacao_);
    }
    // Reached only when all the resets went through; if one throws, the months stay marked and a
    // later call takes them up again.
    meses_.clear();
}

}  // namespace fiscal::postings
