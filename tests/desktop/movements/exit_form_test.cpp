// An exit document typed on the exit form and saved through the base form's
// save against a database the updater built: the save's checks, the month's
// assessment reset, the fiscal printer's grand total noted on the first ICMS
// line and recorded as its balance, and the transfer to another branch with
// its counter-entry. Then the grand-total dialog on its own, offscreen.
#include "entries/grand_total_dialog.h"
#include "entries/transfer_dialog.h"
#include "exits/exit_form.h"
#include "exits/exit_window.h"
#include "entries/tax_lines_editor.h"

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
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::core;
using namespace fiscal::movements;

namespace {

// Beside the entry company (branch 1 in Bahia): a customer in São Paulo (7),
// branch 2 in Bahia that receives transfers, the exit CFOPs and the entry
// CFOP of a transfer, printer 3 of branch 1 and the grand total asked.
const char* const kExitFixture[] = {
    "UPDATE OR INSERT INTO UF (ID_UF, UF_DESCRICAO, UF_ALIQUOTA_INT, UF_ALIQUOTA_EXT, UF_LOCAL_GEOGRAFICO) "
    "VALUES ('SP', 'SAO PAULO', 18, 12, '4') MATCHING (ID_UF)",
    "UPDATE OR INSERT INTO MUNICIPIO (ID_MUNICIPIO, ID_UF, MU_DESCRICAO) VALUES (99102, 'SP', 'CAMPINAS') "
    "MATCHING (ID_MUNICIPIO)",
    "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, ID_MUNICIPIO, RE_RAZAO_SOCIAL, RE_CGC, "
    "RE_CONTRIBUINTE, RE_TIPO) VALUES (91, 7, 99102, 'CLIENTE PAULISTA', '11222333000181', 'S', '2')",
    "INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (91, 2)",
    "INSERT INTO FILIAL_DADOS (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, "
    "FL_NOME, FL_RESPONSAVEL, FL_CONTATO, FL_EXERCICIO, FL_MATRIZ) VALUES (91, 2, 991, 991, 99101, 1, "
    "CURRENT_TIMESTAMP, 'FILIAL FEIRA', 'RESPONSAVEL', 'CONTATO', '2020-01-01', 'N')",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('5.102', 'VENDA', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('6.102', 'VENDA', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('5.152', 'TRANSFERENCIA', '00', 'S') MATCHING (ID_CODIGO_FISCAL)",
    "UPDATE OR INSERT INTO CODIGO_FISCAL (ID_CODIGO_FISCAL, CF_DESCRICAO, CF_CLASSE_FISCAL, CF_TIPO) "
    "VALUES ('1.152', 'TRANSFERENCIA', '00', 'E') MATCHING (ID_CODIGO_FISCAL)",
    "INSERT INTO CONFIGURACAO_CODIGO_FISCAL (ID_EMPRESA, ID_CODIGO_FISCAL, ID_CONFIGURACAO_CONTABIL, "
    "ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
    "SELECT 91, ID_CODIGO_FISCAL, 2, 1, 1, 1, 1, 'PADRAO' FROM CODIGO_FISCAL "
    "WHERE ID_CODIGO_FISCAL IN ('5.102', '6.102', '5.152', '1.152')",
    "INSERT INTO ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, ECF_SERIE_FABRICACAO, ID_USUARIO, "
    "DT_UPDATE) VALUES (91, 1, 3, 'CAIXA 1', '001', 'BE0101', 1, CURRENT_TIMESTAMP)",
    "UPDATE PARAMETRO_FILIAL SET PAR_GERAR_GRANDE_TOTAL = 'S' WHERE ID_EMPRESA = 91 AND ID_FILIAL = 1",
};

// Answers the form's questions without a dialog: a test fills in the answer fields before the
// action, then reads the lists, the counter and readBack to see what was asked. The form holds a
// pointer to the fixture's copy, so an answer changed between two saves takes effect at the second
// one.
struct ExitAnswers : ExitPostingAsker {
    QStringList warnings, questions;
    bool confirmAnswer = true;
    std::optional<GrandTotalValues> grandTotal;  // nullopt: cancelled
    int grandTotalDialogs = 0;
    std::optional<EcfNoteValues> readBack;
    // Left empty, the transfer question is answered with false; a test that wants the transfer
    // sets a function that fills the dialog's model and returns true.
    std::function<bool(TsysDlgTransferencia&)> onTransfer;

    bool redoMismatchedCfop(const TaxLine&) override { return false; }
    // Zero is a given answer, which differs from nullopt in an optional: the posting gets a value
    // to go on with.
    std::optional<int> fiscalDetail(const TaxInfo&, const TaxLine&) override { return 0; }
    std::optional<SubstitutionValues> substitution(const TaxInfo&, const TaxLine&,
                                                   const SubstitutionValues& prepared) override
    {
        return prepared;
    }
    bool redoInstalments() override { return false; }
    // Plain messages and warnings share one list, so comparing it with an empty list proves that
    // neither kind was shown.
    void message(const QString& text) override { warnings << text; }
    void warning(const QString& text) override { warnings << text; }
    bool confirm(const QString& text) override
    {
        questions << text;
        return confirmAnswer;
    }
    // Counts the call before returning the prepared answer, so a cancelled dialog is counted too.
    // The arguments are ignored; a test that cares about the figures handed to a dialog uses
    // readBack below.
    std::optional<GrandTotalValues> grandTotalForEcf(int, const QString&, Currency) override
    {
        ++grandTotalDialogs;
        return grandTotal;
    }
    // Keeps what the form read out of the existing note, so that a test can compare it with its
    // own readEcfNote of the same text.
    std::optional<GrandTotalValues> grandTotalWithValues(const EcfNoteValues& read, int) override
    {
        ++grandTotalDialogs;
        readBack = read;
        return grandTotal;
    }
    // The emptiness check must come first: calling an empty std::function throws
    // std::bad_function_call.
    bool transfer(TsysDlgTransferencia& dialog) override { return onTransfer && onTransfer(dialog); }
};

// Sets up a session of company 91, branch 1, in March 2024 over the seeded database. The helpers
// type a document, count rows and turn the month states and the error list into plain values that
// a test compares in one line.
class ExitFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 91;
        control.branch = 1;
        control.year = 2024;
        control.month = 3;
        control.user = 1;
        data.TarvelServer().connection().open(test::schemaDatabase());
        // The company rows go first because the exit rows build on them: they add to company 91,
        // and the closing UPDATE of PARAMETRO_FILIAL would silently change nothing if branch 1 had
        // no parameter row yet. The regime is loaded last, once both the session values and the
        // rows are in place.
        for (const char* s : test::kEntryCompanyRows) db().execute(QString::fromUtf8(s));
        for (const char* s : kExitFixture) db().execute(QString::fromUtf8(s));
        fm.LoadCurrentRegime();
    }

    db::Connection& db() { return data.database(); }

    // Builds a form ready for typing. The asker is borrowed from the fixture, which outlives the
    // forms local to a test body, and pause is replaced by a function that returns at once so that
    // nothing waits.
    std::unique_ptr<ExitForm> form()
    {
        auto f = std::make_unique<ExitForm>(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm, run);
        f->Initialize();
        f->setAsker(&answers);
        f->pause = [](int) {};
        return f;
    }

    // A new exit of the person with its header typed and one ICMS line.
    void typed(ExitForm& f, int person, const char* species, const char* cfop, int ecf = 0)
    {
        f.acNew();
        TSysTable& t = f.defTable;
        t.fieldByName("ID_REPRESENTANTE").setValue(person);
        // The printer is set before the species because the species change itself warns when a
        // coupon species finds no printer. In the other order the grand-total test would start
        // with a warning already in its list. With ecf at 0 the field is left as acNew filled it.
        if (ecf) t.fieldByName("ID_ECF").setValue(ecf);
        t.fieldByName("LA_ESPECIE").setValue(species);
        t.fieldByName("LA_SERIE").setValue("1");
        // The initial number is typed alone; the final number is expected to follow it, which the
        // first test checks.
        t.fieldByName("LA_NOTA_FISCAL_INICIAL").setValue(100);
        t.fieldByName("LA_SAIDA").setValue(QDate(2024, 3, 20));
        // The usual line of these tests: base 1000 at 18 gives a tax of 180. Index -1 appends the
        // line instead of replacing an existing one.
        TaxLine l = f.NewLine();
        l.taxId = kImpostoIcms;
        l.cfop = cfop;
        l.base = test::money("1000");
        l.rate = test::money("18");
        // A failed ASSERT leaves this helper and not the calling test, which goes on and may then
        // report further failures that come from the missing line.
        ASSERT_TRUE(f.PostLine(l, -1));
    }

    // Counts the rows of company 91 in one branch. A table name cannot be a bound parameter, so it
    // is put into the text, while the branch is bound.
    int count(const char* table, int branch = 1)
    {
        return db().selectOne(QString("select count(*) from %1 where ID_EMPRESA = 91 and ID_FILIAL = :F").arg(table),
                              {{"F", branch}})
            .at(0)
            .toInt();
    }

    // Gives the year's assessment states as one string, January first. "220000000000" therefore
    // reads as January and February at "2" and March to December at "0".
    QString states(int branch)
    {
        QString out;
        for (int month = 1; month <= 12; ++month) out += fm.GetSituacaoApuracao(91, branch, QDate(2024, month, 1));
        return out;
    }

    // Lists the errors still standing on the header table, in their order. Those the user chose to
    // ignore are left out, and warnings get a suffix so that a test can tell them from errors that
    // block.
    QStringList errors(const ExitForm& f)
    {
        QStringList out;
        for (const auto& e : f.defTable.errors())
            if (!f.defTable.isIgnored(e)) out << e.message + (e.warning ? " (aviso)" : "");
        return out;
    }

    // The order of these members matters: C++ builds them from top to bottom and destroys them in
    // reverse, and data needs control, fm needs both, and audit needs data.
    TsysControl control{test::tempDir()};
    TsysDataModules data{control};
    TsysDataModules_Fiscal fm{data, control};
    DataModuleAuditLog audit{data};
    // Shared by the forms that form() builds within one test.
    EntryRunState run;
    ExitAnswers answers;
};

}  // namespace

