// The purchases of a fiscal company carried into the stand-in accounting
// database: the history templates, the account codes, the items of each
// document, the participants' accounts, the account checks and the run
// kept or discarded whole.
#include "integration/integracao_contabil.h"

#include "contabil_stand_in.h"
#include "import_seed.h"
#include "testsupport.h"
#include "updater.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <map>
#include <tuple>

using namespace fiscal;
using namespace fiscal::integration;
using test::money;

namespace {

// Rows are filled by position, so ud comes before uc: in the last row CAIXA goes into {UD} and
// ESTOQUE into {UC}.
struct HistoryCase {
    const char* modelo;
    const char* ud;
    const char* uc;
    QDate documento;
    const char* nf;
    const char* esperado;
};

}  // namespace

// An empty value never blanks a placeholder: {UD} stays in the text when ud is empty, and the
// months stay when the document is dated before the exercise. A history that still shows braces
// therefore points to a value that was not there.
TEST(AccountingHistory, PlaceholdersAreFilledOnlyByValuesThereAre)
{
    // The lower bound for the months, itself included: 31/12/2023 leaves {MAtu} and {MAnt} as they
    // are, 01/01/2024 fills them.
    const QDate exercicio(2024, 1, 1);
    const HistoryCase cases[] = {
        {"NF {NF} {MAtu}/{MAnt} {UD}", "", "", QDate(2024, 3, 15), "123", "NF 123 03/2024/02/2024 {UD}"},
        // Dated before the exercise: the months stay.
        {"NF {NF} {MAtu}/{MAnt} {UD}", "", "", QDate(2023, 12, 31), "123", "NF 123 {MAtu}/{MAnt} {UD}"},
        // On the exercise date itself they are filled; January's month
        // before is December of the year before.
        {"{MAtu} {MAnt}", "", "", QDate(2024, 1, 1), "", "01/2024 12/2023"},
        // An empty invoice number keeps {NF}.
        {"COMPRA NF {NF}", "", "", QDate(2024, 3, 15), "", "COMPRA NF {NF}"},
        // Every occurrence is replaced.
        {"{UC} e {UC} / {UD} {NF}{NF}", "CAIXA", "ESTOQUE", QDate(2024, 3, 15), "7", "ESTOQUE e ESTOQUE / CAIXA 77"},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.modelo);
        EXPECT_EQ(FormataHistorico(QString::fromUtf8(c.modelo), QString::fromUtf8(c.ud), QString::fromUtf8(c.uc),
                                   exercicio, c.documento, QString::fromUtf8(c.nf)),
                  QString::fromUtf8(c.esperado));
    }
}

// With dataZero() as the exercise, a document of 2001 still counts as being inside it. This is the
// value a company without an exercise date gets, so its histories are filled whatever the date.
TEST(AccountingHistory, TheZeroExerciseFillsTheMonthsOfEveryDocument)
{
    EXPECT_EQ(FormataHistorico(QStringLiteral("{MAtu}"), {}, {}, dataZero(), QDate(2001, 7, 9), {}),
              QStringLiteral("07/2001"));
}

// The number is taken from what follows the last dot, raised by one, padded with zeros to largura
// and set behind the parent's code. From 1.1.02.0007 come 7, then 8, then 0008, then 1.1.02.0008.
TEST(AccountingCodes, TheNextCodeFollowsTheLastOneUnderTheParent)
{
    struct Case {
        const char* ultimo;
        int largura;
        const char* esperado;
    };
    // A width of 1 is a case of its own: the result is the bare number, 8, without the parent's
    // code. An unreadable or empty last code counts as 0 and so gives 0001.
    const Case cases[] = {
        {"1.1.02.0007", 4, "1.1.02.0008"},
        {"1.1.02.0007", 1, "8"},
        {"", 4, "1.1.02.0001"},            // the parent's first child
        {"1.1.02.ABC", 4, "1.1.02.0001"},  // not a number: counts as 0
        {"41", 4, "1.1.02.0042"},          // a code without "."
        {"1.1.02.9999", 4, "1.1.02.10000"},  // wider than the width: kept whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ultimo);
        EXPECT_EQ(proximoCodigo(QStringLiteral("1.1.02"), QString::fromUtf8(c.ultimo), c.largura),
                  QString::fromUtf8(c.esperado));
    }
}

TEST(AccountingDates, TheEndOfTheMonth)
{
    // 2024 is a leap year and 2026 is not, which covers both ends of February. A date that already
    // is the last day of its month comes back unchanged.
    const std::pair<QDate, QDate> cases[] = {{QDate(2024, 2, 10), QDate(2024, 2, 29)},
                                             {QDate(2026, 2, 1), QDate(2026, 2, 28)},
                                             {QDate(2026, 4, 30), QDate(2026, 4, 30)},
                                             {QDate(2026, 12, 31), QDate(2026, 12, 31)}};
    for (const auto& [data, fim] : cases) EXPECT_EQ(FimDoMes(data), fim) << data.toString(Qt::ISODate).toStdString();
}

