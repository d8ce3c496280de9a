/*
 * Carries the steps both service families share: turning settings into HTTP options, clearing the
 * texts of a run, posting the body and saving a file. Postar sends to whatever URL holds at that
 * moment, so the address must be set after LimparMensagens and before the post. The context
 * supplies the signer and the slot for the reused client, and a certificate or file error leaves
 * through Falhar as the family's exception.
 */
#include "fis_webservice.h"

#include "fis_quillon_exception.h"
#include "ssl/ssl_error.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace fiscal::events {

http::Settings ConfiguracaoHttp(const TWebServicesConf& ws, const QString& arquivoCA)
{
    http::Settings s;
    s.timeoutMs = ws.TimeOut();
    s.minimumTls = ws.SSLType() == TSSLType::LT_TLSv1_3 ? http::TlsMinimum::Tls13 : http::TlsMinimum::Tls12;
    s.caFile = arquivoCA;
    s.proxyHost = ws.ProxyHost();
    s.proxyPort = ws.ProxyPort();
    s.proxyUser = ws.ProxyUser();
    s.proxyPassword = ws.ProxyPass();
    return s;
}

TWebServiceBase::TWebServiceBase(TContextoEventos& contexto, QString nomeClasse,
                                 void (*falhar)(const QString& mensagem))
    : contexto_(&contexto), nomeClasse_(std::move(nomeClasse)), falhar_(falhar)
{
}

void TWebServiceBase::Falhar(const QString& mensagem) const
{
    falhar_(mensagem);
    throw EFisException(mensagem);  // a family's falhar always raises; this keeps the promise
}

// MimeType, ArqEnv and ArqResp stay as they are, so a service set up once keeps them from run to
// run.
void TWebServiceBase::LimparMensagens()
{
    URL.clear();
    Servico.clear();
    SoapAction.clear();
    DadosMsg.clear();
    EnvelopeSoap.clear();
    RetornoWS.clear();
    RetWS.clear();
    Msg.clear();
}

http::Response TWebServiceBase::Postar(const http::Settings& settings, const QByteArray& corpo,
                                       const QString& soapAction) const
{
    ssl::Certificate certificado;
    try {
        certificado = contexto_->Assinador().Certificado();
        certificado.checkExpiry();
    } catch (const ssl::Error& e) {
        Falhar(QString::fromUtf8(e.what()));
    }
    // The component's client while its settings stay the same: its open
    // connection serves the run's next post or consult.
    auto cliente = std::make_shared<http::Client>(settings);
    // A null slot means a client for this post alone; a filled one is reused only when its
    // settings equal the new ones, else the new client takes its place.
    std::shared_ptr<http::Client>* guardado = contexto_->ClienteDosServicos();
    if (guardado && *guardado && (*guardado)->settings() == cliente->settings())
        cliente = *guardado;
    else if (guardado)
        *guardado = cliente;
    // Set on a reused client too, since the comparison above looks at the settings only.
    cliente->setCertificate(certificado);
    http::Request pedido;
    pedido.url = URL;
    pedido.body = corpo;
    pedido.mimeType = MimeType;
    if (!soapAction.isEmpty())
        pedido.soapAction = soapAction;
    return cliente->send(pedido);
}

void TWebServiceBase::GravarConteudo(const QString& caminho, const QString& conteudo) const
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The folder is checked once a run: one removed since is made again.
        try {
            CriarPastaReservada(QFileInfo(caminho).path());
        } catch (const EFisException&) {
        }
        // The second try decides: a failure to make the folder is swallowed, so the error names
        // the file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Falhar(QStringLiteral("Não foi possível gravar o arquivo: ") + f.fileName());
    }
    // Narrowed while the file is still empty, before the content goes in.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(conteudo.toUtf8());
}

}  // namespace fiscal::events
