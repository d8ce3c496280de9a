// The month's R-2010 and R-2020 events built from the staging rows of a
// fiscal database, as the sending step receives them, and the batch table
// with its file.
#include "reinf_envio.h"
#include "reinf_geracao.h"
#include "reinf_protocolos.h"

#include "fis_quillon_exception.h"
#include "fis_reinf_eventos.h"
#include "fis_reinf_r2010_r2020.h"
#include "tela_reinf.h"
#include "test_certificates.h"
#include "testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::events::telas;
using namespace fiscal::events::reinf;

namespace {

// What reached the sending step for one batch.
struct TLoteEnviado {
    // The event code handed to the callback, such as R-2010, kept as text so a test can see which
    // builder ran.
    QString codigo;
    int lote = 0;
    // Count of all events in the component at the moment of dispatch, whatever their type. The XML
    // and totals below are filled only when there is exactly one R-2010, or failing that exactly
    // one R-2020.
    int eventos = 0;
    QString xml;  // the batch's one event as written
    // The document is the provider's for R-2010 and the service taker's for R-2020. The receipt
    // and indCPRB are read from R-2010 alone and stay empty for R-2020.
    QString documento, recibo, indCPRB, tpServico;
    TIndRetificacao indRetif = TIndRetificacao::trOriginal;
    // Starts at CPF so that the R-2020 test, which expects CNPJ, passes only if the event really
    // set the type.
    TtpInsc tpInscTomador = TtpInsc::tiCPF;
    QStringList notas;
    // The first three are the totals the event itself carries. somaBrutos is added up here from
    // the event's invoices, so a test can hold the event's gross total against its own lines.
    Currency bruto, base, retencao, somaBrutos;
    // A copy taken inside the callback, so it can still be compared and saved to a file after the
    // generator is gone.
    TTabelaLote tabela;
};

// Gives each test a fiscal database filled from the same SQL script, and a way to run the
// generator with a recorder in place of the sending step. The label and the document list of the
// last run stay in the fixture for the test to check.
class GeracaoReinf : public ::testing::Test {
protected:
    void SetUp() override
    {
        conexao.open(test::schemaDatabase(QStringLiteral("reinf_geracao.fdb")));
        conexao.startTransactionIfNone();
        test::runFixture(conexao, QStringLiteral("events/screens/reinf_servicos.sql"));
        // The rows must be committed here: the screen tests open a second connection to this
        // database, which would not see uncommitted rows.
        conexao.commitIfActive();
    }

