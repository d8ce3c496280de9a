// Sending a batch of withholding events, where users wait: 50 R-2010 events
// are built, then generated, signed and validated (AssinarEventos), loaded
// into the batch, posted (Enviar) and their protocol consulted (Consultar)
// against the tests' local TLS server; in the same run the same 50
// documents go through the raw floor (libxml2 and xmlsec called directly,
// the key and the compiled schema loaded once), which is the work the
// batch cannot avoid; then 100 events go as two batches of 50, the most
// the batch schema takes. Seven rounds of each, alternately, the best kept.
//
//   reinf-batch-bench
//
// Bars: the batch road reaches at least 40 % of the floor's rate, and 100
// events take at most 2.2 times the time of 50 (the key, the schemas and
// the server's trust are set up once per run, not per batch). Prints the
// rates and ratios; the exit status is 1 below a bar.
#include "fis_reinf_webservices.h"
#include "reinf_servicos_teste.h"
#include "tls_test_server.h"
#include "xmlsec_floor.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLote = 50;
// Each round opens six connections; the test server takes a hundred.
constexpr int kRodadas = 7;
const QByteArray kProtocolo = "2.202403.1234567";
// The government's own package, where the event schema's import resolves
// as written, without the system's lookup of names.
const QByteArray kSchemaOficial =
    QByteArray(FISCAL_XSD_SOURCE_DIR) + "/reinf/2.1.2/R-2010-evtTomadorServicos-v2_01_02_B.xsd";

void configurar(TFisReinf& reinf, const fiscal::test::TlsTestServer& servidor)
{
    TConfiguracoesReinf& conf = reinf.Configuracoes();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(servidor.port());
    conf.Servicos().SetHost(TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf2, host);
    conf.Servicos().SetArquivoCA(fiscal::test::testPki().caFile);
    conf.Geral().SetIdContribuinte(QStringLiteral("12345678000195"));
    // Files are the screen's choice; the bench measures the work itself.
    conf.Geral().SetSalvar(false);
    conf.Arquivos().SetSalvar(false);
}

void encher(TFisReinf& reinf)
{
    reinf.Eventos().Clear();
    for (int i = 0; i < kLote; ++i) {
        TevtServTom& e = reinf.Eventos().ReinfEventos().R2010().New().evtServTom();
        preencher(e);
        e.Sequencial = i + 1;
    }
}

// One batch of 50 through the component, the events built beforehand.
// Seconds taken.
double umLote(TFisReinf& reinf)
{
    encher(reinf);
    QElapsedTimer relogio;
    relogio.start();
    reinf.AssinarEventos();
    reinf.WebServices().EnvioLote.Lote().CarregarXmlEventos();
    reinf.Enviar();
    const QString protocolo = reinf.WebServices().EnvioLote.RetEnvioLote().dadosRecepcaoLote.protocoloEnvio;
    reinf.Consultar(protocolo);
    const double segundos = relogio.nsecsElapsed() / 1e9;
    if (reinf.WebServices().Consultar.RetEnvioLote().Status.cdStatus != 2)
        throw std::runtime_error("the consult did not read the processed batch");
    return segundos;
}

double peloPiso(fiscal::bench::XmlsecFloor& piso, const std::vector<QByteArray>& documentos)
{
    QElapsedTimer relogio;
    relogio.start();
    for (const QByteArray& d : documentos)
        piso.process(d);
    return relogio.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() > 1) {
        std::fprintf(stderr, "usage: reinf-batch-bench\n");
        return 2;
    }
    try {
        fiscal::test::TlsTestServer servidor;
        servidor.route("POST", "/recepcao/lotes",
                       {201, "application/xml", QStringLiteral("events/withholding/retornoLote-recepcao-v1_00_00.xml")});
        servidor.route("GET", "/consulta/lotes/" + kProtocolo,
                       {200, "application/xml", QStringLiteral("events/withholding/retornoLote-consulta-v1_00_00.xml")});
        Componente comp;
        configurar(comp.reinf, servidor);
        // A first batch reads the certificate, compiles the schemas and has
        // the signing layer start xmlsec, which the floor then uses as it is.
        umLote(comp.reinf);

        // The same documents, unsigned, from a component of their own.
        Componente fonte;
        encher(fonte.reinf);
        std::vector<QByteArray> documentos;
        for (int i = 0; i < kLote; ++i) {
            TevtServTom& e = fonte.reinf.Eventos().ReinfEventos().R2010().Items(i).evtServTom();
            e.GerarXML();
            documentos.push_back(e.XML().toUtf8());
        }
        fiscal::bench::XmlsecFloor piso(kSchemaOficial, "id");

        double lote = 1e30;
        double floor = 1e30;
        double dobro = 1e30;
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            lote = std::min(lote, umLote(comp.reinf));
            floor = std::min(floor, peloPiso(piso, documentos));
            dobro = std::min(dobro, umLote(comp.reinf) + umLote(comp.reinf));
        }
        if (servidor.requests().size() != 2 * (1 + 3 * kRodadas))
            throw std::runtime_error("the server did not receive every batch and consult");

        const double taxaLote = kLote / lote;
        const double taxaPiso = kLote / floor;
        const double razao = taxaLote / taxaPiso;
        const double crescimento = dobro / lote;
        std::printf("events per batch:           %d\n", kLote);
        std::printf("raw floor:                  %.1f events/s\n", taxaPiso);
        std::printf("batch road:                 %.1f events/s\n", taxaLote);
        std::printf("batch road / floor:         %.2f (bar: at least 0.40)\n", razao);
        std::printf("time of %d / time of %d:   %.2f (bar: at most 2.20)\n", 2 * kLote, kLote, crescimento);
        return razao >= 0.40 && crescimento <= 2.20 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reinf-batch-bench: %s\n", e.what());
        return 2;
    }
}
