// An entry document typed line by line on the entry form and saved through
// the base form's save against a database the updater built: header, tax
// lines with their automatic lines and notes, PIS/COFINS rows, fixed-asset
// instalments, audit row and the reset of the month's and later months'
// assessment state.
#include "entries/entry_form.h"
#include "registries/person_forms.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "forms/form_audit.h"
#include "forms/locate_file.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "entry_company_rows.h"
#include "testsupport.h"

#include <QComboBox>
#include <QApplication>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// Beside the entry company (branch 1 in Bahia, internal rate 18): a supplier
// in São Paulo (interstate rate 12); the seeded taxes 4 (rate difference),
// 6 (substitution) and 19 (anticipation) in the branch's regime.
const char* const kFixture[] = {
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('SP', 'SAO PAULO', 18, 12, '4') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99102, 'SP', 'CAMPINAS') "
    "MATCHING (ID_MUNICIPIO)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (91, 7, 99102, 'FORNECEDOR PAULISTA', '11222333000181', 'S', '0')",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 4, '2020-01-01', 'M', 2)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 6, '2020-01-01', 'M', 3)",
    "INSERT INTO IMPOSTO_REGIME (ID_REGIME, ID_IMPOSTO, IR_VIGORA, IR_PERIODO, IR_DEPENDE) "
    "VALUES (991, 19, '2020-01-01', 'M', 4)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('2.551', 'ATIVO IMOBILIZADO', '04', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('2.102', 'COMPRA PARA REVENDA', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, "
    "ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "SELECT 91, ID_CODIGO_FISCAL, 2, 1, 1, 1, 1, 'PADRAO' FROM CODIGO_FISCAL WHERE ID_CODIGO_FISCAL IN ('2.551', '2.102')",
    "INSERT INTO PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_PIS_E, PR_COFINS_E, PR_SITUACAO_TRIB_PIS_E, "
    "PR_SITUACAO_TRIB_COFINS_E, PR_ORIGEM_MERCADORIA) VALUES (91, 1, 'MAQUINA', 1.65, 7.6, '50', '50', '0')",
    "UPDATE PARAMETRO_GERAL SET PAR_IMOBILIZADO = 3",
};

struct Answers : EntryPostingAsker {
    bool redo = true;
    QStringList messages;
    int instalmentQuestions = 0;
    bool redoMismatchedCfop(const TaxLine&) override { return false; }
    std::optional<int> fiscalDetail(const TaxInfo&, const TaxLine&) override { return 0; }
    std::optional<SubstitutionValues> substitution(const TaxInfo&, const TaxLine&,
                                                   const SubstitutionValues& prepared) override
    {
        return prepared;
    }
    bool redoInstalments() override { ++instalmentQuestions; return redo; }
    void message(const QString& text) override { messages << text; }
};

class EntryFormTest : public ::testing::Test {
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
        for (const char* s : kFixture) db().execute(QString::fromUtf8(s));
        fm.LoadCurrentRegime();
    }

    db::Connection& db() { return data.database(); }

    FormContext context() { return FormContext{&db(), &control, &audit, test::tempDir()}; }

    std::unique_ptr<EntryForm> form()
    {
        auto f = std::make_unique<EntryForm>(context(), true, 31, fm, run);
        f->Initialize();
        f->setAsker(&answers);
        f->pause = [](int) {};
        return f;
    }

    // A new posting of the person with its header typed.
    void header(EntryForm& f, int person, const QDate& entrada, int number = 4711)
    {
        f.acNew();
        TSysTable& t = f.defTable;
        t.fieldByName("ID_REPRESENTANTE").setValue(person);
        t.fieldByName("LA_ESPECIE").setValue("NF");
        t.fieldByName("LA_SERIE").setValue("1");
        t.fieldByName("LA_NOTA_FISCAL").setValue(number);
        t.fieldByName("LA_EMISSAO").setValue(entrada.addDays(-3));
        t.fieldByName("LA_ENTRADA").setValue(entrada);
    }

    QString states(int year)
    {
        QString out;
        for (int month = 1; month <= 12; ++month) out += fm.GetSituacaoApuracao(91, 1, QDate(year, month, 1));
        return out;
    }

    int count(const char* table, int id)
    {
        return db().selectOne(QString("select count(*) from %1 where ID_EMPRESA = 91 and ID_FILIAL = 1 and "
                                      "ID_LANCAMENTO = :L").arg(table),
                              {{"L", id}})
            .at(0)
            .toInt();
    }

    QStringList errors(const EntryForm& f)
    {
        QStringList out;
        for (const auto& e : f.defTable.errors())
            if (!f.defTable.isIgnored(e)) out << e.message + (e.warning ? " (aviso)" : "");
        return out;
    }

    static TaxLine typed(int tax, const char* cfop, const char* base, const char* rate, const char* other)
    {
        TaxLine l;
        l.taxId = tax;
        l.cfop = cfop;
        l.base = test::money(base);
        l.rate = test::money(rate);
        l.other = test::money(other);
        return l;
    }

    TsysControl control{test::tempDir()};
    TsysDataModules data{control};
    TsysDataModules_Fiscal fm{data, control};
    DataModuleAuditLog audit{data};
    EntryRunState run;
    Answers answers;
};

