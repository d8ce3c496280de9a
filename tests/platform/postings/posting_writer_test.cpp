// The posting writer on a database of the tests' Firebird server: two
// connections writing the same imported document, the one party two
// imports register at once, and the month's assessment reset.
#include "postings/parties.h"
#include "postings/posting_writer.h"

#include "firebird_server.h"
#include "posting_world.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <future>

using namespace fiscal;
using namespace fiscal::postings;

namespace {

db::Coordinates noServidor()
{
    const db::Coordinates arquivo = test::schemaDatabase();
    {
        db::Connection c;
        c.open(arquivo);
        test::run(c, test::postingWorld());
    }
    return test::FirebirdServer::shared().coordinates(arquivo.database);
}

db::Params entrada(int nota, const QString& chave = {})
{
    db::Params p{{"PID_LANCAMENTO", 0},      {"PLA_NOTA_FISCAL", nota},     {"PLA_ESPECIE", "NF"},
                 {"PLA_SERIE", "1"},         {"PID_REPRESENTANTE", 10},     {"PLA_EMISSAO", QDate(2026, 3, 5)},
                 {"PLA_ENTRADA", QDate(2026, 3, 5)}, {"PLA_TIPO", "0"},     {"PLA_IMPORTACAO", "S"}};
    if (!chave.isEmpty()) p.emplace_back("PLA_CHAVE_NFE", chave);
    return p;
}

int contar(db::Connection& c, const QString& sql) { return c.selectOne(sql).at(0).toInt(); }

// The first import holds the document in a transaction not ended; the
// second waits for it and then posts the document or finds it posted, as
// the first kept it or not.
struct Caso {
    const char* nome;
    bool comChave;
    bool primeiroConfirma;
};

class DoisEscritores : public ::testing::TestWithParam<Caso> {};

TEST_P(DoisEscritores, OSegundoEsperaOPrimeiroEVeSeEleFicou)
{
    const Caso caso = GetParam();
    const db::Coordinates banco = noServidor();
    db::Connection a, b;
    a.open(banco);
    b.open(banco);
    const db::Params doc = entrada(900, caso.comChave ? QStringLiteral("35260311111111111111550010000009001000009001") : QString());
    a.startTransactionIfNone();
    EscritorLancamentos primeiro(a, {1, 1, 1});
    ASSERT_TRUE(primeiro.cabecalho(Tabela::Entrada, doc));

    b.startTransactionIfNone();
    auto segundo = std::async(std::launch::async, [&] {
        EscritorLancamentos escritor(b, {1, 1, 1});
        return escritor.cabecalho(Tabela::Entrada, doc);
    });
    // The second import waits as long as the first holds the document.
    EXPECT_EQ(segundo.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
    if (caso.primeiroConfirma) a.commitIfActive();
    else a.rollbackIfActive();
    const Gravacao g = segundo.get();
    b.commitIfActive();
    EXPECT_EQ(g.lancado, !caso.primeiroConfirma);
    EXPECT_EQ(contar(a, QStringLiteral("select count(*) from LANCAMENTO_ENTRADA where LA_NOTA_FISCAL = 900")), 1);
}

INSTANTIATE_TEST_SUITE_P(PostingWriter, DoisEscritores,
                         ::testing::Values(Caso{"ChaveConfirmada", true, true}, Caso{"ChaveDesfeita", true, false},
                                           Caso{"NumeroConfirmado", false, true},
                                           Caso{"NumeroDesfeito", false, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Two imports meeting one new CNPJ at once register one party, with an id
// of the import's sequence rather than the company's highest + 1.
TEST(PostingWriter, DuasImportacoesCadastramUmaParte)
{
    const db::Coordinates banco = noServidor();
    db::Connection a, b;
    a.open(banco);
    b.open(banco);
    const QString cnpj = test::cnpjComDigitos(QStringLiteral("123456780001"));
    const auto procura = [&](db::Connection& c) {
        return [&c, cnpj] {
            const db::Row r = c.selectOne(QStringLiteral("select first 1 ID_REPRESENTANTE from REPRESENTANTE where "
                                                         "ID_EMPRESA = 1 and RE_CGC = :C order by ID_REPRESENTANTE"),
                                          {{"C", cnpj}});
            return r.isEmpty() ? 0 : r.at(0).toInt();
        };
    };
    const db::Params campos{{"PID_MUNICIPIO", 9999901}, {"PRE_RAZAO_SOCIAL", "FORNECEDOR"}, {"PRE_CGC", cnpj},
                            {"PRE_TIPO", "0"},          {"PID_USUARIO", 1}};
    a.startTransactionIfNone();
    CadastroPartes partesA(a, 1);
    const int idA = partesA.registra(procura(a), campos);
    b.startTransactionIfNone();
    auto segundo = std::async(std::launch::async, [&] { return CadastroPartes(b, 1).registra(procura(b), campos); });
    EXPECT_EQ(segundo.wait_for(std::chrono::milliseconds(400)), std::future_status::timeout);
    a.commitIfActive();
    const int idB = segundo.get();
    b.commitIfActive();
    EXPECT_EQ(idA, idB);
    EXPECT_NE(idA, 11);  // not the highest (10) + 1
    EXPECT_EQ(contar(a, QStringLiteral("select count(*) from REPRESENTANTE where ID_EMPRESA = 1 and RE_CGC = '%1'").arg(cnpj)), 1);
}

// A posting into an assessed month leaves it, and the rest of its year,
// to be assessed again; an earlier month stays as it was.
TEST(PostingWriter, OMesLancadoVoltaANaoApurado)
{
    db::Connection c;
    c.open(test::schemaDatabase());
    test::run(c, test::postingWorld());
    for (int m : {2, 3, 4})
        c.execute(QStringLiteral("insert into SITUACAO_APURACAO (ID_EMPRESA, ID_FILIAL, ST_EXERCICIO, ST_APURADO) "
                                 "values (1, 1, :M, '1')"),
                  {{"M", QDate(2026, m, 1)}});
    EscritorLancamentos escritor(c, {1, 1, 1});
    c.startTransactionIfNone();
    ASSERT_TRUE(escritor.cabecalho(Tabela::Entrada, entrada(901)));
    escritor.ResetaMeses();
    c.commitIfActive();
    const auto estado = [&](int m) {
        return c.selectOne(QStringLiteral("select ST_APURADO from SITUACAO_APURACAO where ID_EMPRESA = 1 and "
                                          "ID_FILIAL = 1 and ST_EXERCICIO = :M"),
                           {{"M", QDate(2026, m, 1)}})
            .at(0)
            .toString()
            .trimmed();
    };
    EXPECT_EQ(estado(2), QStringLiteral("1"));
    EXPECT_EQ(estado(3), QStringLiteral("0"));
    EXPECT_EQ(estado(4), QStringLiteral("0"));
}

}  // namespace