    // Runs the generator for one event code and returns one record per batch, in the order the
    // batches were dispatched. When a pointer is given, it receives the batch count that the
    // generator reports, which a test can compare with what was recorded.
    std::vector<TLoteEnviado> Gerar(const QString& codigo, int* lotes = nullptr)
    {
        std::vector<TLoteEnviado> enviados;
        // Several of these values come back in the expected results: the month as "Apuração :
        // 2024-03", the version text in verProc, and 99888777 in the DETALHE column of the batch
        // table.
        TContextoGeracao c{1, 1, QDate(2024, 3, 1), QStringLiteral("v2_01_02"), 1, QStringLiteral("99888777"), 0};
        // The callback stands where the batch would be sent and runs during GerarEventos. It
        // captures locals by reference, which holds because the generator is itself a local and
        // ends with this method.
        TGeradorReinf g(conexao, componente, c, [&](TFisReinf& comp, TTabelaLote& tabela, const QString& cod, int lote) {
            TLoteEnviado e;
            e.codigo = cod;
            e.lote = lote;
            e.tabela = tabela;
            // The component is shared by all batches of a run, so whatever a test needs is copied
            // out now. The tests expect a count of 1 in every batch, which also shows that events
            // do not pile up from one batch to the next.
            TReinfEventos& ev = comp.Eventos().ReinfEventos();
            e.eventos = ev.Count();
            // Points at the part that provider and taker have in common, so totals and invoices
            // are read by one piece of code for both events. It stays null for other event types,
            // and the amounts are then not filled.
            TServicosRetencao* s = nullptr;
            if (ev.R2010().Count() == 1) {
                TevtServTom& t = ev.R2010().Items(0).evtServTom();
                // GerarXML has to run before XML() is read, since it builds the text. A failure is
                // reported without stopping the run, so the remaining batches are still recorded.
                EXPECT_TRUE(t.GerarXML());
                e.xml = t.XML();
                e.indRetif = t.ideEvento.indRetif;
                e.recibo = t.ideEvento.NrRecibo;
                e.documento = t.infoServTom.ideEstabObra.idePrestServ.cnpjPrestador;
                e.indCPRB = indCPRBToStr(t.infoServTom.ideEstabObra.idePrestServ.indCPRB);
                s = &t.infoServTom.ideEstabObra.idePrestServ;
            } else if (ev.R2020().Count() == 1) {
                // The taker's registration type is recorded as well, because the taker is
                // identified by a type and a number, while R-2010 has a plain CNPJ field for the
                // provider.
                TevtServPrest& p = ev.R2020().Items(0).evtServPrest();
                EXPECT_TRUE(p.GerarXML());
                e.xml = p.XML();
                e.indRetif = p.ideEvento.indRetif;
                e.documento = p.infoServPrest.ideEstabPrest.ideTomador.nrInscTomador;
                e.tpInscTomador = p.infoServPrest.ideEstabPrest.ideTomador.tpInscTomador;
                s = &p.infoServPrest.ideEstabPrest.ideTomador;
            }
            if (s) {
                e.bruto = s->vlrTotalBruto;
                e.base = s->vlrTotalBaseRet;
                e.retencao = s->vlrTotalRetPrinc;
                for (int i = 0; i < s->nfs.Count(); ++i) {
                    e.notas << s->nfs.Items(i).numDocto;
                    e.somaBrutos += s->nfs.Items(i).vlrBruto;
                    // Each invoice overwrites the value, so the last one's first service type
                    // remains. Reading item 0 requires every invoice to carry at least one service
                    // type.
                    e.tpServico = s->nfs.Items(i).infoTpServ.Items(0).tpServico;
                }
            }
            // The record can be moved because s points into the component, not into e, and nothing
            // reads e afterwards.
            enviados.push_back(std::move(e));
        });
        const int n = g.GerarEventos(codigo);
        if (lotes) *lotes = n;
        // Both must be read before the generator goes out of scope. They describe the latest run,
        // so a test that calls Gerar again sees the new values.
        lista = g.ListaID_Lancamento();
        rotulo = g.Rotulo();
        return enviados;
    }

