// The contributor R-1000, the reopening and closings R-2098, R-2099 and
// R-4099, and the month's R-4010 and R-4020 payments built from the fixture
// fiscal database, as the sending step receives them; then sent to the
// local TLS server, in batches of at most 50, with each receipt in the rows
// of its own event.
#include "reinf_envio.h"
#include "reinf_geracao.h"
#include "reinf_servidor_de_teste.h"

#include "fis_reinf_eventos.h"
#include "fis_reinf_webservices.h"
#include "tela_reinf.h"
#include "test_certificates.h"
#include "testsupport.h"
#include "tls_test_server.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace fiscal;
using namespace fiscal::events::telas;
using namespace fiscal::events::reinf;

namespace {

// Default software house for each builder run in these tests. The R-1000 test expects its CNPJ and
// name joined into one string, so a change to either here must be made there too.
const TSoftwareHouseCollectionItem kSoftwareHouse{QStringLiteral("11222333000181"), QStringLiteral("ZOLTU SISTEMAS"),
                                                  QStringLiteral("SUPORTE"), QStringLiteral("1132323232"),
                                                  QStringLiteral("suporte@zoltu.com.br")};

// A batch as the sending step received it: its events written before
// signing, and its table.
struct TLote {
    QString codigo;
    int lote = 0;
    // Counted when the batch is handed over, before the builder clears the component's container.
    int eventos = 0;
    QStringList xml;
    // A copy, since the callback only has a reference to the builder's table and the tests read it
    // after the builder is gone.
    TTabelaLote tabela;
};

// Builds events without sending them: the callback given to the builder stands where the sending
// step would be and records what it receives. Tests change the staged rows with Executar, build
// with Gerar, then check the returned batches together with lista and rotulo, which hold the
// values of the latest run only.
class GeracaoPeriodicos : public ::testing::Test {
protected:
    // The staging rows are committed before the test body starts, so each later Executar works on
    // top of them in a transaction of its own. The layout version set on the component must agree
    // with the version text that Contexto gives the builder.
    void SetUp() override
    {
        conexao.open(test::schemaDatabase(QStringLiteral("reinf_periodicos.fdb")));
        conexao.startTransactionIfNone();
        test::runFixture(conexao, QStringLiteral("events/screens/reinf_servicos.sql"));
        conexao.commitIfActive();
        componente.Configuracoes().Geral().SetVersaoDF(TVersaoReinf::v2_01_02);
    }

    // The change is committed at once and nothing here undoes it, so it holds for the rest of the
    // test. Tests that loop over cases rely on this, and the order of their cases matters.
    void Executar(const char* sql)
    {
        conexao.startTransactionIfNone();
        conexao.execute(QString::fromUtf8(sql));
        conexao.commitIfActive();
    }

    // Filled by position, so a change in the order of the fields of TContextoGeracao would shift
    // these values. The date fixes the period that the tests expect as 2024-03, and 99888777 is
    // the number they look for in the R-1000 detail text.
    TContextoGeracao Contexto() const
    {
        return {1, 1, QDate(2024, 3, 1), QStringLiteral("v2_01_02"), 1, QStringLiteral("99888777"), 0};
    }

    // Runs a builder; inspecionar sees the container of each batch before it
    // is cleared.
    std::vector<TLote> Gerar(const QString& codigo, TContextoGeracao c,
                             const std::function<void(TReinfEventos&)>& inspecionar = {},
                             TCadastroR1000 cadastro = {1, false, kSoftwareHouse})
    {
        std::vector<TLote> lotes;
        // Called once for each batch. The container is read here because it is emptied after the
        // callback returns, so anything a test needs must be copied out inside it.
        TGeradorReinf g(conexao, componente, c, [&](TFisReinf& comp, TTabelaLote& tabela, const QString& cod, int n) {
            TLote l{cod, n, comp.Eventos().Count(), {}, tabela};
            TReinfEventos& ev = comp.Eventos().ReinfEventos();
            // Walks all the lists and not just the one of the requested code, so an event put in a
            // wrong list would still turn up in the XML collected.
            for (int k = 0; k < kListasReinf; ++k) {
                TListaEventosReinf& lista = ev.ListaNaOrdem(k);
                for (int i = 0; i < lista.Count(); ++i) {
                    // The XML must be generated before it is read on the next line. Nothing is
                    // signed in this path, so the text is the plain event.
                    EXPECT_TRUE(lista.Evento(i).GerarXML());
                    l.xml << lista.Evento(i).XML();
                }
            }
            // Runs after the XML is generated, so an inspector can't influence the text kept in
            // the batch. It gets a reference to the live container and must not keep it.
            if (inspecionar) inspecionar(ev);
            lotes.push_back(std::move(l));
        });
        // The registration data must be in place before GerarEventos, which calls the callback for
        // the batches before it returns.
        g.Cadastro = cadastro;
        const int n = g.GerarEventos(codigo);
        // Ties the builder's return value to the batches really handed over: for an empty
        // selection both must be 0.
        EXPECT_EQ(n, int(lotes.size()));
        // The builder is local to this method, so its list and label are copied to the fixture for
        // the test to read.
        lista = g.ListaID_Lancamento();
        rotulo = g.Rotulo();
        return lotes;
    }

