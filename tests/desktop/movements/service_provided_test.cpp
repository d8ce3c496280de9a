// An invoice of services provided typed on the shared service form and
// saved against a database the updater built: the instalments of the
// withheld amount, the withheld PIS and COFINS from the lines, the
// cancellation reasons, the fixed-rate ISS, the printer's grand total asked
// before the save's transaction, the checks in their order and the R-2020
// import; then the PIS/COFINS recalculation of a product's detail rows, and
// last the window and the recalculation dialog typed offscreen.
#include "entries/tax_line_dialogs.h"
#include "services/pis_cofins_dialog.h"
#include "services/pis_cofins_recalculation.h"
#include "services/service_form.h"
#include "services/service_window.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "forms/form_audit.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "entry_company_rows.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// Beside the entry company: the regime's taxes shown on services provided
// (the seeded ISS 12, PIS 13, COFINS 2 and withheld INSS 20), the branch's
// CNPJ, a service configuration, a client (11) that is a legal entity, a
// fiscal printer and a service product with its rates of both sides.
const char* const kProvidedFixture[] = {
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 12, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 13, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 2, '2020-01-01', 'M', 1)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 20, '2020-01-01', 'M', 1)",
    "UPDATE FILIAL_DADOS SET FL_CGC = '11222333000181' WHERE ID_EMPRESA = 91 AND ID_FILIAL = 1",
    "INSERT INTO CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, "
    "ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) VALUES (91, 1, 1, 1, 1, 1, 'PADRAO')",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO, TIPO_SERVICO, TIPO_INSC) VALUES (91, 11, 99101, 'CLIENTE TOMADOR', '33444555000172', "
    "'S', '2', '07', 1)",
    "INSERT INTO ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO, ID_USUARIO, "
    "DT_UPDATE) VALUES (91, 1, 1, 'CAIXA 01', '001', 'BE0001', 1, CURRENT_TIMESTAMP)",
    "INSERT INTO PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_PIS_E, PR_COFINS_E, PR_SITUACAO_TRIB_PIS_E, "
    "PR_SITUACAO_TRIB_COFINS_E, PR_PIS_S, PR_COFINS_S, PR_SITUACAO_TRIB_PIS_S, PR_SITUACAO_TRIB_COFINS_S, "
    "PR_ORIGEM_MERCADORIA, PR_VALOR_UNIT) VALUES (91, 1, 'CONSULTORIA', 1.65, 7.6, '50', '50', 0.65, 3, '01', '01', "
    "'0', 150)",
    "INSERT INTO PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME) VALUES (91, 2, 'TREINAMENTO')",
};

struct ProvidedAnswers : ServicePostingAsker {
    QStringList warnings, informations, questions;
    bool answer = true;
    int grandTotals = 0;
    std::optional<GrandTotalValues> grandTotal;  // none: the dialog is cancelled
    void warning(const QString& text) override { warnings << text; }
    void information(const QString& text) override { informations << text; }
    bool confirm(const QString& text) override
    {
        questions << text;
        return answer;
    }
    std::vector<std::optional<GrandTotalValues>> nextGrandTotals;  // answered first, in order
    std::optional<GrandTotalValues> grandTotalForEcf(int, const QString&, Currency) override
    {
        ++grandTotals;
        if (!nextGrandTotals.empty()) {
            const std::optional<GrandTotalValues> v = nextGrandTotals.front();
            nextGrandTotals.erase(nextGrandTotals.begin());
            return v;
        }
        return grandTotal;
    }
};

class ServiceProvidedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 91;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        control.user = 1;
        data.TarvelServer().connection().open(test::schemaDatabase());
        for (const char* s : test::kEntryCompanyRows) db().execute(QString::fromUtf8(s));
        for (const char* s : kProvidedFixture) db().execute(QString::fromUtf8(s));
        tarvel.open(db().coordinates());
        fm.LoadCurrentRegime();
    }

    ScriptedMessages boxes;
    ScopedMessagePresenter scope{boxes};

    db::Connection& db() { return data.database(); }

    std::unique_ptr<ServiceProvidedForm> form()
    {
        auto f = std::make_unique<ServiceProvidedForm>(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31,
                                                       fm);
        f->setTarvelConnection(&tarvel);
        f->Initialize();
        f->setAsker(&answers);
        f->pause = [](int) {};
        return f;
    }

    TaxLine line(ServiceForm& f, int tax, const char* base, const char* rate)
    {
        TaxLine l = f.NewLine();
        l.taxId = tax;
        l.base = test::money(base);
        l.rate = test::money(rate);
        return l;
    }

    // A new invoice of the client typed with its header.
    void typed(ServiceForm& f, const char* species = "NFS", int number = 100, const QDate& date = QDate(2024, 3, 20))
    {
        f.acNew();
        TSysTable& t = f.defTable;
        t.fieldByName("ID_REPRESENTANTE").setValue(11);
        t.fieldByName("LA_ESPECIE").setValue(species);
        t.fieldByName("LA_SERIE").setValue("1");
        t.fieldByName("LA_NOTA_FISCAL_INICIAL").setValue(number);
        t.fieldByName("LA_SAIDA").setValue(date);
    }

    void branchParameter(const char* name, const char* value)
    {
        db().execute(QStringLiteral("update PARAMETRO_FILIAL set %1 = :V where ID_EMPRESA = 91 and ID_FILIAL = 1")
                         .arg(QLatin1String(name)),
                     {{"V", value}});
    }

    int count(const QString& sql) { return db().selectOne(sql).at(0).toInt(); }

    QStringList errors(const ServiceForm& f)
    {
        QStringList out;
        for (const auto& e : f.defTable.errors())
            if (!f.defTable.isIgnored(e)) out << e.message + (e.warning ? " (aviso)" : "");
        return out;
    }

    // The instalments of the open invoice, "dd/MM/yyyy=value".
    QStringList instalments(ServiceForm& f)
    {
        QStringList out;
        TDetailQuery& d = f.qryParcela;
        d.first();
        for (int i = 0; i < d.recordCount(); ++i, d.next())
            out << d.fieldByName("PR_PAGAMENTO").value().toDate().toString("dd/MM/yyyy") + "=" +
                       moneyText(d.fieldByName("PR_VALOR").value().toCurrency());
        return out;
    }

    // A stored invoice of services provided with one tax line.
    void stored(int id, int person, int number, const QDate& date, int tax, const char* serie = "1",
                const char* base = "1000")
    {
        db().execute("INSERT INTO LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
                     "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, "
                     "ID_USUARIO, DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) "
                     "VALUES (91, 1, :ID, :N, :N, 'NFS', :S, :P, :D, 1000, '0', 1, CURRENT_TIMESTAMP, 0, 0, 0, 1, 1)",
                     {{"ID", id}, {"N", number}, {"S", serie}, {"P", person}, {"D", date}});
        db().execute("INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, "
                     "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
                     "VALUES (91, 1, :ID, :T, :B, 5, 0, 0, 0, 0)",
                     {{"ID", id}, {"T", tax}, {"B", test::money(base)}});
    }

    ProvidedAnswers answers;
    TsysControl control{test::tempDir()};
    TsysDataModules data{control};
    TsysDataModules_Fiscal fm{data, control};
    DataModuleAuditLog audit{data};
    db::Connection tarvel;
};

// Each ISS line of a new invoice replaces its unsaved instalments by one of
// the line's base on the invoice's date; the PIS and COFINS lines are the
// withheld amounts and count in "Outros"; the invoice, its lines and its
// instalment are written through the side's procedures and tables.
TEST_F(ServiceProvidedTest, IssLinesGiveTheInstalmentAndTheWithheldLinesTheirTotals)
{
    auto f = form();
    typed(*f);
    f->PostLine(line(*f, 12, "500", "5"), -1);
    EXPECT_EQ(instalments(*f), QStringList{"20/03/2024=500,00"});
    f->PostLine(line(*f, 12, "200", "2"), -1);
    EXPECT_EQ(instalments(*f), QStringList{"20/03/2024=200,00"});
    f->PostLine(line(*f, 13, "1000", "0.65"), -1);
    f->PostLine(line(*f, 2, "1000", "3"), -1);
    const TSysTable& t = f->defTable;
    EXPECT_EQ(t.fieldByName("LA_VALOR_PIS_RET").value().toCurrency(), test::money("6.50"));
    EXPECT_EQ(t.fieldByName("LA_VALOR_COFINS_RET").value().toCurrency(), test::money("30.00"));
    EXPECT_EQ(t.fieldByName("LA_TOT_OUTRO").value().toCurrency(), test::money("36.50"));
    EXPECT_EQ(t.fieldByName("LA_TOT_ISS").value().toCurrency(), test::money("29.00"));
    // The last ISS line decides, whatever came after it.
    EXPECT_EQ(instalments(*f), QStringList{"20/03/2024=200,00"});

    f->SaveRecord();
    ASSERT_EQ(errors(*f), QStringList());
    const db::Row r = db().selectOne("select LA_VALOR_PIS_RET, LA_VALOR_COFINS_RET, LA_TOT_OUTRO, LA_IMPORTACAO "
                                     "from LANCAMENTO_SERVICO where LA_NOTA_FISCAL_INICIAL = 100");
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.at(0).toCurrency(), test::money("6.5"));
    EXPECT_EQ(r.at(1).toCurrency(), test::money("30"));
    EXPECT_EQ(r.at(2).toCurrency(), test::money("36.5"));
    EXPECT_EQ(r.at(3).toString(), "N");
    EXPECT_EQ(count("select count(*) from ITEM_LANCAMENTO_SERVICO"), 4);
    EXPECT_EQ(count("select count(*) from ITEM_LANCAMENTO_SERVICO_ENT"), 0);
    const db::Row p = db().selectOne("select PR_PAGAMENTO, PR_VALOR, count(*) over () from PARCELA_SERVICO");
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(p.at(0).toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(p.at(1).toCurrency(), test::money("200"));
    EXPECT_EQ(p.at(2).toInt(), 1);
    EXPECT_EQ(fm.GetSituacaoApuracao(91, 1, QDate(2024, 3, 1)), "0");

    // Edited, a new ISS line leaves the stored instalments alone.
    f->EditRecord();
    f->PostLine(line(*f, 12, "900", "3"), -1);
    EXPECT_EQ(instalments(*f), QStringList{"20/03/2024=200,00"});
}