// The registries feed the entry form: a new cost centre is offered by its
// picker, a new product's entry rates and situation codes fill a PIS/COFINS row.
TEST_F(EntryFormTest, TheCostCentreAndProductRegistriesFeedThePostings)
{
    CentroCustoForm centre(context(), true, 31);
    centre.Initialize();
    centre.acNew();
    centre.defTable.fieldByName("CU_DESCRICAO").setValue("OBRAS");
    centre.SaveRecord();
    const int costId = centre.defTable.fieldByName("ID_CUSTO").value().toInt();
    EXPECT_EQ(centre.defTable.fieldByName("ID_CUSTO_CONTABIL").value().toInt(), costId);

    ProdutoForm product(context(), true, 31);
    product.Initialize();
    product.acNew();
    EXPECT_FALSE(product.RecalculationEnabled());
    product.defTable.fieldByName("PR_NOME").setValue("SERVICO DE FRETE");
    product.defTable.fieldByName("PR_PIS_E").setValue(test::money("1.65"));
    product.defTable.fieldByName("PR_COFINS_E").setValue(test::money("7.60"));
    product.defTable.fieldByName("PR_SITUACAO_TRIB_PIS_E").setValue("56");
    product.defTable.fieldByName("PR_SITUACAO_TRIB_COFINS_E").setValue("53");
    product.defTable.fieldByName("PR_ORIGEM_MERCADORIA").setValue("2");
    product.SaveRecord();
    const int productId = product.defTable.fieldByName("ID_PRODUTO").value().toInt();
    ASSERT_GT(productId, 1);
    EXPECT_TRUE(product.RecalculationEnabled());

    auto f = form();
    bool listed = false;
    for (f->qryCentroCusto.first(); !f->qryCentroCusto.eof(); f->qryCentroCusto.next())
        if (f->qryCentroCusto.fieldByName("ID_CUSTO").value().toInt() == costId)
            listed = f->qryCentroCusto.fieldByName("CU_DESCRICAO").asString() == "OBRAS";
    EXPECT_TRUE(listed);

    header(*f, 7, QDate(2024, 3, 20));
    f->AppendProduct();
    f->qryItemProduto.fieldByName("ID_PRODUTO").setValue(productId);
    EXPECT_EQ(f->qryItemProduto.fieldByName("IT_ALIQ_PIS").value().toCurrency(), test::money("1.65"));
    EXPECT_EQ(f->qryItemProduto.fieldByName("IT_ALIQ_COFINS").value().toCurrency(), test::money("7.60"));
    EXPECT_EQ(f->qryItemProduto.fieldByName("IT_SITUACAO_TRIB_PIS").asString().trimmed(), "56");
    EXPECT_EQ(f->qryItemProduto.fieldByName("IT_SITUACAO_TRIB_COFINS").asString().trimmed(), "53");
    EXPECT_EQ(f->qryItemProduto.fieldByName("IT_IND_ORIGEM_CREDITO").asString().trimmed(), "2");

    // The code tables the product form offers, from the files built in.
    EXPECT_EQ(values::pisCofinsEntrySituations().front().left(3), "50=");
    EXPECT_EQ(values::pisCofinsEntrySituations().size(), 23);
    EXPECT_EQ(values::pisCofinsExitSituations().size(), 10);
    EXPECT_EQ(values::icmsSituations().size(), 11);
    EXPECT_EQ(values::ipiSituations().size(), 14);
    EXPECT_EQ(values::goodsOrigins().size(), 9);
    EXPECT_TRUE(values::goodsOrigins().front().startsWith("0=Nacional, exceto"));
}

}  // namespace