    db::Connection conexao;
    TFisReinf componente;
    QStringList lista;
    QString rotulo;
};

// Uses EXPECT, so one missing fragment does not hide the others, and each failure prints the
// fragment and the whole XML.
void ContemTodos(const QString& xml, std::initializer_list<const char*> trechos)
{
    for (const char* t : trechos) EXPECT_TRUE(xml.contains(QString::fromUtf8(t))) << t << "\n" << xml.toStdString();
}

// Runs six builds over the same staged rows. The mode, the version text and the class vary with
// the case, while the period, the indicators, the contact and the software house must come out the
// same each time.
TEST_F(GeracaoPeriodicos, R1000EnviaAUltimaLinhaComAClassificacaoEOsIndicadoresDaTabela)
{
    struct Caso {
        const char* nome;
        const char* sql;  // run before the build
        bool zeraBase;
        int ambiente;
        int operacao;
        TTipoOperacao modo;
        const char* verProc;
        TpClassTrib classe;
    };
    // The order counts: the two class cases update row 2 and the change stays, so the cases that
    // expect ct99 come first. The class text is matched by number: '7' without a leading zero
    // gives ct07, while '05' gives ct00.
    const std::vector<Caso> casos{
        {"as staged", nullptr, false, 1, 0, TTipoOperacao::toInclusao, "v2_01_02", TpClassTrib::ct99},
        {"change", nullptr, false, 1, 1, TTipoOperacao::toAlteracao, "v2_01_02", TpClassTrib::ct99},
        // The removal of the test data, only in restricted production.
        {"zera base", nullptr, true, 1, 0, TTipoOperacao::toAlteracao, "RemoverContribuinte", TpClassTrib::ct00},
        {"zera base in production", nullptr, true, 0, 0, TTipoOperacao::toInclusao, "v2_01_02", TpClassTrib::ct99},
        // A number outside the table leaves the class at its first value.
        {"class 05", "UPDATE R1000 SET CLASSTRIB_INCLUSAO = '05' WHERE ID_R1000 = 2", false, 1, 0,
         TTipoOperacao::toInclusao, "v2_01_02", TpClassTrib::ct00},
        {"class 7", "UPDATE R1000 SET CLASSTRIB_INCLUSAO = '7' WHERE ID_R1000 = 2", false, 1, 0,
         TTipoOperacao::toInclusao, "v2_01_02", TpClassTrib::ct07},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.sql) Executar(c.sql);
        TContextoGeracao ctx = Contexto();
        // Only the operation changes from the common context: 0 gives an inclusion and 1 an
        // alteration, unless the removal of the test data forces the alteration.
        ctx.operacao = c.operacao;
        // Declared inside the loop, so no text seen in one case can satisfy the checks of the
        // next.
        struct {
            TTipoOperacao modo;
            QString verProc, ini, fim, software;
            TInfoCadastro cad;
        } visto;
        // A failed ASSERT inside this lambda leaves only the lambda, not the test. The values are
        // copied to visto and compared after the run.
        const std::vector<TLote> l = Gerar(QStringLiteral("R-1000"), ctx, [&](TReinfEventos& ev) {
            ASSERT_EQ(ev.R1000().Count(), 1);
            TevtInfoContri& e = ev.R1000().Items(0).evtInfoContri();
            visto.modo = e.ModoLancamento;
            visto.verProc = e.ideEvento.VerProc;
            visto.ini = e.infoContribuinte.idePeriodo.IniValid;
            visto.fim = e.infoContribuinte.idePeriodo.FimValid;
            TInfoCadastro& cad = e.infoContribuinte.infoCadastro();
            visto.cad.ClassTrib = cad.ClassTrib;
            visto.cad.indEscrituracao = cad.indEscrituracao;
            visto.cad.indDesoneracao = cad.indDesoneracao;
            visto.cad.indAcordoIsenMulta = cad.indAcordoIsenMulta;
            visto.cad.indSitPJ = cad.indSitPJ;
            visto.cad.Contato = cad.Contato;
            ASSERT_EQ(cad.SoftwareHouse.Count(), 1);
            visto.software = cad.SoftwareHouse.Items(0).CnpjSoftHouse + cad.SoftwareHouse.Items(0).NmRazao;
        }, {c.ambiente, c.zeraBase, kSoftwareHouse});
        // Guards the l[0] accesses that follow; without a batch they would read past the end of
        // the vector.
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].codigo, QStringLiteral("R-1000"));
        EXPECT_EQ(l[0].eventos, 1);
        EXPECT_EQ(visto.modo, c.modo);
        EXPECT_EQ(visto.verProc, QString::fromLatin1(c.verProc));
        EXPECT_EQ(visto.cad.ClassTrib, c.classe);
        // The second row's, the first one (no class, no indicators) replaced.
        EXPECT_EQ(visto.ini, QStringLiteral("2024-01"));
        EXPECT_TRUE(visto.fim.isEmpty());  // "  -  " holds no digit
        EXPECT_EQ(visto.cad.indEscrituracao, TindEscrituracao::ieObrig);
        EXPECT_EQ(visto.cad.indDesoneracao, TindDesoneracao::idNaoAplic);
        EXPECT_EQ(visto.cad.indAcordoIsenMulta, TindAcordoIsenMulta::aiComAcordo);
        EXPECT_EQ(visto.cad.indSitPJ, TindSitPJ::spCisao);
        EXPECT_EQ(visto.cad.Contato.NmCtt, QStringLiteral("MARIA CONTADORA"));
        EXPECT_EQ(visto.cad.Contato.CpfCtt, QStringLiteral("11144477735"));
        EXPECT_EQ(visto.software, QStringLiteral("11222333000181ZOLTU SISTEMAS"));
        ASSERT_EQ(l[0].tabela.Linhas(), 1);
        // The table names the row that supplied the event. Two rows were read but only one event
        // made, and it must point to row 2.
        EXPECT_EQ(l[0].tabela.Valor(0, QStringLiteral("ID_R1000")), QStringLiteral("2"));
        EXPECT_EQ(l[0].tabela.Valor(0, QStringLiteral("DETALHE")),
                  QStringLiteral(" Empresa : 99888777 Apuração : 2024-03"));
        // The column follows the requested operation, not the mode of the event. In the "zera
        // base" case the event is an alteration, yet the column still holds the text for operation
        // 0.
        EXPECT_EQ(l[0].tabela.Valor(0, QStringLiteral("OPERACAO")), OperacaoDoLote(c.operacao));
        EXPECT_EQ(rotulo, QStringLiteral("Gerando Evento R-1000 [ LOTE 001 ]..."));
    }
    // Rows marked 'E' survive this delete, so the empty result shows that a row already sent does
    // not make a new R-1000.
    Executar("DELETE FROM R1000 WHERE TIPO_ENVIO <> 'E'");
    EXPECT_TRUE(Gerar(QStringLiteral("R-1000"), Contexto()).empty());
}

