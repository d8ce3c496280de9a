/*
 * Writes the service documents of block A by walking the register tree: each A010 establishment,
 * its A100 documents, and under each document its A110, A111, A120 and A170 lists.
 * WriteRegistrosDoBloco is the entry; its callback hands each establishment to WriteRegistroA100,
 * whose callbacks choose the table of fields, clear a cancelled document and write the children.
 * The tables are function-local statics, built at first use and shared by later writes, and the
 * order of their fields is the order in the line.
 */
#include "fis_epc_bloco_a.h"

#include "fis_epc_campos.h"
#include "fis_txt_utils.h"

namespace fiscal::sped {

namespace {

const TFisCampos<TRegistroA010>& CamposA010()
{
    static const TFisCampos<TRegistroA010> campos = {CampoTexto("CNPJ", &TRegistroA010::fCNPJ, 14)};
    return campos;
}

// The documents are filed as regular or cancelled; any other situation is
// written empty.
bool SituacaoDoBlocoA(const TRegistroA100& r)
{
    return r.fCOD_SIT == sdfRegular || r.fCOD_SIT == sdfCancelado;
}

// Both tables are built on the first call, whatever Cancelado is, and being static they outlive
// the reference that is returned.
const TFisCampos<TRegistroA100>& CamposA100(bool Cancelado)
{
    using R = TRegistroA100;
    // Has to be declared before cancelado, which is derived from it; a field added here therefore
    // reaches both forms.
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_OPER", &R::fIND_OPER),
        CampoCodigo("IND_EMIT", &R::fIND_EMIT),
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoSe(CampoCodigo("COD_SIT", &R::fCOD_SIT), SituacaoDoBlocoA),
        CampoTexto("SER", &R::fSER),
        CampoTexto("SUB", &R::fSUB),
        CampoTexto("NUM_DOC", &R::fNUM_DOC),
        CampoTexto("CHV_NFSE", &R::fCHV_NFSE),
        CampoData("DT_DOC", &R::fDT_DOC),
        CampoData("DT_EXE_SERV", &R::fDT_EXE_SERV),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoCodigo("IND_PGTO", &R::fIND_PGTO),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoMoeda("VL_PIS_RET", &R::fVL_PIS_RET),
        CampoMoeda("VL_COFINS_RET", &R::fVL_COFINS_RET),
        CampoMoeda("VL_ISS", &R::fVL_ISS),
    };
    // A cancelled document files only the values it still has.
    static const TFisCampos<R> cancelado = FisValoresVaziosSeZero(campos);
    return Cancelado ? cancelado : campos;
}

const TFisCampos<TRegistroA120>& CamposA120()
{
    using R = TRegistroA120;
    static const TFisCampos<R> campos = {
        CampoMoeda("VL_TOT_SERV", &R::fVL_TOT_SERV),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoMoeda("VL_PIS_IMP", &R::fVL_PIS_IMP),
        CampoData("DT_PAG_PIS", &R::fDT_PAG_PIS),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoMoeda("VL_COFINS_IMP", &R::fVL_COFINS_IMP),
        CampoData("DT_PAG_COFINS", &R::fDT_PAG_COFINS),
        CampoCodigo("LOC_EXE_SERV", &R::fLOC_EXE_SERV),
    };
    return campos;
}

const TFisCampos<TRegistroA170>& CamposA170()
{
    using R = TRegistroA170;
    static const TFisCampos<R> campos = {
        CampoInteiro("NUM_ITEM", &R::fNUM_ITEM),
        CampoTexto("COD_ITEM", &R::fCOD_ITEM),
        CampoTexto("DESCR_COMPL", &R::fDESCR_COMPL),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoCodigo("IND_ORIG_CRED", &R::fIND_ORIG_CRED),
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
    };
    return campos;
}

}  // namespace

// The list has the codes that the calls below write under; A001 and A990 are not among them.
TBloco_A::TBloco_A() : TFisBlocoEPC(QStringLiteral("A"), {"A010", "A100", "A110", "A111", "A120", "A170"}, true) {}

void TBloco_A::WriteRegistrosDoBloco()
{
    WriteListaIncremental(
        RegistroX001().FRegistroA010, "A010", CamposA010(), [this](TRegistroA010& r) { WriteRegistroA100(r); },
        [this](TRegistroA010& r) {
            Check(funChecaCNPJ(r.fCNPJ), "(A-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", r.fCNPJ);
        });
}

void TBloco_A::WriteRegistroA100(TRegistroA010& r)
{
    // The table is chosen for each document, as one list can mix regular and cancelled ones. The
    // choice depends on fCOD_SIT alone, which the clearing callback leaves as it is, so both agree
    // on which documents are cancelled.
    WriteListaPorItem(
        &r.FRegistroA100, "A100", [](const TRegistroA100& d) -> const TFisCampos<TRegistroA100>& {
            return CamposA100(d.fCOD_SIT == sdfCancelado);
        },
        [this](TRegistroA100& d) {
            // The situation is not tested here: the lists of a cancelled document are passed on
            // like those of any other.
            WriteLista(&d.FRegistroA110, "A110", FisCamposInformacao<TRegistroA110>());
            WriteLista(&d.FRegistroA111, "A111", FisCamposProcesso<TRegistroA111>());
            WriteLista(&d.FRegistroA120, "A120", CamposA120());
            WriteLista(&d.FRegistroA170, "A170", CamposA170());
        },
        [](TRegistroA100& d) {
            // A cancelled document keeps no key, dates or payment; the
            // register itself is changed, as it is filed.
            if (d.fCOD_SIT != sdfCancelado) return;
            // Four fields are emptied and the values stay, for CamposA100(true) to leave out those
            // that are zero: a cancelled document with VL_DOC 100 and VL_DESC 0 files the first
            // and leaves the second empty.
            d.fCHV_NFSE.clear();
            d.fDT_DOC = QDate();
            d.fDT_EXE_SERV = QDate();
            d.fIND_PGTO = tpNenhum;
        },
        true);
}

}  // namespace fiscal::sped