namespace fiscal::test {

// Builds the accounting database anew from the schema script and then the seed. Only the
// coordinates are returned, so a caller can open as many connections to the same database as it
// needs; Databases opens two.
db::Coordinates accountingDatabase()
{
    const db::Coordinates where = test::emptyDatabase(QStringLiteral("contabil.fdb"));
    db::Connection c;
    c.open(where);
    QFile f(test::testDataPath(QStringLiteral("desktop/integration/contabil_stand_in.sql")));
    // Throwing here ends the set-up with a clear reason, instead of handing out a database without
    // tables that would fail later in every query.
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("accounting stand-in missing");
    // The script is cut into statements and run one at a time, each with its line breaks restored.
    // The seed comes after the loop because its rows need these tables.
    for (const schema::Statement& s : schema::splitStatements(QString::fromUtf8(f.readAll()).split(u'\n')))
        c.executeRaw(s.lines.join(u'\n'));
    c.startTransactionIfNone();
    test::runFixture(c, QStringLiteral("desktop/integration/contabil_seed.sql"));
    // The seed has to be committed before the coordinates are handed out, since other connections
    // cannot see rows of a transaction still open here.
    c.commitIfActive();
    return where;
}

db::Coordinates purchasesDatabase()
{
    return withPurchases(seededFiscalDatabase());
}

// Adds the purchase documents to a fiscal database that already holds its basic records and
// returns the coordinates it was given, so that the calls can be nested as in purchasesDatabase().
db::Coordinates withPurchases(const db::Coordinates& where)
{
    db::Connection c;
    c.open(where);
    c.startTransactionIfNone();
    test::runFixture(c, QStringLiteral("desktop/integration/compras_fiscal.sql"));
    c.commitIfActive();
    return where;
}

}  // namespace fiscal::test

namespace {

using test::accountingDatabase;
using test::purchasesDatabase;
constexpr int kAccountingCompany = test::kAccountingCompany;
// Goes in through the context and is expected back in ID_USUARIO, both on the items and on the
// lot.
constexpr int kUser = 6;

// One row of ITEM as the tests compare it.
struct Item {
    // The position of the group in order of appearance, starting at 1, not the database's
    // ID_ITEM_GRUPO. Expected values thus do not depend on generated ids.
    int grupo = 0;
    // 0 means the item has no account on this side; in the expected rows each item fills either
    // the debit or the credit, not both.
    int debito = 0;
    int credito = 0;
    // Kept as text with two decimals, so it must be written as "440.00" in expected rows. It also
    // sorts as text.
    QString valor;
    QString historico;
    bool operator==(const Item&) const = default;
};

// Lets the test framework print an item readably when two lists differ.
std::ostream& operator<<(std::ostream& os, const Item& i)
{
    return os << "{grupo " << i.grupo << ", D " << i.debito << ", C " << i.credito << ", " << i.valor.toStdString()
              << ", \"" << i.historico.toStdString() << "\"}";
}

// Everything one run needs, with both databases built afresh for each object, so changes made by
// one test or one case do not reach the next. The coordinates are declared first because members
// are initialised in that order and the constructor opens the connections with them.
struct Databases {
    db::Coordinates fiscalDb = purchasesDatabase();
    db::Coordinates accountingDb = accountingDatabase();
    // principal and contabil are two connections to the same accounting database. The tests change
    // settings and read results through principal, while the transaction they check after a run is
    // the one on contabil; what principal sees afterwards is what was really kept.
    db::Connection principal, fiscal, contabil;
    ContextoContabil contexto{kAccountingCompany, kUser, 4};
    // The period is the whole of March 2026, which is why the April document stays out. The
    // options start empty and the constructor switches on the purchases alone.
    InicioContabil inicio{test::seed::kCompany, QDate(2026, 3, 1), QDate(2026, 3, 31), {}};
    exchange::ErrorList resumo;

    Databases()
    {
        principal.open(accountingDb);
        fiscal.open(fiscalDb);
        contabil.open(accountingDb);
        inicio.opcoes.compras = true;
    }

    // Messages go to the object's own resumo, which summary() reads. A test that runs twice and
    // wants a separate list calls the function itself with another one.
    ResultadoIntegracao run() { return IniciarIntegracaoContabil(principal, fiscal, contabil, contexto, inicio, resumo); }

    void onFiscal(const QString& sql) { fiscal.execute(sql); }
    void onAccounting(const QString& sql) { principal.execute(sql); }

