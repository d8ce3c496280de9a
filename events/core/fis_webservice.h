#pragma once
// What the government services of both families share: the message, the
// envelope and the answers of a run with its address, service and action,
// the file suffixes, the post over HTTPS with the certificate of the
// context's signer, and the files a run saves. The family's service class
// (TQuillonWebService, TReinfWebService) keeps its run, its endpoint table,
// its envelopes and what its answers say.
#include "fis_evento.h"
#include "fis_quillon_configuracoes.h"
#include "http/https_client.h"
#include "ssl/certificate.h"

#include <QByteArray>
#include <QString>

namespace fiscal::events {

// The HTTPS settings of a family's services: the time-out, nothing below
// TLS 1.2 whatever the setting asks, the CA file of the government hosts and
// the proxy.
http::Settings ConfiguracaoHttp(const TWebServicesConf& ws, const QString& arquivoCA);

class TWebServiceBase {
public:
    virtual ~TWebServiceBase() = default;
    TWebServiceBase(const TWebServiceBase&) = delete;
    TWebServiceBase& operator=(const TWebServiceBase&) = delete;

    QString NomeClasse() const { return nomeClasse_; }

    QString MimeType = QStringLiteral("text/xml");
    QString URL;
    QString Servico;
    QString SoapAction;
    QString DadosMsg;      // the message
    QString EnvelopeSoap;  // the request body as posted
    QString RetornoWS;     // the raw answer
    QString RetWS;         // the part of it that was read
    QString Msg;           // the log text of the last run
    QString ArqEnv;        // request file suffix
    QString ArqResp;       // answer file suffix

protected:
    // falhar raises the family's exception.
    TWebServiceBase(TContextoEventos& contexto, QString nomeClasse, void (*falhar)(const QString& mensagem));

    // Empties the address, service and action, the message, the envelope,
    // the answers and the log text.
    void LimparMensagens();
    // Posts corpo to URL with MimeType and, when not empty, soapAction, under
    // the context signer's certificate; one that cannot be read or has
    // expired is refused with the family's exception before anything is
    // posted.
    http::Response Postar(const http::Settings& settings, const QByteArray& corpo, const QString& soapAction) const;
    // Writes conteudo as UTF-8 to caminho, readable by its owner only; a file
    // that cannot be opened raises the family's exception.
    void GravarConteudo(const QString& caminho, const QString& conteudo) const;

    TContextoEventos& Contexto() const { return *contexto_; }
    [[noreturn]] void Falhar(const QString& mensagem) const;

private:
    TContextoEventos* contexto_;
    QString nomeClasse_;
    void (*falhar_)(const QString& mensagem);
};

}  // namespace fiscal::events
