/*
 * Puts configuration, event container and web services behind one object: signing, sending and
 * consulting go to the owned parts, and status changes, log lines and transmissions are reported
 * through optional callbacks. It also hands out a wrapping sequence number, a checked schema host
 * and the version and address of a layout's service.
 */
#include "fis_reinf.h"

#include "fis_reinf_eventos.h"
#include "fis_reinf_webservices.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace fiscal::events::reinf {

namespace {

constexpr int kSequencias = 99999;  // 00000 to 99998

}  // namespace

// Members are built in declaration order, so configuracoes_ must be declared ahead of ssl_, which
// takes parts of it. TEventos and TWebServices receive this while construction is still running.
TFisReinf::TFisReinf()
    : ssl_(configuracoes_.Geral(), configuracoes_.Certificados()),
      eventos_(std::make_unique<TEventos>(this)),
      webServices_(std::make_unique<TWebServices>(this))
{
}

// Defaulted where TEventos and TWebServices are complete types, since unique_ptr cannot delete an
// incomplete one.
TFisReinf::~TFisReinf() = default;

void TFisReinf::AssinarEventos()
{
    eventos_->GerarXMLs();
    // The XML is generated either way; this setting decides only whether it is also written to
    // files.
    if (configuracoes_.Geral().Salvar())
        eventos_->SaveToFiles();
}

void TFisReinf::GerarLog(const QString& linha) const
{
    if (OnGerarLog)
        OnGerarLog(linha);
}

bool TFisReinf::Enviar() { return webServices_->Envia(); }

bool TFisReinf::Consultar(const QString& protocolo) { return webServices_->Consulta(protocolo); }

bool TFisReinf::ConsultaReciboEvento(const QString& perApur, TTipoEvento tipoEvento, const QString& cnpjFonte,
                                     const QString& cpfCnpjBenef, const QDateTime& dtApur,
                                     const QString& nrInscTomador, const QString& cnpjPrestador,
                                     const QString& nrInscEstab)
{
    return webServices_->ConsultaReciboEvento(perApur, tipoEvento, cnpjFonte, cpfCnpjBenef, dtApur, nrInscTomador,
                                              cnpjPrestador, nrInscEstab);
}

int TFisReinf::ProximaSequencia()
{
    if (!sequencia_) {
        const int sorteada = sorteio_ ? sorteio_(kSequencias)
                                      : static_cast<int>(QRandomGenerator::global()->bounded(kSequencias));
        // Brings whatever a supplied draw returns into 0 to 99998, negatives included: -1 becomes
        // 99998 and 99999 becomes 0.
        sequencia_ = ((sorteada % kSequencias) + kSequencias) % kSequencias;
    }
    const int atual = *sequencia_;
    // Stores the next number before returning the current one; 99998 is followed by 0.
    sequencia_ = (atual + 1) % kSequencias;
    return atual;
}

void TFisReinf::SetSorteio(std::function<int(int)> sorteio)
{
    sorteio_ = std::move(sorteio);
    // Without this reset a sequence already started would run on and the new draw would not be
    // asked.
    sequencia_.reset();
}

QString TFisReinf::SchemaHostValido() const
{
    // The host goes into every namespace as it is: a slash, a quote or a
    // blank in it would change the document's structure.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?(?::[0-9]{1,5})?$"));
    const QString valor = configuracoes_.Servicos().SchemaHost();
    // An empty host or "a.b/" throws; "a.b:8080" passes.
    if (!host.match(valor).hasMatch())
        throw EFisReinfException(QStringLiteral("Endereço dos schemas do EFD-Reinf inválido: ") + valor);
    return valor;
}

void TFisReinf::SetStatus(TStatusReinf status)
{
    if (status == status_)
        return;
    // Stored before the callback runs, so a handler that reads the status sees the new one.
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
    // versao works both ways: the caller's value goes into the lookup, then the version of the
    // service found replaces it.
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
