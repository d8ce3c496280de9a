#include "nfse_parser.h"

namespace fiscal::nfse {

// The readings of the layouts live in files of their own (nfse_layout_<name>.cpp),
// each giving a factory declared here, such as
//     std::unique_ptr<PassoLayout> criarPassoConde();
// and named in its layout's slot below.

// The reading of each municipal layout, in the order of TLayoutMunicipios.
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
