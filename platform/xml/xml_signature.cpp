/*
 * Signs an XML text with an enveloped RSA-SHA256 signature and checks signed texts, using xmlsec
 * on OpenSSL. Both entry points start the library once, clear this thread's message list, parse
 * with doctypes refused and register identifier attributes so that "#id" references resolve.
 * Signing puts an empty signature template into the tree, hands a context the key and certificate,
 * lets it fill the template and writes the tree out as bytes. Verification loads the CA
 * certificates given into a key manager and reports most outcomes in its result instead of
 * throwing.
 */
#include "xml/xml_signature.h"

#include "xml/xml_parse.h"

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>

#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keys.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>
#include <xmlsec/openssl/evp.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>

namespace fiscal::xml {
namespace {

// What xmlsec reported during the current operation of this thread: its
// messages go into the error we raise, never to the standard error.
thread_local QStringList xmlsecMessages;

// The callback gets no user data, so the thread-local list is the only way back to the operation
// that failed. The message follows in parentheses and the subject in brackets, each only when it
// is not empty.
void collectXmlsec(const char*, int, const char* func, const char* errorObject, const char* errorSubject, int reason,
                   const char* msg)
{
    const char* reasonText = xmlSecErrorsGetMsg(static_cast<xmlSecSize>(reason));
    QString text = QString::fromUtf8(reasonText ? reasonText : "");
    if (msg && *msg) text += QStringLiteral(" (%1)").arg(QString::fromUtf8(msg));
    if (errorSubject && *errorSubject) text += QStringLiteral(" [%1]").arg(QString::fromUtf8(errorSubject));
    (void)func;
    (void)errorObject;
    xmlsecMessages.append(text.trimmed());
}

// A line longer than any value the signature holds.
constexpr int kUnbrokenBase64 = 1 << 24;

// xmlsec and its OpenSSL backend are started once per process and never
// shut down: libxml2's global state is shared with the rest of the process.
void startXmlsec()
{
    static std::once_flag once;
    // Written once inside call_once and read by every later call: a failed start is not tried
    // again, and each call throws the same error.
    static QString failure;
    std::call_once(once, [] {
        if (xmlSecInit() < 0)
            failure = QStringLiteral("a biblioteca xmlsec não pôde ser iniciada");
        else if (xmlSecCheckVersion() != 1)
            failure = QStringLiteral("a versão da biblioteca xmlsec não é a esperada");
        else if (xmlSecOpenSSLAppInit(nullptr) < 0 || xmlSecOpenSSLInit() < 0)
            failure = QStringLiteral("o OpenSSL da biblioteca xmlsec não pôde ser iniciado");
        // The signature is written on one line, base64 values unbroken, as
        // the government's services and the batches that embed the events
        // expect: no line feed between its elements or inside its values.
        xmlSecSetDefaultLineFeed(reinterpret_cast<const xmlChar*>(""));
        // 1 << 24 is 16,777,216 characters, while the value of a 2048-bit RSA signature takes 344.
        xmlSecBase64SetDefaultLineSize(kUnbrokenBase64);
        // After xmlSecInit, which sets its own printing callback.
        xmlSecErrorsSetCallback(collectXmlsec);
    });
    if (!failure.isEmpty()) throw Error(QStringLiteral("Não é possível assinar documentos XML: %1.").arg(failure));
}

// xmlsec reports again at each level as a failure travels up, so the last entry comes from the
// outermost call. The list must be cleared when an operation starts, or an old message could be
// shown.
QString lastXmlsecMessage()
{
    return xmlsecMessages.isEmpty() ? QStringLiteral("erro desconhecido") : xmlsecMessages.last();
}

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

struct CtxFree {
    void operator()(xmlSecDSigCtxPtr ctx) const { xmlSecDSigCtxDestroy(ctx); }
};
using DSigCtxPtr = std::unique_ptr<xmlSecDSigCtx, CtxFree>;

// Points into the array's own bytes: the array must outlive the use of the pointer and stay
// unchanged.
const xmlChar* xml(const QByteArray& utf8) { return reinterpret_cast<const xmlChar*>(utf8.constData()); }
// A null value gives an empty string, which attributeValue relies on for an attribute without
// content.
QString text(const xmlChar* value) { return QString::fromUtf8(reinterpret_cast<const char*>(value)); }

// The first element of that name (without prefix), in document order.
xmlNodePtr findElement(xmlNodePtr node, const QByteArray& name)
{
    // Depth first: an element is compared before its descendants, and those before its next
    // sibling. The walk also covers the siblings after the starting node, and a null start gives
    // null.
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(node->name, xml(name))) return node;
        if (xmlNodePtr inside = findElement(node->children, name)) return inside;
    }
    return nullptr;
}

