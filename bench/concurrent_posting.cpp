// Two users posting into one month of one database against one user alone:
// the entry writer (tests/desktop/movements/entry_writer) saves N entry
// documents through the entry form, once alone and then as two processes at
// once, each time on a fresh copy of the schema database. On a Firebird
// server of the run's own (as the tests start it) unless --embedded is given;
// with --forced-writes every commit reaches the disk, as a real installation
// keeps it (a busy disk then weighs more than the writers themselves).
//
//   concurrent_posting [--count N] [--embedded] [--forced-writes] [--lock-timeout S]
//                      [--writer <entry_writer>] [--template <fiscal.fdb>]
//
// --writer and --template measure another build (an older one, say) with
// this program.
//
// Prints each run's wall time and the conflicts each writer met, and the
// ratio of the two-writer time to the one-writer time (the bar is 1.4).
#include "firebird_server.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Options {
    int count = 1000;
    bool embedded = false;
    bool forcedWrites = false;
    int lockTimeout = -1;  // the writer's own default
    QString writer = QStringLiteral(FISCAL_ENTRY_WRITER);
    QString templateFile = QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb");
};

struct Run {
    qint64 wallMs = 0;
    std::vector<int> conflicts;
    std::vector<int> ownMs;      // each writer's own time, from its first document to its last
    std::vector<int> connectMs;  // and the time its connection took
    bool ok = true;
};

class Bench {
public:
    explicit Bench(const Options& o) : o_(o)
    {
        if (!o.embedded) server_.start();
    }

    Run run(int writers)
    {
        Run r;
        const QString file = work_.path() + QStringLiteral("/posting-%1.fdb").arg(writers);
        QFile::remove(file);
        if (!QFile::copy(o_.templateFile, file)) {
            std::fprintf(stderr, "sem o banco modelo %s\n", o_.templateFile.toLocal8Bit().constData());
            r.ok = false;
            return r;
        }
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // The test templates have forced writes off.
        if (o_.forcedWrites) forceWrites(file);

        const QString database = o_.embedded ? file : server_.coordinates(file).database;
        if (!finish(start({QStringLiteral("prepare"), database}), nullptr, nullptr, nullptr)) {
            r.ok = false;
            return r;
        }
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int w = 1; w <= writers; ++w) {
            QStringList args{QStringLiteral("post"), database, QString::number(w), QString::number(o_.count)};
            if (o_.lockTimeout >= 0) args << QStringLiteral("--lock-timeout") << QString::number(o_.lockTimeout);
            procs.push_back(start(args));
        }
        for (auto& p : procs) {
            int conflicts = -1, own = -1, connect = -1;
            r.ok = finish(std::move(p), &conflicts, &own, &connect) && r.ok;
            r.conflicts.push_back(conflicts);
            r.ownMs.push_back(own);
            r.connectMs.push_back(connect);
        }
        r.wallMs = clock.elapsed();
        return r;
    }

private:
    static void forceWrites(const QString& file)
    {
        QProcess gfix;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
        gfix.setProcessEnvironment(env);
        gfix.start(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("sync"), file});
        if (!gfix.waitForFinished(60000) || gfix.exitCode() != 0)
            std::fprintf(stderr, "gfix não ligou a escrita forçada; medindo sem ela\n");
    }

    // A writer whose password is still in this program's buffer waits for
    // it: the password goes to the pipe before the next writer starts (a
    // buffered one reached the second writer only once this program waited
    // for it, after the first had ended). What the writers print goes to
    // files, so that no writer stops on a full pipe while this program
    // waits for another.
    std::unique_ptr<QProcess> start(const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        const QString out = work_.path() + QStringLiteral("/writer-%1.out").arg(++started_);
        p->setStandardOutputFile(out);
        p->setStandardErrorFile(out + QStringLiteral(".err"));
        p->setProperty("out", out);
        p->start(o_.writer, args);
        if (p->waitForStarted(10000) && !o_.embedded) {
            p->write(server_.password().toUtf8() + '\n');
            while (p->bytesToWrite() > 0 && p->waitForBytesWritten(10000)) {
            }
        }
        p->closeWriteChannel();
        return p;
    }

    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static bool finish(std::unique_ptr<QProcess> p, int* conflicts, int* ownMs, int* connectMs)
    {
        const QString out = p->property("out").toString();
        if (!p->waitForFinished(-1) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            std::fprintf(stderr, "o escritor falhou: %s\n", contents(out + QStringLiteral(".err")).constData());
            return false;
        }
        for (const QByteArray& line : contents(out).split('\n'))
            if (line.startsWith("conflitos ") && conflicts) *conflicts = line.mid(10).trimmed().toInt();
            else if (line.startsWith("tempo_ms ") && ownMs) *ownMs = line.mid(9).trimmed().toInt();
            else if (line.startsWith("conexao_ms ") && connectMs) *connectMs = line.mid(11).trimmed().toInt();
        return true;
    }

    Options o_;
    int started_ = 0;
    QTemporaryDir work_{QDir::tempPath() + QStringLiteral("/fiscal-bench-XXXXXX")};
    fiscal::test::FirebirdServer server_;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--count") && i + 1 < args.size())
            o.count = args[++i].toInt();
        else if (args[i] == QLatin1String("--embedded"))
            o.embedded = true;
        else if (args[i] == QLatin1String("--forced-writes"))
            o.forcedWrites = true;
        else if (args[i] == QLatin1String("--writer") && i + 1 < args.size())
            o.writer = args[++i];
        else if (args[i] == QLatin1String("--template") && i + 1 < args.size())
            o.templateFile = args[++i];
        else if (args[i] == QLatin1String("--lock-timeout") && i + 1 < args.size())
            o.lockTimeout = args[++i].toInt();
        else {
            std::fprintf(stderr, "uso: concurrent_posting [--count N] [--embedded] [--forced-writes] [--lock-timeout S] "
                                 "[--writer <programa>] [--template <banco>]\n");
            return 2;
        }
    }
    // The status as every benchmark's: 1 past the bar, 2 when the run
    // itself failed.
    if (o.count < 1) return 2;
    try {
        Bench bench(o);
        const Run one = bench.run(1);
        const Run two = bench.run(2);
        if (!one.ok || !two.ok) return 2;
        const double ratio = double(two.wallMs) / double(one.wallMs);
        std::printf("%s%s, %d documentos por escritor\n", o.embedded ? "embutido" : "servidor",
                    o.forcedWrites ? " com escrita forçada" : "", o.count);
        std::printf("um escritor:    %lld ms, conflitos %d\n", static_cast<long long>(one.wallMs), one.conflicts[0]);
        std::printf("dois escritores: %lld ms, conflitos %d e %d\n", static_cast<long long>(two.wallMs),
                    two.conflicts[0], two.conflicts[1]);
        // Past the writers' own posting times the wall holds their start:
        // the process and its connection.
        std::printf("postagem de cada escritor: sozinho %d ms; juntos %d e %d ms\n", one.ownMs[0], two.ownMs[0],
                    two.ownMs[1]);
        std::printf("conexão de cada escritor: sozinho %d ms; juntos %d e %d ms\n", one.connectMs[0],
                    two.connectMs[0], two.connectMs[1]);
        std::printf("razão %.2f (limite 1,40): %s\n", ratio, ratio <= 1.4 ? "dentro" : "fora");
        return ratio <= 1.4 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
