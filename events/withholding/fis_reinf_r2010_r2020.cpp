/*
 * Writes the bodies of the R-2010 and R-2020 events as XML through the event's writer. Each group
 * is a static table of rows holding type, tag, size limits, occurrence and the value to read, and
 * the template escreverServicos walks those tables for both events. Each GerarXML only supplies
 * its schema, tags, parties and tables. Output order is the order of the calls and of the rows, so
 * moving either changes the document. Totals go out as the caller filled them; nothing here sums
 * the invoices.
 */
#include "fis_reinf_r2010_r2020.h"

#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

// The rows of each group, in the layout's order. Optional amounts (occurrence
// 0) are left out when they are 0, optional texts when they are blank.

FR_TABELA(totais, TServicosRetencao,
    FR_C(tcDe2, "vlrTotalBruto", 1, 14, 1, x.vlrTotalBruto),
    FR_C(tcDe2, "vlrTotalBaseRet", 1, 14, 1, x.vlrTotalBaseRet),
    FR_C(tcDe2, "vlrTotalRetPrinc", 1, 14, 1, x.vlrTotalRetPrinc),
    FR_C(tcDe2, "vlrTotalRetAdic", 1, 14, 0, x.vlrTotalRetAdic),
    FR_C(tcDe2, "vlrTotalNRetPrinc", 1, 14, 0, x.vlrTotalNRetPrinc),
    FR_C(tcDe2, "vlrTotalNRetAdic", 1, 14, 0, x.vlrTotalNRetAdic))

FR_LISTA(nfs, TnfsCollectionItem, "nfs", 999, "Lista de Notas Fiscais",
    FR_C(tcStr, "serie", 1, 5, 1, x.serie),
    FR_C(tcStr, "numDocto", 1, 15, 1, x.numDocto),
    FR_C(tcDat, "dtEmissaoNF", 10, 10, 1, x.dtEmissaoNF),
    FR_C(tcDe2, "vlrBruto", 1, 14, 1, x.vlrBruto),
    FR_C(tcStr, "obs", 1, 250, 0, x.obs))

FR_LISTA(infoTpServ, TinfoTpServCollectionItem, "infoTpServ", 9, "Lista de Informações sobre os tipos de serviços",
    FR_C(tcStr, "tpServico", 1, 9, 1, x.tpServico),
    FR_C(tcDe2, "vlrBaseRet", 1, 14, 1, x.vlrBaseRet),
    FR_C(tcDe2, "vlrRetencao", 1, 14, 1, x.vlrRetencao),
    FR_C(tcDe2, "vlrRetSub", 1, 14, 0, x.vlrRetSub),
    FR_C(tcDe2, "vlrNRetPrinc", 1, 14, 0, x.vlrNRetPrinc),
    FR_C(tcDe2, "vlrServicos15", 1, 14, 0, x.vlrServicos15),
    FR_C(tcDe2, "vlrServicos20", 1, 14, 0, x.vlrServicos20),
    FR_C(tcDe2, "vlrServicos25", 1, 14, 0, x.vlrServicos25),
    FR_C(tcDe2, "vlrAdicional", 1, 14, 0, x.vlrAdicional),
    FR_C(tcDe2, "vlrNRetAdic", 1, 14, 0, x.vlrNRetAdic))

FR_LISTA(infoProcRetPr, TinfoProcRetPrCollectionItem, "infoProcRetPr", 50, "Lista de Processos",
    FR_C(tcStr, "tpProcRetPrinc", 1, 1, 1, TpProcDoLeiaute(x.tpProcRetPrinc, x.nrProcRetPrinc)),
    FR_C(tcStr, "nrProcRetPrinc", 1, 21, 1, x.nrProcRetPrinc),
    FR_C(tcInt, "codSuspPrinc", 1, 14, 0, x.codSuspPrinc),
    FR_C(tcDe2, "valorPrinc", 1, 14, 1, x.valorPrinc))

FR_LISTA(infoProcRetAd, TinfoProcRetAdCollectionItem, "infoProcRetAd", 50, "Lista de Processos",
    FR_C(tcStr, "tpProcRetAdic", 1, 1, 1, TpProcDoLeiaute(x.tpProcRetAdic, x.nrProcRetAdic)),
    FR_C(tcStr, "nrProcRetAdic", 1, 21, 1, x.nrProcRetAdic),
    FR_C(tcInt, "codSuspAdic", 1, 14, 0, x.codSuspAdic),
    FR_C(tcDe2, "valorAdic", 1, 14, 1, x.valorAdic))

FR_TABELA(ideEstabObra, TideEstabObra,
    FR_C(tcStr, "tpInscEstab", 1, 1, 1, TpInscricaoToStr(x.tpInscEstab)),
    FR_C(tcStr, "nrInscEstab", 1, 14, 1, x.nrInscEstab),
    FR_C(tcStr, "indObra", 1, 1, 1, indObraToStr(x.indObra)))

