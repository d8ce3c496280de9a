// The book base over the books' fixture: month rows, page numbering loaded
// and written back, sub-periods and the page variables.

#include "books/rpt_registro.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace fiscal::books {
namespace {

// Pins the month rows at their awkward edges: a range gives one first-to-last-day row per month,
// February ends on 29 in 2024 and 28 in 2023, December stays inside its year, and a reversed range
// such as 5 to 3 gives an empty list, not an error.
TEST(MesesRegistro, OneRowPerMonthWithItsLastDay)
{
    struct Case {
        int ano, inicial, final_;
        std::vector<MesRegistro> esperado;
    };
    const Case cases[] = {
        {2024, 3, 5,
         {{QDate(2024, 3, 1), QDate(2024, 3, 31)},
          {QDate(2024, 4, 1), QDate(2024, 4, 30)},
          {QDate(2024, 5, 1), QDate(2024, 5, 31)}}},
        {2024, 2, 2, {{QDate(2024, 2, 1), QDate(2024, 2, 29)}}},
        {2023, 2, 2, {{QDate(2023, 2, 1), QDate(2023, 2, 28)}}},
        {2024, 12, 12, {{QDate(2024, 12, 1), QDate(2024, 12, 31)}}},
        {2024, 5, 3, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MesesRegistro(c.ano, c.inicial, c.final_), c.esperado) << c.inicial;
}

TEST(LivroDeApuracao, OnlyTheAssessmentBooks)
{
    for (const char* k : {"03", "04", "05"}) EXPECT_TRUE(LivroDeApuracao(QString::fromLatin1(k))) << k;
    for (const char* k : {"00", "01", "02", "06", "99", ""}) EXPECT_FALSE(LivroDeApuracao(QString::fromLatin1(k))) << k;
}

// Each test gets its own control, data modules and message presenter, and SetUp runs the fixture
// script before the test body. Reports are built inside the tests because their constructor takes
// the starting month from control.
class RegistroDatabase : public ::testing::Test {
protected:
    // Tax ids that must match the rows of the fixture script; the report gets its period type by
    // looking them up.
    static constexpr int kMensal = 9701, kDecendial = 9702, kTrimestral = 9703;

    // Company 71, branch 1 and June 2024 are the context the fixture rows and the expected values
    // below are built on. Changing one of them here means changing both.
    void SetUp() override
    {
        control.company = 71;
        control.branch = 1;
        control.year = 2024;
        control.month = 6;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), QStringLiteral("desktop/books/books.sql"));
    }

    db::Connection& conn() { return data.database(); }

    // Reads the stored numbering row directly, so write-backs are checked against the table and
    // not against the report's own fields. The argument is the book's id, not its kind: in the
    // tests below ids 1, 2, 3 and 4 go with kinds "00", "01", "02" and "03".
    db::Row numeracao(int livro)
    {
        return conn().selectOne(QStringLiteral("SELECT * FROM NUMERO_FISCAL WHERE ID_EMPRESA = 71 AND ID_FILIAL = 1 "
                                               "AND ID_LIVRO = :L AND LV_ANO = 2024"),
                                {{"L", livro}});
    }

    // Declaration order matters: data is built from control, and fm from both, so they must be
    // constructed in this order and are destroyed in reverse. The same holds for mensagens and the
    // presenter that is built on it.
    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    core::ScriptedMessages mensagens;
    core::ScopedMessagePresenter presenter{mensagens};
};

TEST_F(RegistroDatabase, StartsOnTheWorkingMonthWithItsRegime)
{
    TRpt_Registro r(control, fm);
    EXPECT_EQ(r.mes, 6);
    EXPECT_EQ(r.mesFinal, 6);
    EXPECT_FALSE(r.NumeracaoCarregada);
    EXPECT_EQ(r.IdRegime, 972);
    EXPECT_EQ(r.AnoExercicio(), 2024);
}

