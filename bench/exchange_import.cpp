// The exchange-file import of document lines against the floor of what it
// must write: a file of N "02" lines (default 50,000: N/2 exit documents of
// two rates, 17 % and 12 %, to the default customer) is imported into a
// copy of the tests' schema database with the fiscal seed through the
// import run, and beside it, into another copy, the same calls with the
// same values are made directly: SP_LOCATE_LANCAMENTO for every line, then
// SP_INSERT_LANCAMENTO_SAIDA for the first line of a document or the totals
// update for the second, and SP_INSERT_ITEM_SAIDA, each prepared once, in
// one transaction. Then both run again on a file of half the lines. Each is
// timed three times, alternately, on fresh databases, the best kept. The import
// is held to 40 % of the floor's rate, and the full file to at most 2.2
// times the time of the half.
//
//   exchange-import-bench [--lines N] [--folder DIR]
//
// Prints "Linhas: " as the run advances, then the rates and ratios; the
// exit status is 1 below a bar.
#include "bench_cli.h"
#include "db/database.h"
#include "exchange/document_lines.h"
#include "exchange/error_list.h"
#include "exchange/import_run.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace fiscal;
using bench::seconds;

// The count query in importRun spells this 2 out in its SQL text, so the two have to change
// together.
constexpr int kCompany = 2;

