/*
 * Writes the assessment of PIS and then of COFINS: credits, totals, contributions with their
 * adjustments, deferred amounts and revenues without contribution. Both have the same structure,
 * so one template, WriteApuracao, walks the tree twice, and a traits struct per contribution
 * supplies the record types, the lists, the field tables and the offset between register numbers.
 * The legal nature and layout version come from block 0, which has to be linked and filled before
 * a block holding contributions is written. The Localiza methods serve the filling stage instead,
 * finding a revenue record already present under the same key.
 */
#include "fis_epc_bloco_m.h"

#include "fis_epc_bloco_0.h"
#include "fis_epc_campos.h"

#include <algorithm>

namespace fiscal::sped {

namespace {

// The first item of a list whose keys all equal the ones given.
template <typename R, typename Chaves>
R* FisPrimeiroQue(const TFisRegistroList<R>& lista, const Chaves& iguais)
{
    // A linear search in insertion order, so among duplicates the earliest record wins. The result
    // points at the record held by the list, and a change made through it changes what is written.
    for (int i = 0; i < lista.Count(); ++i)
        if (iguais(lista.GetItem(i))) return &lista.GetItem(i);
    // Null is the normal answer for a key not seen yet, and callers have to test for it.
    return nullptr;
}

// ---- tables of the records whose fields have the same names in both
// contributions

// M110, M220, M510 and M620, each with its own list of details.
template <typename R>
const TFisCampos<R>& CamposAjuste()
{
    using B = TRegistroAjusteM;
    // One table is built for each of the four record types. The fields live in the common base,
    // and the casts turn pointers to its members into pointers to members of R, without which the
    // entries would belong to a table of the base type.
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_AJ", static_cast<TFisIndAJ R::*>(&B::FIND_AJ)),
        CampoMoeda("VL_AJ", static_cast<Currency R::*>(&B::FVL_AJ)),
        // The three kinds of the payroll-based contribution have no code
        // in this block and are written empty.
        CampoCodigo("COD_AJ", static_cast<TFisCodAj R::*>(&B::FCOD_AJ)),
        CampoTexto("NUM_DOC", static_cast<QString R::*>(&B::FNUM_DOC)),
        CampoTexto("DESCR_AJ", static_cast<QString R::*>(&B::FDESCR_AJ)),
        CampoData("DT_REF", static_cast<QDate R::*>(&B::FDT_REF)),
    };
    return campos;
}

const TFisCampos<TRegistroTotalM>& CamposTotal()
{
    using R = TRegistroTotalM;
    // Seven fields of the non-cumulative regime, four of the cumulative one, then the sum to pay.
    // Nothing is added up on writing: with 700.00 due in the first and 300.00 in the second, the
    // record must already hold 1000.00 in the last field.
    static const TFisCampos<R> campos = {
        CampoMoeda("VL_TOT_CONT_NC_PER", &R::FVL_TOT_CONT_NC_PER),
        CampoMoeda("VL_TOT_CRED_DESC", &R::FVL_TOT_CRED_DESC),
        CampoMoeda("VL_TOT_CRED_DESC_ANT", &R::FVL_TOT_CRED_DESC_ANT),
        CampoMoeda("VL_TOT_CONT_NC_DEV", &R::FVL_TOT_CONT_NC_DEV),
        CampoMoeda("VL_RET_NC", &R::FVL_RET_NC),
        CampoMoeda("VL_OUT_DED_NC", &R::FVL_OUT_DED_NC),
        CampoMoeda("VL_CONT_NC_REC", &R::FVL_CONT_NC_REC),
        CampoMoeda("VL_TOT_CONT_CUM_PER", &R::FVL_TOT_CONT_CUM_PER),
        CampoMoeda("VL_RET_CUM", &R::FVL_RET_CUM),
        CampoMoeda("VL_OUT_DED_CUM", &R::FVL_OUT_DED_CUM),
        CampoMoeda("VL_CONT_CUM_REC", &R::FVL_CONT_CUM_REC),
        CampoMoeda("VL_TOT_CONT_REC", &R::FVL_TOT_CONT_REC),
    };
    return campos;
}

// M205 and M605: the field number of 2 characters and the revenue code of
// 6, each cut or padded on the left with "0".
const TFisCampos<TRegistroDebitoM>& CamposDebito()
{
    using R = TRegistroDebitoM;
    // A field number "8" is written "08" and a revenue code "8109" becomes "008109", so a code
    // given too short is filled up without complaint.
    static const TFisCampos<R> campos = {
        CampoTexto("NUM_CAMPO", &R::fNUM_CAMPO, 2),
        CampoTexto("COD_REC", &R::fCOD_REC, 6),
        CampoMoeda("VL_DEBITO", &R::fVL_DEBITO),
    };
    return campos;
}

const TFisCampos<TRegistroCooperativaM>& CamposCooperativa()
{
    using R = TRegistroCooperativaM;
    // Holds the base before and after the cooperative's exclusions; the second is written as
    // stored and not derived from the other fields.
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_TIP_COOP", &R::FIND_TIP_COOP),
        CampoMoeda("VL_BC_CONT_ANT_EXC_COOP", &R::FVL_BC_CONT_ANT_EXC_COOP),
        CampoMoeda("VL_EXC_COOP_GER", &R::FVL_EXC_COOP_GER),
        CampoMoeda("VL_EXC_ESP_COOP", &R::FVL_EXC_ESP_COOP),
        CampoMoeda("VL_BC_CONT", &R::FVL_BC_CONT),
    };
    return campos;
}

