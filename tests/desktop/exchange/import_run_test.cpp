// The import of an exchange file over the shared fiscal seed (company 2):
// the file check, the branch mapping, the participant lines of the
// hand-made tests/data/exchange/import/participantes.exp and the run's
// commit decision.
#include "exchange/import_run.h"
#include "exchange/document_lines.h"

#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"

#include "import_seed.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace fiscal::exchange {
namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. ImportaArquivo
// gives no result for that, so a test that needs the file stops at its first assertion.
QByteArray dataFile(const QString& relative)
{
    QFile f(test::testDataPath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The result is empty for a file that is refused; otherwise it holds the header's period and
// sender and the source branches the user can map.
TEST(ImportaArquivo, HeaderAndSourceBranches)
{
    const auto file = ImportaArquivo(dataFile(QStringLiteral("exchange/import/fiscal.exp")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->header.first, QDate(2024, 3, 1));
    EXPECT_EQ(file->header.last, QDate(2024, 3, 31));
    EXPECT_EQ(file->header.sender, QStringLiteral("BROVIK GESTÃO"));
    ASSERT_EQ(file->origens.size(), 2u);
    EXPECT_EQ(file->origens[0].caption, QStringLiteral("00002-LOJA CENTRO"));
    EXPECT_EQ(file->origens[0].sourceBranch, 2);
    // The number from the file goes into sourceBranch. `branch` is the destination and stays 0
    // until the entry is mapped.
    EXPECT_EQ(file->origens[0].branch, 0);
    EXPECT_EQ(file->origens[1].caption, QStringLiteral("00003-FILIAL NORTE"));
    EXPECT_EQ(file->empresa, QStringLiteral("EMPRESA MODELO LTDA"));

    // The export file for the accounting system is not an import file.
    EXPECT_FALSE(ImportaArquivo(dataFile(QStringLiteral("exchange/export/marco.exp"))));
    EXPECT_FALSE(ImportaArquivo(QByteArray()));
}

TEST(ImportaArquivo, BranchesListedOnceUntilAnotherCompanyOrAnEmptyLine)
{
    // The header is 12 blanks, the name of the system in 60 columns, and the first and last day as
    // ddMMyyyy with nothing between them: 01032026 and 31032026.
    const QString head = QString(12, u' ') + QStringLiteral("FISCAL").leftJustified(60) + "0103202631032026";
    // A branch line is "00", the company and the branch in five digits each, then both names in 60
    // columns. The padding matters, as the fields are found by position.
    const auto branch = [](const char* company, const char* id, const char* name) {
        return QStringLiteral("00") + company + id + QStringLiteral("EMPRESA").leftJustified(60) +
               QString::fromLatin1(name).leftJustified(60);
    };
    // Traced through the list: 00002 is taken, its repeat under another name is skipped, 00004 is
    // taken, and the line of company 00009 ends the listing. So 00006 is not listed, although it
    // belongs to company 00001 again.
    const QStringList lines{head, branch("00001", "00002", "LOJA"), branch("00001", "00002", "LOJA DE NOVO"),
                            branch("00001", "00004", "DEPOSITO"), branch("00009", "00005", "OUTRA EMPRESA"),
                            branch("00001", "00006", "DEPOIS")};
    const auto file = ImportaArquivo(lines.join(QStringLiteral("\r\n")).toLatin1());
    ASSERT_TRUE(file);
    QStringList captions;
    for (const TRecordEmp& r : file->origens) captions << r.caption;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("00002-LOJA"), QStringLiteral("00004-DEPOSITO")}));
}

TEST(MapeamentoFiliais, FilialDestinoOfTheFirstMapping)
{
    MapeamentoFiliais m;
    // The fifth value is the branch number in the file, 2 and 3 here. The destinations below carry
    // theirs, 1 and 5, in the fourth.
    m.setOrigens({{false, 1, 0, 0, 2, {}, QStringLiteral("00002-LOJA"), {}},
                  {false, 1, 0, 0, 3, {}, QStringLiteral("00003-NORTE"), {}}});
    m.setDestinos({{false, 2, 0, 1, 0, {}, QStringLiteral("00001-MATRIZ"), {}},
                   {false, 2, 0, 5, 0, {}, QStringLiteral("00005-LOJA"), {}}});
    EXPECT_FALSE(m.ExisteMapeamento());
    EXPECT_EQ(m.FilialDestino(2), 0);
    // The arguments are positions in the two lists, not branch numbers. Mapping takes the entry
    // out of the sources, so after this call branch 2 is still at position 0. Two sources may
    // share one destination.
    ASSERT_TRUE(m.Mapeia(1, 1));  // 3 onto 5
    ASSERT_TRUE(m.Mapeia(0, 1));  // 2 onto 5 as well
    EXPECT_TRUE(m.ExisteMapeamento());
    EXPECT_EQ(m.FilialDestino(2), 5);
    EXPECT_EQ(m.FilialDestino(3), 5);
    // Branch 4 is not in the file at all and gives the same 0 as a branch not yet mapped.
    EXPECT_EQ(m.FilialDestino(4), 0);
    EXPECT_TRUE(m.origens().empty());
    EXPECT_FALSE(m.Mapeia(0, 0));  // nothing left to map
    // A destination position outside the list is refused with false.
    EXPECT_FALSE(m.Mapeia(0, 7));
    // Destination 1 holds its mappings in the order they were made, 3 before 2, so its entry 0 is
    // branch 3. Undoing it leaves branch 2 mapped.
    ASSERT_TRUE(m.Desfaz(1, 0));  // 3 back among the sources
    EXPECT_EQ(m.FilialDestino(3), 0);
    EXPECT_EQ(m.FilialDestino(2), 5);
    ASSERT_EQ(m.origens().size(), 1u);
    // Back among the sources, the entry has lost its destination again.
    EXPECT_EQ(m.origens()[0].branch, 0);
    EXPECT_FALSE(m.Desfaz(0, 0));
}

// Without errors and warnings the data is kept and nothing is asked. With errors the first
// question comes; "yes" keeps the data and skips the second question even if there are warnings.
// "No" ends it, unless there are warnings: then the second question decides. Warnings alone lead
// straight to the second.
TEST(DecideGravacao, ByErrorsWarningsAndAnswers)
{
    const QString q1 = QStringLiteral("Ocorreu erros na importação! Deseja gravar os registros válidos?");
    const QString q2 = QStringLiteral("O sistema exibiu mensagens de advertência! Deseja gravar todos os dados?");
    const struct {
        int errors, warnings;
        bool yes1, yes2;
        bool kept;
        QStringList asked;
    } cases[] = {
        {0, 0, false, false, true, {}},
        {2, 0, true, false, true, {q1}},
        {2, 0, false, false, false, {q1}},
        {2, 1, false, true, true, {q1, q2}},
        {2, 1, false, false, false, {q1, q2}},
        {2, 1, true, false, true, {q1}},
        {0, 3, false, true, true, {q2}},
        {0, 3, false, false, false, {q2}},
    };
    for (const auto& c : cases) {
        QStringList asked;
        // Notes the questions in the order they come, so a row also fails if one is asked too
        // many, and answers each with its own column.
        const bool kept = DecideGravacao(c.errors, c.warnings, [&](const QString& q) {
            asked << q;
            return q == q1 ? c.yes1 : c.yes2;
        });
        EXPECT_EQ(kept, c.kept) << c.errors << " " << c.warnings << " " << c.yes1 << c.yes2;
        EXPECT_EQ(asked, c.asked) << c.errors << " " << c.warnings;
    }
}

// The seeded company 2 with the file's branch 00002 already mapped onto its branch 1. A test needs
// just a file and a run, and finds the listed lines in `errors` afterwards.
class ImportRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = test::seed::kCompany;
        control.branch = test::seed::kBranch;
        control.year = 2026;
        control.month = 3;
        control.user = 2;
        data.TarvelServer().connection().open(test::seededFiscalDatabase(QStringLiteral("importacao.fdb")));
        fm.RefreshCache(0);
        fm.LoadCurrentRegime();
        mapping.setOrigens({{false, 1, 0, 0, 2, {}, QStringLiteral("00002-LOJA CENTRO"), {}}});
        // Gives user 2 access to branch 1. The row goes in before the destinations are read for
        // that user, and one destination is expected.
        db().execute(QStringLiteral("insert into ACESSOEMPRESA (ID_EMPRESA, ID_FILIAL, ID_USUARIO, AC_BROWSE) "
                                    "values (2, 1, 2, 'S')"));
        mapping.PreencheFiliaisDestino(db(), 2, 2);
        // A failed assertion here keeps the test body from running, so no test goes on without its
        // destination and mapping.
        ASSERT_EQ(mapping.destinos().size(), 1u);
        EXPECT_EQ(mapping.destinos()[0].filial.caption, QStringLiteral("00001-EXEMPLO MATRIZ"));
        EXPECT_EQ(mapping.destinos()[0].filial.branch, 1);
        ASSERT_TRUE(mapping.Mapeia(0, 0));
    }

    db::Connection& db() { return data.database(); }
    // Reads the first column of the first row, so the query must return a row, as count(*) and
    // max() without grouping do even over an empty table.
    int count(const QString& sql, const db::Params& params = {}) { return db().selectOne(sql, params).at(0).toInt(); }
    QStringList errorTexts() const
    {
        QStringList out;
        for (const LinhaErro& l : errors.linhas()) out << l.texto;
        return out;
    }

    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    MapeamentoFiliais mapping;
    // Filled by the run through the reference it is given. Entries add up, so a test that runs
    // twice and checks the second run needs a second list.
    ErrorList errors;
};