TEST_F(ExitFormTest, SavesAnInvoiceWithItsLinesAndResetsTheMonth)
{
    // The twelve months start at "2" so that the reset shows. The exit is dated 20 March, so
    // January and February must keep their "2" while March to December go to "0".
    for (int month = 1; month <= 12; ++month) fm.SetSituacaoApuracao(91, 1, QDate(2024, month, 1), "2");
    auto f = form();
    typed(*f, 7, "NF", "6.102");
    // The customer is in another state than the branch, so the exit's CFOP starts with 6 and the
    // matching entry digit is 2.
    EXPECT_EQ(f->DefineDigitoCFOP(), "6");
    EXPECT_EQ(f->lines().entryDigit(), "2");
    EXPECT_EQ(f->defTable.fieldByName("LA_NOTA_FISCAL_FINAL").value().toInt(), 100);
    EXPECT_EQ(f->defTable.fieldByName("LA_TOT_ICMS").value().toCurrency(), test::money("180"));
    // The accounting value equals the base of 1000: the ICMS of 180 is not added on top of it.
    EXPECT_EQ(f->defTable.fieldByName("LA_VALOR_CONTABIL").value().toCurrency(), test::money("1000"));
    f->SaveRecord();
    EXPECT_EQ(errors(*f), QStringList());
    EXPECT_EQ(answers.grandTotalDialogs, 0);  // "NF" never asks the grand total
    EXPECT_EQ(count("LANCAMENTO_SAIDA"), 1);
    // Read from the database and not from the form, so that the check covers what the save wrote.
    const db::Row line = db().selectOne("select ID_CODIGO_FISCAL, IT_VALOR_IMPOSTO, IT_SUB_COFINS, IT_SUB_PIS, "
                                        "IT_SUB_IPI, IT_VALOR_CONTABIL from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = 91");
    EXPECT_EQ(line.at(0).toString().trimmed(), "6.102");
    EXPECT_EQ(line.at(1).toCurrency(), test::money("180"));
    // The three flags are joined in the order of the query, COFINS, PIS and IPI: one comparison
    // checks N, N and S.
    EXPECT_EQ(line.at(2).toString() + line.at(3).toString() + line.at(4).toString(), "NNS");
    EXPECT_EQ(line.at(5).toCurrency(), test::money("1000"));
    EXPECT_EQ(states(1), "220000000000");
    // This is the number the autoincrement builds on: 100 here gives 101 for the header that
    // follows.
    EXPECT_EQ(f->LastFinalNumber(), 100);

    // The next header with the autoincrement takes the following number.
    f->autoIncrement = true;
    f->acNew();
    EXPECT_EQ(f->defTable.fieldByName("LA_NOTA_FISCAL_INICIAL").value().toInt(), 101);
    EXPECT_EQ(f->defTable.fieldByName("LA_NOTA_FISCAL_FINAL").value().toInt(), 101);
    f->acCancel();

    // "NFC" contains "NF": no grand total either. Its PIS/COFINS row takes
    // the product's exit rates and situations.
    db().execute("INSERT INTO PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_PIS_E, PR_COFINS_E, PR_PIS_S, PR_COFINS_S, "
                 "PR_SITUACAO_TRIB_PIS_S, PR_SITUACAO_TRIB_COFINS_S, PR_ORIGEM_MERCADORIA) "
                 "VALUES (91, 1, 'MERCADORIA', 1, 2, 1.65, 7.6, '01', '02', '0')");
    typed(*f, 8, "NFC", "5.102");
    // The row is opened first, then gets its product and value, and PostDetail closes it. Its CFOP
    // is not typed here, so the 5.102 read back below was filled in by the form.
    f->AppendProduct();
    f->qryItemProduto.fieldByName("ID_PRODUTO").setValue(1);
    f->qryItemProduto.fieldByName("IT_VALOR").setValue(test::money("1000"));
    f->PostDetail(f->qryItemProduto);
    f->SaveRecord();
    EXPECT_EQ(answers.grandTotalDialogs, 0);
    EXPECT_EQ(count("LANCAMENTO_SAIDA"), 2);
    const db::Row product = db().selectOne("select ID_CODIGO_FISCAL, IT_ALIQ_PIS, IT_ALIQ_COFINS, IT_VALOR_PIS, "
                                           "IT_SITUACAO_TRIB_PIS, IT_SITUACAO_TRIB_COFINS from ITEM_SAIDA "
                                           "where ID_EMPRESA = 91");
    ASSERT_FALSE(product.isEmpty());
    EXPECT_EQ(product.at(0).toString().trimmed(), "5.102");
    EXPECT_EQ(product.at(1).toCurrency(), test::money("1.65"));
    EXPECT_EQ(product.at(2).toCurrency(), test::money("7.6"));
    // 1000 x 1.65 / 100 = 16.5. The product's entry rate for PIS is 1, so taking the wrong side's
    // rate would give 10 and fail here.
    EXPECT_EQ(product.at(3).toCurrency(), test::money("16.5"));
    EXPECT_EQ(product.at(4).toString().trimmed() + product.at(5).toString().trimmed(), "0102");

    // The same species, series and initial number again: a warning the
    // user may ignore.
    typed(*f, 8, "NF", "5.102");
    // The first exit was for person 7 and this one is for person 8, yet both are "NF", series 1,
    // number 100: the person plays no part in the duplicate check. The "NFC" exit with the same
    // number raised no warning because its species differs.
    EXPECT_THROW(f->SaveRecord(), SilentAbort);
    ASSERT_EQ(errors(*f).size(), 1);
    EXPECT_TRUE(errors(*f).front().endsWith("(aviso)"));
    EXPECT_EQ(count("LANCAMENTO_SAIDA"), 2);
    // The refused save left the document open with its warning listed. Ignoring the warning
    // repeats the save, so no further SaveRecord is needed here.
    f->acIgnorarError();  // saves
    EXPECT_EQ(count("LANCAMENTO_SAIDA"), 3);
}

