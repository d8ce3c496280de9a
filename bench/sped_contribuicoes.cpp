// The month's EFD-Contribuições file against a plain fetch of its rows: a
// database of its own (schema scripts, in a temporary folder) holds one
// company with 2,000 participants and 500 products; branch 1 has a month of
// service item lines (default 100,000: two items on each of 50,000
// documents, a tenth of them received with PIS and COFINS withheld), branch
// 2 the same month at half the size. The plain fetch reads branch 1's
// documents joined with their items through one prepared SELECT; the
// generation writes branch 1's and branch 2's files whole. Each runs three
// times, interleaved, the best of each kept. The generation is held to 30 %
// of the plain fetch's rate, and the full month to 2.2 times the time of the
// half one.
//
//   sped-contribuicoes-bench [--lines N] [--folder DIR] [--keep]
//
// Prints the rates and their ratios; the exit status is 1 below a bar.
#include "console_reporter.h"
#include "db/database.h"
#include "dialogs/message_boxes.h"
#include "fennick_gerador.h"
#include "report_bench.h"
#include "script_collection.h"

#include <QCoreApplication>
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

// The SQL texts in kSetup and in the fill functions write this id as a literal 71, while
// plainFetch and generate take it from here, so a change must be made in all of these places.
constexpr int kCompany = 71;
// Participants are numbered from 1 up to this count, and fillMonth picks them as 1 + d %
// kParticipants, so a document can't name one that fillRegistry did not insert.
constexpr int kParticipants = 2000;
constexpr int kProducts = 500;
// A floor on a rate ratio, whereas kScaleBar is a ceiling on a time ratio: main compares them in
// opposite directions.
constexpr double kRateBar = 0.30;
constexpr double kScaleBar = 2.2;
// Must be the first day of a month, since the last day is derived as one month on less one day.
// The APURACAO_IMPOSTO rows below repeat the date as text, and fillMonth spreads its documents
// over 30 days, which fits April exactly.
const QDate kMonth(2024, 4, 1);