TEST_F(ImportRunTest, ParticipantLinesWithTheirErrorsAndMunicipalities)
{
    // Both values are taken before the run, because the new municipality is expected to get the
    // highest number plus one.
    const int municipalities = count(QStringLiteral("select count(*) from MUNICIPIO"));
    const int maxMunicipality = count(QStringLiteral("select max(ID_MUNICIPIO) from MUNICIPIO"));
    // After the company and the user come the default regime and the default participant. Both are
    // required, as CompanyPropertiesAreRequired shows.
    ExecutaImportacao r(fm, {2, 2, QStringLiteral("1"), QStringLiteral("1")}, mapping, errors);
    QStringList asked;
    r.confirma = [&](const QString& q) {
        asked << q;
        return true;
    };
    int shown = 0;
    // Counts how often the list is shown: once for the whole run, although three lines are listed.
    r.mostraErros = [&] { ++shown; };
    ASSERT_TRUE(r.Executa(dataFile(QStringLiteral("exchange/import/participantes.exp"))));

    EXPECT_EQ(errorTexts(),
              (QStringList{
                  QStringLiteral("Linha 00003::Tipo Cliente/Fornecedor inválido! CNPJ/CPF:11222333000181[Tipo:5]"),
                  QStringLiteral("Linha 00006::UF ou Código do municipio inválido [0] UF [BA] CNPJ [12345678000195]!"),
                  QStringLiteral("Linha 00007::CPF/CNPJ inválido [] DOCUMENTO COM LETRAS!"),
              }));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Ocorreu erros na importação! Deseja gravar os registros válidos?")});
    EXPECT_FALSE(db().inTransaction());

    // The kind "5" participant was not kept, nor anything after the empty line.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPRESENTANTE where RE_CGC = '11222333000181'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPRESENTANTE where RE_RAZAO_SOCIAL = 'DEPOIS DA LINHA VAZIA'")),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPRESENTANTE where RE_CGC = '12345678000195'")), 0);

    // One municipality without a name, created by line 4 with its code and
    // found by its name on line 5.
    EXPECT_EQ(count(QStringLiteral("select count(*) from MUNICIPIO")), municipalities + 1);
    const db::Row m = db().selectOne(QStringLiteral("select ID_MUNICIPIO, MU_CODIGO_IBGE, ID_UF from MUNICIPIO where "
                                                    "MU_DESCRICAO = '<<MUNICIPIO SEM DESCRICAO>>'"));
    ASSERT_FALSE(m.isEmpty());
    EXPECT_EQ(m.at(0).toInt(), maxMunicipality + 1);
    EXPECT_EQ(m.at(1).toInt(), 9999999);
    EXPECT_EQ(m.at(2).toString(), QStringLiteral("BA"));

    // The name stored exactly as written; the code as RE_CNPJ_ID.
    const db::Row obrien = db().selectOne(QStringLiteral("select RE_RAZAO_SOCIAL, ID_MUNICIPIO, RE_CNPJ_ID, "
                                                         "RE_INSCRICAO_ESTADUAL, RE_CPF, ID_REGIME, RE_COMPLEMENTO, "
                                                         "RE_TELEFONE from REPRESENTANTE where ID_EMPRESA = 2 and "
                                                         "RE_CGC = '04252011000110'"));
    ASSERT_FALSE(obrien.isEmpty());
    EXPECT_EQ(obrien.at(0).toString(), QStringLiteral("O'Brien\"; drop table x"));
    EXPECT_EQ(obrien.at(1).toInt(), maxMunicipality + 1);
    EXPECT_EQ(obrien.at(2).toInt(), 77);
    EXPECT_EQ(obrien.at(3).toString(), QStringLiteral("12345678"));
    // Null and an empty text are different values to the database, and either one counts as "no
    // CPF" here.
    EXPECT_TRUE(obrien.at(4).isNull() || obrien.at(4).toString().isEmpty());
    // Not from the line: this is the default regime handed to the run.
    EXPECT_EQ(obrien.at(5).toInt(), 1);
    EXPECT_EQ(obrien.at(6).toString(), QStringLiteral("10"));
    EXPECT_EQ(obrien.at(7).toString(), QStringLiteral("7133334444"));
    const db::Row ana = db().selectOne(QStringLiteral("select ID_MUNICIPIO, RE_CONTRIBUINTE from REPRESENTANTE where "
                                                      "ID_EMPRESA = 2 and RE_CPF = '11144477735'"));
    ASSERT_FALSE(ana.isEmpty());
    EXPECT_EQ(ana.at(0).toInt(), maxMunicipality + 1);
    EXPECT_EQ(ana.at(1).toString(), QStringLiteral("S"));

    // The known supplier is updated, keeping its CNPJ and registration, and
    // its complement, postal code and telephone where the line has zeros.
    const db::Row supplier = db().selectOne(QStringLiteral("select RE_RAZAO_SOCIAL, RE_CGC, RE_INSCRICAO_ESTADUAL, "
                                                           "ID_MUNICIPIO from REPRESENTANTE where ID_EMPRESA = 2 and "
                                                           "ID_REPRESENTANTE = 2"));
    EXPECT_EQ(supplier.at(0).toString(), QStringLiteral("FORNECEDOR RENOMEADO SA"));
    EXPECT_EQ(supplier.at(1).toString(), QStringLiteral("33000167000101"));
    EXPECT_TRUE(supplier.at(2).isNull() || supplier.at(2).toString().isEmpty());
    // Unlike the fields left alone because the line has zeros for them, the name and the
    // municipality are taken from the file.
    EXPECT_EQ(supplier.at(3).toInt(), 2919207);
    // Still one row with this CNPJ, so the line updated the supplier and did not add a second one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPRESENTANTE where ID_EMPRESA = 2 and RE_CGC = "
                                   "'33000167000101'")),
              1);
}

// Statements must take their values as parameters. If a name became part of the SQL text, each of
// the five lines would need a statement of its own and the count of prepares would rise.
TEST_F(ImportRunTest, ALaterRunOfOtherValuesPreparesNoStatementAgain)
{
    ExecutaImportacao first(fm, {2, 2, QStringLiteral("1"), QStringLiteral("1")}, mapping, errors);
    first.confirma = [](const QString&) { return true; };
    const QByteArray file = dataFile(QStringLiteral("exchange/import/participantes.exp"));
    ASSERT_TRUE(first.Executa(file));

    // The known participant of line 4 five times under other names: every
    // line takes the statements the first run prepared, with other values.
    const QList<QByteArray> lines = file.split('\n');
    // Header and branch line are taken over unchanged, since without them the rest would not be
    // accepted as an import file.
    QByteArray renamed = lines[0] + '\n' + lines[1] + '\n';
    // The first 12 characters stay, the name field of 55 is replaced, and the rest goes on at
    // offset 67, which is 12 + 55. Padding the name keeps the later fields in their columns.
    for (int i = 1; i <= 5; ++i)
        renamed += lines[3].left(12) + QByteArray("NOME ").append(QByteArray::number(i)).leftJustified(55, ' ') +
                   lines[3].mid(67) + '\n';
    ErrorList secondErrors;
    ExecutaImportacao second(fm, {2, 2, QStringLiteral("1"), QStringLiteral("1")}, mapping, secondErrors);
    second.confirma = [](const QString&) { return true; };
    // A copy of the counters from after the first run, so the differences below belong to the
    // second run alone.
    const db::ConnectionCounters before = db().counters();
    ASSERT_TRUE(second.Executa(renamed));
    EXPECT_TRUE(secondErrors.isEmpty());
    EXPECT_EQ(db().counters().prepares, before.prepares);
    // At least two statements for each of the five lines. This shows that work was really done,
    // since a run that did nothing would also prepare nothing.
    EXPECT_GE(db().counters().executes - before.executes, 10);
    // The five lines carry the same CNPJ, so they update one participant in turn and the last name
    // stays.
    EXPECT_EQ(db().selectOne(QStringLiteral("select RE_RAZAO_SOCIAL from REPRESENTANTE where ID_EMPRESA = 2 and "
                                            "RE_CGC = '04252011000110'"))
                  .at(0)
                  .toString(),
              QStringLiteral("NOME 5"));
}

