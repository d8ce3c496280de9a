// The register of exits in text mode against a plain fetch of its listing:
// a database of its own (schema scripts, in a temporary folder) holds a
// year of exit documents giving N listing rows (default 120,000: each
// document one ICMS and one IPI line, runs of five consecutive numbers of a
// day carrying equal lines, so that the grouped listing merges them); the
// plain fetch reads every month of SP_LIST_REGISTRO_SAIDA row by row, the
// register runs the whole text run (listing into rows, the month's totals,
// the synthetic layout composed to the text printer's pages, each month's
// pages written back), once plain and once grouped. Each runs three times,
// interleaved, the best of each kept. Both runs are held to 30 % of the
// plain fetch's rate over the same rows, measured in the same run.
//
//   registro-saida-bench [--rows N] [--folder DIR] [--keep]
//
// Prints the rates and their ratios; the exit status is 1 below the bar.
#include "books/rpt_registro_saida.h"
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

constexpr int kCompany = 92;
constexpr int kBranch = 1;
constexpr int kYear = 2024;
constexpr double kBar = 0.30;

const char* const kSetup[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (92, 'EMPRESA DO LIVRO DE SAIDAS') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_LOCAL_GEOGRAFICO) VALUES ('BA', 'BAHIA', '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_LOCAL_GEOGRAFICO) VALUES ('SP', 'SAO PAULO', '1') "
    "MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99201, 'BA', 'SALVADOR') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99202, 'SP', 'SAO PAULO') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (992, 'NORMAL') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (992, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_APURAR_PELA_MATRIZ) "
    "VALUES (9903, 'IPI', 'IPI', '03', 'N')",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (992, 5, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (992, 9903, '2020-01-01', 'M', 2)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (92, 1)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_CGC, FL_INSCRICAOESTADUAL, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (92, 1, 992, "
    "992, 99201, 1, CURRENT_TIMESTAMP, 'MATRIZ', '11222333000181', '012345678', 'RESPONSAVEL', 'CONTATO', "
    "'2020-01-01', 'S')",
    "INSERT INTO PARAMETRO_FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (92, 1)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (92, 7, 99201, 'CLIENTE BAIANO', '11444777000161', 'S', '2')",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (92, 8, 99202, 'CLIENTE PAULISTA', '22333444000172', 'S', '0')",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('5.102', 'VENDA', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('6.102', 'VENDA', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('5.405', 'VENDA COM SUBSTITUICAO', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
    "VALUES (92, 1, 'GERAL', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, "
    "ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "SELECT 92, ID_CODIGO_FISCAL, 1, 1, 1, 1, 1, 'PADRAO' FROM CODIGO_FISCAL "
    "WHERE ID_CODIGO_FISCAL IN ('5.102', '6.102', '5.405')",
    "INSERT INTO LIVRO_FISCAL (ID_EMPRESA, ID_FILIAL, ID_LIVRO, LV_DESCRICAO, LV_TIPO) "
    "VALUES (92, 1, 1, 'SAIDAS', '01')",
    "INSERT INTO NUMERO_FISCAL (ID_EMPRESA, ID_FILIAL, ID_LIVRO, LV_ANO, LV_PAGINA, LV_NUMERO, LV_INICIAL) "
    "VALUES (92, 1, 1, 2024, 0, 1, 1)",
};

// Documents of one ICMS line and one IPI line each, spread over the year;
// each day's numbers run on in fives of one person and code, which the
// grouped listing merges into one row per line.
void fill(db::Connection& c, int rows)
{
    db::Transaction t(c);
    t.start();
    db::Query header(t, QStringLiteral(
        "INSERT INTO LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, "
        "ID_USUARIO, DT_UPDATE) VALUES (92, 1, :L, :N, :N, 'NF', '1', :P, :D, :V, '0', 1, CURRENT_TIMESTAMP)"));
    db::Query line(t, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SAIDA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, "
        "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, ID_CONFIGURACAO_CONTABIL, "
        "ID_CUSTO, IT_VALOR_CONTABIL) VALUES (92, 1, :L, :C, :I, :B, :A, :T, 0, 0, 1, 1, :K)"));
    const int documents = (rows + 1) / 2;
    const char* const cfops[] = {"5.102", "6.102", "5.405"};
    for (int d = 0; d < documents; ++d) {
        const QDate day = QDate(kYear, 1, 1).addDays(d * 366LL / documents);
        const Currency base = Currency::fromUnits(100 + d % 900);
        const int run = d / 5;
        const int person = run % 2 ? 8 : 7;
        header.bind({{QStringLiteral("L"), d + 1}, {QStringLiteral("N"), d + 1}, {QStringLiteral("P"), person},
                     {QStringLiteral("D"), day}, {QStringLiteral("V"), base}});
        header.execute();
        line.bind({{QStringLiteral("L"), d + 1}, {QStringLiteral("C"), cfops[run % 3]}, {QStringLiteral("I"), 5},
                   {QStringLiteral("B"), base}, {QStringLiteral("A"), Currency::fromUnits(18)},
                   {QStringLiteral("T"), Currency::percentOf(base, Currency::fromUnits(18))},
                   {QStringLiteral("K"), base}});
        line.execute();
        if (2 * d + 1 < rows) {
            line.bind({{QStringLiteral("L"), d + 1}, {QStringLiteral("C"), cfops[run % 3]}, {QStringLiteral("I"), 9903},
                       {QStringLiteral("B"), base}, {QStringLiteral("A"), Currency::fromUnits(10)},
                       {QStringLiteral("T"), Currency::percentOf(base, Currency::fromUnits(10))},
                       {QStringLiteral("K"), Currency()}});
            line.execute();
        }
    }
    t.commit();
}

db::Coordinates makeDatabase(const QString& folder, int rows)
{
    return fiscal::bench::makeSchemaDatabase(folder, QStringLiteral("registro-saida-bench.fdb"), kSetup, [&](db::Connection& c) {
        fill(c, rows);
    });
}

// Every month's listing fetched row by row, nothing kept.
long plainFetch(db::Connection& c)
{
    long rows = 0;
    db::ScopedTransaction tx(c);
    db::Query q(c, QStringLiteral("select * from SP_LIST_REGISTRO_SAIDA(:e, :f, :i, :u)"));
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
    books::RegistroSaida livro(base);
    livro.Agrupar = grouped;
    report::TextPrinter printer;
    livro.ComporTexto(printer, books::LayoutSaida::Sintetico);
    Register r;
    r.pages = static_cast<int>(printer.pages().size());
    // The rows the composer placed: every detail line is one segment of
    // 137 characters that starts with the document's kind.
    for (const report::TextPage& p : printer.pages())
        for (int l = 13; l < std::min<int>(p.lines.size(), 66); ++l)
            for (const report::TextSegment& s : p.lines[l])
                if (s.column == 1 && s.text.size() == 137 && s.text.startsWith(QStringLiteral("|NF |"))) ++r.rows;
    return r;
}

int usage()
{
    std::fprintf(stderr, "usage: registro-saida-bench [--rows N] [--folder DIR] [--keep]\n");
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
        std::printf("plain fetch of SP_LIST_REGISTRO_SAIDA: %ld rows in %.3f s, %.0f rows/s\n", fetched, bestFetch,
                    fetchRate);
        std::printf("register of exits, plain text run (%d pages): %.3f s, %.0f rows/s, ratio %.2f (bar %.2f) %s\n",
                    plain.pages, bestPlain, plainRate, plainRatio, kBar, plainRatio >= kBar ? "ok" : "BELOW");
        std::printf("register of exits, grouped text run (%ld rows printed, %d pages): %.3f s, %.0f rows/s, ratio %.2f "
                    "(bar %.2f) %s\n",
                    grouped.rows, grouped.pages, bestGrouped, groupedRate, groupedRatio, kBar,
                    groupedRatio >= kBar ? "ok" : "BELOW");
        data.TarvelServer().connection().close();
        if (!keep) db::Connection::dropDatabase(where);
        return plainRatio >= kBar && groupedRatio >= kBar ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "registro-saida-bench: %s\n", e.what());
        return 1;
    }
}
