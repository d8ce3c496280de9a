/*
 * Turns the block F records held in memory into lines of the EFD-Contribuições file. A field table
 * per record type pairs column names with pointers to members, and the writing methods hand those
 * tables to WriteLista or WriteUnico with the lists of records. Control goes from
 * WriteRegistrosDoBloco to WriteRegistroF010 for an establishment, then to its documents and their
 * children through nested lambdas. Two facts from outside the establishment steer what is written:
 * the start date of the period, and the tax regime held in block 0, which has to be linked and
 * filled before an F200 is written.
 */
#include "fis_epc_bloco_f.h"

#include "fis_epc_bloco_0.h"
#include "fis_epc_campos.h"
#include "fis_txt_utils.h"

namespace fiscal::sped {

// Stands outside the unnamed namespace, unlike the tables below, so it can be called from other
// units. CampoNaturezaReceita uses it for the IND_NAT_REC column of F600.
QString IndNatRecToStr(TFisIndNatRec valor)
{
    switch (valor) {
    case inrNaoCumulativa:
        return QStringLiteral("0");
    case inrCumulativa:
        return QStringLiteral("1");
    default:
        // A value outside the two cases gives an empty text, so a nature that is neither leaves
        // the column blank instead of "0", which would declare the revenue as inrNaoCumulativa.
        return QString();
    }
}

namespace {

// The bases and rates of an other operation (F100) keep four decimals
// through a mask of their own, whatever the writer's currency mask.
template <typename R>
TFisCampo<R> CampoQuatroDecimais(const QString& nome, Currency R::*membro)
{
    // The lambda outlives this call inside a static table, so it captures the member pointer by
    // value. Capturing it by reference would leave it dangling once the function returns.
    return {nome, tcMoeda, fpMoeda, 0, 4, false, [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>&) {
                // The descriptor passed as third parameter is ignored, so the size and decimals
                // used here are these literals, not the ones in the braces above. Change both
                // together. A rate of 1.65 keeps four decimals, as 1.6500.
                return w.LFill(r.*membro, 0, 4, false, u'0', QStringLiteral("0.0000"));
            }};
}

// A column whose text comes from IndNatRecToStr, because the code written is chosen by that switch
// and not taken from the number of the enumerator. The template fits a record type with a member
// of type TFisIndNatRec.
template <typename R>
TFisCampo<R> CampoNaturezaReceita(const QString& nome, TFisIndNatRec R::*membro)
{
    return {nome, tcCodigo, fpCodigo, 0, 0, true, [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>&) {
                return w.LFill(IndNatRecToStr(r.*membro), 0, true);
            }};
}

// The table functions share one pattern: a function-local static is built on the first call and
// returned by reference afterwards, so the reference stays valid for the life of the program.
// Entries stand in the order of the columns, so moving one moves a column of the filed line.
const TFisCampos<TRegistroF010>& CamposF010()
{
    static const TFisCampos<TRegistroF010> campos = {CampoTexto("CNPJ", &TRegistroF010::fCNPJ, 14)};
    return campos;
}

// Mixes two money formats on purpose: bases and rates go through CampoQuatroDecimais, while the
// operation and tax values use CampoMoeda. Swapping one for the other changes the number of
// decimals in the line.
const TFisCampos<TRegistroF100>& CamposF100()
{
    using R = TRegistroF100;
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_OPER", &R::FIND_OPER),
        CampoTexto("COD_PART", &R::FCOD_PART),
        CampoTexto("COD_ITEM", &R::FCOD_ITEM),
        CampoData("DT_OPER", &R::FDT_OPER),
        CampoMoeda("VL_OPER", &R::FVL_OPER),
        CampoCodigo("CST_PIS", &R::FCST_PIS),
        CampoQuatroDecimais("VL_BC_PIS", &R::FVL_BC_PIS),
        CampoQuatroDecimais("ALIQ_PIS", &R::FALIQ_PIS),
        CampoMoeda("VL_PIS", &R::FVL_PIS),
        CampoCodigo("CST_COFINS", &R::FCST_COFINS),
        CampoQuatroDecimais("VL_BC_COFINS", &R::FVL_BC_COFINS),
        CampoQuatroDecimais("ALIQ_COFINS", &R::FALIQ_COFINS),
        CampoMoeda("VL_COFINS", &R::FVL_COFINS),
        CampoCodigo("NAT_BC_CRED", &R::FNAT_BC_CRED),
        CampoCodigo("IND_ORIG_CRED", &R::FIND_ORIG_CRED),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
        CampoTexto("COD_CCUS", &R::FCOD_CCUS),
        CampoTexto("DESC_DOC_OPER", &R::FDESC_DOC_OPER),
    };
    return campos;
}

// F559: the number of 20 characters, and the origin as a text of size 1,
// so that a process of no origin is written "0".
const TFisCampos<TRegistroF559>& CamposF559()
{
    using R = TRegistroF559;
    static const TFisCampos<R> campos = {CampoTexto("NUM_PROC", &R::fNUM_PROC, 20),
                                         CampoCodigo("IND_PROC", &R::fIND_PROC, 1, false)};
    return campos;
}

// The fixed-asset credits, by depreciation (F120) or by acquisition (F130).
const TFisCampos<TRegistroF120>& CamposF120()
{
    using R = TRegistroF120;
    // The members here start with a lower-case f, while F100 and the revenue records use a capital
    // F. C++ tells the two apart, so a line copied between tables must have its member names
    // adapted.
    static const TFisCampos<R> campos = {
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoCodigo("IDENT_BEM_IMOB", &R::fIDENT_BEM_IMOB),
        CampoCodigo("IND_ORIG_CRED", &R::fIND_ORIG_CRED),
        CampoCodigo("IND_UTIL_BEM_IMOB", &R::fIND_UTIL_BEM_IMOB),
        CampoMoeda("VL_OPER_DEP", &R::fVL_OPER_DEP),
        CampoMoeda("PARC_OPER_NAO_BC_CRED", &R::fPARC_OPER_NAO_BC_CRED),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("COD_CCUS", &R::fCOD_CCUS),
        CampoTexto("DESC_BEM_IMOB", &R::fDESC_BEM_IMOB),
    };
    return campos;
}

// Close to F120 but not interchangeable with it: the month of acquisition, the credit base and the
// instalment indicator are extra columns, and the acquisition value takes the place of the
// depreciation one.
const TFisCampos<TRegistroF130>& CamposF130()
{
    using R = TRegistroF130;
    static const TFisCampos<R> campos = {
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoCodigo("IDENT_BEM_IMOB", &R::fIDENT_BEM_IMOB),
        CampoCodigo("IND_ORIG_CRED", &R::fIND_ORIG_CRED),
        CampoCodigo("IND_UTIL_BEM_IMOB", &R::fIND_UTIL_BEM_IMOB),
        CampoTexto("MES_OPER_AQUIS", &R::fMES_OPER_AQUIS),
        CampoMoeda("VL_OPER_AQUIS", &R::fVL_OPER_AQUIS),
        // No part outside the base is written empty.
        CampoMoeda("PARC_OPER_NAO_BC_CRED", &R::fPARC_OPER_NAO_BC_CRED, 2, true),
        CampoMoeda("VL_BC_CRED", &R::fVL_BC_CRED),
        CampoCodigo("IND_NR_PARC", &R::fIND_NR_PARC),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("COD_CCUS", &R::fCOD_CCUS),
        CampoTexto("DESC_BEM_IMOB", &R::fDESC_BEM_IMOB),
    };
    return campos;
}

// PIS and COFINS have no base columns of their own here. Both rates come after the single
// VL_BC_MEN_EST, and the tax columns hold credits (VL_CRED_PIS, VL_CRED_COFINS).
const TFisCampos<TRegistroF150>& CamposF150()
{
    using R = TRegistroF150;
    static const TFisCampos<R> campos = {
        CampoCodigo("NAT_BC_CRED", &R::FNAT_BC_CRED),
        CampoMoeda("VL_TOT_EST", &R::FVL_TOT_EST),
        CampoMoeda("EST_IMP", &R::FEST_IMP),
        CampoMoeda("VL_BC_EST", &R::FVL_BC_EST),
        CampoMoeda("VL_BC_MEN_EST", &R::FVL_BC_MEN_EST),
        CampoCodigo("CST_PIS", &R::FCST_PIS),
        CampoDFill("ALIQ_PIS", &R::FALIQ_PIS, 4),
        CampoMoeda("VL_CRED_PIS", &R::FVL_CRED_PIS),
        CampoCodigo("CST_COFINS", &R::FCST_COFINS),
        CampoDFill("ALIQ_COFINS", &R::FALIQ_COFINS, 4),
        CampoMoeda("VL_CRED_COFINS", &R::FVL_CRED_COFINS),
        CampoTexto("DESC_EST", &R::FDESC_EST),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
    };
    return campos;
}

// IND_OPER is a text member here, whereas F100 passes it through CampoCodigo as an enumeration.
// The caller therefore supplies the code itself. PERC_REC_RECEB is a percentage but is formatted
// by CampoMoeda like the values around it.
const TFisCampos<TRegistroF200>& CamposF200()
{
    using R = TRegistroF200;
    static const TFisCampos<R> campos = {
        CampoTexto("IND_OPER", &R::FIND_OPER),
        CampoTexto("UNID_IMOB", &R::FUNID_IMOB),
        CampoTexto("IDENT_EMP", &R::FIDENT_EMP),
        CampoTexto("DESC_UNID_IMOB", &R::FDESC_UNID_IMOB),
        CampoTexto("NUM_CONT", &R::FNUM_CONT),
        CampoTexto("CPF_CNPJ_ADQU", &R::FCPF_CNPJ_ADQU),
        CampoData("DT_OPER", &R::FDT_OPER),
        CampoMoeda("VL_TOT_VEND", &R::FVL_TOT_VEND),
        CampoMoeda("VL_REC_ACUM", &R::FVL_REC_ACUM),
        CampoMoeda("VL_TOT_REC", &R::FVL_TOT_REC),
        CampoCodigo("CST_PIS", &R::FCST_PIS),
        CampoMoeda("VL_BC_PIS", &R::FVL_BC_PIS),
        CampoDFill("ALIQ_PIS", &R::FALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::FVL_PIS),
        CampoCodigo("CST_COFINS", &R::FCST_COFINS),
        CampoMoeda("VL_BC_COFINS", &R::FVL_BC_COFINS),
        CampoDFill("ALIQ_COFINS", &R::FALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::FVL_COFINS),
        CampoMoeda("PERC_REC_RECEB", &R::FPERC_REC_RECEB),
        CampoTexto("IND_NAT_EMP", &R::FIND_NAT_EMP),
        CampoTexto("INF_COMP", &R::FINF_COMP),
    };
    return campos;
}

// One base, VL_BC_CUS_INC, comes before both taxes. For either tax the credit is then split into
// accumulated, deducted before, deducted now and left for the future, in that order.
const TFisCampos<TRegistroF205>& CamposF205()
{
    using R = TRegistroF205;
    static const TFisCampos<R> campos = {
        CampoMoeda("VL_CUS_INC_ACUM_ANT", &R::FVL_CUS_INC_ACUM_ANT),
        CampoMoeda("VL_CUS_INC_PER_ESC", &R::FVL_CUS_INC_PER_ESC),
        CampoMoeda("VL_CUS_INC_ACUM", &R::FVL_CUS_INC_ACUM),
        CampoMoeda("VL_EXC_BC_CUS_INC_ACUM", &R::FVL_EXC_BC_CUS_INC_ACUM),
        CampoMoeda("VL_BC_CUS_INC", &R::FVL_BC_CUS_INC),
        CampoCodigo("CST_PIS", &R::FCST_PIS),
        CampoDFill("ALIQ_PIS", &R::FALIQ_PIS, 4),
        CampoMoeda("VL_CRED_PIS_ACUM", &R::FVL_CRED_PIS_ACUM),
        CampoMoeda("VL_CRED_PIS_DESC_ANT", &R::FVL_CRED_PIS_DESC_ANT),
        CampoMoeda("VL_CRED_PIS_DESC", &R::FVL_CRED_PIS_DESC),
        CampoMoeda("VL_CRED_PIS_DESC_FUT", &R::FVL_CRED_PIS_DESC_FUT),
        CampoCodigo("CST_COFINS", &R::FCST_COFINS),
        CampoDFill("ALIQ_COFINS", &R::FALIQ_COFINS, 4),
        CampoMoeda("VL_CRED_COFINS_ACUM", &R::FVL_CRED_COFINS_ACUM),
        CampoMoeda("VL_CRED_COFINS_DESC_ANT", &R::FVL_CRED_COFINS_DESC_ANT),
        CampoMoeda("VL_CRED_COFINS_DESC", &R::FVL_CRED_COFINS_DESC),
        CampoMoeda("VL_CRED_COFINS_DESC_FUT", &R::FVL_CRED_COFINS_DESC_FUT),
    };
    return campos;
}

// As in F205, one base serves both taxes, here VL_BC_CRED, and the columns before it lead from the
// budgeted cost through the exclusion to the adjusted cost. The values are written as the caller
// filled them; nothing is computed from one column to the next.
const TFisCampos<TRegistroF210>& CamposF210()
{
    using R = TRegistroF210;
    static const TFisCampos<R> campos = {
        CampoMoeda("VL_CUS_ORC", &R::FVL_CUS_ORC),
        CampoMoeda("VL_EXC", &R::FVL_EXC),
        CampoMoeda("VL_CUS_ORC_AJU", &R::FVL_CUS_ORC_AJU),
        CampoMoeda("VL_BC_CRED", &R::FVL_BC_CRED),
        CampoCodigo("CST_PIS", &R::FCST_PIS),
        CampoDFill("ALIQ_PIS", &R::FALIQ_PIS, 4),
        CampoMoeda("VL_CRED_PIS_UTIL", &R::FVL_CRED_PIS_UTIL),
        CampoCodigo("CST_COFINS", &R::FCST_COFINS),
        CampoDFill("ALIQ_COFINS", &R::FALIQ_COFINS, 4),
        CampoMoeda("VL_CRED_COFINS_UTIL", &R::FVL_CRED_COFINS_UTIL),
    };
    return campos;
}

// F500 and F550, whose first field is the cash (VL_REC_CAIXA) or the
// competence (VL_REC_COMP) revenue: a CFOP of 0 is written empty.
template <typename R>
TFisCampos<R> CamposReceitaPorAliquota(const QString& nomeReceita, Currency R::*receita)
{
    // R is deduced from the revenue pointer, and the remaining members are looked up by name in
    // it. Both record types must keep these names, or the template stops compiling. The table is
    // returned by value and kept by the static of the calling function.
    return {
        CampoMoeda(nomeReceita, receita),
        CampoCodigo("CST_PIS", &R::FCST_PIS),
        CampoMoeda("VL_DESC_PIS", &R::FVL_DESC_PIS),
        CampoDFill("VL_BC_PIS", &R::FVL_BC_PIS, 2),
        CampoDFill("ALIQ_PIS", &R::FALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::FVL_PIS),
        CampoCodigo("CST_COFINS", &R::FCST_COFINS),
        CampoMoeda("VL_DESC_COFINS", &R::FVL_DESC_COFINS),
        CampoDFill("VL_BC_COFINS", &R::FVL_BC_COFINS, 2),
        CampoDFill("ALIQ_COFINS", &R::FALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::FVL_COFINS),
        CampoTexto("COD_MOD", &R::FCOD_MOD),
        CampoInteiro("CFOP", &R::FCFOP, 4, true),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
        CampoTexto("INFO_COMPL", &R::FINFO_COMPL),
    };
}

// F510 and F560, the same by quantity; F510 writes a CFOP of 0 as "0000",
// F560 empty.
template <typename R>
TFisCampos<R> CamposReceitaPorQuantidade(const QString& nomeReceita, Currency R::*receita, bool cfopVazioSeZero)
{
    // Quantities take three decimals and rates four, against two for the bases in the percentage
    // table. For the CFOP, 0 gives "0000" when cfopVazioSeZero is false and an empty column when
    // it is true, while 5102 reads "5102" either way.
    return {
        CampoMoeda(nomeReceita, receita),
        CampoCodigo("CST_PIS", &R::FCST_PIS),
        CampoMoeda("VL_DESC_PIS", &R::FVL_DESC_PIS),
        CampoDFill("QUANT_BC_PIS", &R::FQUANT_BC_PIS, 3),
        CampoDFill("ALIQ_PIS_QUANT", &R::FALIQ_PIS_QUANT, 4),
        CampoMoeda("VL_PIS", &R::FVL_PIS),
        CampoCodigo("CST_COFINS", &R::FCST_COFINS),
        CampoMoeda("VL_DESC_COFINS", &R::FVL_DESC_COFINS),
        CampoDFill("QUANT_BC_COFINS", &R::FQUANT_BC_COFINS, 3),
        CampoDFill("ALIQ_COFINS_QUANT", &R::FALIQ_COFINS_QUANT, 4),
        CampoMoeda("VL_COFINS", &R::FVL_COFINS),
        CampoTexto("COD_MOD", &R::FCOD_MOD),
        CampoInteiro("CFOP", &R::FCFOP, 4, cfopVazioSeZero),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
        CampoTexto("INFO_COMPL", &R::FINFO_COMPL),
    };
}

const TFisCampos<TRegistroF500>& CamposF500()
{
    // The string and the member pointer must name the same revenue, since the compiler checks the
    // pointer but not the text of the column name.
    static const TFisCampos<TRegistroF500> campos =
        CamposReceitaPorAliquota("VL_REC_CAIXA", &TRegistroF500::FVL_REC_CAIXA);
    return campos;
}

const TFisCampos<TRegistroF550>& CamposF550()
{
    static const TFisCampos<TRegistroF550> campos =
        CamposReceitaPorAliquota("VL_REC_COMP", &TRegistroF550::FVL_REC_COMP);
    return campos;
}

const TFisCampos<TRegistroF510>& CamposF510()
{
    // The false keeps a CFOP of 0 visible as "0000"; F560 passes true.
    static const TFisCampos<TRegistroF510> campos =
        CamposReceitaPorQuantidade("VL_REC_CAIXA", &TRegistroF510::FVL_REC_CAIXA, false);
    return campos;
}

const TFisCampos<TRegistroF560>& CamposF560()
{
    static const TFisCampos<TRegistroF560> campos =
        CamposReceitaPorQuantidade("VL_REC_COMP", &TRegistroF560::FVL_REC_COMP, true);
    return campos;
}

// Carries the CST of both taxes but no base, rate or tax value, so those amounts have to come from
// other records of the establishment.
const TFisCampos<TRegistroF525>& CamposF525()
{
    using R = TRegistroF525;
    static const TFisCampos<R> campos = {
        CampoMoeda("VL_REC", &R::FVL_REC),
        CampoCodigo("IND_REC", &R::FIND_REC),
        CampoTexto("CNPJ_CPF", &R::FCNPJ_CPF),
        CampoTexto("NUM_DOC", &R::FNUM_DOC),
        CampoTexto("COD_ITEM", &R::FCOD_ITEM),
        CampoMoeda("VL_REC_DET", &R::FVL_REC_DET),
        CampoCodigo("CST_PIS", &R::FCST_PIS),
        CampoCodigo("CST_COFINS", &R::FCST_COFINS),
        CampoTexto("INFO_COMPL", &R::FINFO_COMPL),
        CampoTexto("COD_CTA", &R::FCOD_CTA),
    };
    return campos;
}

// The base of the withholding goes through CampoDFill with four decimals, while the amounts
// withheld use CampoMoeda. IND_NAT_REC needs its own builder so that a nature outside the two
// known ones is left blank.
const TFisCampos<TRegistroF600>& CamposF600()
{
    using R = TRegistroF600;
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_NAT_RET", &R::FIND_NAT_RET),
        CampoData("DT_RET", &R::FDT_RET),
        CampoDFill("VL_BC_RET", &R::FVL_BC_RET, 4),
        CampoMoeda("VL_RET", &R::FVL_RET),
        CampoTexto("COD_REC", &R::FCOD_REC),
        CampoNaturezaReceita("IND_NAT_REC", &R::FIND_NAT_REC),
        CampoTexto("CNPJ", &R::FCNPJ),
        CampoMoeda("VL_RET_PIS", &R::FVL_RET_PIS),
        CampoMoeda("VL_RET_COFINS", &R::FVL_RET_COFINS),
        CampoTexto("IND_DEC", &R::FIND_DEC),
    };
    return campos;
}