TEST_F(RegistroDatabase, RangeShownBuildsItsMonthRows)
{
    TRpt_Registro r(control, fm);
    // With the final month shown, mesFinal bounds the rows, and the branch data is that of the
    // last month, not the first.
    r.mesFinalVisivel = true;
    r.mes = 3;
    r.mesFinal = 5;
    r.PrepareReport();
    ASSERT_EQ(r.def_memRegistro.size(), 3u);
    EXPECT_EQ(r.def_memRegistro.front().DT_INICIAL, QDate(2024, 3, 1));
    EXPECT_EQ(r.def_memRegistro.back().DT_FINAL, QDate(2024, 5, 31));
    EXPECT_EQ(r.DataFinal(), QDate(2024, 5, 31));
    // the branch as it was in May
    EXPECT_EQ(r.def_qryFilial.value("RFL_NOME").toString().trimmed(), QStringLiteral("MATRIZ NOVA"));
    EXPECT_EQ(r.def_qryFilial.value("REM_NOMERAZAO").toString().trimmed(), QStringLiteral("LIVROS DE TESTE LTDA"));
    EXPECT_EQ(r.def_qryParamEmpresa.value("RID_EMPRESA").toInt(), 71);
}

// The range check comes before any loading, so after the error both the month rows and the branch
// row are still empty.
TEST_F(RegistroDatabase, FinalMonthBeforeTheFirstIsRefused)
{
    TRpt_Registro r(control, fm);
    r.mesFinalVisivel = true;
    r.mes = 5;
    r.mesFinal = 3;
    try {
        r.PrepareReport();
        // Reached only if PrepareReport accepts the reversed range; without it the test would pass
        // when nothing is thrown.
        FAIL() << "no error";
    } catch (const RegistroError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Mês inicial deve ser menor ou igual ao mês final !"));
    }
    EXPECT_TRUE(r.def_memRegistro.empty());
    EXPECT_TRUE(r.def_qryFilial.isEmpty());
}

// With the final month hidden, rows run from the chosen month to working month 6: March gives 4,
// June gives 1, and August, past the working month, gives none without raising an error. The
// branch data follows the chosen month here, unlike the shown range, which takes the final one.
TEST_F(RegistroDatabase, HiddenRangeRunsToTheWorkingMonthWithTheChosenMonthsBranch)
{
    struct Case {
        int mes;
        size_t linhas;
    };
    for (const Case c : {Case{3, 4}, Case{6, 1}, Case{8, 0}}) {
        TRpt_Registro r(control, fm);
        r.mes = c.mes;
        r.PrepareReport();
        EXPECT_EQ(r.def_memRegistro.size(), c.linhas) << c.mes;
    }
    // A March book printed in June shows March's branch data.
    TRpt_Registro r(control, fm);
    r.mes = 3;
    r.PrepareReport();
    EXPECT_EQ(r.def_qryFilial.value("RFL_NOME").toString().trimmed(), QStringLiteral("MATRIZ ANTIGA"));
}

TEST_F(RegistroDatabase, NumberingOfTheChosenMonth)
{
    TRpt_Registro r(control, fm);
    r.mes = 3;
    r.CarregaNumeracao(QStringLiteral("00"));
    EXPECT_TRUE(r.NumeracaoCarregada);
    EXPECT_EQ(r.NumeroLivro, 3);
    EXPECT_EQ(r.FolhaInicial, 22);
    // The printed number is the first page plus the page within the report minus one, padded to
    // four digits: 22 + 7 - 1 = 28.
    EXPECT_EQ(r.ppVarFolhaGetText(7), QStringLiteral("0028"));
    // Asking for the text of page 7 also recorded it as the last page. This is checked before the
    // next call passes page 1.
    EXPECT_EQ(r.UltimaFolha, 7);
    EXPECT_EQ(r.ppVarFolhaCalc(1), 22);
    EXPECT_EQ(r.ppVarLivroCalc(), 3);
    EXPECT_EQ(r.ExercicioOnCalc(), QDate(2024, 3, 1));

    r.mes = 1;
    r.CarregaNumeracao(QStringLiteral("00"));
    EXPECT_EQ(r.FolhaInicial, 1);
    r.mes = 5;  // March counts nothing (null), April 7
    r.CarregaNumeracao(QStringLiteral("01"));
    // The null month adds nothing and April adds its 7 pages, so a count that starts at 22 in
    // April reaches 29 in May.
    EXPECT_EQ(r.FolhaInicial, 29);
}

