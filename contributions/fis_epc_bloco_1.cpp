#include "fis_epc_bloco_1.h"

namespace fiscal::sped {

TBloco_1::TBloco_1()
    : TFisBlocoEPC(QStringLiteral("1"),
                   {"1010", "1011", "1020", "1050", "1100", "1101", "1102", "1200", "1210", "1220", "1300",
                    "1500", "1501", "1502", "1600", "1610", "1620", "1700", "1800", "1809", "1900"})
{
}

}  // namespace fiscal::sped
