#pragma once
// The 27 states of Brazil, their abbreviations and IBGE codes: the readers
// keep only a state a document really names, and the writers resolve
// municipalities by them.

#include <QString>
#include <span>

namespace fiscal::nfse {

struct Estado {
    const char* sigla;
    int codigo;
};

// In the IBGE order.
std::span<const Estado> estados();

// The IBGE code of an abbreviation (upper case, as the table writes it); 0
// for anything else.
int codigoEstado(const QString& sigla);

}  // namespace fiscal::nfse
