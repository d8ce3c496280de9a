// The check listing of entries over a month of a large branch against a
// plain fetch of the same rows: a database of its own (schema scripts, in a
// temporary folder) holds a month of N entry documents (default 20,000) of
// three tax lines each; the plain fetch reads the month's documents with
// their persons and municipalities and then their lines, row by row, nothing
// kept; the listing prepares its three queries, reads them into the report's
// data sets and lays the template out. Each runs three times, interleaved,
// the best of each kept. The rows reaching the report are held to 30 % of
// the plain fetch's rate, measured in the same run; the layout's rate is
// printed beside them. The synthetic text layout printed into the text
// printer's page model (queries, rows and pages) is held to the same bar.
//
//   conferencia-entrada-bench [--documents N] [--folder DIR] [--keep]
//
// Prints the rates and their ratios; the exit status is 1 below the bar.
#include "books/listings/conferencia.h"
#include "books/listings/conferencia_form.h"
#include "books/listings/conferencia_texto.h"
#include "books/rpt_registro_texto.h"
#include "report/text_printer.h"
#include "console_reporter.h"
#include "report_bench.h"
#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "script_collection.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include <QApplication>
#include <QCheckBox>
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

// The SQL in kSetup and fill writes 93 and 1 out as literals, while plainFetch and the session in
// main take these two constants. Change them together: a new constant alone selects a branch with
// no documents.
constexpr int kCompany = 93;
constexpr int kBranch = 1;
// Least share of the plain fetch's rows per second. main holds two ratios to it, the prepared
// listing's and the text run's; the template layout is not held to it.
constexpr double kBar = 0.30;

