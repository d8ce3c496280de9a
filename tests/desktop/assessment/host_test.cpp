// The formulas' host over a data module in memory: what the functions and
// the record give, the texts of their errors, the published objects and the
// check of the formulas' own SQL.

#include "assessment/apuracao.h"
#include "fake_data.h"
#include "script/errors.h"

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::assessment;

namespace {

// The parse result is dereferenced without a check, so each literal must be a valid amount with a
// point as decimal separator.
Currency money(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Only the title, kind, period and formula vary per tax; the formula is empty unless given, so the
// tests supply their own text through the editor.
RegimeTax tax(int id, const char* titulo, const char* tipo, const char* periodo, const char* formula = "")
{
    RegimeTax t;
    t.idImposto = id;
    t.titulo = titulo;
    t.tipo = tipo;
    t.periodo = periodo;
    // The start date lies well before 2024, the year each test here opens, so the tax is already
    // in force in August.
    t.vigora = QDate(2020, 1, 1);
    t.formula = QString::fromUtf8(formula);
    return t;
}

// A PIS and two ICMS taxes over in-memory data, with August 2024 selected. The data is declared
// before the dialog, so it is destroyed after it. Tests change the data and read it back through
// the same object while the dialog is working.
struct Fixture {
    fake::FakeData data;
    std::unique_ptr<TDlgApuracao> dlg;

    Fixture()
    {
        // The order matters: run() and pis() address PIS by index 1, and the two taxes of kind 02
        // let a test see which one a search by kind finds first.
        data.taxes = {tax(7, "ICMS", "02", "D"), tax(12, "PIS", "12", "M"), tax(30, "OUTRO ICMS", "02", "M")};
        data.totals[{7, 1, "1"}] = {money("100"), money("0"), money("0"), money("18"), money("90")};
        // The middle key is the movement: 1 for exits, 0 for entries. Of these figures, formulas
        // read 1000 as Valor_Contabil, 7 as Valor_Imposto and 800 as Valor_Base.
        data.totals[{12, 1, "1"}] = {money("1000"), money("5"), money("6"), money("7"), money("800")};
        dlg = std::make_unique<TDlgApuracao>(data, Context{1, 1, 2024});
        // The totals are filled in before the month is selected; a test that changes a total
        // afterwards builds a new dialog and selects the month again.
        dlg->Select(NodeRef::ofMonth(8));
    }

    // Runs the text as the PIS formula of August.
    void run(const QString& source)
    {
        // Month 8, tax index 1, first sub-period: the same record that pis() returns, so results
        // can be checked there after the run.
        dlg->Select(NodeRef::ofSub(8, 1, 0));
        dlg->setEditorText(source);
        dlg->ExecutaFormula();
    }
    // Only script errors are turned into text; other exceptions escape and fail the test. A
    // formula that runs through yields a marker that matches no expected message, so a missing
    // error shows up as a mismatch.
    QString error(const QString& source)
    {
        try {
            run(source);
        } catch (const script::Error& e) {
            return e.message();
        }
        return "<no error>";
    }
    // Returns a reference into the dialog's own tree, so it must not be kept after the dialog is
    // replaced.
    TApuracao& pis() { return dlg->month(8).taxes[1].subs[0]->rec; }
};

TEST(AssessmentHost, HostErrorsReachTheUserWithTheirOwnTexts)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // Index cases go just past either end, such as 3 or -1. Tax 7 exists but is not yet assessed
    // in period 1, giving one message; kind 99 or a fourth period is not in the list at all,
    // giving another. The SQL cases include a valid select followed by a second command.
    const Case cases[] = {
        {"Apuracao.Valor := Apuracao.Valor_Base(3);", "limite de vetor da variável 'Valor Base' excedido !"},
        {"Apuracao.Valor := Apuracao.Valor_Base(-1);", "limite de vetor da variável 'Valor Base' excedido !"},
        {"Apuracao.Valor := Apuracao.Valor_Contabil(3);", "limite de vetor da variável 'Valor Contábil' excedido !"},
        {"Apuracao.Valor := Apuracao.Valor_OutrosCreDeb(-1);",
         "limite de vetor da variável 'Valor Outros Créditos/Débitos' excedido !"},
        {"Apuracao.Valor := Apuracao.Valor_Estornos(5);", "limite de vetor da variável 'Valor Estornos' excedido !"},
        {"Apuracao.Valor := Imposto_Apurado(tipoICMS, 7, perPrimeiro).Valor;",
         "O Imposto [ICMS] deve ser apurado antes deste !"},
        {"Apuracao.Valor := Imposto_Apurado('99', 0, perPrimeiro).Valor;",
         "O Imposto do tipo [99], com o código [0] para o período [1] não foi encontrado na lista de impostos do mês !"},
        {"Apuracao.Valor := Imposto_Apurado(tipoICMS, 7, perQuarto).Valor;",
         "O Imposto do tipo [02], com o código [7] para o período [4] não foi encontrado na lista de impostos do mês !"},
        {"Apuracao.Valor := SaldoApurado(Id_Empresa, 0, '99', 0, mvSaida, EncodeDate(Ano, Mes, 1), False);",
         "O Imposto do tipo [99], com o código [0] não foi encontrado na lista de impostos do mês !"},
        {"Apuracao.Valor := Imposto_Acumulado(1, 1, tipoPIS, 0, EncodeDate(2024, 7, 1));",
         "O Imposto [PIS] deve ser apurado antes deste !"},
        {"Apuracao.Valor := TotalOutras_ReceitasFilial(0, 0, True, EncodeDate(2024, 8, 1));",
         "GetOutras_Receitas_Filial: Código da empresa deve ser maior que ZERO !"},
        {"ExecSQL('delete from APURACAO_IMPOSTO');", "ExecSQL: somente um comando SELECT pode ser executado !"},
        {"ExecSQL('select 1 from rdb$database; delete from APURACAO_IMPOSTO');",
         "ExecSQL: somente um comando SELECT pode ser executado !"},
        {"ExecSQL('execute procedure SP_APURACAO(1,1,1,null,''1'',0,0)');",
         "ExecSQL: somente um comando SELECT pode ser executado !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Fixture f;
        // Starting from "2" makes the later check meaningful: "0" can then only come from the
        // failed run.
        f.data.subStates[{8, 12, "1"}] = "2";
        EXPECT_EQ(f.error(QString::fromUtf8(c.source)), QString::fromUtf8(c.message));
        // The failing formula's own sub-period goes back to "0".
        EXPECT_EQ(f.data.GetSituacaoImposto(1, 1, 12, "1", QDate(2024, 8, 1)), "0");
        // A formula that fails must leave no stored result behind.
        EXPECT_TRUE(f.data.results.empty());
    }
}

TEST(AssessmentHost, FormulaReadsTheRecordAndStoresItsResult)
{
    Fixture f;
    // The condition compares the record with the script's constants; if one of them disagreed,
    // Valor would not be assigned and the 12.2 below would not appear.
    f.run(R"(
        var A: TApuracao;
        begin
          A := Apuracao;
          if (A.Tipo_Periodo = impMensal) and (A.Periodo = perPrimeiro) and (A.Id_Imposto = 12) and (Mes = mesAgosto) then
            A.Valor := A.Valor_Base(mvSaida) * 0.0165 - A.Valor_OutrosCreDeb(0) + A.Valor_OutrosCreDeb(2);
          A.Valor_Sd_Credor := A.Valor_Estornos(0) + A.Valor_Estornos(1) * 10 + A.Valor_Contabil(mvSaida) / 1000;
          A.Gravar;
        end.)");
    // 800 * 0.0165 - debit reversals 1 + 0; other credits 2 + credit reversals 4 * 10 + 1000 / 1000
    EXPECT_EQ(f.pis().Valor, money("12.2"));
    EXPECT_EQ(f.pis().Valor_Sd_Credor, money("43"));
    // Gravar stores the pair of tax due and credit balance under month, tax and sub-period.
    EXPECT_EQ((f.data.results[{8, 12, "1"}]), std::make_pair(money("12.2"), money("43")));
    EXPECT_TRUE(f.data.calls.contains("calcula 8"));
}

// Either the kind or the id finds a tax; the first match in tree order wins.
TEST(AssessmentHost, TaxesAreFoundByKindOrId)
{
    struct Case {
        const char* tipo;
        int id;
        const char* periodo;
        const char* nome;
    };
    // Kind 02 with id 0 fits both ICMS taxes and must give the one with id 7, which comes first;
    // id 30 reaches the other.
    const Case cases[] = {
        {"", 7, "1", "ICMS"}, {"", 7, "3", "ICMS"}, {"02", 0, "1", "ICMS"}, {"", 30, "1", "OUTRO ICMS"},
        {"12", 0, "1", "PIS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + std::to_string(c.id) + "/" + c.periodo);
        Fixture f;
        f.dlg->PreparaMes(false, false);
        // Sub-periods have to be marked "2" before the run, otherwise Imposto_Apurado refuses the
        // tax as not yet assessed.
        for (int tax : {7, 12, 30})
            for (const char* s : {"1", "2", "3"}) f.data.subStates[{8, tax, s}] = "2";
        // The name is compared inside the script, so Valor becomes 1 only when the expected tax
        // was found.
        f.run(QStringLiteral("var T: TApuracao; begin T := Imposto_Apurado('%1', %2, '%3'); "
                             "if T.Nome_Imposto = '%4' then Apuracao.Valor := 1; end.")
                  .arg(c.tipo)
                  .arg(c.id)
                  .arg(c.periodo, c.nome));
        EXPECT_EQ(f.pis().Valor, money("1"));
    }
}

TEST(AssessmentHost, FormulaSqlRunsReadOnlyThroughThePublishedQuery)
{
    Fixture f;
    db::Row row;
    // With no rows the loop body never runs and N stays 0; the two ways of naming the published
    // query then add 10 and 100, giving 110.
    f.data.selectRows = {};
    f.run(R"(
        var Q: TQuery; N;
        begin
          N := 0;
          Q := ExecSQL('select AP_VALOR from APURACAO_IMPOSTO');
          Q.First;
          while not Q.Eof do begin N := N + 1; Q.Next; end;
          if self.qryExecSQL.Eof = True then N := N + 10;
          if qryExecSQL.Eof then N := N + 100;
          Apuracao.Valor := N;
        end)");
    EXPECT_EQ(f.pis().Valor, money("110"));
    // The log entry is the word select followed by the SQL text, hence the doubled word.
    EXPECT_TRUE(f.data.calls.contains("select select AP_VALOR from APURACAO_IMPOSTO"));

    struct Case {
        const char* sql;
        bool ok;
    };
    // A semicolon inside a literal or at the very end is accepted, as is a leading comment. A
    // query starting with "with" is refused although it only reads.
    const Case cases[] = {
        {"select 1 from rdb$database", true},
        {"  SELECT ';' from rdb$database;", true},
        {"/* total */ select 1 from rdb$database", true},
        {"select(1) from rdb$database", true},
        {"update APURACAO_IMPOSTO set AP_VALOR = 0", false},
        {"select 1 from rdb$database; update X set Y = 1", false},
        {"with x as (select 1 a from rdb$database) select a from x", false},
        {"execute block as begin end", false},
        {"/* unclosed select 1", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSingleSelect(QString::fromUtf8(c.sql)), c.ok) << c.sql;
}

TEST(AssessmentHost, GravarCreDebKeepsTheRestOfTheRowAndReopensTheSubPeriod)
{
    Fixture f;
    // The sub-period starts as "2", so reading "0" afterwards shows that the write reopened it.
    f.data.subStates[{8, 7, "2"}] = "2";
    // Stored columns begin with RDC_ while the written ones begin with DC_, so the kept values
    // must be carried over under the other name.
    f.data.storedCreDeb = db::Row({"RDC_DESC_DEBITO1", "RDC_VAL_DEBITO1", "RDC_VAL_CREDITO1"},
                                  {db::Value("MANTIDA"), db::Value(Currency::fromUnits(5)), db::Value()});
    // The second call passes 8 as the kind: its 99 and NADA must not reach credit 1, nor disturb
    // the AJUSTE entry of the first call.
    f.run("Gravar_CreDeb(tipoICMS, 0, perSegundo, dcOutrosCreditos, orSegundo, 12.345, 'AJUSTE'); "
          "Gravar_CreDeb(tipoICMS, 0, perSegundo, 8, orPrimeiro, 99, 'NADA');");

    EXPECT_EQ(f.data.GetSituacaoImposto(1, 1, 7, "2", QDate(2024, 8, 1)), "0");
    QHash<QString, db::Value> written;
    // Inserting by name merges duplicates, so a column written twice would make the size check at
    // the end fall short.
    for (const auto& [k, v] : f.data.writtenCreDeb) written.insert(k, v);
    EXPECT_EQ(written.value("ID_IMPOSTO").toInt(), 7);
    EXPECT_EQ(written.value("DC_DESC_DEBITO1").toString(), "MANTIDA");
    EXPECT_EQ(written.value("DC_VAL_DEBITO1").toCurrency(), Currency::fromUnits(5));
    EXPECT_EQ(written.value("DC_PERIODO").toString(), "2");
    EXPECT_EQ(written.value("DC_EXERCICIO").toDate(), QDate(2024, 8, 1));
    EXPECT_EQ(written.value("DC_DESC_CREDITO2").toString(), "AJUSTE");
    // All three decimals survive; the amount is not rounded to cents.
    EXPECT_EQ(written.value("DC_VAL_CREDITO2").toCurrency(), money("12.345"));
    EXPECT_TRUE(written.value("DC_DESC_CREDITO1").isNull());
    EXPECT_EQ(written.value("DC_VAL_CREDITO1").toCurrency(), Currency());
    EXPECT_EQ(written.value("DC_VAL_ESP_ESTORNO_CREDITO3").toCurrency(), Currency());
    // The row is written whole, 53 distinct columns, not just the two the call changes.
    EXPECT_EQ(written.size(), 5 + 48);
}

TEST(AssessmentHost, DateRoutinesAndBranchValues)
{
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Worked values: 31 + 8 * 100 is 831; 31 January plus a month is cut to 29 February;
    // DaysBetween gives 29 even with the later date first; MonthsBetween counts full months, so 15
    // January to 14 March is 1 and to 15 March is 2.
    const Case cases[] = {
        {"IntToStr(DaysPerMonth(2024, 2))", "29"},
        {"IntToStr(ExtractDay(EncodeDate(2024, 8, 31)) + ExtractMonth(EncodeDate(2024, 8, 31)) * 100)", "831"},
        {"IntToStr(ExtractYear(IncMonth(EncodeDate(2024, 1, 31), 1)))", "2024"},
        {"IntToStr(ExtractDay(IncMonth(EncodeDate(2024, 1, 31), 1)))", "29"},
        {"IntToStr(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)))", "29"},
        {"IntToStr(MonthsBetween(EncodeDate(2024, 1, 15), EncodeDate(2024, 3, 14)))", "1"},
        {"IntToStr(MonthsBetween(EncodeDate(2024, 1, 15), EncodeDate(2024, 3, 15)))", "2"},
        {"IntToStr(ExtractDay(IncDay(EncodeDate(2024, 2, 28), 2)))", "1"},
        {"IntToStr(ExtractYear(IncYear(EncodeDate(2024, 2, 29), -1)))", "2023"},
        {"GetValue_Filial(Id_Empresa, Id_Filial, 'FL_NOME', '')", "MATRIZ"},
        {"GetValue_Filial(Id_Empresa, Id_Filial, 'FL_OUTRO', 'padrão')", "padrão"},
        {"IntToStr(Ano) + tipoSIMBAHIA + sdFatBruto + cf_OUTROS + impTrimestral", "2024100611T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        Fixture f;
        // Both sides are compared as text, which is why numeric expressions are wrapped in
        // IntToStr.
        f.run(QStringLiteral("if %1 = '%2' then Apuracao.Valor := 1;").arg(QString::fromUtf8(c.expression),
                                                                           QString::fromUtf8(c.expected)));
        EXPECT_EQ(f.pis().Valor, money("1"));
    }
    // A date moved out of the date range is an error, never an invalid date.
    for (const char* expression : {"IncDay(EncodeDate(9999, 12, 31), 1)", "IncDay(EncodeDate(2024, 1, 1), -9223372036854775807)",
                                   "IncMonth(EncodeDate(9999, 12, 1), 1)", "IncMonth(EncodeDate(2024, 1, 1), 4294967296)",
                                   "IncYear(EncodeDate(1, 6, 1), -1)"}) {
        // 4294967296 is 2 to the power 32: cut to 32 bits it would become 0 and return a valid
        // date, so the count must be checked at full width.
        SCOPED_TRACE(expression);
        Fixture f;
        EXPECT_TRUE(f.error(QStringLiteral("D := %1;").arg(QString::fromUtf8(expression))).contains("Data fora da faixa"));
    }
}

}  // namespace

namespace {

// The README's monthly ICMS formula: the debits of the exits less the
// credits of the entries and the credit carried in; a negative result pays
// nothing and carries its difference as the credit balance.
TEST(AssessmentHost, TheReadmesMonthlyFormulaPaysTheDifferenceOrCarriesTheCredit)
{
    // With exits of 7 and no credit carried in, entries of 2 leave 5 to pay; entries of 10 give
    // -3, so Valor becomes 0 and the balance 3. Gravar comes last, once both fields are settled.
    const QString formula = QStringLiteral(
        "Apuracao.Valor := Apuracao.Valor_Imposto(mvSaida) - Apuracao.Valor_Imposto(mvEntrada)\n"
        "                  - Apuracao.Valor_Sd_Anterior;\n"
        "if Apuracao.Valor < 0 then\n"
        "begin\n"
        "  Apuracao.Valor_Sd_Credor := 0 - Apuracao.Valor;\n"
        "  Apuracao.Valor := 0;\n"
        "end\n"
        "else\n"
        "  Apuracao.Valor_Sd_Credor := 0;\n"
        "Apuracao.Gravar;\n");
    struct Case {
        const char* entries;
        const char* valor;
        const char* credor;
    } const cases[] = {{"2", "5", "0"}, {"10", "0", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        Fixture f;
        f.data.totals[{12, 0, "1"}].imposto = money(c.entries);  // the exits' tax is 7
        // The fixture's dialog had already selected August with the old totals, so a new one is
        // built over the changed data.
        f.dlg = std::make_unique<TDlgApuracao>(f.data, Context{1, 1, 2024});
        f.dlg->Select(NodeRef::ofMonth(8));
        f.run(formula);
        // The expected figures hold only when no credit is carried in, so the case stops here
        // otherwise.
        ASSERT_EQ(f.pis().Valor_Sd_Anterior, Currency());
        EXPECT_EQ(f.pis().Valor, money(c.valor));
        EXPECT_EQ(f.pis().Valor_Sd_Credor, money(c.credor));
    }
}

}  // namespace
