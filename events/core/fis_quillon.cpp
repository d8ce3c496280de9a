#include "fis_quillon.h"

namespace fiscal::events {

TFisQuillon::TFisQuillon() : ssl_(configuracoes_)
{
    configuracoes_.SetFonteCNPJCertificado([this] { return ssl_.CNPJCertificado(); });
}

QDateTime TFisQuillon::Agora() const
{
    return relogio_ ? relogio_() : QDateTime::currentDateTime();
}

}  // namespace fiscal::events
