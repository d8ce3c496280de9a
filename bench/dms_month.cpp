// The DMS month file against a plain fetch of its rows: a copy of the tests'
// schema database gets the DMS fixture's branch, 1,000 more persons and a
// March of N service postings of one ISS line each (two thirds provided, a
// sixth taken with the ISS withheld, a sixth cash-register receipts), then
// the file is written through the dialog's run (the branch's data and
// parameters, the three groups read, the lines composed, the file renamed
// over the target) and the same postings are fetched with their tax lines
// and persons, joined, and dropped. Each is timed three times, alternately,
// the best of each kept. The bar: the file at least 30 % of the plain
// fetch's rate.
//
//   dms-bench [--postings N] [--folder DIR]
//
// Prints both rates and their ratio; the exit status is 1 below the bar.
#include "bench_cli.h"
#include "db/database.h"
#include "dms/dms_form.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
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
constexpr int kPersons = 1000;
constexpr int kFirstPerson = 100;  // past the fixture's persons
const QDate kFirst(2009, 3, 1);
const QDate kLast(2009, 3, 31);

void fill(db::Connection& c, int postings)
{
    db::Transaction tx(c);
    tx.start();
    db::Query person(tx, QStringLiteral(
        "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, RE_CPF) "
        "VALUES (73, :P, :M, :N, :C, NULL)"));
    for (int i = 0; i < kPersons; ++i) {
        person.bind(QStringLiteral("P"), kFirstPerson + i)
            .bind(QStringLiteral("M"), i % 2 ? 2927408 : 2910800)
            .bind(QStringLiteral("N"), QStringLiteral("PRESTADOR %1").arg(i))
            .bind(QStringLiteral("C"), QStringLiteral("%1").arg(11000000000000LL + i, 14, 10, QLatin1Char('0')));
        person.execute();
    }
    db::Query provided(tx, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_ECF, "
        "ID_USUARIO, DT_UPDATE, ID_CUSTO, ID_CONFIGURACAO_SERVICO) "
        "VALUES (73, 1, :L, :L, :L, :S, 'A', :P, :D, 200, :E, 1, CURRENT_TIMESTAMP, 1, 1)"));
    db::Query providedLine(tx, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_OBSERVACAO, IT_VALOR_CONTABIL) "
        "VALUES (73, 1, :L, 9731, 200, 5, 10, 0, 0, NULL, 200)"));
    db::Query taken(tx, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, "
        "LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, LA_SITUACAO, LA_DATA_RETENCAO, ID_USUARIO, DT_UPDATE, ID_CUSTO, "
        "ID_CONFIGURACAO_SERVICO) "
        "VALUES (73, 1, :L, :L, :L, 'NFS', 'U', :P, :D, 500, '0', 25, 0, 0, 'R', :D, 1, CURRENT_TIMESTAMP, 1, 1)"));
    db::Query takenLine(tx, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_OBSERVACAO, IT_VALOR_CONTABIL) "
        "VALUES (73, 1, :L, 9732, 500, 5, 25, 0, 0, NULL, 500)"));
    for (int i = 0; i < postings; ++i) {
        const int id = 1000 + i;
        const int who = kFirstPerson + i % kPersons;
        const QDate day = kFirst.addDays(i % 31);
        if (i % 6 == 5) {
            taken.bind(QStringLiteral("L"), id).bind(QStringLiteral("P"), who).bind(QStringLiteral("D"), day);
            taken.execute();
            takenLine.bind(QStringLiteral("L"), id);
            takenLine.execute();
            continue;
        }
        const bool cash = i % 6 == 4;
        provided.bind(QStringLiteral("L"), id)
            .bind(QStringLiteral("S"), cash ? QStringLiteral("ECF") : QStringLiteral("NFS"))
            .bind(QStringLiteral("P"), who)
            .bind(QStringLiteral("D"), day)
            .bind(QStringLiteral("E"), cash ? db::Value(1) : db::Value());
        provided.execute();
        providedLine.bind(QStringLiteral("L"), id);
        providedLine.execute();
    }
    tx.commit();
}