const TFisCampos<TRegistroAjusteBaseM>& CamposAjusteBase()
{
    using R = TRegistroAjusteBaseM;
    // Serves M215 and M615 alike, since no field here is named after its contribution.
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_AJ_BC", &R::FIND_AJ_BC),
        CampoMoeda("VL_AJ_BC", &R::FVL_AJ_BC),
        CampoCodigo("COD_AJ_BC", &R::FCOD_AJ_BC),
        CampoTexto("NUM_DOC", &R::FNUM_DOC),
        CampoTexto("DESCR_AJ_BC", &R::FDESCR_AJ_BC),
        CampoData("DT_REF", &R::FDT_REF),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
        CampoTexto("CNPJ", &R::FCNPJ),
        CampoTexto("INFO_COMPL", &R::FINFO_COMPL),
    };
    return campos;
}

const TFisCampos<TRegistroDiferidoM>& CamposDiferido()
{
    using R = TRegistroDiferidoM;
    // The credit code is text here, while the neighbouring tables convert enums for their codes,
    // so its content is whatever the filler stored.
    static const TFisCampos<R> campos = {
        CampoTexto("CNPJ", &R::FCNPJ),
        CampoMoeda("VL_VEND", &R::FVL_VEND),
        CampoMoeda("VL_NAO_RECEB", &R::FVL_NAO_RECEB),
        CampoMoeda("VL_CONT_DIF", &R::FVL_CONT_DIF),
        CampoMoeda("VL_CRED_DIF", &R::FVL_CRED_DIF),
        CampoTexto("COD_CRED", &R::FCOD_CRED),
    };
    return campos;
}

const TFisCampos<TRegistroDiferidoAnteriorM>& CamposDiferidoAnterior()
{
    using R = TRegistroDiferidoAnteriorM;
    // Deferred amounts of earlier periods, now received. These hang directly from the opening
    // record and not from a contribution, unlike the amounts deferred in this period.
    static const TFisCampos<R> campos = {
        CampoCodigo("COD_CONT", &R::FCOD_CONT),
        CampoMoeda("VL_CONT_APUR_DIFER", &R::FVL_CONT_APUR_DIFER),
        CampoCodigo("NAT_CRED_DESC", &R::FNAT_CRED_DESC),
        CampoMoeda("VL_CRED_DESC_DIFER", &R::FVL_CRED_DESC_DIFER),
        CampoMoeda("VL_CONT_DIFER_ANT", &R::FVL_CONT_DIFER_ANT),
        CampoTexto("PER_APUR", &R::FPER_APUR),
        CampoData("DT_RECEB", &R::FDT_RECEB),
    };
    return campos;
}

const TFisCampos<TRegistroNaturezaReceitaM>& CamposNaturezaReceita()
{
    using R = TRegistroNaturezaReceitaM;
    // Apart from the value, these fields are exactly the key that LocalizaRegistroM410 and
    // LocalizaRegistroM810 compare.
    static const TFisCampos<R> campos = {
        CampoTexto("NAT_REC", &R::FNAT_REC),
        CampoMoeda("VL_REC", &R::FVL_REC),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
        CampoTexto("DESC_COMPL", &R::FDESC_COMPL),
    };
    return campos;
}