TEST_F(ExitFormTest, SaveChecks)
{
    // One header that breaks three rules at once: final number 10 below initial number 20, no line
    // at all, and a date of 2 April while the session stands in March 2024.
    auto f = form();
    f->acNew();
    TSysTable& t = f->defTable;
    t.fieldByName("ID_REPRESENTANTE").setValue(8);
    t.fieldByName("LA_ESPECIE").setValue("NF");
    t.fieldByName("LA_SERIE").setValue("1");
    t.fieldByName("LA_NOTA_FISCAL_INICIAL").setValue(20);
    // Set after the initial number, which would otherwise copy its own 20 over this one.
    t.fieldByName("LA_NOTA_FISCAL_FINAL").setValue(10);
    t.fieldByName("LA_SAIDA").setValue(QDate(2024, 4, 2));
    // The abort is swallowed because the subject here is the list of messages, which is compared
    // right after.
    try {
        f->SaveRecord();
    } catch (const SilentAbort&) {
    }
    // The save gathers its findings instead of stopping at the first, and their order is compared
    // as well. The middle one has no suffix: it is an error and not a warning.
    EXPECT_EQ(errors(*f), (QStringList{"O valor no campo [Número Final] está menor que [Número Inicial] (aviso)",
                                       "Lançamento deve ter no mínimo 1(um) item ",
                                       "Lançamento fora do Exercício corrente  (aviso)"}));
    EXPECT_EQ(count("LANCAMENTO_SAIDA"), 0);
    EXPECT_EQ(states(1), "000000000000");
}

