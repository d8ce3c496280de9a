#pragma once
// The validator's refusals told in Portuguese: each message of the schema
// validation becomes "campo <label> (<element>): <reason>", the label
// coming from the family's table of its elements; libxml2's English text
// never reaches the user.
#include <QString>

namespace fiscal::events {

// The Portuguese label of an element's local name; empty when unknown.
using TRotuloDoCampo = QString (*)(const QString& elemento);

// One message of the validator ("Linha 12: Element '{ns}nmCtt': ...").
// A message of no known form keeps its line and says the layout refused it.
QString MensagemDeSchema(const QString& mensagem, TRotuloDoCampo rotulo);
// Every line of the validator's text, one a line.
QString MensagensDeSchema(const QString& texto, TRotuloDoCampo rotulo);

}  // namespace fiscal::events
