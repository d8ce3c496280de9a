// The export file for the accounting system over a month of tax lines
// against a plain fetch of the same rows: a copy of the tests' schema
// database gets the shared fiscal seed and March 2026 assessed with N tax
// lines (default 100,000; half purchases, half sales, two ICMS lines a
// posting), then the file is written through the export run (one read-only
// snapshot, the temporary file renamed over the target) and the same rows
// are fetched through the same listing procedures without doing anything
// with them. Each is timed three times, alternately, the best kept. The
// month is measured at half its lines first and then whole, so that the
// cost can be seen to grow with the lines.
//
//   exchange-month-bench [--lines N] [--folder DIR]
//
// Prints the rates and ratios; the exit status is 1 when the file runs
// below 30 % of the plain fetch's rate or the whole month costs more than
// 2.2 times the half.
#include "bench_cli.h"
#include "db/database.h"
#include "exchange/export_run.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace fiscal;
using bench::seconds;

constexpr int kCompany = 2;
constexpr int kBranch = 1;
const QDate kFirst(2026, 3, 1);
const QDate kLast(2026, 3, 31);

// Postings from..to-1 of each kind, two tax lines each.
void fillPostings(db::Connection& c, int from, int to)
{
    db::Transaction tx(c);
    tx.start();
    for (int kind = 0; kind < 2; ++kind) {
        const bool exits = kind == 1;
        db::Query header(tx, exits
            ? QStringLiteral("INSERT INTO LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
                             "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, "
                             "LA_TIPO, ID_USUARIO, DT_UPDATE) VALUES (2, 1, :ID, :N, :N, 'NF', '1', :P, :D, 200, '0', 2, "
                             "CURRENT_TIMESTAMP)")
            : QStringLiteral("INSERT INTO LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, "
                             "LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, "
                             "ID_USUARIO, DT_UPDATE) VALUES (2, 1, :ID, :N, 'NF', '1', :P, :D, :D, 200, '1', 2, "
                             "CURRENT_TIMESTAMP)"));
        db::Query line(tx, QStringLiteral("INSERT INTO %1 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, "
                                          "ID_IMPOSTO, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, "
                                          "IT_VALOR_OUTRAS, IT_OBSERVACAO, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, "
                                          "IT_VALOR_CONTABIL) VALUES (2, 1, :ID, :C, 5, 100, :R, :T, 0, 0, "
                                          "'LINHA DE TESTE', %2, 1, 100)")
                                .arg(exits ? QStringLiteral("ITEM_LANCAMENTO_SAIDA")
                                           : QStringLiteral("ITEM_LANCAMENTO_ENTRADA"))
                                // The seed's accounting configurations of 5.102 and 1.102.
                                .arg(exits ? 1 : 3));
        for (int i = from; i < to; ++i) {
            const int person = 2 + i % 3;
            header.bind(QStringLiteral("ID"), i)
                .bind(QStringLiteral("N"), i)
                .bind(QStringLiteral("P"), person)
                .bind(QStringLiteral("D"), kFirst.addDays(i % 31));
            header.execute();
            const QString cfop = exits ? QStringLiteral("5.102") : QStringLiteral("1.102");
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
    db::Transaction tx(c, db::TransactionOptions{.readOnly = true, .snapshot = true});
    tx.start();
    for (const char* procedure : {"SP_LIST_COMPRASEMAGRUPAMENTO", "SP_LIST_VENDASEMAGRUPAMENTO"}) {
        db::Query q(tx, QStringLiteral("select * from %1 (:E, :F, :I, :L)").arg(QLatin1String(procedure)));
        q.bind(QStringLiteral("E"), kCompany)
            .bind(QStringLiteral("F"), kBranch)
            .bind(QStringLiteral("I"), kFirst)
            .bind(QStringLiteral("L"), kLast);
        q.execute();
        while (q.next()) ++rows;
        q.close();
    }
    tx.commit();
    return rows;
}

struct Measure {
    long rows = 0;
    double plain = 1e30;
    double file = 1e30;
};

Measure measure(db::Connection& c, exchange::ExportRun& run, const exchange::ExportChoices& choices,
                const QString& target)
{
    Measure m;
    m.rows = plainFetch(c);  // warms the engine's cache for both
    for (int round = 0; round < 3; ++round) {
        m.plain = std::min(m.plain, seconds([&] { m.rows = plainFetch(c); }));
        m.file = std::min(m.file, seconds([&] { run.Executa(target, choices); }));
    }
    std::printf("%ld linhas: busca simples %.0f linhas/s (%.3f s), arquivo %.0f linhas/s (%.3f s), razão %.2f\n",
                m.rows, m.rows / m.plain, m.plain, m.rows / m.file, m.file, m.plain / m.file);
    return m;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<bench::SizeAndFolder> options =
        bench::sizeAndFolder(app.arguments(), "exchange-month-bench", "--lines", 100000);
    if (!options) return 2;
    int lines = options->size;
    const QString folder = options->folder;
    lines = std::max(lines, 8) / 8 * 8;
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    const QString dir = folder.isEmpty() ? temp.path() : folder;
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/exchange-bench.fdb");
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb"), file)) {
        std::fprintf(stderr, "sem o banco modelo %s\n", FISCAL_TEMPLATE_DIR "/fiscal.fdb");
        return 2;
    }
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    try {
        core::TsysControl control{dir};
        control.company = kCompany;
        control.branch = kBranch;
        control.year = 2026;
        control.month = 3;
        control.user = 2;
        core::TsysDataModules data{control};
        db::Connection& c = data.TarvelServer().connection();
        c.open(db::Coordinates{file});
        test::runFixture(c, QStringLiteral("import/fiscal_seed.sql"));
        c.execute(QStringLiteral("insert into SITUACAO_APURACAO (ID_EMPRESA, ID_FILIAL, ST_EXERCICIO, ST_APURADO) "
                                 "values (2, 1, date '2026-03-01', '2')"));
        c.commitIfActive();
        core::TsysDataModules_Fiscal fm{data, control};
        fm.RefreshCache(0);
        fm.LoadCurrentRegime();

        exchange::ExportChoices choices;
        choices.first = kFirst;
        choices.last = kLast;
        choices.workingMonth = kFirst;
        choices.branches = {{kCompany, kBranch, QStringLiteral("COMERCIO EXEMPLO LTDA"),
                             QStringLiteral("1 - EXEMPLO MATRIZ")}};
        exchange::ExportRun run(fm);
        const QString target = dir + QStringLiteral("/Fiscal.exp");

        // Each posting carries two lines, and there are purchases and sales.
        const int half = lines / 2 / 4;
        const double fill = seconds([&] { fillPostings(c, 1, 1 + half); });
        std::printf("metade do mês (%d linhas) gravada em %.1f s\n", lines / 2, fill);
        const Measure m50 = measure(c, run, choices, target);
        fillPostings(c, 1 + half, 1 + 2 * half);
        const Measure m100 = measure(c, run, choices, target);

        const double ratio = m100.plain / m100.file;
        const double growth = m100.file / m50.file;
        std::printf("arquivo de %lld bytes\n", static_cast<long long>(QFile(target).size()));
        std::printf("razão arquivo / busca simples: %.2f (mínimo 0.30); custo do mês / metade: %.2f (máximo 2.20)\n",
                    ratio, growth);
        if (m100.rows != lines || m50.rows != lines / 2) {
            std::fprintf(stderr, "a busca leu %ld e %ld linhas, não %d e %d\n", m50.rows, m100.rows, lines / 2, lines);
            return 1;
        }
        return ratio >= 0.30 && growth <= 2.2 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
