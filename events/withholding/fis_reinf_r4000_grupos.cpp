/*
 * Holds the groups that several events have in common, so that their fields, limits and conditions
 * are kept in one place. Some functions write only fields and leave the surrounding tag to the
 * caller; others open and close their own group and write nothing when its key value is missing.
 * EscreverInfoProcJud calls EscreverDespProcJud for the costs nested in a lawsuit. The two
 * Repeticao functions write nothing: they hand out a list's description for the caller to write
 * with.
 */
#include "fis_reinf_r4000_grupos.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

FR_TABELA(ideEstab, TideEstabPagador,
    FR_C(tcStr, "tpInscEstab", 1, 1, 1, TpInscricaoToStr(x.tpInscEstab)),
    FR_C(tcStr, "nrInscEstab", 1, 14, 1, x.nrInscEstab))

FR_LISTA(idePgto, TidePgtoNatureza, "idePgto", 100, "Identificação do rendimento",
    FR_C(tcStr, "natRend", 5, 5, 1, x.natRend),
    FR_C(tcStr, "observ", 1, 200, 0, x.observ))

FR_LISTA(infoProcRet, TinfoProcRetProcesso, "infoProcRet", 50,
    "Informações de processos relacionados a não retenção de tributos ou a depósitos judiciais",
    FR_C(tcStr, "tpProcRet", 1, 1, 1, TpProcDoLeiaute(x.tpProcRet, x.nrProcRet)),
    FR_C(tcStr, "nrProcRet", 1, 21, 1, x.nrProcRet),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp))

FR_TABELA(infoPgtoFinal, TinfoPgtoFinal,
    FR_C(tcStr, "indFciScp", 1, 1, 0, x.indFciScp),
    FR_C(tcStr, "nrInscFciScp", 14, 14, 0, x.nrInscFciScp),
    FR_C(tcDe1, "percSCP", 1, 4, 0, x.percSCP),
    FR_C(tcStr, "indJud", 1, 1, 0, x.indJud),
    FR_C(tcStr, "paisResidExt", 1, 3, 0, x.paisResidExt),
    FR_V(tcDat, "dtEscrCont", 1, 10, 0, x.dtEscrCont, TVersaoReinf::v2_01_02),
    FR_V(tcStr, "observ", 1, 200, 0, x.observ, TVersaoReinf::v2_01_02))

FR_TABELA(despProcJud, TdespProcJud,
    FR_C(tcDe2, "vlrDespCustas", 1, 14, 1, x.vlrDespCustas),
    FR_C(tcDe2, "vlrDespAdvogados", 1, 14, 1, x.vlrDespAdvogados))

FR_LISTA(ideAdv, TideAdvCollectionItem, "ideAdv", 99, "Identificação do advogado",
    FR_C(tcStr, "tpInscAdv", 1, 1, 1, TpInscricaoToStr(x.tpInscAdv)),
    FR_C(tcStr, "nrInscAdv", 11, 14, 1, x.nrInscAdv),
    FR_C(tcDe2, "vlrAdv", 1, 14, 0, x.vlrAdv))

FR_TABELA(infoProcJud, TinfoProcJud,
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "indOrigRec", 1, 1, 1, indOrigemRecursosToStr(x.indOrigRec)),
    FR_C(tcStr, "cnpjOrigRecurso", 14, 14, 0, x.cnpjOrigRecurso),
    FR_C(tcStr, "desc", 1, 50, 0, x.desc))

namespace infoPgtoExt {
using G = TinfoPgtoExt;
// The fields of infoPgtoExt are in two tables because relFontPg, which is not in the struct, has
// to be written between nifBenef and frmTribut.
const TCampoReinf<G> antes[] = {
    FR_C(tcStr, "indNIF", 1, 1, 1, indNIFToStr(x.indNIF)),
    FR_C(tcStr, "nifBenef", 1, 30, 0, x.nifBenef),
};
const TCampoReinf<G> depois[] = {
    FR_C(tcStr, "frmTribut", 2, 2, 1, x.frmTribut),
};
}  // namespace infoPgtoExt

FR_TABELA(endExt, TendExt,
    FR_C(tcStr, "dscLograd", 1, 80, 0, x.dscLograd),
    FR_C(tcStr, "nrLograd", 1, 10, 0, x.nrLograd),
    FR_C(tcStr, "complem", 1, 30, 0, x.complem),
    FR_C(tcStr, "bairro", 1, 60, 0, x.bairro),
    FR_C(tcStr, "cidade", 1, 40, 0, x.cidade),
    FR_C(tcStr, "estado", 1, 40, 0, x.estado),
    FR_C(tcStr, "codPostal", 1, 12, 0, x.codPostal),
    FR_C(tcStr, "telef", 1, 15, 0, x.telef))