TEST_F(RegistroDatabase, NoNumberingStopsTheBook)
{
    TRpt_Registro r(control, fm);
    r.mes = 3;
    try {
        r.CarregaNumeracao(QStringLiteral("99"));
        FAIL() << "no error";
    } catch (const RegistroError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                                              "Verifique no \"Cadastro de Numeração Fiscal\".\r\n"
        "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    }
    // The failed load leaves the first page at zero, so page 1 prints as 0 + 1 - 1, that is
    // "0000".
    EXPECT_EQ(r.FolhaInicial, 0);
    EXPECT_EQ(r.ppVarFolhaGetText(1), QStringLiteral("0000"));
}

// A book numbered for an earlier year only: the working year's row is
// offered; refused, nothing is written and the book stops; accepted, the
// year starts on page 2 of book 1 and the book goes on.
TEST_F(RegistroDatabase, ANewYearsNumberingIsOfferedForTheBranchsBook)
{
    const QString sql = QStringLiteral("SELECT LV_PAGINA, LV_NUMERO, LV_INICIAL FROM NUMERO_FISCAL WHERE "
                                       "ID_EMPRESA = 71 AND ID_FILIAL = 1 AND ID_LIVRO = 8 AND LV_ANO = 2024");
    TRpt_Registro r(control, fm);
    r.mes = 3;
    // No answer is scripted yet, so the question counts as refused: it is asked once, the error is
    // raised and the table stays without a 2024 row.
    EXPECT_THROW(r.CarregaNumeracao(QStringLiteral("99")), RegistroError);
    ASSERT_EQ(mensagens.asked().size(), 1u);
    EXPECT_EQ(mensagens.asked()[0].text,
              QStringLiteral("Nao existe numeração fiscal para este relatório !\r\n"
                             "O livro \"OUTRO\" não tem numeração para 2024.\r\n"
                             "Deseja criá-la agora, começando na folha 2 do livro 1?\r\n"
                             "(Menu Cadastro → \"Numeração dos Livros Fiscais\")"));
    EXPECT_TRUE(conn().selectOne(sql).isEmpty());

    mensagens.answerYesNo(true);
    r.CarregaNumeracao(QStringLiteral("99"));
    EXPECT_EQ(r.NumeroLivro, 1);
    // The new row has no pages counted for January or February, so March also starts on its
    // initial page, 2.
    EXPECT_EQ(r.FolhaInicial, 2);
    const db::Row row = conn().selectOne(sql);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.at(0).toInt(), 2);
    EXPECT_EQ(row.at(1).toInt(), 1);
    EXPECT_EQ(row.at(2).toInt(), 2);
    // The new row must be settled in the database before the book goes on; no open transaction is
    // left behind.
    EXPECT_FALSE(conn().inTransaction());

    // A kind the branch has no book of is not offered.
    mensagens.clear();
    // This still raises the error, but without a question, since there is no book to create a
    // numbering for. The earlier messages were cleared so that the empty list proves it.
    EXPECT_THROW(r.CarregaNumeracao(QStringLiteral("98")), RegistroError);
    EXPECT_TRUE(mensagens.asked().empty());
}

// Two pages are reserved for each sub-period before the selected one. From March's first page 22,
// index 2 gives 22 + 2 * 2 = 26, index 1 gives 24 and index 0 stays at 22. Kinds "00" and "06"
// stay at 22 even with index 2.
TEST_F(RegistroDatabase, SubPeriodsAddTwoPagesEachOnlyOnAssessmentBooks)
{
    struct Case {
        const char* livro;
        int imposto;
        int periodo;
        int folha;
    };
    const Case cases[] = {
        {"03", kDecendial, 2, 26}, {"04", kDecendial, 1, 24}, {"05", kDecendial, 0, 22},
        {"00", kDecendial, 2, 22}, {"06", kDecendial, 2, 22}, {"03", kMensal, 0, 22},
    };
    for (const Case& c : cases) {
        TRpt_Registro r(control, fm);
        r.mes = 3;
        r.IdImposto = c.imposto;
        // The periods must be loaded before the selection is set and the numbering read, because
        // the page offset depends on them.
        const Periodos p = r.CarregaPeriodos();
        ASSERT_GT(p.itens.size(), c.periodo) << c.livro;
        r.periodoSelecionado = c.periodo;
        r.CarregaNumeracao(QString::fromLatin1(c.livro));
        EXPECT_EQ(r.FolhaInicial, c.folha) << c.livro << " " << c.imposto;
    }
    // Without a filled period combo nothing is added.
    TRpt_Registro r(control, fm);
    r.mes = 3;
    r.periodoSelecionado = 2;
    r.TipoPeriodo = QStringLiteral("D");
    r.CarregaNumeracao(QStringLiteral("03"));
    EXPECT_EQ(r.FolhaInicial, 22);
}