// Builds the three events twice, first with the closing row and then without it. Both passes must
// give one event per code; what changes is the person responsible, the number in the detail text
// and the source of the flags.
TEST_F(GeracaoPeriodicos, FechamentosSaoFeitosTambemSemLinha)
{
    // The pass with the row has to come first, because the delete of the second pass is not
    // undone.
    for (const bool semLinha : {false, true}) {
        SCOPED_TRACE(semLinha ? "without a closing row" : "with the closing row");
        if (semLinha) Executar("DELETE FROM R2099");
        TideRespInf resp2099, resp4099;
        TinfoFech fech;
        // Starts at the opposite of the expected value, so the later check passes only if the
        // R-4099 was really seen.
        TtpFechRet fechRet = TtpFechRet::tfrReabertura;
        QStringList periodos;
        // One inspector serves the three codes. It looks at all three lists in each run, so an
        // event left over from an earlier run would add an extra entry to periodos and break the
        // count of three.
        const auto ver = [&](TReinfEventos& ev) {
            if (ev.R2098().Count()) periodos << ev.R2098().Items(0).evtReabreEvPer().ideEvento.perApur;
            if (ev.R2099().Count()) {
                TevtFechaEvPer& e = ev.R2099().Items(0).evtFechaEvPer();
                resp2099 = e.ideRespInf;
                fech = e.infoFech;
                periodos << e.ideEvento.perApur;
            }
            if (ev.R4099().Count()) {
                TevtFech& e = ev.R4099().Items(0).evtFech();
                resp4099 = e.ideRespInf;
                fechRet = e.infoFech.fechRet;
                periodos << e.ideEvento.perApur;
            }
        };
        // Without the row the number is empty and its place stays, which leaves two spaces between
        // the colon and the period label.
        const QString contribuinte = semLinha ? QStringLiteral("CNPJ/CPF :  Apuração : 2024-03")
                                              : QStringLiteral("CNPJ/CPF : 99888777 Apuração : 2024-03");
        struct Caso {
            const char* codigo;
            QString detalhe;
        };
        for (const Caso& c : {Caso{"R-2098", QStringLiteral(" Evento Reabertura : [ R-2098 ] : ") + contribuinte},
                              Caso{"R-2099", QStringLiteral(" Evento Fechamento [ R-2099] : ") + contribuinte},
                              Caso{"R-4099", QStringLiteral(" Evento Fechamento [ R-4099] : ") + contribuinte}}) {
            SCOPED_TRACE(c.codigo);
            const std::vector<TLote> l = Gerar(QString::fromLatin1(c.codigo), Contexto(), ver);
            ASSERT_EQ(l.size(), 1u);
            EXPECT_EQ(l[0].eventos, 1);
            ASSERT_EQ(l[0].tabela.Linhas(), 1);
            EXPECT_EQ(l[0].tabela.Valor(0, QStringLiteral("DETALHE")), c.detalhe);
            EXPECT_EQ(l[0].tabela.Valor(0, QStringLiteral("OPERACAO")), QStringLiteral("INCLUSAO"));
            EXPECT_EQ(rotulo, QStringLiteral("Gerando Evento %1 [ LOTE 001 ]...").arg(QLatin1String(c.codigo)));
        }
        EXPECT_EQ(periodos, QStringList(3, QStringLiteral("2024-03")));
        // The responsible person of the R-2099 and of the R-4099 both come from the R2099 row:
        // deleting from that one table empties both.
        EXPECT_EQ(resp2099.nmResp, semLinha ? QString() : QStringLiteral("JOAO RESPONSAVEL"));
        EXPECT_EQ(resp4099.cpfResp, semLinha ? QString() : QStringLiteral("11144477735"));
        EXPECT_EQ(fechRet, TtpFechRet::tfrFechamento);
        // Without the row each flag follows the period's accepted events:
        // March holds an R-2010 with its receipt and no R-2020 with one.
        EXPECT_EQ(fech.evtServTm, TtpSimNao::tpSim);
        // The only flag here that differs between the passes. The closing row says yes, while the
        // events of the period, read when there is no row, say no.
        EXPECT_EQ(fech.evtServPr, semLinha ? TtpSimNao::tpNao : TtpSimNao::tpSim);
        EXPECT_EQ(fech.evtAssDespRec, TtpSimNao::tpNao);
        EXPECT_EQ(fech.evtCPRB, TtpSimNao::tpNao);   // 'N'
        EXPECT_EQ(fech.evtPgtos, TtpSimNao::tpNao);  // blank
        EXPECT_EQ(fech.evtAquis, TtpSimNao::tpNao);
        EXPECT_TRUE(fech.compSemMovto.isEmpty());
    }
    // A closing row already sent is not closed again; the reopening still
    // reads it.
    Executar("INSERT INTO R2099 (ID_R2099, ID_EMPRESA, ID_FILIAL, NRINSC, COMPSEMMOVTO, TIPO_ENVIO) VALUES (5, 1, 1, "
             "'11111111', '2024-02', 'E')");
    // Indexes the first batch directly, so it needs a run that makes one. Both codes below do,
    // since a missing closing row does not stop the closing.
    const auto detalhe = [&](const char* codigo) {
        return Gerar(QString::fromLatin1(codigo), Contexto())[0].tabela.Valor(0, QStringLiteral("DETALHE")).value_or(QString());
    };
    // The loop above left R2099 empty, so the inserted row is the only one. Its number appears in
    // the reopening's text but not in the closing's, which goes on as if there were no row.
    EXPECT_TRUE(detalhe("R-2098").contains(QLatin1String("11111111")));
    EXPECT_FALSE(detalhe("R-2099").contains(QLatin1String("11111111")));
}

