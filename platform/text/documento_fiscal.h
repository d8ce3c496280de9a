#pragma once
// The check digits of the Brazilian tax numbers: CPF (11 digits) and CNPJ
// (14 digits). A number of repeated digits (00000000000, 11111111111111...)
// passes the arithmetic but is no one's, and is refused as well.

#include <QString>

namespace fiscal::text {

// Exactly 11 digits whose two check digits agree.
bool cpfValido(const QString& numero);
// Exactly 14 digits whose two check digits agree.
bool cnpjValido(const QString& numero);

}  // namespace fiscal::text
