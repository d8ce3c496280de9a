// The CEP ranges of each state, by the first five digits of the CEP, as the
// postal service distributes them.
#include "destda_writer.h"

namespace fiscal::destda {

namespace {

struct FaixaCEP {
    const char* uf;
    int inicio;
    int fim;
};

constexpr FaixaCEP kFaixas[] = {
    {"SP", 1000, 19999}, {"RJ", 20000, 28999}, {"ES", 29000, 29999}, {"MG", 30000, 39999},
    {"BA", 40000, 48999}, {"SE", 49000, 49999}, {"PE", 50000, 56999}, {"AL", 57000, 57999},
    {"PB", 58000, 58999}, {"RN", 59000, 59999}, {"CE", 60000, 63999}, {"PI", 64000, 64999},
    {"MA", 65000, 65999}, {"PA", 66000, 68899}, {"AP", 68900, 68999}, {"AM", 69000, 69299},
    {"RR", 69300, 69399}, {"AM", 69400, 69899}, {"AC", 69900, 69999}, {"DF", 70000, 72799},
    {"GO", 72800, 72999}, {"DF", 73000, 73699}, {"GO", 73700, 76799}, {"RO", 76800, 76999},
    {"TO", 77000, 77999}, {"MT", 78000, 78899}, {"MS", 79000, 79999}, {"PR", 80000, 87999},
    {"SC", 88000, 89999}, {"RS", 90000, 99999},
};

}  // namespace

bool CEPValidoParaUF(const QString& cep, const QString& uf)
{
    if (cep.size() != 8) return false;
    for (QChar c : cep)
        if (!c.isDigit()) return false;
    const int prefixo = cep.left(5).toInt();
    for (const FaixaCEP& f : kFaixas)
        if (uf == QLatin1String(f.uf) && prefixo >= f.inicio && prefixo <= f.fim) return true;
    return false;
}

}  // namespace fiscal::destda