// A coupon species without a printer is refused before anything is written.
TEST_F(ExitFormTest, ACouponNeedsAPrinter)
{
    auto f = form();
    QObject printer;
    QObject* focused = nullptr;
    // The form just hands this pointer on to focusControl, so a bare QObject is enough to prove
    // which control was asked to take the focus.
    f->printerControl = &printer;
    f->focusControl = [&](QObject* o) { focused = o; };
    // No printer is passed, so setting the species inside typed() already raises the first
    // warning.
    typed(*f, 8, "CF", "5.102");
    EXPECT_EQ(answers.warnings, QStringList{"Selecione uma ECF !!!"});  // the species change warns
    EXPECT_EQ(focused, &printer);
    // Emptied so that the same text found below can come from the save alone.
    answers.warnings.clear();
    // This refusal returns normally, unlike a save stopped by listed errors, which throws
    // SilentAbort; an exception here would fail the test.
    f->SaveRecord();
    EXPECT_EQ(answers.warnings, QStringList{"Selecione uma ECF !!!"});
    EXPECT_EQ(answers.grandTotalDialogs, 0);
    EXPECT_EQ(count("LANCAMENTO_SAIDA"), 0);
    // The document stays open, so the user can choose a printer and save again without retyping.
    EXPECT_TRUE(f->defTable.isEditing());
}

TEST_F(ExitFormTest, GrandTotalOfTheDayNotedAndRecorded)
{
    auto f = form();
    // Cancelled: nothing saved, nothing shown.
    typed(*f, 8, "ECF", "5.102", 3);
    // An empty answer stands for the Cancel button. The save then returns without an exception and
    // keeps the document in editing, which lets the second SaveRecord below carry on with the same
    // exit.
    answers.grandTotal.reset();
    f->SaveRecord();
    EXPECT_EQ(answers.grandTotalDialogs, 1);
    EXPECT_EQ(answers.warnings, QStringList());
    EXPECT_EQ(errors(*f), QStringList());
    EXPECT_EQ(count("LANCAMENTO_SAIDA"), 0);
    EXPECT_EQ(count("ECF_SALDO"), 0);

    // The dialog gives the net total, and the note and the balance hold the gross one: 1000 + 10
    // of discounts + 5 of cancellations = 1015.
    GrandTotalValues v;
    v.grandTotal = test::money("1000");
    v.descontos = test::money("10");
    v.cancelamentos = test::money("5");
    v.reducaoZ = 123;
    answers.grandTotal = v;
    f->SaveRecord();
    EXPECT_EQ(answers.grandTotalDialogs, 2);
    EXPECT_EQ(errors(*f), QStringList());
    ASSERT_EQ(count("LANCAMENTO_SAIDA"), 1);
    const QString note =
        db().selectOne("select IT_OBSERVACAO from ITEM_LANCAMENTO_SAIDA where ID_EMPRESA = 91").at(0).toString();
    // The end of the note is compared: the figures close the text, in the Brazilian number format,
    // and a service part is absent because its value is zero.
    EXPECT_TRUE(note.endsWith(" DESC.=10,00,  CANC.=5,00,  GT=1.015,00,  Z=123")) << note.toStdString();
    const db::Row saldo = db().selectOne(
        "select SE_GRANDE_TOTAL, SE_REDUCAO_Z, SE_INTERVENCAO from ECF_SALDO where ID_EMPRESA = 91 and ID_ECF = 3");
    // The balance records the gross 1015 and not the 1000 typed in the dialog, in agreement with
    // the GT written in the note.
    EXPECT_EQ(saldo.at(0).toCurrency(), test::money("1015"));
    EXPECT_EQ(saldo.at(1).toInt(), 123);
    EXPECT_EQ(saldo.at(2).toInt(), 0);
    // The next exit keeps the species and the printer.
    f->acNew();
    EXPECT_EQ(f->defTable.fieldByName("LA_ESPECIE").asString().trimmed(), "ECF");
    EXPECT_EQ(f->defTable.fieldByName("ID_ECF").value().toInt(), 3);
    f->acCancel();

    // Read back from the note, and rebuilt from the dialog's values.
    const EcfNoteValues read = readEcfNote(note);
    EXPECT_EQ(read.grandTotal, test::money("1015"));
    EXPECT_EQ(read.descontos, test::money("10"));
    EXPECT_EQ(read.cancelamentos, test::money("5"));
    EXPECT_EQ(read.iss, test::money("0"));
    EXPECT_EQ(read.reducaoZ, 123);
    // The service value joins the gross total as well: 1000 + 10 + 5 + 100 = 1115.
    v.iss = test::money("100");
    answers.grandTotal = v;
    f->EditEcfNote(0);
    EXPECT_EQ(answers.questions, QStringList());  // "ECF" is a coupon species
    ASSERT_TRUE(answers.readBack.has_value());
    EXPECT_EQ(*answers.readBack, read);
    EXPECT_EQ(f->lines().lines()[0].note, " DESC.=10,00,  CANC.=5,00,  ISS=100,00,  GT=1.115,00,  Z=123");
    EXPECT_EQ(readEcfNote(f->lines().lines()[0].note).iss, test::money("100"));
    // Reading ignores letter case, copes with a single space between the parts, and does not need
    // the discount or cancellation parts.
    EXPECT_EQ(readEcfNote("gt=1.015,00, z=7").reducaoZ, 7);
}