const TFisCampos<TRegistroM350>& CamposM350()
{
    using R = TRegistroM350;
    // The payroll contribution exists for PIS only, so this table has no COFINS twin and needs no
    // traits.
    static const TFisCampos<R> campos = {
        CampoMoeda("VL_TOT_FOL", &R::FVL_TOT_FOL),
        CampoMoeda("VL_EXC_BC", &R::FVL_EXC_BC),
        CampoMoeda("VL_TOT_BC", &R::FVL_TOT_BC),
        CampoMoeda("ALIQ_PIS_FOL", &R::FALIQ_PIS_FOL),
        CampoMoeda("VL_TOT_CONT_FOL", &R::FVL_TOT_CONT_FOL),
    };
    return campos;
}

// ---- tables of the records whose fields are named after their
// contribution (C: "PIS" or "COFINS"); the fields named alike are reached
// by name, the others are given

// M100 and M500.
template <typename R>
TFisCampos<R> CamposCredito(const QString& C, TFisVariant R::*VL_BC, TFisVariant R::*ALIQ, TFisVariant R::*QUANT_BC,
                            TFisVariant R::*ALIQ_QUANT, const QString& nomeDiferido, Currency R::*VL_CRED_DIF)
{
    // With C as "PIS" the third name becomes VL_BC_PIS and the sixth ALIQ_PIS_QUANT. The name of
    // the deferred credit is passed whole because the two registers do not follow that pattern:
    // VL_CRED_DIF in M100, VL_CRED_DIFER in M500. Percentage and per-unit rates take four
    // decimals, quantities three.
    return {
        CampoTexto("COD_CRED", &R::FCOD_CRED),
        CampoCodigo("IND_CRED_ORI", &R::FIND_CRED_ORI),
        CampoVLFill("VL_BC_" + C, VL_BC),
        CampoVDFill("ALIQ_" + C, ALIQ, 4),
        CampoVDFill("QUANT_BC_" + C, QUANT_BC, 3),
        CampoVDFill("ALIQ_" + C + "_QUANT", ALIQ_QUANT, 4),
        CampoMoeda("VL_CRED", &R::FVL_CRED),
        CampoMoeda("VL_AJUS_ACRES", &R::FVL_AJUS_ACRES),
        CampoMoeda("VL_AJUS_REDUC", &R::FVL_AJUS_REDUC),
        CampoMoeda(nomeDiferido, VL_CRED_DIF),
        CampoMoeda("VL_CRED_DISP", &R::FVL_CRED_DISP),
        CampoCodigo("IND_DESC_CRED", &R::FIND_DESC_CRED),
        CampoVLFill("VL_CRED_DESC", &R::FVL_CRED_DESC),
        CampoMoeda("SLD_CRED", &R::FSLD_CRED),
    };
}

// M105 and M505.
template <typename R, typename Cst>
TFisCampos<R> CamposBaseCredito(const QString& C, Cst R::*CST, TFisVariant R::*VL_BC_TOT, TFisVariant R::*VL_BC_CUM,
                                TFisVariant R::*VL_BC_NC, TFisVariant R::*VL_BC, TFisVariant R::*QUANT_BC_TOT,
                                TFisVariant R::*QUANT_BC)
{
    // Cst is a template parameter because each contribution has its own enum of situation codes.
    // The value bases come first as total, cumulative part, non-cumulative part and resulting
    // base, followed by the quantities; all parameters of one type can be swapped without a
    // compiler error, so their order needs care.
    return {
        CampoCodigo("NAT_BC_CRED", &R::FNAT_BC_CRED),
        CampoCodigo("CST_" + C, CST),
        CampoVLFill("VL_BC_" + C + "_TOT", VL_BC_TOT),
        CampoVLFill("VL_BC_" + C + "_CUM", VL_BC_CUM),
        CampoVLFill("VL_BC_" + C + "_NC", VL_BC_NC),
        CampoVLFill("VL_BC_" + C, VL_BC),
        CampoVDFill("QUANT_BC_" + C + "_TOT", QUANT_BC_TOT, 3),
        CampoVDFill("QUANT_BC_" + C, QUANT_BC, 3),
        CampoTexto("DESC_CRED", &R::FDESC_CRED),
    };
}

