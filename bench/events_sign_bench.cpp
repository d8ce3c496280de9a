// Signing and validating payroll events, where users wait on a batch: N
// test S-2220 events (default 500) are generated, signed and validated
// through the event base (Assinar, Validar), and the same N documents go
// through the raw floor: each parsed by libxml2, signed by xmlsec with the
// key loaded once, serialised, parsed again and validated with the schema
// compiled once; and the event base over 2N events. Three rounds of each,
// alternately, the best kept.
//
//   events-sign-bench [--events N]
//
// Bars: the event base reaches at least 50 % of the floor's rate, and 2N
// events take at most 2.2 times the time of N (the key and each schema are
// loaded once per run, not per event). Prints the rates and ratios; the
// exit status is 1 below a bar.
#include "evento_monit_teste.h"
#include "fis_quillon.h"
#include "test_certificates.h"
#include "xmlsec_floor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace fiscal;

const QString kSchemas = QStringLiteral(FISCAL_SCHEMAS_DIR);
// The government's own package, where the event schema's includes resolve
// as the government wrote them, without the system's lookup of names.
const QByteArray kSchemaOficial = QByteArray(FISCAL_XSD_SOURCE_DIR) + "/esocial/S-1.2/evtMonit.xsd";

void configurar(events::TFisQuillon& quillon)
{
    const auto& pki = test::testPki();
    quillon.Configuracoes().Certificados().SetArquivoPFX(pki.client.pkcs12File);
    quillon.Configuracoes().Certificados().SetSenha(QString::fromLatin1(test::kTestPkcs12Password));
    quillon.Configuracoes().Arquivos().SetPathSchemas(kSchemas);
}

// The event base's road: generate, sign, validate. Seconds taken.
double pelaBase(events::TFisQuillon& quillon, int eventos)
{
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < eventos; ++i) {
        test::TEvtMonitTeste evento(&quillon);
        evento.GerarXML();
        evento.Assinar(evento.XML(), QStringLiteral("evtMonit"));
        evento.Validar(events::TQuillonSchema::schevtMonit);
    }
    return relogio.nsecsElapsed() / 1e9;
}

double peloPiso(bench::XmlsecFloor& piso, const std::vector<QByteArray>& documentos)
{
    QElapsedTimer relogio;
    relogio.start();
    for (const QByteArray& d : documentos) piso.process(d);
    return relogio.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int eventos = 500;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--events") && i + 1 < args.size()) eventos = args[++i].toInt();
        else {
            std::fprintf(stderr, "usage: events-sign-bench [--events N]\n");
            return 2;
        }
    }
    if (eventos <= 0) {
        std::fprintf(stderr, "--events takes a positive number\n");
        return 2;
    }

    try {
        events::TFisQuillon quillon;
        configurar(quillon);
        // A first event reads the certificate and compiles the schema, and
        // has the signing layer start xmlsec and its OpenSSL engine, which
        // the floor then uses as they are.
        pelaBase(quillon, 1);

        std::vector<QByteArray> documentos;
        documentos.reserve(static_cast<std::size_t>(eventos));
        for (int i = 0; i < eventos; ++i) {
            test::TEvtMonitTeste evento(&quillon);
            evento.GerarXML();
            documentos.push_back(evento.XML().toUtf8());
        }
        bench::XmlsecFloor piso(kSchemaOficial, "Id");

        double base = 1e30;
        double floor = 1e30;
        double dobro = 1e30;
        for (int rodada = 0; rodada < 3; ++rodada) {
            base = std::min(base, pelaBase(quillon, eventos));
            floor = std::min(floor, peloPiso(piso, documentos));
            dobro = std::min(dobro, pelaBase(quillon, 2 * eventos));
        }

        const double taxaBase = eventos / base;
        const double taxaPiso = eventos / floor;
        const double razao = taxaBase / taxaPiso;
        const double crescimento = dobro / base;
        std::printf("events:                     %d\n", eventos);
        std::printf("raw floor:                  %.1f events/s\n", taxaPiso);
        std::printf("event base:                 %.1f events/s\n", taxaBase);
        std::printf("event base / floor:         %.2f (bar: at least 0.50)\n", razao);
        std::printf("time of %d / time of %d:  %.2f (bar: at most 2.20)\n", 2 * eventos, eventos, crescimento);
        return razao >= 0.50 && crescimento <= 2.20 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "events-sign-bench: %s\n", e.what());
        return 2;
    }
}