// The order matters: the last statement selects from CODIGO_FISCAL, so codes 1.102 and 1.556 must
// already be there, and later rows name the ids of earlier ones. UPDATE OR INSERT accepts a row
// that already exists, where a plain INSERT would add a second or fail on its key. Tax 5 is used
// here and in fill but not inserted, so the schema database has to bring it; without it the join
// to IMPOSTO in plainFetch would lose those lines.
const char* const kSetup[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (93, 'EMPRESA DA CONFERENCIA') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_LOCAL_GEOGRAFICO) VALUES ('BA', 'BAHIA', '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99301, 'BA', 'SALVADOR') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99302, 'BA', 'FEIRA DE SANTANA') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (993, 'NORMAL') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (993, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_APURAR_PELA_MATRIZ) "
    "VALUES (9931, 'IPI', 'IPI', '03', 'N')",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (993, 5, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (993, 9931, '2020-01-01', 'M', 2)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (93, 1)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_CGC, FL_INSCRICAOESTADUAL, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (93, 1, 993, "
    "993, 99301, 1, CURRENT_TIMESTAMP, 'MATRIZ', '11222333000181', '012345678', 'RESPONSAVEL', 'CONTATO', "
    "'2020-01-01', 'S')",
    "INSERT INTO PARAMETRO_FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (93, 1)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, RE_TIPO) "
    "VALUES (93, 7, 99301, 'FORNECEDOR DE SALVADOR', '11444777000161', '1')",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, RE_TIPO) "
    "VALUES (93, 8, 99302, 'FORNECEDOR DE FEIRA', '22333444000172', '1')",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.102', 'COMPRA', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.556', 'USO E CONSUMO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
    "VALUES (93, 1, 'GERAL', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, "
    "ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "SELECT 93, ID_CODIGO_FISCAL, 1, 1, 1, 1, 1, 'PADRAO' FROM CODIGO_FISCAL WHERE ID_CODIGO_FISCAL IN ('1.102', '1.556')",
};

// First and last day of the month, both included by the BETWEEN of plainFetch. The 31 days in fill
// and the year and month given to the session in main repeat this month and have to change with
// it.
const QDate kInicio(2024, 3, 1);
const QDate kFim(2024, 3, 31);

// Documents of the month, each with an ICMS, an IPI and an exempt line.
void fill(db::Connection& c, int documents)
{
    // One transaction holds the whole month, and the two statements are built once and bound again
    // for each document. The rows become visible to other transactions only at the commit after
    // the loop.
    db::Transaction t(c);
    t.start();
    // L serves as both the entry id and the invoice number, and D as both the issue and the entry
    // date, so each is bound once per document.
    db::Query header(t, QStringLiteral(
        "INSERT INTO LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE, "
        "ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO, DT_UPDATE) "
        "VALUES (93, 1, :L, :L, 'NFE', '1', :P, :D, :D, :V, '0', 1, CURRENT_TIMESTAMP)"));
    db::Query line(t, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, "
        "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_OBSERVACAO, "
        "ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL) VALUES (93, 1, :L, :C, :I, :B, :A, :T, :X, 0, :O, 1, 1, 0)"));
    for (int d = 0; d < documents; ++d) {
        // Spreads the documents evenly over the month in date order. With 20,000 documents, d = 0
        // gives offset 0 (1 March) and d = 19,999 gives 619,969 / 20,000 = 30 (31 March); d stays
        // below documents, so the offset never reaches 31. The LL keeps the product from
        // overflowing an int at large counts.
        const QDate day = kInicio.addDays(d * 31LL / documents);
        // Bases run from 100 to 999 and start over every 900 documents: d = 950 gives 150 again.
        const Currency base = Currency::fromUnits(100 + d % 900);
        // Odd d takes person 8 and even d person 7, so the two municipalities alternate. The
        // document's value is twice the base: one base for the 1.102 goods, whose ICMS and IPI
        // lines share it, and one for the exempt 1.556 goods.
        header.bind({{QStringLiteral("L"), d + 1}, {QStringLiteral("P"), d % 2 ? 8 : 7}, {QStringLiteral("D"), day},
                     {QStringLiteral("V"), base + base}});
        header.execute();
        // Three lines for each document, which main's message and the expected row count rely on.
        // With a base of 100 they carry 18 of ICMS, 10 of IPI, and no tax on the exempt line.
        const struct {
            const char* cfop;
            int imposto;
            int aliquota;
            bool isenta;
            const char* obs;
        } linhas[] = {{"1.102", 5, 18, false, nullptr}, {"1.102", 9931, 10, false, "IPI"}, {"1.556", 5, 0, true, "USO"}};
        for (const auto& l : linhas) {
            // An exempt line keeps its amount out of the taxed base and puts it in
            // IT_VALOR_ISENTAS instead, so the tax computed from b is zero as well.
            const Currency b = l.isenta ? Currency() : base;
            line.bind({{QStringLiteral("L"), d + 1},
                       {QStringLiteral("C"), l.cfop},
                       {QStringLiteral("I"), l.imposto},
                       {QStringLiteral("B"), b},
                       {QStringLiteral("A"), Currency::fromUnits(l.aliquota)},
                       {QStringLiteral("T"), Currency::percentOf(b, Currency::fromUnits(l.aliquota))},
                       {QStringLiteral("X"), l.isenta ? base : Currency()},
                       {QStringLiteral("O"), l.obs ? db::Value(l.obs) : db::Value()}});
            line.execute();
        }
    }
    t.commit();
}

// The coordinates returned here serve main twice, to open the session and to drop the database at
// the end.
db::Coordinates makeDatabase(const QString& folder, int documents)
{
    return fiscal::bench::makeSchemaDatabase(folder, QStringLiteral("conferencia-entrada-bench.fdb"), kSetup, [&](db::Connection& c) {
        fill(c, documents);
    });
}

