#include "nfse_parser.h"

namespace fiscal::nfse {

// The readings of the layouts live in files of their own (nfse_layout_<name>.cpp),
// each giving a factory declared here, such as
//     std::unique_ptr<PassoLayout> criarPassoConde();
// and named in its layout's slot below.
std::unique_ptr<PassoLayout> criarPassoSalvador();  // Salvador, Feira de Santana, Belo Horizonte
std::unique_ptr<PassoLayout> criarPassoPojuca();
std::unique_ptr<PassoLayout> criarPassoLauroFreitas();
std::unique_ptr<PassoLayout> criarPassoConde();
std::unique_ptr<PassoLayout> criarPassoSimoesFilho();
std::unique_ptr<PassoLayout> criarPassoVitoriaConquista();

// The reading of each municipal layout, in the order of TLayoutMunicipios.
const TabelaPassos& tabelaPassos()
{
    static const TabelaPassos passos = {
        CriarPasso{criarPassoSalvador},  // tpSalvador
        CriarPasso{criarPassoSalvador},  // tpFeiraSantana
        CriarPasso{criarPassoSimoesFilho},  // tpSimoesFilhos
        CriarPasso{criarPassoVitoriaConquista},  // tpVitoriaConquista
        CriarPasso{criarPassoLauroFreitas},  // tpLauroFreitas
        CriarPasso{criarPassoSalvador},  // tpBeloHorizonte
        CriarPasso{criarPassoPojuca},  // tpPojuca
        CriarPasso{criarPassoConde},  // tpConde
    };
    return passos;
}

}  // namespace fiscal::nfse
