// The withholding launch of the general parameters over a year of a large
// branch's service notes: 20,000 notes with two ISS lines each, against
// plain prepared inserts of as many lines in the same run.
#include "bench_support.h"

#include "fiscal/dm_fiscal.h"
#include "parameters/general_parameters.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QTemporaryDir>
#include <cstdio>

namespace fiscal::bench {

namespace {

// The mode's description at the end of the file spells this count out as 20,000, so change both
// together.
constexpr int kNotes = 20000;
constexpr int kPersons = 1000;
constexpr int kLaunchBranch = 1;
// Holds notes without lines, which the plain inserts fill; the launch works in the other branch,
// so neither run touches the other's rows.
constexpr int kInsertBranch = 2;

// The service taxes of the regime: ISS, IRRF, Cont. Social, PIS, COFINS, INSS.
const char* const kServiceRows[] = {
    "INSERT INTO CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, "
    "ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) VALUES (91, 1, 1, 1, 1, 1, 'PADRAO')",
    "INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_VISUALIZAR_LANCAMENTO, IM_APURAR_PELA_MATRIZ, "
    "IM_BASE, IM_IMPOSTO, IM_ISENTAS, IM_OUTRAS) SELECT ID, D, D, K, '3', 'N', '3', '0', '3', '3' FROM ("
    "SELECT 9601 ID, 'ISS SERV' D, '06' K FROM RDB$DATABASE UNION ALL SELECT 9602, 'IRRF SERV', '07' FROM RDB$DATABASE "
    "UNION ALL SELECT 9603, 'CSLL SERV', '09' FROM RDB$DATABASE UNION ALL SELECT 9604, 'PIS SERV', '12' FROM RDB$DATABASE "
    "UNION ALL SELECT 9605, 'COFINS SERV', '04' FROM RDB$DATABASE UNION ALL SELECT 9606, 'INSS SERV', '14' FROM RDB$DATABASE)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "SELECT 991, ID_IMPOSTO, '2020-01-01', 'M', ID_IMPOSTO FROM IMPOSTO WHERE ID_IMPOSTO BETWEEN 9601 AND 9606",
};

// The notes of a branch spread over 2024, persons in turn; with their two
// ISS lines (rates 2 and 5) when asked.
void fillNotes(db::Connection& c, int branch, bool withLines)
{
    // Persons, notes and lines go in under one transaction, committed at the end, so a failure
    // part way leaves no half-filled branch.
    db::Transaction t(c);
    t.start();
    // The persons belong to the company, not to a branch, and this function runs once per branch.
    // The second run therefore meets the same ids, and MATCHING updates them where a plain insert
    // would collide.
    db::Query person(t, QStringLiteral("UPDATE OR INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO,"
                                       " RE_RAZAO_SOCIAL, RE_CONTRIBUINTE) VALUES (91, :R, 99101, 'TOMADOR', 'N')"
                                       " MATCHING (ID_EMPRESA, ID_REPRESENTANTE)"));
    for (int p = 0; p < kPersons; ++p) {
        person.bind(QStringLiteral("R"), 1000 + p);
        person.execute();
    }
    // The marker :L is used three times, so a note's id is also its first and last number.
    db::Query header(t, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL,"
        " LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO,"
        " DT_UPDATE, LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO, LA_IMPORTACAO) VALUES (91, :F, :L, :L, :L, 'NFS',"
        " '1', :R, :D, :V, 1, CURRENT_TIMESTAMP, 'P', 1, 1, 'N')"));
    db::Query line(t, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE,"
        " IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
        " VALUES (91, :F, :L, 9601, :B, :A, :T, 0, 0, 0)"));
    // Note 29 (counting from 0) gets person 1029, the date 2 June 2024 and a base of 129. The day
    // never passes 28, so each date is valid, February's included.
    for (int i = 0; i < kNotes; ++i) {
        const Currency base = Currency::fromUnits(100 + i % 300);
        // The note's value is twice the base because its two lines each carry the full base.
        header.bind({{QStringLiteral("F"), branch}, {QStringLiteral("L"), 1 + i},
                     {QStringLiteral("R"), 1000 + i % kPersons},
                     {QStringLiteral("D"), QDate(2024, 1 + i % 12, 1 + i % 28)}, {QStringLiteral("V"), base * 2}});
        header.execute();
        // The branch for plain inserts gets its headers only; its lines are written later, inside
        // the timer.
        if (!withLines) continue;
        // Both lines carry tax 9601 and the same base and differ by rate: a base of 100 gives
        // taxes of 2 and 5.
        for (int rate : {2, 5}) {
            line.bind({{QStringLiteral("F"), branch}, {QStringLiteral("L"), 1 + i}, {QStringLiteral("B"), base},
                       {QStringLiteral("A"), rate},
                       {QStringLiteral("T"), Currency::percentOf(base, Currency::fromUnits(rate))}});
            line.execute();
        }
    }
    t.commit();
}