// The month's documents with their persons and municipalities, then their
// lines, fetched row by row, nothing kept.
long plainFetch(db::Connection& c)
{
    // Counts both result sets together: one row per document plus one per tax line, so 20,000
    // documents give 80,000. main compares this sum with what the listing read.
    long rows = 0;
    db::ScopedTransaction tx(c);
    // Both statements use the same four parameter names, so one set is bound to each in turn.
    const db::Params p{{QStringLiteral("E"), kCompany}, {QStringLiteral("F"), kBranch},
                       {QStringLiteral("I"), kInicio}, {QStringLiteral("U"), kFim}};
    // The second statement starts from the documents because the entry date is on them, not on the
    // lines. All joins are inner: a document without its person or municipality, or a line without
    // its tax, would drop out of the count.
    for (const char* sql :
         {"SELECT L.*, R.RE_RAZAO_SOCIAL, M.ID_UF FROM LANCAMENTO_ENTRADA L JOIN REPRESENTANTE R ON R.ID_EMPRESA = "
          "L.ID_EMPRESA AND R.ID_REPRESENTANTE = L.ID_REPRESENTANTE JOIN MUNICIPIO M ON M.ID_MUNICIPIO = "
          "R.ID_MUNICIPIO WHERE L.ID_EMPRESA = :E AND L.ID_FILIAL = :F AND L.LA_ENTRADA BETWEEN :I AND :U",
          "SELECT I.*, IM.IM_TITULO FROM LANCAMENTO_ENTRADA L JOIN ITEM_LANCAMENTO_ENTRADA I ON I.ID_EMPRESA = "
          "L.ID_EMPRESA AND I.ID_FILIAL = L.ID_FILIAL AND I.ID_LANCAMENTO = L.ID_LANCAMENTO JOIN IMPOSTO IM ON "
          "IM.ID_IMPOSTO = I.ID_IMPOSTO WHERE L.ID_EMPRESA = :E AND L.ID_FILIAL = :F AND L.LA_ENTRADA BETWEEN :I "
          "AND :U"}) {
        db::Query q(c, QString::fromLatin1(sql));
        q.bind(p);
        q.execute();
        while (q.next()) ++rows;
    }
    tx.commit();
    return rows;
}

