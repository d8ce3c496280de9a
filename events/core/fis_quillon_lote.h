#pragma once
// The batch document of the payroll events: the one `envioLoteEventos`
// document that the submission service sends, carrying the batch group, the
// employer and transmitter and one `evento` element per event held by the
// component. It is composed as plain text around the signed events, which
// are never touched, and checked against the batch schema.

#include "fis_leitor.h"
#include "fis_quillon_collection.h"
#include "fis_quillon_grupos.h"

#include <QString>

#include <memory>

namespace fiscal::events {

class TFisQuillon;

// The batch group; the ordinal is what the document carries.
enum class TQuillonGrupo { egIniciais = 1, egNaoPeriodicos = 2, egPeriodicos = 3 };

// The batch schema every batch is checked against.
inline const QString kSchemaLoteEventos = QStringLiteral("EnvioLoteEventos-v1_1_1.xsd");

class TItemLoteEventos {
public:
    explicit TItemLoteEventos(TFisQuillon* AOwner) : owner_(AOwner) {}

    TFisQuillon* Owner() const { return owner_; }
    // The event text as taken in, unchanged.
    const QString& XML() const { return xml_; }
    // Also hands the text to the item's reader.
    void SetXML(const QString& Value);
    TLeitor& Leitor() { return leitor_; }
    // IdEventoDoLote of the text and "Id=".
    QString IDEvento() const;

private:
    TFisQuillon* owner_;
    QString xml_;
    TLeitor leitor_;
};

class TLoteEventos : public TQuillonCollection<TItemLoteEventos> {
public:
    explicit TLoteEventos(TFisQuillon* AOwner) : TQuillonCollection(AOwner) {}

    TIdeEmpregador IdeEmpregador;
    TIdeTransmissor IdeTransmissor;
    // The document built by the last GerarXML.
    QString XML;

    // Takes in each piece of the text that ends with the root element's
    // exact closing tag, as it stands; what follows the last one is dropped.
    // True when the batch holds any item afterwards.
    bool LoadFromString(const QString& AXMLString);
    // Refills the items from the component's event set, composes XML for
    // the group and validates it.
    void GerarXML(TQuillonGrupo grupo);
    // XML against the batch schema. Invalid with ExibirErroSchema set, it
    // throws EFisQuillonException "Houve erro na validação do Lote: " and
    // the validator's message.
    bool Validar();
    // The items become the events of the set, in container and collection
    // order; the S-2555 collection is never taken.
    void CarregarXmlEventos();

    // The message of the last failed validation.
    QString ErroValidacao() const { return erroValidacao_; }

private:
    QString erroValidacao_;
};

// The text with & < > " ' escaped, for values written into a document.
QString EscaparXML(const QString& texto);

}  // namespace fiscal::events
