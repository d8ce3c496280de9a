/*
 * Keeps the states in one constant table that both the listing and the code lookup read.
 */
#include "nfse_estados.h"

namespace fiscal::nfse {

namespace {

constexpr Estado kEstados[] = {
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
    {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
    {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
};

}  // namespace

// The span views static storage, so it stays valid after the call.
std::span<const Estado> estados() { return kEstados; }

int codigoEstado(const QString& sigla)
{
    // The comparison is case-sensitive: "BA" gives 29, "ba" matches no row.
    for (const Estado& e : kEstados)
        if (sigla == QLatin1String(e.sigla)) return e.codigo;
    return 0;
}

}  // namespace fiscal::nfse