    // The items written, the groups numbered from 1 in the order they came;
    // within a group by account and amount, the lines of a document coming
    // in no fixed order.
    std::vector<Item> items()
    {
        std::vector<Item> out;
        std::map<int, int> grupos;
        // Reading by ID_ITEM gives the order of writing, and the numbering of the groups below
        // rests on it.
        for (const db::Row& r : principal.selectAll(QStringLiteral(
                 "select ID_ITEM_GRUPO, ID_PLANO_DEBITO, ID_PLANO_CREDITO, IT_VALOR, IT_HISTORICO from ITEM "
                 "order by ID_ITEM"))) {
            const int g = r.at(0).toInt();
            // The right side of the assignment is evaluated first, so size() is read before
            // grupos[g] adds its entry: the first group gets 0 + 1 = 1, the second 1 + 1 = 2.
            if (!grupos.count(g)) grupos[g] = static_cast<int>(grupos.size()) + 1;
            out.push_back(Item{grupos[g], r.at(1).toInt(), r.at(2).toInt(), r.at(3).toCurrency().toString(2),
                               r.at(4).toString()});
        }
        std::stable_sort(out.begin(), out.end(), [](const Item& a, const Item& b) {
            // Lines with only a credit come first in their group, their debit being 0. The amount
            // is compared as text, so 180.00 sorts before 24.00; expected lists must follow that
            // order.
            return std::tie(a.grupo, a.debito, a.credito, a.valor) < std::tie(b.grupo, b.debito, b.credito, b.valor);
        });
        return out;
    }

    QStringList summary() const
    {
        QStringList out;
        for (const auto& l : resumo.linhas()) out << l.texto;
        return out;
    }

    // Returns the first column of the first row as an integer, so it also serves to read a single
    // field such as PL_GRAU. The query must return a row.
    int count(const QString& sql) { return principal.selectOne(sql).at(0).toInt(); }
    // A null link becomes an invalid QVariant rather than 0, so a company never linked cannot pass
    // for one linked to company 0.
    QVariant linkedFiscalCompany()
    {
        const db::Value v = principal.selectOne(QStringLiteral("select ID_EMPRESA_FISCAL from EMPRESA where ID_EMPRESA = 7"))
                                .at(0);
        return v.isNull() ? QVariant() : QVariant(v.toInt());
    }
};

constexpr int kStock = 1101;
constexpr int kCash = 1201;
constexpr int kIcmsRecoverable = 1301;
// The parent account, with code 2.1.01, under which the participants' own accounts are opened. It
// is of a lower grade than 4, so it also serves as a misplaced account in the checks.
constexpr int kSuppliers = 2100;
// The seed leaves this as the next account id, so the queries with ID_PLANO > 5000 pick out
// exactly the accounts opened by a run.
constexpr int kFirstNewAccount = 5001;

}  // namespace

TEST(AccountingSettings, TheHeadOfficeTheLotModeAndTheExerciseComeFromTheMainDatabase)
{
    Databases d;
    {
        // The block ends this object before the settings are changed; the changed values are then
        // checked on a newly built one.
        TIntegracaoContabil i(d.principal, d.fiscal, d.contabil, d.contexto);
        EXPECT_EQ(i.filialMatriz(), 3);
        EXPECT_FALSE(i.usaLote());
        EXPECT_EQ(i.exercicio(), QDate(2026, 1, 1));
        EXPECT_EQ(i.ProximoCodigoConta(QStringLiteral("1.1.02"), 4), QStringLiteral("1.1.02.0008"));
        EXPECT_EQ(i.ProximoCodigoConta(QStringLiteral("1.1.02"), 1), QStringLiteral("8"));
    }
    d.onAccounting(QStringLiteral("update PROPRIEDADE_EMPRESA set PR_USAR_LOTE = 'S'"));
    d.onAccounting(QStringLiteral("update EMPRESA set EM_EXERCICIO = null"));
    TIntegracaoContabil i(d.principal, d.fiscal, d.contabil, d.contexto);
    EXPECT_TRUE(i.usaLote());
    // A null exercise is read as dataZero(), the value with which the months of every document are
    // filled.
    EXPECT_EQ(i.DataExercicio(), dataZero());
    // A company the main database does not hold has no exercise either.
    TIntegracaoContabil outra(d.principal, d.fiscal, d.contabil, ContextoContabil{99, kUser, 4});
    EXPECT_EQ(outra.exercicio(), dataZero());
    EXPECT_EQ(outra.filialMatriz(), 0);
}

TEST(AccountingSettings, AMissingSettingsColumnStopsTheStartWithTheDatabasesMessage)
{
    Databases d;
    // Without the column the settings query itself fails. The run must turn that into an Erro
    // result carrying the engine's text, which names the column, and not let the exception out.
    d.onAccounting(QStringLiteral("alter table PROPRIEDADE_EMPRESA drop PR_USAR_LOTE"));
    const ResultadoIntegracao r = d.run();
    EXPECT_EQ(r.desfecho, Desfecho::Erro);
    EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("Ocorreu um erro durante a importação! "))) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("PR_USAR_LOTE"))) << r.mensagem.toStdString();
    EXPECT_TRUE(d.items().empty());
}