// The grand-total figures written again over a note replace the earlier
// ones, discounts and cancellations included; what the person wrote before
// them stays.
TEST(EcfNote, WrittenAgainItReplacesItsFiguresOnce)
{
    GrandTotalValues v;
    v.grandTotal = test::money("1000");
    v.descontos = test::money("10");
    v.cancelamentos = test::money("5");
    v.iss = test::money("100");
    v.reducaoZ = 123;
    // The expected tail for these values; GT is 1000 + 10 + 5 + 100. It begins with a space, which
    // separates it from whatever text is kept before it.
    const QString figures = " DESC.=10,00,  CANC.=5,00,  ISS=100,00,  GT=1.115,00,  Z=123";
    // A note as it stood before, and the part of it that must survive. The old figures may begin
    // at DESC., at CANC. or at GT, and the space in front of them goes too; otherwise "CUPOM 12"
    // would gain a space with each rewrite.
    struct Case {
        const char* before;
        const char* kept;
    } const cases[] = {{"", ""}, {"CUPOM 12", "CUPOM 12"}, {"CUPOM 12 DESC.=1,00,  GT=9,00,  Z=1", "CUPOM 12"},
                       {"CUPOM 12 CANC.=2,00,  GT=9,00,  Z=1", "CUPOM 12"}, {"GT=9,00,  Z=1", ""}};
    for (const Case& c : cases) {
        const QString once = ecfNote(QString::fromLatin1(c.before), v);
        EXPECT_EQ(once, QString::fromLatin1(c.kept) + figures) << c.before;
        // A second pass must change nothing. The total is worked out again from the values; adding
        // the discounts to the 1.115,00 already in the note would let it grow.
        EXPECT_EQ(ecfNote(once, v), once) << c.before;
    }
}

// The typed accounting value: the difference goes to the first ICMS line
// when the parameter says "S".
TEST_F(ExitFormTest, TypedAccountingValueDifference)
{
    db().execute("UPDATE PARAMETRO_FILIAL SET PAR_GERAR_GRANDE_TOTAL = 'N', PAR_DIFERENCA_CONTABIL = 'S' "
                 "WHERE ID_EMPRESA = 91 AND ID_FILIAL = 1");
    auto f = form();
    typed(*f, 8, "NF", "5.102");
    // The line's base is 1000 and the typed value is 1002, so the remaining 2 must land in the
    // line's other amount. The setter is called with a decimal point in the text.
    f->defTableLA_VALOR_CONTABILSetText("1002.00");
    EXPECT_EQ(f->lines().lines()[0].other, test::money("2"));
    EXPECT_EQ(answers.grandTotalDialogs, 0);
}

