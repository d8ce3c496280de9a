// The assessment of August 2024 against a database the updater built, with
// the company, regime and postings of tests/data/desktop/core/fiscal/branch.sql
// and formulas written here.

#include "assessment/dlg_apuracao.h"
#include "assessment/estorno.h"
#include "assessment/outra_receita.h"
#include "script/errors.h"
#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::assessment;

namespace {

const QDate kAgosto(2024, 8, 1);

// The ten-day ICMS: tax of the exits, the balance carried from part to part.
const char* kIcms = R"(
var A: TApuracao;
begin
  A := Apuracao;
  A.Valor := A.Valor_Imposto(mvSaida) + A.Valor_Sd_Anterior;
  A.Valor_Sd_Credor := A.Valor_Sd_Anterior + 1;
  A.Gravar;
end.)";

// The monthly ISS reads the third part of the ICMS and counts the results
// stored so far with its own query.
const char* kIss = R"(
var Q: TQuery; N;
begin
  Q := ExecSQL('select count(*) as N from APURACAO_IMPOSTO where ID_EMPRESA = ' + IntToStr(Id_Empresa));
  N := Q.GetValue('N');
  Apuracao.Valor := Apuracao.Valor_Imposto(mvServico) + Imposto_Apurado(tipoICMS, 0, perTerceiro).Valor / 1000 + N;
  Apuracao.Valor_Sd_Credor := 0;
  Apuracao.Gravar;
end.)";

// Stores the base of its exits; its second fortnight may be made to fail.
const char* kTomado = R"(
if (Apuracao.Periodo = perSegundo) and (GetValue_Filial(Id_Empresa, Id_Filial, 'FL_NOME', '') = 'FALHA') then
  ExecSQL('delete from APURACAO_IMPOSTO');
Apuracao.Valor := Apuracao.Valor_Base(mvSaida);
Apuracao.Gravar;
)";

const char* kIpi = "Apuracao.Valor := Apuracao.Valor_Imposto(mvSaida); Apuracao.Gravar;";

class AssessmentDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.company = 81;
        control.branch = 1;
        control.year = 2024;
        control.month = 8;
        data.TarvelServer().connection().open(test::schemaDatabase());
        test::runFixture(conn(), "desktop/core/fiscal/branch.sql");
        const std::pair<int, const char*> formulas[] = {{9801, kIcms}, {9802, kIpi}, {9803, kIss},
                                                        {9804, kTomado}, {9805, kIpi}};
        for (const auto& [tax, text] : formulas) {
            conn().execute("insert into FORMULA (ID_FORMULA, FO_DESCRICAO, FO_FORMULA) values (:I, :D, :F)",
                           {{"I", tax}, {"D", "TESTE"}, {"F", QString::fromUtf8(text)}});
            conn().execute("update IMPOSTO_REGIME set ID_FORMULA = :I where ID_IMPOSTO = :I", {{"I", tax}});
        }
        // January to July are assessed.
        for (int m = 1; m < 8; ++m) fm.SetSituacaoApuracao(81, 1, QDate(2024, m, 1), "2");
    }

    db::Connection& conn() { return data.database(); }

    QString results()
    {
        QStringList out;
        for (const db::Row& r : conn().selectAll(
                 "select ID_IMPOSTO, AP_PERIODO, AP_VALOR, AP_SALDO from APURACAO_IMPOSTO where ID_EMPRESA = 81 "
                 "and ID_FILIAL = 1 and AP_EXERCICIO = :M order by ID_IMPOSTO, AP_PERIODO",
                 {{"M", QDateTime(kAgosto, QTime(0, 0))}}))
            out << QStringLiteral("%1/%2 %3 %4")
                       .arg(r.at(0).toInt())
                       .arg(r.at(1).toString().trimmed(), r.at(2).toCurrency().toString(2),
                            r.at(3).isNull() ? "-" : r.at(3).toCurrency().toString(2));
        return out.join(" | ");
    }
    QString subStates()
    {
        QString out;
        for (auto [tax, sub] : std::vector<std::pair<int, const char*>>{
                 {9801, "1"}, {9801, "2"}, {9801, "3"}, {9803, "1"}, {9804, "1"}, {9804, "2"}, {9805, "1"}})
            out += fm.GetSituacaoImposto(81, 1, tax, sub, kAgosto);
        return out;
    }

    core::TsysControl control{test::tempDir()};
    core::TsysDataModules data{control};
    core::TsysDataModules_Fiscal fm{data, control};
    FiscalAssessmentData adapter{fm};
};

