/*
 * Writes the bodies of R-2030, R-2040 and R-2060 from tables of rows. The two association events
 * share escreverAssociacao, which differs between them only in the list of resources and its
 * table, while R-2060 writes its own groups. In all three the establishment's inscription comes
 * from EscreverIdeEstabPagador, and nested lists are written by a lambda handed to the outer
 * EscreverLista. Totals are written as filled in, with no check here against the lists below them.
 */
#include "fis_reinf_r2030_r2060.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

// The two FR_CS rows carry a condition on the layout version. A payer abroad under v2_01_02 leaves
// cnpjOrigRecurso blank, so that row drops out and recEmprExt and nmEmprExt name the payer
// instead. The test is an equality: under any other version both are left out even when filled.
FR_LISTA(recursosRec, r2030::TrecursosRecCollectionItem, "recursosRec", 999, "Lista de Recursos Recebidos",
    FR_C(tcStr, "cnpjOrigRecurso", 14, 14, 0, x.cnpjOrigRecurso),
    FR_CS(tcStr, "recEmprExt", 1, 1, 0, x.recEmprExt, v == TVersaoReinf::v2_01_02),
    FR_CS(tcStr, "nmEmprExt", 1, 70, 0, x.nmEmprExt, v == TVersaoReinf::v2_01_02),
    FR_C(tcDe2, "vlrTotalRec", 1, 14, 1, x.vlrTotalRec),
    FR_C(tcDe2, "vlrTotalRet", 1, 14, 1, x.vlrTotalRet),
    FR_C(tcDe2, "vlrTotalNRet", 1, 14, 0, x.vlrTotalNRet))

FR_LISTA(recursosRep, r2040::TrecursosRepCollectionItem, "recursosRep", 999, "Lista de Recursos Repassados",
    FR_C(tcStr, "cnpjAssocDesp", 14, 14, 1, x.cnpjAssocDesp),
    FR_C(tcDe2, "vlrTotalRep", 1, 14, 1, x.vlrTotalRep),
    FR_C(tcDe2, "vlrTotalRet", 1, 14, 1, x.vlrTotalRet),
    FR_C(tcDe2, "vlrTotalNRet", 1, 14, 0, x.vlrTotalNRet))

FR_LISTA(infoRecurso, associacao::TinfoRecursoCollectionItem, "infoRecurso", 999, "Lista de Detalhamento de Recursos",
    FR_C(tcStr, "tpRepasse", 1, 1, 1, tpRepasseToStr(x.tpRepasse)),
    FR_C(tcStr, "descRecurso", 1, 20, 1, x.descRecurso),
    FR_C(tcDe2, "vlrBruto", 1, 14, 1, x.vlrBruto),
    FR_C(tcDe2, "vlrRetApur", 1, 14, 1, x.vlrRetApur))

FR_LISTA(infoProcAssoc, associacao::TinfoProcCollectionItem, "infoProc", 50, "Lista de Informações de Processos",
    FR_C(tcStr, "tpProc", 1, 1, 1, TpProcDoLeiaute(x.tpProc, x.nrProc)),
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
    FR_C(tcDe2, "vlrNRet", 1, 14, 1, x.vlrNRet))

// The establishment's totals, after its inscription.
FR_TABELA(estab2060, r2060::TideEstab,
    FR_C(tcDe2, "vlrRecBrutaTotal", 1, 14, 1, x.vlrRecBrutaTotal),
    FR_C(tcDe2, "vlrCPApurTotal", 1, 14, 1, x.vlrCPApurTotal),
    FR_C(tcDe2, "vlrCPRBSuspTotal", 1, 14, 0, x.vlrCPRBSuspTotal))

FR_LISTA(tipoCod, r2060::TtipoCodCollectionItem, "tipoCod", 999, "Lista de Tipos de Códigos de Atividade",
    FR_C(tcStr, "codAtivEcon", 1, 8, 1, x.codAtivEcon),
    FR_C(tcDe2, "vlrRecBrutaAtiv", 1, 14, 1, x.vlrRecBrutaAtiv),
    FR_C(tcDe2, "vlrExcRecBruta", 1, 14, 1, x.vlrExcRecBruta),
    FR_C(tcDe2, "vlrAdicRecBruta", 1, 14, 1, x.vlrAdicRecBruta),
    FR_C(tcDe2, "vlrBcCPRB", 1, 14, 1, x.vlrBcCPRB),
    FR_C(tcDe2, "vlrCPRBapur", 1, 14, 0, x.vlrCPRBapur))