// The instalment checks come after the others, each numbered from 1; any of
// them refuses the save with nothing written.
TEST_F(ServiceProvidedTest, InstalmentChecksNumberTheInstalment)
{
    const struct {
        const char* name;
        QDate date;
        const char* value;
        QString message;
    } cases[] = {
        {"a day before", QDate(2024, 3, 19), "500", "Data de pagamento menor que data de saída! Parcela nº 1"},
        {"no date", QDate(), "500", "Data de pagamento em branco! Parcela nº 1"},
        {"no value", QDate(2024, 3, 25), nullptr, "Valor de pagamento em branco! Parcela nº 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = form();
        typed(*f);
        f->PostLine(line(*f, 12, "500", "5"), -1);
        f->DeleteInstalment(0);
        f->AppendInstalment(c.date, Currency());
        if (!c.value) {
            f->qryParcela.first();
            f->EditDetail(f->qryParcela);
            f->qryParcela.fieldByName("PR_VALOR").clear();
            f->PostDetail(f->qryParcela);
        } else {
            f->qryParcela.first();
            f->EditDetail(f->qryParcela);
            f->qryParcela.fieldByName("PR_VALOR").setValue(test::money(c.value));
            f->PostDetail(f->qryParcela);
        }
        EXPECT_THROW(f->SaveRecord(), SilentAbort);
        EXPECT_EQ(errors(*f), QStringList{c.message});
        EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO"), 0);
        EXPECT_EQ(count("select count(*) from PARCELA_SERVICO"), 0);
        f->acCancel();
    }
}

// "C" and "E" offer their own reasons and need one; any other situation
// clears reason, publication date and occurrence.
TEST_F(ServiceProvidedTest, CancellationNeedsItsReasonAndAnotherSituationClearsIt)
{
    auto f = form();
    typed(*f);
    f->PostLine(line(*f, 12, "500", "5"), -1);
    TSysTable& t = f->defTable;
    t.fieldByName("LA_SITUACAO").setValue("C");
    EXPECT_TRUE(f->CancellationEnabled());
    EXPECT_EQ(f->CancelReasons(), (QStringList{"000000004=Rasura", "000000005=Erro preenchimento",
                                               "000000006=Findo prazo de validade",
                                               "000000007=Fora da sequencia numérica e cronológica"}));
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errors(*f), QStringList{"Informe o motivo do Cancelamento/Extravio !"});
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO"), 0);

    t.fieldByName("LA_MOTIVO_CANC").setValue("000000004");
    t.fieldByName("LA_DATA_PUBLICACAO").setValue(QDate(2024, 3, 21));
    t.fieldByName("LA_NUM_OCORRENCIA").setValue(7);
    // A loss: the cancellation's reason is not one of its own.
    t.fieldByName("LA_SITUACAO").setValue("E");
    EXPECT_EQ(f->CancelReasons(),
              (QStringList{"000000001=Roubo", "000000002=Perda", "000000003=Acidentes", "000000009=Outros"}));
    EXPECT_TRUE(t.fieldByName("LA_MOTIVO_CANC").isNull());
    EXPECT_EQ(t.fieldByName("LA_NUM_OCORRENCIA").value().toInt(), 7);
    t.fieldByName("LA_MOTIVO_CANC").setValue("000000002");
    t.fieldByName("LA_SITUACAO").setValue("P");
    EXPECT_FALSE(f->CancellationEnabled());
    EXPECT_EQ(f->CancelReasons(), QStringList());
    for (const char* cleared : {"LA_MOTIVO_CANC", "LA_DATA_PUBLICACAO", "LA_NUM_OCORRENCIA"})
        EXPECT_TRUE(t.fieldByName(cleared).isNull()) << cleared;

    t.fieldByName("LA_SITUACAO").setValue("E");
    t.fieldByName("LA_MOTIVO_CANC").setValue("000000002");
    f->defTable.ClearErrors();
    f->SaveRecord();
    ASSERT_EQ(errors(*f), QStringList());
    EXPECT_EQ(db().selectOne("select LA_MOTIVO_CANC from LANCAMENTO_SERVICO").at(0).toString(), "000000002");
}

