#pragma once
// Block 1 of the EFD-Contribuições file: the complementary information of
// the filing. This system does not fill it yet, so the block holds its
// opening and closing records and its counters; written without data it is
// "|1001|1|" and "|1990|2|".

#include "fis_epc_bloco.h"

namespace fiscal::sped {

struct TRegistro1001 : TOpenBlocos {};

struct TRegistro1990 {
    int fQTD_LIN_1 = 0;
};

class TBloco_1 : public TFisBlocoEPC<TRegistro1001, TRegistro1990, &TRegistro1990::fQTD_LIN_1> {
public:
    TBloco_1();

    TRegistro1001& Registro1001() const { return RegistroX001(); }
    TRegistro1990& Registro1990() const { return RegistroX990(); }
    TRegistro1001& Registro1001New() { return RegistroX001(); }

    void WriteRegistro1001() { WriteRegistroX001(); }
    void WriteRegistro1990() { WriteRegistroX990(); }
};

}  // namespace fiscal::sped