TEST_F(ImportRunTest, NoToTheQuestionKeepsNothing)
{
    const int people = count(QStringLiteral("select count(*) from REPRESENTANTE"));
    const int municipalities = count(QStringLiteral("select count(*) from MUNICIPIO"));
    ExecutaImportacao r(fm, {2, 2, QStringLiteral("1"), QStringLiteral("1")}, mapping, errors);
    r.confirma = [](const QString&) { return false; };
    EXPECT_FALSE(r.Executa(dataFile(QStringLiteral("exchange/import/participantes.exp"))));
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPRESENTANTE")), people);
    EXPECT_EQ(count(QStringLiteral("select count(*) from MUNICIPIO")), municipalities);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ImportRunTest, CancellingMidRunRollsBackWhatWasWritten)
{
    const int people = count(QStringLiteral("select count(*) from REPRESENTANTE"));
    ExecutaImportacao r(fm, {2, 2, QStringLiteral("1"), QStringLiteral("1")}, mapping, errors);
    // Lines 4 and 5 were written when the user cancels after line 6.
    r.onLine = [&](int line) { return line < 6; };
    try {
        r.Executa(dataFile(QStringLiteral("exchange/import/participantes.exp")));
        FAIL() << "the run went on";
    } catch (const ErroImportacao& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Erro: linha 00006:: Operação cancelada pelo usuário !!!"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPRESENTANTE")), people);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(ImportRunTest, CompanyPropertiesAreRequired)
{
    // First the regime is missing, then the participant: one of them is enough to refuse the run,
    // with the same text for both.
    for (const auto& [regime, person] : {std::pair{QString(), QStringLiteral("1")}, std::pair{QStringLiteral("1"), QString()}}) {
        ExecutaImportacao r(fm, {2, 2, regime, person}, mapping, errors);
        try {
            r.Executa(dataFile(QStringLiteral("exchange/import/participantes.exp")));
            FAIL() << "the run went on";
        } catch (const ErroImportacao& e) {
            // The run stops here before any participant is written, so neither a callback for the
            // question nor one for the list has to be set.
            EXPECT_EQ(e.message(), QStringLiteral("Erro: linha 00002:: Você precisa informar no cadastro de empresa o "
                                                  "Cliente Padrão e o Regime Tributário Padrão !!!"));
        }
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(ImportRunTest, LinesOfAnUnmappedBranchOnlyWriteNothing)
{
    // Has neither sources nor destinations, so FilialDestino gives 0 for branch 9 of the file.
    MapeamentoFiliais none;
    const int people = count(QStringLiteral("select count(*) from REPRESENTANTE"));
    const QString head = QString(12, u' ') + QStringLiteral("FISCAL").leftJustified(60) + "0103202631032026";
    const QString branch = QStringLiteral("00") + "00001" + "00009" + QStringLiteral("EMPRESA").leftJustified(60) +
                           QStringLiteral("LOJA").leftJustified(60);
    const QString document = QStringLiteral("02") + "00001" + "00009" + QString(200, u'0');
    ExecutaImportacao r(fm, {2, 2, QStringLiteral("1"), QStringLiteral("1")}, none, errors);
    int seen = 0;
    // The handler gets the other lines as well, hence the test for "02". Offset 7 skips the two
    // characters of the kind and the five of the company, so the next five are the branch: 00009.
    r.addHandler([&](ExecutaImportacao& run, const QString& line) {
        if (!line.startsWith(u"02")) return;
        ++seen;
        EXPECT_EQ(run.FilialDestino(line.mid(7, 5).toInt()), 0);
    });
    // True although nothing was written: without errors or warnings the run ends as kept and asks
    // nothing, so no `confirma` is needed.
    EXPECT_TRUE(r.Executa((QStringList{head, branch, document}.join(QStringLiteral("\r\n"))).toLatin1()));
    // Shows that the handler was really called; without a call its inner check would have passed
    // unnoticed.
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from REPRESENTANTE")), people);
}

// ---- document and service lines ----------------------------------------

class DocumentLinesTest : public ImportRunTest {
protected:
    // Runs the file with the document and service lines, answering "yes".
    bool run(const QByteArray& bytes)
    {
        // The file is read twice: here for the header, because the document lines need the period
        // to judge their dates, and again inside Executa.
        const auto file = ImportaArquivo(bytes);
        EXPECT_TRUE(file);
        // Has to live until Executa returns, since the handler added below comes from this object.
        LinhasLancamento lines(fm, file->header.first, file->header.last);
        ExecutaImportacao r(fm, {2, 2, QStringLiteral("1"), QStringLiteral("1")}, mapping, *lista);
        r.addHandler(lines.handler());
        r.confirma = [](const QString&) { return true; };
        return r.Executa(bytes);
    }
    QStringList texts() const
    {
        QStringList out;
        for (const LinhaErro& l : lista->linhas()) out << l.texto;
        return out;
    }
    // Held by pointer so that a test can put an empty list in its place before the next run;
    // otherwise the lines of the earlier run would still be in texts().
    std::unique_ptr<ErrorList> lista = std::make_unique<ErrorList>();
    QByteArray file() { return dataFile(QStringLiteral("exchange/import/lancamentos.exp")); }
    // Adds up the rows of six tables in one query. RDB$DATABASE is the Firebird table with exactly
    // one row, so the sum comes back once. Equal values before and after a run mean that no
    // document or goods item was added.
    int postings()
    {
        return count(QStringLiteral("select (select count(*) from LANCAMENTO_SAIDA) + (select count(*) from "
                                    "LANCAMENTO_ENTRADA) + (select count(*) from LANCAMENTO_SERVICO) + (select "
                                    "count(*) from LANCAMENTO_SERVICO_ENT) + (select count(*) from "
                                    "ITEM_LANCAMENTO_SAIDA) + (select count(*) from ITEM_LANCAMENTO_ENTRADA) from "
                                    "RDB$DATABASE"));
    }
};

TEST_F(DocumentLinesTest, LinesBecomePostingsAndResetTheirMonths)
{
    // Assessed months before the run: February stays, March on are reset.
    for (int m = 2; m <= 12; ++m) fm.SetSituacaoApuracao(2, 1, QDate(2026, m, 1), QStringLiteral("2"));
    ASSERT_TRUE(run(file()));
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("Linha 00008::Tipo da movimentação inválido. [E]! Nota [0000000202], CNPJ "
                                          "[11444777000161]"),
                           QStringLiteral("Linha 00009::[5.405] Código Fiscal sem uma configuração contábil!!! "
                                          "Número Nota: 0000000123")}));

    // One exit of two rates, to the default customer; the refused third
    // line left its totals alone.
    const QString exit = QStringLiteral(
        "select ID_LANCAMENTO, LA_TOT_ICMS, LA_IMPORTACAO, ID_REPRESENTANTE, LA_SAIDA, LA_SERIE, LA_ESPECIE, "
        "LA_TIPO, LA_TOT_OUTRO from LANCAMENTO_SAIDA where ID_EMPRESA = 2 and ID_FILIAL = 1 and "
        "LA_NOTA_FISCAL_INICIAL = 123 and LA_NOTA_FISCAL_FINAL = 123");
    // Two lines of the file carry note 123. They share one posting and become its two items, so
    // there is one header row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_NOTA_FISCAL_INICIAL = 123")), 1);
    const db::Row s = db().selectOne(exit);
    ASSERT_FALSE(s.isEmpty());
    // The total of the two items checked below: 170.00 at 17% plus 24.00 at 12%.
    EXPECT_EQ(s.at(1).toCurrency(), Currency::fromUnits(194));
    EXPECT_EQ(s.at(2).toString(), QStringLiteral("S"));
    EXPECT_EQ(s.at(3).toInt(), test::seed::kDefaultParticipant);
    EXPECT_EQ(s.at(4).toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(s.at(5).toString().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(s.at(6).toString().trimmed(), QStringLiteral("NF"));
    EXPECT_EQ(s.at(7).toString(), QStringLiteral("1"));
    // Sorted by rate from the highest, so items[0] is the one of 17% and items[1] the one of 12%.
    const auto items = db().selectAll(QStringLiteral("select ID_CODIGO_FISCAL, IT_SUB_IPI, IT_SUB_PIS, IT_SUB_COFINS, "
                                                     "IT_ALIQUOTA, IT_VALOR_BASE, IT_VALOR_IMPOSTO, IT_OBSERVACAO, "
                                                     "ID_CONFIGURACAO_CONTABIL from ITEM_LANCAMENTO_SAIDA where "
                                                     "ID_LANCAMENTO = :L order by IT_ALIQUOTA desc"),
                                      {{"L", s.at(0)}});
    ASSERT_EQ(items.size(), 2u);
    for (const db::Row& i : items) {
        EXPECT_EQ(i.at(0).toString(), QStringLiteral("5.102"));
        EXPECT_EQ(i.at(1).toString(), QStringLiteral("S"));
        EXPECT_EQ(i.at(2).toString(), QStringLiteral("N"));
        EXPECT_EQ(i.at(3).toString(), QStringLiteral("N"));
        EXPECT_EQ(i.at(8).toInt(), 1);
    }
    EXPECT_EQ(items[0].at(4).toCurrency(), Currency::fromUnits(17));
    EXPECT_EQ(items[0].at(5).toCurrency(), Currency::fromUnits(1000));
    // 17% of the base of 1000.00 on the line before.
    EXPECT_EQ(items[0].at(6).toCurrency(), Currency::fromUnits(170));
    EXPECT_EQ(items[0].at(7).toString(), QStringLiteral("VENDA A 17"));
    EXPECT_EQ(items[1].at(4).toCurrency(), Currency::fromUnits(12));
    EXPECT_EQ(items[1].at(6).toCurrency(), Currency::fromUnits(24));

    // The substitution entry with cost centre 00000 on cost centre 1.
    const db::Row e = db().selectOne(QStringLiteral(
        "select l.ID_REPRESENTANTE, l.LA_TOT_SUBST, l.LA_TOT_OUTRO, l.LA_ENTRADA, l.LA_EMISSAO, i.ID_CUSTO, "
        "i.ID_IMPOSTO from LANCAMENTO_ENTRADA l join ITEM_LANCAMENTO_ENTRADA i on i.ID_EMPRESA = l.ID_EMPRESA and "
        "i.ID_FILIAL = l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO where l.LA_NOTA_FISCAL = 456"));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e.at(0).toInt(), test::seed::kSupplier);
    EXPECT_EQ(e.at(1).toCurrency(), Currency::fromUnits(34));
    EXPECT_EQ(e.at(2).toCurrency(), Currency::fromUnits(10));
    // The file gives both dates, and the entry keeps them apart: issued on the 7th, received on
    // the 8th.
    EXPECT_EQ(e.at(3).toDate(), QDate(2026, 3, 8));
    EXPECT_EQ(e.at(4).toDate(), QDate(2026, 3, 7));
    EXPECT_EQ(e.at(5).toInt(), 1);
    // Looked up by its kind, because the item stores the number of the tax and not the two-digit
    // kind.
    EXPECT_EQ(e.at(6).toInt(), fm.GetIdImpostoPorTipo(QStringLiteral("00")));

    // R a service provided, T a service taken, E none.
    const db::Row provided = db().selectOne(QStringLiteral(
        "select ID_REPRESENTANTE, LA_TOT_ISS, LA_SAIDA, ID_CONFIGURACAO_SERVICO, LA_TIPO from LANCAMENTO_SERVICO "
        "where LA_NOTA_FISCAL_INICIAL = 200"));
    ASSERT_FALSE(provided.isEmpty());
    EXPECT_EQ(provided.at(0).toInt(), test::seed::kServiceTaker);
    EXPECT_EQ(provided.at(1).toCurrency(), Currency::fromUnits(25));
    EXPECT_EQ(provided.at(2).toDate(), QDate(2026, 3, 10));
    EXPECT_EQ(provided.at(3).toInt(), test::seed::kServiceConfiguration);
    EXPECT_EQ(provided.at(4).toString(), QStringLiteral("1"));
    // The item's tax equals the total on the header, 25.00. The item table is joined by posting
    // and branch, as a posting number alone need not be unique across branches.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ITEM_LANCAMENTO_SERVICO i join LANCAMENTO_SERVICO l on "
                                   "l.ID_LANCAMENTO = i.ID_LANCAMENTO and l.ID_FILIAL = i.ID_FILIAL where "
                                   "l.LA_NOTA_FISCAL_INICIAL = 200 and i.IT_VALOR_IMPOSTO = 25")),
              1);
    const db::Row taken = db().selectOne(QStringLiteral(
        "select ID_REPRESENTANTE, LA_TOT_ISS, LA_SAIDA from LANCAMENTO_SERVICO_ENT where LA_NOTA_FISCAL_INICIAL = 201"));
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_EQ(taken.at(0).toInt(), test::seed::kSupplier);
    EXPECT_EQ(taken.at(1).toCurrency(), Currency::fromUnits(2));
    EXPECT_EQ(taken.at(2).toDate(), QDate(2026, 3, 12));
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SERVICO where LA_NOTA_FISCAL_INICIAL = 202")) +
                  count(QStringLiteral("select count(*) from LANCAMENTO_SERVICO_ENT where LA_NOTA_FISCAL_INICIAL = 202")),
              0);

    EXPECT_EQ(fm.GetSituacaoApuracao(2, 1, QDate(2026, 2, 1)), QStringLiteral("2"));
    // The documents date from March, yet the months after it are reset as well, up to December;
    // February, before the first document, keeps its "2".
    for (int m = 3; m <= 12; ++m) EXPECT_EQ(fm.GetSituacaoApuracao(2, 1, QDate(2026, m, 1)), QStringLiteral("0")) << m;
}

