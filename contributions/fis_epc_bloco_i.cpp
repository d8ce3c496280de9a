#include "fis_epc_bloco_i.h"

#include "fis_epc_campos.h"
#include "fis_txt_utils.h"

namespace fiscal::sped {

namespace {

const TFisCampos<TRegistroI010>& CamposI010()
{
    using R = TRegistroI010;
    static const TFisCampos<R> campos = {
        CampoTexto("CNPJ", &R::fCNPJ, 14),
        CampoInteiro("IND_ATIV", &R::fIND_ATIV, 2),
        CampoTexto("INFO_COMPL", &R::fINFO_COMPL),
    };
    return campos;
}

const TFisCampos<TRegistroI100>& CamposI100()
{
    using R = TRegistroI100;
    // The rates have size 8 for the decimal fill, which the writer's
    // currency mask overrides: they are written like the values.
    static const TFisCampos<R> campos = {
        CampoMoeda("VL_REC", &R::fVL_REC),
        CampoCodigo("CST_PIS_COFINS", &R::fCST_PIS_COFINS),
        CampoMoeda("VL_TOT_DED_GER", &R::fVL_TOT_DED_GER),
        CampoMoeda("VL_TOT_DED_ESP", &R::fVL_TOT_DED_ESP),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoMoeda("ALIQ_PIS", &R::fALIQ_PIS, 2, false, 8),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoMoeda("ALIQ_COFINS", &R::fALIQ_COFINS, 2, false, 8),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("INFO_COMPL", &R::fINFO_COMPL),
    };
    return campos;
}

// IND_PROC as a text of size 1: a process of no origin is written "0".
template <typename R>
const TFisCampos<R>& CamposProcesso()
{
    // Each process register gets its own copy of this table. The casts are needed because the
    // fields are inherited: the address of R::fNUM_PROC has the type of a member of the base, and
    // the table needs members of R.
    static const TFisCampos<R> campos = {
        CampoTexto("NUM_PROC", static_cast<QString R::*>(&R::fNUM_PROC)),
        CampoCodigo("IND_PROC", static_cast<TFisOrigemProcesso R::*>(&R::fIND_PROC), 1, false),
    };
    return campos;
}

const TFisCampos<TRegistroI200>& CamposI200()
{
    using R = TRegistroI200;
    static const TFisCampos<R> campos = {
        CampoTexto("NUM_CAMPO", &R::fNUM_CAMPO, 2),
        CampoTexto("COD_DET", &R::fCOD_DET, 5),
        CampoMoeda("DET_VALOR", &R::fDET_VALOR),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("INFO_COMPL", &R::fINFO_COMPL),
    };
    return campos;
}

const TFisCampos<TRegistroI300>& CamposI300()
{
    using R = TRegistroI300;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_COMP", &R::fCOD_COMP),
        CampoMoeda("DET_VALOR", &R::fDET_VALOR),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("INFO_COMPL", &R::fINFO_COMPL),
    };
    return campos;
}

}  // namespace

// The names cover every register written below; a new register has to be added here as well as to
// its writer.
TBloco_I::TBloco_I()
    : TFisBlocoEPC(QStringLiteral("I"), {"I010", "I100", "I199", "I200", "I299", "I300", "I399"}, true)
{
}

void TBloco_I::WriteRegistrosDoBloco()
{
    // The first callback writes the children of one establishment, the second checks the
    // establishment itself.
    WriteListaIncremental(
        RegistroX001().FRegistroI010, "I010", CamposI010(), [this](TRegistroI010& r) { WriteRegistroI100(r); },
        [this](TRegistroI010& r) {
            Check(funChecaCNPJ(r.fCNPJ), "(I-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", r.fCNPJ);
        });
}

void TBloco_I::WriteRegistroI100(TRegistroI010& r)
{
    // The closing true is passed for I100, I300 and I399 and left out for I199, I200 and I299, so
    // it goes with the register and should not be copied from one call to another.
    WriteLista(
        &r.FRegistroI100, "I100", CamposI100(),
        [this](TRegistroI100& d) {
            // Processes go out before the deduction details, which keeps the register numbers
            // rising below each I100.
            WriteLista(&d.FRegistroI199, "I199", CamposProcesso<TRegistroI199>());
            WriteRegistroI200(d);
        },
        {}, true);
}

void TBloco_I::WriteRegistroI200(TRegistroI100& r)
{
    WriteLista(&r.FRegistroI200, "I200", CamposI200(), [this](TRegistroI200& d) {
        WriteLista(&d.FRegistroI299, "I299", CamposProcesso<TRegistroI299>());
        WriteRegistroI300(d);
    });
}

void TBloco_I::WriteRegistroI300(TRegistroI200& r)
{
    // The deepest level: I399 belongs to one I300, so it is written inside that record's callback
    // and not after the whole list.
    WriteLista(
        &r.FRegistroI300, "I300", CamposI300(),
        [this](TRegistroI300& d) { WriteLista(&d.FRegistroI399, "I399", CamposProcesso<TRegistroI399>(), {}, {}, true); },
        {}, true);
}

}  // namespace fiscal::sped
