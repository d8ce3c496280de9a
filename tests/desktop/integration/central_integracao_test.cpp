// The start of a Brovik integration on the seeded fiscal and Brovik
// databases: its passes, the company link written outside the run, the
// cost centres, and the run kept or discarded whole by its summary.
#include "integration/central_integracao.h"

#include "import_seed.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

using namespace fiscal;
using namespace fiscal::integration;
namespace seed = fiscal::test::seed;

namespace {

// What a test makes the document and printer steps do.
struct Script {
    // Each overridden step appends its name before doing its work, so a step that then throws is
    // still listed.
    QStringList calls;            // what ran, in order
    FilialBrovik branch;          // the branch the run was given
    QDate from, to;               // its period
    // Left empty, this and the two fields below match neither "R" nor "D", so a test sets just the
    // one it needs.
    QString errorOnKind;          // a summary error in the pass of this kind
    QString warningOnKind;        // a warning in the pass of this kind
    QString failOnKind;           // an engine error in the pass of this kind
};

// The real cost-centre step and run; the document and printer steps,
// which are not what these tests are about, write one recognisable row
// each (a cost centre) so that a discarded run shows they are gone.
class ScriptedIntegration : public TIntegracaoBrovikFiscal {
public:
    // The script is held by reference and belongs to the fixture, so it has to outlive the run;
    // that is how a test reads the calls after the run object is gone.
    ScriptedIntegration(db::Connection& fiscal, db::Connection& brovik, DestinoFiscal destino, Script& script)
        : TIntegracaoBrovikFiscal(fiscal, brovik, destino), script_(script)
    {
    }
    void ImportaCentrosCusto() override
    {
        // The branch and period are copied here because this is the first step to run, and the run
        // object is out of the test's reach once Iniciar returns.
        script_.calls << QStringLiteral("custos");
        script_.branch = Filial();
        script_.from = PeriodoInicial;
        script_.to = PeriodoFinal;
        TIntegracaoBrovikFiscal::ImportaCentrosCusto();
    }
    void ImportaDocumentos() override
    {
        // This append has to come before mark(), which builds the row's id from the size of the
        // list: "custos" is call 1, so pass R writes 902 and pass D writes 903.
        script_.calls << QStringLiteral("documentos ") + Tipo();
        mark(900 + script_.calls.size(), QStringLiteral("PASSE ") + Tipo());
        if (Tipo() == script_.errorOnKind)
            Resumo->AddErro(QStringLiteral("1"), QStringLiteral("[1] Código do imposto não existe! No regime Tributário"),
                            exchange::kErro);
        if (Tipo() == script_.warningOnKind)
            Resumo->AddErro(QStringLiteral("NF 10"), QStringLiteral("Nota fiscal 10 já integrada"), exchange::kAdvertencia);
        // The table does not exist, so the engine refuses the statement. The pass's row is already
        // inserted by then, which gives the rollback something to remove.
        if (Tipo() == script_.failOnKind) fiscal().execute(QStringLiteral("update TABELA_QUE_NAO_EXISTE set X = 1"));
    }
    void ImportaECF() override
    {
        // The base step is not called. The fixed id 990 keeps this row apart from the pass rows,
        // whatever the number of passes.
        script_.calls << QStringLiteral("ecf");
        mark(990, QStringLiteral("ECF"));
    }

private:
    // The insert goes through the run's own fiscal connection, so it shares the fate of the run's
    // other writes. The ids lie far above the seed's 1 and Brovik's 1 and 2 and cannot collide
    // with a copied cost centre.
    void mark(int id, const QString& text)
    {
        fiscal().execute(QStringLiteral("insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, ID_USUARIO, "
                                        "DT_UPDATE, ID_CUSTO_CONTABIL) values (:e, :c, :d, 6, current_timestamp, 0)"),
                         {{QStringLiteral("e"), destino().empresa}, {QStringLiteral("c"), id}, {QStringLiteral("d"), text}});
    }
    Script& script_;
};

struct IntegrationStart : ::testing::Test {
    db::Connection fiscal;
    db::Connection brovik;
    Script script;
    exchange::ErrorList summary;

    // A refused or failed start can be told from a successful one by the link alone, because it is
    // cleared here: null means it was not written, 2 means it was.
    void SetUp() override
    {
        fiscal.open(test::seededFiscalDatabase());
        brovik.open(test::seededBrovikDatabase());
        // No link yet: the start writes it.
        fiscal.execute(QStringLiteral("update EMPRESA set ID_EMPRESA_BROVIK = null where ID_EMPRESA = :e"),
                       {{QStringLiteral("e"), seed::kCompany}});
    }