// idePrestServ: the provider before the totals, indCPRB after them.
namespace idePrestServ {
using G = TidePrestServ;
// Split from depois because the totals, which live in the base TServicosRetencao, go between the
// two. A row added here comes out before vlrTotalBruto.
const TCampoReinf<G> antes[] = {
    FR_C(tcStr, "cnpjPrestador", 14, 14, 1, x.cnpjPrestador),
};
const TCampoReinf<G> depois[] = {
    FR_C(tcStr, "indCPRB", 1, 1, 1, indCPRBToStr(x.indCPRB)),
};
}  // namespace idePrestServ

// No indObra row here: R-2020 reports it for the customer, in ideTomador, while R-2010 reports it
// for the establishment, in ideEstabObra.
FR_TABELA(ideEstabPrest, TideEstabPrest,
    FR_C(tcStr, "tpInscEstabPrest", 1, 1, 1, TpInscricaoToStr(x.tpInscEstabPrest)),
    FR_C(tcStr, "nrInscEstabPrest", 1, 14, 1, x.nrInscEstabPrest))

// ideTomador: the customer, then the totals.
FR_TABELA(ideTomador, TideTomador,
    FR_C(tcStr, "tpInscTomador", 1, 1, 1, TpInscricaoToStr(x.tpInscTomador)),
    FR_C(tcStr, "nrInscTomador", 1, 14, 1, x.nrInscTomador),
    FR_C(tcStr, "indObra", 1, 1, 1, indObraToStr(x.indObra)))

void escreverTotais(TGerador& g, TVersaoReinf versao, const TServicosRetencao& s)
{
    // The party arrives as its base struct, so one table serves both TidePrestServ and
    // TideTomador. With no additional withholding and nothing suspended, the three optional rows
    // drop out and only gross, base and main withholding remain.
    EscreverCampos<TServicosRetencao, TVersaoReinf>(g, versao, s, totais::campos);
}

// The invoices with their kinds of service, then the lawsuits of each kind.
void escreverNotasEProcessos(TGerador& g, TVersaoReinf versao, const TServicosRetencao& s)
{
    // The lambda nests the kinds of service inside the invoice they belong to. Two invoices with
    // one and three kinds give an nfs holding one infoTpServ, then an nfs holding three.
    EscreverLista(g, versao, s.nfs, nfs::lista,
                  [&](const TnfsCollectionItem& nf) { EscreverLista(g, versao, nf.infoTpServ, infoTpServ::lista); });
    // Lawsuits belong to the party and not to an invoice, so both lists wait until the last nfs is
    // written.
    EscreverLista(g, versao, s.infoProcRetPr, infoProcRetPr::lista);
    EscreverLista(g, versao, s.infoProcRetAd, infoProcRetAd::lista);
}

// Both services events: the info group, the establishment, the other party
// (its rows before the totals and after them), the invoices and lawsuits.
template <typename E, typename P>
void escreverServicos(TGerador& g, TVersaoReinf v, const QString& info, const QString& tagEstab, const E& estab,
                      std::span<const TCampoReinf<E>> camposEstab, const QString& tagParte, const P& parte,
                      std::span<const TCampoReinf<P>> antes, std::span<const TCampoReinf<P>> depois = {})
{
    // Groups open from the outside in and close in reverse at the end; a name starting with a
    // slash closes the group. A new group needs both calls, or the XML is left unbalanced.
    g.wGrupo(info);
    g.wGrupo(tagEstab);
    EscreverCampos<E, TVersaoReinf>(g, v, estab, camposEstab);
    g.wGrupo(tagParte);
    EscreverCampos<P, TVersaoReinf>(g, v, parte, antes);
    escreverTotais(g, v, parte);
    // R-2020 passes no depois, so the span is empty, no row is written and the invoices follow the
    // totals directly.
    EscreverCampos<P, TVersaoReinf>(g, v, parte, depois);
    escreverNotasEProcessos(g, v, parte);
    g.wGrupo(QStringLiteral("/") + tagParte);
    g.wGrupo(QStringLiteral("/") + tagEstab);
    g.wGrupo(QStringLiteral("/") + info);
}

}  // namespace

bool TevtServTom::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtTomadorServicos, QStringLiteral("evtServTom"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        const TideEstabObra& estab = infoServTom.ideEstabObra;
        // Both template arguments are spelled out because the compiler cannot deduce a span's
        // element type from a plain array; once they are given, the arrays of rows convert to
        // spans.
        escreverServicos<TideEstabObra, TidePrestServ>(Gerador, VersaoDF, QStringLiteral("infoServTom"),
                                                       QStringLiteral("ideEstabObra"), estab, ideEstabObra::campos,
                                                       QStringLiteral("idePrestServ"), estab.idePrestServ,
                                                       idePrestServ::antes, idePrestServ::depois);
    });
}

bool TevtServPrest::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevtPrestadorServicos, QStringLiteral("evtServPrest"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        const TideEstabPrest& estab = infoServPrest.ideEstabPrest;
        // The customer's own rows, indObra included, all precede the totals, so one table is
        // enough and the last parameter keeps its empty default.
        escreverServicos<TideEstabPrest, TideTomador>(Gerador, VersaoDF, QStringLiteral("infoServPrest"),
                                                      QStringLiteral("ideEstabPrest"), estab, ideEstabPrest::campos,
                                                      QStringLiteral("ideTomador"), estab.ideTomador,
                                                      ideTomador::campos);
    });
}

}  // namespace fiscal::events::reinf