TEST_F(DocumentLinesTest, TheSameFileAgainIsListedAsDuplicateAndAddsNothing)
{
    ASSERT_TRUE(run(file()));
    const int before = postings();
    // Remembered besides the row count because a second import could leave the rows alone and
    // still add its amounts to the total.
    const Currency icms = db().selectOne(QStringLiteral("select LA_TOT_ICMS from LANCAMENTO_SAIDA where "
                                                        "LA_NOTA_FISCAL_INICIAL = 123")).at(0).toCurrency();
    lista = std::make_unique<ErrorList>();
    ASSERT_TRUE(run(file()));
    EXPECT_EQ(postings(), before);
    EXPECT_EQ(db().selectOne(QStringLiteral("select LA_TOT_ICMS from LANCAMENTO_SAIDA where LA_NOTA_FISCAL_INICIAL = "
                                            "123")).at(0).toCurrency(),
              icms);
    // The fields named in the text are what makes a line a duplicate.
    const QString dup = QStringLiteral("Lancamento Duplicado [Nota; Serie; Código Fiscal; Imposto; Alíquota]!!!");
    // Listed once per document, whatever its number of lines.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Linha 00003::") + dup, QStringLiteral("Linha 00005::") + dup,
                                         QStringLiteral("Linha 00006::") + dup, QStringLiteral("Linha 00007::") + dup,
                                         QStringLiteral("Linha 00008::Tipo da movimentação inválido. [E]! Nota "
                                                        "[0000000202], CNPJ [11444777000161]"),
                                         QStringLiteral("Linha 00009::[5.405] Código Fiscal sem uma configuração "
                                                        "contábil!!! Número Nota: 0000000123")}));
}

TEST_F(DocumentLinesTest, ABadLineIsListedAndWritesNothing)
{
    const QList<QByteArray> lines = file().split('\n');
    const QByteArray head = lines[0] + '\n' + lines[1] + '\n';
    // Trimming takes off the line end. The cases add "\r\n" again after their change.
    const QByteArray good = lines[2].trimmed();
    // Positions are 1-based, as the file's layout gives them.
    const auto with = [&](int pos, const QByteArray& text) {
        // Overwrites as many characters as the new text has, so the line keeps its length and the
        // other fields stay in their columns. with(27, "31022026") changes just the date of issue.
        QByteArray l = good;
        l.replace(pos - 1, text.size(), text);
        return l;
    };
    // Each row damages one field. 31022026 has the right form but February has no 31st; 01042026
    // is a real day but lies outside the file's March. T and R are movements of service lines and
    // are refused here. A blank, a sign or a letter inside an amount makes it invalid, since
    // amounts are plain digits.
    const struct {
        QByteArray line;
        QString text;
    } cases[] = {
        {with(43, "   "), QStringLiteral("Não foi informado uma série! Nota [0000000123], CNPJ [00000000000000]")},
        {with(27, "31022026"), QStringLiteral("Data da emissão inválida! Nota [0000000123], CNPJ [00000000000000]")},
        {with(35, "00000000"), QStringLiteral("Data da saída inválida! Nota [0000000123], CNPJ [00000000000000]")},
        {with(46, "00A123"), QStringLiteral("Número da nota inválido! [00A123]! CNPJ [00000000000000]")},
        // More than a posting's number holds.
        {with(200, "9999999999"), QStringLiteral("Número da nota inválido! [9999999999]! CNPJ [00000000000000]")},
        {with(13, "11222333000181"),
         QStringLiteral("Cliente/Fornecedor não encontrado! Nota [0000000123], CNPJ [11222333000181]")},
        {with(56, "X"), QStringLiteral("Situação da nota inválida. [X]! Nota [0000000123], CNPJ [00000000000000]")},
        {with(57, "T"), QStringLiteral("Tipo da movimentação inválido. [T]! Nota [0000000123], CNPJ [00000000000000]")},
        {with(57, "R"), QStringLiteral("Tipo da movimentação inválido. [R]! Nota [0000000123], CNPJ [00000000000000]")},
        {with(58, "0000000010000X"), QStringLiteral("Valor da base inválido !")},
        {with(72, "00000000017 00"), QStringLiteral("Valor do imposto inválido !")},
        {with(86, "17A0"), QStringLiteral("Valor da alíquota inválido !")},
        {with(90, "-0000000000001"), QStringLiteral("Valor de isentas inválido !")},
        {with(104, "ABC00000000000"), QStringLiteral("Valor de outras inválido !")},
        {with(27, "01042026"), QStringLiteral("Data de emissão fora do período de seleção. Nota [000123] !")},
        {with(118, "00009"), QStringLiteral("Centro de Custo não cadastrado: \"0009\" !!!")},
        {with(52, "5999"), QStringLiteral("Código Fiscal não cadastrado: \"5.999\" !!!")},
    };
    for (const auto& c : cases) {
        lista = std::make_unique<ErrorList>();
        const int before = postings();
        // True even though the line was refused: the question about the errors is answered with
        // "yes" and the run ends normally, with nothing to keep.
        ASSERT_TRUE(run(head + c.line + "\r\n")) << c.line.constData();
        // Exactly one text is expected, so a damaged field must not set off further messages about
        // the others.
        EXPECT_EQ(texts(), QStringList{QStringLiteral("Linha 00003::") + c.text}) << c.line.constData();
        EXPECT_EQ(postings(), before) << c.line.constData();
    }
}