    // The factory lambda captures the fixture, so the returned object must not outlive the test.
    // User 6 differs from the seed's user 2, and that shows in costCentres() which rows the run
    // wrote.
    CentralIntegracaoBrovik centre()
    {
        return CentralIntegracaoBrovik(fiscal, brovik, DestinoFiscal{seed::kCompany, seed::kBranch, 6},
                                       [this](db::Connection& f, db::Connection& b, DestinoFiscal d) {
                                           return std::make_unique<ScriptedIntegration>(f, b, d, script);
                                       });
    }

    // The defaults give a start that can succeed: company 2, branch 1, March 2026, purchases and
    // sales. The fiscal coupon option is left alone, so a test that wants the ECF step sets it
    // itself.
    static InicioBrovik start(const QString& company = QStringLiteral("2"), const QString& branch = QStringLiteral("1"))
    {
        InicioBrovik s;
        s.codigoEmpresa = company;
        s.codigoFilial = branch;
        s.inicial = QDate(2026, 3, 1);
        s.final_ = QDate(2026, 3, 31);
        s.opcoes.compra = true;
        s.opcoes.venda = true;
        return s;
    }

    // A null column becomes an invalid QVariant and not 0, so "no link" and "linked to company 0"
    // compare as different.
    QVariant link()
    {
        const db::Value v = fiscal.selectOne(QStringLiteral("select ID_EMPRESA_BROVIK from EMPRESA where ID_EMPRESA = :e"),
                                             {{QStringLiteral("e"), seed::kCompany}})
                                .at(0);
        return v.isNull() ? QVariant() : QVariant(v.toInt());
    }

    // The company's cost centres as "id description observation accounting".
    QStringList costCentres()
    {
        // A null observation becomes "-" and the writing user closes the line after a "u". Thus id
        // 2, VENDAS, observation LOJA, accounting code 2, user 6 reads "2 VENDAS LOJA 2 u6".
        // Ordering by id lets tests compare whole lists.
        QStringList out;
        for (const db::Row& r : fiscal.selectAll(
                 QStringLiteral("select ID_CUSTO, CU_DESCRICAO, CU_OBSERVACAO, ID_CUSTO_CONTABIL, ID_USUARIO from "
                                "CENTRO_CUSTO where ID_EMPRESA = :e order by ID_CUSTO"),
                 {{QStringLiteral("e"), seed::kCompany}}))
            out << QStringLiteral("%1 %2 %3 %4 u%5")
                       .arg(r.at(0).toInt())
                       .arg(r.at(1).toString().trimmed(), r.at(2).isNull() ? QStringLiteral("-") : r.at(2).toString().trimmed())
                       .arg(r.at(3).toInt())
                       .arg(r.at(4).toInt());
        return out;
    }
};

// What the table holds when nothing of a run survives; the tests of discarded runs compare against
// it.
const QStringList kSeedCostCentres{QStringLiteral("1 GERAL CENTRO DE CUSTO PADRAO 1 u2")};

}  // namespace

TEST(Integration, ThePassesFollowPurchasesAndSales)
{
    struct Case {
        bool compra, venda;
        const char* first;
        const char* second;
    };
    // An empty string stands for no pass. Sales alone put "D" in the first place, so a single pass
    // is found in primeiro whichever option asked for it.
    for (const Case& c : {Case{true, true, "R", "D"}, Case{true, false, "R", ""}, Case{false, true, "D", ""},
                          Case{false, false, "", ""}}) {
        SCOPED_TRACE(QStringLiteral("compra %1 venda %2").arg(c.compra).arg(c.venda).toStdString());
        OpcoesBrovik o;
        o.compra = c.compra;
        o.venda = c.venda;
        const Passes p = passesDaIntegracao(o);
        EXPECT_EQ(p.primeiro, QString::fromLatin1(c.first));
        EXPECT_EQ(p.segundo, QString::fromLatin1(c.second));
    }
}

