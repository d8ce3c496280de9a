// The binding protocol over a small fake of the assessment: a record class
// with an amount property, a query class over rows in memory, a form object
// published as `self` and as the default instance, and host functions that
// raise the assessment's own texts.

#include "print_qstring.h"
#include "script/program.h"

#include <gtest/gtest.h>

#include <QHash>
#include <array>
#include <stdexcept>

using namespace fiscal::script;
using fiscal::Currency;

namespace {

// Takes the parsed value without testing it, so the text must be a valid amount.
Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// A result set held in memory. Rows are keyed by upper-case field names, because GetValue turns
// the name it is given into upper case. A position equal to the number of rows means the end.
struct FakeQuery {
    std::vector<QHash<QString, Value>> rows;
    std::size_t pos = 0;
};

// A tax record as the scripts see it. The saved amounts are copies taken by Gravar, so a test can
// tell what was stored from what was merely assigned.
struct FakeRecord {
    int idImposto = 0;
    QString nome;
    QString tipo;
    // Equal to the perPrimeiro constant, so both records are found when a script asks for that
    // period.
    QString periodo = "1";
    QDate vigora{2024, 1, 1};
    Currency valor, sdAnterior, sdCredor;
    std::array<Currency, 3> base{};
    int saved = 0;
    Currency savedValor, savedCredor;
};

struct FakeForm {
    FakeQuery qryExecSQL;
    std::vector<FakeRecord> records;
    // Points into the records vector, which therefore must not grow once this is set.
    FakeRecord* current = nullptr;
    QStringList sql;
};

// A host with its classes, objects and functions, plus the data behind them. The functions capture
// this object's address and the wrapped form points into it, so it must stay where it was built
// and outlive the programs run on it.
struct FakeAssessment {
    Host host;
    FakeForm form;

