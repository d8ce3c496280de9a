// A second process for the shared-file test: opens the database given on
// the command line, inserts one row and reads the count back.
#include "db/database.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    try {
        fiscal::db::Connection c;
        c.open({QString::fromLocal8Bit(argv[1])});
        c.execute(QStringLiteral("insert into t (n) values (2)"));
        std::printf("%d\n", c.selectOne(QStringLiteral("select count(*) from t")).at(0).toInt());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