// Origin and nature of the deduction are enumerations written as codes; the CNPJ is plain text
// without the size of 14 that F010 gives its own.
const TFisCampos<TRegistroF700>& CamposF700()
{
    using R = TRegistroF700;
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_ORI_DED", &R::FIND_ORI_DED),
        CampoCodigo("IND_NAT_DED", &R::FIND_NAT_DED),
        CampoMoeda("VL_DED_PIS", &R::FVL_DED_PIS),
        CampoMoeda("VL_DED_COFINS", &R::FVL_DED_COFINS),
        CampoMoeda("VL_BC_OPER", &R::FVL_BC_OPER),
        CampoTexto("CNPJ", &R::FCNPJ),
        CampoTexto("INF_COMP", &R::FINF_COMP),
    };
    return campos;
}

// PA_CONT_CRED is passed as text, not as a date, so its format is the caller's business, unlike
// DT_EVEN, which CampoData formats.
const TFisCampos<TRegistroF800>& CamposF800()
{
    using R = TRegistroF800;
    static const TFisCampos<R> campos = {
        CampoTexto("IND_NAT_EVEN", &R::FIND_NAT_EVEN),
        CampoData("DT_EVEN", &R::FDT_EVEN),
        CampoTexto("CNPJ_SUCED", &R::FCNPJ_SUCED),
        CampoTexto("PA_CONT_CRED", &R::FPA_CONT_CRED),
        CampoCodigo("COD_CRED", &R::FCOD_CRED),
        CampoMoeda("VL_CRED_PIS", &R::FVL_CRED_PIS),
        CampoMoeda("VL_CRED_COFINS", &R::FVL_CRED_COFINS),
        CampoMoeda("PER_CRED_CIS", &R::FPER_CRED_CIS),
    };
    return campos;
}