TEST_F(ExitFormTest, TransferWritesTheCounterEntryInTheSameSave)
{
    // Branch 2 receives the goods, so its months are the ones marked here to show whether the
    // counter-entry resets them.
    for (int month = 1; month <= 12; ++month) fm.SetSituacaoApuracao(91, 2, QDate(2024, month, 1), "2");
    auto f = form();
    typed(*f, 8, "NF", "5.152");
    // A second line at another rate, so that the counter-entry has two items to write and one of
    // them can be made to fail while the other stays valid.
    TaxLine second = f->NewLine();
    second.taxId = kImpostoIcms;
    second.cfop = "5.152";
    second.base = test::money("500");
    second.rate = test::money("7");
    ASSERT_TRUE(f->PostLine(second, -1));
    ASSERT_EQ(f->lines().lines().size(), 2u);
    EXPECT_TRUE(f->TransferEnabled());

    // Without an exit date the transfer is refused.
    f->defTable.fieldByName("LA_SAIDA").setValue(db::Value());
    f->Transferencia();
    EXPECT_EQ(answers.warnings, QStringList{"Informe a data de saída!"});
    EXPECT_EQ(f->transferDialog(), nullptr);
    f->defTable.fieldByName("LA_SAIDA").setValue(QDate(2024, 3, 20));

    // A failing item insert leaves neither the exit nor the entry.
    answers.onTransfer = [](TsysDlgTransferencia& d) {
        d.model().chooseBranch(2);
        d.model().choosePerson(8);
        d.model().editItem(1);
        d.model().editing().costCentre = 0;  // no cost centre: the entry line is refused
        d.model().postItem();
        return true;
    };
    // The refused entry line ends the whole save. The zero counts and the untouched "2" states of
    // branch 2 below show that the exit, the entry with its items and the month reset stand or
    // fall together.
    EXPECT_THROW(f->Transferencia(), SilentAbort);
    EXPECT_EQ(count("LANCAMENTO_SAIDA"), 0);
    EXPECT_EQ(count("LANCAMENTO_ENTRADA", 2), 0);
    EXPECT_EQ(count("ITEM_LANCAMENTO_ENTRADA", 2), 0);
    EXPECT_EQ(states(2), "222222222222");
    EXPECT_FALSE(errors(*f).isEmpty());

    // Mended, the save goes through with the counter-entry.
    ASSERT_NE(f->transferDialog(), nullptr);
    f->transferDialog()->model().editItem(1);
    f->transferDialog()->model().editing().costCentre = 1;
    f->transferDialog()->model().postItem();
    // Cleared so that the list compared below holds just what the next save finds. A plain
    // SaveRecord is enough, since the pending transfer belongs to the form and is written along
    // with it.
    f->defTable.ClearErrors();
    f->SaveRecord();
    EXPECT_EQ(errors(*f), QStringList());
    ASSERT_EQ(count("LANCAMENTO_SAIDA"), 1);
    // The two documents point at each other: the exit of branch 1 names branch 2 in LA_FILIAL, and
    // the entry of branch 2 names branch 1 in the same column.
    const db::Row exit = db().selectOne("select LA_FILIAL, ID_FORNECEDOR from LANCAMENTO_SAIDA where ID_EMPRESA = 91");
    EXPECT_EQ(exit.at(0).toInt(), 2);
    EXPECT_EQ(exit.at(1).toInt(), 8);
    ASSERT_EQ(count("LANCAMENTO_ENTRADA", 2), 1);
    const db::Row entry = db().selectOne("select LA_FILIAL, LA_EMISSAO, LA_ENTRADA, ID_REPRESENTANTE, LA_NOTA_FISCAL, "
                                         "ID_LANCAMENTO from LANCAMENTO_ENTRADA where ID_EMPRESA = 91 and ID_FILIAL = 2");
    EXPECT_EQ(entry.at(0).toInt(), 1);
    // The exit date serves as both issue and entry date, and the exit's initial number becomes the
    // entry's number.
    EXPECT_EQ(entry.at(1).toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(entry.at(2).toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(entry.at(3).toInt(), 8);
    EXPECT_EQ(entry.at(4).toInt(), 100);
    EXPECT_EQ(count("ITEM_LANCAMENTO_ENTRADA", 2), 2);
    // The exit's 5.152 becomes 1.152 on the entry side: the first digit changes from exit to entry
    // and the rest stays.
    EXPECT_EQ(db().selectOne("select min(ID_CODIGO_FISCAL) from ITEM_LANCAMENTO_ENTRADA where ID_FILIAL = 2")
                  .at(0)
                  .toString()
                  .trimmed(),
              "1.152");
    // The receiving branch's assessment from the exit month on is undone.
    EXPECT_EQ(states(2), "220000000000");
    // A new header frees the transfer.
    f->acNew();
    EXPECT_EQ(f->transferDialog(), nullptr);
}

// As the entry window: the whole window beside the side panel of a
// 1366-pixel screen.
TEST_F(ExitFormTest, WindowFitsBesideTheSidePanelOfAWideScreen)
{
    // The panel takes 260 pixels, which leaves 1106. The size hint comes from the layout, so the
    // window does not have to be shown.
    TDlgSaida w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm);
    EXPECT_LE(w.minimumSizeHint().width(), 1366 - 260);
}

// The window: an exit with an ICMS line typed through its editors and saved.
TEST_F(ExitFormTest, TypedThroughTheWindowAndSaved)
{
    TDlgSaida w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm);
    w.form().pause = [](int) {};
    w.setAsker(&answers);
    w.resize(1200, 760);
    w.show();
    w.activateWindow();
    // The steps below depend on which widget has the focus, and Qt gives a focus widget real focus
    // events just while its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.windowTitle(), "Lançamento de Notas Fiscais de Saída");
    w.action("acNew")->trigger();
    EXPECT_EQ(w.lblCaption->text(), "Manutenção das Saídas");
    // findData gives -1 for a missing entry, so 0 or more means that the species is on offer.
    EXPECT_GE(w.cboEspecie->findData("CF"), 0);

    w.editPessoa->setFocus();
    QTest::keyClicks(w.editPessoa, "7");
    QTest::keyClick(w.editPessoa, Qt::Key_Return);
    EXPECT_EQ(w.lblNomePessoa->text(), "CLIENTE PAULISTA");
    ASSERT_EQ(w.focusWidget(), w.cboEspecie);  // the first empty header field
    w.cboEspecie->setCurrentIndex(w.cboEspecie->findData("NF"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand. The printer box below needs the same.
    emit w.cboEspecie->activated(w.cboEspecie->currentIndex());
    QTest::keyClicks(w.editSerie, "1");
    w.editNotaInicial->setFocus();
    QTest::keyClicks(w.editNotaInicial, "55");
    // Moving the focus on is what commits the number just typed and copies it to the final number.
    w.editSaida->setFocus();
    EXPECT_EQ(w.editNotaFinal->text(), "55");  // the final number follows the initial one
    // The digits are typed without separators; the field turns them into 20 March 2024 once the
    // focus leaves it.
    QTest::keyClicks(w.editSaida, "20032024");
    w.cboTipo->setFocus();
    EXPECT_EQ(w.form().defTable.fieldByName("LA_SAIDA").value().toDate(), QDate(2024, 3, 20));
    EXPECT_TRUE(w.btnTransferencia->isEnabled());
    // An "NF" does not need a printer. It is chosen here so that the end of the test can see it
    // carried over to the next exit.
    w.cboECF->setCurrentIndex(w.cboECF->findText("CAIXA 1"));
    emit w.cboECF->activated(w.cboECF->currentIndex());

    TaxLinesEditor& e = *w.linesEditor;
    e.cboImposto->setCurrentIndex(e.cboImposto->findData(5));
    e.editCfop->setFocus();
    // From the first position the four digits fill the box as 6.102, with the point supplied by
    // the field.
    e.editCfop->setCursorPosition(0);
    QTest::keyClicks(e.editCfop, "6102");
    QTest::keyClicks(e.editBase, "1000");
    // Selected so that the typed rate replaces what the box may already hold instead of being
    // added to it.
    e.editAliq->selectAll();
    QTest::keyClicks(e.editAliq, "12");
    e.btnIncluirItem->click();
    ASSERT_EQ(e.GridItem->rowCount(), 1);
    EXPECT_EQ(e.GridItem->item(0, 1)->text(), "6.102");
    EXPECT_EQ(e.GridItem->item(0, 4)->text(), "120,00");
    EXPECT_EQ(w.editTotIcms->text(), "120,00");
    // The exit's discount prompt starts from base x rate / 100.
    e.GridItem->selectRow(0);
    // Both objects must be in place before the column title is clicked, and the answer queued,
    // because the click asks for the discount at once.
    ScriptedMessages boxes;
    ScopedMessagePresenter scope(boxes);
    boxes.answerInput(QString("10"));
    e.GridItemTitleButtonClick(TaxLinesEditor::ColImposto_Valor);
    // The 10 is taken as a percentage: 120 less 12 gives 108, where an amount would have left 110.
    EXPECT_EQ(e.GridItem->item(0, 4)->text(), "108,00");

    EXPECT_TRUE(w.action("acSave")->isEnabled());
    w.action("acSave")->trigger();
    EXPECT_EQ(w.errorList()->topLevelItemCount(), 0);
    EXPECT_GT(w.form().LastInsertedId(), 0);
    EXPECT_EQ(answers.grandTotalDialogs, 0);
    // A box that appeared is reported with its own text, which says more than a failed count
    // would.
    for (const auto& m : boxes.shown()) ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(answers.warnings, QStringList());
    const db::Row h = db().selectOne("select LA_NOTA_FISCAL_INICIAL, LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SAIDA, "
                                     "LA_TOT_ICMS, LA_VALOR_CONTABIL, ID_REPRESENTANTE from LANCAMENTO_SAIDA "
                                     "where ID_EMPRESA = 91 and ID_FILIAL = 1");
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.value("LA_NOTA_FISCAL_INICIAL").toInt(), 55);
    EXPECT_EQ(h.value("LA_NOTA_FISCAL_FINAL").toInt(), 55);
    EXPECT_EQ(h.value("LA_ESPECIE").toString().trimmed(), "NF");
    EXPECT_EQ(h.value("LA_SAIDA").toDate(), QDate(2024, 3, 20));
    // The discounted tax is what was saved, while the accounting value keeps the full 1000.
    EXPECT_EQ(h.value("LA_TOT_ICMS").toCurrency(), test::money("108"));
    EXPECT_EQ(h.value("LA_VALOR_CONTABIL").toCurrency(), test::money("1000"));
    EXPECT_EQ(h.value("ID_REPRESENTANTE").toInt(), 7);
    EXPECT_EQ(count("ITEM_LANCAMENTO_SAIDA"), 1);
    // The next exit carries the printer as its key.
    EXPECT_EQ(w.form().defTable.state(), DataSetState::Insert);
    EXPECT_EQ(w.form().defTable.fieldByName("ID_ECF").value().toInt(), 3);
    EXPECT_EQ(w.cboECF->currentText(), "CAIXA 1");
}

// The final number copied from the initial one is replaced by what is typed
// over it, whether the cursor came by Enter or by Tab; a click keeps the
// cursor where it went.
TEST_F(ExitFormTest, TypingOverTheCopiedFinalNumberReplacesIt)
{
    TDlgSaida w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm);
    w.setAsker(&answers);
    w.resize(1200, 760);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.action("acNew")->trigger();
    // The second round starts with 105 in the final number from the first, so it also checks that
    // retyping the initial number copies over a final number that had been typed.
    for (Qt::Key move : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(move == Qt::Key_Tab ? "Tab" : "Enter");
        w.editNotaInicial->setFocus();
        w.editNotaInicial->selectAll();
        QTest::keyClicks(w.editNotaInicial, "100");
        QTest::keyClick(w.editNotaInicial, move);
        ASSERT_EQ(w.focusWidget(), w.editNotaFinal);
        EXPECT_EQ(w.editNotaFinal->text(), "100");
        // Nothing is selected here on purpose: the move itself must have selected the copied text,
        // or the box would read 100105.
        QTest::keyClicks(w.editNotaFinal, "105");
        EXPECT_EQ(w.editNotaFinal->text(), "105");
        // The box hands its text to the record when it loses the focus, so the focus moves on
        // before the field is read.
        w.editSaida->setFocus();
        EXPECT_EQ(w.form().defTable.fieldByName("LA_NOTA_FISCAL_FINAL").value().toInt(), 105);
    }
    // A click on the box places the cursor: no selection to type over.
    w.editSaida->setFocus();
    // The point lies 4 pixels inside the right edge, beyond the short text, so the click sets the
    // cursor at its end.
    QTest::mouseClick(w.editNotaFinal, Qt::LeftButton, {}, QPoint(w.editNotaFinal->width() - 4, 5));
    EXPECT_FALSE(w.editNotaFinal->hasSelectedText());
}

