// The services register in text mode against a plain fetch of its listing:
// a database of its own (schema scripts, in a temporary folder) holds a
// year of service documents of one ISS line each (default 120,000), runs
// of five consecutive numbers of a day at one rate, so that the grouped
// listing merges them; the plain fetch reads every month of
// SP_LIST_REGISTRO_SERVICO row by row, the register runs the whole text run
// (listing into rows, the synthetic layout composed to the text printer's
// pages, each month's pages written back), once plain and once grouped
// (the runs merged by the loader from one reading of each month). Each runs three
// times, interleaved, the best of each kept. Both runs are held to 30 % of
// the plain fetch's rate over the same rows, measured in the same run.
//
//   registro-servico-bench [--rows N] [--folder DIR] [--keep]
//
// Prints the rates and their ratios; the exit status is 1 below the bar.
#include "books/rpt_registro_servico.h"
#include "console_reporter.h"
#include "report_bench.h"
#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "report/text_printer.h"
#include "script_collection.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

using namespace fiscal;

constexpr int kCompany = 93;
constexpr int kBranch = 1;
constexpr int kYear = 2024;
constexpr double kBar = 0.30;

const char* const kSetup[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (93, 'EMPRESA DO LIVRO DE SERVICOS') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_LOCAL_GEOGRAFICO) VALUES ('BA', 'BAHIA', '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99301, 'BA', 'SALVADOR') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (993, 'NORMAL') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (993, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_APURAR_PELA_MATRIZ) "
    "VALUES (9906, 'ISS', 'ISS', '06', 'N')",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (993, 9906, '2020-01-01', 'M', 1)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (93, 1)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_CGC, FL_INSCRICAOESTADUAL, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (93, 1, 993, "
    "993, 99301, 1, CURRENT_TIMESTAMP, 'MATRIZ', '11222333000181', '012345678', 'RESPONSAVEL', 'CONTATO', "
    "'2020-01-01', 'S')",
    "INSERT INTO PARAMETRO_FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (93, 1)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (93, 7, 99301, 'CLIENTE BAIANO', '11444777000161', 'S', '2')",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
    "VALUES (93, 1, 'GERAL', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, "
    "ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) VALUES (93, 1, 1, 1, 1, 1, 'PADRAO')",
    "INSERT INTO LIVRO_FISCAL (ID_EMPRESA, ID_FILIAL, ID_LIVRO, LV_DESCRICAO, LV_TIPO) "
    "VALUES (93, 1, 1, 'SERVICOS', '02')",
    "INSERT INTO NUMERO_FISCAL (ID_EMPRESA, ID_FILIAL, ID_LIVRO, LV_ANO, LV_PAGINA, LV_NUMERO, LV_INICIAL) "
    "VALUES (93, 1, 1, 2024, 0, 1, 1)",
};

// Documents of one ISS line each, spread over the year; each day's numbers
// run on in fives of one rate, which the grouped listing merges into one
// row.
void fill(db::Connection& c, int rows)
{
    db::Transaction t(c);
    t.start();
    db::Query header(t, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, ID_USUARIO, "
        "DT_UPDATE, ID_CUSTO, ID_CONFIGURACAO_SERVICO) VALUES (93, 1, :L, :N, :N, 'NFS', '1', 7, :D, :V, 1, "
        "CURRENT_TIMESTAMP, 1, 1)"));
    db::Query line(t, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
        "VALUES (93, 1, :L, 9906, :B, :A, :T, 0, 0, :B)"));
    for (int d = 0; d < rows; ++d) {
        const QDate day = QDate(kYear, 1, 1).addDays(d * 366LL / rows);
        const Currency base = Currency::fromUnits(100 + d % 900);
        const Currency rate = Currency::fromUnits((d / 5) % 2 ? 2 : 5);
        header.bind({{QStringLiteral("L"), d + 1}, {QStringLiteral("N"), d + 1}, {QStringLiteral("D"), day},
                     {QStringLiteral("V"), base}});
        header.execute();
        line.bind({{QStringLiteral("L"), d + 1}, {QStringLiteral("B"), base}, {QStringLiteral("A"), rate},
                   {QStringLiteral("T"), Currency::percentOf(base, rate)}});
        line.execute();
    }
    t.commit();
}

db::Coordinates makeDatabase(const QString& folder, int rows)
{
    return fiscal::bench::makeSchemaDatabase(folder, QStringLiteral("registro-servico-bench.fdb"), kSetup, [&](db::Connection& c) {
        fill(c, rows);
    });
}

