/*
 * Builds the posting benchmarks' database and gives the modes their common documents, clock and
 * printing. A mode calls makeDatabase first, which creates the file, runs the schema scripts,
 * inserts the company rows and then, for each pair, adds two branches and fills one with history.
 * The order matters because the branches refer to the company's regime and city, and the history
 * to its person and CFOPs. The mode then posts what document returns, times it and, at the end,
 * hands the same coordinates to dropDatabase. The list of modes is the only state kept between
 * calls.
 */
#include "bench_support.h"

#include "console_reporter.h"
#include "script_collection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

namespace fiscal::bench {

// The list is a static inside the function so that it exists at the first call. Modes register
// from static objects in other source files, whose order of construction is not fixed; a plain
// global might not be constructed yet when the first one arrives.
std::vector<Mode>& modes()
{
    static std::vector<Mode> all;
    return all;
}

// The day is the first of the month because the history stops short of it and the documents' dates
// are counted from it.
QDate workingMonth() { return QDate(2024, 3, 1); }

namespace {

// For literals in this source only: text that does not parse is a programming error and throws,
// with the text as the message.
Currency amount(const char* text)
{
    const auto c = Currency::parse(QString::fromLatin1(text));
    if (!c) throw std::logic_error(text);
    return *c;
}

// The company, its person of the branches' state, the entry taxes of the
// regime (5 ICMS, 4 rate difference, 6 substitution, 19 anticipation) and
// the CFOPs the documents use with their accounting configuration.
const char* const kCompanyRows[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (91, 'EMPRESA ENTRADAS') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('BA', 'BAHIA', 18, 12, '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99101, 'BA', 'SALVADOR') "
    "MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (991, 'NORMAL') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (991, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (91, 8, 99101, 'FORNECEDOR BAIANO', '11444777000161', 'S', '0')",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 5, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 4, '2020-01-01', 'M', 2)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 6, '2020-01-01', 'M', 3)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 19, '2020-01-01', 'M', 4)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.102', 'COMPRA PARA COMERCIALIZACAO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.403', 'COMPRA EM OPERACAO COM SUBSTITUICAO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.556', 'COMPRA DE MATERIAL DE USO OU CONSUMO', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
    "VALUES (91, 1, 'GERAL', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, "
    "ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "SELECT 91, ID_CODIGO_FISCAL, 2, 1, 1, 1, 1, 'PADRAO' FROM CODIGO_FISCAL "
    "WHERE ID_CODIGO_FISCAL IN ('1.102', '1.403', '1.556')",
    "UPDATE PARAMETRO_GERAL SET PAR_IMOBILIZADO = 3",
};

// The branch takes regime 991 and city 99101 from kCompanyRows, so those rows must be in first.
// The city is also the supplier's, which makes the purchases come from within the state.
void addBranch(db::Connection& c, int branch)
{
    const db::Params b{{QStringLiteral("F"), branch}};
    c.execute(QStringLiteral("INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (91, :F)"), b);
    c.execute(QStringLiteral("INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, "
                             "ID_USUARIO, DT_UPDATE, FL_NOME, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) "
                             "VALUES (91, :F, 991, 991, 99101, 1, CURRENT_TIMESTAMP, 'FILIAL', 'RESPONSAVEL', "
                             "'CONTATO', '2020-01-01', 'N')"),
              b);
    c.execute(QStringLiteral("INSERT INTO PARAMETRO_FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (91, :F)"), b);
}

// History: documents of three lines each, spread over the months before
// the working month, written with prepared inserts in one transaction.
void fillHistory(db::Connection& c, int branch, int lines, int firstId)
{
    // A single commit for the whole history, which with the default size is over 33000 documents.
    db::Transaction t(c);
    t.start();
    db::Query header(t, QStringLiteral(
        "INSERT INTO LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL, LA_ESPECIE, LA_SERIE, "
        "ID_REPRESENTANTE, LA_EMISSAO, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TIPO, ID_USUARIO, DT_UPDATE, LA_TOT_ICMS, "
        "LA_TOT_SUBST, LA_TOT_IPI, LA_TOT_OUTRO, LA_IMPORTACAO) VALUES (91, :F, :L, :N, 'NF', '1', 8, :D, :D, :V, '0', "
        "1, CURRENT_TIMESTAMP, :I, 0, 0, 0, 'N')"));
    db::Query line(t, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_ENTRADA (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_CODIGO_FISCAL, ID_IMPOSTO, "
        "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, ID_DETALHE_FISCAL, "
        "ID_CONFIGURACAO_CONTABIL, ID_CUSTO, IT_VALOR_CONTABIL) VALUES (91, :F, :L, :C, 5, :B, 18, :T, 0, 0, 0, 2, 1, :B)"));
    const char* const cfops[] = {"1.102", "1.403", "1.556"};
    const QDate first(2020, 1, 1);
    // From 2020-01-01 to 2024-03-01 are 1521 days, so days is 1520 and the largest offset 1519,
    // which is 2024-02-28. The history therefore stays out of the working month, however many
    // documents it has.
    const int days = static_cast<int>(first.daysTo(workingMonth())) - 1;
    int written = 0;
    for (int doc = 0; written < lines; ++doc) {
        const int id = firstId + doc;
        const QDate day = first.addDays(doc % days);
        // The last document takes what remains: 100000 lines make 33333 documents of three lines
        // and one of a single line. With zero lines the loop does not run at all.
        const int n = std::min(3, lines - written);
        // The lines of a document share one base, so the header's totals are plain multiples: for
        // doc 0 a base of 100 and a tax of 18 give 300 and 54 with three lines. The 18 is also
        // written in the line's INSERT and must change with it.
        const Currency base = Currency::fromUnits(100 + doc % 500);
        const Currency tax = Currency::percentOf(base, amount("18"));
        header.bind({{QStringLiteral("F"), branch}, {QStringLiteral("L"), id}, {QStringLiteral("N"), 100000 + doc},
                     {QStringLiteral("D"), day}, {QStringLiteral("V"), base * n}, {QStringLiteral("I"), tax * n}});
        header.execute();
        for (int k = 0; k < n; ++k) {
            // Each line of a document has a different CFOP. The index stays within the table
            // because n is at most 3.
            line.bind({{QStringLiteral("F"), branch}, {QStringLiteral("L"), id}, {QStringLiteral("C"), cfops[k]},
                       {QStringLiteral("B"), base}, {QStringLiteral("T"), tax}});
            line.execute();
        }
        written += n;
    }
    t.commit();
}

}  // namespace