// A branch without its closing row: each flag of the R-2099 says whether
// the period holds an accepted event of its kind (a staging row with its
// receipt, of that period), and the person is shown the flags before the
// closing goes; declining sends nothing.
TEST_F(GeracaoPeriodicos, FechamentoSemLinhaTomaOsIndicadoresDosEventosAceitosDoPeriodo)
{
    Executar("DELETE FROM R2099");
    struct Caso {
        const char* nome;
        const char* sql;
        TtpSimNao servTm, servPr;
    };
    // Each case builds on the one before. The first clears all R-2010 receipts, the second accepts
    // only an April row and so changes nothing for March, the third turns on evtServTm, and the
    // fourth adds evtServPr while the third's receipt is still there.
    const Caso casos[] = {
        {"no receipt in March", "UPDATE R2010 SET IDE_EVENTO_NRRECIBO = NULL", TtpSimNao::tpNao, TtpSimNao::tpNao},
        {"an R-2010 of April accepted", "UPDATE R2010 SET IDE_EVENTO_NRRECIBO = '1.2.3' WHERE PERAPUR = '2024-04'",
         TtpSimNao::tpNao, TtpSimNao::tpNao},
        {"an R-2010 of March accepted", "UPDATE R2010 SET IDE_EVENTO_NRRECIBO = '1.2.4' WHERE ID_NOTA = 500",
         TtpSimNao::tpSim, TtpSimNao::tpNao},
        {"an R-2020 of March accepted", "UPDATE R2020 SET IDE_EVENTO_NRRECIBO = '1.2.5' WHERE ID_NOTA = 900",
         TtpSimNao::tpSim, TtpSimNao::tpSim},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executar(c.sql);
        TinfoFech fech;
        // Items(0) needs an R-2099 in the container, which holds here because this code makes one
        // event even without its row.
        const auto ver = [&](TReinfEventos& ev) { fech = ev.R2099().Items(0).evtFechaEvPer().infoFech; };
        ASSERT_EQ(Gerar(QStringLiteral("R-2099"), Contexto(), ver).size(), 1u);
        EXPECT_EQ(fech.evtServTm, c.servTm);
        EXPECT_EQ(fech.evtServPr, c.servPr);
        for (const TtpSimNao outro : {fech.evtAssDespRec, fech.evtAssDespRep, fech.evtComProd, fech.evtCPRB, fech.evtAquis})
            EXPECT_EQ(outro, TtpSimNao::tpNao);
    }

    // Both March receipts from the cases above are still stored, so the summary must show S for
    // both services. The same rows can be closed twice because this callback only counts and marks
    // nothing as sent.
    for (const bool aceito : {true, false}) {
        QString visto;
        int lotes = 0;
        TGeradorReinf g(conexao, componente, Contexto(), [&](TFisReinf&, TTabelaLote&, const QString&, int) { ++lotes; });
        // Receives the flags as text and decides whether the batch is handed over. Gerar leaves
        // this unset, and its closings go through without a question.
        g.ConfirmarFechamento = [&](const QString& resumo) {
            visto = resumo;
            return aceito;
        };
        EXPECT_EQ(g.GerarEventos(QStringLiteral("R-2099")), aceito ? 1 : 0);
        EXPECT_EQ(lotes, aceito ? 1 : 0);
        EXPECT_TRUE(visto.contains(QStringLiteral("Serviços tomados (evtServTm): S\nServiços prestados (evtServPr): S\n")))
            << visto.toStdString();
        // Holds for both answers: an accepted closing is cleared after its callback, and a
        // declined one leaves no event behind for the next run.
        EXPECT_EQ(componente.Eventos().Count(), 0);
    }
}