// The whole run on the seeded data, with three of the five documents carried over. Changing an
// amount in the purchase fixture means changing the expected rows here and the item counts of 9
// and 7 in later tests.
TEST(AccountingPurchases, EachDocumentBecomesBalancedItemsOnTheAccountsOfItsPaymentKind)
{
    Databases d;
    const ResultadoIntegracao r = d.run();
    ASSERT_EQ(r.desfecho, Desfecho::Concluida) << d.summary().join(u'|').toStdString();
    EXPECT_EQ(r.mensagem, QStringLiteral("Integração Concluída !!!"));

    const int fornecedor = kFirstNewAccount;
    // Written in the order items() sorts to, not in the order of writing. The amounts can be
    // checked by hand: 1046 + 180 + 24 = 1250 for the first document and 440 + 60 = 500 for the
    // second.
    const std::vector<Item> expected = {
        // 9001, cash: each ICMS line to the recoverable ICMS, the cash
        // account credited with the whole document, the stock debited with
        // the rest.
        {1, 0, kCash, "1250.00", "PAGO NF 123 POR CAIXA GERAL"},
        {1, kStock, 0, "1046.00", "COMPRA NF 123 EM ESTOQUE DE MERCADORIAS"},
        {1, kIcmsRecoverable, 0, "180.00", "ICMS NF 123 03/2026"},
        {1, kIcmsRecoverable, 0, "24.00", "ICMS NF 123 03/2026"},
        // 9002, on credit ("1"): the on-credit accounts and histories, the
        // supplier's own account opened under the suppliers' parent.
        {2, 0, fornecedor, "500.00", "DEVIDO NF 124 REF 02/2026"},
        {2, kStock, 0, "440.00", "COMPRA A PRAZO NF 124 03/2026"},
        {2, kIcmsRecoverable, 0, "60.00", "ICMS NF 124 03/2026"},
        // 9003, the same supplier on credit, no ICMS: its account is found.
        {3, 0, fornecedor, "300.00", "DEVIDO NF 125 REF 02/2026"},
        {3, kStock, 0, "300.00", "COMPRA A PRAZO NF 125 03/2026"},
        // 9004 sums to 0 and 9005 is April's: nothing.
    };
    EXPECT_EQ(d.items(), expected);

    // Every group balances.
    for (const db::Row& g : d.principal.selectAll(QStringLiteral(
             "select ID_ITEM_GRUPO, sum(case when ID_PLANO_DEBITO > 0 then IT_VALOR else 0 end), "
             "sum(case when ID_PLANO_CREDITO > 0 then IT_VALOR else 0 end) from ITEM group by ID_ITEM_GRUPO")))
        EXPECT_EQ(g.at(1).toCurrency(), g.at(2).toCurrency()) << "group " << g.at(0).toInt();

    // What every item carries besides.
    const db::Row item = d.principal.selectOne(QStringLiteral(
        "select IT_DATA, IT_EXERCICIO, IT_TIPO, IT_SISTEMA_EXPORTADOR, IT_LOTE, ID_LANCAMENTO, ID_FILIAL_DEBITO, "
        "ID_CUSTO_DEBITO, ID_FILIAL_CREDITO, ID_CUSTO_CREDITO, ID_USUARIO, ID_LANC_SISTEMA, ID_PATRIMONIO_DEBITO "
        "from ITEM where ID_PLANO_DEBITO = 1101 and IT_VALOR = 440"));
    ASSERT_FALSE(item.isEmpty());
    EXPECT_EQ(item.at(0).toDate(), QDate(2026, 3, 20));
    // IT_EXERCICIO is neither the document's date, 20 March, nor the company's exercise, 1
    // January, but 31 March, on which both the month and the chosen period end.
    EXPECT_EQ(item.at(1).toDate(), QDate(2026, 3, 31));
    EXPECT_EQ(item.at(2).toString(), QStringLiteral("I"));
    EXPECT_EQ(item.at(3).toString(), QStringLiteral("0"));
    // With the lot mode off the item is marked N and points to lot 0, and no row is written to
    // LANCAMENTO.
    EXPECT_EQ(item.at(4).toString(), QStringLiteral("N"));
    EXPECT_EQ(item.at(5).toInt(), 0);
    EXPECT_EQ(item.at(6).toInt(), 1);  // the branch's accounting branch
    EXPECT_EQ(item.at(7).toInt(), 8);  // the line's accounting cost centre
    EXPECT_EQ(item.at(8).toInt(), 0);  // no credit side
    EXPECT_EQ(item.at(9).toInt(), 0);
    EXPECT_EQ(item.at(10).toInt(), kUser);
    EXPECT_EQ(item.at(11).toInt(), 0);
    EXPECT_EQ(item.at(12).toInt(), 0);
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from LANCAMENTO")), 0);
    EXPECT_EQ(d.linkedFiscalCompany(), QVariant(test::seed::kCompany));
}

