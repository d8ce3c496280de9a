#include "fis_reinf.h"

namespace fiscal::events::reinf {

void TFisReinf::SetStatus(TStatusReinf status)
{
    if (status == status_)
        return;
    status_ = status;
    if (OnStatusChange)
        OnStatusChange();
}

void TFisReinf::Transmitir(const QString& mensagem, TEventosReinf tipo) const
{
    if (OnTransmissaoEventos)
        OnTransmissaoEventos(mensagem, tipo);
}

void TFisReinf::LerServicoDeParams(TLayOutReinf layout, double& versao, QString& url) const
{
    const TServicoReinf servico = configuracoes_.LerServicoDeParams(layout, versao);
    versao = servico.versao;
    url = servico.url;
}

QString TFisReinf::LerVersaoDeParams(TLayOutReinf layout) const
{
    return configuracoes_.LerVersaoDeParams(layout);
}

QString TFisReinf::GetNameSpaceURI() const
{
    return QStringLiteral("http://") + configuracoes_.Servicos().SoapHost() + QStringLiteral("/RecepcaoLoteReinf");
}

}  // namespace fiscal::events::reinf
