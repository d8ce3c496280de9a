#pragma once
// The field checks of the SPED block writers: each answers true when the
// value is acceptable.

#include <QString>

namespace fiscal::sped {

// One of the 27 state abbreviations or "EX" (abroad); empty fails.
bool funChecaUF(const QString& uf);
// A two-digit item-genre code, "00" to "99".
bool funChecaGENERO(const QString& genero);
// Empty, or a CNPJ (CPF) whose check digits are right.
bool funChecaCNPJ(const QString& cnpj);
bool funChecaCPF(const QString& cpf);
// An IBGE municipality code, or 9999999 (abroad).
bool funChecaMUN(int codigo);

}  // namespace fiscal::sped
