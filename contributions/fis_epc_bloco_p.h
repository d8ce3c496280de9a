#pragma once
// Block P of the EFD-Contribuições file: the contribution on gross revenue.
// This system does not fill it yet, so the block holds its opening and
// closing records and its counters; written without data it is "|P001|1|"
// and "|P990|2|". The block belongs to periods before 2025: for a later
// one it writes nothing at all, P990 included, so that no line is counted
// that the file does not hold.

#include "fis_epc_bloco.h"

#include <QDate>

namespace fiscal::sped {

struct TRegistroP001 : TOpenBlocos {};

struct TRegistroP990 {
    int fQTD_LIN_P = 0;
};

class TBloco_P : public TFisBlocoEPC<TRegistroP001, TRegistroP990, &TRegistroP990::fQTD_LIN_P> {
public:
    TBloco_P();

    // The first period without block P.
    static QDate FimDoBloco() { return QDate(2025, 1, 1); }
    bool NoPeriodo() const { return DT_INI() < FimDoBloco(); }

    TRegistroP001& RegistroP001() const { return RegistroX001(); }
    TRegistroP990& RegistroP990() const { return RegistroX990(); }
    TRegistroP001& RegistroP001New() { return RegistroX001(); }

    void WriteRegistroP001()
    {
        if (NoPeriodo()) WriteRegistroX001();
    }
    void WriteRegistroP990()
    {
        if (NoPeriodo()) WriteRegistroX990();
    }
};

}  // namespace fiscal::sped