TEST_F(RegistroDatabase, PeriodsOfTheTaxInTheChosenMonth)
{
    TRpt_Registro r(control, fm);
    r.IdImposto = kTrimestral;
    r.mes = 2;
    Periodos p = r.CarregaPeriodos();
    EXPECT_EQ(r.TipoPeriodo, QStringLiteral("T"));
    // February closes no quarter, so the quarterly type is found but the list stays empty and
    // disabled.
    EXPECT_TRUE(p.itens.isEmpty());
    EXPECT_FALSE(p.habilitado);
    EXPECT_EQ(r.periodoSelecionado, 0);

    // June: the regime in force in June has no quarterly tax.
    r.mes = 6;
    p = r.CarregaPeriodos();
    EXPECT_EQ(r.IdRegime, 972);
    EXPECT_EQ(r.TipoPeriodo, QStringLiteral("X"));
    EXPECT_TRUE(p.itens.isEmpty());

    // March in the old regime, ten-day.
    r.IdImposto = kDecendial;
    r.mes = 3;
    p = r.CarregaPeriodos();
    // Loading the periods also moves IdRegime to the regime of the chosen month: 972 for June, 971
    // for March.
    EXPECT_EQ(r.IdRegime, 971);
    EXPECT_EQ(p.itens, (QStringList{QStringLiteral("1º Decendio"), QStringLiteral("2º Decendio"),
                                    QStringLiteral("3º Decendio")}));
    EXPECT_TRUE(p.habilitado);
}

TEST_F(RegistroDatabase, QuarterOfJuneSelectedAndDisabled)
{
    // Must be set before the report is constructed, since the constructor reads the working month.
    control.month = 4;  // the old regime holds until April
    TRpt_Registro r(control, fm);
    r.IdImposto = kTrimestral;
    r.mesFinalVisivel = true;
    r.mes = 3;
    r.mesFinal = 3;
    Periodos p = r.CarregaPeriodos();
    ASSERT_EQ(p.itens.size(), 4);
    EXPECT_EQ(p.selecionado, 0);
    EXPECT_FALSE(p.habilitado);
    // The free function takes the type and month directly, so June can be checked although its
    // regime has no quarterly tax. All four quarters are listed and the month alone picks one, so
    // the list is disabled.
    const Periodos junho = CarregaPeriodos(QStringLiteral("T"), 6);
    ASSERT_EQ(junho.itens.size(), 4);
    EXPECT_EQ(junho.itens.at(junho.selecionado), QStringLiteral("2º Trimestre"));
    EXPECT_FALSE(junho.habilitado);
}

