/*
 * Runs one integration from the chosen options to a result the caller can show. Iniciar checks the
 * codes, finds the Brovik branch, saves the company link, and then runs the import passes inside a
 * single transaction on the fiscal connection. The passes report problems into a shared summary,
 * and its error count decides between commit and rollback. Exceptions undo the transaction first
 * and are turned into an error result further out. The link must be written before the transaction
 * opens, since it has to outlive a rollback.
 */
#include "central_integracao.h"

#include "db/database.h"
#include "postings/parties.h"

#include <functional>
#include <optional>

namespace fiscal::integration {

// Purchases go first: both options give "R" then "D", and sales alone give "D" as the first pass,
// with no second.
Passes passesDaIntegracao(const OpcoesBrovik& opcoes)
{
    if (opcoes.compra) return Passes{QStringLiteral("R"), opcoes.venda ? QStringLiteral("D") : QString()};
    if (opcoes.venda) return Passes{QStringLiteral("D"), QString()};
    return Passes{};
}

QString mensagemSelecioneEmpresaFilial() { return QStringLiteral("Selecione Empresa e Filial !!!"); }
QString mensagemIntegracaoConcluida() { return QStringLiteral("Integração Concluída !!!"); }
QString mensagemErroImportacao(const QString& erro)
{
    return QStringLiteral("Ocorreu um erro durante a importação! ") + erro;
}

// The count covers the whole list, so an error already in the summary before the body runs also
// causes a rollback. Callers should pass a list without old errors.
ResultadoIntegracao ConfirmaOuDesfaz(db::Connection& conexao, const exchange::ErrorList& resumo,
                                     const std::function<void()>& corpo)
{
    conexao.transaction().start();
    try {
        corpo();
    } catch (...) {
        conexao.rollbackIfActive();
        // Rethrown after the rollback so that the caller can still turn it into a message.
        throw;
    }
    if (resumo.QtdeErros() == 0) {
        conexao.commitIfActive();
        return {Desfecho::Concluida, mensagemIntegracaoConcluida()};
    }
    conexao.rollbackIfActive();
    return {Desfecho::Resumo, QString()};
}

// Must wrap ConfirmaOuDesfaz, not sit inside it: an exception swallowed within the body would look
// like success there. Exceptions of other types pass through.
ResultadoIntegracao ComErroDeImportacao(const std::function<ResultadoIntegracao()>& passos)
{
    try {
        return passos();
    } catch (const db::Error& e) {
        return {Desfecho::Erro, mensagemErroImportacao(e.message())};
    } catch (const std::exception& e) {
        return {Desfecho::Erro, mensagemErroImportacao(QString::fromUtf8(e.what()))};
    }
}

// Returns 0 both when the company has no row and when its link is null.
int empresaBrovikVinculada(db::Connection& fiscal, int empresa)
{
    db::Query q(fiscal, QStringLiteral("select id_empresa_brovik from empresa where id_empresa =:id_empresa"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("id_empresa"), empresa);
    const db::Row row = q.first();
    return row.isEmpty() || row.at(0).isNull() ? 0 : row.at(0).toInt();
}

CentralIntegracaoBrovik::CentralIntegracaoBrovik(db::Connection& fiscal, db::Connection& brovik, DestinoFiscal destino,
                                                 Fabrica fabrica)
    : fiscal_(fiscal), brovik_(brovik), destino_(destino), fabrica_(std::move(fabrica))
{
    if (!fabrica_)
        fabrica_ = [](db::Connection& f, db::Connection& b, DestinoFiscal d) {
            return std::make_unique<TIntegracaoBrovikFiscal>(f, b, d);
        };
}

namespace {

// A lookup's value as a code; a value that is no number names no row.
std::optional<int> codigo(const QString& texto)
{
    // " 12 " gives 12, while "12a" or an empty text gives no code.
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok ? std::optional<int>(valor) : std::nullopt;
}

}  // namespace

// Both codes must match one row; otherwise the result is 0 and 0, the pair that makes a run read
// nothing.
FilialBrovik CentralIntegracaoBrovik::filialDoInicio(const QString& codigoEmpresa, const QString& codigoFilial)
{
    const auto empresa = codigo(codigoEmpresa);
    const auto filial = codigo(codigoFilial);
    if (!empresa || !filial) return {};
    db::Query q(brovik_,
                QStringLiteral("select * from filial where id_empresa =:id_empresa and id_filial =:id_filial"));
    q.setReadOnly(true);
    q.bind(QStringLiteral("id_empresa"), *empresa).bind(QStringLiteral("id_filial"), *filial);
    const db::Row row = q.first();
    if (row.isEmpty()) return {};
    return FilialBrovik{row.value(QStringLiteral("ID_EMPRESA")).toInt(), row.value(QStringLiteral("ID_FILIAL")).toInt()};
}

void CentralIntegracaoBrovik::gravaVinculo(int empresaBrovik)
{
    // Outside the run's transaction: the link stays even when the run is
    // discarded.
    db::Query q(fiscal_, QStringLiteral("update empresa set id_empresa_brovik = :id_empresa_brovik where id_empresa = "
                                        ":id_empresa;"));
    q.setAutoCommit(true);
    q.bind(QStringLiteral("id_empresa_brovik"), empresaBrovik).bind(QStringLiteral("id_empresa"), destino_.empresa);
    // A run holding the company's registrations is waited for.
    postings::esperandoOutros([&] { q.execute(); });
}

ResultadoIntegracao CentralIntegracaoBrovik::Iniciar(const InicioBrovik& inicio, exchange::ErrorList& resumo)
{
    if (inicio.codigoEmpresa.trimmed().isEmpty() || inicio.codigoFilial.trimmed().isEmpty())
        return {Desfecho::Incompleto, mensagemSelecioneEmpresaFilial()};

    return ComErroDeImportacao([&]() -> ResultadoIntegracao {
        const FilialBrovik filial = filialDoInicio(inicio.codigoEmpresa, inicio.codigoFilial);
        std::unique_ptr<TIntegracaoBrovikFiscal> integracao = fabrica_(fiscal_, brovik_, destino_);
        integracao->PeriodoInicial = inicio.inicial;
        integracao->PeriodoFinal = inicio.final_;
        const Passes passes = passesDaIntegracao(inicio.opcoes);
        integracao->SetTipo(passes.primeiro);

        // A non-numeric code stops here, before anything is written. A numeric code that matches
        // no branch goes on, so its link is saved even though the branch is 0 and 0.
        const auto empresaBrovik = codigo(inicio.codigoEmpresa);
        if (!empresaBrovik) return {Desfecho::Incompleto, mensagemSelecioneEmpresaFilial()};
        gravaVinculo(*empresaBrovik);

        integracao->SetOpcoes(inicio.opcoes);
        integracao->SetFilialBrovik(filial);
        integracao->SetRegime(regime_);
        integracao->Resumo = &resumo;

        // Warnings (a document already posted) do not discard the run;
        // errors do.
        return ConfirmaOuDesfaz(fiscal_, resumo, [&] {
            // Executa covers the cost centres and the first kind of document. The second pass
            // calls only ImportaDocumentos, so the centres are not copied twice.
            integracao->Executa();
            if (!passes.segundo.isEmpty()) {
                integracao->SetTipo(passes.segundo);
                integracao->ImportaDocumentos();
            }
            // An error reported by an earlier step does not stop this one, as the summary is
            // checked only after the body returns. All the steps are then kept or discarded
            // together.
            if (inicio.opcoes.cupomFiscal) integracao->ImportaECF();
        });
    });
}

}  // namespace fiscal::integration
