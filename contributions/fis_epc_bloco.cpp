/*
 * Throws, naming both records, when FisUltimoPai finds no parent to hold a new child.
 */
#include "fis_epc_bloco.h"

namespace fiscal::sped {

void FisSemRegistroPai(const QString& registro, const QString& pai)
{
    throw EFisEPCErro(QStringLiteral("O registro %1 deve ser filho do registro %2, e não existe nenhum %2 pai!")
                          .arg(registro, pai));
}

}  // namespace fiscal::sped