TEST_F(EntryFormTest, PostsADocumentWithItsLinesDetailAndInstalments)
{
    // Assessed months before the posting: January to December.
    for (int month = 1; month <= 12; ++month) fm.SetSituacaoApuracao(91, 1, QDate(2024, month, 1), "2");
    ASSERT_EQ(states(2024), "222222222222");

    auto f = form();
    header(*f, 7, QDate(2024, 3, 20));
    EXPECT_EQ(f->defTable.fieldByName("RE_DESCRICAO").asString(), "FORNECEDOR PAULISTA");
    EXPECT_EQ(f->DefineDigitoCFOP(), "2");
    EXPECT_EQ(f->lines().originRate(), test::money("12"));

    // A fixed asset from another state: the rate-difference line opens.
    ASSERT_TRUE(f->PostLine(typed(5, "2.551", "0", "12", "1000"), -1));
    ASSERT_TRUE(f->lines().openLine().has_value());
    ASSERT_TRUE(f->PostLine(*f->lines().openLine(), -1));
    // Goods for resale: the anticipation line follows by itself.
    ASSERT_TRUE(f->PostLine(typed(5, "2.102", "500", "12", "0"), -1));
    ASSERT_EQ(f->lines().lines().size(), 4u);

    // The product brings its rates, tax situations and origin; the value its bases.
    f->AppendProduct();
    f->qryItemProduto.fieldByName("ID_PRODUTO").setValue(1);
    f->qryItemProduto.fieldByName("IT_NAT_BASE_CREDITO").setValue("09");
    f->qryItemProduto.fieldByName("IT_VALOR").setValue(test::money("1500"));
    f->PostDetail(f->qryItemProduto);

    f->SaveRecord();
    const int id = f->LastInsertedId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(answers.instalmentQuestions, 0);  // none existed yet
    EXPECT_FALSE(db().inTransaction());

    const db::Row h = db().selectOne(
        "select LA_ESPECIE, LA_NOTA_FISCAL, ID_REPRESENTANTE, LA_ENTRADA, LA_VALOR_CONTABIL, LA_TOT_ICMS, "
        "LA_TOT_SUBST, LA_TOT_IPI, LA_TOT_OUTRO, LA_TIPO, LA_IMPORTACAO, ID_USUARIO from LANCAMENTO_ENTRADA "
        "where ID_EMPRESA = 91 and ID_FILIAL = 1 and ID_LANCAMENTO = :L",
        {{"L", id}});
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.value("LA_ESPECIE").toString().trimmed(), "NF");
    EXPECT_EQ(h.value("LA_NOTA_FISCAL").toInt(), 4711);
    EXPECT_EQ(h.value("LA_ENTRADA").toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(h.value("LA_VALOR_CONTABIL").toCurrency(), test::money("1500"));
    EXPECT_EQ(h.value("LA_TOT_ICMS").toCurrency(), test::money("60"));
    EXPECT_EQ(h.value("LA_TOT_SUBST").toCurrency(), test::money("0"));
    EXPECT_EQ(h.value("LA_TOT_IPI").toCurrency(), test::money("0"));
    EXPECT_EQ(h.value("LA_TOT_OUTRO").toCurrency(), test::money("30"));  // the anticipation tax
    EXPECT_EQ(h.value("LA_TIPO").toString(), "0");
    EXPECT_EQ(h.value("LA_IMPORTACAO").toString(), "N");
    EXPECT_EQ(h.value("ID_USUARIO").toInt(), 1);

    struct Expected {
        int tax;
        const char *cfop, *base, *rate, *value, *other, *accounting, *note;
    } expected[] = {
        {4, "2.551", "1000", "6", "60", "0", "0", ""},
        {5, "2.102", "500", "12", "60", "0", "500", "ANTEC.ICMS 30,00"},
        {5, "2.551", "0", "12", "0", "1000", "1000", "DIF.ALIQ.60,00"},
        {19, "2.102", "500", "18", "30", "0", "0", ""},
    };
    const std::vector<db::Row> items = db().selectAll(
        "select ID_IMPOSTO, ID_CODIGO_FISCAL, IT_VALOR_BASE, IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_OUTRAS, "
        "IT_VALOR_CONTABIL, IT_OBSERVACAO, ID_CUSTO, ID_CONFIGURACAO_CONTABIL from ITEM_LANCAMENTO_ENTRADA "
        "where ID_EMPRESA = 91 and ID_FILIAL = 1 and ID_LANCAMENTO = :L order by ID_IMPOSTO, ID_CODIGO_FISCAL",
        {{"L", id}});
    ASSERT_EQ(items.size(), 4u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        const db::Row& r = items[i];
        EXPECT_EQ(r.value("ID_IMPOSTO").toInt(), e.tax);
        EXPECT_EQ(r.value("ID_CODIGO_FISCAL").toString().trimmed(), e.cfop);
        EXPECT_EQ(r.value("IT_VALOR_BASE").toCurrency(), test::money(e.base));
        EXPECT_EQ(r.value("IT_ALIQUOTA").toCurrency(), test::money(e.rate));
        EXPECT_EQ(r.value("IT_VALOR_IMPOSTO").toCurrency(), test::money(e.value));
        EXPECT_EQ(r.value("IT_VALOR_OUTRAS").toCurrency(), test::money(e.other));
        EXPECT_EQ(r.value("IT_VALOR_CONTABIL").toCurrency(), test::money(e.accounting));
        EXPECT_EQ(r.value("IT_OBSERVACAO").toString(), e.note);
        EXPECT_EQ(r.value("ID_CUSTO").toInt(), 1);
        EXPECT_EQ(r.value("ID_CONFIGURACAO_CONTABIL").toInt(), 2);
    }

    const db::Row pis = db().selectOne(
        "select ID_PRODUTO, ID_CODIGO_FISCAL, IT_VALOR, IT_BASE_PIS, IT_VALOR_PIS, IT_BASE_COFINS, IT_VALOR_COFINS, "
        "IT_SITUACAO_TRIB_PIS, IT_SITUACAO_TRIB_COFINS, IT_IND_ORIGEM_CREDITO, IT_NAT_BASE_CREDITO from ITEM_ENTRADA "
        "where ID_EMPRESA = 91 and ID_FILIAL = 1 and ID_LANCAMENTO = :L",
        {{"L", id}});
    ASSERT_FALSE(pis.isEmpty());
    EXPECT_EQ(pis.value("ID_CODIGO_FISCAL").toString(), "2.102");
    EXPECT_EQ(pis.value("IT_BASE_PIS").toCurrency(), test::money("1500"));
    EXPECT_EQ(pis.value("IT_VALOR_PIS").toCurrency(), test::money("24.75"));
    EXPECT_EQ(pis.value("IT_BASE_COFINS").toCurrency(), test::money("1500"));
    EXPECT_EQ(pis.value("IT_VALOR_COFINS").toCurrency(), test::money("114"));
    EXPECT_EQ(pis.value("IT_SITUACAO_TRIB_PIS").toString(), "50");
    EXPECT_EQ(pis.value("IT_SITUACAO_TRIB_COFINS").toString(), "50");
    EXPECT_EQ(pis.value("IT_IND_ORIGEM_CREDITO").toString(), "0");
    EXPECT_EQ(pis.value("IT_NAT_BASE_CREDITO").toString(), "09");

    // Credit 120.00 of the ICMS line and 60.00 of the rate difference.
    const std::vector<db::Row> parts = db().selectAll(
        "select ID_PARCELA, PI_VENCIMENTO, PI_VALOR, PI_SITUACAO, PI_VALOR_TOTAL_PARCELA from PARCELA_IMOBILIZADO "
        "where ID_EMPRESA = 91 and ID_FILIAL = 1 and ID_LANCAMENTO = :L order by PI_VENCIMENTO",
        {{"L", id}});
    ASSERT_EQ(parts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts[i].value("ID_PARCELA").toInt(), i + 1);
        EXPECT_EQ(parts[i].value("PI_VENCIMENTO").toDate(), QDate(2024, 4 + i, 1));
        EXPECT_EQ(parts[i].value("PI_VALOR").toCurrency(), test::money("60"));
        EXPECT_EQ(parts[i].value("PI_SITUACAO").toString(), "N");
        EXPECT_EQ(parts[i].value("PI_VALOR_TOTAL_PARCELA").toCurrency(), test::money("180"));
    }

    EXPECT_EQ(states(2024), "220000000000");
    const db::Row log = db().selectOne(
        "select count(*) from LOG_RECORD where LG_TABELA = 'lancamento_entrada' and LG_HISTORICO like '%4711%'");
    EXPECT_EQ(log.at(0).toInt(), 1);

    // Edited and saved again: existing instalments are redone only on Yes,
    // and the lines replace what was stored.
    f->EditRecord();
    f->defTable.fieldByName("LA_ENTRADA").setValue(QDate(2024, 3, 21));
    f->DeleteLine(3);
    answers.redo = false;
    f->SaveRecord();
    EXPECT_EQ(answers.instalmentQuestions, 1);
    EXPECT_EQ(count("ITEM_LANCAMENTO_ENTRADA", id), 3);
    EXPECT_EQ(count("PARCELA_IMOBILIZADO", id), 3);
    EXPECT_EQ(count("ITEM_ENTRADA", id), 1);
    EXPECT_EQ(db().selectOne("select LA_TOT_OUTRO from LANCAMENTO_ENTRADA where ID_EMPRESA = 91 and "
                             "ID_LANCAMENTO = :L", {{"L", id}}).at(0).toCurrency(), test::money("0"));

    // Read back by the locate page's pick: header, person and lines as stored.
    auto again = form();
    TDataSet keys;
    keys.addField("ID_LANCAMENTO", FieldType::Integer);
    keys.appendRow({id});
    keys.open();
    again->SelectRecord(keys);
    EXPECT_EQ(again->defTable.fieldByName("LA_ENTRADA").value().toDate(), QDate(2024, 3, 21));
    EXPECT_EQ(again->defTable.fieldByName("ID_UF").asString(), "SP");
    EXPECT_EQ(again->lines().lines().size(), 3u);
    EXPECT_EQ(again->QryParcela_imobilizado.recordCount(), 3);
    EXPECT_EQ(again->lines().expectedDigit(), "2");
}

