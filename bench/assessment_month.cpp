// The month's assessment (SP_CALCULA_APURACAO) against its floor: the same
// lines summed by plain SELECT SUM ... GROUP BY statements with the same
// joins, which is all the assessment must read. A copy of the tests' schema
// database gets the assessment fixture's branch (tests/data/schema/
// assessment/month.sql) and a month of N tax lines (half exits, three tenths
// entries, two tenths services, two taxes a posting, every day, three
// persons of three states). The pass line by line that the assessment used
// to make runs too, in the same run, for comparison. Each is timed three
// times alternately and the best kept, at a tenth of N and at N, so that the
// growth shows as well.
//
//   assessment-month-bench [--lines N] [--folder DIR]
//
// Bar: the assessment within 1.5 times the grouped sums, and ten times the
// lines within eleven times the time. The exit status is 1 below the bar.
#include "bench_cli.h"
#include "db/database.h"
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

// Posting dates are counted from this day. The same month stands as date literals in kMonthParams
// and in the statements of groupedSums, so a change of month has to reach all of them or the sums
// and the assessment would read different lines.
const QDate kFirst(2024, 3, 1);
const QDate kLast(2024, 3, 31);

// Postings of company 71 branch 1 with numbers from `from`, `lines` tax lines.
void fillMonth(db::Connection& c, int from, int lines)
{
    // The whole fill is one transaction, committed at the end, so the transactions that measure
    // opens afterwards find the complete month.
    db::Transaction tx(c);
    tx.start();
    // Each statement is made once here and bound again for each posting. :ID stands for both the
    // key and the invoice numbers, so one bind fills them all.
    db::Query exitHeader(tx, QStringLiteral(
        "INSERT INTO LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO, "
        "DT_UPDATE) VALUES (71, 1, :ID, :ID, :ID, 'NF', '9', :P, :D, 0, 1, CURRENT_TIMESTAMP)"));
    db::Query entryHeader(tx, QStringLiteral(
        "INSERT INTO LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, "
        "LA_SERIE, ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, ID_USUARIO, DT_UPDATE) "
        "VALUES (71, 1, :ID, :ID, 'NF', '9', :P, :D, :D, 0, 1, CURRENT_TIMESTAMP)"));
    db::Query serviceHeader(tx, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO, "
        "DT_UPDATE, LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) VALUES (71, 1, :ID, :ID, :ID, 'NFS', '9', :P, "
        ":D, 0, 1, CURRENT_TIMESTAMP, 'P', 1, 1)"));
    // A table name cannot be a parameter, so %1 is replaced in the text. Exits and entries take
    // the same columns and can share it; service lines have no CFOP and need a statement of their
    // own.
    const QString goods = QStringLiteral(
        "INSERT INTO %1 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, ID_CONFIGURACAO_CONTABIL, ID_CUSTO, "
        "IT_VALOR_CONTABIL) VALUES (71, 1, :ID, :C, :IMP, :B, 17, :T, 0, :O, 1, 1, 0)");
    db::Query exitLine(tx, goods.arg(QStringLiteral("ITEM_LANCAMENTO_SAIDA")));
    db::Query entryLine(tx, goods.arg(QStringLiteral("ITEM_LANCAMENTO_ENTRADA")));
    db::Query serviceLine(tx, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
        "VALUES (71, 1, :ID, :IMP, :B, 5, :T, 0, 0, 0)"));
    // Indexed by person - 1, so the CFOP's first digit follows the person: person 2 gets 6.102 on
    // an exit and 2.102 on an entry.
    const char* exitCodes[] = {"5.102", "6.102", "7.102"};
    const char* entryCodes[] = {"1.102", "2.102", "3.102"};
    // A posting carries two tax lines, hence half as many postings as lines: 10000 lines make 5000
    // postings. An odd count comes out one line short.
    for (int n = 0; n < lines / 2; ++n) {
        const int id = from + n;
        const int person = 1 + n % 3;
        // The remainders by 3, 31 and 10 share no factor, so each mix of person, day and kind
        // turns up once in 930 postings. Posting n = 30 falls on March 31 and n = 31 on March 1
        // again.
        const QDate day = kFirst.addDays(n % 31);
        const int kind = n % 10;  // 0-4 exits, 5-7 entries, 8-9 services
        db::Query& header = kind < 5 ? exitHeader : kind < 8 ? entryHeader : serviceHeader;
        header.bind(QStringLiteral("ID"), id).bind(QStringLiteral("P"), person).bind(QStringLiteral("D"), day);
        header.execute();
        for (int tax : {9701, 9702}) {
            // Base and tax come from n alone, so a repeated run gives the same data. Both are
            // given with scale 2: n = 1 makes 10037 and 1711, that is 100.37 and 17.11. The tax is
            // a sequence of its own, not the base times the rate.
            const db::Value base = db::Value::decimal(10000 + (n * 37) % 90000, 2);
            const db::Value value = db::Value::decimal(1700 + (n * 11) % 9000, 2);
            if (kind < 8) {
                // The same test on kind picks the header, the line statement and the CFOP table;
                // they must agree, since groupedSums joins a line to the header of its own kind by
                // ID.
                db::Query& line = kind < 5 ? exitLine : entryLine;
                line.bind(QStringLiteral("ID"), id)
                    .bind(QStringLiteral("C"), QString::fromLatin1((kind < 5 ? exitCodes : entryCodes)[person - 1]))
                    .bind(QStringLiteral("IMP"), tax)
                    .bind(QStringLiteral("B"), base)
                    .bind(QStringLiteral("T"), value)
                    .bind(QStringLiteral("O"), db::Value::decimal(n % 500, 2));
                line.execute();
            } else {
                // Services swap the first tax for 9703 and keep 9702, so 9702 occurs in all three
                // kinds of posting. C and O are not bound because this statement has no such
                // parameters.
                serviceLine.bind(QStringLiteral("ID"), id)
                    .bind(QStringLiteral("IMP"), tax == 9701 ? 9703 : 9702)
                    .bind(QStringLiteral("B"), base)
                    .bind(QStringLiteral("T"), value);
                serviceLine.execute();
            }
        }
    }
    tx.commit();
}