    db::Connection conexao;
    // One component serves every Gerar call of a test, so a later run starts with whatever the
    // previous one left in it.
    TFisReinf componente;
    QStringList lista;
    QString rotulo;
};

// Two party rows of one CNPJ make two grouped rows; each event lists its
// own party's invoices, never the other's as well.
TEST_F(GeracaoReinf, DoisCadastrosDoMesmoCnpjCadaEventoComAsSuasNotas)
{
    conexao.startTransactionIfNone();
    // Adds party 9 with the CNPJ that the first provider already has, its March posting of invoice
    // 520 for 300.00 with tax 20 (11% of 300.00 is 33.00), and the matching staging row. All four
    // are needed for a second event with the same document.
    for (const char* sql : {
             "INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CGC, RE_CPF) "
             "VALUES (1, 9, 'PRESTADOR A DE NOVO', '11222333000181', NULL)",
             "INSERT INTO LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
             "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, "
             "ID_USUARIO, DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) "
             "VALUES (1, 1, 40, 520, 520, 'NFS', '1', 9, '2024-03-15', 300.000, '0', 1, '2024-03-31 10:00:00', 0, 0, 0, 1, 1)",
             "INSERT INTO ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
             "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
             "VALUES (1, 1, 40, 20, 300.000, 11, 33.000, 0, 0, 300.000)",
             "INSERT INTO R2010 (ID_EMPRESA, ID_FILIAL, ID_NOTA, SERIE, PERAPUR, TPINSC, NRINSC, TPINSCESTAB, "
             "NRINSCESTAB, INDOBRA, TPSERVICO, CNPJPRESTADOR, TIPO_ENVIO, INDCPRB) "
             "VALUES (1, 1, 520, '1', '2024-03', 1, '99888777', 1, '99888777000166', 0, 7, '11222333000181', 'P', 0)"})
        conexao.execute(QString::fromLatin1(sql));
    // Ends the transaction opened above, so the generator reads the new rows as committed data.
    conexao.commitIfActive();

    // One text per event of this CNPJ, made of its invoice numbers and gross total. Events of the
    // other providers are skipped.
    QStringList doPrestador;
    for (const TLoteEnviado& e : Gerar(QStringLiteral("R-2010")))
        if (e.documento == QStringLiteral("11222333000181"))
            doPrestador << e.notas.join(QLatin1Char(',')) + QStringLiteral(" ") + QString::number(e.bruto.toDouble(), 'f', 2);
    // Sorting makes the check independent of the order in which the two parties are processed.
    doPrestador.sort();
    // If invoices were matched by CNPJ alone, both events would list 500, 501 and 520 with a gross
    // of 3300.50. Here the amounts stay apart as 3000.50 and 300.00.
    EXPECT_EQ(doPrestador, (QStringList{QStringLiteral("500,501 3000.50"), QStringLiteral("520 300.00")}))
        << doPrestador.join(QLatin1Char('|')).toStdString();
}

TEST_F(GeracaoReinf, ServicosTomadosDoMesUmEventoPorPrestadorETipoEmLotesProprios)
{
    const std::vector<TLoteEnviado> l = Gerar(QStringLiteral("R-2010"));
    // Ordered by the party number; the 'E' row, the April row and the April
    // posting are never read.
    struct Esperado {
        const char* documento;
        QStringList notas;
        const char* tpServico;
        // Amounts are kept as decimal text and converted by test::money, so the comparison is made
        // in the money type and not through a binary fraction.
        const char* bruto;
        const char* base;
        const char* retencao;
        TIndRetificacao indRetif;
        const char* recibo;
        const char* indCPRB;
    };
    const TIndRetificacao orig = TIndRetificacao::trOriginal;
    const std::vector<Esperado> esperados{
        {"11222333000181", {"500", "501"}, "100000007", "3000.5", "200", "22.02", orig, "", "0"},
        // A CPF goes where the layout wants a CNPJ: validation refuses it
        // before it is sent.
        {"12345678909", {"600"}, "100000007", "300", "30", "3.3", orig, "", "0"},
        // Two service types, two events, each with all the invoices.
        {"22333444000100", {"700", "701"}, "100000007", "400", "40", "4.4", orig, "", "0"},
        {"22333444000100", {"700", "701"}, "100000009", "400", "40", "4.4", orig, "", "0"},
        // Same invoice number as the first provider: paired by document.
        // Its invoice without a staging row counts in the gross total too.
        {"44555666000199", {"500", "510"}, "100000007", "800", "50", "5.5", TIndRetificacao::trRetificacao,
         "1.2.0000000000000000042", "1"},
    };
    // Must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(l.size(), esperados.size());
    for (size_t i = 0; i < l.size(); ++i) {
        const Esperado& e = esperados[i];
        SCOPED_TRACE(e.documento);
        EXPECT_EQ(l[i].codigo, QStringLiteral("R-2010"));
        // Batch numbers start at 1 and rise by one without gaps, also where one provider fills two
        // batches.
        EXPECT_EQ(l[i].lote, int(i) + 1);
        EXPECT_EQ(l[i].eventos, 1);
        EXPECT_EQ(l[i].documento, QString::fromLatin1(e.documento));
        EXPECT_EQ(l[i].notas, e.notas);
        EXPECT_EQ(l[i].tpServico, QString::fromLatin1(e.tpServico));
        EXPECT_EQ(l[i].bruto, test::money(e.bruto));
        // The event's total has to equal the sum of the invoices it lists. For the last provider
        // that is 800 over invoices 500 and 510.
        EXPECT_EQ(l[i].somaBrutos, l[i].bruto);
        EXPECT_EQ(l[i].base, test::money(e.base));
        EXPECT_EQ(l[i].retencao, test::money(e.retencao));
        EXPECT_EQ(l[i].indRetif, e.indRetif);
        // Empty for the four originals; the rectification has to name the receipt of the event it
        // replaces.
        EXPECT_EQ(l[i].recibo, QString::fromLatin1(e.recibo));
        EXPECT_EQ(l[i].indCPRB, QString::fromLatin1(e.indCPRB));
        EXPECT_EQ(l[i].tabela.Linhas(), 1);
        EXPECT_EQ(l[i].tabela.Valor(0, QStringLiteral("OPERACAO")), QStringLiteral("INCLUSAO"));
        EXPECT_EQ(l[i].tabela.Valor(0, QStringLiteral("DETALHE")),
                  QStringLiteral(" Empresa : CNPJ/CPF : 99888777 Apuração : 2024-03"));
        // The list has one entry per batch, not per provider, so 22333444000100 appears at
        // positions 2 and 3.
        EXPECT_EQ(lista.at(int(i)), QString::fromLatin1(e.documento));
    }
    // The label keeps the text of the last batch, with the number padded to three digits.
    EXPECT_EQ(rotulo, QStringLiteral("Gerando Evento R-2010 [ LOTE 005 ]..."));
    // The XML writes amounts with a decimal comma and two places, so the 3000.5 held by the event
    // becomes 3000,50.
    const QString& xml = l[0].xml;
    for (const char* s : {"<tpServico>100000007</tpServico>", "<serie>0</serie>", "<numDocto>500</numDocto>",
                          "<vlrTotalBaseRet>200,00</vlrTotalBaseRet>", "<vlrTotalRetPrinc>22,02</vlrTotalRetPrinc>",
                          "<vlrTotalBruto>3000,50</vlrTotalBruto>", "<vlrBaseRet>100,00</vlrBaseRet>",
                          "<cnpjPrestador>11222333000181</cnpjPrestador>", "<verProc>v2_01_02</verProc>"})
        EXPECT_TRUE(xml.contains(QLatin1String(s))) << s << "\n" << xml.toStdString();
    EXPECT_TRUE(l[4].xml.contains(QLatin1String("<nrRecibo>1.2.0000000000000000042</nrRecibo>")));
    EXPECT_TRUE(l[4].xml.contains(QLatin1String("<indCPRB>1</indCPRB>")));

    // The batch number is padded to three digits, company and branch to five.
    const QString arquivo = test::tempDir() + QLatin1Char('/') + NomeArquivoLote(QStringLiteral("R-2010"), 1, 1, 1);
    EXPECT_TRUE(arquivo.endsWith(QLatin1String("/R-2010-LOTE-001-EMP-00001-FL-00001.xml")));
    l[0].tabela.SalvarArquivo(arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file is held against a stored sample, so a change in its layout shows up even if
    // the program could still read its own output.
    test::expectGolden(f.readAll(), QStringLiteral("events/screens/R-2010-LOTE-001-EMP-00001-FL-00001.xml"));
    // Read back: the same columns, types and rows.
    EXPECT_EQ(TTabelaLote::CarregarArquivo(arquivo), l[0].tabela);
}

TEST_F(GeracaoReinf, ServicosPrestadosSomamAsBasesSemArredondar)
{
    const std::vector<TLoteEnviado> l = Gerar(QStringLiteral("R-2020"));
    ASSERT_EQ(l.size(), 1u);  // the cancelled posting is not an invoice of the month
    EXPECT_EQ(l[0].documento, QStringLiteral("77888999000155"));
    EXPECT_EQ(l[0].tpInscTomador, TtpInsc::tiCNPJ);
    EXPECT_EQ(l[0].notas, (QStringList{QStringLiteral("900"), QStringLiteral("901")}));
    // The total keeps its third decimal, and rounding happens when the XML is written, where
    // 200.008 becomes 200,01. Rounding each invoice first could lose it: two bases of 100.004
    // would then add up to 200.00.
    EXPECT_EQ(l[0].base, test::money("200.008"));  // tax 20 before 22 on the first invoice
    EXPECT_EQ(l[0].retencao, test::money("22.02"));
    EXPECT_EQ(l[0].bruto, test::money("2500"));
    EXPECT_EQ(l[0].tpServico, QStringLiteral("100000012"));
    for (const char* s : {"<tpInscTomador>1</tpInscTomador>", "<vlrTotalBaseRet>200,01</vlrTotalBaseRet>"})
        EXPECT_TRUE(l[0].xml.contains(QLatin1String(s))) << s << "\n" << l[0].xml.toStdString();
    EXPECT_EQ(lista, QStringList{QStringLiteral("77888999000155")});
}

TEST_F(GeracaoReinf, CodigoSemConstrutorNaoEnviaNada)
{
    // Starts at -1 so that the 0 expected below can only have come from the generator.
    int lotes = -1;
    for (const char* codigo : {"R-1070", "R-2030", "R-9000"}) {
        // An unsupported code is not an error: no exception is raised, the callback is not called
        // and the batch count is 0.
        EXPECT_TRUE(Gerar(QString::fromLatin1(codigo), &lotes).empty()) << codigo;
        EXPECT_EQ(lotes, 0);
    }
}

// "Gerar e Enviar" on the screen's class: what it answers and what reaches
// the sending step.
TEST_F(GeracaoReinf, GerarEEnviarPeloTipoEscolhido)
{
    TChamadaQuillon chamada;
    // The screen opens its own connection to the fixture's database, which is why it finds the
    // committed rows.
    chamada.database = conexao.coordinates().database;
    TConfiguracaoQuillon config = LerConfiguracaoQuillon(test::tempDir() + QLatin1Char('/'));
    QDir().mkpath(config.pastaConfiguracao);
    // With these fields left out, an R-1000 request is refused before sending, as the next test
    // shows, so the R-1000 case below depends on them.
    config.softHouseCnpj = QStringLiteral("11222333000181");
    config.softHouseRazao = QStringLiteral("Casa do Software");
    config.softHouseContato = QStringLiteral("Ana");
    TTelaReinf tela(chamada, config, 1, 1);
    // The screen is connected first and its queries opened next; the requests and the direct
    // deletes below work on that connection.
    tela.Conectar();
    tela.AbrirConsultas();
    QStringList enviados;
    // Takes the place of sending. Each batch is noted as code, batch number and transmitter id,
    // separated by spaces.
    tela.EnvioLotes = [&](TFisReinf& comp, TTabelaLote&, const QString& codigo, int lote) {
        enviados << codigo + QStringLiteral(" %1 ").arg(lote) + comp.Configuracoes().Geral().IdTransmissor();
    };
    int escolhas = 0;
    // Counts the calls and declines to choose. Each request names a certificate file, so the count
    // must still be 0 at the end.
    tela.EscolherCertificado = [&]() -> std::optional<QString> { ++escolhas; return std::nullopt; };

    struct Caso {
        const char* nome;
        QString uf;
        // The position in the screen's event list, not the event number: 0 is R-1000, 2 is R-2010
        // and 15 is R-4080.
        int evento;
        bool semR1000;
        bool semR2010;
        // Tells that the request got past the checks, not that a batch went out: the R-1070 case
        // is dispatched with 0 batches.
        bool despachado;
        QString mensagem;  // a prefix
        int lotes;
    };
    const QString cnpj = test::testPki().client.cnpj;
    // The order matters because deleted rows stay deleted for later cases, so the two that delete
    // come last. The final case runs with R2010 empty too and still answers kSemR1000, so that
    // check comes before the search for events.
    const std::vector<Caso> casos{
        {"no state", QString(), 2, false, false, false, QString::fromUtf8(kSemUF), 0},
        {"R-1070 has no builder", QStringLiteral("SP"), 1, false, false, true, QString(), 0},
        {"R-4080 has no rows", QStringLiteral("SP"), 15, false, false, true, QString(), 0},
        {"R-2020", QStringLiteral("SP"), 3, false, false, true, QString(), 1},
        {"R-2010", QStringLiteral("SP"), 2, false, false, true, QString(), 5},
        {"R-1000", QStringLiteral("SP"), 0, false, false, true, QString(), 1},
        {"R-2098", QStringLiteral("SP"), 9, false, false, true, QString(), 1},
        {"R-2099", QStringLiteral("SP"), 10, false, false, true, QString(), 1},
        {"R-4010", QStringLiteral("SP"), 12, false, false, true, QString(), 1},
        {"R-4020", QStringLiteral("SP"), 13, false, false, true, QString(), 1},
        {"R-4099", QStringLiteral("SP"), 16, false, false, true, QString(), 1},
        {"R-2010 with nothing staged", QStringLiteral("SP"), 2, false, true, true, QString::fromUtf8(kSemEventos), 0},
        {"no R-1000", QStringLiteral("SP"), 2, true, false, false, QString::fromUtf8(kSemR1000), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The delete goes through the screen's own connection, so its next queries see the missing
        // rows without waiting for a commit.
        if (c.semR1000) tela.Conexao().execute(QStringLiteral("DELETE FROM R1000"));
        if (c.semR2010) tela.Conexao().execute(QStringLiteral("DELETE FROM R2010"));
        enviados.clear();
        TPedidoEnvio p;
        p.salvar = false;
        p.textoVersao = QStringLiteral("v2_01_02");
        p.uf = c.uf;
        p.posicaoEvento = c.evento;
        p.exercicio = QDate(2024, 3, 1);
        p.caminho = test::testPki().client.pkcs12File;
        p.senha = QString::fromLatin1(test::kTestPkcs12Password);
        p.libs = LibsIniciais();
        const TResultadoEnvio r = tela.Enviar(p);
        EXPECT_EQ(r.despachado, c.despachado);
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(r.lotes, c.lotes);
        ASSERT_EQ(enviados.size(), c.lotes);
        // The id sent as transmitter is the CNPJ of the client certificate. The leading space in
        // the comparison makes the whole id match, not just its last digits.
        for (const QString& e : enviados) EXPECT_TRUE(e.endsWith(QLatin1Char(' ') + cnpj)) << e.toStdString();
        // The component has to be empty after each request, refused ones included, or events would
        // leak into the next one.
        EXPECT_EQ(tela.Componente().Eventos().Count(), 0);
    }
    EXPECT_EQ(escolhas, 0);  // a certificate file is configured
}

// What "Gerar e Enviar" says before it sends: an R-1000 without its
// software house, a periodic event of a contributor whose R-1000 the
// government has not accepted, and a month without payments.
TEST_F(GeracaoReinf, GerarEEnviarDizOQueFaltaAntesDeEnviar)
{
    TChamadaQuillon chamada;
    chamada.database = conexao.coordinates().database;
    // The software house fields are left as read from the test folder, which makes the first
    // request below fail on them.
    TConfiguracaoQuillon config = LerConfiguracaoQuillon(test::tempDir() + QLatin1Char('/'));
    QDir().mkpath(config.pastaConfiguracao);
    TTelaReinf tela(chamada, config, 1, 1);
    tela.Conectar();
    tela.AbrirConsultas();
    int enviados = 0;
    tela.EnvioLotes = [&](TFisReinf&, TTabelaLote&, const QString&, int) { ++enviados; };
    QStringList perguntas;
    bool resposta = false;
    // The answer is captured by reference, so the test can switch from "No" to "Yes" between
    // requests without a new callback.
    tela.ConfirmarSemR1000 = [&](const QString& pergunta) {
        perguntas << pergunta;
        return resposta;
    };
    // Builds requests that differ only in the event position, so any change in the result comes
    // from the event or from the database.
    auto pedido = [](int evento) {
        TPedidoEnvio p;
        p.salvar = false;
        p.textoVersao = QStringLiteral("v2_01_02");
        p.uf = QStringLiteral("SP");
        p.posicaoEvento = evento;
        // The environment decides which accepted R-1000 counts; the protocol rows below are
        // inserted for both 1 and 0.
        p.ambiente = 1;
        p.exercicio = QDate(2024, 3, 1);
        p.caminho = test::testPki().client.pkcs12File;
        p.senha = QString::fromLatin1(test::kTestPkcs12Password);
        p.libs = LibsIniciais();
        return p;
    };

    // R-1000 with no software house: the group the schema requires is named.
    TResultadoEnvio r = tela.Enviar(pedido(0));
    EXPECT_FALSE(r.despachado);
    EXPECT_EQ(r.mensagem, ErroSoftwareHouse(config, true));
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("CNPJ"))) << r.mensagem.toStdString();
    EXPECT_EQ(enviados, 0);

    // R-2010 without an accepted R-1000: asked, and "No" sends nothing.
    r = tela.Enviar(pedido(2));
    EXPECT_FALSE(r.despachado);
    // A count of 1 also shows that the R-1000 request before this one asked nothing. Stopping here
    // on a mismatch protects the read of the first entry.
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(perguntas.front(), QString::fromUtf8(kSemR1000Aceito));
    EXPECT_EQ(enviados, 0);
    // "Yes" sends.
    resposta = true;
    r = tela.Enviar(pedido(2));
    EXPECT_TRUE(r.despachado);
    // The question is put again for the second request: an earlier answer is not remembered.
    EXPECT_EQ(perguntas.size(), 2);
    EXPECT_GT(enviados, 0);

    // A batch of R-1000 processed with rejections, or accepted in the other
    // environment, is no accepted R-1000 here; one without is.
    const QString protocolo = QStringLiteral(
        "INSERT INTO EFD_REINF_PROTOCOLOS (ID_EFD_REINF, ID_EMPRESA, ID_FILIAL, TP_EVENTO, NUM_LOTE, DATA_PROC, "
        "COD_RETORNO, COD_RESPOSTA, TP_AMBIENTE, TP_OPERACAO) VALUES (:ID, 1, 1, 'R-1000', 'LOTE-001', "
        "CURRENT_TIMESTAMP, 2, :RESPOSTA, :AMBIENTE, 0)");
    // Row 9001 is in environment 1 but fully rejected, and row 9002 is without rejection but in
    // environment 0. Together they show that the answer and the environment must match in the same
    // row.
    tela.Conexao().execute(protocolo, {{QStringLiteral("ID"), 9001}, {QStringLiteral("RESPOSTA"), kTodosEventosRejeitados},
                                       {QStringLiteral("AMBIENTE"), 1}});
    tela.Conexao().execute(protocolo, {{QStringLiteral("ID"), 9002}, {QStringLiteral("RESPOSTA"), kEventosSemRejeicao},
                                       {QStringLiteral("AMBIENTE"), 0}});
    EXPECT_FALSE(tela.R1000Aceito(1));
    EXPECT_TRUE(tela.R1000Aceito(0));
    tela.Conexao().execute(protocolo, {{QStringLiteral("ID"), 9003}, {QStringLiteral("RESPOSTA"), kEventosSemRejeicao},
                                       {QStringLiteral("AMBIENTE"), 1}});
    // The prepared answer is still "Yes", so being dispatched would prove little; the empty list
    // is what shows that row 9003 made the question unnecessary.
    perguntas.clear();
    r = tela.Enviar(pedido(3));
    EXPECT_TRUE(r.despachado);
    EXPECT_TRUE(perguntas.isEmpty());

    // R-4010 of a month without payments says what the month lacks.
    tela.Conexao().execute(QStringLiteral("DELETE FROM R4010"));
    // With the rows gone the counts for the month are all zero, so the expected text is built from
    // an empty TPagamentosDoMes and follows the general message on a new line.
    r = tela.Enviar(pedido(12));
    EXPECT_EQ(r.lotes, 0);
    EXPECT_EQ(r.mensagem, QString::fromUtf8(kSemEventos) + QLatin1Char('\n')
                              + FaltaDosPagamentos(true, TPagamentosDoMes{}, QDate(2024, 3, 1)));
}

// What a month without payment events lacks, by how its rows stand.
TEST(FaltaDosPagamentos, DizOQueOMesNaoTem)
{
    struct Caso {
        bool pessoaFisica;
        TPagamentosDoMes p;
        const char* contem;
    };
    // The counts choose the text: all zero lists what has to be registered, {3, 0, 0} reports
    // three invoices without natureza, and {2, 2, 0} says that the events were already sent, two
    // of them with a receipt.
    for (const Caso& c : {Caso{true, {}, "07=IRRF"}, Caso{true, {}, "de pessoa física (CPF)"},
                          Caso{true, {}, "Cadastro → \"Impostos\""}, Caso{false, {}, "\"16\" (CSLL/PIS/COFINS)"},
                          Caso{false, {3, 0, 0}, "As 3 nota(s) de 03/2024 para o R-4020 não têm natureza"},
                          Caso{true, {2, 2, 0}, "já foram enviados (2 com recibo)"}}) {
        const QString texto = FaltaDosPagamentos(c.pessoaFisica, c.p, QDate(2024, 3, 1));
        // The expected pieces hold accents, an arrow and quotes, so they are decoded as UTF-8; a
        // Latin-1 reading would not match.
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.contem))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(c.pessoaFisica ? QStringLiteral("R-4010") : QStringLiteral("R-4020")));
    }
}