TEST_F(AssessmentDatabase, MonthRunStoresEveryTaxAndMarksTheMonth)
{
    TDlgApuracao dlg(adapter, Context{81, 1, 2024});
    dlg.Select(NodeRef::ofMonth(8));
    EXPECT_EQ(dlg.regimeDescricao(), "REGIME ANTIGO");
    ASSERT_EQ(dlg.month(8).taxes.size(), 4u);
    EXPECT_EQ(dlg.month(8).taxes[0].caption, "ICMS - Decendial (01/01/2020)");
    EXPECT_EQ(dlg.month(8).taxes[2].subs[1]->caption, "2º Quinzena");
    EXPECT_EQ(dlg.Apurar(), "Imposto(s) apurado(s) com sucesso !");

    // ICMS of the exits of branch 1 per ten days (18; 36 + 72; 144), each
    // carrying the part before; ISS 50 + 271.00 / 1000 + the 3 results before it.
    EXPECT_EQ(results(), "9801/1 18.00 1.00 | 9801/2 109.00 2.00 | 9801/3 146.00 3.00 | 9803/1 53.15 0.00 | "
                         "9804/1 30.00 0.00 | 9804/2 70.00 0.00 | 9805/1 10.00 0.00");
    EXPECT_EQ(subStates(), "2222222");
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, kAgosto), "2");
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, QDate(2024, 9, 1)), "0");
    EXPECT_EQ(dlg.month(8).image, 2);

    // Preparing the month again leaves its parts to be assessed again.
    dlg.Select(NodeRef::ofMonth(8));
    dlg.Atualizar();
    EXPECT_EQ(subStates(), "0000000");
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, kAgosto), "1");
}

TEST_F(AssessmentDatabase, FailingFormulaStopsAtItsPartAndKeepsWhatRanBefore)
{
    conn().execute("update FILIAL_DADOS set FL_NOME = 'FALHA' where ID_EMPRESA = 81 and ID_FILIAL = 1");
    TDlgApuracao dlg(adapter, Context{81, 1, 2024});
    dlg.Select(NodeRef::ofMonth(8));
    try {
        dlg.Apurar();
        FAIL() << "the run went on";
    } catch (const script::Error& e) {
        EXPECT_EQ(e.message(), "ExecSQL: somente um comando SELECT pode ser executado !");
    }
    EXPECT_EQ(results(), "9801/1 18.00 1.00 | 9801/2 109.00 2.00 | 9801/3 146.00 3.00 | 9803/1 53.15 0.00 | "
                         "9804/1 30.00 0.00");
    EXPECT_EQ(subStates(), "2222200");
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, kAgosto), "1");
    EXPECT_EQ(dlg.month(8).image, 1);
    EXPECT_FALSE(dlg.running());
}

// An ".apu" file opened in the editor runs for the selected part only; the
// stored formula stays as it was.
TEST_F(AssessmentDatabase, OpenedFileRunsOnOnePartWithoutTouchingTheStoredFormula)
{
    const QString path = test::tempDir() + "/Apura_ICMS.apu";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Apuracao.Valor := 12.5; Apuracao.Valor_Sd_Credor := 2; Apuracao.Gravar;");
    }
    ApuracaoWindow w(adapter, Context{81, 1, 2024});
    QStringList shown;
    w.information = [&](const QString& t) { shown << t; };
    w.error = [&](const QString& t) { shown << "erro " + t; };
    w.show();
    w.selectNode(NodeRef::ofMonth(8));
    w.selectNode(NodeRef::ofSub(8, 2, 1));
    ASSERT_TRUE(w.editor()->loadFile(path));
    w.actionApurar->trigger();
    EXPECT_EQ(shown, QStringList{"Imposto(s) apurado(s) com sucesso !"});
    EXPECT_EQ(results(), "9804/2 12.50 2.00");
    EXPECT_EQ(subStates(), "0000020");
    EXPECT_EQ(conn().selectOne("select FO_FORMULA from FORMULA where ID_FORMULA = 9804").at(0).toString(),
              QString::fromUtf8(kTomado));
    EXPECT_EQ(w.model().month(8).taxes[2].subs[1]->rec.formula, QString::fromUtf8(kTomado));
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, kAgosto), "1");
}

// The formulas' own SQL runs in a transaction that cannot write.
TEST_F(AssessmentDatabase, FormulaSqlIsReadOnly)
{
    EXPECT_THROW(adapter.SelectReadOnly("update FORMULA set FO_DESCRICAO = 'ALTERADA'"), db::Error);
    EXPECT_EQ(conn().selectOne("select count(*) from FORMULA where FO_DESCRICAO = 'TESTE'").at(0).toInt(), 5);
    EXPECT_EQ(adapter.SelectReadOnly("select count(*) from FORMULA").at(0).at(0).toInt(), 5);
}

