#pragma once
// The one writer of postings. Every posting of the system, typed in a form
// or brought by an import, is written here: its header, its tax lines and
// its PIS/COFINS rows through the insert procedures of its table, and the
// assessment state of the months it falls in, which goes back to "not
// assessed" as a posting changes the month's figures.
//
// A document an import brings is posted once whatever reads it: the
// database holds a unique key of imported postings per branch (the access
// key, else party, series, number and day), so that two imports of one
// file running at once cannot both post it. The writer turns that key's
// refusal into "already posted" for its caller, and waits for a second
// import that is writing the same document at that moment, to learn
// whether it kept it; no engine text reaches the user for it.
//
// Headless, Qt Core only: the forms and every importer link it.

#include "db/database.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <utility>

namespace fiscal::postings {

// The posting tables.
enum class Tabela { Entrada, Saida, Servico, ServicoEntrada };

// The procedure that writes a posting's header into the table, and the one
// that writes one of its tax lines.
QString procedimentoCabecalho(Tabela tabela);
QString procedimentoLinha(Tabela tabela);
// The table of the header ("LANCAMENTO_ENTRADA" ...).
QString tabelaCabecalho(Tabela tabela);

// Where the postings go and who writes them: the working context's company,
// branch and user.
struct Destino {
    int empresa = 0;
    int filial = 0;
    int usuario = 0;
};

// True when the error is the unique key of imported postings refusing a
// document another posting of the branch already holds.
bool documentoJaLancado(const db::Error& erro);

// What writing a header came to.
struct Gravacao {
    bool lancado = false;  // false: the document was posted before (nothing written)
    int id = 0;            // the new posting's id (RID_LANCAMENTO) when posted
    explicit operator bool() const { return lancado; }
};

// The assessment state of a month and of the later months of its year
// goes back to "0" (not assessed), as after any posting; "2" sets only the
// month. Only the rows holding another state are written, so that users
// posting into one month at once touch those rows once. Runs in the
// transaction given (the connection's default one when none).
void SituacaoApuracao(db::Connection& banco, int empresa, int filial, const QDate& mes, const QString& estado,
                      db::Transaction* transacao = nullptr);

// A call of one of the insert procedures, prepared once in the writer's
// transaction: inputs by name (the leading "P" may be left out) or by
// position in its input list; inputs left unbound go null.
class Chamada {
public:
    Chamada(db::Connection& banco, db::Transaction* transacao, const QString& procedimento);
    const QString& procedimento() const { return procedimento_; }
    const QStringList& entradas() const { return entradas_; }
    // The position of an input, -1 when the procedure has none of that name.
    int posicao(const QString& nome) const;
    Chamada& limpa();
    Chamada& bind(const QString& nome, const db::Value& valor);
    Chamada& bind(const db::Params& valores);
    Chamada& bindAt(int posicao, const db::Value& valor);
    // Runs the call; its outputs.
    db::Row executa();
    // Runs the call as bound in a transaction of its own that waits for
    // the other transactions holding the same key, and undoes it: true
    // when the key stands committed by another (the document is posted),
    // false when the call would go through now.
    bool chaveConfirmada(int esperaSegundos);

private:
    db::Connection& banco_;
    QString procedimento_;
    QString sql_;
    QStringList entradas_;
    std::unique_ptr<db::Query> q_;
    // What is bound, for the probe.
    db::Params nomes_;
    std::vector<std::pair<int, db::Value>> posicoes_;
};

class EscritorLancamentos {
public:
    // Writes in the connection's default transaction while it is active
    // (each statement on its own otherwise).
    EscritorLancamentos(db::Connection& banco, Destino destino);
    // Writes in that transaction (a run's own).
    EscritorLancamentos(db::Transaction& transacao, Destino destino);
    ~EscritorLancamentos();
    EscritorLancamentos(const EscritorLancamentos&) = delete;
    EscritorLancamentos& operator=(const EscritorLancamentos&) = delete;

    const Destino& destino() const { return destino_; }
    db::Connection& banco() const { return banco_; }

    // The header of a posting, inputs by the procedure's names; the
    // company, branch and user are the destination's unless given. A
    // document an imported posting of the branch holds already is not
    // written again: the answer says so. Its month is kept for
    // ResetaMeses.
    Gravacao cabecalho(Tabela tabela, const db::Params& campos);
    // The prepared header call, for a run that binds by position; run it
    // through cabecalho(Chamada&) so that the month is kept and the
    // document's key is answered. The month comes from the date input
    // given.
    Chamada& chamadaCabecalho(Tabela tabela);
    Gravacao cabecalho(Tabela tabela, Chamada& chamada, const QDate& dia);
    // One tax line of a posting.
    void linha(Tabela tabela, const db::Params& campos);
    Chamada& chamadaLinha(Tabela tabela);
    // One PIS/COFINS row of a service posting (ITEM_SERVICO or
    // ITEM_SERVICO_ENT), by column names.
    void linhaPisCofins(Tabela tabela, const db::Params& colunas);

    // A month the caller wrote into by other means (a posting's lines
    // added or changed in place), for ResetaMeses.
    void marcaMes(const QDate& dia, int filial = 0);
    // Resets the assessment state of every month written since the last
    // call (each month and the rest of its year), in the writer's
    // transaction, and forgets them.
    void ResetaMeses();

    // Documents posted and found posted before, since the writer began.
    int lancados() const { return lancados_; }
    int jaLancados() const { return jaLancados_; }

    // How long a header waits for another import that is writing the same
    // document at that moment, before it gives up with the engine's error.
    static constexpr int kEsperaMaximaMs = 120000;

private:
    Gravacao executaCabecalho(Chamada& chamada, Tabela tabela, const QDate& dia);
    Chamada& chamada(const QString& procedimento);

    db::Connection& banco_;
    db::Transaction* transacao_ = nullptr;
    Destino destino_;
    std::map<QString, std::unique_ptr<Chamada>> chamadas_;
    std::map<QString, std::unique_ptr<db::Query>> pisCofins_;
    std::map<int, QSet<qint64>> meses_;  // branch -> first days (Julian)
    int lancados_ = 0;
    int jaLancados_ = 0;
};

}  // namespace fiscal::postings