// The consolidated revenues of the cash regime and of the competence
// regime by rate in percent were filed from 2012 on.
const QDate kInicioDasReceitasConsolidadas(2012, 1, 1);

}  // namespace

// The codes that the methods below pass to WriteLista and WriteUnico all appear in this list, so a
// new record needs an entry here as well as its call. F509, F519 and F569 are listed although
// their lines are not written.
TBloco_F::TBloco_F()
    : TFisBlocoEPC(QStringLiteral("F"),
                   {"F010", "F100", "F111", "F120", "F129", "F130", "F139", "F150", "F200", "F205", "F210", "F211",
                    "F500", "F509", "F510", "F519", "F525", "F550", "F559", "F560", "F569", "F600", "F700", "F800"})
{
}

// Only codEscrOpIncCumulativo gives true. Any other value of FCOD_INC_TRIB, a mixed regime
// included, counts as not cumulative, and WriteRegistroF200 then lets F205 through.
bool TBloco_F::RegimeCumulativo() const
{
    // Without this test an unlinked block would be dereferenced on the next line. The exception
    // stops the writing instead of guessing a regime.
    if (!Bloco_0()) throw EFisEPCErro(QStringLiteral("O bloco F não está ligado ao bloco 0."));
    return Bloco_0()->Registro0001().FRegistro0110.FCOD_INC_TRIB == codEscrOpIncCumulativo;
}

