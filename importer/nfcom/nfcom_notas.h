#pragma once
// The list of NFCom documents that the import loads a file into: the file's
// text is split into documents at their end tags and each document is read
// into its own TNotaFiscal. It is the NFCom reader the NFS-e parser loads
// an NFCom file through.

#include "nfcom_leitor.h"
#include "nfcom_model.h"
#include "nfse/nfse_parser.h"

#include <QString>
#include <memory>
#include <vector>

namespace fiscal::nfcom {

// What a new document takes before its XML is read.
struct TConfiguracoesNFCom {
    TFisTipoAmbiente tpAmb = TFisTipoAmbiente::taProducao;
    TFisTipoEmissao tpEmis = TFisTipoEmissao::teNormal;
};

// One document of the list: its model, the reader bound to it and the XML
// it was read from. It stays where it was made: the reader points at the
// model.
class TNotaFiscal {
public:
    explicit TNotaFiscal(const TConfiguracoesNFCom& configuracoes);
    TNotaFiscal(const TNotaFiscal&) = delete;
    TNotaFiscal& operator=(const TNotaFiscal&) = delete;

    TNFCom& NFCom() { return FNFCom; }
    const TNFCom& NFCom() const { return FNFCom; }
    TNFComXmlReader& Leitor() { return FNFComR; }

    // Keeps the document's XML (XMLOriginal) and reads it into the model.
    // Text that does not declare UTF-8 loses its declaration and is read as
    // UTF-8 behind a UTF-8 declaration. Fails as the reader fails.
    bool LerXML(const QString& AXML);

    const QString& XMLOriginal() const { return FXMLOriginal; }
    // XMLOriginal when it carries a signature, else empty.
    const QString& XMLAssinado() const { return FXMLAssinado; }
    // The file the document came from.
    QString NomeArq;

private:
    TNFCom FNFCom;
    TNFComXmlReader FNFComR;
    QString FXMLOriginal;
    QString FXMLAssinado;
};

class TNotasFiscais : public nfse::LeitorNFCom {
public:
    // What every new document takes as environment and emission form.
    TConfiguracoesNFCom Configuracoes;

    // Reads the file's bytes (a file above the XML size limit is refused),
    // takes them as Windows-1252 text and loads it as LoadFromString does;
    // every document this call added gets the path as NomeArq.
    bool LoadFromFile(const QString& CaminhoArquivo, bool AGerarNFCom = false);
    // Splits the text into documents at "</NFCom>" (taking in a following
    // "</NFComProc>", "</nfcomProc>" or "</procNFCom>") and reads each into
    // a new document. A failure ends the reading at once: the documents
    // before stay, the failing one stays as far as it was read. True when
    // the list holds any document. Generating the documents' XML anew
    // (AGerarNFCom) is not done by this program and fails.
    bool LoadFromString(const QString& AXMLString, bool AGerarNFCom = false);

    TNotaFiscal& Add();
    // The document at Index, from 0; any other position throws
    // ErroIndiceLista.
    TNotaFiscal& Items(int Index);
    const TNotaFiscal& Items(int Index) const;
    TNotaFiscal& GetItem(int Index) { return Items(Index); }
    int Count() const { return static_cast<int>(FItens.size()); }
    void Clear() { FItens.clear(); }

    // The parser's view: a new file empties the list first.
    void carregar(const QString& arquivo) override;
    // The first document becomes the parser's one note, with one service
    // line named after its first item: Notas is emptied first. A list
    // without documents or a document without items throws ErroIndiceLista
    // and leaves Notas as it was.
    void serializar(nfse::TLayoutXML_Base& parser) override;

private:
    bool carregarTexto(const QString& texto, bool gerar, const QString& nomeArquivo);

    std::vector<std::unique_ptr<TNotaFiscal>> FItens;
};

}  // namespace fiscal::nfcom
