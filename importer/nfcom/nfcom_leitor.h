#pragma once
// The reader of one NFCom document: it walks the XML of the document, bare
// ("NFCom") or with its authorisation protocol ("nfcomProc" holding
// "protNFCom"), element by element into its TNFCom. The XML is parsed by the
// platform's safe XML layer: no DTD, no entity, nothing fetched, and the
// size limit of every XML the program reads.

#include "nfcom_model.h"
#include "xml/xml_document.h"

#include <QString>

namespace fiscal::nfcom {

class TNFComXmlReader {
public:
    // Binds the reader to its target model (not owned).
    explicit TNFComXmlReader(TNFCom* AOwner) : FNFCom(AOwner) {}

    // The XML text to read.
    QString Arquivo;
    // The file the text came from, for the messages of the XML layer; empty
    // for a text in memory.
    QString NomeArquivo;

    // Reads Arquivo into the model. True when an NFCom element was found and
    // read; false when the root is "nfcomProc" but holds no "NFCom". Every
    // failure throws (Erro, its ErroCodigo and ErroConversao, or the XML
    // layer's xml::Error) and leaves the model as far as it was filled.
    bool LerXml();

    // The parsed document of the last reading.
    const xml::Document& Document() const { return FDocument; }

private:
    TNFCom* FNFCom;
    xml::Document FDocument;
};

}  // namespace fiscal::nfcom