// Pads with zeros on the left: field(7, 6) gives "000007". The width is a minimum, so a longer
// value is not cut and would push the columns after it to the right.
QString field(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Builds the whole file in memory, two heading lines and then the document lines. Amounts and
// rates carry two implied decimals, to agree with what floorRun writes: 100000 is a base of
// 1000.00, 17000 a tax of 170.00 and 1700 a rate of 17 %.
QByteArray exchangeFile(int lines)
{
    // The heading carries the period, 01032026 to 31032026, which importRun hands to the line
    // handler. Names are padded to 60 characters because columns are found by position.
    QByteArray out = QByteArray("BROVIK 2.10 ") + QByteArray("Fiscal").leftJustified(60, ' ') +
                     "0103202631032026BROVIK GESTAO\r\n" + "000000100002" +
                     QByteArray("EMPRESA MODELO LTDA").leftJustified(60, ' ') +
                     QByteArray("LOJA CENTRO").leftJustified(60, ' ') + "\r\n";
    for (int i = 0; i < lines; ++i) {
        // Integer division pairs the lines: i = 0 and 1 give document 1, i = 2 and 3 give document
        // 2. floorRun derives number and rate in the same way, and the two must stay alike for the
        // comparison to hold.
        const int number = 1 + i / 2;
        const int rate = i % 2 == 0 ? 17 : 12;
        // The number is written twice. The six-digit column takes it modulo 1,000,000 so that it
        // cannot outgrow its width, while the ten-digit one near the end holds it whole.
        const QString l = QStringLiteral("02") + "00001" + "00002" + QString(14, u'0') + "05032026" + "06032026" +
                          "1  " + field(number % 1000000, 6) + "5102" + "NS" + field(100000, 14) +
                          field(1000 * rate, 14) + field(rate * 100, 4) + field(0, 14) + field(0, 14) + "00001" +
                          QString(13, u' ') + QString(50, u' ') + QString(10, u' ') + "1" + "NF " +
                          field(number, 10);
        // Latin-1 gives one byte per character, so the widths counted in characters are also the
        // widths in bytes.
        out += l.toLatin1() + "\r\n";
    }
    return out;
}

// Returns the path of a newly seeded copy. The connection used for seeding is local and gone on
// return, before the caller opens its own.
QString freshDatabase(const QString& dir, const QString& name)
{
    const QString file = dir + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so the copy left by the previous round has to go first. If
    // it cannot be removed, the copy fails and the exception ends the run.
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb"), file))
        throw std::runtime_error("sem o banco modelo " FISCAL_TEMPLATE_DIR "/fiscal.fdb");
    // The copy takes over the template's permissions, and a read-only template would otherwise
    // give a database that cannot be written.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Connection c;
    c.open(db::Coordinates{file});
    test::runFixture(c, QStringLiteral("import/fiscal_seed.sql"));
    return file;
}

// The import run as the wizard makes it.
double importRun(const QString& dir, const QString& database, const QByteArray& bytes, int lines)
{
    // The working month is that of the file's dates, March 2026. This setup, up to the call of
    // Executa, stays outside the measured time.
    core::TsysControl control{dir};
    control.company = kCompany;
    control.branch = 1;
    control.year = 2026;
    control.month = 3;
    control.user = 2;
    core::TsysDataModules data{control};
    data.TarvelServer().connection().open(db::Coordinates{database});
    core::TsysDataModules_Fiscal fm{data, control};
    fm.RefreshCache(0);
    fm.LoadCurrentRegime();
    exchange::MapeamentoFiliais mapping;
    // Ties the file's branch 00002 to branch 1 of company 2, where floorRun writes too. Mapeia
    // works on the two lists, so they are set before it.
    mapping.setOrigens({{false, 1, 0, 0, 2, {}, QStringLiteral("00002-LOJA CENTRO"), {}}});
    mapping.setDestinos({{false, kCompany, 0, 1, 0, {}, QStringLiteral("00001-EXEMPLO MATRIZ"), {}}});
    mapping.Mapeia(0, 0);
    // Read here for the period in its heading. Executa gets the raw bytes again, so whatever
    // reading it does itself counts in its time.
    const auto file = exchange::ImportaArquivo(bytes);
    exchange::ErrorList errors;
    exchange::LinhasLancamento handler(fm, file->header.first, file->header.last);
    exchange::ExecutaImportacao run(fm, {kCompany, 2, QStringLiteral("1"), QStringLiteral("1")}, mapping, errors);
    run.addHandler(handler.handler());
    // Runs inside the measured time, hence a message just once in 5000 lines. The flush lets
    // progress show even when the output goes to a pipe.
    run.onLine = [](int line) {
        if (line % 5000 == 0) {
            std::printf("Linhas: %d\n", line);
            std::fflush(stdout);
        }
        return true;
    };
    const double s = seconds([&] { run.Executa(bytes); });
    // A single entry in the error list voids the measurement: its text is thrown and main ends
    // with status 2.
    if (!errors.isEmpty()) throw std::runtime_error(errors.linhas().front().texto.toStdString());
    // Counts the company's items in the whole table, so the figure equals lines only on a fresh
    // copy whose seed brings none. A database used twice would fail here.
    const int items = data.database()
                          .selectOne(QStringLiteral("select count(*) from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = 2"))
                          .at(0)
                          .toInt();
    if (items != lines) throw std::runtime_error("a importação não gravou uma linha por registro");
    return s;
}

// The same calls with the same values, nothing else.
double floorRun(const QString& database, int lines)
{
    // Opening the database is left out of the time, as it is in importRun.
    db::Connection c;
    c.open(db::Coordinates{database});
    return seconds([&] {
        db::ScopedTransaction tx(c);
        const QDateTime now = QDateTime::currentDateTime();
        // Lives outside the loop because the second line of a document needs the id that the first
        // one received.
        int id = 0;
        for (int i = 0; i < lines; ++i) {
            const int number = 1 + i / 2;
            const int rate = i % 2 == 0 ? 17 : 12;
            // The tax on a base of 1000 is ten times the rate: 170 at 17 %, 120 at 12 %.
            const Currency tax = Currency::fromUnits(10 * rate);
            // On even lines the result goes unused, but the call is still part of the cost. On odd
            // lines it supplies the tax total stored so far.
            const db::Row found = c.lookupProcedure(
                QStringLiteral("SP_LOCATE_LANCAMENTO"),
                {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", 1}, {"PID_REPRESENTANTE", 1}, {"PLA_SERIE", "1"},
                 {"PLA_NOTA_FISCAL_INICIAL", number}, {"PLA_NOTA_FISCAL_FINAL", number}, {"PTIPO", "S"},
                 {"PLA_IMPORTACAO", "S"}, {"PLA_PRIMEIRO_DIA", QDate(2026, 3, 1)},
                 {"PLA_ULTIMO_DIA", QDate(2026, 3, 31)}});
            if (i % 2 == 0) {
                id = c.executeProcedure(
                          QStringLiteral("SP_INSERT_LANCAMENTO_SAIDA"),
                          {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", 1}, {"PID_LANCAMENTO", 0},
                           {"PLA_ESPECIE", "NF "}, {"PLA_SERIE", "1"}, {"PID_REPRESENTANTE", 1},
                           {"PLA_VALOR_CONTABIL", Currency::fromUnits(1000)}, {"PLA_TIPO", "1"}, {"PLA_FILIAL", 0},
                           {"PID_USUARIO", 2}, {"PDT_UPDATE", now}, {"PLA_TOT_ICMS", tax},
                           {"PLA_TOT_SUBST", Currency()}, {"PLA_TOT_IPI", Currency()}, {"PLA_TOT_OUTRO", Currency()},
                           {"PLA_IMPORTACAO", "S"}, {"PLA_NOTA_FISCAL_INICIAL", number},
                           {"PLA_NOTA_FISCAL_FINAL", number}, {"PLA_SAIDA", QDate(2026, 3, 5)},
                           {"PID_CENTRO_CUSTO", 1}})
                         .value(QStringLiteral("RID_LANCAMENTO"))
                         .toInt();
            } else {
                // Brings the document up to both lines: the 170 just found plus 120 makes a tax
                // total of 290, and the value becomes 2000.
                c.execute(QStringLiteral("update lancamento_saida set\nLA_TOT_ICMS =:tot_icms,\nLA_TOT_SUBST=:tot_subst,"
                                         "\nLA_TOT_IPI  =:tot_ipi,\nLA_TOT_OUTRO=:tot_outro,\nLA_VALOR_CONTABIL="
                                         ":valor_contabil\nwhere id_empresa =:id_empresa and id_filial=:id_filial and "
                                         "id_lancamento=:id_lancamento"),
                          {{"tot_icms", found.value(QStringLiteral("RLA_TOT_ICMS")).toCurrency() + tax},
                           {"tot_subst", Currency()},
                           {"tot_ipi", Currency()},
                           {"tot_outro", Currency()},
                           {"valor_contabil", Currency::fromUnits(2000)},
                           {"id_empresa", kCompany},
                           {"id_filial", 1},
                           {"id_lancamento", id}});
            }
            // Runs for both lines of a document; by now id is set, either in this pass or in the
            // one before.
            c.executeProcedure(QStringLiteral("SP_INSERT_ITEM_SAIDA"),
                               {{"PID_EMPRESA", kCompany}, {"PID_FILIAL", 1}, {"PID_LANCAMENTO", id},
                                {"PID_CODIGO_FISCAL", "5.102"}, {"PID_IMPOSTO", 5},
                                {"PIT_VALOR_BASE", Currency::fromUnits(1000)},
                                {"PIT_ALIQUOTA", Currency::fromUnits(rate)}, {"PIT_VALOR_IMPOSTO", tax},
                                {"PIT_VALOR_ISENTAS", Currency()}, {"PIT_VALOR_OUTRAS", Currency()},
                                {"PIT_OBSERVACAO", QString()}, {"PIT_TVA", Currency()},
                                {"PIT_VALOR_ICMS", Currency()}, {"PID_DETALHE_FISCAL", 0}, {"PID_CUSTO", 1},
                                {"PID_CONFIGURACAO_CONTABIL", 1}, {"PIT_VALOR_CONTABIL", Currency::fromUnits(1000)},
                                {"PIT_SUB_COFINS", "N"}, {"PIT_SUB_PIS", "N"}, {"PIT_SUB_IPI", "S"}});
        }
        // Committed within the timed block, so the cost of making the rows permanent counts.
        tx.commit();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<bench::SizeAndFolder> options =
        bench::sizeAndFolder(app.arguments(), "exchange-import-bench", "--lines", 50000);
    if (!options) return 2;
    int lines = options->size;
    const QString folder = options->folder;
    // Rounds down to a multiple of four, with a minimum of 20, so that half the lines is still
    // even and no document is split: 50,003 becomes 50,000, and 30 becomes 28 with a half of 14.
    lines = std::max(20, lines / 4 * 4);
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    // The temporary folder is deleted with this object when main ends; databases written to a
    // folder given by the user stay there.
    QTemporaryDir temp;
    const QString dir = folder.isEmpty() ? temp.path() : folder;
    QDir().mkpath(dir);
    try {
        const int half = lines / 2;
        const QByteArray full = exchangeFile(lines), small = exchangeFile(half);
        double floorSeconds = 1e30, floorHalf = 1e30, importSeconds = 1e30, importHalf = 1e30;
        for (int round = 0; round < 3; ++round) {
            // The fresh database is an argument, made before floorRun starts its clock, so copying
            // and seeding are not measured. The same holds for the three calls below.
            floorSeconds = std::min(floorSeconds, floorRun(freshDatabase(dir, QStringLiteral("floor.fdb")), lines));
            floorHalf = std::min(floorHalf, floorRun(freshDatabase(dir, QStringLiteral("floorhalf.fdb")), half));
            importSeconds =
                std::min(importSeconds, importRun(dir, freshDatabase(dir, QStringLiteral("import.fdb")), full, lines));
            importHalf =
                std::min(importHalf, importRun(dir, freshDatabase(dir, QStringLiteral("half.fdb")), small, half));
        }
        const double floorRate = lines / floorSeconds, importRate = lines / importSeconds;
        // Both runs cover the same lines, so the ratio is the floor's time over the import's: 4 s
        // against 8 s gives 0.50. A cost that grows evenly with the lines gives a growth of 2.00.
        const double ratio = importRate / floorRate, growth = importSeconds / importHalf;
        std::printf("piso (mesmas chamadas): %d linhas, %.0f linhas/s (%.3f s)\n", lines, floorRate, floorSeconds);
        std::printf("importação: %d linhas, %.0f linhas/s (%.3f s)\n", lines, importRate, importSeconds);
        // Shown for comparison; the floor's own growth does not affect the exit status.
        std::printf("piso: %d linhas, %.3f s (o de %d: %.2f vezes)\n", half, floorHalf, lines, floorSeconds / floorHalf);
        std::printf("importação: %d linhas, %.3f s\n", half, importHalf);
        std::printf("razão importação / piso: %.2f (mínimo 0.40)\n", ratio);
        std::printf("tempo de %d / tempo de %d: %.2f (máximo 2.20)\n", lines, half, growth);
        return ratio >= 0.40 && growth <= 2.20 ? 0 : 1;
    } catch (const std::exception& e) {
        // Status 2 keeps a run that failed apart from one that finished below a bar.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