TEST_F(EntryFormTest, ChangingThePersonRewritesTheCfopDigitAndTheRates)
{
    auto f = form();
    header(*f, 7, QDate(2024, 3, 20));
    ASSERT_TRUE(f->PostLine(typed(5, "2.102", "1000", "12", "0"), -1));
    ASSERT_EQ(f->lines().lines().size(), 2u);  // with the anticipation line

    f->defTable.fieldByName("ID_REPRESENTANTE").setValue(8);  // a supplier of the branch's state
    EXPECT_EQ(f->DefineDigitoCFOP(), "1");
    EXPECT_EQ(f->defTable.fieldByName("RE_DESCRICAO").asString(), "FORNECEDOR BAIANO");
    const TaxLine& icms = f->lines().lines()[0];
    EXPECT_EQ(icms.cfop, "1.102");
    EXPECT_EQ(icms.rate, test::money("18"));
    EXPECT_EQ(icms.tax, test::money("180"));
    EXPECT_EQ(f->defTable.fieldByName("LA_TOT_ICMS").value().toCurrency(), test::money("180"));
}

TEST_F(EntryFormTest, TypedAccountingValueAboveTheLinesGoesToTheIcmsLines)
{
    db().execute("UPDATE PARAMETRO_FILIAL SET PAR_DIFERENCA_CONTABIL = 'E' WHERE ID_EMPRESA = 91 AND ID_FILIAL = 1");
    auto f = form();
    EXPECT_EQ(f->parDiferencaContabil(), "E");
    header(*f, 7, QDate(2024, 3, 20));
    ASSERT_TRUE(f->PostLine(typed(5, "2.551", "100", "12", "0"), -1));
    f->lines().discardOpenLine();
    ASSERT_TRUE(f->PostLine(typed(5, "2.556", "200", "12", "0"), -1));
    f->lines().discardOpenLine();
    ASSERT_EQ(f->defTable.fieldByName("LA_VALOR_CONTABIL").value().toCurrency(), test::money("300"));

    f->defTableLA_VALOR_CONTABILSetText("310,00");
    for (const TaxLine& l : f->lines().lines()) EXPECT_EQ(l.other, test::money("10"));
}