// Three postings of the month, 20 to 22, become three events in one batch, even though they share
// the same beneficiary and nature. The R-4020 test below shows the other rule, where payments of
// one beneficiary are grouped.
TEST_F(GeracaoPeriodicos, R4010UmEventoPorLinhaDoMesNumLote)
{
    struct Visto {
        QString cpf, natRend, observ, recibo;
        TIndRetificacao indRetif;
        TtpInsc tpInscEstab;
        QDate dtFG;
        Currency bruto, trib, ir;
    };
    std::vector<Visto> vistos;
    const std::vector<TLote> l = Gerar(QStringLiteral("R-4010"), Contexto(), [&](TReinfEventos& ev) {
        for (int i = 0; i < ev.R4010().Count(); ++i) {
            TevtRetPF& e = ev.R4010().Items(i).evtRetPF();
            const auto& benef = e.ideEstab.ideBenef;
            // Each event must hold one nature with one payment, which makes Items(0) on the next
            // lines enough to see all of it.
            ASSERT_EQ(benef.idePgto.Count(), 1);
            ASSERT_EQ(benef.idePgto.Items(0).infoPgto.Count(), 1);
            const auto& p = benef.idePgto.Items(0).infoPgto.Items(0);
            vistos.push_back({benef.cpfBenef, benef.idePgto.Items(0).natRend, benef.idePgto.Items(0).observ,
                              e.ideEvento.NrRecibo, e.ideEvento.indRetif, e.ideEstab.tpInscEstab, p.dtFG,
                              p.vlrRendBruto, p.vlrRendTrib, p.vlrIR});
        }
    });
    // The rows with nature 0, of April or already sent are not read.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].eventos, 3);
    ASSERT_EQ(vistos.size(), 3u);
    // The last IRRF line of the first posting; none on the third.
    const char* ir[] = {"22.5", "10", "0"};
    // Same order as the events and the table rows, so index i stands for posting 20 + i in every
    // array of this loop.
    const QDate datas[] = {QDate(2024, 3, 4), QDate(2024, 3, 14), QDate(2024, 3, 24)};
    const char* brutos[] = {"1000", "500", "300"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vistos[i].cpf, QStringLiteral("11144477735"));
        EXPECT_EQ(vistos[i].natRend, QStringLiteral("13002"));
        EXPECT_EQ(vistos[i].tpInscEstab, TtpInsc::tiCNPJ);
        EXPECT_EQ(vistos[i].dtFG, datas[i]);
        EXPECT_EQ(vistos[i].bruto, test::money(brutos[i]));
        EXPECT_EQ(vistos[i].trib, test::money(brutos[i]));
        EXPECT_EQ(vistos[i].ir, test::money(ir[i]));
        // Only the second row, which carries a receipt, goes as a rectification; its receipt
        // number is checked after the loop.
        EXPECT_EQ(vistos[i].indRetif, i == 1 ? TIndRetificacao::trRetificacao : TIndRetificacao::trOriginal);
        EXPECT_EQ(l[0].tabela.Valor(i, QStringLiteral("DETALHE")), QStringLiteral(" Empresa : Apuração : 2024-03"));
        EXPECT_EQ(l[0].tabela.Valor(i, QStringLiteral("ID_LANCAMENTO")), QString::number(20 + i));
    }
    EXPECT_EQ(vistos[0].observ, QStringLiteral("PAGAMENTO DE ALUGUEL"));
    EXPECT_EQ(vistos[1].recibo, QStringLiteral("1234-02-4010-2403-777"));
    // The XML writes amounts with a decimal comma and two places, so the 22.5 checked above
    // appears as 22,50.
    ContemTodos(l[0].xml[0], {"<cpfBenef>11144477735</cpfBenef>", "<natRend>13002</natRend>",
                              "<dtFG>2024-03-04</dtFG>", "<vlrIR>22,50</vlrIR>", "<perApur>2024-03</perApur>"});
    // The R-4010 leaves this list empty, unlike the R-4020, which puts its beneficiaries in it.
    EXPECT_TRUE(lista.isEmpty());
    EXPECT_EQ(rotulo, QStringLiteral("Gerando Evento R-4010 [ LOTE 001 ]..."));

    // Leaves just the rows with nature 0, so the empty result shows that they alone make no batch.
    Executar("DELETE FROM R4010 WHERE NATREND > 0");
    EXPECT_TRUE(Gerar(QStringLiteral("R-4010"), Contexto()).empty());
}

