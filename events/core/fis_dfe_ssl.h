#pragma once
// The certificate and signing object of the payroll-event component: the
// company's certificate, read once from the certificate settings and kept
// while they stay the same, the enveloped XML signature (SHA-256 digest,
// rsa-sha256) and the validation of a text against an XSD of the schemas
// folder. Texts go in and come out as UTF-8 bytes.

#include "fis_quillon_configuracoes.h"
#include "ssl/certificate.h"
#include "xml/xml_schema.h"

#include <QByteArray>
#include <QString>

namespace fiscal::events {

class TDFeSSL {
public:
    explicit TDFeSSL(const TConfiguracoesQuillon& configuracoes)
        : TDFeSSL(configuracoes.Geral(), configuracoes.Certificados())
    {
    }
    // The withholding component's signer reads the same generic parts of
    // its own settings.
    TDFeSSL(const TGeralConf& geral, const TCertificadosConf& certificados) : geral_(geral), certificados_(certificados)
    {
    }
    TDFeSSL(const TDFeSSL&) = delete;
    TDFeSSL& operator=(const TDFeSSL&) = delete;

    // The namespace of the document last headed, set by the event writer.
    QString NameSpaceURI;

    // The libraries chosen in the general settings.
    TSSLCryptLib SSLCryptLib() const { return geral_.SSLCryptLib(); }
    TSSLXmlSignLib SSLXmlSignLib() const { return geral_.SSLXmlSignLib(); }

    // The certificate of the settings' PKCS#12 file and password, read on
    // first use and again only when either setting changes. Throws
    // EFisQuillonException when no file is set, ssl::Error when it cannot be
    // read or opened.
    const ssl::Certificate& Certificado();
    // The certificate's CNPJ; empty when no certificate file is set.
    QString CNPJCertificado();
    // A certificate of the installation's store, chosen by its serial
    // number: it signs and presents itself instead of the settings' file
    // while it is set; a null one gives the file back its place.
    void UsarCertificado(const ssl::Certificate& certificado) { escolhido_ = certificado; }

    // Signs the document: Signature at the end of documentElement,
    // referencing signedElement through its idAttribute. Whole document,
    // UTF-8, without declaration; xml::Error or ssl::Error on failure.
    QByteArray Assinar(const QByteArray& xml, const QString& documentElement, const QString& signedElement,
                       const QString& idAttribute);
    // The text against schemaFile of schemaFolder; each schema is compiled
    // once per run.
    xml::SchemaValidation Validar(const QByteArray& xml, const QString& schemaFolder, const QString& schemaFile) const;

private:
    const TGeralConf& geral_;
    const TCertificadosConf& certificados_;
    ssl::Certificate certificado_;
    ssl::Certificate escolhido_;
    QString arquivoCarregado_;
    QByteArray senhaCarregada_;  // a SHA-256 of the password, never the password
};

}  // namespace fiscal::events