// Status 2 marks bad arguments, apart from the 1 that main returns for a missed bar or a failed
// run.
int usage()
{
    std::fprintf(stderr, "usage: conferencia-entrada-bench [--documents N] [--folder DIR] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication is constructed, which picks the platform plugin. Offscreen
    // lets the form exist without a display; a platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    bench::ReportArgs run;
    // The default size, set before parsing so that --documents can replace it.
    run.size = 20000;
    if (!bench::parseReportArgs(args, "--documents", run)) return usage();
    const int documents = run.size;
    QString folder = run.folder;
    const bool keep = run.keep;
    QTemporaryDir scratch;
    if (folder.isEmpty()) folder = scratch.path();
    try {
        std::printf("building a month of %d entry documents with %d tax lines...\n", documents, 3 * documents);
        const db::Coordinates where = makeDatabase(folder, documents);
        // The trailing slash is needed, since file names are appended to this string directly.
        const QString reports = QDir(folder).absoluteFilePath(QStringLiteral("Reports/"));
        QDir().mkpath(reports);
        // QFile::copy refuses to overwrite, so a template left by an earlier run in the same
        // --folder would make the copy below fail.
        QFile::remove(reports + QStringLiteral("ConfEntrada.rtm"));
        if (!QFile::copy(QStringLiteral(LISTING_TEMPLATES "/ConfEntrada.rtm"), reports + QStringLiteral("ConfEntrada.rtm")))
            throw std::runtime_error("the template ConfEntrada.rtm could not be copied");

        bench::ReportSession session(folder, where, {kCompany, kBranch, 2024, 3}, reports);
        core::TsysControl& control = session.control;
        core::TsysDataModules& data = session.data;
        core::TsysDataModules_Fiscal& fiscal = session.fiscal;
        books::TRpt_ConfEntrada form(control, fiscal);

        // Starting values far above any real time, so the first round always replaces them.
        double bestFetch = 1e30, bestPrepare = 1e30, bestLayout = 1e30, bestText = 1e30;
        long fetched = 0, reached = 0;
        int pages = 0, textPages = 0;
        // Taking turns within a round spreads a slow spell of the machine over all the
        // measurements, and the minimum discards rounds that were disturbed or ran on cold caches.
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            fetched = plainFetch(data.database());
            bestFetch = std::min(bestFetch, t.nsecsElapsed() / 1e9);
            t.restart();
            form.PrepareReport();
            bestPrepare = std::min(bestPrepare, t.nsecsElapsed() / 1e9);
            // Documents plus tax lines, the same sum plainFetch returns. It is read before the
            // timer restarts, so it counts towards neither time.
            reached = form.plDocumentos().rowCount() + form.dados().linhas;
            t.restart();
            pages = form.ppReport1().generate().pages.size();
            bestLayout = std::min(bestLayout, t.nsecsElapsed() / 1e9);
            t.restart();
            {
                // The text run as the form prints it, into the page model.
                const books::conferencia::LayoutConferencia& l =
                    books::conferencia::layoutConferencia(books::conferencia::Membro::Entrada, false);
                // A new printer each round, so textPages counts one run's pages. Its creation and
                // destruction both fall within the timed part.
                report::TextPrinter printer;
                printer.setPageSize(l.linhas, l.colunas);
                // The box must be set before PrepareReport and cleared afterwards, or the next
                // round's listing would be prepared in text mode.
                form.chkModoTexto->setChecked(true);
                // Prepares again inside the timed part, so the text figure includes the queries
                // and can be compared with the plain fetch.
                form.PrepareReport();
                form.chkModoTexto->setChecked(false);
                books::conferencia::CabecalhoConferencia c;
                c.livro = books::CabecalhoDe(form.registro());
                c.mes = kInicio;
                c.inicio = kInicio;
                c.fim = kFim;
                printer.open();
                books::conferencia::ImprimeConferencia(printer, l, c, form.dados());
                textPages = printer.pages().size();
            }
            bestText = std::min(bestText, t.nsecsElapsed() / 1e9);
        }
        session.printMessages();
        // Every rate below divides the same fetched count, so the ratios mean something only if
        // the listing read as many rows as the plain fetch.
        if (reached != fetched) {
            std::fprintf(stderr, "the listing read %ld rows of %ld\n", reached, fetched);
            return 1;
        }
        const double fetchRate = fetched / bestFetch;
        const double prepareRate = fetched / bestPrepare;
        const double layoutRate = fetched / bestLayout;
        // With equal row counts this is bestFetch / bestPrepare. For 80,000 rows, a fetch of 0.2 s
        // and a listing of 0.5 s give 400,000 and 160,000 rows/s, ratio 0.40, which passes; a
        // listing of 0.8 s gives 0.25, below the bar.
        const double ratio = prepareRate / fetchRate;
        const double textRate = fetched / bestText;
        const double textRatio = textRate / fetchRate;
        std::printf("plain fetch of the month's documents and lines: %ld rows in %.3f s, %.0f rows/s\n", fetched,
                    bestFetch, fetchRate);
        std::printf("check listing of entries, rows into the report: %.3f s, %.0f rows/s, ratio %.2f (bar %.2f) %s\n",
                    bestPrepare, prepareRate, ratio, kBar, ratio >= kBar ? "ok" : "BELOW");
        std::printf("check listing of entries, template laid out (%d pages): %.3f s, %.0f rows/s, ratio %.2f\n", pages,
                    bestLayout, layoutRate, layoutRate / fetchRate);
        std::printf("check listing of entries, synthetic text run (%d pages): %.3f s, %.0f rows/s, ratio %.2f (bar %.2f) "
                    "%s\n",
                    textPages, bestText, textRate, textRatio, kBar, textRatio >= kBar ? "ok" : "BELOW");
        // Closed before the drop, because Firebird will not drop a database that another
        // connection still uses.
        data.TarvelServer().connection().close();
        if (!keep) db::Connection::dropDatabase(where);
        return ratio >= kBar && textRatio >= kBar ? 0 : 1;
    } catch (const std::exception& e) {
        // A failure returns 1 just as a missed bar does; the message on stderr tells them apart.
        std::fprintf(stderr, "conferencia-entrada-bench: %s\n", e.what());
        return 1;
    }
}