// A formula's SQL reads through the formulas' own database user: a
// sequence, the users, the audit trail and the procedures are refused by the
// engine, the refusal reaches the user as the formula's error naming its
// tax, and nothing moves (generators ignore transactions, so only the
// privilege keeps a key sequence where it was).
TEST_F(AssessmentDatabase, FormulaSqlReachesOnlyWhatFormulasRead)
{
    const auto sequence = [&] {
        return conn().selectOne("select gen_id(SQ_R2010, 0) from rdb$database").at(0).toInt64();
    };
    const std::int64_t before = sequence();
    const char* refused[] = {
        "select gen_id(SQ_R2010, -1000000) from rdb$database",
        "select next value for SQ_R2010 from rdb$database",
        "select US_SENHA from USUARIO",
        "select count(*) from LOG_RECORD",
        "select * from SP_LIST_EMP_ACESSO(1)",
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        conn().execute("update FORMULA set FO_FORMULA = :F where ID_FORMULA = 9801",
                       {{"F", QStringLiteral("ExecSQL('%1'); Apuracao.Valor := 1; Apuracao.Gravar;")
                                  .arg(QString::fromUtf8(sql).replace(u'\'', QStringLiteral("''")))}});
        TDlgApuracao dlg(adapter, Context{81, 1, 2024});
        dlg.Select(NodeRef::ofMonth(8));
        try {
            dlg.Apurar();
            ADD_FAILURE() << "the formula's statement ran";
        } catch (const script::Error& e) {
            const QString expected = "ExecSQL: a fórmula do imposto " + dlg.month(8).taxes[0].subs[0]->rec.Nome_Imposto +
                                     " não pôde ler o banco de dados: ";
            EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("no permission")) << e.message().toStdString();
        }
        EXPECT_EQ(results(), "");
    }
    EXPECT_EQ(sequence(), before);
    // What formulas need stays readable, as the ISS formula's count shows.
    EXPECT_EQ(adapter.SelectReadOnly("select count(*) from APURACAO_IMPOSTO").at(0).at(0).toInt(), 0);
    EXPECT_EQ(adapter.SelectReadOnly("select count(*) from VW_LIST_VENDAS_NFE_CFE").size(), 1u);
}

// An adjustment or a revenue saved into an assessed month, and a posting
// into it, leave the month and its parts to be assessed again: the
// assessment window does not count it as assessed until it runs again.
TEST_F(AssessmentDatabase, ChangesAfterTheRunLeaveTheMonthAndItsPartsUnassessed)
{
    auto assess = [&] {
        TDlgApuracao dlg(adapter, Context{81, 1, 2024});
        dlg.Select(NodeRef::ofMonth(8));
        ASSERT_EQ(dlg.Apurar(), "Imposto(s) apurado(s) com sucesso !");
        ASSERT_EQ(subStates(), "2222222");
        ASSERT_EQ(fm.GetSituacaoApuracao(81, 1, kAgosto), "2");
    };
    auto reopened = [&] {
        TDlgApuracao dlg(adapter, Context{81, 1, 2024});
        return dlg.month(8).image;
    };

    assess();
    TDlgEstorno estorno(fm, 81, 1, 2024, 8);
    estorno.CarregaSelecao({8, 0, 2});
    estorno.setField("DC_VAL_CREDITO1", db::Value(Currency::fromUnits(5)));
    estorno.Post();
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, kAgosto), "1");
    EXPECT_EQ(subStates(), "0000000");
    EXPECT_EQ(reopened(), 1);
    EXPECT_EQ(fm.GetSituacaoApuracao(81, 1, kAgosto), "1");

    assess();
    TDlgOutraReceita receita(fm, 81, 1, 2024);
    receita.Seleciona(8);
    receita.setValue("OR_VAL_RECEITA_FINANCEIRA", Currency::fromUnits(9));
    receita.Post();
    EXPECT_EQ(subStates(), "0000000");
    EXPECT_EQ(reopened(), 1);

    // A posting resets the month through the same call.
    assess();
    fm.SetSituacaoImposto(81, 1, 9801, QDate(2024, 9, 1), "1", "2");
    fm.SetSituacaoApuracao(81, 1, kAgosto, "0");
    EXPECT_EQ(subStates(), "0000000");
    EXPECT_EQ(fm.GetSituacaoImposto(81, 1, 9801, "1", QDate(2024, 9, 1)), "0");
    EXPECT_EQ(reopened(), 0);
    // Months before it keep what they had.
    fm.SetSituacaoImposto(81, 1, 9801, QDate(2024, 7, 1), "1", "2");
    fm.SetSituacaoApuracao(81, 1, kAgosto, "0");
    EXPECT_EQ(fm.GetSituacaoImposto(81, 1, 9801, "1", QDate(2024, 7, 1)), "2");
}

}  // namespace