TEST(Integration, ThePeriodIsTheWholeWorkingMonth)
{
    struct Case {
        int year, month;
        QDate first, last;
    };
    // The Februaries cover the leap year rule: 2028 divides by 4, 2100 by 100 but not by 400, and
    // 2000 by 400. December checks that the month's end does not spill into the next year, April a
    // month of 30 days.
    for (const Case& c : {Case{2028, 2, QDate(2028, 2, 1), QDate(2028, 2, 29)},
                          Case{2026, 2, QDate(2026, 2, 1), QDate(2026, 2, 28)},
                          Case{2000, 2, QDate(2000, 2, 1), QDate(2000, 2, 29)},
                          Case{2100, 2, QDate(2100, 2, 1), QDate(2100, 2, 28)},
                          Case{2026, 12, QDate(2026, 12, 1), QDate(2026, 12, 31)},
                          Case{2026, 4, QDate(2026, 4, 1), QDate(2026, 4, 30)}}) {
        const Periodo p = Periodo::doMes(c.year, c.month);
        EXPECT_EQ(p.inicial, c.first);
        EXPECT_EQ(p.final_, c.last);
    }
}

TEST_F(IntegrationStart, PurchasesAndSalesMakeTwoPassesOverOneCopyOfTheCostCentresAndCommit)
{
    InicioBrovik s = start();
    s.opcoes.cupomFiscal = true;
    // The centre is a temporary that is gone after this statement; what is checked below lives in
    // the returned result, the fixture's script and the database.
    const ResultadoIntegracao r = centre().Iniciar(s, summary);

    EXPECT_EQ(r.desfecho, Desfecho::Concluida);
    EXPECT_EQ(r.mensagem, QStringLiteral("Integração Concluída !!!"));
    // The cost centres come once and first, however many passes follow, and the ECF step comes
    // after both passes.
    EXPECT_EQ(script.calls, (QStringList{QStringLiteral("custos"), QStringLiteral("documentos R"),
                                         QStringLiteral("documentos D"), QStringLiteral("ecf")}));
    EXPECT_EQ(script.branch.empresa, seed::kCompany);
    EXPECT_EQ(script.branch.filial, seed::kBranch);
    EXPECT_EQ(script.from, QDate(2026, 3, 1));
    EXPECT_EQ(script.to, QDate(2026, 3, 31));
    EXPECT_EQ(link(), QVariant(2));
    // link() and costCentres() read on this same connection and would also see uncommitted rows,
    // so a closed transaction is what shows that the run was committed.
    EXPECT_FALSE(fiscal.inTransaction());
    // Brovik's 1 overwrites the fiscal 1 (an empty accounting code is 0, the
    // run's user writes it); its 2 is added; the passes' rows are kept.
    EXPECT_EQ(costCentres(), (QStringList{QStringLiteral("1 MIGRACAO - 0 u6"), QStringLiteral("2 VENDAS LOJA 2 u6"),
                                          QStringLiteral("902 PASSE R - 0 u6"), QStringLiteral("903 PASSE D - 0 u6"),
                                          QStringLiteral("990 ECF - 0 u6")}));
}

TEST_F(IntegrationStart, AnErrorInTheSummaryDiscardsTheWholeRunButTheCompanyLink)
{
    // The error is placed in the second pass, so the cost centres and the rows of both passes are
    // already written when the summary is judged.
    script.errorOnKind = QStringLiteral("D");
    const ResultadoIntegracao r = centre().Iniciar(start(), summary);

    EXPECT_EQ(r.desfecho, Desfecho::Resumo);
    EXPECT_EQ(summary.QtdeErros(), 1);
    EXPECT_EQ(costCentres(), kSeedCostCentres);
    // The link survives because it is written outside the run's transaction.
    EXPECT_EQ(link(), QVariant(2));
    EXPECT_FALSE(fiscal.inTransaction());
}

TEST_F(IntegrationStart, WarningsAloneDoNotStopTheCommit)
{
    script.warningOnKind = QStringLiteral("R");
    const ResultadoIntegracao r = centre().Iniciar(start(), summary);

    EXPECT_EQ(r.desfecho, Desfecho::Concluida);
    EXPECT_EQ(summary.QtdeAdvertencias(), 1);
    // Four rows: cost centres 1 and 2 from Brovik, and 902 and 903 from the passes. The warning in
    // pass R kept neither its own row nor the following pass from being committed.
    EXPECT_EQ(costCentres().size(), 4);
}

TEST_F(IntegrationStart, AnEngineErrorRollsBackAndSaysSo)
{
    script.failOnKind = QStringLiteral("R");
    InicioBrovik s = start();
    // With the coupon option on, a run that carried on after the failure would show "ecf" among
    // the calls.
    s.opcoes.cupomFiscal = true;
    const ResultadoIntegracao r = centre().Iniciar(s, summary);

    EXPECT_EQ(r.desfecho, Desfecho::Erro);
    EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("Ocorreu um erro durante a importação! "))) << r.mensagem.toStdString();
    // The engine's own text follows the fixed opening, and the name of the absent table proves
    // that it was passed on.
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("TABELA_QUE_NAO_EXISTE"))) << r.mensagem.toStdString();
    // The exception ends the run at once: neither pass D nor the ECF step is reached.
    EXPECT_EQ(script.calls, (QStringList{QStringLiteral("custos"), QStringLiteral("documentos R")}));
    EXPECT_EQ(costCentres(), kSeedCostCentres);
    EXPECT_EQ(link(), QVariant(2));
    EXPECT_FALSE(fiscal.inTransaction());
}