db::Coordinates makeDatabase(const Options& options, const QString& fileName, const std::vector<BranchPair>& pairs)
{
    db::Coordinates where;
    where.database = QDir(options.folder).absoluteFilePath(fileName);
    // A database left by an earlier run would stand in the way of creating this one.
    QFile::remove(where.database);
    // Built without waiting for the disk; measured as the options say.
    db::Connection::createDatabase(where, 8192, false);
    schema::ConsoleReporter reporter;
    // Reports failure by a text, empty on success, which is turned into an exception here so that
    // no mode measures a half-built schema.
    const QString error = schema::createAndUpdate(where, reporter, schema::embeddedScripts(),
                                                  where.database + QStringLiteral(".error.sql"));
    if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    db::Connection c;
    c.open(where);
    for (const char* s : kCompanyRows) c.execute(QString::fromUtf8(s));
    // Each pair moves the start on by the number of lines, more than the documents it can have
    // written. With 100000 lines the first pair uses 1000000 to 1033333 and the next begins at
    // 1100000, so the IDs differ between branches as well.
    int nextId = 1000000;
    for (const BranchPair& p : pairs) {
        addBranch(c, p.empty);
        addBranch(c, p.history);
        fillHistory(c, p.history, options.historyLines, nextId);
        nextId += options.historyLines;
    }
    c.close();
    // Switched on only after the history is written and the connection closed, so the slow setting
    // weighs on the measured postings and not on the building.
    if (options.forcedWrites) db::Connection::setForcedWrites(where, true);
    return where;
}

// If the engine's drop throws, the file is removed directly and the exception goes no further, so
// the figures already measured still decide the exit status.
void dropDatabase(const Options& options, const db::Coordinates& where)
{
    if (options.keep) return;
    try {
        db::Connection::dropDatabase(where);
    } catch (const std::exception&) {
        QFile::remove(where.database);
    }
}

// Depends on i alone, so each path and branch gets identical documents. Issue dates run from March
// 1 to 10 and entries three days later, up to March 13, which keeps both within the working month.
Document document(int i)
{
    Document d;
    d.number = 1 + i;
    d.issue = workingMonth().addDays(i % 10);
    d.entry = d.issue.addDays(3);
    const char* const cfops[] = {"1.102", "1.403", "1.556"};
    for (int k = 0; k < 3; ++k) {
        movements::TaxLine l;
        l.taxId = 5;
        l.cfop = QString::fromLatin1(cfops[k]);
        // Bases go from 100 to 299 and shift by one with each line: document 0 has 100, 101 and
        // 102, document 199 has 299, 100 and 101. Only the base and rate are filled in, no tax
        // value.
        l.base = Currency::fromUnits(100 + (i + k) % 200);
        l.rate = amount("18");
        d.lines.push_back(l);
    }
    return d;
}

// The steady clock does not jump when the system time is adjusted. An exception from f passes
// through and no time is returned.
double timed(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The last figure is cost per document, history over empty, so above 1 means that history slows
// the path: 2 ms against 3 ms prints 500.0 and 333.3 doc/s and 1.50x. An empty branch without a
// measured time prints 0 instead of dividing by zero.
void printPath(const QString& name, const PathRun& empty, const PathRun& history)
{
    std::printf("%-44s %9.1f doc/s %9.1f doc/s %8.2fx\n", name.toUtf8().constData(), empty.rate(), history.rate(),
                empty.perDocumentMs() > 0 ? history.perDocumentMs() / empty.perDocumentMs() : 0.0);
}

// The bar is text printed beside the value and is not compared with it, so passing or failing is
// for the caller to decide. Without a bar the gap before it is left out too.
void printRatio(const QString& name, double value, const QString& bar)
{
    std::printf("%-62s %6.2f%s%s\n", name.toUtf8().constData(), value, bar.isEmpty() ? "" : "   ",
                bar.toUtf8().constData());
}

}  // namespace fiscal::bench
