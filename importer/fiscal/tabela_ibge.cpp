/*
 * Supplies a database with the IBGE table when it has none. The SQL text is read from the
 * program's resources, cut into statements and run in batches that commit as they go. Because
 * those commits can outlive a later failure, the creating function removes what is left of the
 * table before it reports the error.
 */
#include "tabela_ibge.h"

#include <QFile>

namespace fiscal::trindle {

const QString& IBGE_SQL()
{
    // The lambda runs on the first call only. If it throws, the static stays uninitialised and the
    // next call tries the read again.
    static const QString texto = [] {
        QFile f(QStringLiteral(":/importer/fiscal/ibge.sql"));
        if (!f.open(QIODevice::ReadOnly)) throw db::Error(QStringLiteral("Script da tabela IBGE não encontrado no programa"));
        return QString::fromUtf8(f.readAll());
    }();
    return texto;
}

bool tabelaIbgeExiste(db::Connection& connection) { return connection.tableExists(QStringLiteral("IBGE")); }

void executarScript(db::Connection& connection, const QString& script)
{
    db::Transaction& t = connection.transaction();
    t.startIfNone();
    try {
        QString atual;
        for (const QString& linha : script.split(u'\n')) {
            const QString limpa = linha.trimmed();
            if (limpa.isEmpty() || limpa.startsWith(QStringLiteral("--"))) continue;
            // Lines pile up here until one ends with ";", so a CREATE TABLE spread over five lines
            // runs as one statement. A ";" in the middle of a line does not end it.
            atual += linha + u'\n';
            if (!limpa.endsWith(u';')) continue;
            const QString comando = atual.trimmed().chopped(1).trimmed();
            atual.clear();
            // The commit goes through the transaction object, not through a query, so that a new
            // transaction can be opened for the statements that follow. "COMMIT WORK;" arrives
            // here as "COMMIT WORK", its semicolon already cut.
            if (comando.compare(QStringLiteral("COMMIT WORK"), Qt::CaseInsensitive) == 0 ||
                comando.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0) {
                t.commit();
                t.start();
                continue;
            }
            db::Query q(t);
            q.setParamCheck(false);
            q.setSql(comando);
            q.execute();
            q.close();
        }
        t.commit();
    } catch (...) {
        t.rollbackIfActive();
        // The script's literal statements are of no use again.
        connection.releaseStatements();
        throw;
    }
    connection.releaseStatements();
}

bool criarTabelaIbge(db::Connection& connection, const QString& script)
{
    if (tabelaIbgeExiste(connection)) return false;
    try {
        executarScript(connection, script);
    } catch (const db::Error& e) {
        // What was committed before the failure goes, so that the next start
        // finds the table missing and tries again.
        try {
            connection.rollbackIfActive();
            if (tabelaIbgeExiste(connection)) {
                connection.executeRaw(QStringLiteral("DROP TABLE IBGE"));
            }
        } catch (const db::Error&) {
        }
        // The engine's codes are passed on with the new text, so callers can still test them.
        throw db::Error(QStringLiteral("Erro ao criar a tabela IBGE: ") + e.message(), e.sqlCode(), e.engineCode());
    }
    return true;
}

}  // namespace fiscal::trindle
