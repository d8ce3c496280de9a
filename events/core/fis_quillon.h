#pragma once
// The payroll-event component: the screens fill its configuration, and the
// events it owns read their settings, their clock, the certificate and the
// signer through it.

#include "fis_dfe_ssl.h"
#include "fis_evento.h"
#include "fis_quillon_configuracoes.h"
#include "fis_quillon_conversao.h"
#include "fis_quillon_lote.h"

#include <QByteArray>

#include <QDateTime>

#include <functional>
#include <memory>

namespace fiscal::events {

class TEventos;
class TWebServices;

// The component is the context of its events, batch and services.
class TFisQuillon : public TComponenteEventos {
public:
    TFisQuillon();
    TFisQuillon(const TFisQuillon&) = delete;
    TFisQuillon& operator=(const TFisQuillon&) = delete;
    ~TFisQuillon() override;

    TConfiguracoesQuillon& Configuracoes() { return configuracoes_; }
    const TConfiguracoesQuillon& Configuracoes() const { return configuracoes_; }
    TConfiguracoesQuillon& GetConfiguracoes() { return configuracoes_; }
    // Takes every setting of the other configuration; the component keeps
    // its own object, which its events, signer and services hold on to.
    void SetConfiguracoes(const TConfiguracoesQuillon& AValue);
    TDFeSSL& SSL() { return ssl_; }
    TDFeSSL& Assinador() override { return ssl_; }
    const TGeralConf& GeralEventos() const override { return configuracoes_.Geral(); }
    const TArquivosConf& ArquivosEventos() const override { return configuracoes_.Arquivos(); }
    // The component's payroll events, held by kind.
    TEventos& Eventos() { return *eventos_; }

    // The date and time new event Ids carry: Agora, and SetRelogio for
    // another clock, come with the frame.

    // Generates, signs and validates every event held, then writes each to
    // its file when the general setting Salvar is on. The first error of
    // an event passes to the caller, and then nothing has been written.
    void AssinarEventos();

    // The four services of the government's system.
    TWebServices& WebServices() { return *webServices_; }
    // Transmission: each returns true; the reply objects of the services
    // say what came back.
    bool Enviar(TQuillonGrupo grupo);
    bool Consultar(const QString& AProtocolo);
    bool ConsultaIdentificadoresEventosTrabalhador(const QString& CnpjEstab, const QString& AcpfTrab,
                                                   const QDateTime& AdtIni, const QDateTime& AdtFim);
    bool DownloadEventos(const QString& CnpjEmpr, const QString& PorID, const QString& PorNrRecibo);

    TStatusFisQuillon Status() const { return status_; }
    // Calls OnStatusChange only when the status really changes.
    void SetStatus(TStatusFisQuillon stNewStatus);
    std::function<void(TFisQuillon&)> OnStatusChange;
    // Every request body and every answer extracted, as UTF-8 bytes.
    std::function<void(const QByteArray& AXML, TQuillonEventos ATipo)> OnTransmissaoEventos;
    // The log of the services (OnGerarLog, GerarLog: the frame's), and the
    // window that shows a run's log text when the web-service setting
    // Visualizar is on.
    std::function<void(const QString& texto)> OnVisualizar;

    // The address of a service in the endpoint table for the environment
    // of the settings; empty when the table or the settings have none.
    QString LerServicoDeParams(TLayOut LayOutServico) const;
    // The namespace of the submission service.
    QString GetNameSpaceURI() const;

private:
    TConfiguracoesQuillon configuracoes_;
    TDFeSSL ssl_;
    std::unique_ptr<TEventos> eventos_;
    std::unique_ptr<TWebServices> webServices_;
    TStatusFisQuillon status_ = TStatusFisQuillon::stIdle;
};

}  // namespace fiscal::events
