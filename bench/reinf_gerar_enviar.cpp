// "Gerar e Enviar" of R-2010, where users wait: a copy of the tests' schema
// database gets a March of N services taken (one posting with its withheld
// INSS line and its staging row each, five a provider), and the screen's
// builder and sending step run over the month as the screen runs them: one
// event per provider and batch, signed, validated, its batch file saved,
// posted and its protocol consulted against the tests' TLS server on
// 127.0.0.1, the protocol row written; the pause between batches counted,
// not slept. Beside it, in the same run, the floor: as many batches of one
// event of the same invoices built beforehand and sent through the component
// alone, without the database. Then the same with 2N services on a database
// of their own. Each is timed three times, alternately, the best kept.
//
//   reinf-gerar-enviar-bench [--services N] [--folder DIR]
//
// Bar: 2N services take at most 2.2 times the time of N. Prints both runs,
// the floor's and the growths; the exit status is 1 past the bar.
#include "bench_cli.h"
#include "db/database.h"
#include "fis_reinf_eventos.h"
#include "fis_reinf_r2010_r2020.h"
#include "fis_reinf_webservices.h"
#include "reinf_envio.h"
#include "reinf_geracao.h"
#include "reinf_servicos_teste.h"
#include "reinf_servidor_de_teste.h"
#include "testsupport.h"
#include "tls_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using namespace fiscal;
using namespace fiscal::events::telas;
using bench::seconds;

constexpr int kPorPrestador = 5;
constexpr int kRodadas = 3;
const QDate kMes(2024, 3, 1);

QString cnpjDoPrestador(int i) { return test::cnpjComDigitos(QStringLiteral("%1").arg(11000000 + i) + QStringLiteral("0001")); }

// Company 1, branch 1: the March postings of services taken, their INSS
// lines and staging rows, kPorPrestador to a provider.
void encher(db::Connection& c, int servicos)
{
    db::Transaction tx(c);
    tx.start();
    for (const char* sql : {
             "UPDATE OR INSERT INTO EMPRESA (ID_EMPRESA, EM_NOMERAZAO) VALUES (1, 'EMPRESA DO REINF') MATCHING (ID_EMPRESA)",
             "UPDATE OR INSERT INTO FILIAL (ID_EMPRESA, ID_FILIAL) VALUES (1, 1) MATCHING (ID_EMPRESA, ID_FILIAL)",
             "UPDATE OR INSERT INTO IMPOSTO (ID_IMPOSTO, IM_DESCRICAO, IM_TITULO, IM_TIPO, IM_APURAR_PELA_MATRIZ) "
             "VALUES (20, 'INSS RETIDO', 'INSS', '00', 'N') MATCHING (ID_IMPOSTO)",
             "INSERT INTO CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, DT_UPDATE, ID_CUSTO_CONTABIL) "
             "VALUES (1, 1, 'GERAL', CURRENT_TIMESTAMP, 1)",
             "INSERT INTO CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO, ID_PLANO_DEBITO, "
             "ID_PLANO_DEBITO_APRAZO, ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_DESCRICAO_CONFIGURACAO) "
             "VALUES (1, 1, 1, 1, 1, 1, 'PADRAO')"})
        db::Query(tx, QString::fromLatin1(sql)).execute();
    db::Query parte(tx, QStringLiteral("INSERT INTO REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_RAZAO_SOCIAL, RE_CGC, "
                                       "RE_CPF) VALUES (1, :P, :N, :C, NULL)"));
    const int prestadores = (servicos + kPorPrestador - 1) / kPorPrestador;
    for (int p = 0; p < prestadores; ++p)
        parte.bind(QStringLiteral("P"), 100 + p)
            .bind(QStringLiteral("N"), QStringLiteral("PRESTADOR %1").arg(p))
            .bind(QStringLiteral("C"), cnpjDoPrestador(p))
            .execute();
    db::Query lancamento(tx, QStringLiteral(
        "INSERT INTO LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, LA_NOTA_FISCAL_INICIAL, "
        "LA_NOTA_FISCAL_FINAL, LA_ESPECIE, LA_SERIE, ID_REPRESENTANTE, LA_SAIDA, LA_VALOR_CONTABIL, LA_TIPO, "
        "ID_USUARIO, DT_UPDATE, LA_TOT_ISS, LA_TOT_IRPF, LA_TOT_OUTRO, ID_CUSTO, ID_CONFIGURACAO_SERVICO) "
        "VALUES (1, 1, :L, :N, :N, 'NFS', '1', :P, :D, 1000, '0', 1, CURRENT_TIMESTAMP, 0, 0, 0, 1, 1)"));
    db::Query item(tx, QStringLiteral(
        "INSERT INTO ITEM_LANCAMENTO_SERVICO_ENT (ID_EMPRESA, ID_FILIAL, ID_LANCAMENTO, ID_IMPOSTO, IT_VALOR_BASE, "
        "IT_ALIQUOTA, IT_VALOR_IMPOSTO, IT_VALOR_ISENTAS, IT_VALOR_OUTRAS, IT_VALOR_CONTABIL) "
        "VALUES (1, 1, :L, 20, 1000, 11, 110, 0, 0, 1000)"));
    db::Query staging(tx, QStringLiteral(
        "INSERT INTO R2010 (ID_EMPRESA, ID_FILIAL, ID_NOTA, SERIE, PERAPUR, TPINSC, NRINSC, TPINSCESTAB, NRINSCESTAB, "
        "INDOBRA, TPSERVICO, CNPJPRESTADOR, TIPO_ENVIO, INDCPRB) "
        "VALUES (1, 1, :N, '1', '2024-03', 1, '99888777', 1, '99888777000166', 0, 7, :C, 'P', 0)"));
    for (int i = 0; i < servicos; ++i) {
        const int p = i / kPorPrestador;
        lancamento.bind(QStringLiteral("L"), i + 1)
            .bind(QStringLiteral("N"), 5000 + i)
            .bind(QStringLiteral("P"), 100 + p)
            .bind(QStringLiteral("D"), kMes.addDays(i % 31))
            .execute();
        item.bind(QStringLiteral("L"), i + 1).execute();
        staging.bind(QStringLiteral("N"), 5000 + i).bind(QStringLiteral("C"), cnpjDoPrestador(p)).execute();
    }
    tx.commit();
}

