/*
 * Writes the XML of the event that reports the payments made to one beneficiary, taking every
 * value from ideBenef. The tables tie each element to its type, lengths and value; the functions
 * after them decide which groups appear and in what order. GerarXML gives GerarDocumento a lambda
 * that writes the beneficiary and then each establishment, and control goes down from there to
 * payments, lawsuits and costs. All of them write to the same TGerador, so the order of the calls
 * is the order of the elements, and a function that opens a group by hand also closes it.
 */
#include "fis_reinf_r2070.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

using namespace r2070;

namespace {

using enum TFisTipoCampo;

// A row gives the field type, the element name, the least and greatest length, 1 for a required
// value or 0 for an optional one, and the expression that reads it from x, the struct being
// written. So codPgto is a text of 1 to 4 characters that must be present. Rows are written in the
// order they stand: moving one moves its element in the XML. Nested structs and lists have no row;
// the functions below write them.
FR_TABELA(ideBenef, TideBenef,
    FR_C(tcStr, "codPgto", 1, 4, 1, x.codPgto),
    FR_C(tcStr, "tpInscBenef", 1, 1, 0, TpInscricaoToStr(x.tpInscBenef)),
    FR_C(tcStr, "nrInscBenef", 1, 14, 0, x.nrInscBenef),
    FR_C(tcStr, "nmRazaoBenef", 1, 150, 1, x.nmRazaoBenef))

FR_TABELA(infoEnder, TinfoEnder,
    FR_C(tcStr, "paisResid", 1, 3, 1, x.paisResid),
    FR_C(tcStr, "dscLograd", 1, 80, 1, x.dscLograd),
    FR_C(tcStr, "nrLograd", 1, 10, 0, x.nrLograd),
    FR_C(tcStr, "complem", 1, 30, 0, x.complem),
    FR_C(tcStr, "bairro", 1, 60, 0, x.bairro),
    FR_C(tcStr, "cidade", 1, 30, 0, x.cidade),
    FR_C(tcStr, "codPostal", 1, 12, 0, x.codPostal))

FR_TABELA(infoFiscal, TinfoFiscal,
    FR_C(tcStr, "indNIF", 1, 1, 1, indNIFToStr(x.indNIF)),
    FR_C(tcStr, "nifBenef", 1, 20, 0, x.nifBenef),
    FR_C(tcStr, "relFontePagad", 1, 3, 0, x.relFontePagad))

FR_TABELA(infoMolestia, TinfoMolestia,
    FR_C(tcDat, "dtLaudo", 10, 10, 1, x.dtLaudo))

FR_LISTA(ideEstab, TideEstabCollectionItem, "ideEstab", 999, "Lista de Estabelecimentos",
    FR_C(tcStr, "tpInsc", 1, 1, 1, TpInscricaoToStr(x.tpInsc)),
    FR_C(tcStr, "nrInsc", 1, 14, 1, x.nrInsc))

FR_LISTA(pgtoPF, TpgtoPFCollectionItem, "pgtoPF", 999, "Lista de Beneficiários PF",
    FR_C(tcDat, "dtPgto", 10, 10, 1, x.dtPgto),
    FR_C(tcStr, "indSuspExig", 1, 1, 1, SimNaoToStr(x.indSuspExig)),
    FR_C(tcStr, "indDecTerceiro", 1, 1, 1, SimNaoToStr(x.indDecTerceiro)),
    FR_C(tcDe2, "vlrRendTributavel", 1, 14, 1, x.vlrRendTributavel),
    FR_C(tcDe2, "vlrIRRF", 1, 14, 1, x.vlrIRRF))

FR_LISTA(detDeducao, TdetDeducaoCollectionItem, "detDeducao", 6, "Lista de Detalhamento de Deduções",
    FR_C(tcStr, "indTpDeducao", 1, 1, 1, indTpDeducaoToStr(x.indTpDeducao)),
    FR_C(tcDe2, "vlrDeducao", 1, 14, 1, x.vlrDeducao))

FR_LISTA(rendIsento, TrendIsentoCollectionItem, "rendIsento", 999, "Lista de Rendimentos Isentos",
    FR_C(tcStr, "tpIsencao", 1, 2, 1, tpIsencaoToStr(x.tpIsencao)),
    FR_C(tcDe2, "vlrIsento", 1, 14, 1, x.vlrIsento),
    FR_C(tcStr, "descRendimento", 1, 100, 0, x.descRendimento))

FR_LISTA(detCompet, TdetCompetCollectionItem, "detCompet", 999, "Lista de Detalhamento de Competências",
    FR_C(tcStr, "indPerReferencia", 1, 1, 1, indPerReferenciaToStr(x.indPerReferencia)),
    FR_C(tcStr, "perRefPagto", 7, 7, 1, x.perRefPagto),
    FR_C(tcDe2, "vlrRendTributavel", 1, 14, 1, x.vlrRendTributavel))

FR_TABELA(compJud, TcompJud,
    FR_C(tcDe2, "vlrCompAnoCalend", 1, 14, 0, x.vlrCompAnoCalend),
    FR_C(tcDe2, "vlrCompAnoAnt", 1, 14, 0, x.vlrCompAnoAnt))

FR_LISTA(infoRRA, TinfoRRACollectionItem, "infoRRA", 999, "Lista de Informações RRA",
    FR_C(tcStr, "tpProcRRA", 1, 1, 0, TpProcToStr(x.tpProcRRA)),
    FR_C(tcStr, "nrProcRRA", 1, 21, 0, x.nrProcRRA),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
    FR_C(tcStr, "natRRA", 1, 50, 0, x.natRRA),
    FR_C(tcInt, "qtdMesesRRA", 1, 5, 0, x.qtdMesesRRA))

FR_TABELA(despProcJud, TdespProcJud,
    FR_C(tcDe2, "vlrDespCustas", 1, 14, 1, x.vlrDespCustas),
    FR_C(tcDe2, "vlrDespAdvogados", 1, 14, 1, x.vlrDespAdvogados))

FR_LISTA(ideAdvogado, TideAdvogadoCollectionItem, "ideAdvogado", 999, "Lista de Identificação de Advogados",
    FR_C(tcStr, "tpInscAdvogado", 1, 1, 1, TpInscricaoToStr(x.tpInscAdvogado)),
    FR_C(tcStr, "nrInscAdvogado", 1, 14, 1, x.nrInscAdvogado),
    FR_C(tcDe2, "vlrAdvogado", 1, 14, 1, x.vlrAdvogado))

FR_LISTA(infoProcJud, TinfoProcJudCollectionItem, "infoProcJud", 999, "Lista de Informações de Processos",
    FR_C(tcStr, "nrProcJud", 1, 21, 1, x.nrProcJud),
    FR_C(tcStr, "codSusp", 1, 14, 0, x.codSusp),
    FR_C(tcStr, "indOrigemRecursos", 1, 1, 1, indOrigemRecursosToStr(x.indOrigemRecursos)))

FR_TABELA(origemRecursos, TorigemRecursos,
    FR_C(tcStr, "cnpjOrigemRecursos", 14, 14, 1, x.cnpjOrigemRecursos))

FR_TABELA(depJudicial, TdepJudicial,
    FR_C(tcDe2, "vlrDepJudicial", 1, 14, 0, x.vlrDepJudicial))

FR_LISTA(pgtoPJ, TpgtoPJCollectionItem, "pgtoPJ", 999, "Lista de Beneficiarios PJ",
    FR_C(tcDat, "dtPagto", 10, 10, 1, x.dtPagto),
    FR_C(tcDe2, "vlrRendTributavel", 1, 14, 1, x.vlrRendTributavel),
    FR_C(tcDe2, "vlrRet", 1, 14, 1, x.vlrRet))

FR_TABELA(pgtoResidExt, TpgtoResidExt,
    FR_C(tcDat, "dtPagto", 10, 10, 1, x.dtPagto),
    FR_C(tcStr, "tpRendimento", 1, 3, 1, x.tpRendimento),
    FR_C(tcStr, "formaTributacao", 1, 2, 1, x.formaTributacao),
    FR_C(tcDe2, "vlrPgto", 1, 14, 1, x.vlrPgto),
    FR_C(tcDe2, "vlrRet", 1, 14, 1, x.vlrRet))

// The costs of a lawsuit with both values 0 are left out with their
// lawyers.
void escreverDespProcJud(TGerador& g, TVersaoReinf versao, const TdespProcJud& desp)
{
    // Both values must be 0 for the group to go: costs of 0 with vlrDespAdvogados at 150.00 still
    // write it, lawyers included.
    if (desp.vlrDespCustas.isZero() && desp.vlrDespAdvogados.isZero())
        return;
    // Opened by hand and not with EscreverGrupo, because the lawyers must stand inside the group,
    // after its two values.
    g.wGrupo(QStringLiteral("despProcJud"));
    EscreverCampos<TdespProcJud, TVersaoReinf>(g, versao, desp, despProcJud::campos);
    EscreverLista(g, versao, desp.ideAdvogado, ideAdvogado::lista);
    g.wGrupo(QStringLiteral("/despProcJud"));
}

// Serves individuals and companies alike: escreverPgtoPF calls it, and so does the company list in
// escreverEstabelecimento. The lambda adds to each lawsuit the groups nested in it, the costs
// before the origin of the funds.
void escreverInfoProcJud(TGerador& g, TVersaoReinf versao, const TinfoProcJudCollection& processos)
{
    EscreverLista(g, versao, processos, infoProcJud::lista, [&](const TinfoProcJudCollectionItem& proc) {
        escreverDespProcJud(g, versao, proc.despProcJud);
        // The CNPJ alone decides, whatever indOrigemRecursos says, and a CNPJ of blanks counts as
        // empty. The costs have their own test, so either group can appear without the other.
        if (!proc.origemRecursos.cnpjOrigemRecursos.trimmed().isEmpty())
            EscreverGrupo<TorigemRecursos, TVersaoReinf>(g, versao, QStringLiteral("origemRecursos"),
                                                         proc.origemRecursos, origemRecursos::campos);
    });
}

// Runs as the callback of the pgtoPF list, which takes the payment's own fields from its table;
// only the nested groups are added here. Their order here is their order in the XML, so a new
// group has to go in at its place in the sequence.
void escreverPgtoPF(TGerador& g, TVersaoReinf versao, const TpgtoPFCollectionItem& pf)
{
    EscreverLista(g, versao, pf.detDeducao, detDeducao::lista);
    EscreverLista(g, versao, pf.rendIsento, rendIsento::lista);
    EscreverLista(g, versao, pf.detCompet, detCompet::lista);
    // One value other than 0 is enough: vlrCompAnoCalend 0 with vlrCompAnoAnt 80.00 still opens
    // the group.
    if (!pf.compJud.vlrCompAnoCalend.isZero() || !pf.compJud.vlrCompAnoAnt.isZero())
        EscreverGrupo<TcompJud, TVersaoReinf>(g, versao, QStringLiteral("compJud"), pf.compJud, compJud::campos);
    // The costs belong to each infoRRA item and go through the same function as those of a
    // lawsuit, so two zeros drop them here too.
    EscreverLista(g, versao, pf.infoRRA, infoRRA::lista,
                  [&](const TinfoRRACollectionItem& rra) { escreverDespProcJud(g, versao, rra.despProcJud); });
    escreverInfoProcJud(g, versao, pf.infoProcJud);
    if (!pf.depJudicial.vlrDepJudicial.isZero())
        EscreverGrupo<TdepJudicial, TVersaoReinf>(g, versao, QStringLiteral("depJudicial"), pf.depJudicial,
                                                  depJudicial::campos);
}

// Works out from the fields whether there is a payment abroad, as the struct has no flag or count
// to tell. One filled field of the five is enough: a lone vlrRet of 10.00 gives true, and the
// missing date then shows up as an alert instead of the payment vanishing. Texts made of blanks
// count as empty. A field added to TpgtoResidExt needs its test here, or a payment with nothing
// else filled would be left out.
bool pagoNoExterior(const TpgtoResidExt& ext)
{
    return !ext.dtPagto.isNull() || !ext.tpRendimento.trimmed().isEmpty() ||
           !ext.formaTributacao.trimmed().isEmpty() || !ext.vlrPgto.isZero() || !ext.vlrRet.isZero();
}

// Payments in Brazil go in one group, the individuals' before the
// companies'. The group opens for either: an establishment that paid only
// companies would otherwise lose every payment it made.
void escreverEstabelecimento(TGerador& g, TVersaoReinf versao, const TideEstabCollectionItem& estab)
{
    if (estab.pgtoPF.Count() > 0 || estab.pgtoPJ.Count() > 0) {
        g.wGrupo(QStringLiteral("pgtoResidBR"));
        EscreverLista(g, versao, estab.pgtoPF, pgtoPF::lista,
                      [&](const TpgtoPFCollectionItem& pf) { escreverPgtoPF(g, versao, pf); });
        // Lawsuits are the only thing nested in a company's payment, so the callback goes straight
        // to them.
        EscreverLista(g, versao, estab.pgtoPJ, pgtoPJ::lista,
                      [&](const TpgtoPJCollectionItem& pj) { escreverInfoProcJud(g, versao, pj.infoProcJud); });
        g.wGrupo(QStringLiteral("/pgtoResidBR"));
    }
    // A sibling of pgtoResidBR with a test of its own: an establishment may have both groups,
    // either one or neither.
    if (pagoNoExterior(estab.pgtoResidExt))
        EscreverGrupo<TpgtoResidExt, TVersaoReinf>(g, versao, QStringLiteral("pgtoResidExt"), estab.pgtoResidExt,
                                                   pgtoResidExt::campos);
}

}  // namespace