TEST_F(EntryFormTest, ChecksOfTheSave)
{
    auto f = form();
    header(*f, 7, QDate(2024, 3, 20));
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errors(*f), QStringList{"Lançamento deve ter no mínimo 1(um) item "});
    EXPECT_EQ(db().selectOne("select count(*) from LANCAMENTO_ENTRADA").at(0).toInt(), 0);

    // The next month's entry is a warning the user may ignore; without a
    // number of instalments the posting is saved without them.
    db().execute("UPDATE PARAMETRO_GERAL SET PAR_IMOBILIZADO = 0");
    f->defTable.fieldByName("LA_ENTRADA").setValue(QDate(2024, 4, 2));
    ASSERT_TRUE(f->PostLine(typed(5, "2.551", "0", "12", "100"), -1));
    f->lines().discardOpenLine();
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errors(*f), QStringList{"Lançamento fora do Exercício corrente  (aviso)"});
    EXPECT_TRUE(answers.messages.isEmpty());  // nothing asked while the save is refused
    ASSERT_EQ(f->defTable.errors().size(), 1u);
    EXPECT_EQ(f->defTable.errors()[0].kind, ekEmpty);
    f->defTable.IgnoreWarnings();
    f->SaveRecord();
    const int april = f->LastInsertedId();
    ASSERT_GT(april, 0);
    EXPECT_EQ(answers.messages, QStringList{"Configure o número de parcelas para o Imobilizado em Parâmetro Geral!"});
    EXPECT_EQ(count("PARCELA_IMOBILIZADO", april), 0);

    // The same person, species, series and number again: a warning; its
    // instalments are made once, not asked about again on the second try.
    db().execute("UPDATE PARAMETRO_GERAL SET PAR_IMOBILIZADO = 2");
    auto g = form();
    header(*g, 7, QDate(2024, 3, 20));
    ASSERT_TRUE(g->PostLine(typed(5, "2.551", "0", "12", "100"), -1));
    g->lines().discardOpenLine();
    EXPECT_THROW(g->SaveRecord(), SilentAbort);
    ASSERT_EQ(errors(*g).size(), 1);
    EXPECT_TRUE(errors(*g)[0].endsWith("(aviso)"));
    g->defTable.IgnoreWarnings();
    g->SaveRecord();
    EXPECT_EQ(answers.instalmentQuestions, 0);
    EXPECT_EQ(count("PARCELA_IMOBILIZADO", g->LastInsertedId()), 2);
}

// A line that would carry the posting's total past what an amount can hold
// is refused with the range message; the refused line reaches neither the
// form's figures nor the database.
TEST_F(EntryFormTest, AnAmountBeyondTheMoneyRangeIsRefusedAndNothingOfItSaved)
{
    auto f = form();
    header(*f, 7, QDate(2024, 3, 20));
    ASSERT_TRUE(f->PostLine(typed(5, "2.551", "0", "12", "900000000000000"), -1));
    f->lines().discardOpenLine();
    const std::vector<TaxLine> lines = f->lines().lines();
    const Currency total = f->lines().totals().valorContabil;
    ASSERT_EQ(total, test::money("900000000000000"));

    try {
        f->PostLine(typed(5, "2.551", "0", "12", "100000000000000"), -1);
        ADD_FAILURE() << "the line was kept";
    } catch (const CurrencyRangeError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Valor fora da faixa: ")) << e.what();
    }
    EXPECT_EQ(f->lines().lines().size(), lines.size());
    EXPECT_EQ(f->lines().totals().valorContabil, total);
    EXPECT_EQ(f->lines().runningSum(), total);
    EXPECT_FALSE(f->lines().openLine().has_value());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().selectOne("select count(*) from LANCAMENTO_ENTRADA").at(0).toInt(), 0);

    // The document goes on with the line that fits, and only that one is written.
    db().execute("UPDATE PARAMETRO_GERAL SET PAR_IMOBILIZADO = 0");
    f->SaveRecord();
    const int id = f->LastInsertedId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(count("ITEM_LANCAMENTO_ENTRADA", id), 1);
    EXPECT_EQ(db().selectOne("select LA_VALOR_CONTABIL from LANCAMENTO_ENTRADA where ID_LANCAMENTO = :L",
                             {{"L", id}})
                  .at(0)
                  .toCurrency(),
              total);
}

TEST_F(EntryFormTest, DeletingAPostingResetsItsMonthAndTheLaterOnes)
{
    auto f = form();
    header(*f, 7, QDate(2024, 3, 20));
    ASSERT_TRUE(f->PostLine(typed(5, "2.551", "0", "12", "100"), -1));
    f->lines().discardOpenLine();
    f->SaveRecord();
    const int id = f->LastInsertedId();
    ASSERT_EQ(count("PARCELA_IMOBILIZADO", id), 3);
    for (int month = 1; month <= 12; ++month) fm.SetSituacaoApuracao(91, 1, QDate(2024, month, 1), "2");

    f->DeleteRecord();
    EXPECT_EQ(states(2024), "220000000000");
    for (const char* table : {"LANCAMENTO_ENTRADA", "ITEM_LANCAMENTO_ENTRADA", "PARCELA_IMOBILIZADO"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(table, id), 0);
    }
}