TEST_F(DocumentLinesTest, AServiceWithoutConfigurationIsRefused)
{
    // Deleted after SetUp loaded the caches of fm, so a refusal shows that the run does not work
    // from a configuration remembered from then.
    db().execute(QStringLiteral("delete from CONFIGURACAO_SERVICO"));
    const QList<QByteArray> lines = file().split('\n');
    // The line is the sixth of its file but the third of the one built here, and the error counts
    // in the latter.
    ASSERT_TRUE(run(lines[0] + '\n' + lines[1] + '\n' + lines[5]));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Linha 00003::Sem configuração para serviço! Inclua uma "
                                                       "configuração no sistema.")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SERVICO")), 0);
}

TEST_F(DocumentLinesTest, TheFaultCorpusIsListedByLineAndNothingIsPosted)
{
    // One line can give several messages, expected in this order. In the line with two digits too
    // many, the length is 209 + 2 = 211 and the note number is read two columns early, as "F
    // 00000001". Three NULs give 212 and shift it by three, to "NF 0000000".
    const struct {
        const char* file;
        QStringList texts;
    } cases[] = {
        {"faults/exchange/documento-curto.exp",
         {QStringLiteral("Linha 00003::Número da nota inválido! []! CNPJ [00000000000000]"),
          QStringLiteral("Linha 00003::Centro de custo inválido !")}},
        {"faults/exchange/documento-base-letra.exp", {QStringLiteral("Linha 00003::Valor da base inválido !")}},
        {"faults/exchange/documento-cfop-letra.exp",
         {QStringLiteral("Linha 00003::Código Fiscal não cadastrado: \"51A2\" !!!")}},
        // A base of 16 digits in a field of 14, and three NULs: the fields
        // after them would be read out of their positions.
        {"faults/exchange/documento-base-16-algarismos.exp",
         {QStringLiteral("Linha 00003::A linha tem 211 caracteres, mais que os 209 do registro 02 !"),
          QStringLiteral("Linha 00003::Número da nota inválido! [F 00000001]! CNPJ [00000000000000]")}},
        {"faults/exchange/documento-nul.exp",
         {QStringLiteral("Linha 00003::A linha tem caracteres nulos: os campos sairiam de suas posições !"),
          QStringLiteral("Linha 00003::A linha tem 212 caracteres, mais que os 209 do registro 02 !"),
          QStringLiteral("Linha 00003::Data da emissão inválida! Nota [NF 0000000], CNPJ [00000000000000]"),
          QStringLiteral("Linha 00003::Data da saída inválida! Nota [NF 0000000], CNPJ [00000000000000]"),
          QStringLiteral("Linha 00003::Número da nota inválido! [NF 0000000]! CNPJ [00000000000000]"),
          QStringLiteral("Linha 00003::Situação da nota inválida. [1]! Nota [NF 0000000], CNPJ [00000000000000]"),
          QStringLiteral("Linha 00003::Tipo da movimentação inválido. [0]! Nota [NF 0000000], CNPJ [00000000000000]"),
          QStringLiteral("Linha 00003::Valor do imposto inválido !"), QStringLiteral("Linha 00003::Valor da base inválido !")}},
    };
    for (const auto& c : cases) {
        lista = std::make_unique<ErrorList>();
        const int before = postings();
        ASSERT_TRUE(run(dataFile(QString::fromLatin1(c.file)))) << c.file;
        // Prints what was really listed, as the expected texts alone would not show which message
        // was missing or extra.
        EXPECT_EQ(texts(), c.texts) << c.file << ": " << texts().join(u'|').toStdString();
        EXPECT_EQ(postings(), before) << c.file;
    }
}

// A file whose lines end in a CR alone is read line by line, as the same
// file with CR LF is.
TEST_F(DocumentLinesTest, AFileOfCrOnlyLinesPostsAsItsCrLfTwin)
{
    ASSERT_TRUE(run(dataFile(QStringLiteral("faults/exchange/so-cr.exp"))));
    const int cr = postings();
    // Without this, two runs that both posted nothing would count as equal.
    EXPECT_GT(cr, 0);
    const QStringList textosCr = texts();
    lista = std::make_unique<ErrorList>();
    // The second run needs empty tables, or it would find its documents posted before and list
    // them as duplicates. The items are deleted before the postings they belong to.
    db().execute(QStringLiteral("delete from ITEM_LANCAMENTO_SAIDA"));
    db().execute(QStringLiteral("delete from ITEM_LANCAMENTO_ENTRADA"));
    db().execute(QStringLiteral("delete from LANCAMENTO_SAIDA"));
    db().execute(QStringLiteral("delete from LANCAMENTO_ENTRADA"));
    db().execute(QStringLiteral("delete from LANCAMENTO_SERVICO"));
    db().execute(QStringLiteral("delete from LANCAMENTO_SERVICO_ENT"));
    ASSERT_TRUE(run(file()));
    EXPECT_EQ(postings(), cr);
    // The same lines are refused with the same numbers, so line ends of one character are also
    // counted as the pair is.
    EXPECT_EQ(texts(), textosCr) << texts().join(u'|').toStdString();
}

TEST_F(DocumentLinesTest, AnExitResetsTheMonthOfItsIssueAndOfItsExitDate)
{
    for (int m = 3; m <= 12; ++m) fm.SetSituacaoApuracao(2, 1, QDate(2026, m, 1), QStringLiteral("2"));
    const QList<QByteArray> lines = file().split('\n');
    QByteArray exit = lines[2].trimmed();
    // Offset 34 is position 35, the exit date. It lies outside the file's period, which is no
    // error here: the period is checked against the date of issue.
    exit.replace(34, 8, "02042026");  // leaves in April, issued in March
    ASSERT_TRUE(run(lines[0] + '\n' + lines[1] + '\n' + exit + "\r\n"));
    EXPECT_TRUE(lista->isEmpty());
    // The posting is stored under the date of issue, 5 March, and not under the April date in the
    // line.
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_SAIDA = '2026-03-05'")), 1);
    // March is the month that matters here: had only the exit date counted, the reset would have
    // begun in April and March would still read "2".
    for (int m = 3; m <= 12; ++m) EXPECT_EQ(fm.GetSituacaoApuracao(2, 1, QDate(2026, m, 1)), QStringLiteral("0")) << m;
}

TEST_F(DocumentLinesTest, ExitsAreJudgedByTheExitTaxes)
{
    // The rate difference ("05") is an entry tax of the regime, not an exit one.
    const QList<QByteArray> lines = file().split('\n');
    QByteArray exit = lines[2].trimmed();
    // Changes the kind of the record from "02" to "05" and leaves the other fields as they were,
    // so the tax is the one reason to refuse it.
    exit.replace(0, 2, "05");
    // Keeps the first 117 characters of the entry and writes the rest anew: cost centre 00001,
    // blanks, and the number 0000000457 in the last ten columns. That gives a note of its own,
    // apart from 456.
    QByteArray entry = lines[4].trimmed().left(117) + QByteArray("00001") + QByteArray(13, ' ') +
                       QByteArray(50, ' ') + QByteArray(10, ' ') + "0NF 0000000457";
    entry.replace(0, 2, "05");
    ASSERT_TRUE(run(lines[0] + '\n' + lines[1] + '\n' + exit + "\r\n" + entry + "\r\n"));
    // The record kind "05" and the kind of tax "01" are two separate numberings; the item must
    // carry the number of the tax.
    const int tax = fm.GetIdImpostoPorTipo(QStringLiteral("01"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Linha 00003::Código do Imposto não existe para o regime tributário "
                                                  "do estabelecimento !")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ITEM_LANCAMENTO_ENTRADA i join LANCAMENTO_ENTRADA l on "
                                   "l.ID_LANCAMENTO = i.ID_LANCAMENTO and l.ID_FILIAL = i.ID_FILIAL where "
                                   "l.LA_NOTA_FISCAL = 457 and i.ID_IMPOSTO = :T"),
                    {{"T", tax}}),
              1);
}

TEST_F(DocumentLinesTest, ATransportLineCarriesItsCargo)
{
    const QList<QByteArray> lines = file().split('\n');
    // An entry of a transport document from the supplier, for its own
    // cargo: positions 197-255.
    QByteArray l = lines[4].trimmed().left(117) + QByteArray("00001") + QByteArray(13, ' ') +
                   QByteArray("FRETE").leftJustified(50, ' ') + QByteArray(10, ' ') + "0" + "33000167000101" +
                   QByteArray(10, ' ') + "7  " + "0000009876" + "01032026" + "00000000150000";
    // "10" marks the transport document. Offset 51 is position 52, where the fiscal code of four
    // digits goes.
    l.replace(0, 2, "10");
    l.replace(51, 4, "1102");
    // The line is put together from pieces of fixed width, so a piece of the wrong length would
    // move the fields after it; the total catches that before the run.
    ASSERT_EQ(l.size(), 255);
    ASSERT_TRUE(run(lines[0] + '\n' + lines[1] + '\n' + l + "\r\n"));
    EXPECT_TRUE(lista->isEmpty()) << texts().join(u'|').toStdString();
    const db::Row e = db().selectOne(QStringLiteral(
        "select LA_ESPECIE, ID_REMETENTE_DESTINATARIO, LA_SERIE_CARGA, LA_NOTA_CARGA, LA_DATA_EMISSAO_CARGA, "
        "LA_VALOR_CARGA, LA_TOT_ICMS, LA_NOTA_FISCAL from LANCAMENTO_ENTRADA"));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e.at(0).toString().trimmed(), QStringLiteral("CTR"));
    EXPECT_EQ(e.at(1).toInt(), test::seed::kSupplier);
    EXPECT_EQ(e.at(2).toString().trimmed(), QStringLiteral("7"));
    EXPECT_EQ(e.at(3).toInt(), 9876);
    EXPECT_EQ(e.at(4).toDate(), QDate(2026, 3, 1));
    // Amounts have two decimals without a separator: 00000000150000 is 1500.00.
    EXPECT_EQ(e.at(5).toCurrency(), Currency::fromUnits(1500));
    EXPECT_EQ(e.at(6).toCurrency(), Currency::fromUnits(34));
    // The document number shares positions 200-209 with the cargo's CNPJ.
    EXPECT_EQ(e.at(7).toInt(), 16700010);
}