// The supplier has two documents on credit in the period, so a second account would appear here if
// the lookup missed the one opened for the first document.
TEST(AccountingPurchases, TheParticipantsAccountIsOpenedOnceWithAnOpeningBalanceOnTheHeadOffice)
{
    Databases d;
    ASSERT_EQ(d.run().desfecho, Desfecho::Concluida) << d.summary().join(u'|').toStdString();
    const std::vector<db::Row> novas = d.principal.selectAll(QStringLiteral(
        "select ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, PL_DESCRICAO, PL_GRAU, PL_SINAL, PL_TIPO, PL_TAXA, "
        "ID_FISCAL, ID_FOLHA, ID_AUTOMACAO, PL_GRAU1 from PLANO where ID_PLANO > 5000"));
    ASSERT_EQ(novas.size(), 1u);
    const db::Row& p = novas[0];
    EXPECT_EQ(p.at(0).toInt(), kFirstNewAccount);
    EXPECT_EQ(p.at(1).toString(), QStringLiteral("2.1.01.0008"));
    EXPECT_EQ(p.at(2).toString(), QStringLiteral("2.1.01"));
    EXPECT_EQ(p.at(3).toString(), QStringLiteral("FORNECEDOR EXEMPLO SA"));
    EXPECT_EQ(p.at(4).toInt(), 4);
    // Sign, type and rate of the parent.
    EXPECT_EQ(p.at(5).toString(), QStringLiteral("C"));
    EXPECT_EQ(p.at(6).toString(), QStringLiteral("S"));
    EXPECT_EQ(p.at(7).toCurrency(), money("1.5"));
    // Found again by the participant's id as the fiscal exporter's code.
    EXPECT_EQ(p.at(8).toInt(), test::seed::kSupplier);
    // The columns of the other kinds of exporter stay null; only the fiscal one holds the
    // participant's id.
    EXPECT_TRUE(p.at(9).isNull());
    EXPECT_TRUE(p.at(10).isNull());
    EXPECT_EQ(p.at(11).toString(), QStringLiteral("N"));

    // The account is tied to branch 3, the head office, although the items themselves are booked
    // on branch 1.
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from PLANO_FILIAL where ID_EMPRESA = 7 and ID_FILIAL = 3 and "
                                     "ID_PLANO = 5001")),
              1);
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from PLANO_CENTRO_CUSTO where ID_EMPRESA = 7 and ID_FILIAL = 3 "
                                     "and ID_PLANO = 5001 and ID_CUSTO = 1")),
              1);
    const db::Row saldo = d.principal.selectOne(QStringLiteral(
        "select ID_FILIAL, ID_CUSTO, SA_EXERCICIO, SA_SALDO from SALDO_ANTERIOR_CUSTO where ID_PLANO = 5001"));
    ASSERT_FALSE(saldo.isEmpty());
    EXPECT_EQ(saldo.at(0).toInt(), 3);
    EXPECT_EQ(saldo.at(1).toInt(), 1);
    EXPECT_EQ(saldo.at(2).toDate(), QDate(2026, 1, 1));
    // The opening balance is a row with amount zero on the exercise date, not the absence of a
    // row.
    EXPECT_TRUE(saldo.at(3).toCurrency().isZero());
}

