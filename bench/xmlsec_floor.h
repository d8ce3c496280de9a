#pragma once
// The floor of signing and validating events: libxml2 and xmlsec called
// directly, with nothing around them. The company's key goes into a keys
// manager once and the schema is compiled once; each document is then
// parsed, signed with an enveloped signature over its event element (the
// first element inside the root, by its Id attribute), serialised, parsed
// again and validated. Shared by the benchmarks that hold an event road to
// it; the signing layer of the system must have started xmlsec first.
#include <QByteArray>

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/keys.h>
#include <xmlsec/keysmngr.h>

namespace fiscal::bench {

class XmlsecFloor {
public:
    // schemaFile: the government's package, where its imports resolve as
    // written; idAttribute: the name of the event element's Id attribute.
    XmlsecFloor(const QByteArray& schemaFile, const char* idAttribute);
    ~XmlsecFloor();
    XmlsecFloor(const XmlsecFloor&) = delete;
    XmlsecFloor& operator=(const XmlsecFloor&) = delete;

    // Throws std::runtime_error when a step fails or the signed document
    // does not validate.
    void process(const QByteArray& document);

private:
    const char* idAttribute_;
    xmlSecKeyPtr key_ = nullptr;  // owned by manager_ once adopted
    xmlSecKeysMngrPtr manager_ = nullptr;
    xmlSchemaPtr schema_ = nullptr;
    xmlSchemaValidCtxtPtr validator_ = nullptr;
};

}  // namespace fiscal::bench