// The month's postings of the three tables with their ISS lines and their
// persons, fetched and dropped.
long plainFetch(db::Connection& c)
{
    long rows = 0;
    db::Transaction tx(c, db::TransactionOptions{true, 0});
    tx.start();
    for (const auto& [postings, lines, tax] : {std::tuple{"LANCAMENTO_SERVICO", "ITEM_LANCAMENTO_SERVICO", 9731},
                                               std::tuple{"LANCAMENTO_SERVICO_ENT", "ITEM_LANCAMENTO_SERVICO_ENT", 9732}}) {
        db::Query q(tx, QStringLiteral(
            "select l.ID_LANCAMENTO, l.LA_NOTA_FISCAL_INICIAL, l.LA_NOTA_FISCAL_FINAL, l.LA_SAIDA, l.LA_SERIE,"
            " l.LA_ESPECIE, l.LA_SITUACAO, l.LA_VALOR_CONTABIL, l.ID_ECF, s.IT_VALOR_BASE, s.IT_ALIQUOTA,"
            " s.IT_VALOR_IMPOSTO, s.IT_VALOR_ISENTAS, s.IT_OBSERVACAO, r.RE_CGC, r.RE_CPF, r.ID_MUNICIPIO"
            " from %1 l"
            " join %2 s on s.ID_EMPRESA = l.ID_EMPRESA and s.ID_FILIAL = l.ID_FILIAL"
            " and s.ID_LANCAMENTO = l.ID_LANCAMENTO and s.ID_IMPOSTO = :I"
            " left join REPRESENTANTE r on r.ID_EMPRESA = l.ID_EMPRESA and r.ID_REPRESENTANTE = l.ID_REPRESENTANTE"
            " where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.LA_SAIDA between :A and :B")
                            .arg(QString::fromLatin1(postings), QString::fromLatin1(lines)));
        q.bind(QStringLiteral("I"), tax)
            .bind(QStringLiteral("E"), kCompany)
            .bind(QStringLiteral("F"), kBranch)
            .bind(QStringLiteral("A"), kFirst)
            .bind(QStringLiteral("B"), kLast);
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
        bench::sizeAndFolder(app.arguments(), "dms-bench", "--postings", 20000);
    if (!options) return 2;
    const int postings = std::max(options->size, 6);
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    const QString dir = options->folder.isEmpty() ? temp.path() : options->folder;
    const QString file =
        bench::copyOfTemplate(QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb"), dir, QStringLiteral("dms-bench.fdb"));
    if (file.isEmpty()) return 2;

    try {
        core::TsysControl control{dir};
        control.company = kCompany;
        control.branch = kBranch;
        control.year = kFirst.year();
        control.month = kFirst.month();
        core::TsysDataModules data{control};
        core::TsysDataModules_Fiscal fiscal{data, control};
        db::Connection& c = data.TarvelServer().connection();
        c.open(db::Coordinates{file});
        test::runFixture(c, QStringLiteral("desktop/declarations/dms/branch.sql"));
        const double filled = seconds([&] { fill(c, postings); });
        fiscal.LoadCurrentRegime();
        std::printf("março de %d lançamentos de serviço gravado em %.1f s\n", postings, filled);

        dms::DmsForm form(fiscal, kCompany, kBranch, kFirst.year(), kFirst.month());
        form.folder = dir;
        long rows = plainFetch(c);  // warms the engine's cache for both
        QString target;
        double bestPlain = 1e30, bestFile = 1e30;
        for (int round = 0; round < 3; ++round) {
            bestPlain = std::min(bestPlain, seconds([&] { rows = plainFetch(c); }));
            bestFile = std::min(bestFile, seconds([&] { target = form.run(); }));
        }
        const double plainRate = rows / bestPlain, fileRate = rows / bestFile;
        const double ratio = fileRate / plainRate;
        std::printf("busca simples: %ld linhas, %.0f linhas/s (%.3f s)\n", rows, plainRate, bestPlain);
        std::printf("arquivo da DMS: %lld bytes, %.0f lançamentos/s (%.3f s)\n",
                    static_cast<long long>(QFile(target).size()), fileRate, bestFile);
        return bench::fileAgainstFetch(ratio, rows, postings);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