TEST(AccountingPurchases, AnAccountOfTheSameNameIsTakenAndTwoNewParticipantsOfOneRunGetCodesOfTheirOwn)
{
    Databases d;
    // The supplier's account was opened by hand under its name, without the
    // exporter's code; and the customer's zero document becomes a purchase
    // on credit of 100.
    d.onAccounting(QStringLiteral("insert into PLANO (ID_EMPRESA, ID_PLANO, PL_COD_ORDEM, PL_COD_ORDEM_PARENTE, "
                                  "PL_DESCRICAO, PL_GRAU) values (7, 2102, '2.1.01.0002', '2.1.01', "
                                  "'FORNECEDOR EXEMPLO SA', 4)"));
    d.onFiscal(QStringLiteral("update LANCAMENTO_ENTRADA set LA_TIPO = '1' where ID_LANCAMENTO = 9004"));
    d.onFiscal(QStringLiteral("update ITEM_LANCAMENTO_ENTRADA set IT_VALOR_BASE = 100 where ID_LANCAMENTO = 9004"));
    ASSERT_EQ(d.run().desfecho, Desfecho::Concluida) << d.summary().join(u'|').toStdString();

    // Both of the supplier's documents, 9002 and 9003, are credited to the account opened by hand,
    // which shows that the name is enough when no code matches.
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from ITEM where ID_PLANO_CREDITO = 2102")), 2);
    const std::vector<db::Row> novas = d.principal.selectAll(
        QStringLiteral("select PL_COD_ORDEM, PL_DESCRICAO from PLANO where ID_PLANO > 5000 order by ID_PLANO"));
    ASSERT_EQ(novas.size(), 1u);
    // The new code follows the highest one, 0007, and does not fill gaps: adding 0002 by hand
    // changes nothing.
    EXPECT_EQ(novas[0].at(0).toString(), QStringLiteral("2.1.01.0008"));
    EXPECT_EQ(novas[0].at(1).toString(), QStringLiteral("JOSE CLIENTE"));

    // A second new participant in the same run takes the code after the
    // first one's.
    d.onAccounting(QStringLiteral("delete from ITEM"));
    // Taking away the hand-made account as well as the opened one makes both participants new
    // again. The items and the rows tied to those accounts are cleared too, so that the second run
    // starts as the first did.
    d.onAccounting(QStringLiteral("delete from PLANO where ID_PLANO = 2102 or ID_PLANO > 5000"));
    d.onAccounting(QStringLiteral("delete from PLANO_FILIAL"));
    d.onAccounting(QStringLiteral("delete from PLANO_CENTRO_CUSTO"));
    d.onAccounting(QStringLiteral("delete from SALDO_ANTERIOR_CUSTO"));
    exchange::ErrorList limpo;
    ASSERT_EQ(IniciarIntegracaoContabil(d.principal, d.fiscal, d.contabil, d.contexto, d.inicio, limpo).desfecho,
              Desfecho::Concluida);
    const std::vector<db::Row> duas = d.principal.selectAll(
        QStringLiteral("select PL_COD_ORDEM, PL_DESCRICAO from PLANO where ID_PLANO > 5000 order by ID_PLANO"));
    ASSERT_EQ(duas.size(), 2u);
    EXPECT_EQ(duas[0].at(0).toString(), QStringLiteral("2.1.01.0008"));
    EXPECT_EQ(duas[0].at(1).toString(), QStringLiteral("FORNECEDOR EXEMPLO SA"));
    // 0009 comes out only if the code search takes into account the 0008 given earlier in the same
    // run; otherwise the two accounts would share a code.
    EXPECT_EQ(duas[1].at(0).toString(), QStringLiteral("2.1.01.0009"));
    EXPECT_EQ(duas[1].at(1).toString(), QStringLiteral("JOSE CLIENTE"));
}

TEST(AccountingPurchases, InLotModeOneLotCarriesEveryItem)
{
    Databases d;
    d.onAccounting(QStringLiteral("update PROPRIEDADE_EMPRESA set PR_USAR_LOTE = 'S'"));
    ASSERT_EQ(d.run().desfecho, Desfecho::Concluida) << d.summary().join(u'|').toStdString();
    const std::vector<db::Row> lotes =
        d.principal.selectAll(QStringLiteral("select ID_LANCAMENTO, LA_TIPO, ID_USUARIO from LANCAMENTO"));
    // One lot serves the whole run, not one for each document: its id is compared below with that
    // of all nine items, 4 + 3 + 2 from the three documents.
    ASSERT_EQ(lotes.size(), 1u);
    EXPECT_EQ(lotes[0].at(1).toString(), QStringLiteral("I"));
    EXPECT_EQ(lotes[0].at(2).toInt(), kUser);
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from ITEM")), 9);
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from ITEM where IT_LOTE = 'S' and ID_LANCAMENTO = ") +
                      QString::number(lotes[0].at(0).toInt())),
              9);
}

TEST(AccountingPurchases, ADocumentBeforeTheExerciseKeepsTheMonthPlaceholders)
{
    Databases d;
    d.onAccounting(QStringLiteral("update EMPRESA set EM_EXERCICIO = date '2026-03-18'"));
    // Ending on the 20th leaves out the third document, so 4 + 3 = 7 items remain: the first
    // document lies before the new exercise date of the 18th, the second after it.
    d.inicio.final_ = QDate(2026, 3, 20);
    ASSERT_EQ(d.run().desfecho, Desfecho::Concluida) << d.summary().join(u'|').toStdString();
    const std::vector<Item> items = d.items();
    ASSERT_EQ(items.size(), 7u);
    // Index 2 is the first ICMS line of group 1 in the sorted list; 4 and 6 are the credit and the
    // ICMS line of group 2.
    EXPECT_EQ(items[2].historico, QStringLiteral("ICMS NF 123 {MAtu}"));
    EXPECT_EQ(items[4].historico, QStringLiteral("DEVIDO NF 124 REF 02/2026"));
    EXPECT_EQ(items[6].historico, QStringLiteral("ICMS NF 124 03/2026"));
}

// As texts "10" comes before "9", so a check comparing grades as strings would refuse every valid
// account of this chart.
TEST(AccountingPurchases, AChartOfTenGradesPassesTheGradeCheck)
{
    Databases d;
    // Grades 9 and 10 sort before each other as texts but not as numbers.
    d.onAccounting(QStringLiteral("update PLANO set PL_GRAU = 10 where PL_GRAU = 4"));
    d.onAccounting(QStringLiteral("update PLANO set PL_GRAU = 9 where PL_GRAU = 3"));
    d.contexto.grauAnalitico = 10;
    ASSERT_EQ(d.run().desfecho, Desfecho::Concluida) << d.summary().join(u'|').toStdString();
    EXPECT_TRUE(d.summary().isEmpty());
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from ITEM")), 9);
    EXPECT_EQ(d.count(QStringLiteral("select PL_GRAU from PLANO where ID_PLANO = 5001")), 10);
}

