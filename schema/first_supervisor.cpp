/*
 * Stores the chosen password's hash on the seeded row with a single UPDATE. The hash is computed
 * before any transaction starts, so a hashing failure, rethrown as db::Error, leaves the database
 * untouched.
 */
#include "first_supervisor.h"

#include "ssl/password_hash.h"

namespace fiscal::schema {

void setFirstSupervisorPassword(fiscal::db::Connection& connection, const QString& password)
{
    if (password.isEmpty()) throw db::Error(QStringLiteral("A senha do supervisor não pode ficar vazia."));
    QString stored;
    try {
        stored = ssl::hashPassword(password);
    } catch (const ssl::Error& e) {
        throw db::Error(e.message());
    }
    // True only when this call opened the transaction; a caller's own is neither committed nor
    // rolled back here, only told of the failure by the exception.
    const bool started = connection.startTransactionIfNone();
    try {
        const long rows = connection.execute(
            QStringLiteral("UPDATE USUARIO SET US_SENHA = :US_SENHA, US_FORCEPASS = 'S', US_LOCKED = 'N', "
                           "US_LASTPASS = CURRENT_TIMESTAMP, DT_UPDATE = CURRENT_TIMESTAMP "
                           "WHERE ID_USUARIO = :ID_USUARIO AND US_LOGIN = :US_LOGIN AND US_GRUPO <> 0"),
            {{QStringLiteral("US_SENHA"), stored},
             {QStringLiteral("ID_USUARIO"), kFirstSupervisorId},
             {QStringLiteral("US_LOGIN"), kFirstSupervisorLogin}});
        // Zero rows means the id, the login or the group condition did not match. Throwing inside
        // the try lets the handler below undo a transaction started here.
        if (rows != 1)
            throw db::Error(QStringLiteral("O supervisor [%1] não existe no banco de dados.")
                                .arg(QString::fromLatin1(kFirstSupervisorLogin)));
        if (started) connection.commitIfActive();
    } catch (...) {
        if (started) connection.rollbackIfActive();
        throw;
    }
}

}  // namespace fiscal::schema
