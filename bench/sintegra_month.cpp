// The Sintegra file of a month against a plain fetch of the same rows: a
// copy of the tests' schema database gets the Sintegra fixture's branch and
// a month of N tax lines (default 100,000; half entries, half exits, two
// ICMS lines a posting at 17 % and 12 %), then the file is written through
// the generator's run (one read transaction, the composer, the temporary file
// renamed over the target) and the same rows are fetched through the
// loader's own statements without doing anything with them. Each is timed
// three times, alternately, the best of each kept. The file is held to 30 %
// of the plain fetch's rate, measured in the same run.
//
//   sintegra-month-bench [--lines N] [--folder DIR]
//
// Prints both rates and their ratio; the exit status is 1 below the bar.
#include "bench_cli.h"
#include "db/database.h"
#include "sintegra_generator/sintegra_generation.h"
#include "sintegra_generator/sintegra_loader.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace fiscal;
using bench::seconds;

constexpr int kCompany = 72;
constexpr int kBranch = 1;
const QDate kFirst(2024, 3, 1);
const QDate kLast(2024, 3, 31);

void fillMonth(db::Connection& c, int lines)
{
    db::Transaction tx(c);
    tx.start();
    const int postings = lines / 2;
    for (int kind = 0; kind < 2; ++kind) {
        const bool exits = kind == 1;
        db::Query header(tx, exits
            ? QStringLiteral("INSERT INTO LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
                             "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, "
                             "ID_USUARIO, DT_UPDATE) VALUES (72, 1, :ID, :N, :N, 'NF', '1', :P, :D, 200, 1, CURRENT_TIMESTAMP)")
            : QStringLiteral("INSERT INTO LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, "
                             "LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, ID_USUARIO, "
                             "DT_UPDATE) VALUES (72, 1, :ID, :N, 'NF', '1', :P, :D, :D, 200, 1, CURRENT_TIMESTAMP)"));
        db::Query line(tx, QStringLiteral("INSERT INTO %1 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, "
                                          "ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, "
                                          "IT_VALOR_OUTRAS, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL) "
                                          "VALUES (72, 1, :ID, :C, 9721, 100, :R, :T, 0, 0, 1, 1, 100)")
                                .arg(exits ? QStringLiteral("ITEM_LANCAMENTO_SAIDA")
                                           : QStringLiteral("ITEM_LANCAMENTO_ENTRADA")));
        for (int i = 1; i <= postings / 2 + (exits ? postings % 2 : 0); ++i) {
            const int person = 1 + i % 3;
            header.bind(QStringLiteral("ID"), i)
                .bind(QStringLiteral("N"), i)
                .bind(QStringLiteral("P"), person)
                .bind(QStringLiteral("D"), kFirst.addDays(i % 31));
            header.execute();
            const QString cfop = exits ? (person == 2 ? QStringLiteral("6.102") : QStringLiteral("5.102"))
                                       : (person == 2 ? QStringLiteral("2.102") : QStringLiteral("1.102"));
            for (int rate : {17, 12}) {
                line.bind(QStringLiteral("ID"), i)
                    .bind(QStringLiteral("C"), cfop)
                    .bind(QStringLiteral("R"), rate)
                    .bind(QStringLiteral("T"), rate);
                line.execute();
            }
        }
    }
    tx.commit();
}

// The rows the file is made of, fetched and dropped.
long plainFetch(db::Connection& c)
{
    long rows = 0;
    db::Transaction tx(c, db::TransactionOptions{true, 0});
    tx.start();
    for (sintegra::Movement m : {sintegra::Movement::Entries, sintegra::Movement::Exits}) {
        db::Query q(tx, sintegra::sintegraLinesSql(m));
        sintegra::bindSintegraLines(q, kCompany, kBranch, kFirst, kLast);
        rows += bench::countRows(q);
    }
    tx.commit();
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<bench::SizeAndFolder> options =
        bench::sizeAndFolder(app.arguments(), "sintegra-month-bench", "--lines", 100000);
    if (!options) return 2;
    int lines = options->size;
    const QString folder = options->folder;
    if (lines < 2) lines = 2;
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    const QString dir = folder.isEmpty() ? temp.path() : folder;
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/sintegra-bench.fdb");
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb"), file)) {
        std::fprintf(stderr, "sem o banco modelo %s\n", FISCAL_TEMPLATE_DIR "/fiscal.fdb");
        return 2;
    }
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    try {
        db::Connection c;
        c.open(db::Coordinates{file});
        test::runFixture(c, QStringLiteral("desktop/declarations/sintegra_file/branch.sql"));
        const double fill = seconds([&] { fillMonth(c, lines); });
        std::printf("mês de %d linhas de imposto gravado em %.1f s\n", lines, fill);

        sintegra::SintegraOptions options;
        options.first = kFirst;
        options.last = kLast;
        sintegra::SintegraGeneration generation(c, kCompany, kBranch, options);
        const QString target = dir + QStringLiteral("/SINTEGRA.TXT");
        long rows = plainFetch(c);  // warms the engine's cache for both
        double bestPlain = 1e30, bestFile = 1e30;
        for (int round = 0; round < 3; ++round) {
            bestPlain = std::min(bestPlain, seconds([&] { rows = plainFetch(c); }));
            bestFile = std::min(bestFile, seconds([&] { generation.write(target); }));
        }
        QFile out(target);
        const qint64 bytes = out.size();
        const double plainRate = rows / bestPlain, fileRate = rows / bestFile;
        const double ratio = fileRate / plainRate;
        std::printf("busca simples: %ld linhas, %.0f linhas/s (%.3f s)\n", rows, plainRate, bestPlain);
        std::printf("arquivo Sintegra: %lld bytes, %.0f linhas/s (%.3f s)\n", static_cast<long long>(bytes), fileRate,
                    bestFile);
        return bench::fileAgainstFetch(ratio, rows, lines);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