int runWithholding(const Options& options)
{
    // The options are copied because the caller's are const. With no history lines the second
    // branch, which takes the history place of the pair, starts without any.
    Options o = options;
    o.historyLines = 0;
    std::printf("Making the database (%d service notes, %d ISS lines)...\n", kNotes, 2 * kNotes);
    std::fflush(stdout);
    const db::Coordinates where = makeDatabase(o, QStringLiteral("withholding-bench.fdb"), {{kLaunchBranch, kInsertBranch}});
    {
        db::Connection c;
        c.open(where);
        // The array's order counts: the regime rows are selected from the taxes inserted just
        // before them, and the notes that follow name the configuration and tax 9601.
        for (const char* s : kServiceRows) c.execute(QString::fromUtf8(s));
        fillNotes(c, kLaunchBranch, true);
        fillNotes(c, kInsertBranch, false);
    }

    // Plain prepared inserts of as many lines as the launch walks, one transaction.
    PathRun inserts;
    // Counts lines, not notes, as the launch below does too, so both rates are in the same unit.
    inserts.documents = 2 * kNotes;
    {
        db::Connection c;
        c.open(where);
        inserts.seconds = timed([&] {
            db::Transaction t(c);
            t.start();
            db::Query line(t, QStringLiteral(
                "INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE,"
                " IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL)"
                " VALUES (91, :F, :L, 9601, 100, :A, 2, 0, 0, 0)"));
            for (int i = 0; i < 2 * kNotes; ++i) {
                line.bind({{QStringLiteral("F"), kInsertBranch}, {QStringLiteral("L"), 1 + i / 2},
                           {QStringLiteral("A"), i % 2 ? 5 : 2}});
                line.execute();
            }
            t.commit();
        });
    }

    // The launch of every withholding over the whole year.
    PathRun launch;
    // These are the ISS lines the launch has to read, not the rows it writes; the written rows are
    // counted separately.
    launch.documents = 2 * kNotes;
    long written = 0;
    {
        // Declared before the settings object that is given its path, so the folder is removed
        // only after that object is gone.
        QTemporaryDir settings;
        core::TsysControl control(settings.path());
        control.company = kCompany;
        control.branch = kLaunchBranch;
        control.year = 2024;
        control.month = 1;
        core::TsysDataModules data(control);
        data.TarvelServer().connection().open(where);
        core::TsysDataModules_Fiscal fm(data, control);
        fm.LoadCurrentRegime();
        movements::GeneralParametersModel m(fm, kCompany, kLaunchBranch, 2024);
        movements::WithholdingTaxes taxes;
        // All five withholdings are switched on, so the measured launch covers each of them.
        taxes.irrf = taxes.csll = taxes.cofins = taxes.pis = taxes.inss = true;
        movements::WithholdingRates rates;
        rates.irrf = Currency::fromUnits(1) + Currency::fromRaw(5000);
        rates.csll = Currency::fromUnits(1);
        rates.cofins = Currency::fromUnits(3);
        rates.pis = Currency::fromRaw(6500);
        rates.inss = Currency::fromUnits(11);
        // Only the launch is timed; the connection, the regime and the rates are ready before it.
        launch.seconds = timed([&] { m.launch(taxes, rates, 1, 12); });
        // fillNotes wrote nothing but tax 9601 in this branch, so rows with another tax came from
        // the launch.
        written = data.database()
                      .selectAll(QStringLiteral("select count(*) from ITEM_LANCAMENTO_SERVICO where ID_EMPRESA = 91"
                                                " and ID_FILIAL = :F and ID_IMPOSTO <> 9601"),
                                 {{"F", kLaunchBranch}})
                      .front()
                      .at(0)
                      .toInt64();
    }

    std::printf("prepared inserts: %.0f lines/s (%.2f s)\n", inserts.rate(), inserts.seconds);
    std::printf("launch: %.0f ISS lines walked/s (%.2f s), %ld withholding lines written\n", launch.rate(),
                launch.seconds, written);
    printRatio(QStringLiteral("launch / prepared inserts"), launch.rate() / inserts.rate(), QStringLiteral("(bar >= 0.25)"));
    dropDatabase(o, where);
    // The printed bar and this test both hold the limit of 0.25 and must change together. With
    // inserts at 40,000 lines/s, a launch at 10,000 still returns 0, and a slower one returns 1.
    return launch.rate() >= 0.25 * inserts.rate() ? 0 : 1;
}

// The object's construction at start-up is what makes the mode known, with runWithholding as its
// entry point.
const RegisterMode withholding{Mode{QStringLiteral("withholding"),
                                    QStringLiteral("the withholding launch over 20,000 service notes"),
                                    runWithholding}};

}  // namespace

}  // namespace fiscal::bench
