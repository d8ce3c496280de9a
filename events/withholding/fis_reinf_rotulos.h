#pragma once
// The Portuguese labels of the EFD-Reinf elements, as the schema's refusals
// name them to the user.
#include <QString>

namespace fiscal::events::reinf {

// The label of an element's local name ("nmCtt" → "Contato"); empty for an
// element the table does not hold.
QString RotuloCampoReinf(const QString& elemento);

}  // namespace fiscal::events::reinf