    FakeAssessment()
    {
        // Sized before the references below are taken; growing the vector later would leave them,
        // and the current pointer, dangling.
        form.records.resize(2);
        FakeRecord& icms = form.records[0];
        icms.idImposto = 5;
        icms.nome = "ICMS";
        icms.tipo = "02";
        icms.valor = money("1000.50");
        icms.sdAnterior = money("10.25");
        icms.base = {money("5000"), money("1234.56"), Currency()};
        FakeRecord& pis = form.records[1];
        pis.idImposto = 13;
        pis.nome = "PIS";
        pis.tipo = "12";
        // Scripts reach this record as Apuracao. Its amounts start at zero, so whatever a test
        // finds there was put there by the script; the ICMS record is reached through
        // Imposto_Apurado.
        form.current = &pis;
        // VALOR mixes two currency values with an integer and adds up to 303.30. AP_NULO is NULL
        // in the first two rows and 1 in the third, and each NULL carries its field name for the
        // error text.
        form.qryExecSQL.rows = {
            {{"VALOR", Value::currency(money("100.10"))}, {"AP_NULO", Value::null("AP_NULO")}},
            {{"VALOR", Value::currency(money("200.20"))}, {"AP_NULO", Value::null("AP_NULO")}},
            {{"VALOR", Value::integer(3)}, {"AP_NULO", Value::integer(1)}},
        };

        host.addConstant("True", Value::integer(1));
        host.addConstant("False", Value::integer(0));
        host.addConstant("mvEntrada", Value::integer(0));
        host.addConstant("mvSaida", Value::integer(1));
        host.addConstant("tipoICMS", Value::string("02"));
        host.addConstant("perPrimeiro", Value::string("1"));
        host.addConstant("Id_Empresa", Value::integer(1));

        auto apuracao = host.addClass<FakeRecord>("TApuracao");
        // A property given just a getter is read-only to scripts. Valor and Valor_Sd_Credor have a
        // setter as well.
        apuracao.property("Id_Imposto", Type::Integer, [](FakeRecord& r) { return Value::integer(r.idImposto); })
            .property("Nome_Imposto", Type::String, [](FakeRecord& r) { return Value::string(r.nome); })
            .property("Vigora", Type::Date, [](FakeRecord& r) { return Value::date(r.vigora); })
            .property("SaldoAtualizado", Type::Boolean, [](FakeRecord&) { return Value::boolean(true); })
            .property(
                "Valor", Type::Currency, [](FakeRecord& r) { return Value::currency(r.valor); },
                [](FakeRecord& r, const Value& v) { r.valor = v.asCurrency(); })
            .property("Valor_Sd_Anterior", Type::Currency, [](FakeRecord& r) { return Value::currency(r.sdAnterior); })
            .property(
                "Valor_Sd_Credor", Type::Currency, [](FakeRecord& r) { return Value::currency(r.sdCredor); },
                [](FakeRecord& r, const Value& v) { r.sdCredor = v.asCurrency(); })
            .method("Valor_Base", {Param{Type::Integer}},
                    [](FakeRecord& r, Args& a) {
                        // The array does no checking of its own, so an index outside 0 to 2 has to
                        // be turned into the script's error before the access below.
                        if (a.integer(0) < 0 || a.integer(0) > 2)
                            throw RuntimeError("limite de vetor da variável 'Valor Base' excedido !");
                        return Value::currency(r.base[a.integer(0)]);
                    })
            .method("Gravar", {}, [](FakeRecord& r, Args&) {
                // Counts the calls and copies the amounts as they stand now; later assignments do
                // not alter the copies.
                ++r.saved;
                r.savedValor = r.valor;
                r.savedCredor = r.sdCredor;
                return Value();
            });

        auto query = host.addClass<FakeQuery>("TQuery");
        query
            .method("GetValue", {Param{Type::String}},
                    [](FakeQuery& q, Args& a) {
                        // Reading at the end raises an error, as there is no row to look in. A
                        // script has to test Eof first.
                        if (q.pos >= q.rows.size()) throw RuntimeError("Fim dos registros");
                        // Makes field names case-insensitive: 'valor' finds the VALOR column.
                        auto it = q.rows[q.pos].constFind(a.string(0).toUpper());
                        if (it == q.rows[q.pos].constEnd())
                            throw RuntimeError(QStringLiteral("Campo '%1' não encontrado").arg(a.string(0)));
                        return *it;
                    })
            .method("First", {}, [](FakeQuery& q, Args&) { q.pos = 0; return Value(); })
            .method("Next", {}, [](FakeQuery& q, Args&) { if (q.pos < q.rows.size()) ++q.pos; return Value(); })
            .method("Eof", {}, [](FakeQuery& q, Args&) { return Value::integer(q.pos >= q.rows.size() ? 1 : 0); });

        auto formClass = host.addClass<FakeForm>("TDlgApuracao");
        // Wraps the form's one query anew at each read. The wrappers share its address, which is
        // why a script finds self.qryExecSQL equal to qryExecSQL.
        formClass.property("qryExecSQL", Type::Object,
                           [query](FakeForm& f) { return query.wrap(&f.qryExecSQL); });
        host.addObject("self", formClass.wrap(&form));
        // Lets a script name the form's members bare, as in qryExecSQL.First without self in
        // front.
        host.setDefaultInstance(formClass.wrap(&form));

        // Looks at the current record when called, not when registered, so a test can switch
        // records between compiling and running.
        host.addFunction("Apuracao", {}, [this, apuracao](Args&) { return apuracao.wrap(form.current); });
        host.addFunction("Imposto_Apurado", {Param{Type::String}, Param{Type::Integer}, Param{Type::String}},
                         [this, apuracao](Args& a) {
                             // Type or code is enough, but the period must match too, and the
                             // first record that fits wins. ('', 13, '1') finds PIS by its code,
                             // and ('02', 0, '1') finds ICMS by its type.
                             for (FakeRecord& r : form.records)
                                 if ((r.tipo == a.string(0) || r.idImposto == a.integer(1)) && r.periodo == a.string(2))
                                     return apuracao.wrap(&r);
                             throw RuntimeError(QStringLiteral("O Imposto do tipo [%1], com o código [%2] para o período [%3] "
                                                               "não foi encontrado na lista de impostos do mês !")
                                                    .arg(a.string(0))
                                                    .arg(a.integer(1))
                                                    .arg(a.string(2)));
                         });
        host.addFunction("ExecSQL", {Param{Type::String}}, [this, query](Args& a) {
            // No SQL is run: the text is logged for the test to compare, and the query goes back
            // to its first row. The rows are the same whatever the text.
            form.sql << a.string(0);
            form.qryExecSQL.pos = 0;
            return query.wrap(&form.qryExecSQL);
        });
        host.addFunction("NomeDe", {Param{Type::Object}}, [](Args& a) {
            // A script's nil arrives as a null pointer and gives an empty name.
            FakeRecord* r = a.object<FakeRecord>(0);
            return Value::string(r ? r->nome : QString());
        });
        // Throws a standard exception and not the script's own RuntimeError, to show that errors
        // from below reach the caller with the script's line and the same text.
        host.addFunction("Falha", {}, [](Args&) -> Value { throw std::runtime_error("lock conflict on no wait transaction"); });
        host.setStepLimit(100000);
    }