// M115, M225, M515 and M625.
template <typename R, typename Cst>
TFisCampos<R> CamposDetalheAjuste(const QString& C, Cst R::*CST)
{
    // Base and rate are written with three and four decimals, as the base of an adjusted operation
    // may be a quantity.
    return {
        CampoMoeda("DET_VALOR_AJ", &R::fDET_VALOR_AJ),
        CampoCodigo("CST_" + C, CST),
        CampoDFill("DET_BC_CRED", &R::FDET_BC_CRED, 3),
        CampoDFill("DET_ALIQ", &R::FDET_ALIQ, 4),
        CampoData("DT_OPER_AJ", &R::FDT_OPER_AJ),
        CampoTexto("DESC_AJ", &R::FDESC_AJ),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
        CampoTexto("INFO_COMPL", &R::FINFO_COMPL),
    };
}

// M210 and M610 from layout 3.1.0 on; the earlier layouts leave out the
// two base adjustments and the adjusted base.
template <typename R>
TFisCampos<R> CamposContribuicao(const QString& C, Currency R::*VL_AJUS_ACRES_BC, Currency R::*VL_AJUS_REDUC_BC,
                                 TFisVariant R::*ALIQ, TFisVariant R::*QUANT_BC, TFisVariant R::*ALIQ_QUANT,
                                 bool comAjustesDaBase)
{
    // Built in full, in the order of the newer layout, and then cut down, so the two layouts
    // cannot drift apart in the fields they share.
    TFisCampos<R> campos = {
        CampoCodigo("COD_CONT", &R::FCOD_CONT),
        CampoMoeda("VL_REC_BRT", &R::FVL_REC_BRT),
        CampoMoeda("VL_BC_CONT", &R::FVL_BC_CONT),
        CampoMoeda("VL_AJUS_ACRES_BC_" + C, VL_AJUS_ACRES_BC),
        CampoMoeda("VL_AJUS_REDUC_BC_" + C, VL_AJUS_REDUC_BC),
        CampoMoeda("VL_BC_CONT_AJUS", &R::FVL_BC_CONT_AJUS),
        CampoVDFill("ALIQ_" + C, ALIQ, 4),
        CampoVDFill("QUANT_BC_" + C, QUANT_BC, 3),
        CampoVDFill("ALIQ_" + C + "_QUANT", ALIQ_QUANT, 4),
        CampoMoeda("VL_CONT_APUR", &R::FVL_CONT_APUR),
        CampoMoeda("VL_AJUS_ACRES", &R::FVL_AJUS_ACRES),
        CampoMoeda("VL_AJUS_REDUC", &R::FVL_AJUS_REDUC),
        CampoVLFill("VL_CONT_DIFER", &R::FVL_CONT_DIFER),
        CampoVLFill("VL_CONT_DIFER_ANT", &R::FVL_CONT_DIFER_ANT),
        CampoMoeda("VL_CONT_PER", &R::FVL_CONT_PER),
    };
    // Takes the table from fifteen fields to twelve. Fields are matched by their whole name, so
    // VL_AJUS_ACRES stays although VL_AJUS_ACRES_BC_PIS begins with it. A name changed above but
    // not here would no longer match, and the field would slip into the older layout without an
    // error.
    if (!comAjustesDaBase) {
        const QStringList fora = {"VL_AJUS_ACRES_BC_" + C, "VL_AJUS_REDUC_BC_" + C, "VL_BC_CONT_AJUS"};
        std::erase_if(campos, [&fora](const TFisCampo<R>& c) { return fora.contains(c.Nome); });
    }
    return campos;
}

// M400 and M800.
template <typename R, typename Cst>
TFisCampos<R> CamposReceitaSemContribuicao(const QString& C, Cst R::*CST)
{
    // The situation code says why the revenue carries no contribution; the natures that make up
    // the total are written as child records.
    return {
        CampoCodigo("CST_" + C, CST),
        CampoMoeda("VL_TOT_REC", &R::FVL_TOT_REC),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
        CampoTexto("DESC_COMPL", &R::FDESC_COMPL),
    };
}

