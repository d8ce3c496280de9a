#pragma once
// The component through which the withholding screen builds, signs,
// validates, sends and consults the EFD-Reinf events. It owns the settings
// and the state of the running service; the event container and the three
// services join it as they are built, reading its settings and reporting
// through its handlers.
#include "fis_dfe_ssl.h"
#include "fis_evento.h"
#include "fis_quillon_exception.h"
#include "fis_reinf_configuracoes.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace fiscal::events::reinf {

// The messages the services build or receive, as handed to
// OnTransmissaoEventos.
enum class TEventosReinf : std::uint8_t { erEnvioLote, erRetornoLote, erEnvioConsulta, erRetornoConsulta };

// The component's own exception: signing, validation, the settings and a
// failed generation are raised with it.
class EFisReinfException : public EFisQuillonException {
public:
    using EFisQuillonException::EFisQuillonException;
};

class TEventos;
class TWebServices;

// What the family's services read beyond the shared context: the
// settings, the endpoint table, the running status and the messages'
// handler. The component is it; the services see nothing more of it (the
// submission hands the component to its batch, which reads the events).
class TContextoReinf : public TComponenteEventos {
public:
    virtual const TConfiguracoesReinf& Configuracoes() const = 0;
    virtual void SetStatus(TStatusReinf status) = 0;
    virtual void Transmitir(const QString& mensagem, TEventosReinf tipo) const = 0;
    virtual void LerServicoDeParams(TLayOutReinf layout, double& versao, QString& url) const = 0;
    virtual QString GetNameSpaceURI() const = 0;
};

// The component is the context of its events, batch and services.
class TFisReinf : public TContextoReinf {
public:
    using TTransmissaoEventos = std::function<void(const QString& mensagem, TEventosReinf tipo)>;
    using TStatusChange = std::function<void()>;

    TFisReinf();
    ~TFisReinf() override;
    TFisReinf(const TFisReinf&) = delete;
    TFisReinf& operator=(const TFisReinf&) = delete;

    TConfiguracoesReinf& Configuracoes() { return configuracoes_; }
    const TConfiguracoesReinf& Configuracoes() const override { return configuracoes_; }

    // stIdle between operations; each service sets its own while it runs.
    TStatusReinf Status() const { return status_; }
    // Stores a status that differs from the one in force and then calls
    // OnStatusChange; the status in force changes nothing and calls nothing.
    void SetStatus(TStatusReinf status) override;
    TStatusChange OnStatusChange;

    // Called, when assigned, with each message a service builds or receives.
    TTransmissaoEventos OnTransmissaoEventos;
    // Called, when assigned, with each line of the component's log.
    std::function<void(const QString& linha)> OnGerarLog;
    void GerarLog(const QString& linha) const;
    void Transmitir(const QString& mensagem, TEventosReinf tipo) const override;

    // The certificate and the signer of the events, over the certificate and
    // library settings above.
    TDFeSSL& SSL() { return ssl_; }
    TDFeSSL& Assinador() override { return ssl_; }
    const TGeralConf& GeralEventos() const override { return configuracoes_.Geral(); }
    const TArquivosConf& ArquivosEventos() const override { return configuracoes_.Arquivos(); }


    // The events the screen fills, by kind, and the files they were saved to.
    TEventos& Eventos() { return *eventos_; }
    // Generates, signs and validates every event, then saves each to its
    // file when saving is on.
    void AssinarEventos();

    // The batch submission, the batch consult and the consult by receipt,
    // created with the component.
    TWebServices& WebServices() { return *webServices_; }
    // Posts the batch of the submission service, cleared first. Each raises
    // EFisReinfException with the service's message and never returns false.
    bool Enviar();
    bool Consultar(const QString& protocolo);
    bool ConsultaReciboEvento(const QString& perApur, TTipoEvento tipoEvento, const QString& cnpjFonte,
                              const QString& cpfCnpjBenef, const QDateTime& dtApur, const QString& nrInscTomador,
                              const QString& cnpjPrestador, const QString& nrInscEstab);

    // The date and time new event Ids carry: Agora, and SetRelogio for
    // another clock, come with the frame.
    // The sequence part of the Ids of events given none: drawn once (0 to
    // 99998) from the random source and counted up per event, so that events
    // made in the same second never share an Id. A new source draws anew.
    int ProximaSequencia();
    void SetSorteio(std::function<int(int limite)> sorteio);

    // ReinfSchemaHost as the namespaces use it: a host name with an optional
    // port (letters, digits, ".", "-" and ":"); any other text throws
    // EFisReinfException "Endereço dos schemas do EFD-Reinf inválido: ".
    QString SchemaHostValido() const;

    // "Reinf": the model of the documents, in folder and file names.
    static QString GetNomeModeloDFe() { return QStringLiteral("Reinf"); }

    // The endpoint of a batch service for the layout and environment in
    // force: versao in is the number to look up with (0: the layout's), out
    // the layout's number; url is empty when the table has no address.
    void LerServicoDeParams(TLayOutReinf layout, double& versao, QString& url) const override;
    QString LerVersaoDeParams(TLayOutReinf layout) const;
    // "http://" + ReinfSoapHost + "/RecepcaoLoteReinf".
    QString GetNameSpaceURI() const override;

private:
    TConfiguracoesReinf configuracoes_;
    TStatusReinf status_ = TStatusReinf::stIdle;
    TDFeSSL ssl_;
    std::function<int(int)> sorteio_;
    std::optional<int> sequencia_;
    std::unique_ptr<TEventos> eventos_;
    // After the container: the batch reads the events, and goes first.
    std::unique_ptr<TWebServices> webServices_;
};

}  // namespace fiscal::events::reinf
