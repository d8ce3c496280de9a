#pragma once
// The batch message: the documents of the events the component holds,
// gathered into the asynchronous reception message of the 2.x layouts or
// the SOAP batch of the 1.x ones.
#include "fis_leitor.h"
#include "fis_reinf_eventos.h"

#include <memory>
#include <vector>

namespace fiscal::events::reinf {

class TItemLoteEventos {
public:
    TTipoEvento TipoEvento = TTipoEvento::teR1000;
    QString NomeArq;
    TLeitor Leitor;

    const QString& XML() const { return xml_; }
    // Stores the document and loads it into the reader.
    void SetXML(const QString& valor);
    // IdEventoDoLote of the text and "id=" (a 36-character Id gives itself).
    QString IDEvento() const;

private:
    QString xml_;
};

class TLoteEventos : public TReinfCollection {
public:
    explicit TLoteEventos(TFisReinf* AFisReinf);

    TideContri IdeEmpregador;
    TIdeTransmissor IdeTransmissor;
    // Created with the batch; the message is not written through it.
    TGerador Gerador;
    // The batch message, without XML declaration.
    QString XML;

    TItemLoteEventos& New();
    TItemLoteEventos& Add() { return New(); }
    TItemLoteEventos& Items(int indice) { return *itens_.at(static_cast<std::size_t>(indice)); }
    int Count() const override { return static_cast<int>(itens_.size()); }
    void Clear() override { itens_.clear(); }

    // Empties the batch and takes in the documents of the component's
    // events, list by list in the walk order.
    void CarregarXmlEventos();
    // Appends one item per document ending in "</Reinf>"; text after the
    // last one is dropped. True when the batch holds an item afterwards.
    bool LoadFromString(const QString& texto);
    // Builds XML from the items: one line, no blank between tags but the
    // one after each evento start tag.
    void GerarXML();
    // The 2.x message against the official asynchronous batch schema; a
    // failure raises "Houve erro na validação do Lote: " and the validator's
    // message. The 1.x message has no official schema and passes.
    void Validar() const;

private:
    void carregar(const QString& texto, TTipoEvento tipo);
    std::vector<std::unique_ptr<TItemLoteEventos>> itens_;
};

}  // namespace fiscal::events::reinf
