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

Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

struct FakeQuery {
    std::vector<QHash<QString, Value>> rows;
    std::size_t pos = 0;
};

struct FakeRecord {
    int idImposto = 0;
    QString nome;
    QString tipo;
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
    FakeRecord* current = nullptr;
    QStringList sql;
};

struct FakeAssessment {
    Host host;
    FakeForm form;

    FakeAssessment()
    {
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
        form.current = &pis;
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
                        if (a.integer(0) < 0 || a.integer(0) > 2)
                            throw RuntimeError("limite de vetor da variável 'Valor Base' excedido !");
                        return Value::currency(r.base[a.integer(0)]);
                    })
            .method("Gravar", {}, [](FakeRecord& r, Args&) {
                ++r.saved;
                r.savedValor = r.valor;
                r.savedCredor = r.sdCredor;
                return Value();
            });

        auto query = host.addClass<FakeQuery>("TQuery");
        query
            .method("GetValue", {Param{Type::String}},
                    [](FakeQuery& q, Args& a) {
                        if (q.pos >= q.rows.size()) throw RuntimeError("Fim dos registros");
                        auto it = q.rows[q.pos].constFind(a.string(0).toUpper());
                        if (it == q.rows[q.pos].constEnd())
                            throw RuntimeError(QStringLiteral("Campo '%1' não encontrado").arg(a.string(0)));
                        return *it;
                    })
            .method("First", {}, [](FakeQuery& q, Args&) { q.pos = 0; return Value(); })
            .method("Next", {}, [](FakeQuery& q, Args&) { if (q.pos < q.rows.size()) ++q.pos; return Value(); })
            .method("Eof", {}, [](FakeQuery& q, Args&) { return Value::integer(q.pos >= q.rows.size() ? 1 : 0); });

        auto formClass = host.addClass<FakeForm>("TDlgApuracao");
        formClass.property("qryExecSQL", Type::Object,
                           [query](FakeForm& f) { return query.wrap(&f.qryExecSQL); });
        host.addObject("self", formClass.wrap(&form));
        host.setDefaultInstance(formClass.wrap(&form));

        host.addFunction("Apuracao", {}, [this, apuracao](Args&) { return apuracao.wrap(form.current); });
        host.addFunction("Imposto_Apurado", {Param{Type::String}, Param{Type::Integer}, Param{Type::String}},
                         [this, apuracao](Args& a) {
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
            form.sql << a.string(0);
            form.qryExecSQL.pos = 0;
            return query.wrap(&form.qryExecSQL);
        });
        host.addFunction("NomeDe", {Param{Type::Object}}, [](Args& a) {
            FakeRecord* r = a.object<FakeRecord>(0);
            return Value::string(r ? r->nome : QString());
        });
        host.addFunction("Falha", {}, [](Args&) -> Value { throw std::runtime_error("lock conflict on no wait transaction"); });
        host.setStepLimit(100000);
    }

    void run(const QString& source) { Program::compile(host, source).run(); }
    FakeRecord& pis() { return form.records[1]; }
};

TEST(ScriptHost, FormulaOverAQueryStoresAnExactAmount)
{
    FakeAssessment a;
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
    EXPECT_EQ(a.form.qryExecSQL.pos, 3u);
}

}  // namespace
