#pragma once
// The payroll-event component: the screens fill its configuration, and the
// events it owns read their settings, their clock, the certificate and the
// signer through it.

#include "fis_dfe_ssl.h"
#include "fis_quillon_configuracoes.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace fiscal::events {

class TEventos;

class TFisQuillon {
public:
    TFisQuillon();
    TFisQuillon(const TFisQuillon&) = delete;
    TFisQuillon& operator=(const TFisQuillon&) = delete;
    virtual ~TFisQuillon();

    TConfiguracoesQuillon& Configuracoes() { return configuracoes_; }
    const TConfiguracoesQuillon& Configuracoes() const { return configuracoes_; }
    TDFeSSL& SSL() { return ssl_; }
    // The component's payroll events, held by kind.
    TEventos& Eventos() { return *eventos_; }

    // The date and time new event Ids carry: the machine's clock, unless
    // another is set (the tests fix it).
    QDateTime Agora() const;
    void SetRelogio(std::function<QDateTime()> relogio) { relogio_ = std::move(relogio); }

private:
    TConfiguracoesQuillon configuracoes_;
    TDFeSSL ssl_;
    std::function<QDateTime()> relogio_;
    std::unique_ptr<TEventos> eventos_;
};

}  // namespace fiscal::events
