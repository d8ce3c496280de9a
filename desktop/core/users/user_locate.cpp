/*
 * Takes the general locate statement for USUARIO and adds a condition that hides the template
 * login, unless that login is the one searching.
 */
#include "users/user_locate.h"

namespace fiscal::core {

SqlStatement BuildUserLocateStatement(const QStringList& selectFields, const std::optional<QStringList>& orderFields,
                                      const LocateCriteria& criteria, const QString& currentLogin,
                                      const QString& templateLogin)
{
    SqlStatement s = BuildLocateStatement(QStringLiteral("USUARIO"), false, false, selectFields, orderFields, criteria, {});
    if (currentLogin.compare(templateLogin, Qt::CaseInsensitive) == 0) return s;
    // The condition must come before the ordering, or at the end without one. It starts with "and"
    // if a line before that point begins with "where", otherwise with "where".
    int at = s.lines.indexOf(QStringLiteral("order by"));
    if (at < 0) at = int(s.lines.size());
    bool hasWhere = false;
    for (int i = 0; i < at; ++i) hasWhere = hasWhere || s.lines[i].startsWith(QLatin1String("where"));
    s.lines.insert(at, (hasWhere ? QStringLiteral("and ") : QStringLiteral("where ")) +
                           QStringLiteral("upper(US_LOGIN) <>:loginReservado"));
    s.params.emplace_back(QStringLiteral("loginReservado"), templateLogin.toUpper());
    return s;
}

}  // namespace fiscal::core