// The dates 10, 20 and 15 are the bounds of the ten-day parts and of the half month. PARTS cuts at
// the same days, which keeps the groups of both sides comparable.
const QString kMonthParams = QStringLiteral(
    "(71, 1, DATE '2024-03-01', DATE '2024-03-31', 'S', DATE '2024-03-10', DATE '2024-03-20', "
    "DATE '2024-03-15', '1')");

// Runs either assessment procedure with the same arguments, so the two timings differ by the
// procedure alone. The name goes into the text because it cannot be bound. Start and commit are
// inside, so they count in the measured time.
void assess(db::Connection& c, const char* procedure)
{
    db::Transaction tx(c);
    tx.start();
    db::Query q(tx, QStringLiteral("EXECUTE PROCEDURE %1 %2").arg(QLatin1String(procedure), kMonthParams));
    q.execute();
    tx.commit();
}

// The ten-day part and the half of the month a line's date falls in: the
// sub-period key of the accumulators.
#define PARTS(date)                                                                              \
    "CASE WHEN " date " <= DATE '2024-03-10' THEN '1' WHEN " date " <= DATE '2024-03-20' THEN '2' " \
    "ELSE '3' END, IIF(" date " <= DATE '2024-03-15', '1', '2')"

// What the assessment must read: each kind's lines with the same joins,
// summed on the accumulators' keys.
long groupedSums(db::Connection& c)
{
    // GROUP BY goes by column position, and PARTS yields two columns: the exits have nine keys
    // before it and so group by 1 to 11. Adding or removing a key means renumbering the list. The
    // LEFT JOINs keep a line whose person, city, tax or CFOP is not found; an inner join would
    // drop it and lower the floor.
    static const char* const statements[] = {
        "SELECT M.ID_UF, R.RE_CONTRIBUINTE, I.ID_CODIGO_FISCAL, I.ID_IMPOSTO, IM.IM_TIPO, CF.CF_CLASSE_FISCAL,"
        " I.IT_SUB_COFINS, I.IT_SUB_PIS, I.IT_SUB_IPI, " PARTS("L.LA_SAIDA") ", SUM(I.IT_VALOR_BASE), SUM(I.IT_VALOR_IMPOSTO),"
        " SUM(I.IT_VALOR_ISENTAS), SUM(I.IT_VALOR_OUTRAS), SUM(I.IT_VALOR_CONTABIL)"
        " FROM LANCAMENTO_SAIDA L JOIN ITEM_LANCAMENTO_SAIDA I ON I.ID_EMPRESA = L.ID_EMPRESA"
        " AND I.ID_FILIAL = L.ID_FILIAL AND I.ID_LANCAMENTO = L.ID_LANCAMENTO"
        " LEFT JOIN REPRESENTANTE R ON R.ID_EMPRESA = L.ID_EMPRESA AND R.ID_REPRESENTANTE = L.ID_REPRESENTANTE"
        " LEFT JOIN MUNICIPIO M ON M.ID_MUNICIPIO = R.ID_MUNICIPIO LEFT JOIN IMPOSTO IM ON IM.ID_IMPOSTO = I.ID_IMPOSTO"
        " LEFT JOIN CODIGO_FISCAL CF ON CF.ID_CODIGO_FISCAL = I.ID_CODIGO_FISCAL"
        " WHERE L.ID_EMPRESA = 71 AND L.ID_FILIAL = 1 AND L.LA_SAIDA BETWEEN DATE '2024-03-01' AND DATE '2024-03-31'"
        " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11",
        "SELECT M.ID_UF, UF.UF_LOCAL_GEOGRAFICO, R.RE_CONTRIBUINTE, I.ID_CODIGO_FISCAL, I.ID_IMPOSTO, IM.IM_TIPO,"
        " CF.CF_CLASSE_FISCAL, " PARTS("L.LA_ENTRADA") ", SUM(I.IT_VALOR_BASE), SUM(I.IT_VALOR_IMPOSTO), SUM(I.IT_VALOR_ISENTAS),"
        " SUM(I.IT_VALOR_OUTRAS), SUM(I.IT_VALOR_CONTABIL)"
        " FROM LANCAMENTO_ENTRADA L JOIN ITEM_LANCAMENTO_ENTRADA I ON I.ID_EMPRESA = L.ID_EMPRESA"
        " AND I.ID_FILIAL = L.ID_FILIAL AND I.ID_LANCAMENTO = L.ID_LANCAMENTO"
        " LEFT JOIN REPRESENTANTE R ON R.ID_EMPRESA = L.ID_EMPRESA AND R.ID_REPRESENTANTE = L.ID_REPRESENTANTE"
        " LEFT JOIN MUNICIPIO M ON M.ID_MUNICIPIO = R.ID_MUNICIPIO LEFT JOIN UF ON UF.ID_UF = M.ID_UF"
        " LEFT JOIN IMPOSTO IM ON IM.ID_IMPOSTO = I.ID_IMPOSTO"
        " LEFT JOIN CODIGO_FISCAL CF ON CF.ID_CODIGO_FISCAL = I.ID_CODIGO_FISCAL"
        " WHERE L.ID_EMPRESA = 71 AND L.ID_FILIAL = 1 AND L.LA_ENTRADA BETWEEN DATE '2024-03-01' AND DATE '2024-03-31'"
        " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9",
        "SELECT L.LA_SITUACAO, M.ID_UF, I.ID_IMPOSTO, IM.IM_TIPO, " PARTS("L.LA_SAIDA") ", SUM(I.IT_VALOR_BASE), SUM(I.IT_VALOR_IMPOSTO),"
        " SUM(I.IT_VALOR_ISENTAS), SUM(I.IT_VALOR_OUTRAS), SUM(I.IT_VALOR_CONTABIL)"
        " FROM LANCAMENTO_SERVICO L JOIN ITEM_LANCAMENTO_SERVICO I ON I.ID_EMPRESA = L.ID_EMPRESA"
        " AND I.ID_FILIAL = L.ID_FILIAL AND I.ID_LANCAMENTO = L.ID_LANCAMENTO"
        " LEFT JOIN REPRESENTANTE R ON R.ID_EMPRESA = L.ID_EMPRESA AND R.ID_REPRESENTANTE = L.ID_REPRESENTANTE"
        " LEFT JOIN MUNICIPIO M ON M.ID_MUNICIPIO = R.ID_MUNICIPIO LEFT JOIN IMPOSTO IM ON IM.ID_IMPOSTO = I.ID_IMPOSTO"
        " WHERE L.ID_EMPRESA = 71 AND L.ID_FILIAL = 1 AND L.LA_SAIDA BETWEEN DATE '2024-03-01' AND DATE '2024-03-31'"
        " GROUP BY 1, 2, 3, 4, 5, 6",
    };
    // Only the number of groups is kept; the sums themselves are fetched and dropped.
    long groups = 0;
    db::Transaction tx(c, db::TransactionOptions{true, 0});
    tx.start();
    for (const char* sql : statements) {
        db::Query q(tx, QString::fromLatin1(sql));
        // The rows are fetched to the end, so the time covers the whole grouping and not just the
        // opening of the cursor.
        q.execute();
        while (q.next()) ++groups;
        q.close();
    }
    tx.commit();
    return groups;
}