void TBloco_F::WriteRegistrosDoBloco()
{
    // The first lambda writes what hangs under an establishment, and the second checks its CNPJ.
    // Both receive the record itself, so the nested lists are reached by reference and not copied.
    WriteLista(
        &RegistroX001().FRegistroF010, "F010", CamposF010(), [this](TRegistroF010& r) { WriteRegistroF010(r); },
        [this](TRegistroF010& r) {
            Check(funChecaCNPJ(r.fCNPJ), "(F-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", r.fCNPJ);
        });
}

// The calls follow the ascending order of the record codes, which is the order the lines take
// within the establishment. A new record belongs at its place in that sequence, not at the end.
void TBloco_F::WriteRegistroF010(TRegistroF010& r)
{
    // The process children F111, F129, F139 and F211 share TRegistroProcessoF and the common table
    // of FisCamposProcesso. F559 has a table of its own because its origin is formatted
    // differently.
    WriteLista(&r.FRegistroF100, "F100", CamposF100(),
               [this](TRegistroF100& d) { WriteLista(&d.FRegistroF111, "F111", FisCamposProcesso<TRegistroProcessoF>()); });
    WriteLista(&r.FRegistroF120, "F120", CamposF120(),
               [this](TRegistroF120& d) { WriteLista(&d.FRegistroF129, "F129", FisCamposProcesso<TRegistroProcessoF>()); });
    WriteLista(&r.FRegistroF130, "F130", CamposF130(),
               [this](TRegistroF130& d) { WriteLista(&d.FRegistroF139, "F139", FisCamposProcesso<TRegistroProcessoF>()); });
    WriteLista(&r.FRegistroF150, "F150", CamposF150());
    WriteRegistroF200(r);
    // F509, F519 and F569 are held under their revenues but not filed.
    if (DT_INI() >= kInicioDasReceitasConsolidadas) {
        // The comparison includes the first day: a period starting on 1 January 2012 files these
        // records, and one starting on 1 December 2011 skips them even when their lists are
        // filled.
        WriteLista(&r.FRegistroF500, "F500", CamposF500());
        WriteLista(&r.FRegistroF510, "F510", CamposF510());
        WriteLista(&r.FRegistroF525, "F525", CamposF525());
        // The one revenue record whose processes are written: it passes a lambda for its children,
        // while F500, F510 and F560 pass none.
        WriteLista(&r.FRegistroF550, "F550", CamposF550(),
                   [this](TRegistroF550& d) { WriteLista(&d.FRegistroF559, "F559", CamposF559()); });
    }
    // Stands outside the date test, so revenue by quantity under the competence regime is written
    // for periods before 2012 too.
    WriteLista(&r.FRegistroF560, "F560", CamposF560());
    WriteLista(&r.FRegistroF600, "F600", CamposF600());
    WriteLista(&r.FRegistroF700, "F700", CamposF700());
    WriteLista(&r.FRegistroF800, "F800", CamposF800());
}

void TBloco_F::WriteRegistroF200(TRegistroF010& r)
{
    // Leaving here before the regime is asked for matters: RegimeCumulativo throws when block 0 is
    // not linked, and an establishment without F200 has no need of it.
    if (r.FRegistroF200.IsEmpty()) return;
    // The incurred cost is not filed under the cumulative regime; the
    // budgeted cost and the processes are.
    const bool comCustoIncorrido = !RegimeCumulativo();
    // The regime is read once and captured by value, so the F200 records of this establishment
    // follow the same decision.
    WriteLista(&r.FRegistroF200, "F200", CamposF200(), [this, comCustoIncorrido](TRegistroF200& d) {
        // F205 is a single record under its F200, not a list, hence WriteUnico. Under the
        // cumulative regime RegimeCumulativo gives true, comCustoIncorrido is false and the record
        // is held back, while the two calls below take no such flag.
        WriteUnico(&d.FRegistroF205, "F205", CamposF205(), comCustoIncorrido);
        WriteLista(&d.FRegistroF210, "F210", CamposF210());
        WriteLista(&d.FRegistroF211, "F211", FisCamposProcesso<TRegistroProcessoF>());
    });
}

}  // namespace fiscal::sped
