// The PIS/COFINS recalculation of a product against one plain UPDATE of the
// same detail rows: a database of its own (schema scripts, in a temporary
// folder) holds a year of invoices of services provided (default 50,000),
// each with one ISS line and one detail row of the product. The plain
// statement sets the rates and values of the product's rows on the year's
// invoices, chosen by their invoice's date as the recalculation chooses
// them, in one transaction (the same UPDATE of all the branch's rows, with
// no choice by date, is printed beside it). The recalculation runs over the
// year, once keeping the rows (rates, values and codes) and once deleting
// them first (rows rebuilt from the ISS lines), with the invoices' totals
// summed again, in one transaction each. Three rounds, interleaved, the
// best of each kept; before each run the tables are read once, untimed, so
// that none pays for collecting the row versions the run before it left.
// The plain UPDATE of the same invoices' PIS/COFINS totals is printed too:
// every recalculation writes those headers besides the detail rows, so the
// two plain statements together bound the ratio any recalculation can reach.
// It runs before each recalculation (then the tables are read), so that both
// start from headers last written the same way: how a header was written
// last moves the next write of it by a fifth.
// Both runs are held to 30 % of the plain UPDATE's rate over the same rows,
// measured in the same run.
//
//   pis-cofins-bench [--invoices N] [--folder DIR] [--keep]
//
// Prints the rates and their ratios; the exit status is 1 below the bar.
#include "console_reporter.h"
#include "report_bench.h"
#include "db/database.h"
#include "script_collection.h"
#include "services/pis_cofins_recalculation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

using namespace fiscal;

constexpr int kCompany = 94;
constexpr int kBranch = 1;
constexpr int kYear = 2024;
constexpr int kProduct = 1;
constexpr double kBar = 0.30;

const char* const kSetup[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (94, 'EMPRESA DO RECALCULO') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_LOCAL_GEOGRAFICO) VALUES ('BA', 'BAHIA', '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99401, 'BA', 'SALVADOR') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (994, 'NORMAL') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (994, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (94, 1)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_CGC, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (94, 1, 994, 994, 99401, 1, "
    "CURRENT_TIMESTAMP, 'MATRIZ', '11222333000181', 'RESPONSAVEL', 'CONTATO', '2020-01-01', 'S')",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (94, 7, 99401, 'CLIENTE BAIANO', '11444777000161', 'S', '2')",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
    "VALUES (94, 1, 'GERAL', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, "
    "ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) VALUES (94, 1, 1, 1, 1, 1, 'PADRAO')",
    "INSERT INTO PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_PIS_S, PR_COFINS_S, PR_SITUACAO_TRIB_PIS_S, "
    "PR_SITUACAO_TRIB_COFINS_S) VALUES (94, 1, 'CONSULTORIA', 0.65, 3, '01', '01')",
};

// A year of invoices, each with one ISS line (the seeded tax 12) and one
// detail row of the product over the same base.
void fill(db::Connection& c, int invoices)
{
    db::Transaction t(c);
    t.start();
    db::Query header(t, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO, "
        "DT_UPDATE, ID_CUSTO, ID_CONFIGURACAO_SERVICO) VALUES (94, 1, :L, :L, :L, 'NFS', '1', 7, :D, :V, 1, "
        "CURRENT_TIMESTAMP, 1, 1)"));
    db::Query line(t, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
        "VALUES (94, 1, :L, 12, :B, 5, :T, 0, 0, :B)"));
    db::Query detail(t, QStringLiteral(
        "INSERT INTO ITEM_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_PRODUTO, IT_VALOR, IT_BASE_PIS, "
        "IT_BASE_COFINS) VALUES (94, 1, :L, 1, :B, :B, :B)"));
    for (int d = 0; d < invoices; ++d) {
        const QDate day = QDate(kYear, 1, 1).addDays(d * 366LL / invoices);
        const Currency base = Currency::fromUnits(100 + d % 900);
        header.bind({{QStringLiteral("L"), d + 1}, {QStringLiteral("D"), day}, {QStringLiteral("V"), base}});
        header.execute();
        line.bind({{QStringLiteral("L"), d + 1},
                   {QStringLiteral("B"), base},
                   {QStringLiteral("T"), Currency::percentOf(base, Currency::fromUnits(5))}});
        line.execute();
        detail.bind({{QStringLiteral("L"), d + 1}, {QStringLiteral("B"), base}});
        detail.execute();
    }
    t.commit();
}

db::Coordinates makeDatabase(const QString& folder, int invoices)
{
    return fiscal::bench::makeSchemaDatabase(folder, QStringLiteral("pis-cofins-bench.fdb"), kSetup, [&](db::Connection& c) {
        fill(c, invoices);
    });
}