// Three postings become two events: 30 and 31 share a beneficiary and go as two payments of one
// event, and 32 makes an event of its own.
TEST_F(GeracaoPeriodicos, R4020UmEventoPorBeneficiarioEUmPagamentoPorLancamento)
{
    struct Pgto {
        QDate dtFG;
        Currency bruto, baseIR, ir, baseAgreg, agreg;
    };
    struct Visto {
        QString cnpj, natRend, observ;
        std::vector<Pgto> pgtos;
    };
    std::vector<Visto> vistos;
    const std::vector<TLote> l = Gerar(QStringLiteral("R-4020"), Contexto(), [&](TReinfEventos& ev) {
        for (int i = 0; i < ev.R4020().Count(); ++i) {
            const auto& benef = ev.R4020().Items(i).evtRetPJ().ideEstab.ideBenef;
            // The payments are grouped under a single nature per event, so the inner loop runs
            // over infoPgto and not over idePgto.
            ASSERT_EQ(benef.idePgto.Count(), 1);
            const auto& nat = benef.idePgto.Items(0);
            Visto v{benef.cnpjBenef, nat.natRend, nat.observ, {}};
            for (int k = 0; k < nat.infoPgto.Count(); ++k) {
                const auto& p = nat.infoPgto.Items(k);
                v.pgtos.push_back({p.dtFG, p.vlrBruto, p.retencoes.vlrBaseIR, p.retencoes.vlrIR,
                                   p.retencoes.vlrBaseAgreg, p.retencoes.vlrAgreg});
            }
            vistos.push_back(v);
        }
    });
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].eventos, 2);
    ASSERT_EQ(vistos.size(), 2u);
    // The row already sent (posting 33) is another event's.
    EXPECT_EQ(vistos[0].cnpj, QStringLiteral("33444555000170"));
    EXPECT_EQ(vistos[0].natRend, QStringLiteral("17001"));
    EXPECT_EQ(vistos[0].observ, QStringLiteral("SERVICOS DE LIMPEZA"));
    ASSERT_EQ(vistos[0].pgtos.size(), 2u);
    // The rates agree between the payments, which shows that each posting kept its own
    // withholding: 30 on 2000 and 15 on 1000 are both 1.5%, and 93 and 46.5 are both 4.65%.
    const Pgto esperados[] = {
        {QDate(2024, 3, 6), test::money("2000"), test::money("2000"), test::money("30"), test::money("2000"),
         test::money("93")},
        {QDate(2024, 3, 16), test::money("1000"), test::money("1000"), test::money("15"), test::money("1000"),
         test::money("46.5")}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Pgto& p = vistos[0].pgtos[size_t(k)];
        EXPECT_EQ(p.dtFG, esperados[k].dtFG);
        EXPECT_EQ(p.bruto, esperados[k].bruto);
        EXPECT_EQ(p.baseIR, esperados[k].baseIR);
        EXPECT_EQ(p.ir, esperados[k].ir);
        EXPECT_EQ(p.baseAgreg, esperados[k].baseAgreg);
        EXPECT_EQ(p.agreg, esperados[k].agreg);
    }
    // Only an IRPJ line: the payment, without withholding.
    EXPECT_EQ(vistos[1].cnpj, QStringLiteral("55666777000188"));
    // Guards pgtos[0] below, and shows that a payment with nothing withheld is still sent.
    ASSERT_EQ(vistos[1].pgtos.size(), 1u);
    EXPECT_EQ(vistos[1].pgtos[0].dtFG, QDate(2024, 3, 18));
    EXPECT_EQ(vistos[1].pgtos[0].bruto, test::money("700"));
    EXPECT_EQ(vistos[1].pgtos[0].ir, Currency());
    EXPECT_EQ(vistos[1].pgtos[0].agreg, Currency());
    ContemTodos(l[0].xml[0], {"<cnpjBenef>33444555000170</cnpjBenef>", "<vlrIR>30,00</vlrIR>",
                              "<vlrAgreg>46,50</vlrAgreg>", "<vlrBruto>1000,00</vlrBruto>"});
    ContemTodos(l[0].xml[1], {"<dtFG>2024-03-18</dtFG>", "<vlrBruto>700,00</vlrBruto>"});
    // With no income tax and no aggregated amount, the whole element is left out instead of being
    // written with zeros.
    EXPECT_FALSE(l[0].xml[1].contains(QLatin1String("<retencoes>"))) << l[0].xml[1].toStdString();
    EXPECT_EQ(lista, (QStringList{QStringLiteral("33444555000170"), QStringLiteral("55666777000188")}));
    ASSERT_EQ(l[0].tabela.Linhas(), 2);
    // The ids are sorted before comparing, so the test does not depend on the order in which the
    // builder joined them. Sorting as text is enough while they have the same number of digits.
    QStringList postings = l[0].tabela.Valor(0, QStringLiteral("ID_LANCAMENTOS")).value_or(QString()).split(QLatin1Char(','));
    postings.sort();
    EXPECT_EQ(postings, (QStringList{QStringLiteral("30"), QStringLiteral("31")}));

    Executar("DELETE FROM R4020");
    EXPECT_TRUE(Gerar(QStringLiteral("R-4020"), Contexto()).empty());
}

// ---- Sent to the local TLS server.

const QByteArray kConsulta = "/consulta/lotes/2.202403.1234567";

// Adds the sending step to the same staged rows: the builder's callback now passes each batch to a
// TEnvioReinf that talks to the local server. Tests add the consult route they need, call Enviar
// and read the result from the tables with Linhas.
class EnvioPeriodicos : public GeracaoPeriodicos {
protected:
    // The base set-up comes first, as it opens the database and sets the version. The folder is
    // emptied because a file left by an earlier run would satisfy a check that the batch file
    // exists.
    void SetUp() override
    {
        GeracaoPeriodicos::SetUp();
        QDir(pasta()).removeRecursively();
        test::ConfigurarParaServidorDeTeste(componente, servidor.port());
        servidor.route("POST", "/recepcao/lotes",
                       {201, "application/xml", QStringLiteral("events/withholding/retornoLote-recepcao-v1_00_00.xml")});
    }

    static QString pasta() { return test::tempDir() + QStringLiteral("/reinf-periodicos"); }

    // Replaces the sender of the previous call, so a reference returned earlier is no longer
    // valid. The batch is sent inside the callback, while its events are still in the component.
    TEnvioReinf& Enviar(const QString& codigo)
    {
        envio = std::make_unique<TEnvioReinf>(conexao, componente, TContextoEnvio{1, 1, 1, 0, QDate(2024, 3, 1), pasta()});
        // Takes the place of the real wait, so the tests do not spend time between attempts.
        envio->Dormir = [](int) {};
        TGeradorReinf g(conexao, componente, Contexto(), [this](TFisReinf& comp, TTabelaLote& tabela, const QString& c, int) {
            // Appended and never cleared here; a test that calls Enviar more than once must clear
            // the vector itself to see one run.
            eventosPorLote.push_back(comp.Eventos().Count());
            envio->Envia50Lotes(tabela, c);
        });
        g.Cadastro = {1, false, kSoftwareHouse};
        g.GerarEventos(codigo);
        return *envio;
    }

    // One string per row, with the trimmed columns joined by a space. An empty column keeps its
    // place: a row without receipt reads "4 23  P" with two spaces, and an empty last column
    // leaves a space at the end.
    QStringList Linhas(const char* sql)
    {
        QStringList r;
        for (const db::Row& l : conexao.selectAll(QString::fromUtf8(sql))) {
            QStringList campos;
            for (int i = 0; i < l.size(); ++i) campos << l.at(i).toString().trimmed();
            r << campos.join(QLatin1Char(' '));
        }
        return r;
    }