// Documents posted one after the other as a user or an import posts them:
// each save is one transaction, and the lookups share one read-only
// transaction.
TEST_F(EntryFormTest, EachDocumentSavedTakesAtMostTwoTransactions)
{
    db().execute("UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
                 "VALUES ('1.102', 'COMPRA PARA REVENDA', '00', 'E') MATCHING (ID_CODIGO_FISCAL)");
    db().execute("INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, "
                 "ID_CONFIGURACAO_CONTABIL, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, "
                 "ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) VALUES (91, '1.102', 2, 1, 1, 1, 1, 'PADRAO')");
    auto f = form();
    const int documents = 4;
    const long before = db().counters().transactions;
    for (int i = 0; i < documents; ++i) {
        if (f->defTable.state() != DataSetState::Insert) f->acNew();
        TSysTable& t = f->defTable;
        // The person changes from one document to the next.
        t.fieldByName("ID_REPRESENTANTE").setValue(i % 2 == 0 ? 7 : 8);
        t.fieldByName("LA_ESPECIE").setValue("NF");
        t.fieldByName("LA_SERIE").setValue("1");
        t.fieldByName("LA_NOTA_FISCAL").setValue(5000 + i);
        t.fieldByName("LA_EMISSAO").setValue(QDate(2024, 3, 17));
        t.fieldByName("LA_ENTRADA").setValue(QDate(2024, 3, 20));
        ASSERT_TRUE(f->PostLine(typed(5, i % 2 == 0 ? "2.102" : "1.102", "100", "12", "0"), -1));
        f->lines().discardOpenLine();
        const int last = f->LastInsertedId();
        f->acSave();
        ASSERT_NE(f->LastInsertedId(), last) << errors(*f).join("; ").toStdString();
    }
    EXPECT_LE(db().counters().transactions - before, 2 * documents);
    EXPECT_EQ(db().selectOne("select count(*) from LANCAMENTO_ENTRADA where ID_EMPRESA = 91 and ID_FILIAL = 1")
                  .at(0)
                  .toInt(),
              documents);
    // The documents of the supplier of another state took its rates.
    EXPECT_EQ(db().selectOne("select count(*) from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 91 and ID_FILIAL = 1 "
                             "and ID_CODIGO_FISCAL = '2.102' and IT_ALIQUOTA = 12")
                  .at(0)
                  .toInt(),
              2);
}

// A person with a 1366-pixel screen sees the whole window beside the main
// window's side panel, without scrolling it sideways.
TEST_F(EntryFormTest, WindowFitsBesideTheSidePanelOfAWideScreen)
{
    TDlgEntrada w(context(), true, 31, fm);
    EXPECT_LE(w.minimumSizeHint().width(), 1366 - 260);
}

