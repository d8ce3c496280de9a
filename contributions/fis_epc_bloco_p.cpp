/*
 * Describes the records of block P as field tables and writes them out as a tree. Each CamposP
 * function pairs field names with pointers to the members that hold their values, and
 * WriteRegistrosDoBloco hands these tables to WriteLista level by level. Two branches hang from
 * the opening register: establishments (P010) with their P100, P110 and P199, and the totals P200
 * with their P210. The Ultimo functions find the parent under which a child record belongs, so
 * parents have to be added before their children.
 */
#include "fis_epc_bloco_p.h"

#include "fis_epc_campos.h"
#include "fis_txt_utils.h"

namespace fiscal::sped {

namespace {

const TFisCampos<TRegistroP010>& CamposP010()
{
    using R = TRegistroP010;
    // Built on the first call and kept for the life of the program, which makes returning a
    // reference valid. The table holds member pointers and no record data, so one instance serves
    // every P010; the other tables work the same way.
    static const TFisCampos<R> campos = {CampoTexto("CNPJ", &R::fCNPJ, 14)};
    return campos;
}

const TFisCampos<TRegistroP100>& CamposP100()
{
    using R = TRegistroP100;
    // ALIQ_CONT is the one number here that goes through CampoDFill with an explicit 4 instead of
    // CampoMoeda.
    static const TFisCampos<R> campos = {
        CampoData("DT_INI", &R::fDT_INI),
        CampoData("DT_FIM", &R::fDT_FIM),
        CampoMoeda("VL_REC_TOT_EST", &R::fVL_REC_TOT_EST),
        CampoTexto("COD_ATIV_ECON", &R::fCOD_ATIV_ECON),
        CampoMoeda("VL_REC_ATIV_ESTAB", &R::fVL_REC_ATIV_ESTAB),
        CampoMoeda("VL_EXC", &R::fVL_EXC),
        CampoMoeda("VL_BC_CONT", &R::fVL_BC_CONT),
        CampoDFill("ALIQ_CONT", &R::fALIQ_CONT, 4),
        CampoMoeda("VL_CONT_APU", &R::fVL_CONT_APU),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
        CampoTexto("INFO_COMPL", &R::fINFO_COMPL),
    };
    return campos;
}

const TFisCampos<TRegistroP110>& CamposP110()
{
    using R = TRegistroP110;
    static const TFisCampos<R> campos = {
        CampoTexto("NUM_CAMPO", &R::fNUM_CAMPO),
        CampoTexto("COD_DET", &R::fCOD_DET),
        CampoMoeda("DET_VALOR", &R::fDET_VALOR),
        CampoTexto("INF_COMPL", &R::fINF_COMPL),
    };
    return campos;
}

// The origin of the process is text here, written as filled.
const TFisCampos<TRegistroP199>& CamposP199()
{
    using R = TRegistroP199;
    static const TFisCampos<R> campos = {CampoTexto("NUM_PROC", &R::fNUM_PROC), CampoTexto("IND_PROC", &R::fIND_PROC)};
    return campos;
}

const TFisCampos<TRegistroP200>& CamposP200()
{
    using R = TRegistroP200;
    // PER_REF is a text entry, unlike the CampoData dates of P100, so the period must be filled in
    // already in its file form.
    static const TFisCampos<R> campos = {
        CampoTexto("PER_REF", &R::fPER_REF),
        CampoMoeda("VL_TOT_CONT_APU", &R::fVL_TOT_CONT_APU),
        CampoMoeda("VL_TOT_AJ_REDUC", &R::fVL_TOT_AJ_REDUC),
        CampoMoeda("VL_TOT_AJ_ACRES", &R::fVL_TOT_AJ_ACRES),
        CampoMoeda("VL_TOT_CONT_DEV", &R::fVL_TOT_CONT_DEV),
        CampoTexto("COD_REC", &R::fCOD_REC),
    };
    return campos;
}

// The kind and code of the adjustment are text, written as filled.
const TFisCampos<TRegistroP210>& CamposP210()
{
    using R = TRegistroP210;
    static const TFisCampos<R> campos = {
        CampoTexto("IND_AJ", &R::fIND_AJ),     CampoMoeda("VL_AJ", &R::fVL_AJ),
        CampoTexto("COD_AJ", &R::fCOD_AJ),     CampoTexto("NUM_DOC", &R::fNUM_DOC),
        CampoTexto("DESCR_AJ", &R::fDESCR_AJ), CampoData("DT_REF", &R::fDT_REF),
    };
    return campos;
}

}  // namespace

// The codes given to the base class are the same six that WriteRegistrosDoBloco writes; a new
// record type needs its code here, a field table and a WriteLista call.
TBloco_P::TBloco_P() : TFisBlocoEPC(QStringLiteral("P"), {"P010", "P100", "P110", "P199", "P200", "P210"}) {}

TRegistroP010& TBloco_P::UltimoP010(const char* Filho) const
{
    return FisUltimoPai(RegistroX001().fRegistroP010, QString::fromLatin1(Filho), QStringLiteral("P010"));
}

// Resolves two levels: UltimoP100("P110") first calls UltimoP010("P100"), because the direct child
// of the establishment is P100, whatever Filho is.
TRegistroP100& TBloco_P::UltimoP100(const char* Filho) const
{
    return FisUltimoPai(UltimoP010("P100").fRegistroP100, QString::fromLatin1(Filho), QStringLiteral("P100"));
}

TRegistroP200& TBloco_P::UltimoP200(const char* Filho) const
{
    return FisUltimoPai(RegistroX001().fRegistroP200, QString::fromLatin1(Filho), QStringLiteral("P200"));
}

void TBloco_P::WriteRegistrosDoBloco()
{
    // An invalid CNPJ is reported and the establishment is written as it is.
    WriteLista(
        &RegistroX001().fRegistroP010, "P010", CamposP010(),
        [this](TRegistroP010& e) {
            // Nesting keeps each child list with its own parent: the P110 and P199 of one P100 are
            // taken from that record, P110 first.
            WriteLista(&e.fRegistroP100, "P100", CamposP100(), [this](TRegistroP100& a) {
                WriteLista(&a.fRegistroP110, "P110", CamposP110());
                WriteLista(&a.fRegistroP199, "P199", CamposP199());
            });
        },
        [this](TRegistroP010& e) {
            // The CNPJ is passed twice, once to be tested and once to fill the %s of the message.
            Check(funChecaCNPJ(e.fCNPJ), "(P-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", e.fCNPJ);
        });
    // P200 belongs to the block and not to an establishment, so it stays outside the P010 callback
    // and follows all establishments.
    WriteLista(&RegistroX001().fRegistroP200, "P200", CamposP200(),
               [this](TRegistroP200& c) { WriteLista(&c.fRegistroP210, "P210", CamposP210()); });
}

}  // namespace fiscal::sped
