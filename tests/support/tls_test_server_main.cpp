// The tests' TLS server as a program of its own, for a run of the real
// program (the road): it listens on 127.0.0.1 at a free port with the test
// kit's server certificate, demands a client certificate from the test CA
// and answers each route with its canned file of tests/data. Before it
// listens it writes into the folder the port ("port"), the test CA
// ("ca.pem") and, for a CNPJ given, the company's PKCS#12 signed by the test
// CA ("empresa.pfx", password of the kit) that the installation's store
// takes. It stops when killed, or by itself at its bounds.
//
//   tls-test-server --folder DIR [--seconds N] [--cnpj CNPJ]
//                   [--route METHOD TARGET FILE STATUS [fill]]...
//                   [--queue FILE STATUS [fill]]...
//
// "fill": the answer's "@ID_EVENTO_n@" take the Ids of the last batch posted.
// A request no route takes gets the next queued answer, in the order given:
// so two posts to one target can be answered differently.
#include "test_certificates.h"
#include "tls_test_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

volatile std::sig_atomic_t parar = 0;

void aoSinal(int) { parar = 1; }

bool escrever(const QString& arquivo, const QByteArray& conteudo)
{
    QFile f(arquivo + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size()) return false;
    f.close();
    QFile::remove(arquivo);
    return QFile::rename(f.fileName(), arquivo);
}

int uso()
{
    std::fprintf(stderr, "uso: tls-test-server --folder DIR [--seconds N] [--cnpj CNPJ] "
                         "[--route METODO ALVO ARQUIVO STATUS [fill]]... [--queue ARQUIVO STATUS [fill]]...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString pasta;
    QString cnpj;
    int segundos = 600;
    struct Rota {
        QByteArray metodo, alvo;
        fiscal::test::CannedAnswer resposta;
    };
    QList<Rota> rotas;
    QList<fiscal::test::CannedAnswer> fila;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--folder") && i + 1 < args.size()) pasta = args[++i];
        else if (a == QLatin1String("--seconds") && i + 1 < args.size()) segundos = args[++i].toInt();
        else if (a == QLatin1String("--cnpj") && i + 1 < args.size()) cnpj = args[++i];
        else if (a == QLatin1String("--route") && i + 4 < args.size()) {
            Rota r;
            r.metodo = args[++i].toLatin1();
            r.alvo = args[++i].toLatin1();
            r.resposta.file = args[++i];
            r.resposta.status = args[++i].toInt();
            r.resposta.contentType = r.metodo == "POST" && r.alvo.endsWith(".svc") ? "text/xml" : "application/xml";
            if (i + 1 < args.size() && args[i + 1] == QLatin1String("fill")) {
                r.resposta.fillEventIds = true;
                ++i;
            }
            rotas.append(r);
        } else if (a == QLatin1String("--queue") && i + 2 < args.size()) {
            fiscal::test::CannedAnswer resposta;
            resposta.file = args[++i];
            resposta.status = args[++i].toInt();
            resposta.contentType = "application/xml";
            if (i + 1 < args.size() && args[i + 1] == QLatin1String("fill")) {
                resposta.fillEventIds = true;
                ++i;
            }
            fila.append(resposta);
        } else {
            return uso();
        }
    }
    // Bounded like every server of the tests: at most an hour.
    if (pasta.isEmpty() || segundos <= 0 || segundos > 3600) return uso();
    QDir().mkpath(pasta);
    try {
        const auto& pki = fiscal::test::testPki();
        if (!escrever(pasta + QStringLiteral("/ca.pem"), pki.caPem)) throw std::runtime_error("ca.pem");
        if (!cnpj.isEmpty()) {
            const auto empresa =
                fiscal::test::makeCompanyCertificate(QStringLiteral("EMPRESA DA ESTRADA"), cnpj, 4242, pasta);
            if (!escrever(pasta + QStringLiteral("/empresa.pfx"), empresa.pkcs12)) throw std::runtime_error("empresa.pfx");
        }
        fiscal::test::TlsTestServerOptions opcoes;
        opcoes.lifetimeSeconds = segundos;
        opcoes.maxConnections = 1000;
        fiscal::test::TlsTestServer servidor(opcoes);
        for (const Rota& r : rotas) servidor.route(r.metodo, r.alvo, r.resposta);
        for (const auto& r : fila) servidor.queue(r);
        if (!escrever(pasta + QStringLiteral("/port"), QByteArray::number(servidor.port()))) throw std::runtime_error("port");
        std::signal(SIGTERM, aoSinal);
        std::signal(SIGINT, aoSinal);
        const QDateTime fim = QDateTime::currentDateTimeUtc().addSecs(segundos);
        while (!parar && QDateTime::currentDateTimeUtc() < fim) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        servidor.stop();
        for (const auto& r : servidor.requests())
            std::printf("%s %s %lld\n", r.method.constData(), r.target.constData(), static_cast<long long>(r.body.size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tls-test-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