// The company, the branch and the year's two dates, with the statement's own.
db::Params yearParams(db::Params params)
{
    params.insert(params.end(), {{QStringLiteral("E"), kCompany},
                                 {QStringLiteral("F"), kBranch},
                                 {QStringLiteral("D1"), QDate(kYear, 1, 1)},
                                 {QStringLiteral("D2"), QDate(kYear, 12, 31)}});
    return params;
}

// One plain UPDATE of the rates and values of the product's detail rows:
// of the whole branch (no choice by date), or of the year's invoices, chosen
// by their invoice's date as the recalculation chooses them.
long plainUpdate(db::Connection& c, const Currency& pis, const Currency& cofins, bool byPeriod)
{
    db::ScopedTransaction tx(c);
    const long rows = c.execute(
        QStringLiteral("update ITEM_SERVICO D set IT_ALIQ_PIS = cast(:RP as numeric(9,3)), "
                       "IT_VALOR_PIS = round(IT_BASE_PIS * cast(:RP as numeric(9,3)) / 100, 4), "
                       "IT_ALIQ_COFINS = cast(:RC as numeric(9,3)), "
                       "IT_VALOR_COFINS = round(IT_BASE_COFINS * cast(:RC as numeric(9,3)) / 100, 4) "
                       "where ID_EMPRESA = :E and ID_FILIAL = :F and ID_PRODUTO = :P") +
            (byPeriod ? QStringLiteral(" and exists (select 1 from LANCAMENTO_SERVICO H where H.ID_EMPRESA = "
                                       "D.ID_EMPRESA and H.ID_FILIAL = D.ID_FILIAL and H.ID_LANCAMENTO = "
                                       "D.ID_LANCAMENTO and H.LA_SAIDA between :D1 and :D2)")
                      : QString()),
        yearParams({{QStringLiteral("RP"), pis}, {QStringLiteral("RC"), cofins}, {QStringLiteral("P"), kProduct}}));
    tx.commit();
    return rows;
}

// One plain UPDATE of the PIS/COFINS totals of the year's invoice headers,
// which every recalculation writes besides the detail rows: with the plain
// UPDATE of the detail rows it bounds the ratio any recalculation can reach.
long plainHeaders(db::Connection& c, const Currency& pis)
{
    db::ScopedTransaction tx(c);
    const long rows = c.execute(
        QStringLiteral("update LANCAMENTO_SERVICO set LA_VALOR_PIS = round(LA_BASE_PIS * cast(:RP as numeric(9,3)) "
                       "/ 100, 4), LA_VALOR_COFINS = round(LA_BASE_COFINS * cast(:RP as numeric(9,3)) / 100, 4) "
                       "where ID_EMPRESA = :E and ID_FILIAL = :F and LA_SAIDA between :D1 and :D2"),
        yearParams({{QStringLiteral("RP"), pis}}));
    tx.commit();
    return rows;
}

void recalculation(db::Connection& c, bool deleteFirst, const Currency& pis, const Currency& cofins)
{
    movements::TsysRecalcularPisCofinsClass w;
    w.empresa = kCompany;
    w.filial = kBranch;
    w.produto = kProduct;
    w.dataInicial = QDate(kYear, 1, 1);
    w.dataFinal = QDate(kYear, 12, 31);
    w.entrada = false;
    w.saida = true;
    w.excluirAntes = deleteFirst;
    w.pisSaida = pis;
    w.cofinsSaida = cofins;
    w.cstPisSaida = QStringLiteral("01");
    w.cstCofinsSaida = QStringLiteral("01");
    QElapsedTimer t;
    t.start();
    QStringList steps;
    w.afterStatement = [&] {
        steps << QString::number(t.nsecsElapsed() / 1e9, 'f', 3);
        t.restart();
    };
    w.Execute(c);
    if (qEnvironmentVariableIsSet("PIS_COFINS_BENCH_STEPS"))
        std::printf("  %s statements: %s s\n", deleteFirst ? "rebuild" : "keep", qPrintable(steps.join(QStringLiteral(", "))));
}