// What differs between the assessments of the two contributions: their
// registers, the lists that hold the children, the tables of the fields
// named after the contribution, and the record numbers (those of COFINS
// are those of PIS plus 400). The assessment is walked once for both.
struct TFisApuracaoPis {
    // Added to each register number during the walk, so PIS keeps the numbers as they stand in
    // WriteApuracao.
    static constexpr int Deslocamento = 0;
    // Tested at compile time: the payroll step exists only in the PIS instantiation.
    static constexpr bool TemFolha = true;
    using Credito = TRegistroM100;
    using AjusteCredito = TRegistroM110;
    using Total = TRegistroM200;
    using Contribuicao = TRegistroM210;
    using AjusteContribuicao = TRegistroM220;
    using SemContribuicao = TRegistroM400;

    // These accessors return references to the lists themselves, never copies, so the walk works
    // on the records of the block. The auto return type lets each traits struct name lists of
    // different record types under the same function name.
    static auto& Creditos(TRegistroM001& r) { return r.FRegistroM100; }
    static auto& Bases(Credito& r) { return r.FRegistroM105; }
    static auto& AjustesCredito(Credito& r) { return r.FRegistroM110; }
    static auto& DetalhesCredito(AjusteCredito& r) { return r.FRegistroM115; }
    // A single record and not a list: it is always there, even when nobody filled it.
    static Total& TotalDe(TRegistroM001& r) { return r.FRegistroM200; }
    static auto& Debitos(Total& r) { return r.FRegistroM205; }
    static auto& Contribuicoes(Total& r) { return r.FRegistroM210; }
    // Also a single record, held inside every contribution, so its presence says nothing about
    // whether it should be written.
    static auto& Cooperativa(Contribuicao& r) { return r.FRegistroM211; }
    static auto& AjustesBase(Contribuicao& r) { return r.FRegistroM215; }
    static auto& AjustesContribuicao(Contribuicao& r) { return r.FRegistroM220; }
    static auto& DetalhesContribuicao(AjusteContribuicao& r) { return r.FRegistroM225; }
    static auto& Diferidos(Contribuicao& r) { return r.FRegistroM230; }
    // Taken from the opening record, so these amounts are written even when the period has no
    // contribution.
    static auto& DiferidosAnteriores(TRegistroM001& r) { return r.FRegistroM300; }
    static auto& SemContribuicoes(TRegistroM001& r) { return r.FRegistroM400; }
    static auto& Naturezas(SemContribuicao& r) { return r.FRegistroM410; }

    static const TFisCampos<Credito>& CamposDoCredito()
    {
        using R = Credito;
        // The member pointers have to follow the parameter order of CamposCredito: value base,
        // percentage rate, quantity base, rate per unit. The four share one type, so the compiler
        // would accept them in any order.
        static const TFisCampos<R> campos = CamposCredito<R>("PIS", &R::FVL_BC_PIS, &R::FALIQ_PIS, &R::FQUANT_BC_PIS,
                                                             &R::FALIQ_PIS_QUANT, "VL_CRED_DIF", &R::FVL_CRED_DIF);
        return campos;
    }
    static const TFisCampos<TRegistroM105>& CamposDaBase()
    {
        using R = TRegistroM105;
        static const TFisCampos<R> campos =
            CamposBaseCredito<R>("PIS", &R::FCST_PIS, &R::FVL_BC_PIS_TOT, &R::FVL_BC_PIS_CUM, &R::FVL_BC_PIS_NC,
                                 &R::FVL_BC_PIS, &R::FQUANT_BC_PIS_TOT, &R::FQUANT_BC_PIS);
        return campos;
    }
    static const TFisCampos<TRegistroM115>& CamposDoDetalhe()
    {
        static const TFisCampos<TRegistroM115> campos =
            CamposDetalheAjuste<TRegistroM115>("PIS", &TRegistroM115::FCST_PIS);
        return campos;
    }
    static const TFisCampos<Contribuicao>& CamposDaContribuicao(bool comAjustesDaBase)
    {
        using R = Contribuicao;
        // Both layouts are kept as statics, and both are built on the first call whichever is
        // asked for. Since they live until the program ends, the walk can hold a plain reference
        // to the chosen one.
        static const TFisCampos<R> com =
            CamposContribuicao<R>("PIS", &R::FVL_AJUS_ACRES_BC_PIS, &R::FVL_AJUS_REDUC_BC_PIS, &R::FALIQ_PIS,
                                  &R::FQUANT_BC_PIS, &R::FALIQ_PIS_QUANT, true);
        static const TFisCampos<R> sem =
            CamposContribuicao<R>("PIS", &R::FVL_AJUS_ACRES_BC_PIS, &R::FVL_AJUS_REDUC_BC_PIS, &R::FALIQ_PIS,
                                  &R::FQUANT_BC_PIS, &R::FALIQ_PIS_QUANT, false);
        return comAjustesDaBase ? com : sem;
    }
    static const TFisCampos<SemContribuicao>& CamposSemContribuicao()
    {
        static const TFisCampos<SemContribuicao> campos =
            CamposReceitaSemContribuicao<SemContribuicao>("PIS", &SemContribuicao::FCST_PIS);
        return campos;
    }
};

