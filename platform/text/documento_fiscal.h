#pragma once
// The check digits of the Brazilian tax numbers: CPF (11 digits), CNPJ
// (14 digits) and the state registrations. A CPF or CNPJ of repeated digits
// (00000000000, 11111111111111...) passes the arithmetic but is no one's,
// and is refused as well.

#include <QString>

namespace fiscal::text {

// Exactly 11 digits whose two check digits agree.
bool cpfValido(const QString& numero);
// Exactly 14 digits whose two check digits agree.
bool cnpjValido(const QString& numero);
// The state's published layout and check digits (the 26 states and the
// Federal District); "ISENTO" is accepted for every state. Dots, dashes,
// slashes and blanks of the written form are ignored; an unknown state or
// any other character makes it invalid.
bool inscricaoEstadualValida(const QString& registration, const QString& state);

}  // namespace fiscal::text
