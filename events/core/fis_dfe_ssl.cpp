#include "fis_dfe_ssl.h"

#include "fis_quillon_exception.h"
#include "xml/xml_signature.h"

#include <QCryptographicHash>

namespace fiscal::events {

const ssl::Certificate& TDFeSSL::Certificado()
{
    const QString arquivo = certificados_.ArquivoPFX();
    const QString serie = certificados_.NumeroSerie().trimmed();
    if (arquivo.isEmpty() && !serie.isEmpty() && Repositorio) {
        if (certificado_.isNull() || !arquivoCarregado_.isEmpty() || serie != serieCarregada_) {
            certificado_ = Repositorio(serie);
            arquivoCarregado_.clear();
            serieCarregada_ = serie;
        }
        return certificado_;
    }
    if (arquivo.isEmpty())
        throw EFisQuillonException(QStringLiteral("Certificado não informado."));
    const QByteArray senha = QCryptographicHash::hash(certificados_.Senha().toUtf8(), QCryptographicHash::Sha256);
    // The key is decoded once per run: reading a PKCS#12 costs more than
    // signing an event.
    if (certificado_.isNull() || arquivo != arquivoCarregado_ || senha != senhaCarregada_) {
        certificado_ = ssl::Certificate::fromPkcs12File(arquivo, certificados_.Senha());
        arquivoCarregado_ = arquivo;
        serieCarregada_.clear();
        senhaCarregada_ = senha;
    }
    return certificado_;
}

QString TDFeSSL::CNPJCertificado()
{
    if (certificados_.ArquivoPFX().isEmpty() && (certificados_.NumeroSerie().trimmed().isEmpty() || !Repositorio))
        return {};
    return Certificado().cnpj();
}

QByteArray TDFeSSL::Assinar(const QByteArray& xml, const QString& documentElement, const QString& signedElement,
                            const QString& idAttribute)
{
    return xml::signEnveloped(xml, Certificado(), documentElement, signedElement, idAttribute);
}

xml::SchemaValidation TDFeSSL::Validar(const QByteArray& xml, const QString& schemaFolder,
                                       const QString& schemaFile) const
{
    return xml::validateWithSchema(xml, schemaFolder, schemaFile);
}

}  // namespace fiscal::events
