#pragma once
// Block C of the EFD-Contribuições file: the goods documents of the period
// per establishment. This system does not fill it yet, so the block holds
// its opening and closing records, its counters and the handlers of the
// fiscal-printer records; written without data it is "|C001|1|" and
// "|C990|2|". Like blocks A and I it can be written in passes.

#include "fis_epc_bloco.h"

#include <functional>

namespace fiscal::sped {

// The fiscal-printer records whose optional values a caller may leave empty.
struct TRegistroC481;
struct TRegistroC485;
struct TRegistroC491;
struct TRegistroC495;

// Called before each such record is written, with the record and five flags
// that the handler may set to write a zero value empty.
using TWriteRegistroC481Event =
    std::function<void(const TRegistroC481& AC481, bool& ANullVL_BC_PIS, bool& ANullALIQ_PIS,
                       bool& ANullQUANT_BC_PIS, bool& ANullALIQ_PIS_QUANT, bool& ANullVL_PIS)>;
using TWriteRegistroC485Event =
    std::function<void(const TRegistroC485& AC485, bool& ANullVL_BC_COFINS, bool& ANullALIQ_COFINS,
                       bool& ANullQUANT_BC_COFINS, bool& ANullALIQ_COFINS_QUANT, bool& ANullVL_COFINS)>;
using TWriteRegistroC491Event =
    std::function<void(const TRegistroC491& AC491, bool& ANullVL_BC_PIS, bool& ANullALIQ_PIS,
                       bool& ANullQUANT_BC_PIS, bool& ANullALIQ_PIS_QUANT, bool& ANullVL_PIS)>;
using TWriteRegistroC495Event =
    std::function<void(const TRegistroC495& AC495, bool& ANullVL_BC_COFINS, bool& ANullALIQ_COFINS,
                       bool& ANullQUANT_BC_COFINS, bool& ANullALIQ_COFINS_QUANT, bool& ANullVL_COFINS)>;

struct TRegistroC001 : TOpenBlocos {};

struct TRegistroC990 {
    int fQTD_LIN_C = 0;
};

class TBloco_C : public TFisBlocoEPC<TRegistroC001, TRegistroC990, &TRegistroC990::fQTD_LIN_C> {
public:
    TBloco_C();

    TRegistroC001& RegistroC001() const { return RegistroX001(); }
    TRegistroC990& RegistroC990() const { return RegistroX990(); }
    TRegistroC001& RegistroC001New() { return RegistroX001(); }

    void WriteRegistroC001() { WriteRegistroX001(); }
    void WriteRegistroC990() { WriteRegistroX990(); }

    const TWriteRegistroC481Event& OnBeforeWriteRegistroC481() const { return FOnBeforeWriteRegistroC481; }
    void SetOnBeforeWriteRegistroC481(TWriteRegistroC481Event Value) { FOnBeforeWriteRegistroC481 = std::move(Value); }
    const TWriteRegistroC485Event& OnBeforeWriteRegistroC485() const { return FOnBeforeWriteRegistroC485; }
    void SetOnBeforeWriteRegistroC485(TWriteRegistroC485Event Value) { FOnBeforeWriteRegistroC485 = std::move(Value); }
    const TWriteRegistroC491Event& OnBeforeWriteRegistroC491() const { return FOnBeforeWriteRegistroC491; }
    void SetOnBeforeWriteRegistroC491(TWriteRegistroC491Event Value) { FOnBeforeWriteRegistroC491 = std::move(Value); }
    const TWriteRegistroC495Event& OnBeforeWriteRegistroC495() const { return FOnBeforeWriteRegistroC495; }
    void SetOnBeforeWriteRegistroC495(TWriteRegistroC495Event Value) { FOnBeforeWriteRegistroC495 = std::move(Value); }

private:
    TWriteRegistroC481Event FOnBeforeWriteRegistroC481;
    TWriteRegistroC485Event FOnBeforeWriteRegistroC485;
    TWriteRegistroC491Event FOnBeforeWriteRegistroC491;
    TWriteRegistroC495Event FOnBeforeWriteRegistroC495;
};

}  // namespace fiscal::sped
