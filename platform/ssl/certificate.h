#pragma once
// The company's certificate (an ICP-Brasil A1 certificate in a PKCS#12 file):
// its private key, its certificate and the chain that came with it, read
// through OpenSSL. The password opens the file and is wiped from our memory
// as soon as the key is decoded; no message ever holds it.

#include "ssl/ssl_error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

// OpenSSL's own types, for the layers that sign with the key (the XML
// signer); the rest of the program never sees them.
struct evp_pkey_st;
struct x509_st;

namespace fiscal::ssl {

class Certificate {
public:
    Certificate() = default;  // none: isNull

    // Reads a PKCS#12 file, or its bytes. Throws Error when the file cannot
    // be read, is not a PKCS#12, the password does not open it, or it holds
    // no key with its certificate.
    static Certificate fromPkcs12File(const QString& path, const QString& password);
    static Certificate fromPkcs12(const QByteArray& bytes, const QString& password);

    bool isNull() const { return impl_ == nullptr; }

    // Distinguished names in the RFC 2253 form ("CN=EMPRESA:12345678000195,O=ICP-Brasil,C=BR").
    QString subjectName() const;
    QString issuerName() const;
    QString commonName() const;  // the subject's CN
    // The serial number in upper-case hexadecimal, without leading zeros.
    QString serialNumber() const;
    QDateTime notBefore() const;  // UTC
    QDateTime notAfter() const;   // UTC: the expiry
    // The company's CNPJ: the ICP-Brasil otherName 2.16.76.1.3.3 of the
    // subject's alternative names, else the digits after ":" in the CN;
    // empty when neither holds one.
    QString cnpj() const;

    // Throws Error "Data de Validade do Certificado já expirou: dd/mm/aaaa"
    // when the certificate has expired at that moment, and "O Certificado
    // ainda não é válido: vale a partir de dd/mm/aaaa hh:mm" when its
    // validity has not begun.
    void checkExpiry(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;

    // The certificate, and the chain that came with it, as DER.
    QByteArray certificateDer() const;
    QList<QByteArray> chainDer() const;

    // The key and the certificate, owned by this object (the caller takes a
    // reference of its own when it keeps them).
    evp_pkey_st* privateKey() const;
    x509_st* x509() const;

private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

}  // namespace fiscal::ssl