// With the grand total asked, a new invoice of an "ECF" species shows the
// printer's dialog before the save: cancelled, nothing is saved and nothing
// said; confirmed, the first ISS line notes the reduction Z. "NF" never asks;
// "CF" without a printer warns (ignorable) about the DMS.
TEST_F(ServiceProvidedTest, GrandTotalOfThePrinterAskedBeforeTheSave)
{
    branchParameter("PAR_GERAR_GRANDE_TOTAL", "S");
    auto f = form();
    EXPECT_EQ(f->parGerarGrandeTotal(), "S");
    typed(*f, "ECF");
    f->defTable.fieldByName("ID_ECF").setValue(1);
    f->PostLine(line(*f, 12, "500", "5"), -1);
    f->SaveRecord();
    EXPECT_EQ(answers.grandTotals, 1);
    EXPECT_EQ(answers.warnings, QStringList());
    EXPECT_EQ(errors(*f), QStringList());
    EXPECT_TRUE(f->defTable.isEditing());
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO"), 0);

    GrandTotalValues v;
    v.reducaoZ = 42;
    answers.grandTotal = v;
    f->SaveRecord();
    EXPECT_EQ(answers.grandTotals, 2);
    ASSERT_EQ(errors(*f), QStringList());
    EXPECT_EQ(db().selectOne("select IT_OBSERVACAO from ITEM_LANCAMENTO_SERVICO").at(0).toString(), "Z=42");

    // "CF" without the printer: asked (it holds no "ECF": not) and warned.
    typed(*f, "CF", 101);
    f->PostLine(line(*f, 12, "500", "5"), -1);
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(answers.grandTotals, 2);
    EXPECT_EQ(errors(*f),
              QStringList{"É aconselhável o preenchimento do campo ECF para a espécie informada a fim de evitar erros "
                          "na geração da DMS ! (aviso)"});
    f->acIgnorarError();
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO"), 2);

    f = form();
    typed(*f, "NF", 102);
    f->PostLine(line(*f, 12, "500", "5"), -1);
    f->SaveRecord();
    EXPECT_EQ(answers.grandTotals, 2);
    EXPECT_EQ(errors(*f), QStringList());
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO"), 3);
}

// Typing the accounting value with "I" in PAR_DIFERENCA_CONTABIL asks the
// grand total for each ISS line until one is confirmed; the save then does
// not ask again.
TEST_F(ServiceProvidedTest, AccountingDifferenceAsksTheGrandTotalUntilAnIssLineIsConfirmed)
{
    branchParameter("PAR_GERAR_GRANDE_TOTAL", "S");
    branchParameter("PAR_DIFERENCA_CONTABIL", "ESI");
    auto f = form();
    typed(*f, "ECF");
    f->defTable.fieldByName("ID_ECF").setValue(1);
    f->PostLine(line(*f, 12, "500", "5"), -1);
    f->PostLine(line(*f, 12, "300", "2"), -1);
    GrandTotalValues v;
    v.reducaoZ = 7;
    answers.nextGrandTotals = {std::nullopt, v};
    f->defTableLA_VALOR_CONTABILSetText("700,00");
    EXPECT_EQ(answers.grandTotals, 2);
    ASSERT_EQ(f->lines().lines().size(), 2u);
    EXPECT_EQ(f->lines().lines()[0].note, "");
    EXPECT_EQ(f->lines().lines()[1].note, "Z=7");
    f->SaveRecord();
    ASSERT_EQ(errors(*f), QStringList());
    EXPECT_EQ(answers.grandTotals, 2);
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO"), 1);
}

// A branch paying its ISS at a fixed rate starts every invoice as "F" and
// does not carry the situation over; otherwise the situation is carried.
TEST_F(ServiceProvidedTest, FixedRateIssStartsAsFAndIsNotCarried)
{
    for (const char* fixed : {"S", "N"}) {
        SCOPED_TRACE(fixed);
        branchParameter("PAR_ALIQ_FIXA_ISS", fixed);
        auto f = form();
        const TValidCommand* situation = f->defTable.commandFor("LA_SITUACAO");
        ASSERT_NE(situation, nullptr);
        typed(*f);
        if (QString(fixed) == "S") {
            EXPECT_FALSE(situation->has(voDuplicate));
            EXPECT_EQ(f->defTable.fieldByName("LA_SITUACAO").asString(), "F");
        } else {
            EXPECT_TRUE(situation->has(voDuplicate));
            EXPECT_TRUE(f->defTable.fieldByName("LA_SITUACAO").isNull());
        }
        f->acCancel();
    }
}

