#include "fis_epc_bloco_d.h"

namespace fiscal::sped {

TBloco_D::TBloco_D()
    : TFisBlocoEPC(QStringLiteral("D"),
                   {"D010", "D100", "D101", "D105", "D111", "D200", "D201", "D205", "D209", "D300", "D309",
                    "D350", "D359", "D500", "D501", "D505", "D509", "D600", "D601", "D605", "D609"})
{
}

}  // namespace fiscal::sped