// The identifier attribute, whatever its letter case; none when absent.
xmlAttrPtr idAttributeOf(xmlNodePtr element, const QString& name)
{
    // Attributes in a namespace, such as "wsu:Id", are passed over.
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (!a->ns && text(a->name).compare(name, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

QString attributeValue(xmlAttrPtr attribute)
{
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    QString result = text(value);
    xmlFree(value);
    return result;
}

// An ID that two elements carry would let a signature cover one and show
// the other: registering it fails.
bool registerId(xmlDocPtr doc, xmlAttrPtr attribute)
{
    // xmlAddID returns null when the document already holds the value. It keeps its own copy, so
    // the string is freed either way.
    xmlChar* value = xmlNodeListGetString(doc, attribute->children, 1);
    const bool added = value && xmlAddID(nullptr, doc, value, attribute) != nullptr;
    xmlFree(value);
    return added;
}

// Registers every attribute of that name (any letter case) as an ID; false,
// with the value, when two carry the same one.
bool registerIds(xmlDocPtr doc, xmlNodePtr node, const QString& name, QString& repeated)
{
    // Stops at the first clash: after Id="A", a later id="A" on another element returns false with
    // "A" in repeated.
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlAttrPtr a = idAttributeOf(node, name); a && !registerId(doc, a)) {
            repeated = attributeValue(a);
            return false;
        }
        if (!registerIds(doc, node->children, name, repeated)) return false;
    }
    return true;
}

QByteArray serialize(xmlDocPtr doc)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    // No formatting option is given, because indentation added after signing would change the
    // digested content.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    const long written = save ? xmlSaveDoc(save, doc) : -1;
    // Closing flushes what is still pending into the buffer, so it must come before the buffer is
    // read.
    if (save) xmlSaveClose(save);
    QByteArray result;
    // A failed save leaves the result empty.
    if (written >= 0)
        result = QByteArray(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    // libxml2 ends the document with a line break of its own.
    if (result.endsWith('\n')) result.chop(1);
    return result;
}

}  // namespace