// The R-2020 import stages each invoice with a withheld INSS line in the
// period of its own date, once: an invoice of the same number is left out
// only for the same taker, series and period.
TEST_F(ServiceProvidedTest, R2020ImportStagesEachInvoiceOnceInItsOwnMonth)
{
    db().execute("INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
                 "RE_CONTRIBUINTE, RE_TIPO, TIPO_SERVICO, TIPO_INSC) VALUES (91, 12, 99101, 'OUTRO TOMADOR', "
                 "'55666777000105', 'S', '0', '07', 4)");
    stored(1, 11, 50, QDate(2024, 3, 10), kImpostoInssRetido);
    stored(2, 12, 50, QDate(2024, 3, 11), kImpostoInssRetido);       // another taker, same number
    stored(3, 11, 50, QDate(2024, 3, 12), kImpostoInssRetido, "2");  // another series
    stored(4, 11, 51, QDate(2024, 4, 2), kImpostoInssRetido);        // April
    stored(5, 11, 52, QDate(2024, 3, 15), 12);                       // no withheld INSS
    auto f = form();
    f->ImportarNotasR2010(QDate(2024, 3, 1), QDate(2024, 4, 30));
    EXPECT_EQ(answers.informations, QStringList{"Notas Importadas para tabela R-2020"});
    const std::vector<db::Row> rows = db().selectAll(
        "select PERAPUR, ID_NOTA, trim(SERIE), NRINSCTOMADOR, TPINSCTOMADOR, INDOBRA, TPINSCESTABPREST, "
        "NRINSCESTABPREST, TPSERVICO, DTEMISSAONF from R2020 order by DTEMISSAONF");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at(0).toString(), "2024-03");
    EXPECT_EQ(rows[0].at(1).toInt(), 50);
    EXPECT_EQ(rows[0].at(2).toString(), "1");
    EXPECT_EQ(rows[0].at(3).toString(), "33444555000172");
    EXPECT_EQ(rows[0].at(4).toInt(), 1);
    EXPECT_EQ(rows[0].at(5).toInt(), 0);
    EXPECT_EQ(rows[0].at(6).toInt(), 1);
    EXPECT_EQ(rows[0].at(7).toString(), "11222333000181");
    EXPECT_EQ(rows[0].at(8).toInt(), 7);
    EXPECT_EQ(rows[1].at(3).toString(), "55666777000105");
    EXPECT_EQ(rows[1].at(5).toInt(), 1);  // a CNO
    EXPECT_EQ(rows[2].at(2).toString(), "2");
    EXPECT_EQ(rows[3].at(0).toString(), "2024-04");

    f->ImportarNotasR2010(QDate(2024, 3, 1), QDate(2024, 4, 30));
    EXPECT_EQ(count("select count(*) from R2020"), 4);
    // The page lists March's rows with their taker.
    const std::vector<R2010Listed> listed = f->RegistrosR2010();
    ASSERT_EQ(listed.size(), 3u);
    QStringList takers;
    for (const R2010Listed& l : listed) takers << l.prestador;
    takers.sort();
    EXPECT_EQ(takers, (QStringList{"CLIENTE TOMADOR", "CLIENTE TOMADOR", "OUTRO TOMADOR"}));
    f->ExcluiRegistroR2010(listed.front().id);
    EXPECT_EQ(answers.questions, QStringList{"Deseja Excluir o registro dessa nota fiscal?"});
    EXPECT_EQ(count("select count(*) from R2020"), 3);
    EXPECT_EQ(count("select count(*) from R2010"), 0);
}

// ---- PIS/COFINS recalculation ----------------------------------------------------------

class PisCofinsRecalculationTest : public ServiceProvidedTest {
protected:
    TsysRecalcularPisCofinsClass worker(int product = 1)
    {
        TsysRecalcularPisCofinsClass w;
        w.empresa = 91;
        w.filial = 1;
        w.produto = product;
        w.dataInicial = QDate(2024, 3, 1);
        w.dataFinal = QDate(2024, 3, 31);
        w.pisSaida = test::money("0.65");
        w.cofinsSaida = test::money("3");
        w.cstPisSaida = "01";
        w.cstCofinsSaida = "02";
        w.pisEntrada = test::money("1.65");
        w.cofinsEntrada = test::money("7.6");
        w.cstPisEntrada = "50";
        w.cstCofinsEntrada = "51";
        return w;
    }
    void detail(int invoice, int product, const char* base, const char* table = "ITEM_SERVICO")
    {
        db().execute(QStringLiteral("INSERT INTO %1 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_PRODUTO, IT_VALOR, "
                                    "IT_BASE_PIS, IT_ALIQ_PIS, IT_VALOR_PIS, IT_BASE_COFINS, IT_ALIQ_COFINS, "
                                    "IT_VALOR_COFINS, IT_SITUACAO_TRIB_PIS, IT_SITUACAO_TRIB_COFINS) VALUES (91, 1, "
                                    ":L, :P, :B, :B, 1, :V, :B, 1, :V, '99', '99')")
                         .arg(QLatin1String(table)),
                     {{"L", invoice}, {"P", product}, {"B", test::money(base)},
                      {"V", Currency::percentOf(test::money(base), test::money("1"))}});
    }
    // "product: base/rate/value/code (pis) base/rate/value/code (cofins)" of an invoice's rows.
    QStringList rows(int invoice, const char* table = "ITEM_SERVICO")
    {
        QStringList out;
        for (const db::Row& r : db().selectAll(
                 QStringLiteral("select ID_PRODUTO, IT_VALOR, IT_BASE_PIS, IT_ALIQ_PIS, IT_VALOR_PIS, "
                                "IT_SITUACAO_TRIB_PIS, IT_BASE_COFINS, IT_ALIQ_COFINS, IT_VALOR_COFINS, "
                                "IT_SITUACAO_TRIB_COFINS from %1 where ID_LANCAMENTO = :L order by ID_PRODUTO")
                     .arg(QLatin1String(table)),
                 {{"L", invoice}})) {
            QStringList cells{r.at(0).toString() + ":"};
            for (int i = 1; i < 10; ++i)
                cells << (i == 5 || i == 9 ? r.at(i).toString().trimmed() : moneyText(r.at(i).toCurrency()));
            out << cells.join(' ');
        }
        return out;
    }
    // LA_BASE_PIS, LA_VALOR_PIS, LA_BASE_COFINS, LA_VALOR_COFINS.
    QString totals(int invoice, const char* table = "LANCAMENTO_SERVICO")
    {
        const db::Row r = db().selectOne(QStringLiteral("select LA_BASE_PIS, LA_VALOR_PIS, LA_BASE_COFINS, LA_VALOR_COFINS "
                                                        "from %1 where ID_LANCAMENTO = :L")
                                             .arg(QLatin1String(table)),
                                         {{"L", invoice}});
        QStringList out;
        for (int i = 0; i < 4; ++i) out << moneyText(r.at(i).toCurrency());
        return out.join(' ');
    }
    void storedTaken(int id, const QDate& date)
    {
        db().execute("INSERT INTO LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
                     "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, "
                     "ID_USUARIO, DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) "
                     "VALUES (91, 1, :ID, :ID, :ID, 'NFS', '1', 8, :D, 800, '0', 1, CURRENT_TIMESTAMP, 0, 0, 0, 1, 1)",
                     {{"ID", id}, {"D", date}});
        db().execute("INSERT INTO ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, "
                     "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
                     "VALUES (91, 1, :ID, 12, 800, 5, 40, 0, 0, 0)",
                     {{"ID", id}});
    }
};

