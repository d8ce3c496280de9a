// Creates the security database of a test run's Firebird server with its
// SYSDBA. Run with FIREBIRD pointing at the server's folder (whose
// firebird.conf names this file as the security database), so that the
// embedded engine keeps the user in the new file itself. The password comes
// on the standard input.
#include "db/database.h"

#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::string line;
    std::getline(std::cin, line);
    const QString password = QString::fromStdString(line).trimmed();
    // Spliced into the statement below: letters and digits only.
    if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9]{8,32}$")).match(password).hasMatch()) {
        std::fprintf(stderr, "senha inválida\n");
        return 2;
    }
    QFile::remove(path);
    try {
        using fiscal::db::Connection;
        Connection::createDatabase({path}, 8192, false);
        Connection c;
        c.open({path});
        c.startTransactionIfNone();
        c.executeRaw(QStringLiteral("CREATE USER SYSDBA PASSWORD '%1' USING PLUGIN Srp").arg(password));
        c.commitIfActive();
        c.close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