TEST_F(RegistroDatabase, WriteBackChangesOnlyOneMonth)
{
    const db::Row antes = numeracao(1);
    TRpt_Registro r(control, fm);
    r.mes = 3;
    r.CarregaNumeracao(QStringLiteral("00"));
    r.GravaNumeracao(5, 3);
    const db::Row depois = numeracao(1);
    // Compares the whole row by column name, so a write that touches another month, the initial
    // page or the book number fails here too.
    for (const QString& coluna : antes.names()) {
        if (coluna == QLatin1String("LV_MES_03")) EXPECT_EQ(depois.value(coluna).toInt(), 5);
        else EXPECT_EQ(depois.value(coluna).toString(), antes.value(coluna).toString()) << coluna.toStdString();
    }
    // Another book's row is left as it was.
    EXPECT_TRUE(numeracao(2).value("LV_MES_03").isNull());
    EXPECT_TRUE(mensagens.shown().empty());
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(RegistroDatabase, WriteBackDefaultsAndZeroPages)
{
    TRpt_Registro r(control, fm);
    r.mes = 4;
    r.CarregaNumeracao(QStringLiteral("01"));
    r.ppVarFolhaCalc(11);
    // Without an argument the write-back stores the last page recorded by the page variable, here
    // 11.
    r.GravaNumeracao();
    EXPECT_EQ(numeracao(2).value("LV_MES_04").toInt(), 11);
    // A month that truly used no page stores 0, not the last page.
    r.GravaNumeracao(0);
    EXPECT_EQ(numeracao(2).value("LV_MES_04").toInt(), 0);
    EXPECT_FALSE(numeracao(2).value("LV_MES_04").isNull());
}

// The write-back joins a transaction that is already open and commits it, so the caller's own
// pending change is saved with it. Callers can't roll back their work after this call.
TEST_F(RegistroDatabase, WriteBackInTheCallersTransactionCommitsIt)
{
    TRpt_Registro r(control, fm);
    r.mes = 2;
    r.CarregaNumeracao(QStringLiteral("02"));
    conn().startTransactionIfNone();
    conn().execute(QStringLiteral("UPDATE NUMERO_FISCAL SET LV_PAGINA = 40 WHERE ID_EMPRESA = 71 AND ID_LIVRO = 3"));
    r.GravaNumeracao(6);
    EXPECT_FALSE(conn().inTransaction());
    const db::Row n = numeracao(3);
    EXPECT_EQ(n.value("LV_MES_02").toInt(), 6);
    EXPECT_EQ(n.value("LV_PAGINA").toInt(), 40);
}

TEST_F(RegistroDatabase, SubPeriodCounterCoversTheEarlierSubPeriods)
{
    TRpt_Registro r(control, fm);
    r.mes = 3;
    r.IdImposto = kDecendial;
    r.CarregaPeriodos();
    // The third ten days printed first with 3 pages: 4 + 3.
    r.periodoSelecionado = 2;
    r.CarregaNumeracao(QStringLiteral("03"));
    r.GravaNumeracao(3);
    // The stored count covers the two earlier sub-periods at 2 pages each plus the 3 printed: 2 *
    // 2 + 3 = 7.
    EXPECT_EQ(numeracao(4).value("LV_MES_03").toInt(), 7);
    // The first ten days printed again with 2 pages never lower it.
    r.periodoSelecionado = 0;
    r.CarregaNumeracao(QStringLiteral("03"));
    r.GravaNumeracao(2);
    // The first sub-period alone would give 0 + 2 = 2; the larger stored value is kept, so later
    // months don't move back onto used pages.
    EXPECT_EQ(numeracao(4).value("LV_MES_03").toInt(), 7);
    // April's first page follows the whole of March.
    r.mes = 4;
    r.IdImposto = kMensal;
    r.CarregaPeriodos();
    r.CarregaNumeracao(QStringLiteral("03"));
    // March starts on 22 and counts 7 pages, so April starts on 22 + 7 = 29.
    EXPECT_EQ(r.FolhaInicial, 29);
}

TEST_F(RegistroDatabase, RowWithoutYearOnWriteBackIsShownAndPrintingGoesOn)
{
    TRpt_Registro r(control, fm);
    r.mes = 3;
    r.CarregaNumeracao(QStringLiteral("00"));
    const db::Row antes = numeracao(1);
    // Changing the book's kind after the numbering was loaded makes the write-back find no row for
    // "00", while the report still holds the loaded values.
    conn().execute(QStringLiteral("UPDATE LIVRO_FISCAL SET LV_TIPO = '98' WHERE ID_EMPRESA = 71 AND ID_LIVRO = 1"));
    // Unlike a failed load, a failed write-back doesn't throw: it shows one error message, closes
    // its transaction and leaves the month null.
    r.GravaNumeracao(5, 3);
    ASSERT_EQ(mensagens.shown().size(), 1u);
    EXPECT_EQ(mensagens.shown().front().kind, core::MessageKind::Error);
    EXPECT_EQ(mensagens.shown().front().text,
              QStringLiteral("Não foi encontrada a configuração para este livro!\rAno: 2024."));
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_TRUE(numeracao(1).value("LV_MES_03").isNull());
    EXPECT_EQ(numeracao(1).value("LV_MES_01").toInt(), antes.value("LV_MES_01").toInt());
}

}  // namespace
}  // namespace fiscal::books