// An ISS line of 1000.00 without a detail row gets a row of the product over
// its base with the side's rates; the invoice's totals follow; an invoice
// outside the dates and the other side are untouched.
TEST_F(PisCofinsRecalculationTest, BuildsTheMissingRowsFromTheIssLines)
{
    stored(1, 11, 1, QDate(2024, 3, 10), 12);
    stored(2, 11, 2, QDate(2024, 4, 1), 12);  // outside the dates
    storedTaken(7, QDate(2024, 3, 10));
    TsysRecalcularPisCofinsClass w = worker();
    w.Execute(db());
    EXPECT_EQ(rows(1), QStringList{"1: 1.000,00 1.000,00 0,65 6,50 01 1.000,00 3,00 30,00 02"});
    EXPECT_EQ(totals(1), "1.000,00 6,50 1.000,00 30,00");
    EXPECT_EQ(rows(2), QStringList());
    EXPECT_EQ(totals(2), "0,00 0,00 0,00 0,00");
    EXPECT_EQ(rows(7, "ITEM_SERVICO_ENT"), QStringList());

    // Both sides: the services taken get the entry rates.
    w.entrada = true;
    w.Execute(db());
    EXPECT_EQ(rows(7, "ITEM_SERVICO_ENT"), QStringList{"1: 800,00 800,00 1,65 13,20 50 800,00 7,60 60,80 51"});
    EXPECT_EQ(totals(7, "LANCAMENTO_SERVICO_ENT"), "800,00 13,20 800,00 60,80");
    EXPECT_EQ(rows(1), QStringList{"1: 1.000,00 1.000,00 0,65 6,50 01 1.000,00 3,00 30,00 02"});
}

// Without delete-first the rows keep their bases and only rates, values and
// codes change; "Cofins" alone leaves the PIS columns; with delete-first the
// rows are rebuilt from the ISS lines. Two invoices keep their own totals, and
// an invoice with rows of two products keeps the sum of both.
TEST_F(PisCofinsRecalculationTest, RatesOverTheKeptRowsOrRowsRebuiltAndTotalsOfAllTheRows)
{
    stored(1, 11, 1, QDate(2024, 3, 10), 12, "1", "1000");
    stored(2, 11, 2, QDate(2024, 3, 11), 12, "1", "400");
    detail(1, 1, "700");
    detail(1, 2, "300");
    detail(2, 1, "400");

    TsysRecalcularPisCofinsClass w = worker();
    w.pis = false;
    w.Execute(db());
    EXPECT_EQ(rows(1), (QStringList{"1: 700,00 700,00 1,00 7,00 99 700,00 3,00 21,00 02",
                                    "2: 300,00 300,00 1,00 3,00 99 300,00 1,00 3,00 99"}));
    EXPECT_EQ(totals(1), "1.000,00 10,00 1.000,00 24,00");
    EXPECT_EQ(totals(2), "400,00 4,00 400,00 12,00");

    w.pis = true;
    w.Execute(db());
    EXPECT_EQ(rows(1)[0], "1: 700,00 700,00 0,65 4,55 01 700,00 3,00 21,00 02");
    EXPECT_EQ(totals(1), "1.000,00 7,55 1.000,00 24,00");
    EXPECT_EQ(totals(2), "400,00 2,60 400,00 12,00");

    // Rebuilt: invoice 1 keeps the other product's row, so the product's goes
    // and does not come back (it has a row); invoice 2 gets it from its ISS line.
    db().execute("update ITEM_LANCAMENTO_SERVICO set IT_VALOR_BASE = 500 where ID_LANCAMENTO = 2");
    w.excluirAntes = true;
    w.Execute(db());
    EXPECT_EQ(rows(1), QStringList{"2: 300,00 300,00 1,00 3,00 99 300,00 1,00 3,00 99"});
    EXPECT_EQ(totals(1), "300,00 3,00 300,00 3,00");
    EXPECT_EQ(rows(2), QStringList{"1: 500,00 500,00 0,65 3,25 01 500,00 3,00 15,00 02"});
    EXPECT_EQ(totals(2), "500,00 3,25 500,00 15,00");
}

