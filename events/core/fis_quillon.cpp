/*
 * Ties settings, signer, events and web services into one component and passes signing and
 * transmission calls on to them. It keeps the status and announces changes through a callback.
 * Service addresses come from a built-in text table, searched by environment section and service
 * key, with the host taken from the settings.
 */
#include "fis_quillon.h"

#include "fis_quillon_eventos.h"
#include "fis_quillon_webservices.h"

#include <QStringList>

namespace fiscal::events {

// configuracoes_ is declared before ssl_, so it already exists when ssl_ is built on it; keep that
// member order.
TFisQuillon::TFisQuillon() : ssl_(configuracoes_)
{
    configuracoes_.SetFonteCNPJCertificado([this] { return ssl_.CNPJCertificado(); });
    eventos_ = std::make_unique<TEventos>(this);
    webServices_ = std::make_unique<TWebServices>(this);
}

// The events and the services reach the configuration and the signer
// through the component, so they go first.
TFisQuillon::~TFisQuillon()
{
    eventos_.reset();
    webServices_.reset();
}

void TFisQuillon::SetConfiguracoes(const TConfiguracoesQuillon& AValue)
{
    // Passing back the reference from GetConfiguracoes() would copy the object onto itself, so
    // that case is skipped.
    if (&AValue != &configuracoes_)
        configuracoes_.Assign(AValue);
}

void TFisQuillon::AssinarEventos()
{
    // Every event is generated, signed and validated before the first file
    // is written, so that an invalid event leaves no file behind.
    eventos_->GerarXMLs();
    if (configuracoes_.Geral().Salvar())
        eventos_->SaveToFiles();
}

bool TFisQuillon::Enviar(TQuillonGrupo grupo)
{
    webServices_->EnvioLote.Clear();
    return webServices_->Envia(grupo);
}

bool TFisQuillon::Consultar(const QString& AProtocolo) { return webServices_->Consultar(AProtocolo); }

bool TFisQuillon::ConsultaIdentificadoresEventosTrabalhador(const QString& CnpjEstab, const QString& AcpfTrab,
                                                            const QDateTime& AdtIni, const QDateTime& AdtFim)
{
    return webServices_->ConsultaIdentificadoresEventosTrabalhador(CnpjEstab, AcpfTrab, AdtIni, AdtFim);
}

bool TFisQuillon::DownloadEventos(const QString& CnpjEmpr, const QString& PorID, const QString& PorNrRecibo)
{
    return webServices_->DownloadEvento(CnpjEmpr, PorID, PorNrRecibo);
}

void TFisQuillon::SetStatus(TStatusFisQuillon stNewStatus)
{
    if (stNewStatus == status_)
        return;
    // Stored before the callback runs, so a handler reading Status() sees the new value, and one
    // setting it again returns above.
    status_ = stNewStatus;
    if (OnStatusChange)
        OnStatusChange(*this);
}

QString TFisQuillon::LerServicoDeParams(TLayOut LayOutServico) const
{
    const TFisTipoAmbiente ambiente = configuracoes_.WebServices().Ambiente();
    const QString secao = QLatin1Char('[') + TServicosConfQuillon::Secao(ambiente) + QLatin1Char(']');
    const QString chave = LayOutQuillonToServico(LayOutServico);
    bool naSecao = false;
    for (const QString& bruta : QString::fromLatin1(kTabelaServicosQuillon).split(QLatin1Char('\n'))) {
        const QString linha = bruta.trimmed();
        if (linha.startsWith(QLatin1Char('['))) {
            // Each header turns the flag on or off, so keys before the first section or under
            // another environment never match.
            naSecao = linha.compare(secao, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        // The first '=' splits the line: "key = a=b" gives igual 4, key "key" and value "a=b". A
        // line without '=' or starting with it is skipped.
        if (!naSecao || igual <= 0 || linha.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) != 0)
            continue;
        const QString host = configuracoes_.Servicos().Host(ambiente, LayOutServico);
        // With no host configured the result is empty, not an address lacking its host.
        if (host.isEmpty())
            return {};
        QString valor = linha.mid(igual + 1).trimmed();
        return valor.replace(QLatin1String(kMarcaHost), host);
    }
    return {};
}

QString TFisQuillon::GetNameSpaceURI() const
{
    return configuracoes_.Servicos().NamespaceRaiz() + QStringLiteral("/servicos/empregador/lote/eventos/envio/v1_1_0");
}

}  // namespace fiscal::events