struct Rodada {
    int lotes = 0;
    long pausaMs = 0;
};

// The month as it was before any run: the answers' receipts, which the
// sending step writes into the rows of the events they name, and the
// protocol rows taken away.
void desfazer(db::Connection& c)
{
    db::Transaction tx(c);
    tx.start();
    db::Query(tx, QStringLiteral("UPDATE R2010 SET TIPO_ENVIO = 'P', IDE_EVENTO_NRRECIBO = NULL")).execute();
    db::Query(tx, QStringLiteral("DELETE FROM EFD_REINF_PROTOCOLOS")).execute();
    tx.commit();
}

// "Gerar e Enviar" of the month's R-2010 over one database.
Rodada gerarEEnviar(db::Connection& c, TFisReinf& componente, const QString& pasta)
{
    TEnvioReinf envio(c, componente, TContextoEnvio{1, 1, 1, 0, kMes, pasta});
    Rodada r;
    envio.Dormir = [&r](int ms) { r.pausaMs += ms; };
    TContextoGeracao contexto{1, 1, kMes, QStringLiteral("v2_01_02"), 1, QStringLiteral("99888777"), 0};
    TGeradorReinf gerador(c, componente, contexto, [&envio](TFisReinf&, TTabelaLote& tabela, const QString& codigo, int) {
        envio.Envia50Lotes(tabela, codigo);
        if (!envio.Aviso.isEmpty()) throw std::runtime_error(envio.Aviso.toStdString());
    });
    r.lotes = gerador.GerarEventos(QStringLiteral("R-2010"));
    return r;
}