// Works on its own parsed copy and leaves source as it is; the signed text is the return value.
// Failures detected here are thrown as Error, and the smart pointers release the document and
// context on the way out.
QByteArray signEnveloped(const QByteArray& source, const ssl::Certificate& certificate,
                         const QString& documentElement, const QString& signedElement, const QString& idAttribute)
{
    if (certificate.isNull()) throw Error(QStringLiteral("Nenhum certificado foi informado para assinar o documento."));
    startXmlsec();
    xmlsecMessages.clear();
    DocPtr doc(detail::parseSafely(source, {}, detail::Doctype::Refused));
    xmlNodePtr root = xmlDocGetRootElement(doc.get());

    xmlNodePtr target = findElement(root, signedElement.toUtf8());
    if (!target)
        throw Error(QStringLiteral("Elemento \"%1\" a assinar não encontrado no documento XML.").arg(signedElement));
    // The holder may be the signed element itself, an ancestor of it or another element. The
    // signature becomes its last child.
    xmlNodePtr holder = findElement(root, documentElement.toUtf8());
    if (!holder)
        throw Error(QStringLiteral("Elemento \"%1\", que recebe a assinatura, não encontrado no documento XML.")
                        .arg(documentElement));

    // Without an identifier attribute the reference stays "", which in XML signatures means the
    // whole document holding the signature.
    QByteArray uri;
    if (xmlAttrPtr id = idAttributeOf(target, idAttribute)) {
        const QString value = attributeValue(id);
        if (value.isEmpty())
            throw Error(QStringLiteral("O atributo \"%1\" do elemento \"%2\" a assinar está vazio.")
                            .arg(text(id->name), signedElement));
        // The value "ID123" gives "#ID123". xmlsec looks it up in the document's ID table, which
        // registerIds fills below; without a DTD the parser does not mark such a plain attribute
        // as an ID.
        uri = "#" + value.toUtf8();
    }
    // Every identifier is registered, so that one the signed element shares
    // with another element is refused instead of signing an ambiguous reference.
    if (QString repeated; !registerIds(doc.get(), root, idAttribute, repeated))
        throw Error(QStringLiteral("O identificador \"%1\" se repete no documento XML.").arg(repeated));

    // Only a skeleton: the digest, signature value and certificate stay empty until
    // xmlSecDSigCtxSign. The node belongs to no tree until it is added to the holder, after which
    // it is freed with the document.
    xmlNodePtr signature =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    if (!signature) throw Error(QStringLiteral("Não foi possível montar a assinatura: %1.").arg(lastXmlsecMessage()));
    xmlAddChild(holder, signature);
    xmlNodePtr reference =
        xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha256Id, nullptr, xml(uri), nullptr);
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr);
    xmlNodePtr x509Data = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    // The order of the transforms matters: the enveloped one takes the signature out of the
    // content, then canonicalization turns the rest into the bytes to digest. Without the first,
    // the digest would cover the element that has to contain it. The certificate node is a
    // placeholder that signing fills.
    if (!reference || !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId) || !x509Data ||
        !xmlSecTmplX509DataAddCertificate(x509Data))
        throw Error(QStringLiteral("Não foi possível montar a assinatura: %1.").arg(lastXmlsecMessage()));

    // No key manager is needed, since the key is set directly below.
    DSigCtxPtr ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx) throw Error(QStringLiteral("Sem memória para assinar o documento XML."));
    // Only "" and "#id" references are accepted, so signing reads no file or network address.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
    EVP_PKEY* pkey = certificate.privateKey();
    // Adopting the key takes over one reference. The extra one keeps the certificate's key alive
    // when the context later destroys its own.
    EVP_PKEY_up_ref(pkey);
    xmlSecKeyDataPtr keyData = xmlSecOpenSSLEvpKeyAdopt(pkey);
    if (!keyData) {
        // A failed adoption took nothing over, so the extra reference is given back here.
        EVP_PKEY_free(pkey);
        throw Error(QStringLiteral("A chave do certificado não serve para assinar: %1.").arg(lastXmlsecMessage()));
    }
    xmlSecKeyPtr key = xmlSecKeyCreate();
    // On success the key owns keyData. On failure it does not, so the two are destroyed
    // separately.
    if (!key || xmlSecKeySetValue(key, keyData) < 0) {
        xmlSecKeyDataDestroy(keyData);
        if (key) xmlSecKeyDestroy(key);
        throw Error(QStringLiteral("A chave do certificado não serve para assinar: %1.").arg(lastXmlsecMessage()));
    }
    // Assigned before the certificate is loaded, so that a throw from here on releases the key
    // too.
    ctx->signKey = key;  // the context frees it
    const QByteArray der = certificate.certificateDer();
    // Attaches the certificate to the key, from which signing fills the X509Data of the template.
    if (xmlSecOpenSSLAppKeyCertLoadMemory(key, reinterpret_cast<const xmlSecByte*>(der.constData()),
                                          static_cast<xmlSecSize>(der.size()), xmlSecKeyDataFormatDer) < 0)
        throw Error(QStringLiteral("O certificado não pôde ser posto na assinatura: %1.").arg(lastXmlsecMessage()));
    // Digests the reference, signs the SignedInfo that holds the digest and writes both values
    // into the template. Content covered by the signature must not change after this.
    if (xmlSecDSigCtxSign(ctx.get(), signature) < 0)
        throw Error(QStringLiteral("O documento XML não pôde ser assinado: %1.").arg(lastXmlsecMessage()));
    return serialize(doc.get());
}