// Mirrors TFisApuracaoPis name by name, which is what lets one template serve both. A member added
// there has to be added here too if the common walk uses it, or the COFINS instantiation fails to
// compile.
struct TFisApuracaoCofins {
    // Turns 100 into M500, 225 into M625 and 410 into M810.
    static constexpr int Deslocamento = 400;
    // No payroll record here, so the branch that names M350 is dropped from this instantiation.
    static constexpr bool TemFolha = false;
    using Credito = TRegistroM500;
    using AjusteCredito = TRegistroM510;
    using Total = TRegistroM600;
    using Contribuicao = TRegistroM610;
    using AjusteContribuicao = TRegistroM620;
    using SemContribuicao = TRegistroM800;

    static auto& Creditos(TRegistroM001& r) { return r.FRegistroM500; }
    static auto& Bases(Credito& r) { return r.FRegistroM505; }
    static auto& AjustesCredito(Credito& r) { return r.FRegistroM510; }
    static auto& DetalhesCredito(AjusteCredito& r) { return r.FRegistroM515; }
    static Total& TotalDe(TRegistroM001& r) { return r.FRegistroM600; }
    static auto& Debitos(Total& r) { return r.FRegistroM605; }
    static auto& Contribuicoes(Total& r) { return r.FRegistroM610; }
    static auto& Cooperativa(Contribuicao& r) { return r.FRegistroM611; }
    static auto& AjustesBase(Contribuicao& r) { return r.FRegistroM615; }
    static auto& AjustesContribuicao(Contribuicao& r) { return r.FRegistroM620; }
    static auto& DetalhesContribuicao(AjusteContribuicao& r) { return r.FRegistroM625; }
    static auto& Diferidos(Contribuicao& r) { return r.FRegistroM630; }
    // The offset holds here as well: M300 of PIS corresponds to M700.
    static auto& DiferidosAnteriores(TRegistroM001& r) { return r.FRegistroM700; }
    static auto& SemContribuicoes(TRegistroM001& r) { return r.FRegistroM800; }
    static auto& Naturezas(SemContribuicao& r) { return r.FRegistroM810; }

    static const TFisCampos<Credito>& CamposDoCredito()
    {
        using R = Credito;
        // The deferred credit differs from PIS in both its field name and its member, which is why
        // both are arguments.
        static const TFisCampos<R> campos =
            CamposCredito<R>("COFINS", &R::FVL_BC_COFINS, &R::FALIQ_COFINS, &R::FQUANT_BC_COFINS,
                             &R::FALIQ_COFINS_QUANT, "VL_CRED_DIFER", &R::FVL_CRED_DIFER);
        return campos;
    }
    static const TFisCampos<TRegistroM505>& CamposDaBase()
    {
        using R = TRegistroM505;
        static const TFisCampos<R> campos =
            CamposBaseCredito<R>("COFINS", &R::FCST_COFINS, &R::FVL_BC_COFINS_TOT, &R::FVL_BC_COFINS_CUM,
                                 &R::FVL_BC_COFINS_NC, &R::FVL_BC_COFINS, &R::FQUANT_BC_COFINS_TOT,
                                 &R::FQUANT_BC_COFINS);
        return campos;
    }
    static const TFisCampos<TRegistroM515>& CamposDoDetalhe()
    {
        static const TFisCampos<TRegistroM515> campos =
            CamposDetalheAjuste<TRegistroM515>("COFINS", &TRegistroM515::FCST_COFINS);
        return campos;
    }
    static const TFisCampos<Contribuicao>& CamposDaContribuicao(bool comAjustesDaBase)
    {
        using R = Contribuicao;
        // As for PIS, the last argument alone separates the two tables; the member pointers have
        // to stay identical in both calls.
        static const TFisCampos<R> com =
            CamposContribuicao<R>("COFINS", &R::FVL_AJUS_ACRES_BC_COFINS, &R::FVL_AJUS_REDUC_BC_COFINS,
                                  &R::FALIQ_COFINS, &R::FQUANT_BC_COFINS, &R::FALIQ_COFINS_QUANT, true);
        static const TFisCampos<R> sem =
            CamposContribuicao<R>("COFINS", &R::FVL_AJUS_ACRES_BC_COFINS, &R::FVL_AJUS_REDUC_BC_COFINS,
                                  &R::FALIQ_COFINS, &R::FQUANT_BC_COFINS, &R::FALIQ_COFINS_QUANT, false);
        return comAjustesDaBase ? com : sem;
    }
    static const TFisCampos<SemContribuicao>& CamposSemContribuicao()
    {
        static const TFisCampos<SemContribuicao> campos =
            CamposReceitaSemContribuicao<SemContribuicao>("COFINS", &SemContribuicao::FCST_COFINS);
        return campos;
    }
};

}  // namespace

