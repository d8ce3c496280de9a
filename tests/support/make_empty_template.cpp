// Creates the empty database that tests copy.
#include "db/database.h"

#include <QFile>
#include <cstdio>

// Exits 2 without a path and 1 when creation throws. A file already at the path is removed first.
int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    QFile::remove(path);
    try {
        fiscal::db::Connection::createDatabase({path}, 8192, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