// ---- fiscal-printer lines -------------------------------------------------

class EcfLinesTest : public DocumentLinesTest {
protected:
    QByteArray ecf() { return dataFile(QStringLiteral("exchange/import/ecf.exp")); }
    // The fixture's lines without their ends (their trailing blanks are fields).
    QList<QByteArray> ecfLines()
    {
        // Splits by hand and takes off the CR alone, since trimming would shorten the lines and
        // their length is checked.
        QList<QByteArray> out;
        for (QByteArray l : ecf().split('\n')) {
            if (l.endsWith('\r')) l.chop(1);
            out << l;
        }
        return out;
    }
    // The header and branch lines followed by the given lines.
    QByteArray fileOf(const QList<QByteArray>& lines)
    {
        const QList<QByteArray> all = ecfLines();
        QByteArray out = all[0] + "\r\n" + all[1] + "\r\n";
        for (const QByteArray& l : lines) out += l + "\r\n";
        return out;
    }
    // The reduction of the fixture (its line 5) on another day, serial or
    // description; positions 1-based.
    QByteArray reducao(const char* date = "15032026", const char* serial = "BE0910SN00012345",
                       const char* descricao = "CAIXA 01")
    {
        // The offsets handed to replace count from 0: 26, 34 and 105 are the columns 27, 35 and
        // 106 for date, serial and description. The last two are padded to 20 and 60, so a short
        // value also wipes out the rest of the old one.
        QByteArray l = ecfLines()[4];
        l.replace(26, 8, date);
        l.replace(34, 20, QByteArray(serial).leftJustified(20, ' '));
        l.replace(105, 60, QByteArray(descricao).leftJustified(60, ' '));
        return l;
    }
    QByteArray totalizador(const char* code, const char* base, const char* amount, const char* date = "15032026",
                           const char* serial = "BE0910SN00012345")
    {
        // The widths are 2, 5, 5, 14, 8, 20, 4, 14 and 14, which makes 86 characters. The date
        // therefore starts at column 27, the serial at 35, the code at 55, the base at 59 and the
        // amount at 73.
        return QByteArray("09") + "00001" + "00002" + QByteArray(14, ' ') + date +
               QByteArray(serial).leftJustified(20, ' ') + QByteArray(code).leftJustified(4, ' ') + base + amount;
    }
    struct Item {
        QString cfop;
        Currency aliquota, base, imposto, isentas, outras;
        QString observacao;
    };
    // Sorted by fiscal code and then by rate from the highest; the expected lists in the tests are
    // written in the same order and compared by position.
    std::vector<Item> items(int posting)
    {
        std::vector<Item> out;
        for (const db::Row& r : db().selectAll(
                 QStringLiteral("select ID_CODIGO_FISCAL, IT_ALIQUOTA, IT_VALOR_BASE, IT_VALOR_IMPOSTO, "
                                "IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_OBSERVACAO from ITEM_LANCAMENTO_SAIDA where "
                                "ID_LANCAMENTO = :L order by ID_CODIGO_FISCAL, IT_ALIQUOTA desc"),
                 {{"L", posting}}))
            out.push_back({r.at(0).toString(), r.at(1).toCurrency(), r.at(2).toCurrency(), r.at(3).toCurrency(),
                           r.at(4).toCurrency(), r.at(5).toCurrency(), r.at(6).toString()});
        return out;
    }
    // The reduction of the fixture begins with coupon 101. Without such a posting the result is 0.
    int reducaoId()
    {
        const db::Row r = db().selectOne(QStringLiteral("select ID_LANCAMENTO from LANCAMENTO_SAIDA where "
                                                        "LA_ESPECIE = 'ECF' and LA_NOTA_FISCAL_INICIAL = 101"));
        return r.isEmpty() ? 0 : r.at(0).toInt();
    }
    QString semReducao(int line, const char* serial, const char* date)
    {
        // The line number is padded with zeros to five digits, as in the error list: 4 becomes
        // 00004.
        return QStringLiteral("Linha %1::Totalizador sem a sua Redução Z importada. ECF [%2] Data [%3] !")
            .arg(line, 5, 10, QChar('0'))
            .arg(QString::fromLatin1(serial), QString::fromLatin1(date));
    }
};

TEST_F(EcfLinesTest, AReductionAndItsTotalisersBecomeTheDaysExit)
{
    for (int m = 3; m <= 12; ++m) fm.SetSituacaoApuracao(2, 1, QDate(2026, m, 1), QStringLiteral("2"));
    // The run succeeds with three lines refused, since the question is answered with "yes" and the
    // rest is kept.
    ASSERT_TRUE(run(ecf()));
    // The short reduction is listed and not kept, nor is its totaliser;
    // the totaliser after the document line belongs to no reduction.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Linha 00003::Tamanho de linha inválido !"),
                                    semReducao(4, "BE0910SN00099999", "14/03/2026"),
                                    semReducao(11, "BE0910SN00012345", "15/03/2026")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_ESPECIE = 'ECF'")), 1);
    // The short reduction names another serial. It must leave no printer behind either, so there
    // is one row for the reduction that was kept.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ECF")), 1);
    // The document line between them is posted as ever.
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_NOTA_FISCAL_INICIAL = 123")), 1);

    // Joined to the printer by its key and picked by the serial, so a row comes back only if the
    // posting really points to that printer.
    const db::Row s = db().selectOne(QStringLiteral(
        "select l.ID_LANCAMENTO, l.LA_SERIE, l.LA_TIPO, l.LA_NOTA_FISCAL_FINAL, l.LA_SAIDA, l.ID_REPRESENTANTE, "
        "l.LA_IMPORTACAO, l.LA_TOT_ICMS, l.LA_TOT_OUTRO, l.LA_VALOR_CONTABIL, e.ECF_DESCRICAO, e.ECF_NUMERO, "
        "l.ID_FILIAL from LANCAMENTO_SAIDA l join ECF e on e.ID_EMPRESA = l.ID_EMPRESA and e.ID_FILIAL = l.ID_FILIAL "
        "and e.ID_ECF = l.ID_ECF where l.LA_ESPECIE = 'ECF' and e.ECF_SERIE_FABRICACAO = 'BE0910SN00012345' and "
        "l.LA_NOTA_FISCAL_INICIAL = 101"));
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s.at(1).toString().trimmed(), QStringLiteral("IF"));
    EXPECT_EQ(s.at(2).toString(), QStringLiteral("1"));
    EXPECT_EQ(s.at(3).toInt(), 250);
    EXPECT_EQ(s.at(4).toDate(), QDate(2026, 3, 15));
    EXPECT_EQ(s.at(5).toInt(), test::seed::kDefaultParticipant);
    EXPECT_EQ(s.at(6).toString(), QStringLiteral("S"));
    // 17% of the base of 100.00; the other 50.00 go into a total of their own.
    EXPECT_EQ(s.at(7).toCurrency(), Currency::fromUnits(17));
    EXPECT_EQ(s.at(8).toCurrency(), Currency::fromUnits(50));
    // ICMS counts its base, exempt and other amounts: 100 + 50 + 30.
    EXPECT_EQ(s.at(9).toCurrency(), Currency::fromUnits(180));
    EXPECT_EQ(s.at(10).toString(), QStringLiteral("CAIXA 01"));
    EXPECT_EQ(s.at(11).toString(), QStringLiteral("001"));
    EXPECT_EQ(s.at(12).toInt(), 1);

    const std::vector<Item> it = items(s.at(0).toInt());
    // Four totalisers give two items. The exempt 30.00 go onto the existing 5.102 line, and the
    // cancellations appear just in its note, with the grand total and the Z counter.
    ASSERT_EQ(it.size(), 2u);
    EXPECT_EQ(it[0].cfop, QStringLiteral("5.102"));
    EXPECT_EQ(it[0].aliquota, Currency::fromUnits(17));
    EXPECT_EQ(it[0].base, Currency::fromUnits(100));
    EXPECT_EQ(it[0].imposto, Currency::fromUnits(17));
    EXPECT_EQ(it[0].isentas, Currency::fromUnits(30));
    EXPECT_EQ(it[0].observacao, QStringLiteral("CANC.=10,00,GT=123.456,78,Z=42"));
    EXPECT_EQ(it[1].cfop, QStringLiteral("5.403"));
    EXPECT_EQ(it[1].outras, Currency::fromUnits(50));
    EXPECT_EQ(it[1].imposto, Currency());

    // The grand total and the Z counter as the branch's balance of kind "00".
    const db::Row b = db().selectOne(QStringLiteral("select SD_ALIQUOTA, SD_VALOR from SALDO_FILIAL where ID_EMPRESA = 2 "
                                                    "and ID_FILIAL = 1 and SD_TIPO = '00' and SD_EXERCICIO = "
                                                    "'2026-03-01'"));
    ASSERT_FALSE(b.isEmpty());
    // The balance row uses its rate column for the Z counter, 42, and its value column for the
    // grand total, 123456.78. It is dated on the first day of the month.
    EXPECT_EQ(b.at(0).toCurrency(), Currency::fromUnits(42));
    EXPECT_EQ(b.at(1).toCurrency(), Currency::parse(QStringLiteral("123456.78")).value());
    for (int m = 3; m <= 12; ++m) EXPECT_EQ(fm.GetSituacaoApuracao(2, 1, QDate(2026, m, 1)), QStringLiteral("0")) << m;
}