// Searches only the natures below this M400, so the same nature under another situation code or
// account is not found. Returns null when there is none.
TRegistroM410* TRegistroM400::LocalizaRegistroM410(const QString& ANAT_REC, const QString& ACOD_CTA,
                                                   const QString& ADESC_COMPL)
{
    return FisPrimeiroQue(FRegistroM410, [&](const TRegistroM410& r) {
        // All three parts must match exactly, including case and spaces. An unset text equals an
        // empty one, as QString's comparison does not tell them apart.
        return r.FNAT_REC == ANAT_REC && r.FCOD_CTA == ACOD_CTA && r.FDESC_COMPL == ADESC_COMPL;
    });
}

// The COFINS counterpart, limited in the same way to the children of this M800.
TRegistroM810* TRegistroM800::LocalizaRegistroM810(const QString& ANAT_REC, const QString& ACOD_CTA,
                                                   const QString& ADESC_COMPL)
{
    return FisPrimeiroQue(FRegistroM810, [&](const TRegistroM810& r) {
        return r.FNAT_REC == ANAT_REC && r.FCOD_CTA == ACOD_CTA && r.FDESC_COMPL == ADESC_COMPL;
    });
}

// Finds the parent that LocalizaRegistroM410 is then called on. The key is situation code, account
// and description together: the same code under two accounts gives two separate records.
TRegistroM400* TRegistroM001::LocalizaRegistroM400(TFisCstPis ACST_PIS, const QString& ACOD_CTA,
                                                   const QString& ADESC_COMPL)
{
    return FisPrimeiroQue(FRegistroM400, [&](const TRegistroM400& r) {
        return r.FCST_PIS == ACST_PIS && r.FCOD_CTA == ACOD_CTA && r.FDESC_COMPL == ADESC_COMPL;
    });
}

// Same key as for M400 but with the COFINS situation code, so revenue posted to both contributions
// needs a search in each list.
TRegistroM800* TRegistroM001::LocalizaRegistroM800(TFisCstCofins ACST_COFINS, const QString& ACOD_CTA,
                                                   const QString& ADESC_COMPL)
{
    return FisPrimeiroQue(FRegistroM800, [&](const TRegistroM800& r) {
        return r.FCST_COFINS == ACST_COFINS && r.FCOD_CTA == ACOD_CTA && r.FDESC_COMPL == ADESC_COMPL;
    });
}

// Lists the registers of both contributions, thirty in fifteen pairs plus M350. WriteApuracao
// builds the paired names from numbers, so a new pair needs both names here, the second 400 above
// the first.
TBloco_M::TBloco_M()
    : TFisBlocoEPC(QStringLiteral("M"),
                   {"M100", "M105", "M110", "M115", "M200", "M205", "M210", "M211", "M215", "M220", "M225",
                    "M230", "M300", "M350", "M400", "M410", "M500", "M505", "M510", "M515", "M600", "M605",
                    "M610", "M611", "M615", "M620", "M625", "M630", "M700", "M800", "M810"})
{
}

// Raises instead of assuming a default, because a guessed layout version would write lines with
// the wrong number of fields.
const TRegistro0000& TBloco_M::Registro0000() const
{
    if (!Bloco_0()) throw EFisEPCErro(QStringLiteral("O bloco M não está ligado ao bloco 0."));
    return Bloco_0()->Registro0000();
}

