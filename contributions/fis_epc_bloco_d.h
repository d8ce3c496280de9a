#pragma once
// Block D of the EFD-Contribuições file: the transport and communication
// service documents per establishment. This system does not fill it yet,
// so the block holds its opening and closing records and its counters;
// written without data it is "|D001|1|" and "|D990|2|".

#include "fis_epc_bloco.h"

namespace fiscal::sped {

struct TRegistroD001 : TOpenBlocos {};

struct TRegistroD990 {
    int fQTD_LIN_D = 0;
};

class TBloco_D : public TFisBlocoEPC<TRegistroD001, TRegistroD990, &TRegistroD990::fQTD_LIN_D> {
public:
    TBloco_D();

    TRegistroD001& RegistroD001() const { return RegistroX001(); }
    TRegistroD990& RegistroD990() const { return RegistroX990(); }
    TRegistroD001& RegistroD001New() { return RegistroX001(); }

    void WriteRegistroD001() { WriteRegistroX001(); }
    void WriteRegistroD990() { WriteRegistroX990(); }
};

}  // namespace fiscal::sped