// The floor: as many batches of one event of kPorPrestador invoices, built
// beforehand, signed, loaded, posted and consulted through the component.
void piso(TFisReinf& componente, int lotes)
{
    for (int l = 0; l < lotes; ++l) {
        componente.Eventos().Clear();
        TevtServTom& e = componente.Eventos().ReinfEventos().R2010().New().evtServTom();
        identificar(e, l + 1);
        e.ideContri.NrInsc = QStringLiteral("99888777");
        TideEstabObra& estab = e.infoServTom.ideEstabObra;
        estab.tpInscEstab = TtpInsc::tiCNPJ;
        estab.nrInscEstab = QStringLiteral("99888777000166");
        estab.indObra = TpindObra::ioNaoeObraDeConstrucaoCivil;
        TidePrestServ& prestador = estab.idePrestServ;
        prestador.cnpjPrestador = cnpjDoPrestador(l);
        prestador.indCPRB = TpindCPRB::icNaoContribuintePrevidenciariaReceitaBruta;
        for (int n = 0; n < kPorPrestador; ++n) {
            const QByteArray numero = QByteArray::number(5000 + l * kPorPrestador + n);
            tipo(nota(prestador, "0", numero.constData(), kMes.addDays(n), 100000), "100000007", 100000, 11000);
        }
        prestador.vlrTotalBruto = reais(100000 * kPorPrestador);
        prestador.vlrTotalBaseRet = prestador.vlrTotalBruto;
        prestador.vlrTotalRetPrinc = reais(11000 * kPorPrestador);
        componente.AssinarEventos();
        componente.WebServices().EnvioLote.Lote().CarregarXmlEventos();
        componente.Enviar();
        componente.Consultar(componente.WebServices().EnvioLote.RetEnvioLote().dadosRecepcaoLote.protocoloEnvio);
        if (componente.WebServices().Consultar.RetEnvioLote().Status.cdStatus != 2)
            throw std::runtime_error("a consulta do piso não leu o lote processado");
    }
    componente.Eventos().Clear();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<bench::SizeAndFolder> options =
        bench::sizeAndFolder(app.arguments(), "reinf-gerar-enviar-bench", "--services", 1000);
    if (!options) return 2;
    const int servicos = std::max(options->size, kPorPrestador);
    db::useEngineConfig(QStringLiteral(FISCAL_BUILD_FIREBIRD_CONF));
    QTemporaryDir temp;
    const QString dir = options->folder.isEmpty() ? temp.path() : options->folder;

    try {
        // As the government's hosts, the server keeps a connection for the
        // requests that follow; it serves the whole run.
        test::TlsTestServerOptions opcoes;
        opcoes.keepAlive = true;
        opcoes.lifetimeSeconds = 3600;
        opcoes.maxConnections = 1000000;
        test::TlsTestServer servidor(opcoes);
        servidor.route("POST", "/recepcao/lotes",
                       {201, "application/xml", QStringLiteral("events/withholding/retornoLote-recepcao-v1_00_00.xml")});
        servidor.route("GET", "/consulta/lotes/2.202403.1234567",
                       {200, "application/xml", QStringLiteral("events/screens/reinf-consulta-processado.xml")});

        struct Base {
            int servicos;
            db::Connection conexao;
            QString pasta;
            double melhor = 1e30, melhorPiso = 1e30;
            Rodada rodada;
        };
        Base bases[2];
        for (int b = 0; b < 2; ++b) {
            Base& base = bases[b];
            base.servicos = servicos * (b + 1);
            const QString arquivo = bench::copyOfTemplate(QStringLiteral(FISCAL_TEMPLATE_DIR "/fiscal.fdb"), dir,
                                                          QStringLiteral("reinf-gerar-enviar-%1.fdb").arg(b));
            if (arquivo.isEmpty()) return 2;
            base.conexao.open(db::Coordinates{arquivo});
            const double gravado = seconds([&] { encher(base.conexao, base.servicos); });
            base.pasta = dir + QStringLiteral("/lotes-%1").arg(b);
            std::printf("março de %d serviços tomados gravado em %.1f s\n", base.servicos, gravado);
        }

        TFisReinf componente;
        test::ConfigurarParaServidorDeTeste(componente, servidor.port());
        componente.Configuracoes().Geral().SetVersaoDF(TVersaoReinf::v2_01_02);
        // A first batch reads the certificate and compiles the schemas.
        piso(componente, 1);

        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            for (Base& base : bases) {
                desfazer(base.conexao);
                base.melhor = std::min(base.melhor, seconds([&] {
                    base.rodada = gerarEEnviar(base.conexao, componente, base.pasta);
                }));
                base.melhorPiso = std::min(base.melhorPiso, seconds([&] { piso(componente, base.rodada.lotes); }));
            }
        }
        for (const Base& base : bases) {
            std::printf("%d serviços: %d lotes, Gerar e Enviar %.2f s (%.1f lotes/s), piso %.2f s, "
                        "pausas contadas %ld ms (não dormidas)\n",
                        base.servicos, base.rodada.lotes, base.melhor, base.rodada.lotes / base.melhor,
                        base.melhorPiso, base.rodada.pausaMs);
            if (base.rodada.lotes != (base.servicos + kPorPrestador - 1) / kPorPrestador) {
                std::fprintf(stderr, "a geração fez %d lotes, não um por prestador\n", base.rodada.lotes);
                return 2;
            }
        }
        std::printf("conexões ao servidor: %d para %lld pedidos\n", servidor.connections(),
                    static_cast<long long>(servidor.requests().size()));
        const double crescimento = bases[1].melhor / bases[0].melhor;
        const double crescimentoPiso = bases[1].melhorPiso / bases[0].melhorPiso;
        std::printf("Gerar e Enviar / piso: %.2f (%d serviços)\n", bases[1].melhorPiso / bases[1].melhor,
                    bases[1].servicos);
        std::printf("tempo de %d / tempo de %d serviços: %.2f (máximo 2.20; piso %.2f)\n", bases[1].servicos,
                    bases[0].servicos, crescimento, crescimentoPiso);
        return crescimento <= 2.20 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reinf-gerar-enviar-bench: %s\n", e.what());
        return 2;
    }
}