// Without delete-first one run both updates the rows it keeps and adds the
// missing ones: an invoice with a row of another product only gets no row of
// the product and keeps its totals, one without rows gets its row from two
// ISS lines summed, one with the product's row gets the rates over its base.
TEST_F(PisCofinsRecalculationTest, OneRunKeepsAndAddsRowsButLeavesInvoicesWithOtherProductsRows)
{
    stored(1, 11, 1, QDate(2024, 3, 10), 12, "1", "300");
    stored(2, 11, 2, QDate(2024, 3, 11), 12, "1", "600");
    db().execute("INSERT INTO ITEM_LANCAMENTO_SERVICO (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, "
                 "IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
                 "VALUES (91, 1, 2, 12, 400, 2, 0, 0, 0, 0)");
    stored(3, 11, 3, QDate(2024, 3, 12), 12, "1", "800");
    detail(1, 2, "300");
    detail(3, 1, "800");
    db().execute("update LANCAMENTO_SERVICO set LA_BASE_PIS = 111, LA_VALOR_PIS = 1 where ID_LANCAMENTO = 1");

    TsysRecalcularPisCofinsClass w = worker();
    w.Execute(db());
    EXPECT_EQ(rows(1), QStringList{"2: 300,00 300,00 1,00 3,00 99 300,00 1,00 3,00 99"});
    EXPECT_EQ(totals(1), "111,00 1,00 0,00 0,00");
    EXPECT_EQ(rows(2), QStringList{"1: 1.000,00 1.000,00 0,65 6,50 01 1.000,00 3,00 30,00 02"});
    EXPECT_EQ(totals(2), "1.000,00 6,50 1.000,00 30,00");
    EXPECT_EQ(rows(3), QStringList{"1: 800,00 800,00 0,65 5,20 01 800,00 3,00 24,00 02"});
    EXPECT_EQ(totals(3), "800,00 5,20 800,00 24,00");
}

// A failing statement leaves every row as it was: the run is one transaction.
TEST_F(PisCofinsRecalculationTest, AFailureLeavesEveryRowAsBefore)
{
    stored(1, 11, 1, QDate(2024, 3, 10), 12);
    stored(2, 11, 2, QDate(2024, 3, 11), 12, "1", "400");
    detail(2, 1, "400");
    const QStringList before = rows(2);
    const QString totalsBefore = totals(2);
    TsysRecalcularPisCofinsClass w = worker();
    w.excluirAntes = true;
    int statements = 0;
    w.afterStatement = [&] {
        if (++statements == 3) throw db::Error("falha provocada");
    };
    EXPECT_THROW(w.Execute(db()), db::Error);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(rows(1), QStringList());
    EXPECT_EQ(rows(2), before);
    EXPECT_EQ(totals(2), totalsBefore);
}

// The dialog's defaults, and "Gerar": the run committed and told as a
// warning box, or rolled back with the error and its message.
TEST_F(PisCofinsRecalculationTest, DialogRunsTheWorkerInOneTransaction)
{
    stored(1, 11, 1, QDate(2024, 3, 10), 12);
    auto* dialog = new TsysDlgRecalcularPisCofins(db(), 91, 1, QDate(2024, 3, 1));
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Recalcular Pis/Cofins");
    EXPECT_EQ(dialog->editDataInicial->date(), QDate(2024, 3, 1));
    EXPECT_EQ(dialog->editDataFinal->date(), QDate(2024, 3, 1));
    EXPECT_EQ(dialog->cboImpostos->currentText(), "Ambos");
    EXPECT_EQ(dialog->cboTipo->currentText(), "Saida");
    EXPECT_EQ(dialog->ckbExcluir->text(), "Deseja Excluir Lançamentos antes de lançar");
    EXPECT_FALSE(dialog->ckbExcluir->isChecked());
    TsysRecalcularPisCofinsClass& w = dialog->worker();
    w.produto = 1;
    w.pisSaida = test::money("0.65");
    w.cofinsSaida = test::money("3");
    dialog->editDataFinal->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(dialog->btnGerar, Qt::LeftButton);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "atualização Concluída !!!");
    EXPECT_EQ(boxes.shown()[0].kind, MessageKind::Warning);
    EXPECT_EQ(totals(1), "1.000,00 6,50 1.000,00 30,00");
    EXPECT_FALSE(db().inTransaction());

    // A statement that fails: the error with its message, and nothing stays.
    db().execute("delete from ITEM_SERVICO");
    w.afterStatement = [] { throw db::Error("falha provocada"); };
    dialog->Gerar();
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "Ocorreu erro ao atualizar!\nfalha provocada");
    EXPECT_EQ(boxes.shown()[1].kind, MessageKind::Error);
    EXPECT_EQ(rows(1), QStringList());
    EXPECT_FALSE(db().inTransaction());
    dialog->close();
}

