/*
 * Writes block C by walking the register tree: each C010 establishment, then its groups in a fixed
 * order, each register followed by its children. WriteRegistrosDoBloco starts the walk and
 * WriteGruposDoC010 calls one method per group, which pairs each list with a table of fields. The
 * tables are static, built at first use and shared, so what varies (the period, a document's
 * situation, the layout version, a handler's flags) is settled by picking a table or by a
 * condition kept in a field. The bills of C500 also need the link to block 0.
 */
#include "fis_epc_bloco_c.h"

#include "fis_epc_bloco_0.h"
#include "fis_epc_campos.h"
#include "fis_txt_utils.h"

#include <array>

namespace fiscal::sped {

namespace {

// The no-payment indicator changed from "9" to "2" for the periods from
// July 2012 on; SAT equipment is filed for the periods from May 2015 on.
const QDate kNovoSemPagamento(2012, 7, 1);
// Compared with DT_INI() by >=, so a period that begins on 30 April 2015 has no C860 group and one
// that begins on 1 May has it.
const QDate kInicioC860(2015, 5, 1);

const TFisCampos<TRegistroC010>& CamposC010()
{
    using R = TRegistroC010;
    static const TFisCampos<R> campos = {CampoTexto("CNPJ", &R::fCNPJ, 14), CampoCodigo("IND_ESCRI", &R::fIND_ESCRI)};
    return campos;
}

// A document cancelled, denied or whose number was voided is filed without
// values, dates, participant, payment or freight.
bool DocumentoSemValores(const TRegistroC100& r)
{
    // This one test serves both the choice of the C100 table and LimpaDocumentoSemValores, so that
    // a document whose values are cleared is also written with the empty-on-zero table. A
    // situation added here changes both.
    return r.fCOD_SIT == sdfCancelado || r.fCOD_SIT == sdfExtCancelado || r.fCOD_SIT == sdfDenegado ||
           r.fCOD_SIT == sdfInutilizado;
}

// No payment is "2" from July 2012 on, "9" before; the other codes are the
// enumeration's.
TFisCampo<TRegistroC100> CampoIndPgto(bool SemPagamentoNovo)
{
    using R = TRegistroC100;
    TFisCampo<R> campo = CampoCodigo("IND_PGTO", &R::fIND_PGTO);
    // The flag is captured by value because the field ends up in a static table that outlives this
    // call. The no-payment branch ignores the field's size and Nulo; the other codes, tpNenhum
    // included, still follow them.
    campo.Escreve = [SemPagamentoNovo](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
        if (r.fIND_PGTO == tpSemPagamento) return w.LFill(SemPagamentoNovo ? "2" : "9");
        return w.LFill(FisCodigoToStr(r.fIND_PGTO), c.Tamanho, c.Nulo);
    };
    return campo;
}

// Returns a new table on each call, so that CamposC100 can derive the empty-on-zero form from one
// copy and keep the plain form in another.
TFisCampos<TRegistroC100> MontaCamposC100(bool SemPagamentoNovo)
{
    using R = TRegistroC100;
    return {
        CampoCodigo("IND_OPER", &R::fIND_OPER),
        CampoCodigo("IND_EMIT", &R::fIND_EMIT),
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoCodigo("COD_SIT", &R::fCOD_SIT),
        CampoTexto("SER", &R::fSER),
        CampoTexto("NUM_DOC", &R::fNUM_DOC),
        CampoTexto("CHV_NFE", &R::fCHV_NFE),
        CampoData("DT_DOC", &R::fDT_DOC),
        CampoData("DT_E_S", &R::fDT_E_S),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoIndPgto(SemPagamentoNovo),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoMoeda("VL_ABAT_NT", &R::fVL_ABAT_NT),
        CampoMoeda("VL_MERC", &R::fVL_MERC),
        CampoCodigo("IND_FRT", &R::fIND_FRT),
        CampoMoeda("VL_FRT", &R::fVL_FRT),
        CampoMoeda("VL_SEG", &R::fVL_SEG),
        CampoMoeda("VL_OUT_DA", &R::fVL_OUT_DA),
        CampoMoeda("VL_BC_ICMS", &R::fVL_BC_ICMS),
        CampoMoeda("VL_ICMS", &R::fVL_ICMS),
        CampoMoeda("VL_BC_ICMS_ST", &R::fVL_BC_ICMS_ST),
        CampoMoeda("VL_ICMS_ST", &R::fVL_ICMS_ST),
        CampoMoeda("VL_IPI", &R::fVL_IPI),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoMoeda("VL_PIS_ST", &R::fVL_PIS_ST),
        CampoMoeda("VL_COFINS_ST", &R::fVL_COFINS_ST),
    };
}

const TFisCampos<TRegistroC100>& CamposC100(bool SemValores, bool SemPagamentoNovo)
{
    // The order has to match the index below: plain and then empty-on-zero for the "9" code,
    // followed by the same pair for the "2" code.
    static const std::array<TFisCampos<TRegistroC100>, 4> tabelas = {
        MontaCamposC100(false), FisValoresVaziosSeZero(MontaCamposC100(false)), MontaCamposC100(true),
        FisValoresVaziosSeZero(MontaCamposC100(true))};
    // Two for the newer code plus one for no values: a cancelled document of January 2013 gives 2
    // + 1 = 3, a regular one of March 2012 gives 0.
    return tabelas[(SemPagamentoNovo ? 2 : 0) + (SemValores ? 1 : 0)];
}

// The register itself keeps what was filed.
void LimpaDocumentoSemValores(TRegistroC100& d)
{
    if (!DocumentoSemValores(d)) return;
    d.fDT_DOC = QDate();
    d.fDT_E_S = QDate();
    d.fIND_FRT = tfNenhum;
    d.fIND_PGTO = tpNenhum;
    d.fCOD_PART.clear();
    // The sixteen amounts of the C100 table are listed by address and reset, which leaves the
    // empty-on-zero table nothing to print for them. An amount added to MontaCamposC100 has to be
    // added here too, or a cancelled document would still file it.
    for (Currency* v : {&d.fVL_DOC, &d.fVL_DESC, &d.fVL_ABAT_NT, &d.fVL_MERC, &d.fVL_FRT, &d.fVL_SEG, &d.fVL_OUT_DA,
                        &d.fVL_BC_ICMS, &d.fVL_ICMS, &d.fVL_BC_ICMS_ST, &d.fVL_ICMS_ST, &d.fVL_IPI, &d.fVL_PIS,
                        &d.fVL_COFINS, &d.fVL_PIS_ST, &d.fVL_COFINS_ST})
        *v = Currency();
    // A cancelled or denied document keeps its key; it is removed for a voided number alone.
    if (d.fCOD_SIT == sdfInutilizado) d.fCHV_NFE.clear();
}

const TFisCampos<TRegistroC120>& CamposC120()
{
    using R = TRegistroC120;
    static const TFisCampos<R> campos = {
        CampoCodigo("COD_DOC_IMP", &R::fCOD_DOC_IMP),
        CampoTexto("NUM_DOC_IMP", &R::fNUM_DOC__IMP),
        CampoMoeda("PIS_IMP", &R::fPIS_IMP),
        CampoMoeda("COFINS_IMP", &R::fCOFINS_IMP),
        CampoTexto("NUM_ACDRAW", &R::fNUM_ACDRAW, 20),
    };
    return campos;
}

const TFisCampos<TRegistroC170>& CamposC170()
{
    using R = TRegistroC170;
    // The names on the left are the layout's and do not always match the members: ALIQ_PIS takes
    // fALIQ_PIS_PERC and ALIQ_PIS_QUANT takes fALIQ_PIS_R, and COFINS does likewise. Bases,
    // quantities and both kinds of rate go through CampoVDFill, which leaves a field empty when it
    // has no value, so an item taxed by percentage can leave its quantity fields unset and have
    // them filed blank.
    static const TFisCampos<R> campos = {
        CampoTexto("NUM_ITEM", &R::fNUM_ITEM),
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoTexto("DESCR_COMPL", &R::fDESCR_COMPL),
        CampoVDFill("QTD", &R::fQTD, 5),
        CampoTexto("UNID", &R::fUNID),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoCodigo("IND_MOV", &R::fIND_MOV),
        CampoCodigo("CST_ICMS", &R::fCST_ICMS),
        CampoTexto("CFOP", &R::fCFOP, 4),
        CampoTexto("COD_NAT", &R::fCOD_NAT),
        CampoMoeda("VL_BC_ICMS", &R::fVL_BC_ICMS),
        CampoMoeda("ALIQ_ICMS", &R::fALIQ_ICMS),
        CampoMoeda("VL_ICMS", &R::fVL_ICMS),
        CampoMoeda("VL_BC_ICMS_ST", &R::fVL_BC_ICMS_ST),
        CampoMoeda("ALIQ_ST", &R::fALIQ_ST),
        CampoMoeda("VL_ICMS_ST", &R::fVL_ICMS_ST),
        CampoCodigo("IND_APUR", &R::fIND_APUR),
        CampoCodigo("CST_IPI", &R::fCST_IPI),
        CampoTexto("COD_ENQ", &R::fCOD_ENQ),
        // An item without IPI leaves its IPI fields empty.
        CampoMoeda("VL_BC_IPI", &R::fVL_BC_IPI, 2, true),
        CampoMoeda("ALIQ_IPI", &R::fALIQ_IPI, 2, true),
        CampoMoeda("VL_IPI", &R::fVL_IPI, 2, true),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoVDFill("VL_BC_PIS", &R::fVL_BC_PIS, 2),
        CampoVDFill("ALIQ_PIS", &R::fALIQ_PIS_PERC, 4),
        CampoVDFill("QUANT_BC_PIS", &R::fQUANT_BC_PIS, 3),
        CampoVDFill("ALIQ_PIS_QUANT", &R::fALIQ_PIS_R, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoVDFill("VL_BC_COFINS", &R::fVL_BC_COFINS, 2),
        CampoVDFill("ALIQ_COFINS", &R::fALIQ_COFINS_PERC, 4),
        CampoVDFill("QUANT_BC_COFINS", &R::fQUANT_BC_COFINS, 3),
        CampoVDFill("ALIQ_COFINS_QUANT", &R::fALIQ_COFINS_R, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

const TFisCampos<TRegistroC175>& CamposC175()
{
    using R = TRegistroC175;
    static const TFisCampos<R> campos = {
        CampoTexto("CFOP", &R::fCFOP, 4),
        CampoVLFill("VL_OPR", &R::fVL_OPR),
        CampoVLFill("VL_DESC", &R::fVL_DESC),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoVLFill("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoVLFill("ALIQ_PIS", &R::fALIQ_PIS, 4, 8),
        CampoVLFill("QUANT_BC_PIS", &R::fQUANT_BC_PIS, 3),
        CampoVLFill("ALIQ_PIS_QUANT", &R::fALIQ_PIS_QUANT, 4),
        CampoVLFill("VL_PIS", &R::fVL_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoVLFill("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoVLFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4, 8),
        CampoVLFill("QUANT_BC_COFINS", &R::fQUANT_BC_COFINS, 3),
        CampoVLFill("ALIQ_COFINS_QUANT", &R::fALIQ_COFINS_QUANT, 4),
        CampoVLFill("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("INFO_COMPL", &R::fINFO_COMPL),
    };
    return campos;
}

// C180 and C190 share their layout but for the names of the period's dates.
template <typename R>
TFisCampos<R> CamposConsolidacao(QDate R::*Inicio, QDate R::*Fim, const char* NomeInicio, const char* NomeFim)
{
    // The dates come in as member pointers because their names differ; the other members must
    // exist under the same names in both registers, or the template does not compile.
    return {
        CampoTexto("COD_MOD", &R::fCOD_MOD, 2),
        CampoData(NomeInicio, Inicio),
        CampoData(NomeFim, Fim),
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoTexto("COD_NCM", &R::fCOD_NCM),
        CampoTexto("EX_IPI", &R::fEX_IPI),
        CampoMoeda("VL_TOT_ITEM", &R::fVL_TOT_ITEM),
    };
}

const TFisCampos<TRegistroC180>& CamposC180()
{
    using R = TRegistroC180;
    // R is deduced from the member pointers. Both dates have the same type, so swapping them would
    // compile and file the period reversed.
    static const TFisCampos<R> campos =
        CamposConsolidacao(&R::fDT_DOC_INI, &R::fDT_DOC_FIN, "DT_DOC_INI", "DT_DOC_FIN");
    return campos;
}

const TFisCampos<TRegistroC190>& CamposC190()
{
    using R = TRegistroC190;
    static const TFisCampos<R> campos =
        CamposConsolidacao(&R::fDT_REF_INI, &R::fDT_REF_FIN, "DT_REF_INI", "DT_REF_FIN");
    return campos;
}

// C181 and C185: the same fields for PIS and for COFINS.
template <typename R, typename E>
TFisCampos<R> CamposConsolidacaoVendas(const char* Cst, E R::*MembroCst, const char* Base, TFisVariant R::*VlBc,
                                       const char* Aliq, TFisVariant R::*Aliquota, const char* Quant,
                                       TFisVariant R::*QuantBc, const char* AliqQuant, TFisVariant R::*AliquotaQuant,
                                       const char* Valor, TFisVariant R::*Vl)
{
    // E is deduced from the CST member, so each register can have its own enumeration. The two
    // rates use CampoVDFill with four decimals, while the discount, bases and value use
    // CampoVLFill; a change of writer made here reaches both registers at once.
    return {
        CampoCodigo(Cst, MembroCst),
        CampoTexto("CFOP", &R::fCFOP, 4),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoVLFill("VL_DESC", &R::fVL_DESC),
        CampoVLFill(Base, VlBc),
        CampoVDFill(Aliq, Aliquota, 4),
        CampoVLFill(Quant, QuantBc, 3),
        CampoVDFill(AliqQuant, AliquotaQuant, 4),
        CampoVLFill(Valor, Vl),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
}

const TFisCampos<TRegistroC181>& CamposC181()
{
    using R = TRegistroC181;
    // Each name is followed by its member. The five value members share one type, so a name paired
    // with the wrong member still compiles; check the pairs by eye.
    static const TFisCampos<R> campos = CamposConsolidacaoVendas(
        "CST_PIS", &R::fCST_PIS, "VL_BC_PIS", &R::fVL_BC_PIS, "ALIQ_PIS", &R::fALIQ_PIS, "QUANT_BC_PIS",
        &R::fQUANT_BC_PIS, "ALIQ_PIS_QUANT", &R::fALIQ_PIS_QUANT, "VL_PIS", &R::fVL_PIS);
    return campos;
}

const TFisCampos<TRegistroC185>& CamposC185()
{
    using R = TRegistroC185;
    // The arguments keep the order of the C181 call: CST, base, rate, quantity, rate per unit,
    // value.
    static const TFisCampos<R> campos = CamposConsolidacaoVendas(
        "CST_COFINS", &R::fCST_COFINS, "VL_BC_COFINS", &R::fVL_BC_COFINS, "ALIQ_COFINS", &R::fALIQ_COFINS,
        "QUANT_BC_COFINS", &R::fQUANT_BC_COFINS, "ALIQ_COFINS_QUANT", &R::fALIQ_COFINS_QUANT, "VL_COFINS",
        &R::fVL_COFINS);
    return campos;
}

// C191 and C195: the same fields for PIS and for COFINS, but for the
// value, a variant in C191 and a currency in C195.
template <typename R, typename E>
TFisCampos<R> CamposConsolidacaoCompras(const char* Cst, E R::*MembroCst, const char* Base, TFisVariant R::*VlBc,
                                        const char* Aliq, TFisVariant R::*Aliquota, const char* Quant,
                                        TFisVariant R::*QuantBc, const char* AliqQuant, TFisVariant R::*AliquotaQuant,
                                        TFisCampo<R> Valor)
{
    // CFOP is written as an integer of size 4 here, while C181 and C185 write theirs as text.
    // Valor arrives as a finished field, so that each caller picks the writer its member's type
    // needs; its place is fixed between the rate per unit and the account.
    return {
        CampoTexto("CNPJ_CPF_PART", &R::fCNPJ_CPF_PART),
        CampoCodigo(Cst, MembroCst),
        CampoInteiro("CFOP", &R::fCFOP, 4),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoVLFill("VL_DESC", &R::fVL_DESC),
        CampoVLFill(Base, VlBc, 2, 2),
        CampoVDFill(Aliq, Aliquota, 4),
        CampoVLFill(Quant, QuantBc, 2, 3),
        CampoVDFill(AliqQuant, AliquotaQuant, 4),
        std::move(Valor),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
}

const TFisCampos<TRegistroC191>& CamposC191()
{
    using R = TRegistroC191;
    static const TFisCampos<R> campos = CamposConsolidacaoCompras(
        "CST_PIS", &R::fCST_PIS, "VL_BC_PIS", &R::fVL_BC_PIS, "ALIQ_PIS", &R::fALIQ_PIS, "QUANT_BC_PIS",
        &R::fQUANT_BC_PIS, "ALIQ_PIS_QUANT", &R::fALIQ_PIS_QUANT, CampoVLFill("VL_PIS", &R::fVL_PIS));
    return campos;
}

const TFisCampos<TRegistroC195>& CamposC195()
{
    using R = TRegistroC195;
    // CampoMoeda is called without its empty-on-zero flag, so a VL_COFINS of zero is still written
    // out.
    static const TFisCampos<R> campos = CamposConsolidacaoCompras(
        "CST_COFINS", &R::fCST_COFINS, "VL_BC_COFINS", &R::fVL_BC_COFINS, "ALIQ_COFINS", &R::fALIQ_COFINS,
        "QUANT_BC_COFINS", &R::fQUANT_BC_COFINS, "ALIQ_COFINS_QUANT", &R::fALIQ_COFINS_QUANT,
        CampoMoeda("VL_COFINS", &R::fVL_COFINS));
    return campos;
}

const TFisCampos<TRegistroC199>& CamposC199()
{
    using R = TRegistroC199;
    // The member behind NUM_DOC_IMP has two underscores before IMP, as in C120.
    static const TFisCampos<R> campos = {
        CampoCodigo("COD_DOC_IMP", &R::fCOD_DOC_IMP),
        CampoTexto("NUM_DOC_IMP", &R::fNUM_DOC__IMP),
        CampoMoeda("VL_PIS_IMP", &R::fVL_PIS_IMP),
        CampoMoeda("VL_COFINS_IMP", &R::fVL_COFINS_IMP),
        CampoTexto("NUM_ACDRAW", &R::fNUM_ACDRAW),
    };
    return campos;
}


const TFisCampos<TRegistroC380>& CamposC380()
{
    using R = TRegistroC380;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD, 2),
        CampoData("DT_DOC_INI", &R::fDT_DOC_INI),
        CampoData("DT_DOC_FIN", &R::fDT_DOC_FIN),
        CampoInteiro("NUM_DOC_INI", &R::fNUM_DOC_INI, 6, true),
        CampoInteiro("NUM_DOC_FIN", &R::fNUM_DOC_FIN, 6, true),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_DOC_CANC", &R::fVL_DOC_CANC),
    };
    return campos;
}

// C381 and C385: the same fields for PIS and for COFINS.
template <typename R, typename E>
TFisCampos<R> CamposConsumidor(const char* Cst, E R::*MembroCst, const char* Base, TFisVariant R::*VlBc,
                               const char* Aliq, TFisVariant R::*Aliquota, const char* Quant, TFisVariant R::*QuantBc,
                               const char* AliqQuant, TFisVariant R::*AliquotaQuant, const char* Valor,
                               TFisVariant R::*Vl)
{
    // The layout is close to that of C181 and C185 but not the same: the item stands where they
    // have the CFOP, and there is no discount. A change made in their template does not reach this
    // one.
    return {
        CampoCodigo(Cst, MembroCst),
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoVLFill(Base, VlBc),
        CampoVDFill(Aliq, Aliquota, 4),
        CampoVLFill(Quant, QuantBc, 2, 3),
        CampoVDFill(AliqQuant, AliquotaQuant, 4),
        CampoVLFill(Valor, Vl),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
}

const TFisCampos<TRegistroC381>& CamposC381()
{
    using R = TRegistroC381;
    static const TFisCampos<R> campos =
        CamposConsumidor("CST_PIS", &R::fCST_PIS, "VL_BC_PIS", &R::fVL_BC_PIS, "ALIQ_PIS", &R::fALIQ_PIS,
                         "QUANT_BC_PIS", &R::fQUANT_BC_PIS, "ALIQ_PIS_QUANT", &R::fALIQ_PIS_QUANT, "VL_PIS",
                         &R::fVL_PIS);
    return campos;
}

const TFisCampos<TRegistroC385>& CamposC385()
{
    using R = TRegistroC385;
    static const TFisCampos<R> campos = CamposConsumidor(
        "CST_COFINS", &R::fCST_COFINS, "VL_BC_COFINS", &R::fVL_BC_COFINS, "ALIQ_COFINS", &R::fALIQ_COFINS,
        "QUANT_BC_COFINS", &R::fQUANT_BC_COFINS, "ALIQ_COFINS_QUANT", &R::fALIQ_COFINS_QUANT, "VL_COFINS",
        &R::fVL_COFINS);
    return campos;
}

const TFisCampos<TRegistroC395>& CamposC395()
{
    using R = TRegistroC395;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD),   CampoTexto("COD_PART", &R::fCOD_PART),
        CampoTexto("SER", &R::fSER),           CampoTexto("SUB_SER", &R::fSUB_SER),
        CampoTexto("NUM_DOC", &R::fNUM_DOC),   CampoData("DT_DOC", &R::fDT_DOC),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
    };
    return campos;
}

const TFisCampos<TRegistroC396>& CamposC396()
{
    using R = TRegistroC396;
    // The rates go through CampoDFill, so a rate of zero comes out as a number with four decimals;
    // the CampoVDFill of C170 is for values that may be missing.
    static const TFisCampos<R> campos = {
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

const TFisCampos<TRegistroC400>& CamposC400()
{
    using R = TRegistroC400;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoTexto("ECF_MOD", &R::fECF_MOD),
        CampoTexto("ECF_FAB", &R::fECF_FAB),
        CampoInteiro("ECF_CX", &R::fECF_CX, 3),
    };
    return campos;
}

const TFisCampos<TRegistroC405>& CamposC405()
{
    using R = TRegistroC405;
    static const TFisCampos<R> campos = {
        CampoData("DT_DOC", &R::fDT_DOC),
        CampoInteiro("CRO", &R::fCRO, 3),
        CampoInteiro("CRZ", &R::fCRZ, 6),
        CampoInteiro("NUM_COO_FIN", &R::fNUM_COO_FIN, 6),
        CampoMoeda("GT_FIN", &R::fGT_FIN),
        CampoMoeda("VL_BRT", &R::fVL_BRT),
    };
    return campos;
}

// The flags of a fiscal-printer record's handler, one per optional value
// (base, rate, quantity base, rate per unit, value): set, the value is
// written empty when it is zero.
using TNulosECF = std::array<bool, 5>;

// The optional values of a fiscal-printer record, in written order.
template <typename R>
struct TOpcionaisECF {
    // Position i is the same value in both arrays, and CamposOpcionais also uses it to find the
    // decimals and the handler's flag: 0 is the base, 1 the rate, 2 the quantity, 3 the rate per
    // unit and 4 the value.
    std::array<const char*, 5> Nome;
    std::array<TFisVariant R::*, 5> Membro;
};

// Without a handler each value is empty when it has none. With one each is
// read as a number (no value counts as 0) and written with its decimals,
// empty only when it is zero and its flag is set.
template <typename R>
void CamposOpcionais(TFisCampos<R>& campos, const TOpcionaisECF<R>& o, const TNulosECF* nulos)
{
    // Only the first four are here; the value, at index 4, is added after the loop because with a
    // handler it goes through CampoMoeda and not CampoDFill.
    static constexpr std::array<int, 4> decimais = {2, 4, 3, 4};
    // Each flag is read now and stored in its field, so the table keeps no pointer to nulos. With
    // the rate's flag set, a rate of 0 is written empty; with it unset, the same 0 appears with
    // its four decimals.
    for (std::size_t i = 0; i < decimais.size(); ++i)
        campos.push_back(nulos ? CampoDFill(o.Nome[i], o.Membro[i], decimais[i], (*nulos)[i])
                               : CampoVDFill(o.Nome[i], o.Membro[i], decimais[i]));
    campos.push_back(nulos ? CampoMoeda(o.Nome[4], o.Membro[4], 2, (*nulos)[4])
                           : CampoVDFill(o.Nome[4], o.Membro[4], 2));
}

// The table of a fiscal-printer record, without a handler (nulos null) or
// for its handler's flags.
template <typename R>
TFisCampos<R> MontaCamposECF(const TNulosECF* nulos);

// Each register has its own specialisation, since the fields around the five values differ, and it
// must be declared before CamposECF is first used for that type. In C481 and C485 the item comes
// after the values and there is no CFOP.
template <>
TFisCampos<TRegistroC481> MontaCamposECF(const TNulosECF* nulos)
{
    using R = TRegistroC481;
    TFisCampos<R> c = {CampoCodigo("CST_PIS", &R::fCST_PIS), CampoMoeda("VL_ITEM", &R::fVL_ITEM)};
    // Appends the five values to c, so the call has to stay between the CST and amount above and
    // the item and account below.
    CamposOpcionais(c,
                    {{"VL_BC_PIS", "ALIQ_PIS", "QUANT_BC_PIS", "ALIQ_PIS_QUANT", "VL_PIS"},
                     {&R::fVL_BC_PIS, &R::fALIQ_PIS, &R::fQUANT_BC_PIS, &R::fALIQ_PIS_QUANT, &R::fVL_PIS}},
                    nulos);
    c.push_back(CampoTexto("COD_ITEM", &R::fCOD_ITEM));
    c.push_back(CampoTexto("COD_CTA", &R::fCOD_CTA));
    return c;
}

template <>
TFisCampos<TRegistroC485> MontaCamposECF(const TNulosECF* nulos)
{
    using R = TRegistroC485;
    TFisCampos<R> c = {CampoCodigo("CST_COFINS", &R::fCST_COFINS), CampoMoeda("VL_ITEM", &R::fVL_ITEM)};
    CamposOpcionais(c,
                    {{"VL_BC_COFINS", "ALIQ_COFINS", "QUANT_BC_COFINS", "ALIQ_COFINS_QUANT", "VL_COFINS"},
                     {&R::fVL_BC_COFINS, &R::fALIQ_COFINS, &R::fQUANT_BC_COFINS, &R::fALIQ_COFINS_QUANT,
                      &R::fVL_COFINS}},
                    nulos);
    c.push_back(CampoTexto("COD_ITEM", &R::fCOD_ITEM));
    c.push_back(CampoTexto("COD_CTA", &R::fCOD_CTA));
    return c;
}

// C491 and C495 begin with the item and have a CFOP between the CST and the amount; after the
// values only the account follows.
template <>
TFisCampos<TRegistroC491> MontaCamposECF(const TNulosECF* nulos)
{
    using R = TRegistroC491;
    TFisCampos<R> c = {CampoTexto("COD_ITEM", &R::fCOD_ITEM), CampoCodigo("CST_PIS", &R::fCST_PIS),
                       CampoInteiro("CFOP", &R::fCFOP, 4), CampoMoeda("VL_ITEM", &R::fVL_ITEM)};
    CamposOpcionais(c,
                    {{"VL_BC_PIS", "ALIQ_PIS", "QUANT_BC_PIS", "ALIQ_PIS_QUANT", "VL_PIS"},
                     {&R::fVL_BC_PIS, &R::fALIQ_PIS, &R::fQUANT_BC_PIS, &R::fALIQ_PIS_QUANT, &R::fVL_PIS}},
                    nulos);
    c.push_back(CampoTexto("COD_CTA", &R::fCOD_CTA));
    return c;
}

template <>
TFisCampos<TRegistroC495> MontaCamposECF(const TNulosECF* nulos)
{
    using R = TRegistroC495;
    TFisCampos<R> c = {CampoTexto("COD_ITEM", &R::fCOD_ITEM), CampoCodigo("CST_COFINS", &R::fCST_COFINS),
                       CampoInteiro("CFOP", &R::fCFOP, 4), CampoMoeda("VL_ITEM", &R::fVL_ITEM)};
    CamposOpcionais(c,
                    {{"VL_BC_COFINS", "ALIQ_COFINS", "QUANT_BC_COFINS", "ALIQ_COFINS_QUANT", "VL_COFINS"},
                     {&R::fVL_BC_COFINS, &R::fALIQ_COFINS, &R::fQUANT_BC_COFINS, &R::fALIQ_COFINS_QUANT,
                      &R::fVL_COFINS}},
                    nulos);
    c.push_back(CampoTexto("COD_CTA", &R::fCOD_CTA));
    return c;
}

// Each table is built once: the one without a handler and one for each of
// the 32 combinations of flags.
template <typename R>
const TFisCampos<R>& CamposECF(const TNulosECF* nulos)
{
    // These statics exist once for each register type, so each of the four registers has its own
    // 33 tables, all of them built at the first call for that type.
    static const TFisCampos<R> semEvento = MontaCamposECF<R>(nullptr);
    static const std::array<TFisCampos<R>, 32> comEvento = [] {
        std::array<TFisCampos<R>, 32> tabelas;
        for (std::size_t bits = 0; bits < tabelas.size(); ++bits) {
            TNulosECF n{};
            // Bit i of the index is flag i, the reverse of the loop further down: index 5 is
            // binary 00101 and sets the flags of the base and of the quantity.
            for (std::size_t i = 0; i < n.size(); ++i) n[i] = (bits >> i) & 1u;
            tabelas[bits] = MontaCamposECF<R>(&n);
        }
        return tabelas;
    }();
    if (!nulos) return semEvento;
    // Packs the flags back into an index: with the base and the rate per unit set and the others
    // not, it is 1 + 8 = 9.
    std::size_t bits = 0;
    for (std::size_t i = 0; i < nulos->size(); ++i)
        if ((*nulos)[i]) bits |= std::size_t{1} << i;
    return comEvento[bits];
}

const TFisCampos<TRegistroC490>& CamposC490()
{
    using R = TRegistroC490;
    static const TFisCampos<R> campos = {
        CampoData("DT_DOC_INI", &R::fDT_DOC_INI),
        CampoData("DT_DOC_FIN", &R::fDT_DOC_FIN),
        CampoTexto("COD_MOD", &R::fCOD_MOD),
    };
    return campos;
}

// The bill's key is filed from layout 3.2 on, as its last field.
const TFisCampos<TRegistroC500>& CamposC500(bool ComChave)
{
    using R = TRegistroC500;
    // Declared first because com starts as a copy of it; a field added to this list is then in
    // both versions, ahead of the key.
    static const TFisCampos<R> sem = {
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoTexto("COD_MOD", &R::fCOD_MOD, 2),
        CampoCodigo("COD_SIT", &R::fCOD_SIT),
        CampoTexto("SER", &R::fSER),
        CampoInteiro("SUB", &R::fSUB, 3),
        CampoInteiro("NUM_DOC", &R::fNUM_DOC, 9),
        CampoData("DT_DOC", &R::fDT_DOC),
        CampoData("DT_ENT", &R::fDT_ENT),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_ICMS", &R::fVL_ICMS),
        CampoTexto("COD_INF", &R::fCOD_INF),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
    };
    static const TFisCampos<R> com = [] {
        TFisCampos<R> c = sem;
        c.push_back(CampoTexto("CHV_DOCe", &R::FCHV_DOCe));
        return c;
    }();
    return ComChave ? com : sem;
}

// C501 and C505.
template <typename R, typename E>
TFisCampos<R> CamposContaRecebida(const char* Cst, E R::*MembroCst, const char* Base, Currency R::*VlBc,
                                  const char* Aliq, Currency R::*Aliquota, const char* Valor, Currency R::*Vl)
{
    // Base, rate and value are currencies here, not variants, and the rate goes through CampoDFill
    // without a flag, so a zero rate is written with its four decimals.
    return {
        CampoCodigo(Cst, MembroCst),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoMoeda(Base, VlBc),
        CampoDFill(Aliq, Aliquota, 4),
        CampoMoeda(Valor, Vl),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
}

const TFisCampos<TRegistroC501>& CamposC501()
{
    using R = TRegistroC501;
    static const TFisCampos<R> campos = CamposContaRecebida("CST_PIS", &R::fCST_PIS, "VL_BC_PIS", &R::fVL_BC_PIS,
                                                            "ALIQ_PIS", &R::fALIQ_PIS, "VL_PIS", &R::fVL_PIS);
    return campos;
}

const TFisCampos<TRegistroC505>& CamposC505()
{
    using R = TRegistroC505;
    static const TFisCampos<R> campos = CamposContaRecebida(
        "CST_COFINS", &R::fCST_COFINS, "VL_BC_COFINS", &R::fVL_BC_COFINS, "ALIQ_COFINS", &R::fALIQ_COFINS,
        "VL_COFINS", &R::fVL_COFINS);
    return campos;
}

const TFisCampos<TRegistroC600>& CamposC600()
{
    using R = TRegistroC600;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD, 2),
        CampoInteiro("COD_MUN", &R::fCOD_MUN, 7),
        CampoTexto("SER", &R::fSER, 4),
        CampoInteiro("SUB", &R::fSUB, 3),
        CampoInteiro("COD_CONS", &R::fCOD_CONS, 2),
        CampoInteiro("QTD_CONS", &R::fQTD_CONS),
        CampoInteiro("QTD_CANC", &R::fQTD_CANC),
        CampoData("DT_DOC", &R::fDT_DOC),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoInteiro("CONS", &R::fCONS),
        CampoMoeda("VL_FORN", &R::fVL_FORN),
        CampoMoeda("VL_SERV_NT", &R::fVL_SERV_NT),
        CampoMoeda("VL_TERC", &R::fVL_TERC),
        CampoMoeda("VL_DA", &R::fVL_DA),
        CampoMoeda("VL_BC_ICMS", &R::fVL_BC_ICMS),
        CampoMoeda("VL_ICMS", &R::fVL_ICMS),
        CampoMoeda("VL_BC_ICMS_ST", &R::fVL_BC_ICMS_ST),
        CampoMoeda("VL_ICMS_ST", &R::fVL_ICMS_ST),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
    };
    return campos;
}

// C601 and C605.
template <typename R, typename E>
TFisCampos<R> CamposContaEmitida(const char* Cst, E R::*MembroCst, const char* Base, Currency R::*VlBc,
                                 const char* Aliq, Currency R::*Aliquota, const char* Valor, Currency R::*Vl)
{
    // The same order as CamposContaRecebida but without NAT_BC_CRED; a change to the fields they
    // have in common has to be made in both.
    return {
        CampoCodigo(Cst, MembroCst), CampoMoeda("VL_ITEM", &R::fVL_ITEM), CampoMoeda(Base, VlBc),
        CampoDFill(Aliq, Aliquota, 4), CampoMoeda(Valor, Vl),           CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
}

const TFisCampos<TRegistroC601>& CamposC601()
{
    using R = TRegistroC601;
    static const TFisCampos<R> campos = CamposContaEmitida("CST_PIS", &R::fCST_PIS, "VL_BC_PIS", &R::fVL_BC_PIS,
                                                           "ALIQ_PIS", &R::fALIQ_PIS, "VL_PIS", &R::fVL_PIS);
    return campos;
}

const TFisCampos<TRegistroC605>& CamposC605()
{
    using R = TRegistroC605;
    static const TFisCampos<R> campos = CamposContaEmitida(
        "CST_COFINS", &R::fCST_COFINS, "VL_BC_COFINS", &R::fVL_BC_COFINS, "ALIQ_COFINS", &R::fALIQ_COFINS,
        "VL_COFINS", &R::fVL_COFINS);
    return campos;
}

const TFisCampos<TRegistroC860>& CamposC860()
{
    using R = TRegistroC860;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD, 2),  CampoInteiro("NR_SAT", &R::fNR_SAT, 9),
        CampoData("DT_DOC", &R::fDT_DOC),        CampoInteiro("DOC_INI", &R::fDOC_INI, 6),
        CampoInteiro("DOC_FIM", &R::fDOC_FIM, 6),
    };
    return campos;
}

// The field in the empty-on-zero form for the registers where the
// condition holds, and as it is for the others.
template <typename R>
TFisCampo<R> CampoVazioSeZeroQuando(TFisCampo<R> campo, std::type_identity_t<std::function<bool(const R&)>> condicao)
{
    // The copies are taken while campo still has its original writer, and they differ in Nulo
    // alone.
    TFisCampo<R> vazio = campo;
    vazio.Nulo = true;
    const TFisCampo<R> normal = campo;
    // The field passed in is ignored and each copy is given itself, as a writer can read Nulo from
    // that argument. A later change to the wrapper's own Nulo or size therefore has no effect. The
    // condition is tested for each register as it is written, since the table is static and serves
    // them all.
    campo.Escreve = [normal, vazio, condicao = std::move(condicao)](TFisTXTClass& w, const R& r, const TFisCampo<R>&) {
        return condicao(r) ? vazio.Escreve(w, r, vazio) : normal.Escreve(w, r, normal);
    };
    return campo;
}

// A zero rate has two results: empty when that tax's CST is the one for substitution, a number
// with four decimals otherwise. PIS and COFINS are judged apart, so one line can show both.
const TFisCampos<TRegistroC870>& CamposC870()
{
    using R = TRegistroC870;
    // A rate of an item taxed by substitution is left empty when it is 0.
    static const TFisCampos<R> campos = {
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoTexto("CFOP", &R::fCFOP, 4),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoVazioSeZeroQuando(CampoDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
                               [](const R& r) { return r.fCST_PIS == stpisValorAliquotaPorST; }),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoVazioSeZeroQuando(CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
                               [](const R& r) { return r.fCST_COFINS == stcofinsValorAliquotaPorST; }),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

const TFisCampos<TRegistroC880>& CamposC880()
{
    using R = TRegistroC880;
    // CampoMoeda also writes the quantities and the rates per unit here, with the decimals given:
    // three for a quantity, four for a rate. Its empty-on-zero flag is not set, so zeros are
    // written.
    static const TFisCampos<R> campos = {
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoTexto("CFOP", &R::fCFOP, 4),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoMoeda("QUANT_BC_PIS", &R::fQUANT_BC_PIS, 3),
        CampoMoeda("ALIQ_PIS_QUANT", &R::fALIQ_PIS_QUANT, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoMoeda("QUANT_BC_COFINS", &R::fQUANT_BC_COFINS, 3),
        CampoMoeda("ALIQ_COFINS_QUANT", &R::fALIQ_COFINS_QUANT, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

}  // namespace

// The list has every code that the methods below write. It also holds C800 to C830, which
// WriteGruposDoC010 does not reach, and the codes of the C860 group whatever the period.
TBloco_C::TBloco_C()
    : TFisBlocoEPC(QStringLiteral("C"),
                   {"C010", "C100", "C110", "C111", "C120", "C170", "C175", "C180", "C181", "C185", "C188", "C190",
                    "C191", "C195", "C198", "C199", "C380", "C381", "C385", "C395", "C396", "C400", "C405", "C481",
                    "C485", "C489", "C490", "C491", "C495", "C499", "C500", "C501", "C505", "C509", "C600", "C601",
                    "C605", "C609", "C800", "C810", "C820", "C830", "C860", "C870", "C880", "C890"},
                   true)
{
}

TRegistroC010& TBloco_C::UltimoC010(const char* Registro) const
{
    // Registro is the code of the register that needs the parent, not of the one looked up;
    // FisUltimoPai is given both codes.
    return FisUltimoPai(RegistroX001().FRegistroC010, QString::fromLatin1(Registro), QStringLiteral("C010"));
}

TRegistroC405& TBloco_C::UltimoC405(const char* Registro) const
{
    // Two lookups in turn: UltimoC400 is asked in the name of C405, the register that hangs from
    // C400, and then the last C405 is taken in the name of Registro.
    return FisUltimoPai(UltimoC400("C405").FRegistroC405,
                        QString::fromLatin1(Registro), QStringLiteral("C405"));
}

void TBloco_C::WriteRegistrosDoBloco()
{
    // A block with data needs an establishment to write its documents under.
    if (RegistroX001().FRegistroC010.IsEmpty()) FisSemRegistroPai(QStringLiteral("C100"), QStringLiteral("C010"));
    // The table and the CNPJ check are for the C010 itself; what hangs under it is written by the
    // first callback.
    WriteListaIncremental(
        RegistroX001().FRegistroC010, "C010", CamposC010(), [this](TRegistroC010& r) { WriteGruposDoC010(r); },
        [this](TRegistroC010& r) {
            Check(funChecaCNPJ(r.fCNPJ), "(C-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", r.fCNPJ);
        });
}

// The groups of one establishment; the SAT coupons (C800) are held but not
// filed.
void TBloco_C::WriteGruposDoC010(TRegistroC010& r)
{
    // The groups go out in ascending order of their codes, which is where a new group has to find
    // its place.
    WriteRegistroC100(r);
    WriteRegistroC180(r);
    WriteRegistroC190(r);
    WriteRegistroC380(r);
    WriteRegistroC395(r);
    WriteRegistroC400(r);
    WriteRegistroC490(r);
    WriteRegistroC500(r);
    WriteRegistroC600(r);
    // The first day of the period decides for the whole group: coupons held for an earlier period
    // are not written.
    if (DT_INI() >= kInicioC860) WriteRegistroC860(r);
}

void TBloco_C::WriteRegistroC100(TRegistroC010& r)
{
    // Worked out once for the establishment and copied into the callback below, as the period does
    // not change from one document to the next.
    const bool semPagamentoNovo = DT_INI() >= kNovoSemPagamento;
    // One list can mix documents with and without values, so the table is picked for each.
    // LimpaDocumentoSemValores, passed last, does not touch fCOD_SIT, so clearing a document
    // cannot change which table it gets.
    WriteListaPorItem(
        &r.FRegistroC100, "C100",
        [semPagamentoNovo](const TRegistroC100& d) -> const TFisCampos<TRegistroC100>& {
            return CamposC100(DocumentoSemValores(d), semPagamentoNovo);
        },
        [this](TRegistroC100& d) {
            // Documents without values have their children written too; nothing here tests the
            // situation.
            WriteLista(&d.FRegistroC110, "C110", FisCamposInformacao<TRegistroC110>());
            WriteLista(&d.FRegistroC111, "C111", FisCamposProcesso<TRegistroC111>());
            WriteLista(&d.FRegistroC120, "C120", CamposC120());
            WriteLista(&d.FRegistroC170, "C170", CamposC170());
            WriteLista(&d.FRegistroC175, "C175", CamposC175());
        },
        LimpaDocumentoSemValores, true);
}

void TBloco_C::WriteRegistroC180(TRegistroC010& r)
{
    // The callback is given one C180 at a time, so its children stay with their own parent. The
    // empty braces stand where C100 passes its clearing function: these registers are filed as
    // they were filled. The final true is given for the lists directly under C010 and not for
    // their children.
    WriteLista(
        &r.FRegistroC180, "C180", CamposC180(),
        [this](TRegistroC180& c) {
            WriteLista(&c.FRegistroC181, "C181", CamposC181());
            WriteLista(&c.FRegistroC185, "C185", CamposC185());
            WriteLista(&c.FRegistroC188, "C188", FisCamposProcesso<TRegistroC188>());
        },
        {}, true);
}

void TBloco_C::WriteRegistroC190(TRegistroC010& r)
{
    // C190 has one list more than C180, the import data of C199, written after the processes of
    // C198.
    WriteLista(
        &r.FRegistroC190, "C190", CamposC190(),
        [this](TRegistroC190& c) {
            WriteLista(&c.FRegistroC191, "C191", CamposC191());
            WriteLista(&c.FRegistroC195, "C195", CamposC195());
            WriteLista(&c.FRegistroC198, "C198", FisCamposProcesso<TRegistroC198>());
            WriteLista(&c.FRegistroC199, "C199", CamposC199());
        },
        {}, true);
}

void TBloco_C::WriteRegistroC380(TRegistroC010& r)
{
    // All the C381 of a C380 are written before its first C385, so the taxes are grouped and not
    // interleaved by item.
    WriteLista(
        &r.FRegistroC380, "C380", CamposC380(),
        [this](TRegistroC380& c) {
            WriteLista(&c.FRegistroC381, "C381", CamposC381());
            WriteLista(&c.FRegistroC385, "C385", CamposC385());
        },
        {}, true);
}

void TBloco_C::WriteRegistroC395(TRegistroC010& r)
{
    WriteLista(
        &r.FRegistroC395, "C395", CamposC395(),
        [this](TRegistroC395& c) { WriteLista(&c.FRegistroC396, "C396", CamposC396()); }, {}, true);
}

// The flags start false for each parent (a C405 or a C490); what the
// handler leaves in them carries over to the parent's next entry. The
// handler is called just before its entry's line is built.
template <typename R, typename Evento>
void TBloco_C::WriteRegistroECF(TFisRegistroList<R>* Lista, const char* Registro, const Evento& Handler)
{
    // With no handler the table is the same for every entry. The choice shows in the file: here a
    // missing value is written empty, while with a handler it counts as 0, so even a handler that
    // changes no flag can change the lines.
    if (!Handler) {
        WriteLista(Lista, Registro, CamposECF<R>(nullptr));
        return;
    }
    // Kept outside the callback, which is what lets a flag last from one entry to the next: if the
    // handler sets the base's flag on the first C481 and leaves it alone on the second, a zero
    // base is empty in both.
    TNulosECF nulos{};
    WriteListaPorItem(Lista, Registro, [&Handler, &nulos](const R& r) -> const TFisCampos<R>& {
        Handler(r, nulos[0], nulos[1], nulos[2], nulos[3], nulos[4]);
        // The reference is to one of the static tables and not to anything inside nulos, so the
        // handler can change the flags for the next entry without altering a table already
        // returned.
        return CamposECF<R>(&nulos);
    });
}

void TBloco_C::WriteRegistroC400(TRegistroC010& r)
{
    // There are three levels here: C481 and C485 come under each C405, while the C489 list belongs
    // to the C400 and is written after all of its C405.
    WriteLista(
        &r.FRegistroC400, "C400", CamposC400(),
        [this](TRegistroC400& c) {
            WriteLista(&c.FRegistroC405, "C405", CamposC405(), [this](TRegistroC405& z) {
                // Each call starts its own flags, so what the C481 handler sets does not reach
                // C485.
                WriteRegistroECF(&z.FRegistroC481, "C481", FOnBeforeWriteRegistroC481);
                WriteRegistroECF(&z.FRegistroC485, "C485", FOnBeforeWriteRegistroC485);
            });
            WriteLista(&c.FRegistroC489, "C489", FisCamposProcesso<TRegistroC489>());
        },
        {}, true);
}

void TBloco_C::WriteRegistroC490(TRegistroC010& r)
{
    // C491 and C495 hang straight from the C490, with no level like C405 between them, and each
    // has its own handler and its own flags.
    WriteLista(
        &r.FRegistroC490, "C490", CamposC490(),
        [this](TRegistroC490& c) {
            WriteRegistroECF(&c.FRegistroC491, "C491", FOnBeforeWriteRegistroC491);
            WriteRegistroECF(&c.FRegistroC495, "C495", FOnBeforeWriteRegistroC495);
            WriteLista(&c.FRegistroC499, "C499", FisCamposProcesso<TRegistroC499>());
        },
        {}, true);
}

void TBloco_C::WriteRegistroC500(TRegistroC010& r)
{
    // Tested before the link to block 0, so that an establishment without bills does not fail when
    // the link is absent.
    if (r.FRegistroC500.IsEmpty()) return;
    // The bill's layout depends on the version that block 0 files.
    if (!FBloco_0)
        throw EFisEPCErro(QStringLiteral("O bloco C não está ligado ao bloco 0 para ler a versão do leiaute."));
    // The >= includes layout 3.2 itself. CodVer() is read at each call, so block 0 must have its
    // version set before block C is written.
    const bool comChave = FBloco_0->CodVer() >= vlVersao320;
    // One table serves the whole list, because the key depends on the version and not on the bill.
    // Unlike C100, a cancelled bill is not cleared: it files the values it holds.
    WriteLista(
        &r.FRegistroC500, "C500", CamposC500(comChave),
        [this](TRegistroC500& c) {
            WriteLista(&c.FRegistroC501, "C501", CamposC501());
            WriteLista(&c.FRegistroC505, "C505", CamposC505());
            WriteLista(&c.FRegistroC509, "C509", FisCamposProcesso<TRegistroC509>());
        },
        {}, true);
}

void TBloco_C::WriteRegistroC600(TRegistroC010& r)
{
    // The layout of C600 has no version or period condition, so this method does not need block 0
    // as C500 does.
    WriteLista(
        &r.FRegistroC600, "C600", CamposC600(),
        [this](TRegistroC600& c) {
            WriteLista(&c.FRegistroC601, "C601", CamposC601());
            WriteLista(&c.FRegistroC605, "C605", CamposC605());
            WriteLista(&c.FRegistroC609, "C609", FisCamposProcesso<TRegistroC609>());
        },
        {}, true);
}

void TBloco_C::WriteRegistroC860(TRegistroC010& r)
{
    // The period is tested by WriteGruposDoC010 and not here: called directly, this method would
    // write whatever the list holds.
    WriteLista(
        &r.FRegistroC860, "C860", CamposC860(),
        [this](TRegistroC860& c) {
            WriteLista(&c.FRegistroC870, "C870", CamposC870());
            WriteLista(&c.FRegistroC880, "C880", CamposC880());
            WriteLista(&c.FRegistroC890, "C890", FisCamposProcesso<TRegistroC890>());
        },
        {}, true);
}

}  // namespace fiscal::sped
