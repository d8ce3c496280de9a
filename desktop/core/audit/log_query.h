#pragma once
// The audit-log viewer's search over LOG_RECORD: the period, optionally one
// user and one table, and the order, always as bound parameters.

#include "db/database.h"

#include <QDateTime>
#include <optional>
#include <vector>

namespace fiscal::core {

enum class LogOrder { Insertion, DateTime, User };  // "Inclusão", "Data/Hora", "Usuário"

struct LogFilter {
    QDateTime from;
    QDateTime to;
    std::optional<int> user;  // ID_USUARIO of the chosen user
    QString table;            // as typed; empty: every table
    LogOrder order = LogOrder::Insertion;
};

struct LogStatement {
    QString sql;
    db::Params params;
};

// The first day of the month at 00:01:01 and today at 23:59:59.
LogFilter DefaultLogFilter(const QDateTime& now = QDateTime::currentDateTime());

LogStatement BuildLogQuery(const LogFilter& filter);

struct LogEntry {
    db::Value user;
    QDateTime machineTime;
    QString table;
    QString history;
    db::Value company;
    db::Value branch;
    QDateTime serverTime;
};
// Runs the search (db::Error escapes).
std::vector<LogEntry> SearchLog(db::Connection& database, const LogFilter& filter);

struct LogUser {
    int id;
    QString login;
    QString name;
};
// The user list of the filter (login, name, code).
std::vector<LogUser> LogUsers(db::Connection& database);

}  // namespace fiscal::core