TEST_F(IntegrationStart, WithoutCompanyOrBranchNothingIsWritten)
{
    // The pair of blanks shows that a company code made of spaces counts as empty.
    for (auto [company, branch] : {std::pair{"", "1"}, std::pair{"2", ""}, std::pair{"  ", "1"}, std::pair{"", ""}}) {
        SCOPED_TRACE(std::string(company) + "/" + branch);
        const ResultadoIntegracao r = centre().Iniciar(start(QString::fromLatin1(company), QString::fromLatin1(branch)), summary);
        EXPECT_EQ(r.desfecho, Desfecho::Incompleto);
        EXPECT_EQ(r.mensagem, QStringLiteral("Selecione Empresa e Filial !!!"));
    }
    // Checked once after the loop, so it covers the four starts together. The null link below
    // shows that the codes are tested before the link is written.
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(link(), QVariant());
    EXPECT_EQ(costCentres(), kSeedCostCentres);
}

TEST_F(IntegrationStart, ABranchOfAnotherCompanyReadsNothingAndWritesOnlyTheLink)
{
    // Branch 9 is no branch of Brovik company 2.
    const ResultadoIntegracao r = centre().Iniciar(start(QStringLiteral("2"), QStringLiteral("9")), summary);

    EXPECT_EQ(r.desfecho, Desfecho::Concluida);
    // The company and branch do not match, so the run gets a branch of zeros, while the link still
    // takes the company code that was typed.
    EXPECT_EQ(script.branch.empresa, 0);
    EXPECT_EQ(script.branch.filial, 0);
    // Two lines down the first row alone is compared, since the scripted passes still add their
    // marker rows behind it.
    EXPECT_EQ(link(), QVariant(2));
    // Company 0 has no cost centres: the fiscal ones stay.
    EXPECT_EQ(costCentres().first(), kSeedCostCentres.first());
}

TEST_F(IntegrationStart, ACostCentreTakingAnotherOnesDescriptionIsNamedAndDiscardsTheRun)
{
    // Brovik's cost centre 2 is also called VENDAS, so copying it would give company 2 two centres
    // with one description.
    fiscal.execute(QStringLiteral("insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, ID_USUARIO, DT_UPDATE, "
                                  "ID_CUSTO_CONTABIL) values (2, 7, 'VENDAS', 2, current_timestamp, 0)"));
    const ResultadoIntegracao r = centre().Iniciar(start(), summary);

    EXPECT_EQ(r.desfecho, Desfecho::Resumo);
    ASSERT_EQ(summary.count(), 1);
    // The first bracket holds the incoming cost centre, the second the one that already owns the
    // description.
    EXPECT_EQ(summary.linhas()[0].texto,
              QStringLiteral("Centro de Custo [2] VENDAS: a descrição já pertence ao centro de custo [7] da empresa"));
    // Row 1 is back to GERAL with user 2, so the copy of Brovik's 1 was discarded along with the
    // clash. Row 7 was there before the run and stays.
    EXPECT_EQ(costCentres(), (QStringList{kSeedCostCentres.first(), QStringLiteral("7 VENDAS - 0 u2")}));
}

TEST_F(IntegrationStart, TheRealIntegrationCopiesTheCostCentresOnItsOwn)
{
    // Without a factory argument the centre builds the real integration, so no marker rows appear
    // in the list below.
    CentralIntegracaoBrovik real(fiscal, brovik, DestinoFiscal{seed::kCompany, seed::kBranch, 6});
    InicioBrovik s = start();
    const ResultadoIntegracao r = real.Iniciar(s, summary);

    EXPECT_EQ(r.desfecho, Desfecho::Concluida) << r.mensagem.toStdString();
    EXPECT_EQ(costCentres(), (QStringList{QStringLiteral("1 MIGRACAO - 0 u6"), QStringLiteral("2 VENDAS LOJA 2 u6")}));
    EXPECT_EQ(empresaBrovikVinculada(fiscal, seed::kCompany), 2);
}
