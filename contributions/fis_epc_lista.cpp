/*
 * Raises the lists' shared index error, with the refused index in its message.
 */
#include "fis_epc_lista.h"

namespace fiscal::sped {

void FisIndiceForaDaLista(int Index)
{
    throw EFisEPCErro(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

}  // namespace fiscal::sped