// Reads every row once, untimed, so the back versions the last run left are
// collected before the next is timed (each is measured on settled tables).
void settle(db::Connection& c)
{
    for (const char* table : {"ITEM_SERVICO", "LANCAMENTO_SERVICO", "ITEM_LANCAMENTO_SERVICO"})
        c.selectOne(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
}

int usage()
{
    std::fprintf(stderr, "usage: pis-cofins-bench [--invoices N] [--folder DIR] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    bench::ReportArgs run;
    run.size = 50000;
    if (!bench::parseReportArgs(args, "--invoices", run)) return usage();
    const int invoices = run.size;
    QString folder = run.folder;
    QTemporaryDir scratch;
    if (folder.isEmpty()) folder = scratch.path();
    try {
        std::printf("building a year of %d invoices with one detail row each...\n", invoices);
        const db::Coordinates where = makeDatabase(folder, invoices);
        db::Connection c;
        c.open(where);
        double bestBranch = 1e30, bestPlain = 1e30, bestHeaders = 1e30, bestKeep = 1e30, bestRebuild = 1e30;
        long updated = 0;
        // Rates that change every round, so every statement writes.
        const Currency rates[][2] = {{Currency::fromScaled(65, 2), Currency::fromUnits(3)},
                                     {Currency::fromScaled(165, 2), Currency::fromScaled(76, 1)},
                                     {Currency::fromScaled(70, 2), Currency::fromScaled(35, 1)}};
        for (int round = 0; round < 3; ++round) {
            const Currency pis = rates[round][0], cofins = rates[round][1];
            QElapsedTimer t;
            settle(c);
            t.start();
            updated = plainUpdate(c, pis, cofins, false);
            bestBranch = std::min(bestBranch, t.nsecsElapsed() / 1e9);
            settle(c);
            t.restart();
            if (plainUpdate(c, cofins, pis, true) != updated) throw std::runtime_error("the plain updates differ");
            bestPlain = std::min(bestPlain, t.nsecsElapsed() / 1e9);
            settle(c);
            t.restart();
            if (plainHeaders(c, pis) != updated) throw std::runtime_error("the headers differ from the rows");
            bestHeaders = std::min(bestHeaders, t.nsecsElapsed() / 1e9);
            settle(c);
            t.restart();
            recalculation(c, false, cofins, pis);
            bestKeep = std::min(bestKeep, t.nsecsElapsed() / 1e9);
            settle(c);
            t.restart();
            if (plainHeaders(c, cofins) != updated) throw std::runtime_error("the headers differ from the rows");
            bestHeaders = std::min(bestHeaders, t.nsecsElapsed() / 1e9);
            settle(c);
            t.restart();
            recalculation(c, true, pis, cofins);
            bestRebuild = std::min(bestRebuild, t.nsecsElapsed() / 1e9);
        }
        // The rebuild left one row per invoice with the last round's values.
        const db::Row check = c.selectOne(
            QStringLiteral("select count(*), sum(IT_VALOR_PIS) from ITEM_SERVICO where ID_EMPRESA = :E"),
            {{QStringLiteral("E"), kCompany}});
        const db::Row totals = c.selectOne(
            QStringLiteral("select sum(LA_VALOR_PIS) from LANCAMENTO_SERVICO where ID_EMPRESA = :E"),
            {{QStringLiteral("E"), kCompany}});
        c.close();
        if (updated != invoices || check.at(0).toInt() != invoices ||
            check.at(1).toCurrency() != totals.at(0).toCurrency()) {
            std::fprintf(stderr, "the runs left %d rows of %d (or totals apart from their rows)\n",
                         check.at(0).toInt(), invoices);
            return 1;
        }
        const double branchRate = updated / bestBranch;
        const double plainRate = updated / bestPlain;
        const double keepRate = updated / bestKeep;
        const double rebuildRate = updated / bestRebuild;
        // The floor of a recalculation is both writes it cannot avoid: the
        // rows' plain UPDATE and the headers' plain UPDATE.
        const double floorTime = bestPlain + bestHeaders;
        const double keepRatio = floorTime / bestKeep;
        const double rebuildRatio = floorTime / bestRebuild;
        std::printf("plain UPDATE of the branch's %ld detail rows of the product: %.3f s, %.0f rows/s\n", updated,
                    bestBranch, branchRate);
        std::printf("plain UPDATE of the same rows chosen by their invoice's date: %.3f s, %.0f rows/s\n", bestPlain,
                    plainRate);
        std::printf("plain UPDATE of the same invoices' PIS/COFINS totals: %.3f s; both plain UPDATEs: %.3f s\n",
                    bestHeaders, floorTime);
        std::printf("against the rows' UPDATE alone: keeping %.2f, rebuilding %.2f\n", bestPlain / bestKeep,
                    bestPlain / bestRebuild);
        std::printf("against the branch's UPDATE: keeping %.2f, rebuilding %.2f\n", keepRate / branchRate,
                    rebuildRate / branchRate);
        std::printf("recalculation keeping the rows: %.3f s, %.0f rows/s, ratio to both UPDATEs %.2f (bar %.2f) %s\n", bestKeep,
                    keepRate, keepRatio, kBar, keepRatio >= kBar ? "ok" : "BELOW");
        std::printf("recalculation rebuilding the rows: %.3f s, %.0f rows/s, ratio to both UPDATEs %.2f (bar %.2f) %s\n", bestRebuild,
                    rebuildRate, rebuildRatio, kBar, rebuildRatio >= kBar ? "ok" : "BELOW");
        if (!run.keep) db::Connection::dropDatabase(where);
        return keepRatio >= kBar && rebuildRatio >= kBar ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pis-cofins-bench: %s\n", e.what());
        return 1;
    }
}
