#pragma once
// Enveloped XML signatures with the company's certificate (xmlsec1 over
// OpenSSL), as the government's event systems ask for them:
//
//   - SHA-256 digest and rsa-sha256 signature;
//   - C14N 1.0 inclusive without comments for SignedInfo, and for the
//     Reference the enveloped-signature transform followed by the same C14N;
//   - Signature (in the XML-DSig namespace, no prefix) appended as the last
//     child of the document element, with KeyInfo/X509Data/X509Certificate
//     holding the company's certificate: the events' schemas ask for it
//     after the event element;
//   - the Reference is "#" + the value of the signed element's identifier
//     attribute, found by the name given ignoring letter case (callers pass
//     "ID", the events write "Id"); URI="" when the signed element has no
//     such attribute (a request whose signed element is the root).
//
// The texts are read as the layer reads every outside text (no DTD, no
// entity, no network, at most kMaxDocumentBytes); a text with a DOCTYPE is
// refused. No type of libxml2 or xmlsec leaves the layer.

#include "ssl/certificate.h"
#include "xml/xml_document.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace fiscal::xml {

// Signs the document: the first element whose name (without prefix) is
// signedElement is referenced, and the Signature goes at the end of the
// first element named documentElement. Returns the whole signed document
// in UTF-8, without XML declaration. Throws Error, in Portuguese, when the
// text is refused, an element is not in it, or the key does not sign;
// nothing is returned then.
QByteArray signEnveloped(const QByteArray& xml, const ssl::Certificate& certificate, const QString& documentElement,
                         const QString& signedElement, const QString& idAttribute = QStringLiteral("ID"));

struct SignatureCheck {
    bool valid = false;
    QString message;  // why it failed, in Portuguese; empty when valid
};

// Checks the enveloped signature of a document (the first Signature in it):
// the digest of what it references, the signature with the certificate it
// carries, and that certificate against the trusted CAs (PEM). Only
// references inside the document are followed.
SignatureCheck verifyEnveloped(const QByteArray& signedXml, const QList<QByteArray>& trustedCaPem);

}  // namespace fiscal::xml