TEST(AccountingPurchases, AMissingOrMisplacedAccountIsListedAndTheRunDiscarded)
{
    struct Case {
        const char* fiscalChange;
        int grauAnalitico;
        QStringList expected;
    };
    // The messages are compared whole, including the space inside [5 ]. The last case has both
    // sides of one tax wrong and expects two lines, so the check must go on after the first fault.
    const Case cases[] = {
        {"update CONFIGURACAO_CODIGO_FISCAL set ID_PLANO_CREDITO = 9999 where ID_CONFIGURACAO_CONTABIL = 10",
         4,
         {QStringLiteral("Conta Crédito [9999] não existe! para a configuração[10] do código fiscal [1.102]")}},
        {"update CONFIGURACAO_CODIGO_FISCAL set ID_PLANO_DEBITO_APRAZO = 20 where ID_CONFIGURACAO_CONTABIL = 10",
         4,
         {QStringLiteral("Conta Débito [20] tem o grau inferior a 3! para o código fiscal [1.102]")}},
        {"update IMPOSTO_CONTABIL set ID_PLANO_DEBITO = 8888, ID_PLANO_CREDITO = 2100 where ID_IMPOSTO = 5",
         4,
         {QStringLiteral("Conta Débito [8888] não existe! para a configuração do imposto [5 ]"),
          QStringLiteral("Conta Crédito [2100] tem o grau inferior a 4! Para a configuração do imposto [5 ]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fiscalChange);
        Databases d;
        d.onFiscal(QString::fromUtf8(c.fiscalChange));
        d.contexto.grauAnalitico = c.grauAnalitico;
        const ResultadoIntegracao r = d.run();
        EXPECT_EQ(d.summary(), c.expected);
        // Faults in the accounts give Resumo, with the list to show; Erro is the outcome when the
        // database itself refuses something.
        EXPECT_EQ(r.desfecho, Desfecho::Resumo);
        // Nothing of the run stays but the company link.
        EXPECT_TRUE(d.items().empty());
        EXPECT_EQ(d.count(QStringLiteral("select count(*) from PLANO where ID_PLANO > 5000")), 0);
        EXPECT_EQ(d.count(QStringLiteral("select count(*) from ITEM_GRUPO")), 0);
        // The link survives although the items, groups and new accounts are gone, so it must not
        // be written as part of the work that is discarded.
        EXPECT_EQ(d.linkedFiscalCompany(), QVariant(test::seed::kCompany));
        EXPECT_FALSE(d.contabil.inTransaction());
    }
}

TEST(AccountingPurchases, ChoosingNoOptionStillLinksTheCompanies)
{
    Databases d;
    d.inicio.opcoes = OpcoesContabil{};
    d.inicio.opcoes.apuracao = true;  // offered, carries nothing yet
    d.inicio.opcoes.vendas = true;
    const ResultadoIntegracao r = d.run();
    EXPECT_EQ(r.desfecho, Desfecho::Concluida);
    EXPECT_TRUE(d.items().empty());
    EXPECT_EQ(d.linkedFiscalCompany(), QVariant(test::seed::kCompany));
    d.inicio.opcoes = OpcoesContabil{};
    // A later run with another fiscal company replaces the link already there, even with no option
    // chosen.
    d.inicio.empresaFiscal = 5;
    EXPECT_EQ(d.run().desfecho, Desfecho::Concluida);
    EXPECT_EQ(d.linkedFiscalCompany(), QVariant(5));
}

TEST(AccountingPurchases, AnEngineErrorRollsTheRunBack)
{
    Databases d;
    // In lot mode there is also a LANCAMENTO row to undo, which the count of 0 below checks
    // together with the items.
    d.onAccounting(QStringLiteral("update PROPRIEDADE_EMPRESA set PR_USAR_LOTE = 'S'"));
    // The second document's credit history grows past what the item
    // procedure takes: the engine refuses it after the first document was
    // written.
    d.onFiscal(QStringLiteral("update CONFIGURACAO_CODIGO_FISCAL set CC_CREDITO_HISTORICO_APRAZO = '") +
               QStringLiteral("{UD}").repeated(25) + QStringLiteral("' where ID_CONFIGURACAO_CONTABIL = 10"));
    // The stored template has only 25 x 4 = 100 characters and is accepted as a setting; it
    // becomes too long once each {UD} is replaced by a name.
    const ResultadoIntegracao r = d.run();
    EXPECT_EQ(r.desfecho, Desfecho::Erro);
    EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("Ocorreu um erro durante a importação! "))) << r.mensagem.toStdString();
    EXPECT_FALSE(d.contabil.inTransaction());
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from LANCAMENTO")), 0);
    EXPECT_TRUE(d.items().empty());
}

TEST(AccountingAssessment, TheTaxBalancesListTheRegimesTaxesWithZeroBalancesToo)
{
    Databases d;
    TIntegracaoContabil i(d.principal, d.fiscal, d.contabil, d.contexto);
    // SaldosImposto takes the branch, the regime and the period but no company, so the company is
    // set on the object beforehand.
    i.SetEmpresaFiscal(test::seed::kCompany);
    const std::vector<db::Row> saldos =
        i.SaldosImposto(test::seed::kBranch, test::seed::kRegime, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Nothing was assessed: every monthly tax of regime 1 comes back at 0.
    ASSERT_EQ(saldos.size(), 8u);
    for (const db::Row& r : saldos) {
        EXPECT_TRUE(r.value(QStringLiteral("AP_VALOR")).toCurrency().isZero());
        EXPECT_EQ(r.value(QStringLiteral("TIPO_PERIODO")).toString(), QStringLiteral("M"));
    }
}

TEST(AccountingParticipants, TheExportersCodeIsKeptInTheColumnOfItsKindAndFindsTheAccountAgain)
{
    struct Case {
        const char* tipo;
        const char* coluna;
    };
    // Each kind gets new databases, so the account opened is 5001 every time.
    for (const Case& c : {Case{"0", "ID_FISCAL"}, Case{"2", "ID_FOLHA"}, Case{"3", "ID_AUTOMACAO"}}) {
        SCOPED_TRACE(c.tipo);
        Databases d;
        TIntegracaoContabil i(d.principal, d.fiscal, d.contabil, d.contexto);
        // Outside a full run nobody opens the transaction, so the test does it and rolls it back
        // at the end.
        d.contabil.startTransactionIfNone();
        const int conta = i.ContaDoParticipante(kSuppliers, QStringLiteral("LOJA NOVA"), QString::fromUtf8(c.tipo), 15);
        EXPECT_EQ(conta, kFirstNewAccount);
        // Renamed since: found by the code, not by the name.
        d.contabil.execute(QStringLiteral("update PLANO set PL_DESCRICAO = 'OUTRO NOME' where ID_PLANO = 5001"));
        // The rename above and the query below go through contabil because the account is not
        // committed and no other connection can see it.
        EXPECT_EQ(i.ContaDoParticipante(kSuppliers, QStringLiteral("LOJA NOVA"), QString::fromUtf8(c.tipo), 15), conta);
        const db::Row r = d.contabil.selectOne(
            QStringLiteral("select ID_FISCAL, ID_FOLHA, ID_AUTOMACAO from PLANO where ID_PLANO = 5001"));
        for (const char* coluna : {"ID_FISCAL", "ID_FOLHA", "ID_AUTOMACAO"}) {
            const db::Value& v = r.value(QString::fromUtf8(coluna));
            // Wrapping one side in QByteArray compares the characters; two plain const char* would
            // compare addresses.
            if (QByteArray(coluna) == c.coluna)
                EXPECT_EQ(v.toInt(), 15) << coluna;
            else
                EXPECT_TRUE(v.isNull()) << coluna;
        }
        d.contabil.rollbackIfActive();
    }
}

TEST(AccountingParticipants, AParentWithoutCodeGivesNoAccountAndItsSideIsLeftOut)
{
    Databases d;
    d.onAccounting(QStringLiteral("update PLANO set PL_COD_ORDEM = '' where ID_PLANO = 2100"));
    {
        TIntegracaoContabil i(d.principal, d.fiscal, d.contabil, d.contexto);
        // -1 stands for no account; no child code can be formed under a parent whose own code is
        // empty.
        EXPECT_EQ(i.ContaDoParticipante(kSuppliers, QStringLiteral("LOJA NOVA"), QStringLiteral("0"), 15), -1);
    }
    // A period of one day leaves only document 9002, the first one on credit.
    d.inicio.inicial = QDate(2026, 3, 20);
    d.inicio.final_ = QDate(2026, 3, 20);
    ASSERT_EQ(d.run().desfecho, Desfecho::Concluida) << d.summary().join(u'|').toStdString();
    // The supplier's credit of 500.00, present in the full run, is missing, while the debits of
    // 440.00 and 60.00 are written as usual and the run still ends as Concluida.
    const std::vector<Item> expected = {{1, kStock, 0, "440.00", "COMPRA A PRAZO NF 124 03/2026"},
                                        {1, kIcmsRecoverable, 0, "60.00", "ICMS NF 124 03/2026"}};
    EXPECT_EQ(d.items(), expected);
    EXPECT_EQ(d.count(QStringLiteral("select count(*) from PLANO where ID_PLANO > 5000")), 0);
}
