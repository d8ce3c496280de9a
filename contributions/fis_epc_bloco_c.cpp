#include "fis_epc_bloco_c.h"

namespace fiscal::sped {

TBloco_C::TBloco_C()
    : TFisBlocoEPC(QStringLiteral("C"),
                   {"C010", "C100", "C110", "C111", "C120", "C170", "C175", "C180", "C181", "C185", "C188", "C190",
                    "C191", "C195", "C198", "C199", "C380", "C381", "C385", "C395", "C396", "C400", "C405", "C481",
                    "C485", "C489", "C490", "C491", "C495", "C499", "C500", "C501", "C505", "C509", "C600", "C601",
                    "C605", "C609", "C800", "C810", "C820", "C830", "C860", "C870", "C880", "C890"},
                   true)
{
}

}  // namespace fiscal::sped