TEST_F(EcfLinesTest, TotalisersRewriteTheirOwnLines)
{
    // Amounts are in cents. DEV: 100.00 less 20.00 returned is 80.00, and 17% of that is 13.60.
    // For 1200 the second totaliser replaces the first, so 200.00 and 24.00 stay, not the sums. In
    // the last case 30.00 exempt plus 5.00 and 1.00 not taxed, less the discount of 4.00, make
    // 32.00.
    const struct {
        const char* what;
        QList<QByteArray> totalisers;
        std::vector<Item> expected;  // by code, then rate from the highest
        // Without a value here the day's total is not compared.
        std::optional<Currency> valorContabil;
    } cases[] = {
        // The returns lower the base and the tax follows the lowered base.
        {"DEV",
         {totalizador("1700", "00000000010000", "00000000001700"), totalizador("DEV", "00000000000000", "00000000002000")},
         {{"5.102", Currency::fromUnits(17), Currency::fromUnits(80), Currency::parse("13.60").value(), {}, {}, {}}},
         Currency::fromUnits(80)},
        // A lower rate found again is rewritten by its own rate, not the highest.
        {"1200 again",
         {totalizador("1700", "00000000010000", "00000000001700"), totalizador("1200", "00000000010000", "00000000001200"),
          totalizador("1200", "00000000020000", "00000000002400")},
         {{"5.102", Currency::fromUnits(17), Currency::fromUnits(100), Currency::fromUnits(17), {}, {}, {}},
          {"5.102", Currency::fromUnits(12), Currency::fromUnits(200), Currency::fromUnits(24), {}, {}, {}}},
         std::nullopt},
        // Exempt before any rate: a line of its own; not taxed adds to the
        // other amount of an existing line; a discount lowers the day's value
        // and stays lowered through the totalisers after it.
        {"I first, N, DESC",
         {totalizador("I", "00000000000000", "00000000003000"), totalizador("N", "00000000000000", "00000000000500"),
          totalizador("DESC", "00000000000000", "00000000000400"), totalizador("ISS", "00000000000000", "00000000000000"),
          totalizador("N", "00000000000000", "00000000000100")},
         {{"5.102", {}, {}, {}, Currency::fromUnits(30), Currency::fromUnits(6),
           QStringLiteral("DESC.=4,00,GT=123.456,78,Z=42ISS.=0,00,GT=123.456,78,Z=42")}},
         Currency::fromUnits(32)},
    };
    for (const auto& c : cases) {
        // The cases use the same reduction, and without this the second one would be refused as a
        // duplicate. The printer may stay, as it is found again by its serial.
        db().execute(QStringLiteral("delete from ITEM_LANCAMENTO_SAIDA"));
        db().execute(QStringLiteral("delete from LANCAMENTO_SAIDA"));
        lista = std::make_unique<ErrorList>();
        ASSERT_TRUE(run(fileOf(QList<QByteArray>{reducao()} + c.totalisers))) << c.what;
        EXPECT_TRUE(lista->isEmpty()) << c.what << ": " << texts().join(u'|').toStdString();
        const int id = reducaoId();
        const std::vector<Item> it = items(id);
        // Stops here if the number of items differs, as the loop below reads the expected list at
        // the same index.
        ASSERT_EQ(it.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < it.size(); ++i) {
            EXPECT_EQ(it[i].cfop, c.expected[i].cfop) << c.what << " " << i;
            EXPECT_EQ(it[i].aliquota, c.expected[i].aliquota) << c.what << " " << i;
            EXPECT_EQ(it[i].base, c.expected[i].base) << c.what << " " << i;
            EXPECT_EQ(it[i].imposto, c.expected[i].imposto) << c.what << " " << i;
            EXPECT_EQ(it[i].isentas, c.expected[i].isentas) << c.what << " " << i;
            EXPECT_EQ(it[i].outras, c.expected[i].outras) << c.what << " " << i;
            // The notes are joined without a separator, which is why ISS follows directly after
            // Z=42 in the last case.
            EXPECT_EQ(it[i].observacao, c.expected[i].observacao) << c.what << " " << i;
        }
        if (c.valorContabil)
            EXPECT_EQ(db().selectOne(QStringLiteral("select LA_VALOR_CONTABIL from LANCAMENTO_SAIDA where "
                                                    "ID_LANCAMENTO = :L"),
                                     {{"L", id}})
                          .at(0)
                          .toCurrency(),
                      *c.valorContabil)
                << c.what;
    }
}

TEST_F(EcfLinesTest, PrintersAreFoundBySerialAndGetUniqueDescriptions)
{
    // Takes the description "CAIXA 02_2" before the run. The serial is another one, so no
    // reduction is matched to this printer; it just blocks the name.
    db().execute(QStringLiteral("insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, "
                                "ECF_SERIE_FABRICACAO, ID_USUARIO, DT_UPDATE) values (2, 1, 7, 'CAIXA 02_2', '9', "
                                "'OUTRA', 2, current_timestamp)"));
    // 60 characters fill the description field completely, so there is no room left for a suffix.
    const QByteArray longa(60, 'X');
    // "CAIXA 01" for a second serial gets _1. Serial 12345 comes again under another description
    // and keeps its printer and its name. The second "CAIXA 02" tries _2, which is taken, and gets
    // _3. The second long name gets _4 and is cut to 58 characters so that both fit into 60.
    ASSERT_TRUE(run(fileOf({reducao("15032026"), reducao("16032026", "BE0910SN00077777"),
                            reducao("17032026", "BE0910SN00012345", "OUTRA DESCRICAO"),
                            reducao("18032026", "BE0910SN00088888", "CAIXA 02"),
                            reducao("19032026", "BE0910SN00088889", "CAIXA 02"),
                            reducao("20032026", "BE0910SN00055555", ""),
                            reducao("21032026", "BE0910SN00066666", longa.constData()),
                            reducao("22032026", "BE0910SN00066667", longa.constData())})));
    EXPECT_TRUE(lista->isEmpty()) << texts().join(u'|').toStdString();
    QStringList got;
    // Leaves out the row inserted above and lists the printers by their number, which follows the
    // order of the reductions in the file.
    for (const db::Row& r : db().selectAll(QStringLiteral("select ECF_SERIE_FABRICACAO, ECF_DESCRICAO from ECF where "
                                                          "ID_ECF <> 7 order by ID_ECF")))
        got << r.at(0).toString() + u'=' + r.at(1).toString();
    // The counter runs through the run; "CAIXA 02_2" was taken before it.
    EXPECT_EQ(got, (QStringList{QStringLiteral("BE0910SN00012345=CAIXA 01"),
                                QStringLiteral("BE0910SN00077777=CAIXA 01_1"),
                                QStringLiteral("BE0910SN00088888=CAIXA 02"),
                                QStringLiteral("BE0910SN00088889=CAIXA 02_3"),
                                QStringLiteral("BE0910SN00055555=<Erro sistema exportador, descrição em branco!>"),
                                QStringLiteral("BE0910SN00066666=") + QString(60, u'X'),
                                QStringLiteral("BE0910SN00066667=") + QString(58, u'X') + QStringLiteral("_4")}));
    // Eight days but seven printers, because the first and the third reduction share one serial.
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_ESPECIE = 'ECF'")), 8);
}

TEST_F(EcfLinesTest, AReductionPostedBeforeIsListedWithItsTotalisers)
{
    ASSERT_TRUE(run(ecf()));
    const int before = postings();
    lista = std::make_unique<ErrorList>();
    ASSERT_TRUE(run(fileOf(ecfLines().mid(4, 5))));
    // A reduction refused as a duplicate does not count as imported, so its totalisers have
    // nothing to belong to and are listed one by one, and the amounts are not added a second time.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Linha 00003::Lancamento Duplicado [ECF; Data; Cupom Inicial; "
                                                   "Cupom Final]!!!"),
                                    semReducao(4, "BE0910SN00012345", "15/03/2026"),
                                    semReducao(5, "BE0910SN00012345", "15/03/2026"),
                                    semReducao(6, "BE0910SN00012345", "15/03/2026"),
                                    semReducao(7, "BE0910SN00012345", "15/03/2026")}));
    EXPECT_EQ(postings(), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ECF")), 1);
}