    fiscal::test::TlsTestServer servidor;
    std::unique_ptr<TEnvioReinf> envio;
    std::vector<int> eventosPorLote;
};

// 51 payments of the month: a batch of 50 and one of 1, each validated,
// posted and kept in its protocol row with its events.
TEST_F(EnvioPeriodicos, R4010ComMaisDe50PagamentosVaiEmDoisLotes)
{
    servidor.route("GET", kConsulta, {200, "application/xml", QStringLiteral("events/screens/reinf-consulta-em-processamento.xml")});
    conexao.startTransactionIfNone();
    conexao.execute(QStringLiteral("DELETE FROM R4010"));
    db::Query q(conexao, QStringLiteral("INSERT INTO R4010 (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, PERAPUR, TPINSCESTAB, "
                                        "NRINSCESTAB, CPFBENEF, NATREND, DTFG, VLRRENDBRUTO, VLRRENDTRIB) VALUES (1, 1, "
                                        ":L, '2024-03', 1, '99888777000166', '11144477735', 13002, '2024-03-10', 100, 100)"));
    // Postings 1001 to 1051, one more than a batch holds, so the last must go alone in the second
    // batch.
    for (int i = 1; i <= 51; ++i) q.bind(QStringLiteral("L"), 1000 + i).execute();
    conexao.commitIfActive();

    TEnvioReinf& e = Enviar(QStringLiteral("R-4010"));
    EXPECT_EQ(eventosPorLote, (std::vector<int>{50, 1}));
    // After two batches the counter stands at 3, one past the number of the last batch.
    EXPECT_EQ(e.TotalLotes, 3);
    EXPECT_EQ(Linhas("SELECT NUM_LOTE, TP_EVENTO, COD_RETORNO FROM EFD_REINF_PROTOCOLOS ORDER BY ID_EFD_REINF"),
              (QStringList{QStringLiteral("LOTE-001 R-4010 1"), QStringLiteral("LOTE-002 R-4010 1")}));
    // Groups by protocol, so each line is one batch. The distinct count equal to the total shows
    // that no posting is repeated, and the ranges 1001 to 1050 and 1051 show that none is lost at
    // the cut.
    EXPECT_EQ(Linhas("SELECT COUNT(*), COUNT(DISTINCT ID_LANCAMENTO), MIN(ID_LANCAMENTO), MAX(ID_LANCAMENTO) FROM "
                     "EFD_REINF_EVENTOS_LOTE GROUP BY ID_EFD_REINF ORDER BY ID_EFD_REINF"),
              (QStringList{QStringLiteral("50 50 1001 1050"), QStringLiteral("1 1 1051 1051")}));
    // The server also records the GET consults, so only the POSTs are counted as batches sent.
    int posts = 0;
    for (const auto& r : servidor.requests()) posts += r.method == "POST";
    EXPECT_EQ(posts, 2);
    for (int i = 1; i <= 2; ++i)
        EXPECT_TRUE(QFile::exists(pasta() + QStringLiteral("/R-4010-LOTE-00%1-EMP-00001-FL-00001.xml").arg(i))) << i;
}

