#include "fis_epc_bloco_0.h"

namespace fiscal::sped {

bool TRegistro0150List::LocalizaRegistro(const QString& Value)
{
    if (Value.size() == 14) return FPorCNPJ.Contem(*this, Value);
    if (Value.size() == 11) return FPorCPF.Contem(*this, Value);
    return FPorCodigo.Contem(*this, Value);
}

}  // namespace fiscal::sped
