#include "fis_quillon.h"

#include "fis_quillon_eventos.h"

namespace fiscal::events {

TFisQuillon::TFisQuillon() : ssl_(configuracoes_)
{
    configuracoes_.SetFonteCNPJCertificado([this] { return ssl_.CNPJCertificado(); });
    eventos_ = std::make_unique<TEventos>(this);
}

TFisQuillon::~TFisQuillon() = default;

QDateTime TFisQuillon::Agora() const
{
    return relogio_ ? relogio_() : QDateTime::currentDateTime();
}

}  // namespace fiscal::events