// Problems with the text, the CA certificates or the signature come back as a message, but a
// failed start of xmlsec is thrown, since startXmlsec runs outside the try block. valid is set to
// true only after the last check.
SignatureCheck verifyEnveloped(const QByteArray& signedXml, const QList<QByteArray>& trustedCaPem)
{
    startXmlsec();
    xmlsecMessages.clear();
    SignatureCheck result;
    DocPtr doc;
    try {
        doc.reset(detail::parseSafely(signedXml, {}, detail::Doctype::Refused));
    } catch (const Error& e) {
        result.message = e.message();
        return result;
    }
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    // The namespace counts as well as the name: a "Signature" element of another namespace does
    // not make the document signed. The first match is the one verified.
    xmlNodePtr signature = xmlSecFindNode(root, xmlSecNodeSignature, xmlSecDSigNs);
    if (!signature) {
        result.message = QStringLiteral("O documento XML não está assinado.");
        return result;
    }
    // Every identifier attribute, whatever its letter case, can be referenced.
    if (QString repeated; !registerIds(doc.get(), root, QStringLiteral("id"), repeated)) {
        result.message = QStringLiteral("O identificador \"%1\" se repete no documento XML.").arg(repeated);
        return result;
    }

    // Declared before the context, so it is destroyed after the context that refers to it.
    std::unique_ptr<xmlSecKeysMngr, decltype(&xmlSecKeysMngrDestroy)> manager(xmlSecKeysMngrCreate(),
                                                                              &xmlSecKeysMngrDestroy);
    if (!manager || xmlSecOpenSSLAppDefaultKeysMngrInit(manager.get()) < 0) {
        result.message = QStringLiteral("Não foi possível preparar a verificação: %1.").arg(lastXmlsecMessage());
        return result;
    }
    for (const QByteArray& pem : trustedCaPem) {
        // The trusted type makes the certificate an anchor for chains; otherwise it would only
        // help to build them. One that cannot be loaded ends the check instead of being skipped.
        if (xmlSecOpenSSLAppKeysMngrCertLoadMemory(manager.get(), reinterpret_cast<const xmlSecByte*>(pem.constData()),
                                                   static_cast<xmlSecSize>(pem.size()), xmlSecKeyDataFormatPem,
                                                   xmlSecKeyDataTypeTrusted) < 0) {
            result.message = QStringLiteral("Certificado de AC confiável inválido: %1.").arg(lastXmlsecMessage());
            return result;
        }
    }
    // Given the manager, unlike the signing context, because the key has to be found from the
    // signature's KeyInfo.
    DSigCtxPtr ctx(xmlSecDSigCtxCreate(manager.get()));
    if (!ctx) {
        result.message = QStringLiteral("Sem memória para verificar a assinatura.");
        return result;
    }
    // The same limit as in signing: a reference to a file or a network address is refused, not
    // fetched.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
    // A negative return means that the check could not be carried out. A signature that was
    // processed but does not match returns normally and shows in status, so both must be tested.
    if (xmlSecDSigCtxVerify(ctx.get(), signature) < 0) {
        result.message = QStringLiteral("A assinatura não pôde ser verificada: %1.").arg(lastXmlsecMessage());
        return result;
    }
    if (ctx->status != xmlSecDSigStatusSucceeded) {
        result.message = QStringLiteral("A assinatura do documento XML não confere.");
        return result;
    }
    result.valid = true;
    return result;
}

}  // namespace fiscal::xml
