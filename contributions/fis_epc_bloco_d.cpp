/*
 * Writes block D, the transport and communication documents of the PIS and COFINS file, grouped by
 * establishment under D010. Each record type has a table of its fields in file order, built on
 * first use and then shared. WriteRegistrosDoBloco walks the D010 records, and WriteRegistroD010
 * hands each list beneath one of them to the base class with its table, a callback for the records
 * below it and a check of the document model. The start date of the period picks between the
 * layouts of D100 and D500, and the status of a document picks further within D100.
 */
#include "fis_epc_bloco_d.h"

#include "fis_epc_bloco_0.h"
#include "fis_epc_campos.h"
#include "fis_txt_utils.h"

namespace fiscal::sped {

namespace {

// The freight table of D100 changed with the periods from July 2012.
const QDate kFreteDe2012(2012, 7, 1);
// CHV_DOC_E of D500 is filed from the periods of April 2025.
const QDate kInicioChvDocE(2025, 4, 1);

// The freight codes of the periods before July 2012: the payer was coded
// otherwise, and a carriage of one's own had no code.
QString IndFrtAntigoToStr(TFisIndFrt valor)
{
    // A carriage on the emitter's account gives 1 and one on the recipient's gives 2. A value not
    // named here gives an empty string, so there is no code to file for it.
    switch (valor) {
    case tfPorContaTerceiros:
        return QStringLiteral("0");
    case tfPorContaEmitente:
        return QStringLiteral("1");
    case tfPorContaDestinatario:
        return QStringLiteral("2");
    case tfSemCobrancaFrete:
        return QStringLiteral("9");
    default:
        return QString();
    }
}

// Builds the D100 freight field with a writing function of its own in place of CampoCodigo's. Only
// the member pointer is captured; the size and the null rule come from the field handed in as c,
// so a copy of the table is written by the copy's own settings.
template <typename R>
TFisCampo<R> CampoFreteAntigo(const QString& nome, TFisIndFrt R::*membro)
{
    return {nome, tcCodigo, fpCodigo, 0, 0, true, [membro](TFisTXTClass& w, const R& r, const TFisCampo<R>& c) {
                return w.LFill(IndFrtAntigoToStr(r.*membro), c.Tamanho, c.Nulo);
            }};
}

// The consolidations (D200) file only the regular, complementary and
// special situations, with their extemporaneous forms.
bool SituacaoDoD200(TFisCodSit s)
{
    // SituacaoDoD500 builds on this list, so a status added here is accepted for D500 as well.
    return s == sdfRegular || s == sdfExtRegular || s == sdfComplementar || s == sdfExtComplementar ||
           s == sdfEspecial;
}

// A communication document (D500) also files a cancelled one; a denied or
// unused number has no code.
bool SituacaoDoD500(TFisCodSit s)
{
    // Seven statuses pass: the five of D200 and the two cancelled forms.
    return SituacaoDoD200(s) || s == sdfCancelado || s == sdfExtCancelado;
}

// Picks the D100 documents whose zero values are left empty. Complementary and special documents
// are not among them, so a zero there is still filed as a value.
bool SemValores(TFisCodSit s)
{
    return s == sdfCancelado || s == sdfExtCancelado || s == sdfDenegado || s == sdfInutilizado;
}

const TFisCampos<TRegistroD010>& CamposD010()
{
    // The table is built on the first call and lives until the program ends, so the reference
    // returned stays valid. The other table functions rely on the same rule.
    static const TFisCampos<TRegistroD010> campos = {CampoTexto("CNPJ", &TRegistroD010::fCNPJ, 14)};
    return campos;
}

// Builds one of the two D100 layouts. Both have the same 22 fields in the same order and differ
// only in how IND_FRT, the 16th, is coded. The position of an entry is its position in the line,
// so entries can't be reordered freely.
TFisCampos<TRegistroD100> MontaCamposD100(bool FreteAntigo)
{
    using R = TRegistroD100;
    return {
        CampoTexto("IND_OPER", &R::fIND_OPER),
        CampoCodigo("IND_EMIT", &R::fIND_EMIT),
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoCodigo("COD_SIT", &R::fCOD_SIT),
        CampoTexto("SER", &R::fSER),
        CampoTexto("SUB", &R::fSUB),
        CampoTexto("NUM_DOC", &R::fNUM_DOC),
        CampoTexto("CHV_CTE", &R::fCHV_CTE),
        CampoData("DT_DOC", &R::fDT_DOC),
        CampoData("DT_A_P", &R::fDT_A_P),
        CampoTexto("TP_CT_e", &R::fTP_CT_e),
        CampoTexto("CHV_CTE_REF", &R::fCHV_CTE_REF),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        FreteAntigo ? CampoFreteAntigo("IND_FRT", &R::fIND_FRT) : CampoCodigo("IND_FRT", &R::fIND_FRT),
        CampoMoeda("VL_SERV", &R::fVL_SERV),
        CampoMoeda("VL_BC_ICMS", &R::fVL_BC_ICMS),
        CampoMoeda("VL_ICMS", &R::fVL_ICMS),
        CampoMoeda("VL_NT", &R::fVL_NT),
        CampoTexto("COD_INF", &R::fCOD_INF),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
}

// A document cancelled, denied or unused files only the values it still
// has: its six values are written empty on zero.
const TFisCampos<TRegistroD100>& CamposD100(bool FreteAntigo, bool SemValoresZero)
{
    // Statics of a function are initialised in the order of their declaration. The two tables
    // without values are derived from atual and antigo, so those must stay above them.
    static const TFisCampos<TRegistroD100> atual = MontaCamposD100(false);
    static const TFisCampos<TRegistroD100> antigo = MontaCamposD100(true);
    static const TFisCampos<TRegistroD100> atualSemValores = FisValoresVaziosSeZero(atual);
    static const TFisCampos<TRegistroD100> antigoSemValores = FisValoresVaziosSeZero(antigo);
    // A cancelled document in a period starting in June 2012 gets antigoSemValores; a regular one
    // in a period starting in August 2012 gets atual.
    if (FreteAntigo) return SemValoresZero ? antigoSemValores : antigo;
    return SemValoresZero ? atualSemValores : atual;
}

// D101 holds the PIS side of a freight and D105 the COFINS side. The two tables match entry by
// entry, so a layout change to one should be checked against the other.
const TFisCampos<TRegistroD101>& CamposD101()
{
    using R = TRegistroD101;
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_NAT_FRT", &R::fIND_NAT_FRT),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

const TFisCampos<TRegistroD105>& CamposD105()
{
    using R = TRegistroD105;
    static const TFisCampos<R> campos = {
        CampoCodigo("IND_NAT_FRT", &R::fIND_NAT_FRT),
        CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

// D111, D209, D309, D359, D509 and D609: a process of no origin is
// written empty.
const TFisCampos<TRegistroProcessoD>& CamposProcesso()
{
    using R = TRegistroProcessoD;
    static const TFisCampos<R> campos = {CampoTexto("NUM_PROC", &R::fNUM_PROC), CampoCodigo("IND_PROC", &R::fIND_PROC)};
    return campos;
}

// The condition on COD_SIT looks at the record being written, so its outcome can differ between
// two D200 of the same list. A cancelled status fails it here, though D500 accepts one.
const TFisCampos<TRegistroD200>& CamposD200()
{
    using R = TRegistroD200;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoSe(CampoCodigo("COD_SIT", &R::fCOD_SIT), [](const R& r) { return SituacaoDoD200(r.fCOD_SIT); }),
        CampoTexto("SER", &R::fSER),
        CampoTexto("SUB", &R::fSUB),
        CampoInteiro("NUM_DOC_INI", &R::fNUM_DOC_INI, 9),
        CampoInteiro("NUM_DOC_FIN", &R::fNUM_DOC_FIN, 9),
        CampoInteiro("CFOP", &R::fCFOP, 4),
        CampoData("DT_REF", &R::fDT_REF),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
    };
    return campos;
}

// D201 for PIS and D205 for COFINS detail a consolidation, and neither has the IND_NAT_FRT and
// NAT_BC_CRED that D101 and D105 carry for a single document.
const TFisCampos<TRegistroD201>& CamposD201()
{
    using R = TRegistroD201;
    static const TFisCampos<R> campos = {
        CampoCodigo("CST_PIS", &R::fCST_PIS),      CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),   CampoDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),         CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

const TFisCampos<TRegistroD205>& CamposD205()
{
    using R = TRegistroD205;
    static const TFisCampos<R> campos = {
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),    CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS), CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),       CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

// Both taxes sit in the D300 line itself, so it has no PIS and COFINS records below it as D200
// has, only processes. The document numbers get a size of 6 here, against 9 in D200.
const TFisCampos<TRegistroD300>& CamposD300()
{
    using R = TRegistroD300;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoTexto("SER", &R::fSER),
        CampoInteiro("SUB", &R::fSUB, 3),
        CampoInteiro("NUM_DOC_INI", &R::fNUM_DOC_INI, 6),
        CampoInteiro("NUM_DOC_FIN", &R::fNUM_DOC_FIN, 6),
        CampoInteiro("CFOP", &R::fCFOP, 4),
        CampoData("DT_REF", &R::fDT_REF),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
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

// The totals of the printer are always written; its PIS/COFINS values only
// when set.
const TFisCampos<TRegistroD350>& CamposD350()
{
    using R = TRegistroD350;
    // The choice of helper makes the difference: CampoDFill for GT_FIN and VL_BRT, CampoVLFill and
    // CampoVDFill for the tax values. A line can thus carry a value base with its rate, or a
    // quantity base with its rate, and leave the other pair empty rather than zero.
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoTexto("ECF_MOD", &R::fECF_MOD),
        CampoTexto("ECF_FAB", &R::fECF_FAB),
        CampoData("DT_DOC", &R::fDT_DOC),
        CampoInteiro("CRO", &R::fCRO, 3),
        CampoInteiro("CRZ", &R::fCRZ, 6),
        CampoInteiro("NUM_COO_FIN", &R::fNUM_COO_FIN, 6),
        CampoDFill("GT_FIN", &R::fGT_FIN, 2),
        CampoDFill("VL_BRT", &R::fVL_BRT, 2),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoVLFill("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoVDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoVLFill("QUANT_BC_PIS", &R::fQUANT_BC_PIS, 2, 3),
        CampoVDFill("ALIQ_PIS_QUANT", &R::fALIQ_PIS_QUANT, 4),
        CampoVLFill("VL_PIS", &R::fVL_PIS),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoVLFill("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoVDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoVLFill("QUANT_BC_COFINS", &R::fQUANT_BC_COFINS, 2, 3),
        CampoVDFill("ALIQ_COFINS_QUANT", &R::fALIQ_COFINS_QUANT, 4),
        CampoVLFill("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

TFisCampos<TRegistroD500> MontaCamposD500(bool ComChave)
{
    using R = TRegistroD500;
    TFisCampos<R> campos = {
        CampoCodigo("IND_OPER", &R::fIND_OPER),
        CampoCodigo("IND_EMIT", &R::fIND_EMIT),
        CampoTexto("COD_PART", &R::fCOD_PART),
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoSe(CampoCodigo("COD_SIT", &R::fCOD_SIT), [](const R& r) { return SituacaoDoD500(r.fCOD_SIT); }),
        CampoTexto("SER", &R::fSER),
        CampoInteiro("SUB", &R::fSUB, 3),
        CampoInteiro("NUM_DOC", &R::fNUM_DOC, 9),
        CampoData("DT_DOC", &R::fDT_DOC),
        CampoData("DT_A_P", &R::fDT_A_P),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoMoeda("VL_SERV", &R::fVL_SERV),
        CampoMoeda("VL_SERV_NT", &R::fVL_SERV_NT),
        CampoMoeda("VL_TERC", &R::fVL_TERC),
        CampoMoeda("VL_DA", &R::fVL_DA),
        CampoMoeda("VL_BC_ICMS", &R::fVL_BC_ICMS),
        CampoMoeda("VL_ICMS", &R::fVL_ICMS),
        CampoTexto("COD_INF", &R::fCOD_INF),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
    };
    // The key goes last, as the 22nd field, so the 21 before it keep their positions in both
    // layouts.
    if (ComChave) campos.push_back(CampoTexto("CHV_DOC_E", &R::fCHV_DOC_E));
    return campos;
}

const TFisCampos<TRegistroD500>& CamposD500(bool ComChave)
{
    // Both layouts are kept side by side because one run of the program may write periods on
    // either side of the change.
    static const TFisCampos<TRegistroD500> semChave = MontaCamposD500(false);
    static const TFisCampos<TRegistroD500> comChave = MontaCamposD500(true);
    return ComChave ? comChave : semChave;
}

// D501 for PIS and D505 for COFINS have the credit base code, NAT_BC_CRED, but no nature of
// freight, as the parent is a communication document.
const TFisCampos<TRegistroD501>& CamposD501()
{
    using R = TRegistroD501;
    static const TFisCampos<R> campos = {
        CampoCodigo("CST_PIS", &R::fCST_PIS),         CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED), CampoMoeda("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),     CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

const TFisCampos<TRegistroD505>& CamposD505()
{
    using R = TRegistroD505;
    static const TFisCampos<R> campos = {
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),       CampoMoeda("VL_ITEM", &R::fVL_ITEM),
        CampoCodigo("NAT_BC_CRED", &R::fNAT_BC_CRED),     CampoMoeda("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),   CampoMoeda("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

// D600 sums up documents of a municipality between DT_DOC_INI and DT_DOC_FIN, so it has none of
// the fields that identify a single document in D500, such as participant, status and number.
const TFisCampos<TRegistroD600>& CamposD600()
{
    using R = TRegistroD600;
    static const TFisCampos<R> campos = {
        CampoTexto("COD_MOD", &R::fCOD_MOD),
        CampoInteiro("COD_MUN", &R::fCOD_MUN, 7),
        CampoTexto("SER", &R::fSER),
        CampoInteiro("SUB", &R::fSUB, 3),
        CampoCodigo("IND_REC", &R::fIND_REC),
        CampoInteiro("QTD_CONS", &R::fQTD_CONS, 10),
        CampoData("DT_DOC_INI", &R::fDT_DOC_INI),
        CampoData("DT_DOC_FIN", &R::fDT_DOC_FIN),
        CampoMoeda("VL_DOC", &R::fVL_DOC),
        CampoMoeda("VL_DESC", &R::fVL_DESC),
        CampoMoeda("VL_SERV", &R::fVL_SERV),
        CampoMoeda("VL_SERV_NT", &R::fVL_SERV_NT),
        CampoMoeda("VL_TERC", &R::fVL_TERC),
        CampoMoeda("VL_DA", &R::fVL_DA),
        CampoMoeda("VL_BC_ICMS", &R::fVL_BC_ICMS),
        CampoMoeda("VL_ICMS", &R::fVL_ICMS),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoMoeda("VL_COFINS", &R::fVL_COFINS),
    };
    return campos;
}

// VL_PIS is always filed: an unset value is a zero.
const TFisCampos<TRegistroD601>& CamposD601()
{
    using R = TRegistroD601;
    // VL_PIS is the one value here built with CampoMoeda. With CampoVLFill, as its neighbours
    // have, an unset amount would be left empty instead of filed as zero.
    static const TFisCampos<R> campos = {
        CampoInteiro("COD_CLASS", &R::fCOD_CLASS, 4),
        CampoVLFill("VL_ITEM", &R::fVL_ITEM),
        CampoVLFill("VL_DESC", &R::fVL_DESC),
        CampoCodigo("CST_PIS", &R::fCST_PIS),
        CampoVLFill("VL_BC_PIS", &R::fVL_BC_PIS),
        CampoVDFill("ALIQ_PIS", &R::fALIQ_PIS, 4),
        CampoMoeda("VL_PIS", &R::fVL_PIS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

// The COFINS counterpart of D601, with one difference to keep in mind: VL_COFINS uses CampoVLFill,
// so an unset amount stays empty where D601 files a zero.
const TFisCampos<TRegistroD605>& CamposD605()
{
    using R = TRegistroD605;
    static const TFisCampos<R> campos = {
        CampoInteiro("COD_CLASS", &R::fCOD_CLASS, 4),
        CampoVLFill("VL_ITEM", &R::fVL_ITEM),
        CampoVLFill("VL_DESC", &R::fVL_DESC),
        CampoCodigo("CST_COFINS", &R::fCST_COFINS),
        CampoVLFill("VL_BC_COFINS", &R::fVL_BC_COFINS),
        CampoVDFill("ALIQ_COFINS", &R::fALIQ_COFINS, 4),
        CampoVLFill("VL_COFINS", &R::fVL_COFINS),
        CampoTexto("COD_CTA", &R::fCOD_CTA),
    };
    return campos;
}

// The model of a document record: any part of the record's list of models
// passes, an empty model fails. A failure is only reported.
template <typename R>
std::function<void(R&)> ChecaModelo(TFisTXTClass& w, const char* Modelos, const char* Registro)
{
    // The function returned holds a reference to the writer and two bare pointers, so the writer
    // must outlive it and both texts must last as long, as string literals do.
    return [&w, Modelos, Registro](R& r) {
        // The test for empty is needed because QString finds an empty string in any text. The
        // search is case-sensitive: in a list with 8B, the model 8B passes and 8b fails.
        const bool valido = !r.fCOD_MOD.isEmpty() && QString::fromLatin1(Modelos).contains(r.fCOD_MOD);
        // Here arg fills only %1, with the record's name; the %s stays in the text for Check,
        // which gets the model as a separate argument.
        w.Check(valido, QStringLiteral("(%1) O Modelo do Documento \"%s\" é inválido!").arg(QLatin1String(Registro)),
                r.fCOD_MOD);
    };
}

}  // namespace

// The 21 codes are the ones passed to WriteLista and WriteListaPorItem below, so a record type
// added there belongs in this list too.
TBloco_D::TBloco_D()
    : TFisBlocoEPC(QStringLiteral("D"),
                   {"D010", "D100", "D101", "D105", "D111", "D200", "D201", "D205", "D209", "D300", "D309",
                    "D350", "D359", "D500", "D501", "D505", "D509", "D600", "D601", "D605", "D609"})
{
}

// Works on the same D010 list that WriteRegistrosDoBloco later writes, so what is added to the
// record returned ends up under that establishment.
TRegistroD010& TBloco_D::UltimoD010(const char* Registro) const
{
    return FisUltimoPai(RegistroX001().FRegistroD010, QString::fromLatin1(Registro), QStringLiteral("D010"));
}

// Tells which freight codes apply by the start of the period in block 0: a start on 30 June 2012
// gives false, one on 1 July 2012 gives true. Without a link to block 0 it throws, since no date
// could be compared.
bool TBloco_D::FreteDe2012() const
{
    if (!Bloco_0()) throw EFisEPCErro(QStringLiteral("O bloco D não está ligado ao bloco 0."));
    return Bloco_0()->DT_INI() >= kFreteDe2012;
}

void TBloco_D::WriteRegistrosDoBloco()
{
    // The first callback writes what lies below each D010, the second checks the record itself.
    WriteLista(
        &RegistroX001().FRegistroD010, "D010", CamposD010(), [this](TRegistroD010& r) { WriteRegistroD010(r); },
        [this](TRegistroD010& r) {
            Check(funChecaCNPJ(r.fCNPJ), "(D-010) ESTABELECIMENTO: O CNPJ \"%s\" digitado é inválido!", r.fCNPJ);
        });
}

// Writes all that belongs to one establishment, in rising order of record codes. The file is
// hierarchical, and a line belongs to the parent before it, so each callback writes the details of
// its own document only.
void TBloco_D::WriteRegistroD010(TRegistroD010& r)
{
    // The guard keeps FreteDe2012 from being called, and from throwing for want of block 0, when
    // the establishment has no D100.
    if (!r.FRegistroD100.IsEmpty()) {
        const bool freteAntigo = !FreteDe2012();
        // The table is chosen for each document, since a cancelled and a regular one may stand in
        // the same list while the freight coding is fixed for the period.
        WriteListaPorItem(
            &r.FRegistroD100, "D100",
            [freteAntigo](const TRegistroD100& d) -> const TFisCampos<TRegistroD100>& {
                // The reference in the lambda's return type matters: without it the lambda would
                // return a copy of the whole table for each document.
                return CamposD100(freteAntigo, SemValores(d.fCOD_SIT));
            },
            [this](TRegistroD100& d) {
                WriteLista(&d.FRegistroD101, "D101", CamposD101());
                WriteLista(&d.FRegistroD105, "D105", CamposD105());
                WriteLista(&d.FRegistroD111, "D111", CamposProcesso());
            },
            ChecaModelo<TRegistroD100>(*this, "07 08 8B 09 10 11 26 27 57", "D-100"));
    }
    WriteLista(
        &r.FRegistroD200, "D200", CamposD200(),
        [this](TRegistroD200& d) {
            WriteLista(&d.FRegistroD201, "D201", CamposD201());
            WriteLista(&d.FRegistroD205, "D205", CamposD205());
            WriteLista(&d.FRegistroD209, "D209", CamposProcesso());
        },
        ChecaModelo<TRegistroD200>(*this, "07 08 8B 09 10 11 26 27 57", "D-200"));
    WriteLista(
        &r.FRegistroD300, "D300", CamposD300(),
        [this](TRegistroD300& d) { WriteLista(&d.FRegistroD309, "D309", CamposProcesso()); },
        ChecaModelo<TRegistroD300>(*this, "13 14 15 16 18", "D-300"));
    WriteLista(
        &r.FRegistroD350, "D350", CamposD350(),
        [this](TRegistroD350& d) { WriteLista(&d.FRegistroD359, "D359", CamposProcesso()); },
        ChecaModelo<TRegistroD350>(*this, "2E 13 14 15 16", "D-350"));
    // A period starting on 31 March 2025 is written without CHV_DOC_E, one starting on 1 April
    // 2025 with it.
    const bool comChave = DT_INI() >= kInicioChvDocE;
    // The record is ignored in choosing the table, as only the period counts. A cancelled D500
    // therefore keeps its zero values, unlike a cancelled D100.
    WriteListaPorItem(
        &r.FRegistroD500, "D500",
        [comChave](const TRegistroD500&) -> const TFisCampos<TRegistroD500>& { return CamposD500(comChave); },
        [this](TRegistroD500& d) {
            WriteLista(&d.FRegistroD501, "D501", CamposD501());
            WriteLista(&d.FRegistroD505, "D505", CamposD505());
            WriteLista(&d.FRegistroD509, "D509", CamposProcesso());
        },
        ChecaModelo<TRegistroD500>(*this, "21 22", "D-500"));
    // Consolidated communication documents come last and allow the same models as D500, 21 and 22.
    WriteLista(
        &r.FRegistroD600, "D600", CamposD600(),
        [this](TRegistroD600& d) {
            WriteLista(&d.FRegistroD601, "D601", CamposD601());
            WriteLista(&d.FRegistroD605, "D605", CamposD605());
            WriteLista(&d.FRegistroD609, "D609", CamposProcesso());
        },
        ChecaModelo<TRegistroD600>(*this, "21 22", "D-600"));
}

}  // namespace fiscal::sped
