/*
 * Turns the window's tab and kind item into an import kind.
 */
#include "app/trindle_types.h"

namespace fiscal::trindle {

TTipoImportacao tipoImportacao(int abaAtiva, int itemTipo, TTipoImportacao atual)
{
    if (itemTipo < 0) return atual;
    const bool tomados = abaAtiva == 0;
    // Tab 0 with item 2 gives tpNotasEntrada, tab 1 tpNotasSaida.
    if (itemTipo == kItemCTe) return tomados ? TTipoImportacao::tpNotasEntrada : TTipoImportacao::tpNotasSaida;
    return tomados ? TTipoImportacao::tpTomadorServico : TTipoImportacao::tpPrestadorServico;
}

}  // namespace fiscal::trindle
