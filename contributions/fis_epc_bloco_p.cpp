#include "fis_epc_bloco_p.h"

namespace fiscal::sped {

TBloco_P::TBloco_P() : TFisBlocoEPC(QStringLiteral("P"), {"P010", "P100", "P110", "P199", "P200", "P210"}) {}

}  // namespace fiscal::sped