void TBloco_M::WriteRegistrosDoBloco()
{
    // The order matters: PIS fills M100 to M410 and COFINS M500 to M810, so the registers of the
    // block come out in rising order.
    WriteApuracao<TFisApuracaoPis>();
    WriteApuracao<TFisApuracaoCofins>();
}

// Writes one contribution from credits to revenues without contribution, with the children of each
// record written inside its callback. The numbers in the body are those of PIS; A supplies
// everything that differs.
template <typename A>
void TBloco_M::WriteApuracao()
{
    // Builds the register name, so 115 gives M115 for PIS and M515 for COFINS.
    const auto nome = [](int registro) { return QStringLiteral("M%1").arg(registro + A::Deslocamento); };
    TRegistroM001& m001 = RegistroX001();

    // Credits come first. Each one is followed by its bases and then by its adjustments, and each
    // adjustment by its own details.
    WriteLista(&A::Creditos(m001), nome(100), A::CamposDoCredito(), [&](typename A::Credito& c) {
        WriteLista(&A::Bases(c), nome(105), A::CamposDaBase());
        WriteLista(&A::AjustesCredito(c), nome(110), CamposAjuste<typename A::AjusteCredito>(),
                   [&](typename A::AjusteCredito& a) {
                       WriteLista(&A::DetalhesCredito(a), nome(115), A::CamposDoDetalhe());
                   });
    });

    // The totals are written whenever the block has data, filled or not.
    typename A::Total& total = A::TotalDe(m001);
    // The cast makes the record match the shared table, which is typed for the base of M200 and
    // M600. It is a pointer to the same object, so nothing is copied or cut off.
    WriteUnico(static_cast<TRegistroTotalM*>(&total), nome(200), CamposTotal());
    // The debits go between the totals and the contributions, as their register number demands,
    // although both lists belong to the same total record.
    WriteLista(&A::Debitos(total), nome(205), CamposDebito());
    // Besides skipping an empty list, this keeps block 0 out of the matter: a block without
    // contributions can be written with no link to it, while one with contributions raises if the
    // link is absent.
    if (!A::Contribuicoes(total).IsEmpty()) {
        const TRegistro0000& r0000 = Registro0000();
        // Only a cooperative (not one of a partnership) files the base
        // deductions; the base adjustments came with layout 3.1.0.
        const bool cooperativa = r0000.FIND_NAT_PJ == indNatPJSocCooperativa;
        // Relies on the layout versions being declared in rising order, so every version from
        // 3.1.0 on gets the full fifteen fields. The choice is made once, as it holds for the
        // whole filing.
        const auto& campos = A::CamposDaContribuicao(r0000.FCOD_VER >= vlVersao310);
        WriteLista(&A::Contribuicoes(total), nome(210), campos, [&](typename A::Contribuicao& c) {
            // The record exists in every contribution, so the last argument decides: for a
            // taxpayer of any other nature it is left out even when it was filled.
            WriteUnico(&A::Cooperativa(c), nome(211), CamposCooperativa(), cooperativa);
            WriteLista(&A::AjustesBase(c), nome(215), CamposAjusteBase());
            WriteLista(&A::AjustesContribuicao(c), nome(220), CamposAjuste<typename A::AjusteContribuicao>(),
                       [&](typename A::AjusteContribuicao& a) {
                           WriteLista(&A::DetalhesContribuicao(a), nome(225), A::CamposDoDetalhe());
                       });
            WriteLista(&A::Diferidos(c), nome(230), CamposDiferido());
        });
    }

    // Outside the condition above, since amounts deferred in earlier periods may fall due in a
    // period without contributions.
    WriteLista(&A::DiferidosAnteriores(m001), nome(300), CamposDiferidoAnterior());
    if constexpr (A::TemFolha) {
        TRegistroM350& folha = m001.FRegistroM350;
        // The name is written out because the register has no COFINS twin. Only a payroll total
        // above zero is written: 0.01 gives a line, while zero, the state of a record never
        // filled, gives none.
        WriteUnico(&folha, "M350", CamposM350(), folha.FVL_TOT_FOL > Currency());
    }
    // Last of each contribution, after the payroll record, which keeps M350 ahead of M400.
    WriteLista(&A::SemContribuicoes(m001), nome(400), A::CamposSemContribuicao(),
               [&](typename A::SemContribuicao& s) {
                   WriteLista(&A::Naturezas(s), nome(410), CamposNaturezaReceita());
               });
}

}  // namespace fiscal::sped