// Every month's listing fetched row by row, nothing kept.
long plainFetch(db::Connection& c)
{
    long rows = 0;
    db::ScopedTransaction tx(c);
    db::Query q(c, QStringLiteral("select * from SP_LIST_REGISTRO_SERVICO(:e, :f, :i, :u)"));
    for (int m = 1; m <= 12; ++m) {
        const QDate first(kYear, m, 1);
        q.bind({{QStringLiteral("e"), kCompany}, {QStringLiteral("f"), kBranch}, {QStringLiteral("i"), first},
                {QStringLiteral("u"), QDate(kYear, m, first.daysInMonth())}});
        q.execute();
        while (q.next()) ++rows;
    }
    tx.commit();
    return rows;
}

struct Register {
    long rows = 0;
    int pages = 0;
};

// The whole text run of the year, as the form runs it.
Register registerRun(core::TsysControl& control, core::TsysDataModules_Fiscal& fiscal, bool grouped)
{
    books::TRpt_Registro base(control, fiscal);
    base.mesFinalVisivel = true;
    base.mes = 1;
    base.mesFinal = 12;
    books::RegistroServico livro(base);
    livro.Agrupar = grouped;
    report::TextPrinter printer;
    livro.ComporTexto(printer, books::LayoutServico::Sintetico);
    Register r;
    r.pages = static_cast<int>(printer.pages().size());
    // The rows the composer placed: every document row is one segment
    // that starts with the document's kind.
    for (const report::TextPage& p : printer.pages())
        for (const auto& l : p.lines)
            for (const report::TextSegment& s : l)
                if (s.column == 1 && s.text.startsWith(QStringLiteral("|NFS|"))) ++r.rows;
    return r;
}

int usage()
{
    std::fprintf(stderr, "usage: registro-servico-bench [--rows N] [--folder DIR] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    bench::ReportArgs run;
    run.size = 120000;
    if (!bench::parseReportArgs(args, "--rows", run)) return usage();
    const int rows = run.size;
    QString folder = run.folder;
    const bool keep = run.keep;
    QTemporaryDir scratch;
    if (folder.isEmpty()) folder = scratch.path();
    try {
        std::printf("building a year of %d listing rows...\n", rows);
        const db::Coordinates where = makeDatabase(folder, rows);

        bench::ReportSession session(folder, where, {kCompany, kBranch, kYear, 12});
        core::TsysControl& control = session.control;
        core::TsysDataModules& data = session.data;
        core::TsysDataModules_Fiscal& fiscal = session.fiscal;

        double bestFetch = 1e30, bestPlain = 1e30, bestGrouped = 1e30;
        long fetched = 0;
        Register plain, grouped;
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            fetched = plainFetch(data.database());
            bestFetch = std::min(bestFetch, t.nsecsElapsed() / 1e9);
            t.restart();
            plain = registerRun(control, fiscal, false);
            bestPlain = std::min(bestPlain, t.nsecsElapsed() / 1e9);
            t.restart();
            grouped = registerRun(control, fiscal, true);
            bestGrouped = std::min(bestGrouped, t.nsecsElapsed() / 1e9);
        }
        session.printMessages();
        if (plain.rows != fetched) {
            std::fprintf(stderr, "the register composed %ld rows of %ld\n", plain.rows, fetched);
            return 1;
        }
        // Both runs are measured over the listing rows of the year: the
        // grouped one reads them all to merge its runs.
        const double fetchRate = fetched / bestFetch;
        const double plainRate = fetched / bestPlain;
        const double groupedRate = fetched / bestGrouped;
        const double plainRatio = plainRate / fetchRate;
        const double groupedRatio = groupedRate / fetchRate;
        std::printf("plain fetch of SP_LIST_REGISTRO_SERVICO: %ld rows in %.3f s, %.0f rows/s\n", fetched, bestFetch,
                    fetchRate);
        std::printf("services register, plain text run (%d pages): %.3f s, %.0f rows/s, ratio %.2f (bar %.2f) %s\n",
                    plain.pages, bestPlain, plainRate, plainRatio, kBar, plainRatio >= kBar ? "ok" : "BELOW");
        std::printf("services register, grouped text run (%ld rows printed, %d pages): %.3f s, %.0f rows/s, ratio %.2f "
                    "(bar %.2f) %s\n",
                    grouped.rows, grouped.pages, bestGrouped, groupedRate, groupedRatio, kBar,
                    groupedRatio >= kBar ? "ok" : "BELOW");
        data.TarvelServer().connection().close();
        if (!keep) db::Connection::dropDatabase(where);
        return plainRatio >= kBar && groupedRatio >= kBar ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "registro-servico-bench: %s\n", e.what());
        return 1;
    }
}