// Best seconds of each contender. They start far above any real time, so the first round replaces
// them through std::min.
struct Times {
    double floor = 1e30, grouped = 1e30, lineByLine = 1e30;
};

// Times the three contenders on whatever lines the database holds at the call, so main calls it
// once after each fill.
Times measure(db::Connection& c)
{
    Times t;
    groupedSums(c);  // warms the engine's cache for all
    // The contenders take turns within a round, so a slow spell of the machine is less likely to
    // fall on one of them alone, and the minimum drops the disturbed rounds.
    for (int round = 0; round < 3; ++round) {
        t.floor = std::min(t.floor, seconds([&] { groupedSums(c); }));
        t.grouped = std::min(t.grouped, seconds([&] { assess(c, "SP_CALCULA_APURACAO"); }));
        t.lineByLine = std::min(t.lineByLine, seconds([&] { assess(c, "SP_CALCULA_APURACAO_POR_LINHA"); }));
    }
    return t;
}

}  // namespace

// Exit status 2 means the run could not be made (bad options, no template, an exception), which
// keeps it apart from 1, a bar missed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<bench::SizeAndFolder> options =
        bench::sizeAndFolder(app.arguments(), "assessment-month-bench", "--lines", 100000);
    if (!options) return 2;
    int lines = options->size;
    const QString folder = options->folder;
    // With 20 lines the tenth is 2, just one posting; fewer would leave the small month empty. A
    // size that is not a number reads as 0 and ends up here as 20 too.
    lines = std::max(lines, 20);
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    // Declared outside the try block, so the connection inside is gone before the folder is
    // deleted. A folder given by --folder is left with its database.
    QTemporaryDir temp;
    const QString dir = folder.isEmpty() ? temp.path() : folder;
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/assessment-bench.fdb");
    // QFile::copy refuses to overwrite, so the file of an earlier run has to go first.
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb"), file)) {
        std::fprintf(stderr, "sem o banco modelo %s\n", FISCAL_TEMPLATE_DIR "/fiscal.fdb");
        return 2;
    }
    // The copy takes over the template's permissions, which may be read-only, while the fixture
    // and the fills must write.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    try {
        db::Connection c;
        c.open(db::Coordinates{file});
        test::runFixture(c, QStringLiteral("schema/assessment/month.sql"));
        // The line by line procedure is created from the tests' data before the first measure,
        // which calls it by name.
        QFile old(test::testDataPath(QStringLiteral("schema/assessment/calcula_apuracao_por_linha.sql")));
        if (!old.open(QIODevice::ReadOnly)) throw std::runtime_error("sem o procedimento linha a linha");
        c.executeRaw(QString::fromUtf8(old.readAll()));

        // The first fill leaves a tenth of the lines for the small measure.
        fillMonth(c, 1000, lines / 10);
        const Times small = measure(c);
        // Adds the other nine tenths to the lines already there, so the large measure sees N in
        // all. With N = 100000 the first fill used IDs 1000 to 5999 and this one starts at 101000,
        // so no key repeats.
        fillMonth(c, 1000 + lines, lines - lines / 10);
        const Times large = measure(c);
        // Counted again outside the clock, just for the report.
        const long groups = groupedSums(c);
        for (auto [n, t] : {std::pair{lines / 10, small}, std::pair{lines, large}})
            std::printf("%7d linhas: somas agrupadas %.3f s, apuração %.3f s (%.2f×), linha a linha %.3f s (%.2f×)\n",
                        n, t.floor, t.grouped, t.grouped / t.floor, t.lineByLine, t.lineByLine / t.floor);
        // The first bar compares two times at the full size, the second the assessment with itself
        // at the two sizes. With 0.20 s at N/10, 2.10 s at N and a floor of 1.50 s, the ratio is
        // 1.40 and the growth 10.5, and both pass.
        const double ratio = large.grouped / large.floor;
        const double growth = large.grouped / small.grouped;
        std::printf("%ld grupos; apuração / somas agrupadas %.2f (máximo 1.50); 10× as linhas em %.1f× o tempo "
                    "(máximo 11)\n",
                    groups, ratio, growth);
        return ratio <= 1.5 && growth <= 11.0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