// A processed consult whose events come back in another order: each
// receipt reaches the rows of its own event's postings, and only them.
TEST_F(EnvioPeriodicos, ConsultaProcessadaGravaCadaReciboNasLinhasDoSeuEvento)
{
    servidor.route("GET", kConsulta, {200, "application/xml", QStringLiteral("events/screens/reinf-consulta-r4000.xml")});
    struct Caso {
        const char* codigo;
        const char* sql;
        QStringList esperado;
    };
    // Both codes are answered by the same consult file, so the same receipt numbers appear in both
    // tables. In the R-4010, posting 21 trades its old receipt for the new one, 23 and 24 stay
    // pending because they were not selected, and 25 keeps the receipt it had.
    const std::vector<Caso> casos{
        {"R-4010", "SELECT ID_R4010, ID_LANCAMENTO, IDE_EVENTO_NRRECIBO, TIPO_ENVIO FROM R4010 ORDER BY ID_R4010",
         {QStringLiteral("1 20 1234-02-4000-2403-0000 E"), QStringLiteral("2 21 1234-02-4000-2403-0001 E"),
          QStringLiteral("3 22 1234-02-4000-2403-0002 E"), QStringLiteral("4 23  P"), QStringLiteral("5 24  P"),
          QStringLiteral("6 25 1234-02-4010-2403-666 E")}},
        // The beneficiary's first event holds postings 30 and 31; the
        // second event posting 32; the answer's third receipt is no
        // event of this batch.
        {"R-4020", "SELECT ID_R4020, ID_LANCAMENTO, IDE_EVENTO_NRRECIBO, TIPO_ENVIO FROM R4020 ORDER BY ID_R4020",
         {QStringLiteral("1 30 1234-02-4000-2403-0000 E"), QStringLiteral("2 31 1234-02-4000-2403-0000 E"),
          QStringLiteral("3 32 1234-02-4000-2403-0001 E"), QStringLiteral("4 33  E")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        // Pins the component's draw at 0, so what depends on it is the same in every run, as the
        // server's answer is a fixed file.
        componente.SetSorteio([](int) { return 0; });
        Enviar(QString::fromLatin1(c.codigo));
        EXPECT_EQ(Linhas(c.sql), c.esperado) << Linhas(c.sql).join(QLatin1Char('\n')).toStdString();
    }
    // The return code is 2 for this processed answer, against 1 in the test whose consult is still
    // in processing. The sent list is empty for the R-4010 and has one beneficiary per line, split
    // by CR LF, for the R-4020.
    EXPECT_EQ(Linhas("SELECT TP_EVENTO, COD_RETORNO, LISTA_EVENTOS_ENVIADOS FROM EFD_REINF_PROTOCOLOS ORDER BY "
                     "ID_EFD_REINF"),
              (QStringList{QStringLiteral("R-4010 2 "),
                           QStringLiteral("R-4020 2 33444555000170\r\n55666777000188")}));
}

// The closings and the contributor, signed, validated and posted; an
// empty selection of payments sends nothing.
TEST_F(EnvioPeriodicos, ContribuinteEFechamentosSaoEnviados)
{
    servidor.route("GET", kConsulta, {200, "application/xml", QStringLiteral("events/screens/reinf-consulta-em-processamento.xml")});
    for (const char* codigo : {"R-1000", "R-2098", "R-2099", "R-4099"}) {
        SCOPED_TRACE(codigo);
        Enviar(QString::fromLatin1(codigo));
        EXPECT_EQ(eventosPorLote, std::vector<int>{1});
        // Enviar appends to this vector, so without the clear the second code would find two
        // entries and fail.
        eventosPorLote.clear();
    }
    EXPECT_EQ(Linhas("SELECT TP_EVENTO, NUM_LOTE FROM EFD_REINF_PROTOCOLOS ORDER BY ID_EFD_REINF"),
              (QStringList{QStringLiteral("R-1000 LOTE-001"), QStringLiteral("R-2098 LOTE-001"),
                           QStringLiteral("R-2099 LOTE-001"), QStringLiteral("R-4099 LOTE-001")}));
    // These four events come from no payment posting, so their protocols have no rows in the table
    // of postings.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM EFD_REINF_EVENTOS_LOTE"), QStringList{QStringLiteral("0")});
}

}  // namespace

namespace {

// "Gerar e Enviar" of R-4020 with the certificate chosen in the store (its
// serial number, no file): the events are signed and sent with it.
TEST_F(EnvioPeriodicos, GerarEEnviarComOCertificadoDoRepositorio)
{
    servidor.route("GET", kConsulta, {200, "application/xml", QStringLiteral("events/screens/reinf-consulta-r4000.xml")});
    TChamadaQuillon chamada;
    // The screen opens the database by itself from these coordinates, so it works on the rows that
    // the fixture has already committed.
    chamada.database = conexao.coordinates().database;
    chamada.schemas = QStringLiteral(FISCAL_SCHEMAS_DIR "/");
    TConfiguracaoQuillon config = LerConfiguracaoQuillon(pasta() + QStringLiteral("/raiz/"));
    // The set-up removed this folder's parent, so the path must be created again.
    QDir().mkpath(config.pastaConfiguracao);
    // Sends the screen to the local server, and the CA file on the next line lets it accept that
    // server's test certificate.
    config.reinfHostHomologacao2 = QStringLiteral("127.0.0.1:%1").arg(servidor.port());
    config.arquivoCA = test::testPki().caFile;
    TTelaReinf tela(chamada, config, 1, 1);
    const QString guardado =
        tela.Repositorio().add(test::testPki().client.pkcs12File, QString::fromLatin1(test::kTestPkcs12Password));
    QString serie;
    // The store gives back the file it keeps, while the request needs the serial number, so the
    // entry is found by its file.
    for (const auto& c : tela.Repositorio().list())
        if (c.file == guardado) serie = c.serial;
    // An empty serial is the "no certificate" case at the end of this test, so going on with one
    // would test something else.
    ASSERT_FALSE(serie.isEmpty());
    tela.Conectar();
    tela.AbrirConsultas();
    tela.ConfigurarComponente(kVersaoReinfInicial);
    tela.Pausa = [](int) {};

    TPedidoEnvio p;
    p.salvar = false;
    p.textoVersao = QStringLiteral("v2_01_02");
    p.uf = QStringLiteral("BA");
    p.ambiente = 1;
    // Selects the R-4020, as the protocol row checked below shows.
    p.posicaoEvento = 13;
    p.exercicio = QDate(2024, 3, 1);
    p.numSerie = serie;
    p.libs = LibsIniciais();
    const TResultadoEnvio r = tela.Enviar(p);
    // An empty message means that the run succeeded; printing it gives the reason when it did not.
    EXPECT_TRUE(r.mensagem.isEmpty()) << r.mensagem.toStdString();
    EXPECT_EQ(r.lotes, 1);
    EXPECT_EQ(tela.ListaID_Lancamento(),
              (QStringList{QStringLiteral("33444555000170"), QStringLiteral("55666777000188")}));
    EXPECT_EQ(Linhas("SELECT TP_EVENTO, NUM_LOTE FROM EFD_REINF_PROTOCOLOS"), QStringList{QStringLiteral("R-4020 LOTE-001")});

    // No certificate at all: the run says so and sends nothing.
    p.numSerie.clear();
    // The same request with only the serial cleared, so the missing certificate is the one
    // difference from the run that worked.
    EXPECT_FALSE(tela.Enviar(p).mensagem.isEmpty());
    // The count stays at the one protocol of the first run, which shows that the refused run
    // stored none.
    EXPECT_EQ(Linhas("SELECT COUNT(*) FROM EFD_REINF_PROTOCOLOS"), QStringList{QStringLiteral("1")});
}

}  // namespace