TEST(TabelaLote, ArquivoLidoDeVoltaTemAsMesmasColunasELinhas)
{
    TTabelaLote t;
    // The first row has a value in every column, with accents and characters that XML must escape.
    // The second has nulls in NOME and DIA, to be told apart from empty text after reading back.
    t.CopiarDe({db::Row({QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("DIA")},
                        {db::Value(7), db::Value(QStringLiteral("Ação & <cia>")), db::Value(test::money("1.5")),
                         db::Value(QDate(2024, 3, 1))}),
                db::Row({QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("DIA")},
                        {db::Value(8), db::Value(), db::Value(test::money("0")), db::Value()})});
    t.SetValor(1, QStringLiteral("DETALHE"), QStringLiteral(""));
    // The four source columns plus three that the table adds itself, DETALHE and OPERACAO among
    // them.
    ASSERT_EQ(t.Colunas().size(), 7);
    // The width 12 is the number of characters in "Ação & <cia>", the longest value of the column;
    // its UTF-8 form would take 14 bytes.
    EXPECT_EQ(t.Colunas().at(1), (TColunaLote{QStringLiteral("NOME"), QStringLiteral("string"), 12}));
    EXPECT_EQ(t.Colunas().at(3).tipo, QStringLiteral("date"));
    // This width of 200 does not come from the data: the one value set in the column is empty.
    EXPECT_EQ(t.Colunas().at(5), (TColunaLote{QStringLiteral("DETALHE"), QStringLiteral("string"), 200}));
    const QString arquivo = test::tempDir() + QStringLiteral("/lote.xml");
    t.SalvarArquivo(arquivo);
    const TTabelaLote lida = TTabelaLote::CarregarArquivo(arquivo);
    EXPECT_EQ(lida, t);
    EXPECT_FALSE(lida.Valor(1, QStringLiteral("NOME")).has_value());  // null stays null, empty stays empty
    // An optional without a value would not equal a QString, so this also proves that the empty
    // text did not come back as null.
    EXPECT_EQ(lida.Valor(1, QStringLiteral("DETALHE")), QString());

    // Text longer than the column is refused rather than cut: these 11 characters do not fit,
    // while INCLUSAO with 8 does.
    EXPECT_THROW(t.SetValor(0, QStringLiteral("OPERACAO"), QStringLiteral("12345678901")), events::EFisException);
    EXPECT_THROW(t.SetValor(0, QStringLiteral("NADA"), QString()), events::EFisException);
    // A file whose row names a column that it never declared is refused on reading, just as
    // SetValor refuses an unknown name.
    EXPECT_THROW(TTabelaLote::DeXml("<lote><linhas><linha><campo nome=\"X\">1</campo></linha></linhas></lote>"),
                 events::EFisException);
}

}  // namespace