// The window: typed as a user would, with the instalment the ISS line gave
// and one more, and saved.
TEST_F(ServiceProvidedTest, TypedThroughTheWindowWithAnInstalmentAndSaved)
{
    TDlgServico w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm, &tarvel);
    w.setAsker(&answers);
    w.resize(1100, 800);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.windowTitle(), "Notas Fiscais de Serviços Prestados");
    QStringList headerTabs, lineTabs, pages;
    for (int i = 0; i < w.tabHeader->count(); ++i) headerTabs << w.tabHeader->tabText(i);
    for (int i = 0; i < w.Notebook1->count(); ++i) lineTabs << w.Notebook1->tabText(i);
    for (int i = 0; i < w.pageControl()->count(); ++i) pages << w.pageControl()->tabText(i);
    EXPECT_EQ(headerTabs, (QStringList{"&Geral", "&SPED Pis/Cofins"}));
    EXPECT_TRUE(lineTabs.contains("Parcelamento Retenção")) << lineTabs.join(',').toStdString();
    EXPECT_TRUE(pages.contains("Registro [ R2020 ]")) << pages.join(',').toStdString();
    EXPECT_EQ(w.acImportarR2010->text(), "Importar Notas para Reinf [ R2020 ]");
    EXPECT_EQ(w.cboEcf->toolTip(),
              "Selecione o ECF( Emissor de Cupom Fiscal ) no caso desta saída ter sido feita via ECF.");
    EXPECT_EQ(w.cboTipoNota->findData("13"), -1);
    EXPECT_EQ(w.cboSituacao->findData("4"), -1);
    EXPECT_GE(w.cboSituacao->findData("C"), 0);

    w.action("acNew")->trigger();
    EXPECT_TRUE(w.GridParcela->isEnabled());
    EXPECT_FALSE(w.cboMotivo->isEnabled());
    w.editPessoa->setFocus();
    QTest::keyClicks(w.editPessoa, "11");
    QTest::keyClick(w.editPessoa, Qt::Key_Return);
    EXPECT_EQ(w.cboFornecedor->currentText(), "CLIENTE TOMADOR");
    QTest::keyClicks(w.editEspecie, "NFS");
    QTest::keyClick(w.editEspecie, Qt::Key_Return);
    QTest::keyClicks(w.editSerie, "1");
    QTest::keyClick(w.editSerie, Qt::Key_Return);
    w.editNotaInicial->setFocus();
    QTest::keyClicks(w.editNotaInicial, "777");
    QTest::keyClick(w.editNotaInicial, Qt::Key_Return);
    w.editSaida->setFocus();
    QTest::keyClicks(w.editSaida, "20032024");
    QTest::keyClick(w.editSaida, Qt::Key_Tab);
    w.cboImposto->setCurrentIndex(w.cboImposto->findData(12));
    w.editBase->setText("500,00");
    w.editBase->setModified(true);
    w.editAliq->setText("5,00");
    w.editAliq->setModified(true);
    w.btnIncluirItem->click();
    ASSERT_EQ(w.GridItem->rowCount(), 1);
    ASSERT_EQ(w.GridParcela->rowCount(), 1);
    EXPECT_EQ(w.GridParcela->item(0, 0)->text(), "20/03/2024");
    EXPECT_EQ(w.GridParcela->item(0, 1)->text(), "500,00");
    w.Notebook1->setCurrentWidget(w.tabParcela);
    w.GridParcela->setFocus();
    QTest::keyClick(w.GridParcela, Qt::Key_Insert);
    w.editParcelaData->setDate(QDate(2024, 4, 20));
    w.editParcelaValor->setText("250,00");
    w.btnIncluirParcela->click();
    ASSERT_EQ(w.GridParcela->rowCount(), 2);

    // A cancellation offers its reasons only while chosen.
    w.cboSituacao->setCurrentIndex(w.cboSituacao->findData("C"));
    emit w.cboSituacao->activated(w.cboSituacao->currentIndex());
    EXPECT_TRUE(w.cboMotivo->isEnabled());
    EXPECT_EQ(w.cboMotivo->count(), 5);
    w.cboSituacao->setCurrentIndex(w.cboSituacao->findData("P"));
    emit w.cboSituacao->activated(w.cboSituacao->currentIndex());
    EXPECT_FALSE(w.cboMotivo->isEnabled());

    w.action("acSave")->trigger();
    EXPECT_EQ(answers.warnings, QStringList());
    EXPECT_EQ(count("select count(*) from LANCAMENTO_SERVICO where LA_NOTA_FISCAL_INICIAL = 777"), 1);
    EXPECT_EQ(count("select count(*) from PARCELA_SERVICO"), 2);
    EXPECT_EQ(db().selectOne("select sum(PR_VALOR) from PARCELA_SERVICO").at(0).toCurrency(), test::money("750"));
    // The next invoice starts at once, without instalments; given up, the
    // grid is no longer typed in.
    ASSERT_EQ(w.form().defTable.state(), DataSetState::Insert);
    EXPECT_EQ(w.GridParcela->rowCount(), 0);
    w.action("acCancel")->trigger();
    EXPECT_FALSE(w.form().defTable.isEditing());
    EXPECT_FALSE(w.GridParcela->isEnabled());
}

}  // namespace