// The tax value follows base and rate as they are typed, Tab from the rate
// reaches it, and a tax typed over it is the one kept; the line keeps the
// four decimals of base x rate / 100 where the box shows cents.
TEST_F(ExitFormTest, TheTaxValueFollowsBaseAndRateAndTabReachesIt)
{
    TDlgSaida w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm);
    w.form().pause = [](int) {};
    w.setAsker(&answers);
    w.resize(1200, 760);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.action("acNew")->trigger();
    TaxLinesEditor& e = *w.linesEditor;

    // What is typed, the text the tax box must show, an optional tax typed over it, and the value
    // the line must keep. A null typedTax leaves the calculated one.
    struct Case {
        const char *base, *rate, *shown, *typedTax;
        Currency kept;
    };
    // The second case gives 33.33 x 7 / 100 = 2.3331, shown as 2,33 but kept whole. The third
    // gives 222.2208, shown as 222,22, and the typed 222,00 takes its place.
    const Case cases[] = {
        {"1000", "12", "120,00", nullptr, test::money("120")},
        {"33,33", "7", "2,33", nullptr, test::money("2.3331")},
        {"1.234,56", "18", "222,22", "222,00", test::money("222")},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        e.showNewLine();
        e.cboImposto->setCurrentIndex(e.cboImposto->findData(5));
        e.editCfop->setText("6.102");
        e.editBase->setFocus();
        QTest::keyClicks(e.editBase, c.base);
        QTest::keyClick(e.editBase, Qt::Key_Tab);
        ASSERT_EQ(w.focusWidget(), e.editAliq);
        QTest::keyClicks(e.editAliq, c.rate);
        // Checked while the cursor is still in the rate box: the tax follows the keys and does not
        // wait for the focus to leave.
        EXPECT_EQ(e.editImpostoValor->text(), c.shown);
        QTest::keyClick(e.editAliq, Qt::Key_Tab);
        ASSERT_EQ(w.focusWidget(), e.editImpostoValor);
        // Typed without selecting first, since arriving by Tab selects the text of a line edit.
        if (c.typedTax) QTest::keyClicks(e.editImpostoValor, c.typedTax);
        e.btnIncluirItem->click();
        ASSERT_EQ(w.form().lines().lines().size(), static_cast<std::size_t>(row + 1));
        EXPECT_EQ(w.form().lines().lines()[static_cast<std::size_t>(row)].tax, c.kept);
        ++row;
    }
    // A line shown and kept unchanged keeps its four decimals.
    e.GridItem->selectRow(1);
    EXPECT_EQ(e.editImpostoValor->text(), "2,33");
    // The box holds 2,33 while the line holds 2.3331; taking the shown text back would lose the
    // last two decimals, so an untouched box must leave the line's value alone.
    e.btnAlterarItem->click();
    EXPECT_EQ(w.form().lines().lines()[1].tax, test::money("2.3331"));
}