// The window: a document typed through its editors and saved.
TEST_F(EntryFormTest, WindowSavesADocumentTypedThroughItsWidgets)
{
    TDlgEntrada w(context(), true, 31, fm);
    w.setAsker(&answers);
    w.show();
    // Focus moves as the user's do: leaving a box is what takes its text.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.action("acNew")->trigger();

    w.editPessoa->setFocus();
    QTest::keyClicks(w.editPessoa, "7");
    QTest::keyClick(w.editPessoa, Qt::Key_Return);
    EXPECT_EQ(w.lblNomePessoa->text(), "FORNECEDOR PAULISTA");
    EXPECT_EQ(w.focusWidget(), w.cboEspecie);  // the first empty header field
    w.cboEspecie->setCurrentIndex(w.cboEspecie->findData("NF"));
    emit w.cboEspecie->activated(w.cboEspecie->currentIndex());
    QTest::keyClicks(w.editSerie, "1");
    QTest::keyClicks(w.editNota, "815");
    // The dates typed as dd/mm/aaaa; leaving the issue date proposes the
    // entry date, which is typed over.
    // Entering a blank date box with Enter starts the typing at the day.
    w.editNota->setFocus();
    QTest::keyClick(w.editNota, Qt::Key_Return);
    ASSERT_EQ(w.focusWidget(), w.editEmissao);
    QTest::keyClicks(w.editEmissao, "10032024");
    w.editEntrada->setFocus();
    EXPECT_EQ(w.form().defTable.fieldByName("LA_EMISSAO").value().toDate(), QDate(2024, 3, 10));
    EXPECT_EQ(w.editEntrada->text(), "13/03/2024");  // three days later from another state
    QTest::keyClicks(w.editEntrada, "13032024");  // typed over the proposed date
    QTest::keyClick(w.editEntrada, Qt::Key_Return);

    w.action("acSave")->trigger();
    ASSERT_EQ(w.errorList()->topLevelItemCount(), 1);
    EXPECT_EQ(w.errorList()->topLevelItem(0)->text(0), "Lançamento deve ter no mínimo 1(um) item ");

    w.cboImposto->setCurrentIndex(w.cboImposto->findData(5));
    w.editCfop->setFocus();
    w.editCfop->setCursorPosition(0);
    QTest::keyClicks(w.editCfop, "2102");
    QTest::keyClicks(w.editBase, "500");
    QTest::keyClicks(w.editAliq, "12");
    w.btnIncluirItem->click();
    ASSERT_EQ(w.GridItem->rowCount(), 2);  // with the anticipation line
    EXPECT_EQ(w.GridItem->item(0, 1)->text(), "2.102");
    EXPECT_EQ(w.GridItem->item(0, 4)->text(), "60,00");
    EXPECT_EQ(w.GridItem->item(1, 4)->text(), "30,00");
    EXPECT_EQ(w.editTotIcms->text(), "60,00");

    // A 10 % discount typed on the tax title of the first line.
    w.GridItem->selectRow(0);
    ScriptedMessages boxes;
    ScopedMessagePresenter scope(boxes);
    boxes.answerInput(QString("10"));
    w.GridItemTitleButtonClick(4);
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_TRUE(boxes.asked()[0].text.startsWith("Desconto Imposto"));
    EXPECT_EQ(w.GridItem->item(0, 4)->text(), "54,00");

    w.action("acSave")->trigger();
    EXPECT_EQ(w.errorList()->topLevelItemCount(), 0);
    const int id = w.form().LastInsertedId();
    ASSERT_GT(id, 0);
    const db::Row h = db().selectOne(
        "select LA_NOTA_FISCAL, LA_SERIE, LA_ESPECIE, LA_EMISSAO, LA_ENTRADA, LA_TOT_ICMS, LA_TOT_OUTRO, "
        "LA_VALOR_CONTABIL from LANCAMENTO_ENTRADA where ID_EMPRESA = 91 and ID_FILIAL = 1 and ID_LANCAMENTO = :L",
        {{"L", id}});
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.value("LA_NOTA_FISCAL").toInt(), 815);
    EXPECT_EQ(h.value("LA_SERIE").toString().trimmed(), "1");
    EXPECT_EQ(h.value("LA_ESPECIE").toString().trimmed(), "NF");
    EXPECT_EQ(h.value("LA_EMISSAO").toDate(), QDate(2024, 3, 10));
    EXPECT_EQ(h.value("LA_ENTRADA").toDate(), QDate(2024, 3, 13));
    EXPECT_EQ(h.value("LA_TOT_ICMS").toCurrency(), test::money("54"));
    EXPECT_EQ(h.value("LA_VALOR_CONTABIL").toCurrency(), test::money("500"));
    EXPECT_EQ(count("ITEM_LANCAMENTO_ENTRADA", id), 2);
    // The next posting starts with the carried person, and its first line
    // from the last ICMS line without its base.
    EXPECT_EQ(w.form().defTable.state(), DataSetState::Insert);
    EXPECT_EQ(w.editPessoa->text(), "7");
    const TaxLine next = w.form().NewLine();
    EXPECT_EQ(next.cfop, "2.102");
    EXPECT_EQ(next.base, Currency());
    EXPECT_EQ(next.rate, test::money("12"));
    // The line editor no longer shows the last posting's amounts.
    EXPECT_EQ(w.editBase->text(), "");
    EXPECT_EQ(w.editCfop->text(), "2.102");
}

// A new document shows only what its record holds: no species and blank
// dates until they are chosen or typed; a text that is not a date is
// refused with the record untouched.
TEST_F(EntryFormTest, NewDocumentShowsWhatItsRecordHoldsAndDatesAreTyped)
{
    TDlgEntrada w(context(), true, 31, fm);
    w.setAsker(&answers);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.cboEspecie->currentIndex(), -1);
    w.action("acNew")->trigger();
    EXPECT_EQ(w.cboEspecie->currentIndex(), -1);
    EXPECT_EQ(w.cboEspecie->itemData(0).toString(), "ECF");  // the list keeps its order
    EXPECT_FALSE(w.editEmissao->typedDate()->isValid());
    EXPECT_FALSE(w.editEntrada->typedDate()->isValid());
    EXPECT_TRUE(w.form().defTable.fieldByName("LA_EMISSAO").isNull());

    ScriptedMessages boxes;
    ScopedMessagePresenter scope(boxes);
    w.editEntrada->setFocus();
    QTest::keyClicks(w.editEntrada, "31022024");
    w.editSerie->setFocus();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Data inválida: [31/02/2024]. Digite a data no formato dd/mm/aaaa.");
    EXPECT_TRUE(w.form().defTable.fieldByName("LA_ENTRADA").isNull());
    EXPECT_FALSE(w.editEntrada->typedDate()->isValid());

    w.editEntrada->setFocus();
    QTest::keyClicks(w.editEntrada, "05032024");  // typed over the refused text
    w.editSerie->setFocus();
    EXPECT_EQ(w.form().defTable.fieldByName("LA_ENTRADA").value().toDate(), QDate(2024, 3, 5));
    // Saving does not claim a typed date is missing.
    w.action("acSave")->trigger();
    for (int i = 0; i < w.errorList()->topLevelItemCount(); ++i)
        EXPECT_FALSE(w.errorList()->topLevelItem(i)->text(0).contains("[Data Entrada]"));
    EXPECT_EQ(w.editEntrada->text(), "05/03/2024");
}

