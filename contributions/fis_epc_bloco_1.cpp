/*
 * Writes the data records of Block 1 from the registers that callers have filled. Each record type
 * has a table that pairs a field name with the struct member it is read from and with its format,
 * and WriteRegistrosDoBloco walks the lists below 1001, giving each list its table and, where a
 * record has children, a callback for them. The tables are function-local statics, built on the
 * first call and then reused, so they hold member pointers and formats but no data of a filing.
 * Parents must be created before their children, because a child is attached to the last parent
 * present. The COFINS records 1500 to 1700 mirror the PIS records 1100 to 1300.
 */
#include "fis_epc_bloco_1.h"

#include "fis_epc_campos.h"

namespace fiscal::sped {

namespace {

// The table of a register whose fields are those of its base, shared by
// the PIS record and its COFINS twin.
template <typename D, typename B>
TFisCampos<D> CamposDaBase(const TFisCampos<B>& base)
{
    // A table for B cannot be used for D directly, although D derives from B, because the vector
    // and the writer signature of its entries are distinct types. The entries are therefore
    // rebuilt one by one, in the same order.
    TFisCampos<D> campos;
    // The name, type, filling, size, decimals and null rule are copied, and the writer is wrapped.
    // The wrapper captures c by value because the base table may be a temporary that is gone once
    // this function returns, while the result lives on in a static. It ignores the D field it is
    // handed and passes c instead, since the original writer expects a field of B; the record r
    // converts to its base by itself.
    for (const TFisCampo<B>& c : base)
        campos.push_back({c.Nome, c.Tipo, c.Preenchimento, c.Tamanho, c.Decimais, c.Nulo,
                          [c](TFisTXTClass& w, const D& r, const TFisCampo<D>&) { return c.Escreve(w, r, c); }});
    return campos;
}

// The credits shared between kinds of revenue, basic (53 to 56) and
// presumed (63 to 66), are split by 1102 and 1502.
bool CreditoRateado(std::int32_t cst)
{
    // Both ranges include their ends: 53, 56, 63 and 66 give true, while 50, 60 and 67 give false.
    // The default CST of 0 also gives false, so a document whose CST was not filled gets no split
    // record.
    return (cst >= 53 && cst <= 56) || (cst >= 63 && cst <= 66);
}

const TFisCampos<TRegistro1010>& Campos1010()
{
    using R = TRegistro1010;
    // The entries are pointers to members, so one table serves each process in the list; the
    // record itself is supplied only at writing time.
    static const TFisCampos<R> campos = {
        CampoTexto("NUM_PROC", &R::fNUM_PROC),
        CampoTexto("ID_SEC_JUD", &R::fID_SEC_JUD),
        CampoTexto("ID_VARA", &R::fID_VARA),
        CampoInteiro("IND_NAT_ACAO", &R::fIND_NAT_ACAO, 2),
        CampoTexto("DESC_DEC_JUD", &R::fDESC_DEC_JUD),
        CampoData("DT_SENT_JUD", &R::fDT_SENT_JUD),
    };
    return campos;
}

// The bases and rates with four decimals, the values with two; a value
// left unset is written empty.
const TFisCampos<TRegistro1011>& Campos1011()
{
    using R = TRegistro1011;
    // After the operation come four groups of CST, base, rate and value: PIS, COFINS, then the
    // same two with the suffix SUSP. The bases, rates and values are TFisVariant, which keeps an
    // unset value apart from a zero; VL_OPER is a Currency and goes through CampoMoeda.
    static const TFisCampos<R> campos = {
        CampoTexto("REG_REF", &R::fREG_REF),
        CampoTexto("CHAVE_DOC", &R::fCHAVE_DOC),
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoData("DT_OPER", &R::fDT_OPER),
        CampoMoeda("VL_OPER", &R::fVL_OPER),
        CampoInteiro("CST_PIS", &R::fCST_PIS, 2),
        CampoVDFill("VL_BC_PIS", &R::fVL_BC_PIS, 4),
        CampoVDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoVDFill("VL_PIS", &R::fVL_PIS, 2),
        CampoInteiro("CST_COFINS", &R::fCST_COFINS, 2),
        CampoVDFill("VL_BC_COFINS", &R::fVL_BC_COFINS, 4),
        CampoVDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoVDFill("VL_COFINS", &R::fVL_COFINS, 2),
        CampoInteiro("CST_PIS_SUSP", &R::fCST_PIS_SUSP, 2),
        CampoVDFill("VL_BC_PIS_SUSP", &R::fVL_BC_PIS_SUSP, 4),
        CampoVDFill("ALIQ_PIS_SUSP", &R::fALIQ_PIS_SUSP, 4),
        CampoVDFill("VL_PIS_SUSP", &R::fVL_PIS_SUSP, 2),
        CampoInteiro("CST_COFINS_SUSP", &R::fCST_COFINS_SUSP, 2),
        CampoVDFill("VL_BC_COFINS_SUSP", &R::fVL_BC_COFINS_SUSP, 4),
        CampoVDFill("ALIQ_COFINS_SUSP", &R::fALIQ_COFINS_SUSP, 4),
        CampoVDFill("VL_COFINS_SUSP", &R::fVL_COFINS_SUSP, 2),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("COD_CCUS", &R::fCOD_CCUS),
        CampoTexto("DESC_DOC_OPER", &R::fDESC_DOC_OPER),
    };
    return campos;
}

// The process number and the nature of the action are also in 1010, but the two structs are
// unrelated, so the member pointers of one table cannot serve the other.
const TFisCampos<TRegistro1020>& Campos1020()
{
    using R = TRegistro1020;
    static const TFisCampos<R> campos = {
        CampoTexto("NUM_PROC", &R::fNUM_PROC),
        CampoInteiro("IND_NAT_ACAO", &R::fIND_NAT_ACAO, 2),
        CampoData("DT_DEC_ADM", &R::fDT_DEC_ADM),
    };
    return campos;
}

// VL_AJ_TOT is read from its own member like the amounts per CST. Nothing here adds up the parts,
// so the caller must fill the total as well, for example 150 when CST01 holds 100 and CST02 holds
// 50.
const TFisCampos<TRegistro1050>& Campos1050()
{
    using R = TRegistro1050;
    static const TFisCampos<R> campos = {
        CampoData("DT_REF", &R::fDT_REF),
        CampoCodigo("IND_AJ_BC", &R::fIND_AJ_BC),
        CampoTexto("CNPJ", &R::fCNPJ, 14),
        CampoMoeda("VL_AJ_TOT", &R::fVL_AJ_TOT),
        CampoMoeda("VL_AJ_CST01", &R::fVL_AJ_CST01),
        CampoMoeda("VL_AJ_CST02", &R::fVL_AJ_CST02),
        CampoMoeda("VL_AJ_CST03", &R::fVL_AJ_CST03),
        CampoMoeda("VL_AJ_CST04", &R::fVL_AJ_CST04),
        CampoMoeda("VL_AJ_CST05", &R::fVL_AJ_CST05),
        CampoMoeda("VL_AJ_CST06", &R::fVL_AJ_CST06),
        CampoMoeda("VL_AJ_CST07", &R::fVL_AJ_CST07),
        CampoMoeda("VL_AJ_CST08", &R::fVL_AJ_CST08),
        CampoMoeda("VL_AJ_CST09", &R::fVL_AJ_CST09),
        CampoMoeda("VL_AJ_CST49", &R::fVL_AJ_CST49),
        CampoMoeda("VL_AJ_CST99", &R::fVL_AJ_CST99),
        CampoCodigo("IND_APROP", &R::fIND_APROP),
        CampoTexto("NUM_REC", &R::fNUM_REC),
        CampoTexto("INFO_COMPL", &R::fINFO_COMPL),
    };
    return campos;
}

// Instantiated for TRegistro1100 and TRegistro1500, which add only their list of documents to the
// common base. Each instantiation owns a separate static table, but both come from the one list
// below, so a change to a field reaches PIS and COFINS together.
template <typename D>
const TFisCampos<D>& CamposControleCredito()
{
    using R = TRegistroControleCredito;
    // Both template arguments are spelled out because B cannot be deduced from a braced list. The
    // list becomes a temporary base table that ends with this statement, which is why CamposDaBase
    // copies each entry into its wrapper.
    static const TFisCampos<D> campos = CamposDaBase<D, R>({
        CampoInteiro("PER_APU_CRED", &R::fPER_APU_CRED, 6),
        CampoInteiro("ORIG_CRED", &R::fORIG_CRED, 2),
        CampoTexto("CNPJ_SUC", &R::fCNPJ_SUC),
        CampoInteiro("COD_CRED", &R::fCOD_CRED, 3),
        CampoMoeda("VL_CRED_APU", &R::fVL_CRED_APU),
        CampoMoeda("VL_CRED_EXT_APU", &R::fVL_CRED_EXT_APU),
        CampoMoeda("VL_TOT_CRED_APU", &R::fVL_TOT_CRED_APU),
        CampoMoeda("VL_CRED_DESC_PA_ANT", &R::fVL_CRED_DESC_PA_ANT),
        CampoMoeda("VL_CRED_PER_PA_ANT", &R::fVL_CRED_PER_PA_ANT),
        CampoMoeda("VL_CRED_DCOMP_PA_ANT", &R::fVL_CRED_DCOMP_PA_ANT),
        CampoMoeda("SD_CRED_DISP_EFD", &R::fSD_CRED_DISP_EFD),
        CampoMoeda("VL_CRED_DESC_EFD", &R::fVL_CRED_DESC_EFD),
        CampoMoeda("VL_CRED_PER_EFD", &R::fVL_CRED_PER_EFD),
        CampoMoeda("VL_CRED_DCOMP_EFD", &R::fVL_CRED_DCOMP_EFD),
        CampoMoeda("VL_CRED_TRANS", &R::fVL_CRED_TRANS),
        CampoMoeda("VL_CRED_OUT", &R::fVL_CRED_OUT),
        CampoMoeda("SLD_CRED_FIM", &R::fSLD_CRED_FIM),
    });
    return campos;
}

// The base with three decimals and the rate with four.
const TFisCampos<TRegistro1101>& Campos1101()
{
    using R = TRegistro1101;
    // The CST is an integer here, not an enumeration, and the same member later decides in
    // WriteRegistrosDoBloco whether the 1102 of this document is written. The 1102 is a member of
    // the document but not a field of its line, so it has no entry in this table.
    static const TFisCampos<R> campos = {
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoTexto("SER", &R::fSER),
        CampoTexto("SUB_SER", &R::fSUB_SER),
        CampoInteiro("NUM_DOC", &R::fNUM_DOC),
        CampoData("DT_OPER", &R::fDT_OPER),
        CampoTexto("CHV_NFE", &R::fCHV_NFE),
        CampoMoeda("VL_OPER", &R::fVL_OPER),
        CampoInteiro("CFOP", &R::fCFOP, 4),
        CampoTexto("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoInteiro("IND_ORIG_CRED", &R::fIND_ORIG_CRED),
        CampoInteiro("CST_PIS", &R::fCST_PIS, 2),
        CampoDFill("VL_BC_PIS", &R::fVL_BC_PIS, 3),
        CampoDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("COD_CCUS", &R::fCOD_CCUS),
        CampoTexto("DESC_COMPL", &R::fDESC_COMPL),
        CampoInteiro("PER_ESCRIT", &R::fPER_ESCRIT, 6),
        CampoTexto("CNPJ", &R::fCNPJ),
    };
    return campos;
}

// The same sequence and formats as 1101, with the COFINS members in place of the PIS ones.
// TRegistro1501 has no common base with TRegistro1101, so a change to the shared fields has to be
// made in both tables.
const TFisCampos<TRegistro1501>& Campos1501()
{
    using R = TRegistro1501;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoTexto("SER", &R::fSER),
        CampoTexto("SUB_SER", &R::fSUB_SER),
        CampoInteiro("NUM_DOC", &R::fNUM_DOC),
        CampoData("DT_OPER", &R::fDT_OPER),
        CampoTexto("CHV_NFE", &R::fCHV_NFE),
        CampoMoeda("VL_OPER", &R::fVL_OPER),
        CampoInteiro("CFOP", &R::fCFOP, 4),
        CampoTexto("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoInteiro("IND_ORIG_CRED", &R::fIND_ORIG_CRED),
        CampoInteiro("CST_COFINS", &R::fCST_COFINS, 2),
        CampoDFill("VL_BC_COFINS", &R::fVL_BC_COFINS, 3),
        CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("COD_CCUS", &R::fCOD_CCUS),
        CampoTexto("DESC_COMPL", &R::fDESC_COMPL),
        CampoInteiro("PER_ESCRIT", &R::fPER_ESCRIT, 6),
        CampoTexto("CNPJ", &R::fCNPJ),
    };
    return campos;
}

// The three parts are written as the caller left them; they are neither computed from the credit
// of the 1101 nor compared with it.
const TFisCampos<TRegistro1102>& Campos1102()
{
    using R = TRegistro1102;
    static const TFisCampos<R> campos = {
        CampoVDFill("VL_CRED_PIS_TRIB_MI", &R::fVL_CRED_PIS_TRIB_MI),
        CampoVDFill("VL_CRED_PIS_NT_MI", &R::fVL_CRED_PIS_NT_MI),
        CampoVDFill("VL_CRED_PIS_EXP", &R::fVL_CRED_PIS_EXP),
    };
    return campos;
}

// The COFINS twin of the 1102 table, kept apart because the member names differ.
const TFisCampos<TRegistro1502>& Campos1502()
{
    using R = TRegistro1502;
    static const TFisCampos<R> campos = {
        CampoVDFill("VL_CRED_COFINS_TRIB_MI", &R::fVL_CRED_COFINS_TRIB_MI),
        CampoVDFill("VL_CRED_COFINS_NT_MI", &R::fVL_CRED_COFINS_NT_MI),
        CampoVDFill("VL_CRED_COFINS_EXP", &R::fVL_CRED_COFINS_EXP),
    };
    return campos;
}

// The lists of 1210 and 1220 are members of the record but not fields of its line; they are
// written by the callback in WriteRegistrosDoBloco.
const TFisCampos<TRegistro1200>& Campos1200()
{
    using R = TRegistro1200;
    static const TFisCampos<R> campos = {
        CampoInteiro("PER_APUR_ANT", &R::fPER_APUR_ANT, 6),
        CampoTexto("NAT_CONT_REC", &R::fNAT_CONT_REC),
        CampoMoeda("VL_CONT_APUR", &R::fVL_CONT_APUR),
        CampoMoeda("VL_CRED_PIS_DESC", &R::fVL_CRED_PIS_DESC),
        CampoMoeda("VL_CONT_DEV", &R::fVL_CONT_DEV),
        CampoMoeda("VL_OUT_DED", &R::fVL_OUT_DED),
        CampoMoeda("VL_CONT_EXT", &R::fVL_CONT_EXT),
        CampoMoeda("VL_MUL", &R::fVL_MUL),
        CampoMoeda("VL_JUR", &R::fVL_JUR),
        CampoData("DT_RECOL", &R::fDT_RECOL),
    };
    return campos;
}

// Differs from the 1200 table only in the discounted credit, VL_CRED_COFINS_DESC instead of
// VL_CRED_PIS_DESC. The structs are separate, so the other fields must be kept in step by hand.
const TFisCampos<TRegistro1600>& Campos1600()
{
    using R = TRegistro1600;
    static const TFisCampos<R> campos = {
        CampoInteiro("PER_APUR_ANT", &R::fPER_APUR_ANT, 6),
        CampoTexto("NAT_CONT_REC", &R::fNAT_CONT_REC),
        CampoMoeda("VL_CONT_APUR", &R::fVL_CONT_APUR),
        CampoMoeda("VL_CRED_COFINS_DESC", &R::fVL_CRED_COFINS_DESC),
        CampoMoeda("VL_CONT_DEV", &R::fVL_CONT_DEV),
        CampoMoeda("VL_OUT_DED", &R::fVL_OUT_DED),
        CampoMoeda("VL_CONT_EXT", &R::fVL_CONT_EXT),
        CampoMoeda("VL_MUL", &R::fVL_MUL),
        CampoMoeda("VL_JUR", &R::fVL_JUR),
        CampoData("DT_RECOL", &R::fDT_RECOL),
    };
    return campos;
}

// Every value of 1210 with two decimals, its rate too.
const TFisCampos<TRegistro1210>& Campos1210()
{
    using R = TRegistro1210;
    // The CST is an enumeration here, so it goes through CampoCodigo, unlike the integer CST of
    // 1101, which goes through CampoInteiro.
    static const TFisCampos<R> campos = {
        CampoTexto("CNPJ", &R::fCNPJ),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoData("DT_OPER", &R::fDT_OPER),
        CampoMoeda("VL_OPER", &R::fVL_OPER),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoMoeda("ALIQ_PIS", &R::fALIQ_PIS),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("DESC_COMPL", &R::fDESC_COMPL),
    };
    return campos;
}

// Unlike 1210, the base of 1610 has three decimals and its rate four.
const TFisCampos<TRegistro1610>& Campos1610()
{
    using R = TRegistro1610;
    static const TFisCampos<R> campos = {
        CampoTexto("CNPJ", &R::fCNPJ),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoData("DT_OPER", &R::fDT_OPER),
        CampoMoeda("VL_OPER", &R::fVL_OPER),
        CampoDFill("VL_BC_COFINS", &R::fVL_BC_COFINS, 3),
        CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("DESC_COMPL", &R::fDESC_COMPL),
    };
    return campos;
}

// TRegistro1220 and TRegistro1620 are aliases of this one struct, so a single table serves both
// without CamposDaBase. A field added here appears in both records.
const TFisCampos<TRegistroCreditoDescontado>& CamposCreditoDescontado()
{
    using R = TRegistroCreditoDescontado;
    static const TFisCampos<R> campos = {
        CampoInteiro("PER_APU_CRED", &R::fPER_APU_CRED, 6),
        CampoInteiro("ORIG_CRED", &R::fORIG_CRED, 2),
        CampoInteiro("COD_CRED", &R::fCOD_CRED, 3),
        CampoMoeda("VL_CRED", &R::fVL_CRED),
    };
    return campos;
}

// Serves 1300 and 1700, which are aliases of the same struct; only the record code given to
// WriteLista tells them apart.
const TFisCampos<TRegistroRetencaoFonte>& CamposRetencaoFonte()
{
    using R = TRegistroRetencaoFonte;
    static const TFisCampos<R> campos = {
        CampoInteiro("IND_NAT_RET", &R::fIND_NAT_RET, 2),
        CampoInteiro("PR_REC_RET", &R::fPR_REC_RET, 6),
        CampoMoeda("VL_RET_APU", &R::fVL_RET_APU),
        CampoMoeda("VL_RET_DED", &R::fVL_RET_DED),
        CampoMoeda("VL_RET_PER", &R::fVL_RET_PER),
        CampoMoeda("VL_RET_DCOMP", &R::fVL_RET_DCOMP),
        CampoMoeda("SLD_RET", &R::fSLD_RET),
    };
    return campos;
}

const TFisCampos<TRegistro1800>& Campos1800()
{
    using R = TRegistro1800;
    // The rate ALIQ_RET goes through CampoMoeda like the amounts, so it is written with the same
    // decimals as they are.
    static const TFisCampos<R> campos = {
        CampoTexto("INC_IMOB", &R::fINC_IMOB),
        CampoMoeda("REC_RECEB_RET", &R::fREC_RECEB_RET),
        CampoMoeda("REC_FIN_RET", &R::fREC_FIN_RET),
        CampoMoeda("BC_RET", &R::fBC_RET),
        CampoMoeda("ALIQ_RET", &R::fALIQ_RET),
        CampoMoeda("VL_REC_UNI", &R::fVL_REC_UNI),
        CampoData("DT_REC_UNI", &R::fDT_REC_UNI),
        CampoTexto("COD_REC", &R::fCOD_REC),
    };
    return campos;
}

const TFisCampos<TRegistro1809>& Campos1809()
{
    using R = TRegistro1809;
    static const TFisCampos<R> campos = {CampoTexto("NUM_PROC", &R::fNUM_PROC), CampoCodigo("IND_PROC", &R::fIND_PROC)};
    return campos;
}

// A CFOP of zero is no CFOP.
const TFisCampos<TRegistro1900>& Campos1900()
{
    using R = TRegistro1900;
    // The last argument of the CFOP entry turns on the rule for zero, which the other integers do
    // not ask for: a QUANT_DOC of 0 is not treated as missing by this table.
    static const TFisCampos<R> campos = {
        CampoTexto("CNPJ", &R::fCNPJ),
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoTexto("SER", &R::fSER),
        CampoTexto("SUB_SER", &R::fSUB_SER),
        CampoCodigo("COD_SIT", &R::fCOD_SIT),
        CampoMoeda("VL_TOT_REC", &R::fVL_TOT_REC),
        CampoInteiro("QUANT_DOC", &R::fQUANT_DOC),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoInteiro("CFOP", &R::fCFOP, 4, true),
        CampoTexto("INF_COMPL", &R::fINF_COMPL),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

}  // namespace

// The list names the records that WriteRegistrosDoBloco writes, children included, and has to be
// kept in step with it when a record is added. The opening 1001 and the closing 1990 are not in
// it, because the base class writes those through WriteRegistroX001 and WriteRegistroX990.
TBloco_1::TBloco_1()
    : TFisBlocoEPC(QStringLiteral("1"),
                   {"1010", "1011", "1020", "1050", "1100", "1101", "1102", "1200", "1210", "1220", "1300",
                    "1500", "1501", "1502", "1600", "1610", "1620", "1700", "1800", "1809", "1900"})
{
}

// Returns the 1102 that already exists inside the last document instead of adding one. Calling it
// twice without a new 1101 in between gives the same record, so the second filling overwrites the
// first.
TRegistro1102& TBloco_1::Registro1102New()
{
    // Only the last credit is considered: if it has no document yet, those of an earlier 1100 are
    // not used. Both steps name 1101 as the parent, so a missing 1100 is also reported as a
    // missing 1101, the direct parent of 1102.
    TRegistro1100& credito = Ultimo(RegistroX001().FRegistro1100, "1102", "1101");
    return Ultimo(credito.FRegistro1101, "1102", "1101").FRegistro1102;
}

// Follows the same path as Registro1102New through the COFINS lists, 1500 and then 1501, and
// likewise returns the existing child of the last document.
TRegistro1502& TBloco_1::Registro1502New()
{
    TRegistro1500& credito = Ultimo(RegistroX001().FRegistro1500, "1502", "1501");
    return Ultimo(credito.FRegistro1501, "1502", "1501").FRegistro1502;
}

// Goes through the lists in ascending order of record code, and each callback receives one parent,
// so children are written per parent and not gathered at the end. Changing the order of these
// calls changes the order of the records in the file.
void TBloco_1::WriteRegistrosDoBloco()
{
    TRegistro1001& r = RegistroX001();
    WriteLista(&r.FRegistro1010, "1010", Campos1010(),
               [this](TRegistro1010& p) { WriteLista(&p.FRegistro1011, "1011", Campos1011()); });
    WriteLista(&r.FRegistro1020, "1020", Campos1020());
    WriteLista(&r.FRegistro1050, "1050", Campos1050());
    // Three levels are nested here. For example, a credit with two documents, the first with CST
    // 50 and the second with CST 53, gives 1100, 1101, 1101, 1102.
    WriteLista(&r.FRegistro1100, "1100", CamposControleCredito<TRegistro1100>(), [this](TRegistro1100& c) {
        WriteLista(&c.FRegistro1101, "1101", Campos1101(), [this](TRegistro1101& d) {
            // The 1102 exists in each document, filled or not, so its presence cannot decide
            // anything; the CST does. Values put in a 1102 whose document has CST 50 are therefore
            // left out of the file.
            WriteUnico(&d.FRegistro1102, "1102", Campos1102(), CreditoRateado(d.fCST_PIS));
        });
    });
    // The two child lists are written one after the other for each 1200: first its 1210 records,
    // then its 1220 records.
    WriteLista(&r.FRegistro1200, "1200", Campos1200(), [this](TRegistro1200& c) {
        WriteLista(&c.FRegistro1210, "1210", Campos1210());
        WriteLista(&c.FRegistro1220, "1220", CamposCreditoDescontado());
    });
    WriteLista(&r.FRegistro1300, "1300", CamposRetencaoFonte());
    // The COFINS credits follow the whole PIS group, 1100 to 1300, so a PIS credit and its COFINS
    // counterpart are not adjacent in the file.
    WriteLista(&r.FRegistro1500, "1500", CamposControleCredito<TRegistro1500>(), [this](TRegistro1500& c) {
        WriteLista(&c.FRegistro1501, "1501", Campos1501(), [this](TRegistro1501& d) {
            // Tests the COFINS CST of this document, independently of any 1101: the split may be
            // written for one contribution and not for the other.
            WriteUnico(&d.FRegistro1502, "1502", Campos1502(), CreditoRateado(d.fCST_COFINS));
        });
    });
    // Same shape as 1200, and its 1620 children reuse the table of 1220.
    WriteLista(&r.FRegistro1600, "1600", Campos1600(), [this](TRegistro1600& c) {
        WriteLista(&c.FRegistro1610, "1610", Campos1610());
        WriteLista(&c.FRegistro1620, "1620", CamposCreditoDescontado());
    });
    WriteLista(&r.FRegistro1700, "1700", CamposRetencaoFonte());
    // The processes of 1809 belong to one development, so they are taken from the 1800 just handed
    // to the callback.
    WriteLista(&r.FRegistro1800, "1800", Campos1800(),
               [this](TRegistro1800& p) { WriteLista(&p.FRegistro1809, "1809", Campos1809()); });
    WriteLista(&r.FRegistro1900, "1900", Campos1900());
}

}  // namespace fiscal::sped