TEST_F(EcfLinesTest, ABadLineIsListedAndNotKept)
{
    const QByteArray good = reducao();
    const auto with = [&](const QByteArray& line, int pos, const QByteArray& text) {
        QByteArray l = line;
        l.replace(pos - 1, text.size(), text);
        return l;
    };
    // A complete and valid totaliser of 86 characters. Cut to 85 it loses the last digit of its
    // amount, which explains the two messages in that case.
    const QByteArray rate = totalizador("1700", "00000000010000", "00000000001700");
    // The length must match exactly: one blank more is refused like one character less. A
    // totaliser is matched by date and serial together, so a change in either gives the text about
    // the missing reduction.
    const struct {
        QList<QByteArray> lines;
        QStringList texts;
    } cases[] = {
        {{good + ' '}, {QStringLiteral("Linha 00003::Tamanho de linha inválido !")}},
        {{with(good, 58, "000000")}, {QStringLiteral("Linha 00003::Número do cupom inicial inválido. [000000] !")}},
        {{with(good, 64, "00000A")}, {QStringLiteral("Linha 00003::Número do cupom final inválido. [00000A] !")}},
        {{with(good, 35, QByteArray(20, ' '))},
         {QStringLiteral("Linha 00003::Número de série do fabricante não informado !")}},
        {{with(good, 55, "000")}, {QStringLiteral("Linha 00003::Número do equipamento fiscal não informado !")}},
        {{with(good, 27, "01042026")},
         {QStringLiteral("Linha 00003::Data de Entrada/Saída fora do período de seleção. Nota [12345 ] !")}},
        {{with(good, 27, "32032026")}, {QStringLiteral("Linha 00003::Data da redução inválida !")}},
        {{with(good, 76, QByteArray(16, '0'))},
         {QStringLiteral("Linha 00003::É preciso ser informado o Grande Total (GT) !")}},
        {{with(good, 70, "000000")},
         {QStringLiteral("Linha 00003::É preciso ser informado o contador de Redução Z !")}},
        // Cut short, its amount is cut as well.
        {{good, rate.left(85)},
         {QStringLiteral("Linha 00004::Tamanho de linha inválido !"),
          QStringLiteral("Linha 00004::Valor do totalizador inválido !")}},
        {{good, rate + ' '}, {QStringLiteral("Linha 00004::Tamanho de linha inválido !")}},
        {{good, with(rate, 59, QByteArray(14, '0'))}, {QStringLiteral("Linha 00004::Base de calculo não informada !")}},
        {{good, with(rate, 55, "0000")}, {QStringLiteral("Linha 00004::Alíquota não informada !")}},
        {{good, with(rate, 59, "0000000001000X")}, {QStringLiteral("Linha 00004::Valor da base inválido !")}},
        {{good, with(rate, 73, "000000000017X0")}, {QStringLiteral("Linha 00004::Valor do totalizador inválido !")}},
        {{good, with(rate, 55, "XY  ")}, {QStringLiteral("Linha 00004::Totalizador inválido. [XY] !")}},
        {{good, with(rate, 27, "16032026")}, {semReducao(4, "BE0910SN00012345", "16/03/2026")}},
        {{good, with(rate, 35, "BE0910SN00099999")}, {semReducao(4, "BE0910SN00099999", "15/03/2026")}},
    };
    for (const auto& c : cases) {
        // Emptied before each case, because the counts below cover the whole tables and the same
        // reduction comes up in many cases.
        db().execute(QStringLiteral("delete from ITEM_LANCAMENTO_SAIDA"));
        db().execute(QStringLiteral("delete from LANCAMENTO_SAIDA"));
        db().execute(QStringLiteral("delete from ECF"));
        lista = std::make_unique<ErrorList>();
        ASSERT_TRUE(run(fileOf(c.lines))) << c.lines.join('|').constData();
        EXPECT_EQ(texts(), c.texts) << c.lines.join('|').constData() << " gave " << texts().join(u'|').toStdString();
        // A bad reduction leaves nothing; a bad totaliser only its own line.
        EXPECT_EQ(count(QStringLiteral("select count(*) from ITEM_LANCAMENTO_SAIDA")), 0) << c.lines.join('|').constData();
        // A case of one line has a bad reduction and leaves 1 - 1 = 0 postings. A case of two has
        // a good reduction before the bad totaliser and leaves 2 - 1 = 1.
        EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA")), c.lines.size() - 1)
            << c.lines.join('|').constData();
    }
}

TEST_F(EcfLinesTest, TheFaultCorpusIsListedByLineAndNothingIsPosted)
{
    const struct {
        const char* file;
        QStringList texts;
    } cases[] = {
        {"faults/exchange/reducao-curta.exp",
         {QStringLiteral("Linha 00003::Tamanho de linha inválido !"), semReducao(4, "BE0910SN00099999", "14/03/2026")}},
        {"faults/exchange/reducao-sem-gt.exp",
         {QStringLiteral("Linha 00003::É preciso ser informado o Grande Total (GT) !"),
          semReducao(4, "BE0910SN00012345", "15/03/2026")}},
        {"faults/exchange/totalizador-sem-reducao.exp", {semReducao(3, "BE0910SN00012345", "15/03/2026")}},
    };
    // Nothing is emptied between the files, so whatever one of them wrote would also show in the
    // counts of those after it.
    for (const auto& c : cases) {
        lista = std::make_unique<ErrorList>();
        ASSERT_TRUE(run(dataFile(QString::fromLatin1(c.file)))) << c.file;
        EXPECT_EQ(texts(), c.texts) << c.file << ": " << texts().join(u'|').toStdString();
        EXPECT_EQ(postings(), 0) << c.file;
        EXPECT_EQ(count(QStringLiteral("select count(*) from ECF")), 0) << c.file;
        // A reduction also writes its printer and the balance of kind "00" besides the posting; a
        // refused one must leave none of the three.
        EXPECT_EQ(count(QStringLiteral("select count(*) from SALDO_FILIAL where SD_TIPO = '00'")), 0) << c.file;
    }
}

TEST_F(EcfLinesTest, ARunMappedOntoAnotherBranchKeepsItsPrinterAndCountersThere)
{
    // Adds a second branch to company 2. The working branch in `control` stays as SetUp left it,
    // so the records must follow the mapping to end up here.
    db().execute(QStringLiteral(
        "insert into FILIAL (ID_EMPRESA, ID_FILIAL, ID_REGIME, ID_INFAZ, ID_MUNICIPIO, ID_USUARIO, DT_UPDATE, FL_NOME, "
        "FL_CGC, FL_INSCRICAOESTADUAL, FL_EXERCICIO, FL_MATRIZ, ID_FILIAL_CONTABIL) values (2, 2, 1, 1, 2927408, 2, "
        "current_timestamp, 'EXEMPLO LOJA', '11222333000262', '12345679', date '2020-01-01', 'N', 1)"));
    // Without access the new branch would not be offered to user 2 as a destination.
    db().execute(QStringLiteral("insert into ACESSOEMPRESA (ID_EMPRESA, ID_FILIAL, ID_USUARIO, AC_BROWSE) "
                                "values (2, 2, 2, 'S')"));
    mapping.clear();
    // Mapping in SetUp took the file's branch out of the sources, so it has to be set again before
    // it can be mapped elsewhere.
    mapping.setOrigens({{false, 1, 0, 0, 2, {}, QStringLiteral("00002-LOJA CENTRO"), {}}});
    mapping.PreencheFiliaisDestino(db(), 2, 2);
    ASSERT_EQ(mapping.destinos().size(), 2u);
    ASSERT_EQ(mapping.destinos()[1].filial.branch, 2);
    // Destination 1 in the list is branch 2, as just checked.
    ASSERT_TRUE(mapping.Mapeia(0, 1));
    // Dated the 16th, so it belongs to the second of the two reductions.
    const QByteArray canc = totalizador("CANC", "00000000000000", "00000000001000", "16032026");
    ASSERT_TRUE(run(fileOf({reducao(), reducao("16032026"), canc})));
    EXPECT_TRUE(lista->isEmpty()) << texts().join(u'|').toStdString();
    // One printer for both days, in the branch they were posted in.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ECF where ID_FILIAL = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ECF where ID_FILIAL = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where ID_FILIAL = 2")), 2);
    // Both reductions fall in March, and the balance is kept by month, so there is one row and not
    // two.
    EXPECT_EQ(count(QStringLiteral("select count(*) from SALDO_FILIAL where SD_TIPO = '00' and ID_FILIAL = 2")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from SALDO_FILIAL where SD_TIPO = '00' and ID_FILIAL = 1")), 0);
}

TEST_F(EcfLinesTest, TheDaysSalesAreJudgedByTheExitTaxes)
{
    // ICMS shown on entries only: the regime has no exit ICMS.
    const int icms = fm.GetIdImpostoPorTipo(QStringLiteral("02"));
    db().execute(QStringLiteral("update IMPOSTO set IM_VISUALIZAR_LANCAMENTO = '1' where ID_IMPOSTO = :I"), {{"I", icms}});
    // The table was changed behind the back of fm; without loading cache and regime again the run
    // would still judge by the old taxes.
    fm.RefreshCache(0);
    fm.LoadCurrentRegime();
    ASSERT_TRUE(run(fileOf(ecfLines().mid(4, 2))));
    // The reduction itself is refused for the missing tax, and so the totaliser after it has no
    // reduction to belong to.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Linha 00003::Código do Imposto não existe para o regime tributário "
                                                   "do estabelecimento !"),
                                    semReducao(4, "BE0910SN00012345", "15/03/2026")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from LANCAMENTO_SAIDA")), 0);
}

}  // namespace
}  // namespace fiscal::exchange
