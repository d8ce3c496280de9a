#include "fis_dfe_ssl.h"

#include "fis_quillon_exception.h"
#include "xml/xml_signature.h"

#include <QCryptographicHash>

namespace fiscal::events {

const ssl::Certificate& TDFeSSL::Certificado()
{
    if (!escolhido_.isNull())
        return escolhido_;
    const QString arquivo = certificados_.ArquivoPFX();
    if (arquivo.isEmpty())
        throw EFisQuillonException(QStringLiteral("Certificado não informado."));
    const QByteArray senha = QCryptographicHash::hash(certificados_.Senha().toUtf8(), QCryptographicHash::Sha256);
    // The key is decoded once per run: reading a PKCS#12 costs more than
    // signing an event.
    if (certificado_.isNull() || arquivo != arquivoCarregado_ || senha != senhaCarregada_) {
        certificado_ = ssl::Certificate::fromPkcs12File(arquivo, certificados_.Senha());
        arquivoCarregado_ = arquivo;
        senhaCarregada_ = senha;
    }
    return certificado_;
}

QString TDFeSSL::CNPJCertificado()
{
    if (!escolhido_.isNull())
        return escolhido_.cnpj();
    if (certificados_.ArquivoPFX().isEmpty())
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
