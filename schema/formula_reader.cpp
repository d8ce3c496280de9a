/*
 * Sets the formula user's rights from the database's own catalog instead of a fixed list of
 * tables. One pass grants SELECT on what is not closed, a second revokes it on what is, and both
 * share one transaction, so a failure in either undoes both when it was started here.
 */
#include "formula_reader.h"

#include "db/stored_password.h"

namespace fiscal::schema {

namespace {

// A name from the catalog as a quoted identifier.
QString quoted(const QString& name)
{
    // An inner quote is doubled, so A"B becomes "A""B" and cannot end the identifier early.
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

}  // namespace

QStringList tablesClosedToFormulas()
{
    return {QStringLiteral("USUARIO"),       QStringLiteral("ACESSO"),           QStringLiteral("ACESSOEMPRESA"),
            QStringLiteral("FILIAL_ACESSO"), QStringLiteral("PROPRIEDADE_USUARIO"), QStringLiteral("LOG_RECORD"),
            QStringLiteral("CONFIG_EFD_REINF"), QStringLiteral("DME")};
}

void grantFormulaReading(db::Connection& connection)
{
    const QStringList closed = tablesClosedToFormulas();
    const bool started = connection.startTransactionIfNone();
    try {
        // The catalog pads names with blanks, and trim lets them match the closed list. A null
        // system flag counts as 0, and views are listed here along with tables.
        const std::vector<db::Row> rows =
            connection.selectAll(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                                "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
        const QString user = quoted(QLatin1String(db::kFormulaReaderUser));
        for (const db::Row& row : rows) {
            const QString name = row.at(0).toString();
            if (closed.contains(name, Qt::CaseInsensitive)) continue;
            // The names go into the text because a statement parameter can stand for a value, not
            // for a table or a user.
            connection.executeRaw(QStringLiteral("grant select on %1 to user %2").arg(quoted(name), user));
        }
        // What a database granted before a table was closed is taken back
        // (the DME's password, in the clear since the declaration's file
        // carries it so, was once readable).
        const std::vector<db::Row> granted = connection.selectAll(
            QStringLiteral("select distinct trim(rdb$relation_name) from rdb$user_privileges "
                           "where rdb$user = :u and rdb$user_type = 8 and rdb$privilege = 'S'"),
            {{QStringLiteral("u"), QString::fromLatin1(db::kFormulaReaderUser)}});
        // Walks only the grants that exist, so a closed table never granted gets no REVOKE. The
        // select is distinct because the catalog can hold several rows for one table.
        for (const db::Row& row : granted) {
            const QString name = row.at(0).toString();
            if (!closed.contains(name, Qt::CaseInsensitive)) continue;
            connection.executeRaw(QStringLiteral("revoke select on %1 from user %2").arg(quoted(name), user));
        }
        if (started) connection.commitIfActive();
    } catch (...) {
        if (started) connection.rollbackIfActive();
        throw;
    }
}

}  // namespace fiscal::schema