    // The program is discarded after the run, so tests that read script variables compile and keep
    // one themselves.
    void run(const QString& source) { Program::compile(host, source).run(); }
    FakeRecord& pis() { return form.records[1]; }
};

TEST(ScriptHost, FormulaOverAQueryStoresAnExactAmount)
{
    FakeAssessment a;
    // The rows add up to 303.30, and 303.30 * 1.65 / 100 = 5.00445 has one decimal more than an
    // amount holds. The rounding to four decimals has to wait until the value is assigned to
    // Valor.
    a.run(R"(
        var Q: TQuery;
            Total;
        begin
          Total := 0;
          Q := ExecSQL('select VALOR from APURACAO_IMPOSTO_MES');
          Q.First;
          while not Q.Eof do
          begin
            Total := Total + Q.GetValue('valor');
            Q.Next;
          end;
          Apuracao.Valor := Total * 1.65 / 100;
          Apuracao.Valor_Sd_Credor := Apuracao.Valor_Sd_Anterior + 0.125;
          Apuracao.Gravar;
        end.)");
    EXPECT_EQ(a.pis().saved, 1);
    EXPECT_EQ(a.pis().savedValor, money("5.0045"));  // 5.00445, halves away from zero
    EXPECT_EQ(a.pis().savedCredor, money("0.125"));
    EXPECT_EQ(a.form.sql, QStringList{"select VALOR from APURACAO_IMPOSTO_MES"});
    // The loop stops one past the last index, where Eof turns true.
    EXPECT_EQ(a.form.qryExecSQL.pos, 3u);
}

TEST(ScriptHost, AmountsAssignedToValorBecomeCurrency)
{
    struct Case {
        const char* source;
        const char* valor;
    };
    // Rounding happens on assignment and not in between: 1 / 3 * 3 gives 1.0000, where rounding
    // the quotient first would give 0.9999. Halves go away from zero on both sides, and 1234.56 *
    // 0.18 = 222.2208 needs no rounding.
    const Case cases[] = {
        {"Apuracao.Valor := 2;", "2.0000"},
        {"Apuracao.Valor := 10 / 3;", "3.3333"},
        {"Apuracao.Valor := 2 / 3;", "0.6667"},
        {"Apuracao.Valor := 1.005;", "1.0050"},
        {"Apuracao.Valor := 0.00005;", "0.0001"},
        {"Apuracao.Valor := -0.00005;", "-0.0001"},
        {"Apuracao.Valor := 1 / 3 * 3;", "1.0000"},
        {"Apuracao.Valor := Imposto_Apurado(tipoICMS, 0, perPrimeiro).Valor_Base(mvSaida) * 0.18;", "222.2208"},
        {"Apuracao.Valor := Apuracao.Valor + 0.1; Apuracao.Valor := Apuracao.Valor * 3;", "0.3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // A new host for each case, since the last one adds to Valor and relies on it starting at
        // zero.
        FakeAssessment a;
        a.run(QString::fromUtf8(c.source));
        EXPECT_EQ(a.pis().valor, money(c.valor));
    }
}

TEST(ScriptHost, MemberChainsAndPublishedObjects)
{
    struct Case {
        const char* expr;
        const char* expected;
    };
    // The expected text is a type name followed by the value, with a decimal comma for amounts.
    // Comparisons and Boolean properties come back as the integer 1 or 0, and objects are equal
    // when they stand for the same record.
    const Case cases[] = {
        {"Imposto_Apurado(tipoICMS, 0, perPrimeiro).Nome_Imposto", "texto 'ICMS'"},
        {"Imposto_Apurado('', 13, '1').Valor_Sd_Anterior", "moeda 0,0000"},
        {"Imposto_Apurado('02', 0, '1').Valor - 0.50", "moeda 1000,0000"},
        {"ExecSQL('select 1').GetValue('VALOR')", "moeda 100,1000"},
        {"Apuracao.Vigora < EncodeDate(2024, 2, 1)", "inteiro 1"},
        {"Apuracao.SaldoAtualizado", "inteiro 1"},
        {"Apuracao.Id_Imposto * 2", "inteiro 26"},
        {"NomeDe(Imposto_Apurado(tipoICMS, 0, perPrimeiro))", "texto 'ICMS'"},
        {"NomeDe(nil)", "texto ''"},
        {"Apuracao = Imposto_Apurado('12', 0, '1')", "inteiro 1"},
        {"Apuracao <> Imposto_Apurado('02', 0, '1')", "inteiro 1"},
        // `self` and the default instance reach the same published query
        {"self.qryExecSQL = qryExecSQL", "inteiro 1"},
        {"SELF.QRYEXECSQL.eof", "inteiro 0"},
        {"Id_Empresa", "inteiro 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        FakeAssessment a;
        // The expression is assigned to R, an undeclared variable that comes into being through
        // the assignment and is read back after the run.
        Program p = Program::compile(a.host, QStringLiteral("R := %1;").arg(QString::fromUtf8(c.expr)));
        p.run();
        EXPECT_EQ(debugText(p.variable("R")), QString::fromUtf8(c.expected));
    }
}

TEST(ScriptHost, ParameterlessMethodsWithoutParentheses)
{
    FakeAssessment a;
    // Calls with and without parentheses must do the same, also where the last statement before an
    // end has no semicolon.
    Program p = Program::compile(a.host, R"(
        N := 0;
        qryExecSQL.First;
        while not qryExecSQL.Eof do begin
          N := N + 1;
          qryExecSQL.Next
        end;
        self.qryExecSQL.First();
        Apuracao.Gravar;
        Apuracao.Gravar();)");
    p.run();
    EXPECT_EQ(debugText(p.variable("N")), "inteiro 3");
    // The loop leaves the position at 3, so zero shows that First() with parentheses did run.
    EXPECT_EQ(a.form.qryExecSQL.pos, 0u);
    // One call was written each way, and both counted.
    EXPECT_EQ(a.pis().saved, 2);
}

TEST(ScriptHost, NullFromGetValue)
{
    FakeAssessment a;
    try {
        a.run("Q := ExecSQL('x');\nApuracao.Valor := Q.GetValue('AP_NULO') + 1;");
        FAIL() << "ran";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.message(), "Valor nulo (NULL) do campo 'AP_NULO' usado em uma expressão");
        EXPECT_EQ(e.line(), 2);
    }
    // Stored as it is, a NULL is refused by the amount as well ...
    try {
        a.run("Apuracao.Valor := ExecSQL('x').GetValue('AP_NULO');");
        FAIL() << "ran";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.message(), "Valor nulo (NULL) do campo 'AP_NULO' usado em uma expressão");
    }
    // A condition, a not, a comparison and a negation each refuse a NULL. ExecSQL goes back to the
    // first row, where AP_NULO is NULL, so sharing one host among the scripts does no harm.
    for (const char* source : {"if ExecSQL('x').GetValue('AP_NULO') then X := 1;", "X := not ExecSQL('x').GetValue('AP_NULO');",
                               "X := ExecSQL('x').GetValue('AP_NULO') = 0;", "X := -ExecSQL('x').GetValue('AP_NULO');"}) {
        SCOPED_TRACE(source);
        EXPECT_THROW(a.run(source), RuntimeError);
    }
    // ... and a formula may test for it.
    a.run(R"(
        Total := 0;
        Q := ExecSQL('x');
        while not Q.Eof do begin
          V := Q.GetValue('AP_NULO');
          if not VarIsNull(V) then Total := Total + V;
          Q.Next;
        end;
        Apuracao.Valor := Total;)");
    // The two NULL rows are skipped and the third adds its 1.
    EXPECT_EQ(a.pis().valor, money("1"));
}

TEST(ScriptHost, ErrorsOfTheHostAndTheBinding)
{
    struct Case {
        const char* source;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"X := 1;\nX := Apuracao.Valor_Base(3);", 2, "limite de vetor da variável 'Valor Base' excedido !"},
        {"X := Apuracao.Valor_Base(-1);", 1, "limite de vetor da variável 'Valor Base' excedido !"},
        {"X := 1;\n\nX := Imposto_Apurado('99', 7, '1');", 3,
         "O Imposto do tipo [99], com o código [7] para o período [1] não foi encontrado na lista de impostos do mês !"},
        {"X := Imposto_Apurado('99', 7, '1').Valor;", 1,
         "O Imposto do tipo [99], com o código [7] para o período [1] não foi encontrado na lista de impostos do mês !"},
        {"Apuracao.Vigora := Date;", 1, "A propriedade 'Vigora' é somente leitura"},
        {"Apuracao.Valor_Sd_Anterior := 1;", 1, "A propriedade 'Valor_Sd_Anterior' é somente leitura"},
        {"Apuracao.Valr := 1;", 1, "A classe TApuracao não possui o membro 'Valr'"},
        {"X := Apuracao.Valr;", 1, "A classe TApuracao não possui o membro 'Valr'"},
        {"Apuracao.Valor := 'abc';", 1, "Tipos incompatíveis: esperado moeda, recebido texto"},
        {"Apuracao.Valor := Apuracao;", 1, "Tipos incompatíveis: esperado moeda, recebido objeto"},
        {"Apuracao.Gravar(1);", 1, "Número de argumentos incorreto para 'Gravar'"},
        {"X := Apuracao.Valor_Base;", 1, "Número de argumentos incorreto para 'Valor_Base'"},
        {"X := Apuracao.Valor(1);", 1, "'Valor' é uma propriedade, não um método"},
        {"Apuracao.Gravar := 1;", 1, "Não é possível atribuir ao método 'Gravar'"},
        {"X := Apuracao.Valor_Base('0');", 1, "Tipos incompatíveis: esperado inteiro, recebido texto"},
        {"X := NomeDe(qryExecSQL);", 1, "Tipos incompatíveis: objeto TQuery não esperado aqui"},
        {"X := NomeDe(1);", 1, "Tipos incompatíveis: esperado objeto, recebido inteiro"},
        {"X := Apuracao < Apuracao;", 1, "Tipos incompatíveis para o operador '<': objeto e objeto"},
        // an error of the program beneath (the database) reaches the formula's caller with the line
        {"\nX := Falha;", 2, "lock conflict on no wait transaction"},
        // only what the host published is there
        {"self.Close;", 1, "A classe TDlgApuracao não possui o membro 'Close'"},
        {"X := qryExecSQL.SQL;", 1, "A classe TQuery não possui o membro 'SQL'"},
        // a published component is not a variable to overwrite
        {"qryExecSQL := nil;", 1, "A propriedade 'qryExecSQL' é somente leitura"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        FakeAssessment a;
        try {
            a.run(QString::fromUtf8(c.source));
            // Records the failure and goes on to the other cases, where FAIL would leave the whole
            // test.
            ADD_FAILURE() << "ran";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            EXPECT_EQ(e.line(), c.line);
        }
    }
}

TEST(ScriptHost, NamesOutsideTheHostDoNotCompile)
{
    for (const char* source : {"X := QProcess;", "System('rm -rf /');", "X := ShellExecute(0);", "X := Application.Terminate;",
                               "X := TQuery;", "Y := Sender;"}) {
        SCOPED_TRACE(source);
        FakeAssessment a;
        try {
            // Compiles without running, so the names are refused before any statement takes
            // effect. TQuery is refused as a value here, although a var section may use it as a
            // type.
            Program::compile(a.host, QString::fromUtf8(source));
            ADD_FAILURE() << "compiled";
        } catch (const CompileError& e) {
            // Just the start is compared, because the rest of the message may differ from name to
            // name.
            EXPECT_TRUE(e.message().startsWith("Identificador não declarado")) << e.what();
        }
    }
}

TEST(ScriptHost, ConstantsAndObjectsAreReadWhenTheProgramRuns)
{
    FakeAssessment a;
    Program p = Program::compile(a.host, "R := Id_Empresa; Apuracao.Valor := Id_Empresa;");
    // Adding a name again replaces its value, and case does not matter: the compiled Id_Empresa, 1
    // until now, reads 7.
    a.host.addConstant("ID_EMPRESA", Value::integer(7));
    // Switched after compiling, so the assignment has to land in the ICMS record and not in PIS.
    a.form.current = &a.form.records[0];
    p.run();
    EXPECT_EQ(debugText(p.variable("R")), "inteiro 7");
    EXPECT_EQ(a.form.records[0].valor, money("7"));
}

TEST(ScriptHost, HostRoutinesReplaceStandardOnes)
{
    FakeAssessment a;
    // Registered before compiling, so that Date in the script means this routine. The fixed day
    // makes the month 3 whenever the test is run.
    a.host.addFunction("Date", {}, [](Args&) { return Value::date(QDate(2024, 3, 31)); });
    // DecodeDate writes the year, month and day into its last three arguments, which the script
    // has not declared beforehand.
    Program p = Program::compile(a.host, "DecodeDate(Date, A, M, D); R := M;");
    p.run();
    EXPECT_EQ(debugText(p.variable("R")), "inteiro 3");
}

}  // namespace