FR_LISTA(tipoAjuste, r2060::TtipoAjusteCollectionItem, "tipoAjuste", 999, "Lista de Tipos de Ajustes",
    FR_C(tcStr, "tpAjuste", 1, 1, 1, tpAjusteToStr(x.tpAjuste)),
    FR_C(tcStr, "codAjuste", 1, 2, 1, codAjusteToStr(x.codAjuste)),
    FR_C(tcDe2, "vlrAjuste", 1, 14, 1, x.vlrAjuste),
    FR_C(tcStr, "descAjuste", 1, 20, 1, x.descAjuste),
    FR_C(tcStr, "dtAjuste", 7, 7, 1, x.dtAjuste))

FR_LISTA(infoProc2060, r2060::TinfoProcCollectionItem, "infoProc", 50, "Lista de Informações de Processos",
    FR_C(tcStr, "tpProc", 1, 1, 1, TpProcDoLeiaute(x.tpProc, x.nrProc)),
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
    FR_C(tcDe2, "vlrCPRBSusp", 1, 14, 1, x.vlrCPRBSusp))

// After a resource's totals: its detail, then its lawsuits.
void escreverRecurso(TGerador& g, TVersaoReinf versao, const associacao::TRecurso& r)
{
    // Takes the base TRecurso, so the items of recursosRec and recursosRep both fit. It must be
    // called while the resource's group is still open, as the lambda in escreverAssociacao does.
    EscreverLista(g, versao, r.infoRecurso, infoRecurso::lista);
    EscreverLista(g, versao, r.infoProc, infoProcAssoc::lista);
}

// The body both association events share: the establishment goes inside
// ideContri, after the contributor's own fields, with one group per
// resource.
template <typename Evento, typename Item>
void escreverAssociacao(Evento& e, const TInscricaoEstab& estabelecimento, const TListaGrupos<Item>& recursos,
                        const TRepeticao<Item>& repeticao)
{
    TGerador& g = e.Gerador;
    e.GerarIdeEvento2(e.ideEvento);
    // The group is opened by hand and GerarIdeContri gets false, so that ideEstab can be nested
    // before ideContri closes. R-2060 instead calls GerarIdeContri without the flag and puts its
    // establishment in infoCPRB.
    g.wGrupo(QStringLiteral("ideContri"));
    e.GerarIdeContri(e.ideContri, false);
    g.wGrupo(QStringLiteral("ideEstab"));
    EscreverIdeEstabPagador(g, e.VersaoDF, estabelecimento);
    // The repetition table is a parameter because it carries the tag, the limit and the rows, the
    // only things that change between received and passed-on resources.
    EscreverLista(g, e.VersaoDF, recursos, repeticao, [&](const Item& r) { escreverRecurso(g, e.VersaoDF, r); });
    g.wGrupo(QStringLiteral("/ideEstab"));
    g.wGrupo(QStringLiteral("/ideContri"));
}

}  // namespace

// The layout cannot be left at a default here: VersaoDF decides whether the recursosRec table
// writes the two fields of a payer abroad.
void TevtAssocDespRec::LerConfiguracoes() { VersaoDF = FisReinf().Configuracoes().Geral().VersaoDF(); }

bool TevtAssocDespRec::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtRecursoRecebidoAssociacao, QStringLiteral("evtAssocDespRec"), ideContri,
                          [this] { escreverAssociacao(*this, ideEstab, ideEstab.recursosRec, recursosRec::lista); });
}

bool TevtAssocDespRep::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtRecursoRepassadoAssociacao, QStringLiteral("evtAssocDespRep"),
                          ideContri,
                          [this] { escreverAssociacao(*this, ideEstab, ideEstab.recursosRep, recursosRep::lista); });
}

bool TevtCPRB::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtInfoCPRB, QStringLiteral("evtCPRB"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        const r2060::TideEstab& ideEstab = infoCPRB.ideEstab;
        Gerador.wGrupo(QStringLiteral("infoCPRB"));
        Gerador.wGrupo(QStringLiteral("ideEstab"));
        // The inscription goes first; estab2060 holds only the totals, so dropping this call would
        // leave the establishment unidentified.
        EscreverIdeEstabPagador(Gerador, VersaoDF, ideEstab);
        EscreverCampos<r2060::TideEstab>(ideEstab, estab2060::campos);
        // Adjustments and lawsuits are nested in the activity code they belong to, adjustments
        // first. With two codes, the first having two adjustments and the second one lawsuit, the
        // output is a tipoCod with two tipoAjuste, then a tipoCod with one infoProc.
        EscreverLista(Gerador, VersaoDF, ideEstab.tipoCod, tipoCod::lista,
                      [&](const r2060::TtipoCodCollectionItem& cod) {
            EscreverLista(Gerador, VersaoDF, cod.tipoAjuste, tipoAjuste::lista);
            EscreverLista(Gerador, VersaoDF, cod.infoProc, infoProc2060::lista);
        });
        Gerador.wGrupo(QStringLiteral("/ideEstab"));
        Gerador.wGrupo(QStringLiteral("/infoCPRB"));
    });
}

}  // namespace fiscal::events::reinf
