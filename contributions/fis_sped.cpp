/*
 * Resets a block's records and lines, leaving both record steps to the derived block.
 */
#include "fis_sped.h"

namespace fiscal::sped {

void TFisSPED::LimpaRegistros()
{
    LiberaRegistros();
    FConteudo.clear();
    CriaRegistros();
}

}  // namespace fiscal::sped
