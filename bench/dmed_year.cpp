// The DMED of a year against a plain fetch of its rows: a copy of the tests'
// schema database gets the DMED fixture's company and branch, P persons with
// a CPF (every other one with a dependant) and two years of service postings
// of one ISS line each: N in 2015 and 2N in 2016. Each year's file is written
// through the run the dialog makes (the tax checked, the payers, the holders
// and their dependants, the lines composed, the file renamed over the target)
// and the same postings are fetched with their persons, joined as the file
// reads them, and dropped. Each is timed three times, alternately, the best of
// each kept. The bars: the file at least 30 % of the plain fetch's rate in
// 2016, and the year of 2N postings at most 2.2 times the time of the year
// of N.
//
//   dmed-bench [--postings N] [--folder DIR]
//
// Prints both rates, their ratio and the growth; the exit status is 1 past a
// bar.
#include "bench_cli.h"
#include "db/database.h"
#include "dmed/dmed_generation.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace fiscal;
using bench::seconds;

constexpr int kCompany = 73;
constexpr int kBranch = 1;
constexpr int kPersons = 2000;
constexpr int kFirstId = 1000;  // past the fixture's ids

void fill(db::Connection& c, int postings)
{
    db::Transaction tx(c);
    tx.start();
    db::Query person(tx, QStringLiteral(
        "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, RE_CPF, "
        "RE_CONTRIBUINTE, RE_TIPO) VALUES (73, :P, 97301, :N, NULL, :C, 'N', '1')"));
    db::Query dependant(tx, QStringLiteral(
        "INSERT INTO DEPENDENTE (ID_EMPRESA, ID_REPRESENTANTE, ID_DEPENDENTE, DE_CPF, DE_DATA_NASCIMENTO, DE_NOME) "
        "VALUES (73, :P, :P, :C, '2010-01-05', :N)"));
    for (int i = 0; i < kPersons; ++i) {
        const int id = kFirstId + i;
        person.bind(QStringLiteral("P"), id)
            .bind(QStringLiteral("N"), QStringLiteral("PACIENTE %1").arg(i))
            .bind(QStringLiteral("C"), QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0')));
        person.execute();
        if (i % 2 == 0) {
            dependant.bind(QStringLiteral("P"), id)
                .bind(QStringLiteral("C"), QStringLiteral("%1").arg(20000000000LL + i, 11, 10, QLatin1Char('0')))
                .bind(QStringLiteral("N"), QStringLiteral("DEPENDENTE %1").arg(i));
            dependant.execute();
        }
    }
    db::Query header(tx, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO, "
        "DT_UPDATE, LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) "
        "VALUES (73, 1, :L, :L, :L, 'NFS', 'A', :P, :D, 150, 1, CURRENT_TIMESTAMP, 'N', 1, 1)"));
    db::Query line(tx, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
        "VALUES (73, 1, :L, 12, 150, 5, 7.5, 0, 0, 150)"));
    int id = kFirstId;
    for (const auto& [year, count] : {std::pair{2015, postings}, std::pair{2016, 2 * postings}}) {
        const QDate first(year, 1, 1);
        for (int i = 0; i < count; ++i, ++id) {
            header.bind(QStringLiteral("L"), id)
                .bind(QStringLiteral("P"), kFirstId + i % kPersons)
                .bind(QStringLiteral("D"), first.addDays(i % 365));
            header.execute();
            line.bind(QStringLiteral("L"), id);
            line.execute();
        }
    }
    tx.commit();
}

// The year's postings with their persons, as the file joins them, fetched
// and dropped.
long plainFetch(db::Connection& c, int year)
{
    long rows = 0;
    db::Transaction tx(c, db::TransactionOptions{true, 0});
    tx.start();
    db::Query q(tx, QStringLiteral(
        "select r.re_cpf, r.re_razao_social, r.id_representante, s.it_valor_contabil"
        " from lancamento_servico l"
        " join item_lancamento_servico s on s.id_empresa = l.id_empresa and s.id_filial = l.id_filial"
        " and s.id_lancamento = l.id_lancamento and s.id_imposto = 12"
        " join representante r on r.id_representante = l.id_representante and r.id_empresa = l.id_empresa"
        " where l.id_empresa = :E and l.id_filial = :F and l.la_saida between :A and :B"
        " and r.re_cpf is not null and trim(r.re_cpf) <> ''"));
    q.bind(QStringLiteral("E"), kCompany)
        .bind(QStringLiteral("F"), kBranch)
        .bind(QStringLiteral("A"), QDate(year, 1, 1))
        .bind(QStringLiteral("B"), QDate(year, 12, 31));
    q.execute();
    while (q.next()) ++rows;
    q.close();
    tx.commit();
    return rows;
}

struct Year {
    long rows = 0;
    double fetch = 1e30, file = 1e30;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<bench::SizeAndFolder> options =
        bench::sizeAndFolder(app.arguments(), "dmed-bench", "--postings", 20000);
    if (!options) return 2;
    const int postings = std::max(options->size, 2);
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    const QString dir = options->folder.isEmpty() ? temp.path() : options->folder;
    const QString file =
        bench::copyOfTemplate(QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb"), dir, QStringLiteral("dmed-bench.fdb"));
    if (file.isEmpty()) return 2;

    try {
        db::Connection c;
        c.open(db::Coordinates{file});
        test::runFixture(c, QStringLiteral("desktop/declarations/dmed/dmed.sql"));
        const double filled = seconds([&] { fill(c, postings); });
        std::printf("%d pessoas, %d e %d lançamentos de serviço gravados em %.1f s\n", kPersons, postings,
                    2 * postings, filled);

        const QString target = dir + QStringLiteral("/DMED.TXT");
        Year years[2];
        for (int y = 0; y < 2; ++y) {
            const int year = 2015 + y;
            dmed::DmedChoices choices;
            choices.calendarYear = QString::number(year + 1);
            choices.movementYear = QString::number(year);
            choices.workingMonth = QDate(year + 1, 3, 1);
            const dmed::DmedScope scope{kCompany, kBranch, year, 0};
            Year& m = years[y];
            m.rows = plainFetch(c, year);  // warms the engine's cache for both
            for (int round = 0; round < 3; ++round) {
                m.fetch = std::min(m.fetch, seconds([&] { m.rows = plainFetch(c, year); }));
                m.file = std::min(m.file, seconds([&] {
                    if (dmed::writeDmed(c, scope, choices, target) != dmed::DmedOutcome::Written)
                        throw std::runtime_error("a Dmed não achou pagadores");
                }));
            }
            std::printf("%d: %ld lançamentos; busca simples %.0f linhas/s (%.3f s), Dmed %.0f linhas/s (%.3f s)\n",
                        year, m.rows, m.rows / m.fetch, m.fetch, m.rows / m.file, m.file);
        }
        const double ratio = years[1].fetch / years[1].file;
        const double growth = years[1].file / years[0].file;
        std::printf("razão Dmed / busca simples: %.2f (mínimo 0.30)\n", ratio);
        std::printf("tempo de %d / tempo de %d lançamentos: %.2f (máximo 2.20)\n", 2 * postings, postings, growth);
        if (years[1].rows != 2 * postings) {
            std::fprintf(stderr, "a busca de 2016 leu %ld linhas, não %d\n", years[1].rows, 2 * postings);
            return 1;
        }
        return ratio >= 0.30 && growth <= 2.2 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