// The exits pick from every tax: a line of one that the exits' own list
// lacks shows its name in the grid, not its number.
TEST_F(ExitFormTest, ALineOfATaxOutsideTheExitsListShowsItsName)
{
    TDlgSaida w(FormContext{&db(), &control, &audit, test::tempDir()}, true, 31, fm);
    w.form().pause = [](int) {};
    w.setAsker(&answers);
    w.show();
    w.action("acNew")->trigger();
    TaxLinesEditor& e = *w.linesEditor;
    const int pis = e.cboImposto->findText("PIS");
    ASSERT_GE(pis, 0);
    const int id = e.cboImposto->itemData(pis).toInt();
    // Guards the premise: if the exits' own list knew this tax, the name in the grid would prove
    // nothing.
    ASSERT_EQ(w.form().lines().context().tax(id), nullptr);
    e.showNewLine();
    e.cboImposto->setCurrentIndex(pis);
    e.editCfop->setText("6.102");
    QTest::keyClicks(e.editBase, "100");
    QTest::keyClicks(e.editAliq, "1,65");
    e.btnIncluirItem->click();
    ASSERT_EQ(e.GridItem->rowCount(), 1);
    EXPECT_EQ(e.GridItem->item(0, TaxLinesEditor::ColImposto)->text(), "PIS");
}

// ---- The grand-total dialog -------------------------------------------------------

TEST_F(ExitFormTest, GrandTotalDialog)
{
    // The same dialog object goes through the calls below without being moved away, so its widgets
    // can be inspected after each one and its accumulate box carries over to the next.
    auto dialog = std::make_unique<TsysFormGT>();
    int shown = 0;
    int result = QDialog::Accepted;
    // Takes the place of the modal loop: it counts the showing and returns result, captured by
    // reference, so changing that variable later changes how the next dialog is answered.
    dialog->runModal = [&](TsysFormGT&) {
        ++shown;
        return result;
    };
    EXPECT_EQ(dialog->windowTitle(), "Grande Total");

    // From values: the gross total less discounts, cancellations and service.
    EXPECT_EQ(TsysFormGT::ShowGrandTotalWithValues(dialog, 2, 7, false, test::money("100"), test::money("5"),
                                                   test::money("10"), test::money("1000")),
              QDialog::Accepted);
    EXPECT_EQ(shown, 1);
    // 1000 - 100 - 5 - 10 = 885.
    EXPECT_EQ(dialog->editGT->text(), "885,00");
    EXPECT_EQ(dialog->values().grandTotal, test::money("885"));
    EXPECT_EQ(dialog->values().reducaoZ, 7);
    EXPECT_EQ(dialog->values().intervencoes, 2);
    EXPECT_TRUE(dialog->editGT->isEnabled());

    // From the printer's balance: a stored Z of 41 proposes 42.
    fm.GravarEcfSaldo(91, 1, 3, test::money("5000"), 41, 1);
    result = QDialog::Rejected;
    EXPECT_EQ(TsysFormGT::ShowGrandTotalForEcf(dialog, fm, 91, 1, 3, "CAIXA 1", false, test::money("250")),
              QDialog::Rejected);
    EXPECT_EQ(dialog->editReducaoZ->text(), "42");
    EXPECT_EQ(dialog->editAcumulado->text(), "5.000,00");
    // The stored 5000 plus the day's 250. The dialog is filled before it is answered, so the
    // figures can be read even though it was rejected.
    EXPECT_EQ(dialog->editGT->text(), "5.250,00");
    EXPECT_EQ(dialog->editIntervencoes->text(), "1");
    // The printer's number is padded to four digits.
    EXPECT_EQ(dialog->labCodECF->text(), "0003");
    EXPECT_EQ(dialog->labECF->text(), "CAIXA 1");

    // Fixed: zeros, disabled, only the counts offered.
    EXPECT_EQ(TsysFormGT::ShowGrandTotalForEcf(dialog, fm, 91, 1, 3, "CAIXA 1", true, test::money("250")),
              QDialog::Rejected);
    // Neither the stored 5000 nor the 250 passed in shows up in this mode, while the reduction
    // count is still proposed from the balance.
    for (QLineEdit* e : {dialog->editGT, dialog->editAcumulado, dialog->editCancelamentos, dialog->editDescontos}) {
        EXPECT_EQ(e->text(), "0,00");
        EXPECT_FALSE(e->isEnabled());
    }
    EXPECT_FALSE(dialog->ckbAuto->isEnabled());
    EXPECT_EQ(dialog->editReducaoZ->text(), "42");

    // Accumulating: later calls return OK unseen, in fixed mode too.
    dialog->ckbAuto->setChecked(true);
    const int before = shown;
    // The scripted result is still Rejected, so an Accepted here can come from the shortcut alone,
    // and the unchanged counter below confirms it.
    EXPECT_EQ(TsysFormGT::ShowGrandTotalForEcf(dialog, fm, 91, 1, 3, "CAIXA 1", true, test::money("1")),
              QDialog::Accepted);
    EXPECT_EQ(TsysFormGT::ShowGrandTotalWithValues(dialog, 0, 1, false, {}, {}, {}, test::money("1")),
              QDialog::Accepted);
    EXPECT_EQ(shown, before);
}
