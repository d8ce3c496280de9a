/*
 * Searches the audit log and lists the users to filter it by. BuildLogQuery only composes the
 * statement and its parameters, so it needs no connection; SearchLog runs it and maps the rows to
 * entries.
 */
#include "audit/log_query.h"

namespace fiscal::core {

LogFilter DefaultLogFilter(const QDateTime& now)
{
    LogFilter f;
    const QDate today = now.date();
    f.from = QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 1, 1));
    // BuildLogQuery includes both ends of the period, so the last second of the day keeps today's
    // entries in.
    f.to = QDateTime(today, QTime(23, 59, 59));
    return f;
}

LogStatement BuildLogQuery(const LogFilter& filter)
{
    // The period always applies, and each optional condition adds its SQL and its parameter
    // together, so the two stay in step. Values are bound, never written into the SQL text.
    LogStatement s;
    s.sql = QStringLiteral("select * from log_record where lg_data_maq >=:dataini and lg_data_maq <=:datafinal");
    s.params = {{QStringLiteral("dataini"), filter.from}, {QStringLiteral("datafinal"), filter.to}};
    if (filter.user) {
        s.sql += QStringLiteral(" and id_usuario=:us");
        s.params.push_back({QStringLiteral("us"), *filter.user});
    }
    // An empty table name means all tables.
    if (!filter.table.isEmpty()) {
        s.sql += QStringLiteral(" and lg_tabela=:tb");
        s.params.push_back({QStringLiteral("tb"), filter.table});
    }
    // Any other order adds no clause, which leaves the sequence of the rows to the database.
    if (filter.order == LogOrder::DateTime) s.sql += QStringLiteral(" order by lg_data_maq");
    else if (filter.order == LogOrder::User) s.sql += QStringLiteral(" order by id_usuario");
    return s;
}

std::vector<LogEntry> SearchLog(db::Connection& database, const LogFilter& filter)
{
    const LogStatement s = BuildLogQuery(filter);
    std::vector<LogEntry> out;
    // The entries are filled by position, so these values must follow the order of LogEntry's
    // members.
    for (const db::Row& r : database.selectAll(s.sql, s.params))
        out.push_back({r.value(QStringLiteral("ID_USUARIO")), r.value(QStringLiteral("LG_DATA_MAQ")).toDateTime(),
                       r.value(QStringLiteral("LG_TABELA")).toString(),
                       r.value(QStringLiteral("LG_HISTORICO")).toString(), r.value(QStringLiteral("ID_EMPRESA")),
                       r.value(QStringLiteral("ID_FILIAL")), r.value(QStringLiteral("LG_DATA_SRV")).toDateTime()});
    return out;
}

std::vector<LogUser> LogUsers(db::Connection& database)
{
    std::vector<LogUser> out;
    // Logins and names are trimmed, so padding blanks from the database do not reach the list.
    for (const db::Row& r : database.selectAll(QStringLiteral("SELECT ID_USUARIO, US_LOGIN, US_NOME FROM usuario ORDER BY US_LOGIN")))
        out.push_back({r.value(QStringLiteral("ID_USUARIO")).toInt(), r.value(QStringLiteral("US_LOGIN")).toString().trimmed(),
                       r.value(QStringLiteral("US_NOME")).toString().trimmed()});
    return out;
}

}  // namespace fiscal::core
