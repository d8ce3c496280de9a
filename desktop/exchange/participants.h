#pragma once
// The searches of the importers that bring participants in from outside
// (the exchange file, the NF-e): the municipality of an IBGE code or a name,
// registered when none matches, and the participant of the working company
// by its CNPJ or CPF. The statements are prepared once per connection and
// every value is bound.

#include "db/database.h"

#include <QString>
#include <cstdint>

namespace fiscal::exchange {

// The name of a municipality registered without one.
QString municipioSemDescricao();  // "<<MUNICIPIO SEM DESCRICAO>>"

class LocalizadorParticipantes {
public:
    LocalizadorParticipantes(db::Connection& connection, int company, int user);

    // The municipality with the IBGE code (a code above 0), else with the
    // name, else "<<MUNICIPIO SEM DESCRICAO>>" for a blank name; registered
    // with the highest id + 1, the state and the code when none matches. 0
    // for no code and a blank name.
    int LocalizaMunicipio(const QString& codigoTexto, const QString& uf, const QString& nome);
    // The participant of the company with the number: a valid CNPJ by
    // RE_CGC (and RE_CNPJ_ID when a code other than 0 is given), else a
    // valid CPF in characters 4 to 14 by RE_CPF. 0 when none, or when the
    // number is neither.
    int ProcuraRepresentante(const QString& numero, std::int64_t codigo = 0);

private:
    db::Connection& db_;
    int company_;
    int user_;
};

}  // namespace fiscal::exchange