bool preenchido(const QString& s) { return !s.trimmed().isEmpty(); }

}  // namespace

void EscreverIdeEstabPagador(TGerador& g, TVersaoReinf versao, const TideEstabPagador& estab)
{
    EscreverCampos<TideEstabPagador, TVersaoReinf>(g, versao, estab, ideEstab::campos);
}

// The table is in the unnamed namespace, out of reach of other source files, so they get it by
// reference through this function. The caller can then pass its own callback for what it nests in
// each item.
const TRepeticao<TidePgtoNatureza>& RepeticaoIdePgto() { return idePgto::lista; }
const TRepeticao<TinfoProcRetProcesso>& RepeticaoInfoProcRet() { return infoProcRet::lista; }

// Writes fields without a tag, so the caller must have the right group open. versao matters here:
// the rows of dtEscrCont and observ are tied to v2_01_02.
void EscreverInfoPgtoFinal(TGerador& g, TVersaoReinf versao, const TinfoPgtoFinal& pgto)
{
    EscreverCampos<TinfoPgtoFinal, TVersaoReinf>(g, versao, pgto, infoPgtoFinal::campos);
}

void EscreverDespProcJud(TGerador& g, TVersaoReinf versao, const TdespProcJud& desp)
{
    // The group goes only when neither value is above 0 and there are no lawyers. One lawyer with
    // both values at 0 still writes it, unlike the R-2070 costs, where two zeros drop the lawyers
    // too. A negative value counts as none.
    if (desp.vlrDespCustas <= Currency() && desp.vlrDespAdvogados <= Currency() && desp.ideAdv.Count() == 0)
        return;
    g.wGrupo(QStringLiteral("despProcJud"));
    EscreverCampos<TdespProcJud, TVersaoReinf>(g, versao, desp, despProcJud::campos);
    EscreverLista(g, versao, desp.ideAdv, ideAdv::lista);
    g.wGrupo(QStringLiteral("/despProcJud"));
}

void EscreverInfoProcJud(TGerador& g, TVersaoReinf versao, const TinfoProcJud& proc)
{
    // The number is the key of the group: when it is blank the costs and lawyers are left out with
    // it, even if filled.
    if (!preenchido(proc.nrProc))
        return;
    g.wGrupo(QStringLiteral("infoProcJud"));
    EscreverCampos<TinfoProcJud, TVersaoReinf>(g, versao, proc, infoProcJud::campos);
    EscreverDespProcJud(g, versao, proc.despProcJud);
    g.wGrupo(QStringLiteral("/infoProcJud"));
}

void EscreverInfoPgtoExt(TGerador& g, TVersaoReinf versao, const TinfoPgtoExt& ext, const QString* relFontPg)
{
    // The form of taxation decides for the whole group; a NIF or an address alone does not open
    // it.
    if (!preenchido(ext.frmTribut))
        return;
    g.wGrupo(QStringLiteral("infoPgtoExt"));
    EscreverCampos<TinfoPgtoExt, TVersaoReinf>(g, versao, ext, infoPgtoExt::antes);
    // A null pointer means the event has no such element. A pointer to a text, even an empty one,
    // sends the field to the writer as required, with exactly 3 characters.
    if (relFontPg)
        g.wCampo(TFisTipoCampo::tcStr, QString(), QStringLiteral("relFontPg"), 3, 3, 1, *relFontPg);
    EscreverCampos<TinfoPgtoExt, TVersaoReinf>(g, versao, ext, infoPgtoExt::depois);
    // The street or the postal code opens the address, and then all its fields go to the writer. A
    // city alone, with both of those blank, writes no endExt.
    if (preenchido(ext.endExt.dscLograd) || preenchido(ext.endExt.codPostal)) {
        g.wGrupo(QStringLiteral("endExt"));
        EscreverCampos<TendExt, TVersaoReinf>(g, versao, ext.endExt, endExt::campos);
        g.wGrupo(QStringLiteral("/endExt"));
    }
    g.wGrupo(QStringLiteral("/infoPgtoExt"));
}

}  // namespace fiscal::events::reinf