bool TevtPgtosDivs::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtPgtosDivs, QStringLiteral("evtPgtosDivs"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        Gerador.wGrupo(QStringLiteral("ideBenef"));
        EscreverCampos<TideBenef>(ideBenef, ideBenef::campos);
        // No test here: both inner groups are written even with an empty address. The tag is
        // opened by hand because the group has no fields of its own.
        Gerador.wGrupo(QStringLiteral("infoResidExt"));
        EscreverGrupo<TinfoEnder>(QStringLiteral("infoEnder"), ideBenef.infoResidExt.infoEnder, infoEnder::campos);
        EscreverGrupo<TinfoFiscal>(QStringLiteral("infoFiscal"), ideBenef.infoResidExt.infoFiscal, infoFiscal::campos);
        Gerador.wGrupo(QStringLiteral("/infoResidExt"));
        // dtLaudo is the group's only field and a required one, so a null date has to skip the
        // whole group.
        if (!ideBenef.infoMolestia.dtLaudo.isNull())
            EscreverGrupo<TinfoMolestia>(QStringLiteral("infoMolestia"), ideBenef.infoMolestia, infoMolestia::campos);
        // Opened before the list and closed after it, so one infoPgto holds all the establishments
        // and is there even when the list is empty.
        Gerador.wGrupo(QStringLiteral("infoPgto"));
        EscreverLista(Gerador, VersaoDF, ideBenef.ideEstab, ideEstab::lista, [&](const TideEstabCollectionItem& estab) {
            escreverEstabelecimento(Gerador, VersaoDF, estab);
        });
        Gerador.wGrupo(QStringLiteral("/infoPgto"));
        Gerador.wGrupo(QStringLiteral("/ideBenef"));
    });
}

}  // namespace fiscal::events::reinf
