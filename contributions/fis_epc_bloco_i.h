#pragma once
// Block I of the EFD-Contribuições file: the operations of financial
// institutions, insurers and the like, per establishment: the revenues by
// situation code with their processes, the detail of their deductions and
// of the composition of each value. This system never fills it, but a
// filing can hold it; like block A it is written in passes that free the
// records they wrote.

#include "fis_epc_bloco.h"
#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"

#include <QString>
#include <cstdint>

namespace fiscal::sped {

// The process records of I100, I200 and I300 share their fields.
struct TRegistroProcessoI {
    QString fNUM_PROC;
    TFisOrigemProcesso fIND_PROC = opJusticaFederal;
};

struct TRegistroI199 : TRegistroProcessoI {};
struct TRegistroI299 : TRegistroProcessoI {};
struct TRegistroI399 : TRegistroProcessoI {};

struct TRegistroI300 {
    QString fCOD_COMP;
    double fDET_VALOR = 0;
    QString fCOD_CTA;
    QString fINFO_COMPL;
    TFisRegistroList<TRegistroI399> FRegistroI399;
};

struct TRegistroI200 {
    QString fNUM_CAMPO;
    QString fCOD_DET;
    double fDET_VALOR = 0;
    QString fCOD_CTA;
    QString fINFO_COMPL;
    TFisRegistroList<TRegistroI299> FRegistroI299;
    TFisRegistroList<TRegistroI300> FRegistroI300;
};

struct TRegistroI100 {
    double fVL_REC = 0;
    TFisCstPisCofins fCST_PIS_COFINS = stpiscofinsOperTribuComAliqBasica;
    double fVL_TOT_DED_GER = 0;
    double fVL_TOT_DED_ESP = 0;
    double fVL_BC_PIS = 0;
    double fALIQ_PIS = 0;
    double fVL_PIS = 0;
    double fVL_BC_COFINS = 0;
    double fALIQ_COFINS = 0;
    double fVL_COFINS = 0;
    QString fINFO_COMPL;
    TFisRegistroList<TRegistroI199> FRegistroI199;
    TFisRegistroList<TRegistroI200> FRegistroI200;
};

struct TRegistroI010 {
    QString fCNPJ;
    std::int32_t fIND_ATIV = 0;
    QString fINFO_COMPL;
    TFisRegistroList<TRegistroI100> FRegistroI100;
};

struct TRegistroI001 : TOpenBlocos {
    TFisRegistroList<TRegistroI010> FRegistroI010;
};

struct TRegistroI990 {
    int fQTD_LIN_I = 0;
};

class TBloco_I : public TFisBlocoEPC<TRegistroI001, TRegistroI990, &TRegistroI990::fQTD_LIN_I> {
public:
    TBloco_I();

    TRegistroI001& RegistroI001() const { return RegistroX001(); }
    TRegistroI990& RegistroI990() const { return RegistroX990(); }

    TRegistroI001& RegistroI001New() { return RegistroX001(); }
    TRegistroI010& RegistroI010New() { return RegistroX001().FRegistroI010.New(); }
    // Under the last record of every level above; none is checked: without
    // a parent the list's index error is raised.
    TRegistroI100& RegistroI100New() { return RegistroX001().FRegistroI010.Last().FRegistroI100.New(); }
    TRegistroI199& RegistroI199New() { return UltimoI100().FRegistroI199.New(); }
    TRegistroI200& RegistroI200New() { return UltimoI100().FRegistroI200.New(); }
    TRegistroI299& RegistroI299New() { return UltimoI200().FRegistroI299.New(); }
    TRegistroI300& RegistroI300New() { return UltimoI200().FRegistroI300.New(); }
    TRegistroI399& RegistroI399New() { return UltimoI200().FRegistroI300.Last().FRegistroI399.New(); }

    // One pass, as block A's.
    void WriteRegistroI001() { WriteRegistroX001(); }
    void WriteRegistroI990() { WriteRegistroX990(); }

protected:
    void WriteRegistrosDoBloco() override;

private:
    TRegistroI100& UltimoI100() const { return RegistroX001().FRegistroI010.Last().FRegistroI100.Last(); }
    TRegistroI200& UltimoI200() const { return UltimoI100().FRegistroI200.Last(); }
    void WriteRegistroI100(TRegistroI010& r);
    void WriteRegistroI200(TRegistroI100& r);
    void WriteRegistroI300(TRegistroI200& r);
};

}  // namespace fiscal::sped