// The line editor's boxes hold an amount in the millions; the person
// search offers the columns by their titles.
TEST_F(EntryFormTest, LineEditorIsReadableAndThePersonSearchShowsTitles)
{
    TDlgEntrada w(context(), true, 31, fm);
    w.setAsker(&answers);
    w.resize(1200, 700);
    w.show();
    for (QLineEdit* box : {w.editBase, w.editImpostoValor, w.editIsentas, w.editOutras})
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("1.000.000,00")) << box->placeholderText().toStdString();
    w.action("acNew")->trigger();
    QStringList offered;
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<TDlgLocateFile*>(QApplication::activeModalWidget())) {
            for (int i = 0; i < d->comboBoxLocate()->count(); ++i) offered << d->comboBoxLocate()->itemText(i);
            d->reject();
        }
    });
    w.btnPessoa->click();
    EXPECT_EQ(offered, QStringList({"Código", "Razão Social", "CPF", "CNPJ"}));
}

// A CFOP without its accounting configuration in the company: the save is
// refused by the database's rules with a message naming what is missing;
// the document stays in edit with its lines, and once the configuration is
// registered the same document is saved without being typed again.
TEST_F(EntryFormTest, RefusedSaveNamesWhatIsMissingAndSavesOnceMended)
{
    db().execute("DELETE FROM CONFIGURACAO_CODIGO_FISCAL WHERE ID_EMPRESA = 91 AND ID_CODIGO_FISCAL = '2.102'");
    auto f = form();
    header(*f, 7, QDate(2024, 3, 20));
    ASSERT_TRUE(f->PostLine(typed(5, "2.102", "500", "12", "0"), -1));
    const std::size_t typedLines = f->lines().lines().size();
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errors(*f), QStringList{"Não foi possível gravar o imposto do lançamento de entrada: não está "
                                      "cadastrado(a) a configuração contábil do código fiscal na empresa.\n"
                                      "Cadastre o que falta e grave novamente; os dados digitados foram mantidos."});
    EXPECT_EQ(f->defTable.state(), DataSetState::Insert);
    EXPECT_EQ(f->lines().lines().size(), typedLines);
    EXPECT_EQ(db().selectOne("select count(*) from LANCAMENTO_ENTRADA").at(0).toInt(), 0);

    db().execute("INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, "
                 "ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, "
                 "CC_DESCRICAO_CONFIGURACAO) VALUES (91, '2.102', 3, 1, 1, 1, 1, 'NOVA')");
    f->SaveRecord();
    EXPECT_TRUE(errors(*f).isEmpty());
    const int id = f->LastInsertedId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(count("ITEM_LANCAMENTO_ENTRADA", id), static_cast<int>(typedLines));
    EXPECT_EQ(db().selectOne("select min(ID_CONFIGURACAO_CONTABIL) from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 91 "
                             "and ID_LANCAMENTO = :L and ID_CODIGO_FISCAL = '2.102'",
                             {{"L", id}})
                  .at(0)
                  .toInt(),
              3);
}

namespace {

// A form works on the company, branch and month it was opened on: the
// settings moving to April, and "Selecionar Empresa" loading another
// company's regime (here one without taxes) into the fiscal module, change
// neither the month its dates are judged against nor the taxes it offers.
TEST_F(EntryFormTest, AnOpenFormKeepsItsMonthAndItsCompanysRegimeAfterTheChoiceMoves)
{
    for (const char* s : {
             "INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (92, 'OUTRA EMPRESA')",
             "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (92, 1)",
             "INSERT INTO REGIME_TRIBUTARIO (ID_REGIME, RE_DESCRICAO) VALUES (992, 'SEM IMPOSTOS')",
             "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, "
             "DT_UPDATE, FL_NOME, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (92, 1, 992, 991, "
             "99101, 1, CURRENT_TIMESTAMP, 'MATRIZ', 'RESPONSAVEL', 'CONTATO', '2020-01-01', 'S')",
         })
        db().execute(QString::fromUtf8(s));
    db().execute("UPDATE PARAMETRO_GERAL SET PAR_IMOBILIZADO = 0");
    auto f = form();
    control.company = 92;
    control.month = 4;
    fm.LoadCurrentRegime();
    ASSERT_TRUE(fm.tbImposto_Entrada().empty());

    header(*f, 7, QDate(2024, 3, 20));
    ASSERT_TRUE(f->PostLine(typed(5, "2.551", "0", "12", "100"), -1));
    f->lines().discardOpenLine();
    ASSERT_NO_THROW(f->SaveRecord()) << errors(*f).join(" | ").toStdString();
    const int id = f->LastInsertedId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(db().selectOne("select ID_IMPOSTO from ITEM_LANCAMENTO_ENTRADA where ID_EMPRESA = 91 and "
                             "ID_LANCAMENTO = :L",
                             {{"L", id}})
                  .at(0)
                  .toInt(),
              5);
    // An April date is outside the form's month, whatever the settings hold.
    header(*f, 7, QDate(2024, 4, 2), 4712);
    ASSERT_TRUE(f->PostLine(typed(5, "2.551", "0", "12", "100"), -1));
    f->lines().discardOpenLine();
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    EXPECT_EQ(errors(*f), QStringList{"Lançamento fora do Exercício corrente  (aviso)"});
}

}  // namespace