// Order matters: the company, place and regime come before the branches and settings that refer to
// them. The tax ids 13 and 2 given to the regime are the ones fillMonth uses for the withheld PIS
// and COFINS.
const char* const kSetup[] = {
    "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (71, 'SERVICOS MODELO LTDA') MATCHING (ID_EMPRESA)",
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_LOCAL_GEOGRAFICO) VALUES ('BA', 'BAHIA', '1') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO, MU_CODIGO_IBGE) VALUES (2927408, 'BA', "
    "'SALVADOR', 2927408) MATCHING (ID_MUNICIPIO)",
    "UPDATE OR INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (711, 'PRESUMIDO') MATCHING (ID_REGIME)",
    "UPDATE OR INSERT INTO INFAZ (ID_INFAZ, IN_DESCRICAO) VALUES (711, 'INFAZ') MATCHING (ID_INFAZ)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) VALUES (711, 13, "
    "'2020-01-01', 'M', 13)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) VALUES (711, 2, "
    "'2020-01-01', 'M', 2)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (71, 1)",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (71, 2)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_CGC, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (71, 1, 711, 711, 2927408, 1, "
    "CURRENT_TIMESTAMP, 'MATRIZ', '11222333000181', 'RESPONSAVEL', 'CONTATO', '2020-01-01', 'S')",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_CGC, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (71, 2, 711, 711, 2927408, 1, "
    "CURRENT_TIMESTAMP, 'FILIAL', '11222333000262', 'RESPONSAVEL', 'CONTATO', '2020-01-01', 'N')",
    "INSERT INTO CONTADOR (ID_CONTADOR, ID_MUNICIPIO, CO_NOME, CO_CRC, CO_CPF, ID_USUARIO, DT_UPDATE) VALUES (71, "
    "2927408, 'CONTADORA', 'BA054321O1', '52998224725', 1, CURRENT_TIMESTAMP)",
    "INSERT INTO PROPRIEDADE_EMPRESA (ID_EMPRESA, ID_REGIME, EM_ATIV_COMERCIAL, PR_IND_SIT_ESPECIAL, ID_CONTADOR, "
    "PR_COD_INCIDENCIA_TRIBUTARIA, PR_IND_APROPRIACAO_CREDITO, PR_COD_TIPO_CONTRIBUICAO, PR_COD_CONT, TIPO_REGIME) "
    "VALUES (71, 711, '4', '', 71, '2', '1', '1', '51', 0)",
    "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) VALUES (71, 1, "
    "'GERAL', CURRENT_TIMESTAMP, 1)",
    "INSERT INTO CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, "
    "ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) VALUES (71, 1, 1, 1, 1, 1, 'PADRAO')",
    "INSERT INTO APURACAO_IMPOSTO (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, AP_EXERCICIO, AP_PERIODO) VALUES (71, 1, 13, "
    "'2024-04-01', 'M')",
    "INSERT INTO APURACAO_IMPOSTO (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, AP_EXERCICIO, AP_PERIODO) VALUES (71, 2, 13, "
    "'2024-04-01', 'M')",
};

// A valid CNPJ from a 12-digit base.
QString cnpj(long long base)
{
    // The width only pads with zeros and does not cut, so the base must be non-negative and have
    // at most 12 digits for the weights below to line up.
    QString d = QStringLiteral("%1").arg(base, 12, 10, QLatin1Char('0'));
    // Two passes, one for each check digit. The second list has a weight more because it also
    // covers the digit that the first pass has just appended.
    for (const QList<int>& pesos : {QList<int>{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                                    QList<int>{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}}) {
        int soma = 0;
        for (int i = 0; i < pesos.size(); ++i) soma += (d[i].unicode() - '0') * pesos[i];
        // The modulo 11 rule: a remainder of 0 or 1 gives digit 0, any other gives 11 less the
        // remainder. For base 112223330001 the first sum is 102, remainder 3, digit 8; the second
        // is 120, remainder 10, digit 1. That makes 11222333000181, the number of branch 1 in
        // kSetup.
        const int r = soma % 11;
        d += QChar('0' + (r < 2 ? 0 : 11 - r));
    }
    return d;
}

void fillRegistry(db::Connection& c)
{
    // Both tables are filled in one transaction, through one prepared INSERT each, which spares a
    // commit and a prepare for every row.
    db::Transaction t(c);
    t.start();
    db::Query p(t, QStringLiteral("INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, "
                                  "RE_RAZAO_SOCIAL, RE_CONTRIBUINTE, RE_CGC, RE_ENDERECO, RE_BAIRRO) VALUES (71, :I, "
                                  "2927408, :N, 'N', :C, 'RUA DO PARTICIPANTE', 'CENTRO')"));
    for (int i = 1; i <= kParticipants; ++i) {
        // Stepping by 10000 leaves the last four digits of the base at 0001 and moves the eight
        // before them, so each participant is a company of its own: i = 1 gives 100000010001, i =
        // 2000 gives 100020000001.
        p.bind({{QStringLiteral("I"), i}, {QStringLiteral("N"), QStringLiteral("PARTICIPANTE %1 LTDA").arg(i)},
                {QStringLiteral("C"), cnpj(100000000001LL + i * 10000LL)}});
        p.execute();
    }
    db::Query s(t, QStringLiteral("INSERT INTO PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_UNIDADE, "
                                  "PR_SITUACAO_ESTOQUE, ID_CODIGO_SERVICO) VALUES (71, :I, :N, :U, '2', 1401)"));
    for (int i = 1; i <= kProducts; ++i) {
        // Every third product is measured in HR and the others in UN, so the generated file has
        // two units to deal with.
        s.bind({{QStringLiteral("I"), i}, {QStringLiteral("N"), QStringLiteral("SERVICO %1").arg(i)},
                {QStringLiteral("U"), i % 3 ? QStringLiteral("UN") : QStringLiteral("HR")}});
        s.execute();
    }
    t.commit();
}

// A month of documents of two items each; every tenth one is received in
// the month with PIS and COFINS withheld.
void fillMonth(db::Connection& c, int branch, int documents)
{
    db::Transaction t(c);
    t.start();
    // The document number d fills :L three times, as the key and as both ends of the note range;
    // :D is likewise both the issue date and the date of the service.
    db::Query header(t, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, "
        "ID_USUARIO, DT_UPDATE, LA_SITUACAO, ID_CUSTO, ID_CONFIGURACAO_SERVICO, LA_IND_EMITENTE, LA_DATA_EXE_SERVICO, "
        "LA_VALOR_PIS_RET, LA_VALOR_COFINS_RET) VALUES (71, :F, :L, :L, :L, 'NFS', '1', :R, :D, :V, :T, 1, "
        "CURRENT_TIMESTAMP, 'P', 1, 1, '0', :D, :P, :C)"));
    // The rates 0.65 and 3 are literals here, while the amounts in :P and :C are computed from the
    // pis and cofins constants below: change them together or the items contradict themselves.
    db::Query item(t, QStringLiteral(
        "INSERT INTO ITEM_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_PRODUTO, IT_DESCRICAO_SERVICO, IT_VALOR, "
        "IT_SITUACAO_TRIB_PIS, IT_ALIQ_PIS, IT_BASE_PIS, IT_VALOR_PIS, IT_SITUACAO_TRIB_COFINS, IT_ALIQ_COFINS, "
        "IT_BASE_COFINS, IT_VALOR_COFINS) VALUES (71, :F, :L, :I, 'SERVICO PRESTADO', :V, '01', 0.65, :V, :P, '01', 3, "
        ":V, :C)"));
    db::Query parcela(t, QStringLiteral("INSERT INTO PARCELA_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, "
                                        "PR_PAGAMENTO, PR_VALOR) VALUES (71, :F, :L, :D, :V)"));
    db::Query imposto(t, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) VALUES (71, :F, :L, :I, "
        ":B, :A, :V, 0, 0, 0)"));
    const Currency pis = Currency::fromRaw(6500);     // 0.65
    const Currency cofins = Currency::fromUnits(3);
    for (int d = 1; d <= documents; ++d) {
        // Spreads the documents evenly and in date order. Dividing by documents + 1 keeps the
        // offset between 0 and 29: with 50,000 documents, d = 1 falls on 1 April and d = 50,000 on
        // 30 April. The 30LL makes the product 64-bit, so a large count can't overflow it.
        const QDate dia = kMonth.addDays((d * 30LL) / (documents + 1));
        const Currency v1 = Currency::fromUnits(100 + d % 700);
        const Currency v2 = Currency::fromUnits(50 + d % 300);
        const Currency total = v1 + v2;
        const bool retido = d % 10 == 0;
        // The header must carry the sum of its two items. For d = 10 they are 110 and 60, so the
        // total is 170 and the withheld COFINS, at 3 %, is 5.10; documents that are not withheld
        // store zero in both fields.
        header.bind({{QStringLiteral("F"), branch}, {QStringLiteral("L"), d},
                     {QStringLiteral("R"), 1 + d % kParticipants}, {QStringLiteral("D"), dia},
                     {QStringLiteral("V"), total}, {QStringLiteral("T"), retido ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("P"), retido ? Currency::percentOf(total, pis) : Currency()},
                     {QStringLiteral("C"), retido ? Currency::percentOf(total, cofins) : Currency()}});
        header.execute();
        const int p1 = 1 + d % kProducts;
        // Half of kProducts away from p1, so the two items of a document never share a product: d
        // = 300 gives 301 and 51.
        const int p2 = 1 + (d + 250) % kProducts;
        for (const auto& [produto, valor] : {std::pair{p1, v1}, std::pair{p2, v2}}) {
            item.bind({{QStringLiteral("F"), branch}, {QStringLiteral("L"), d}, {QStringLiteral("I"), produto},
                       {QStringLiteral("V"), valor}, {QStringLiteral("P"), Currency::percentOf(valor, pis)},
                       {QStringLiteral("C"), Currency::percentOf(valor, cofins)}});
            item.execute();
        }
        // Instalments and withheld tax rows exist just for the received documents; the other nine
        // in ten end here.
        if (!retido) continue;
        // Payment falls on the day after the document, except on the last day of the month, where
        // the next day would be in May and the receipt would leave the month being reported.
        parcela.bind({{QStringLiteral("F"), branch}, {QStringLiteral("L"), d},
                      {QStringLiteral("D"), dia.addDays(1) < kMonth.addMonths(1) ? dia.addDays(1) : dia},
                      {QStringLiteral("V"), total}});
        parcela.execute();
        // The base is the document's total, so these two rows agree with the withheld amounts
        // already written in the header.
        for (const auto& [id, aliquota] : {std::pair{13, pis}, std::pair{2, cofins}}) {
            imposto.bind({{QStringLiteral("F"), branch}, {QStringLiteral("L"), d}, {QStringLiteral("I"), id},
                          {QStringLiteral("B"), total}, {QStringLiteral("A"), aliquota},
                          {QStringLiteral("V"), Currency::percentOf(total, aliquota)}});
            imposto.execute();
        }
    }
    t.commit();
}

db::Coordinates makeDatabase(const QString& folder, int lines)
{
    // A document has two items, hence half as many documents as lines: 100,000 lines are 50,000
    // documents in branch 1 and 25,000 in branch 2. Both divisions truncate, so branch 2 is
    // exactly half of branch 1 when the count is a multiple of 4.
    return fiscal::bench::makeSchemaDatabase(folder, QStringLiteral("sped-contribuicoes-bench.fdb"), kSetup, [&](db::Connection& c) {
        // The fill functions open transactions of their own, which would not see setup rows still
        // uncommitted on this connection.
        c.commitIfActive();
        fillRegistry(c);
        fillMonth(c, 1, lines / 2);
        fillMonth(c, 2, lines / 4);
    });
}

// Branch 1's documents joined with their items, every column decoded,
// nothing kept.
long plainFetch(db::Connection& c)
{
    // The join yields a row for each item, not for each document; main relies on this when it
    // compares the count with the A170 lines of the file.
    long rows = 0;
    db::Transaction t(c, db::TransactionOptions{true});
    t.start();
    db::Query q(t, QStringLiteral(
        "select l.*, i.* from lancamento_servico l inner join item_servico i on i.id_empresa = l.id_empresa"
        " and i.id_filial = l.id_filial and i.id_lancamento = l.id_lancamento"
        " where l.id_empresa = :e and l.id_filial = :f and l.la_saida between :i and :u"));
    // BETWEEN includes both ends, so the upper bound is the last day of the month, the same period
    // that generate asks for.
    q.bind({{QStringLiteral("e"), kCompany}, {QStringLiteral("f"), 1}, {QStringLiteral("i"), kMonth},
            {QStringLiteral("u"), kMonth.addMonths(1).addDays(-1)}});
    q.execute();
    while (q.next()) ++rows;
    q.close();
    t.commit();
    return rows;
}

// One whole file; answers its A170 lines.
long generate(sped::TGeradorSpedPisCofins& gerador, const QString& folder, int branch)
{
    sped::TEscolhasSped e;
    e.dataInicial = kMonth;
    e.dataFinal = kMonth.addMonths(1).addDays(-1);
    e.pasta = folder;
    // The branch is part of the name to keep the two branches' files apart in the same folder.
    e.nomeArquivo = QStringLiteral("SPED_PIS_COFINS_%1").arg(branch);
    e.pisRecolher = QStringLiteral("810902");
    e.cofinsRecolher = QStringLiteral("217201");
    // Gerar answers the path of the file it wrote. Reading it back and counting happen inside the
    // span that main times, so the generation's rate bears that small cost too.
    QFile f(gerador.Gerar(kCompany, branch, kMonth, e, core::messagePresenter()));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("the generated file cannot be read");
    long a170 = 0;
    // Read a line at a time, so the count does not need the whole file in memory.
    while (!f.atEnd())
        if (f.readLine().startsWith("|A170|")) ++a170;
    return a170;
}

int usage()
{
    // Exit status 2 tells a wrong command line from status 1, which stands for a missed bar or a
    // failed run.
    std::fprintf(stderr, "usage: sped-contribuicoes-bench [--lines N] [--folder DIR] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::ReportArgs run;
    // The default is set before parsing, so that --lines can replace it.
    run.size = 100000;
    if (!bench::parseReportArgs(QCoreApplication::arguments().mid(1), "--lines", run)) return usage();
    const int lines = run.size;
    // This folder is deleted with its contents when main ends, so a database meant to outlast the
    // run needs --folder as well as --keep.
    QTemporaryDir scratch;
    const QString folder = run.folder.isEmpty() ? scratch.path() : run.folder;
    // Collects what the generator would show to a user, so nothing waits for an answer during a
    // timed run; the texts are printed after the rounds.
    core::ScriptedMessages messages;
    core::ScopedMessagePresenter presenter(messages);
    try {
        std::printf("building a month of %d service item lines (and %d in a second branch)...\n", lines, lines / 2);
        const db::Coordinates where = makeDatabase(folder, lines);
        db::Connection c;
        c.open(where);
        sped::TGeradorSpedPisCofins gerador(c);

        // Starts far above any real time, so the first round always replaces it.
        double bestFetch = 1e30, bestFull = 1e30, bestHalf = 1e30;
        long fetched = 0, full = 0, half = 0;
        // Taking the three measures in turn within a round spreads a slow spell of the machine
        // over all of them, and keeping the best of each drops the disturbed runs.
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer t;
            t.start();
            fetched = plainFetch(c);
            bestFetch = std::min(bestFetch, t.nsecsElapsed() / 1e9);
            t.restart();
            full = generate(gerador, folder, 1);
            bestFull = std::min(bestFull, t.nsecsElapsed() / 1e9);
            t.restart();
            half = generate(gerador, folder, 2);
            bestHalf = std::min(bestHalf, t.nsecsElapsed() / 1e9);
        }
        for (const auto& shown : messages.shown()) std::fprintf(stderr, "message: %s\n", shown.text.toUtf8().constData());
        // Checked before any rate is worked out: a generation that left item lines out would
        // otherwise look fast.
        if (full != fetched) {
            std::fprintf(stderr, "the file holds %ld item lines of %ld\n", full, fetched);
            return 1;
        }
        // With 100,000 rows, a fetch of 0.5 s is 200,000 rows/s and a generation of 2 s is 50,000
        // lines/s: a ratio of 0.25, below the bar.
        const double fetchRate = fetched / bestFetch;
        const double fullRate = full / bestFull;
        const double rateRatio = fullRate / fetchRate;
        // Time that grows in step with the lines gives about 2.0 here; the bar of 2.2 leaves a
        // tenth for noise and catches work that grows faster than the data.
        const double scale = bestFull / bestHalf;
        std::printf("plain fetch of the documents joined with their items: %ld rows in %.3f s, %.0f rows/s\n", fetched,
                    bestFetch, fetchRate);
        std::printf("generation of the whole file: %ld item lines in %.3f s, %.0f lines/s, ratio %.2f (bar %.2f) %s\n",
                    full, bestFull, fullRate, rateRatio, kRateBar, rateRatio >= kRateBar ? "ok" : "BELOW");
        std::printf("generation of the half month: %ld item lines in %.3f s; full / half time %.2f (bar at most %.1f) %s\n",
                    half, bestHalf, scale, kScaleBar, scale <= kScaleBar ? "ok" : "ABOVE");
        // Closed before the drop, because Firebird refuses to drop a database that another
        // attachment still uses.
        c.close();
        if (!run.keep) db::Connection::dropDatabase(where);
        // Both bars must hold for status 0; the printed ok, BELOW and ABOVE use the same
        // comparisons.
        return rateRatio >= kRateBar && scale <= kScaleBar ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sped-contribuicoes-bench: %s\n", e.what());
        return 1;
    }
}
