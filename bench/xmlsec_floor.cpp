/*
 * Splits the work so that one-time setup stays out of the per-document cost: the constructor
 * builds the keys manager and validation context, and process() reuses both on each call. Inside
 * process() one tree is changed in place, from parsed input to signed document, then written to a
 * buffer and read back as a second tree for validation. Since calls share the validation context,
 * one object must not run process() on two threads at once.
 */
#include "xmlsec_floor.h"

#include "test_certificates.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/openssl/app.h>
#include <xmlsec/openssl/crypto.h>

#include <stdexcept>

namespace fiscal::bench {

namespace {

const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

}  // namespace

// Only the idAttribute pointer is kept, so the string must outlive this object.
XmlsecFloor::XmlsecFloor(const QByteArray& schemaFile, const char* idAttribute) : idAttribute_(idAttribute)
{
    const auto& pki = test::testPki();
    // The company's key with its own certificate alone, as the signing
    // layer writes it in KeyInfo: both roads sign the same document.
    key_ = xmlSecOpenSSLAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(pki.client.keyPem.constData()),
                                         static_cast<xmlSecSize>(pki.client.keyPem.size()), xmlSecKeyDataFormatPem,
                                         nullptr, nullptr, nullptr);
    // A null key skips this step and is caught by the combined check below. The certificate is
    // attached to the key so that signing can write it into X509Data.
    if (key_ &&
        xmlSecOpenSSLAppKeyCertLoadMemory(key_, reinterpret_cast<const xmlSecByte*>(pki.client.certificatePem.constData()),
                                          static_cast<xmlSecSize>(pki.client.certificatePem.size()),
                                          xmlSecKeyDataFormatPem) < 0)
        throw std::runtime_error("the floor's certificate did not load");
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaFile.constData());
    schema_ = parser ? xmlSchemaParse(parser) : nullptr;
    if (parser) xmlSchemaFreeParserCtxt(parser);
    validator_ = schema_ ? xmlSchemaNewValidCtxt(schema_) : nullptr;
    manager_ = xmlSecKeysMngrCreate();
    if (!manager_ || xmlSecOpenSSLAppDefaultKeysMngrInit(manager_) < 0 || !key_ ||
        xmlSecOpenSSLAppDefaultKeysMngrAdoptKey(manager_, key_) < 0 || !validator_)
        throw std::runtime_error("the floor's key or schema did not load");
}

// The validation context refers to the schema, so it is freed first. Destroying the manager
// releases key_ too.
XmlsecFloor::~XmlsecFloor()
{
    xmlSchemaFreeValidCtxt(validator_);
    xmlSchemaFree(schema_);
    xmlSecKeysMngrDestroy(manager_);
}

void XmlsecFloor::process(const QByteArray& document)
{
    xmlDocPtr doc = xmlReadMemory(document.constData(), static_cast<int>(document.size()), nullptr, nullptr,
                                  XML_PARSE_NONET);
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
    // Skips whitespace and comments before the first element.
    xmlNodePtr event = root ? xmlSecGetNextElementNode(root->children) : nullptr;
    xmlAttrPtr id = event ? xmlHasProp(event, x(idAttribute_)) : nullptr;
    if (!id) throw std::runtime_error("the floor's document has no event Id");
    xmlChar* value = xmlNodeListGetString(doc, id->children, 1);
    // Without this registration a plain attribute is not known as an ID, and the "#" reference
    // could not be resolved: Id "A1" gives the URI "#A1".
    xmlAddID(nullptr, doc, value, id);
    const QByteArray uri = QByteArray("#") + reinterpret_cast<const char*>(value);
    xmlFree(value);

    xmlNodePtr signature = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    xmlAddChild(root, signature);
    xmlNodePtr reference =
        xmlSecTmplSignatureAddReference(signature, xmlSecTransformSha256Id, nullptr, x(uri.constData()), nullptr);
    xmlSecTmplReferenceAddTransform(reference, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(reference, xmlSecTransformInclC14NId);
    // Adds an empty placeholder that signing fills from the key's certificate.
    xmlSecTmplX509DataAddCertificate(xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(signature, nullptr)));
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(manager_);
    if (xmlSecDSigCtxSign(ctx, signature) < 0) throw std::runtime_error("the floor did not sign");
    xmlSecDSigCtxDestroy(ctx);

    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    // Closing flushes the output, so it must precede reading the buffer.
    xmlSaveClose(save);
    xmlFreeDoc(doc);

    xmlDocPtr signedDoc = xmlReadMemory(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer),
                                        nullptr, nullptr, XML_PARSE_NONET);
    xmlBufferFree(buffer);
    // Zero means valid; a failed second parse becomes -1 and takes the same throw, after the tree
    // is freed.
    const int result = signedDoc ? xmlSchemaValidateDoc(validator_, signedDoc) : -1;
    xmlFreeDoc(signedDoc);
    if (result != 0) throw std::runtime_error("the floor's signed document does not validate");
}

}  // namespace fiscal::bench
