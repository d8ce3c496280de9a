#pragma once
// What the single-run benchmark programs share: the wall clock of one piece
// of work, their two options, the size of the run and the folder its
// databases are made in, and the check of a file written against a plain
// fetch of its rows.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>

namespace fiscal::bench {

// Wall-clock seconds of f().
inline double seconds(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

struct SizeAndFolder {
    int size = 0;
    QString folder;  // a temporary folder when empty
};

// "<sizeOption> N" and "--folder DIR"; anything else prints the program's
// usage and gives nothing (the program then ends with 2).
inline std::optional<SizeAndFolder> sizeAndFolder(const QStringList& args, const char* program, const char* sizeOption,
                                                  int defaultSize)
{
    SizeAndFolder r{defaultSize, {}};
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String(sizeOption) && i + 1 < args.size()) r.size = args[++i].toInt();
        else if (args[i] == QLatin1String("--folder") && i + 1 < args.size()) r.folder = args[++i];
        else {
            std::fprintf(stderr, "uso: %s [%s N] [--folder DIR]\n", program, sizeOption);
            return std::nullopt;
        }
    }
    return r;
}

// A copy of the database templateFile (the tests' schema database) as
// folder/name, an older one removed, writable by its owner; empty, with the
// reason printed, when it cannot be made.
inline QString copyOfTemplate(const QString& templateFile, const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    const QString file = QDir(folder).filePath(name);
    QFile::remove(file);
    if (!QFile::copy(templateFile, file)) {
        std::fprintf(stderr, "sem o banco modelo %s\n", templateFile.toLocal8Bit().constData());
        return {};
    }
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

// Runs a query and counts its rows, fetched and dropped: the plain fetch
// a file is measured against.
template <typename Query>
long countRows(Query& q)
{
    long rows = 0;
    q.execute();
    while (q.next()) ++rows;
    q.close();
    return rows;
}

// The verdict of a bench that writes a file against a plain fetch of its
// rows: the ratio of their rates printed against its floor of 0.30, and
// the fetch must have read every row made. 0 when both hold.
inline int fileAgainstFetch(double ratio, long rows, int made)
{
    std::printf("razão arquivo / busca simples: %.2f (mínimo 0.30)\n", ratio);
    if (rows != made) {
        std::fprintf(stderr, "a busca leu %ld linhas, não %d\n", rows, made);
        return 1;
    }
    return ratio >= 0.30 ? 0 : 1;
}

}  // namespace fiscal::bench
