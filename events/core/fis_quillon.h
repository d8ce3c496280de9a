#pragma once
// The payroll-event component: the screens fill its configuration, and the
// events it owns read their settings, their clock, the certificate and the
// signer through it.

#include "fis_dfe_ssl.h"
#include "fis_quillon_configuracoes.h"

#include <QDateTime>

#include <functional>

namespace fiscal::events {

class TFisQuillon {
public:
    TFisQuillon();
    TFisQuillon(const TFisQuillon&) = delete;
    TFisQuillon& operator=(const TFisQuillon&) = delete;
    virtual ~TFisQuillon() = default;

    TConfiguracoesQuillon& Configuracoes() { return configuracoes_; }
    const TConfiguracoesQuillon& Configuracoes() const { return configuracoes_; }
    TDFeSSL& SSL() { return ssl_; }

    // The date and time new event Ids carry: the machine's clock, unless
    // another is set (the tests fix it).
    QDateTime Agora() const;
    void SetRelogio(std::function<QDateTime()> relogio) { relogio_ = std::move(relogio); }

private:
    TConfiguracoesQuillon configuracoes_;
    TDFeSSL ssl_;
    std::function<QDateTime()> relogio_;
};

}  // namespace fiscal::events
