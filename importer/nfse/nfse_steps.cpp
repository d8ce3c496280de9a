#include "nfse_parser.h"

namespace fiscal::nfse {

// The reading of each municipal layout, in the order of TLayoutMunicipios.
// A layout joins by naming its reading in its own slot.
const TabelaPassos& tabelaPassos()
{
    static const TabelaPassos passos = {
        CriarPasso{},  // tpSalvador
        CriarPasso{},  // tpFeiraSantana
        CriarPasso{},  // tpSimoesFilhos
        CriarPasso{},  // tpVitoriaConquista
        CriarPasso{},  // tpLauroFreitas
        CriarPasso{},  // tpBeloHorizonte
        CriarPasso{},  // tpPojuca
        CriarPasso{},  // tpConde
    };
    return passos;
}

}  // namespace fiscal::nfse
