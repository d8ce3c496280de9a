/*
 * Writes two events that share the income tax part of a lawsuit: evtBenefNId, payments to
 * beneficiaries who are not identified, and evtRetRec, income received from one source, identified
 * by cnpjFont. Both open ideEstab, then go through the natures of income and, under each, its
 * payments or receipts. The innermost callback of both is escreverInfoProcRet, which adds the
 * lawsuits inside the current item. The nesting of the callbacks is the nesting of the elements,
 * so a call moved out of its callback lands in another group.
 */
#include "fis_reinf_r4040_r4080.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

namespace {

using enum TFisTipoCampo;

// What infoProcRet suspends of the income tax, after the lawsuit itself.
FR_TABELA(valoresSuspIR, TinfoProcRetIR,
    FR_C(tcDe2, "vlrBaseSuspIR", 1, 14, 0, x.vlrBaseSuspIR),
    FR_C(tcDe2, "vlrNIR", 1, 14, 0, x.vlrNIR),
    FR_C(tcDe2, "vlrDepIR", 1, 14, 0, x.vlrDepIR))

FR_TABELA(ideEstab4040, r4040::TideEstab,
    FR_V(tcStr, "ideEvtAdic", 1, 8, 0, x.ideEvtAdic, TVersaoReinf::v2_01_02))

FR_TABELA(ideNat, r4040::TideNatCollectionItem,
    FR_C(tcStr, "natRend", 5, 5, 1, x.natRend))

FR_TABELA(infoPgto4040, r4040::TinfoPgtoCollectionItem,
    FR_C(tcDat, "dtFG", 10, 10, 1, x.dtFG),
    FR_C(tcDe2, "vlrLiq", 1, 14, 0, x.vlrLiq),
    FR_C(tcDe2, "vlrBaseIR", 1, 14, 1, x.vlrBaseIR),
    FR_C(tcDe2, "vlrIR", 1, 14, 0, x.vlrIR),
    FR_V(tcDat, "dtEscrCont", 1, 10, 0, x.dtEscrCont, TVersaoReinf::v2_01_02),
    FR_C(tcStr, "descr", 1, 200, 1, x.descr))

FR_TABELA(ideFont, r4080::TideFont,
    FR_C(tcStr, "cnpjFont", 14, 14, 1, x.cnpjFont))

FR_LISTA(ideRend, r4080::TideRendCollectionItem, "ideRend", 100, "Identificação do rendimento",
    FR_C(tcStr, "natRend", 5, 5, 1, x.natRend),
    FR_C(tcStr, "observ", 1, 200, 0, x.observ))

FR_LISTA(infoRec, r4080::TinfoRecCollectionItem, "infoRec", 999, "Informações relativas ao recebimento do rendimento",
    FR_C(tcDat, "dtFG", 10, 10, 1, x.dtFG),
    FR_C(tcDe2, "vlrBruto", 1, 14, 1, x.vlrBruto),
    FR_C(tcDe2, "vlrBaseIR", 1, 14, 1, x.vlrBaseIR),
    FR_C(tcDe2, "vlrIR", 1, 14, 1, x.vlrIR),
    FR_V(tcStr, "observ", 1, 200, 0, x.observ, TVersaoReinf::v2_01_02))

const char* const kPgtosNaoIdentificados = "Informações de pagamentos a beneficiários não indentificados";

// The limit of 31 counts the payments of one nature, not of the establishment: with the 3 natures
// allowed from v2_01_02 on, an event can hold 93 within its limits, and 62 with the 2 of earlier
// layouts. The description is also used for ideNat, so editing it changes both.
const TRepeticao<r4040::TinfoPgtoCollectionItem> kInfoPgto4040{"infoPgto", 31, kPgtosNaoIdentificados,
                                                                infoPgto4040::campos};

// The natures of income an establishment's event takes: what the
// government's schema of the layout allows.
int maximoNaturezas(TVersaoReinf versao) { return VersaoAPartirDe(versao, TVersaoReinf::v2_01_02) ? 3 : 2; }

// A free function, so the generator and the layout version come in as arguments instead of from
// the event. Both events pass the same collection type, and a field added to valoresSuspIR appears
// in both.
void escreverInfoProcRet(TGerador& g, TVersaoReinf versao, const TinfoProcRetIRCollection& processos)
{
    // The shared repetition writes the lawsuit's type, number and suspension code; the callback
    // then adds the three income tax amounts to the same group.
    EscreverLista(g, versao, processos, RepeticaoInfoProcRet(), [&](const TinfoProcRetIR& proc) {
        EscreverCampos<TinfoProcRetIR, TVersaoReinf>(g, versao, proc, valoresSuspIR::campos);
    });
}

}  // namespace

bool TevtBenefNId::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevt4040PagtoBenefNaoIdentificado, QStringLiteral("evtBenefNId"), ideContri,
                          [this] {
                              GerarIdeEvento2(ideEvento);
                              GerarIdeContri(ideContri);
                              Gerador.wGrupo(QStringLiteral("ideEstab"));
                              EscreverIdeEstabPagador(Gerador, VersaoDF, ideEstab);
                              // Continues ideEstab after the registration fields: ideEvtAdic
                              // belongs to the establishment in this event, not to a beneficiary,
                              // and is written from v2_01_02 on.
                              EscreverCampos<r4040::TideEstab>(ideEstab, ideEstab4040::campos);
                              // Built on each call, unlike kInfoPgto4040, because its limit
                              // depends on this event's VersaoDF.
                              const TRepeticao<r4040::TideNatCollectionItem> naturezas{
                                  "ideNat", maximoNaturezas(VersaoDF), kPgtosNaoIdentificados, ideNat::campos};
                              EscreverLista(Gerador, VersaoDF, ideEstab.ideNat, naturezas,
                                            [&](const r4040::TideNatCollectionItem& nat) {
                                                EscreverLista(Gerador, VersaoDF, nat.infoPgto, kInfoPgto4040,
                                                              [&](const r4040::TinfoPgtoCollectionItem& pgto) {
                                                                  escreverInfoProcRet(Gerador, VersaoDF,
                                                                                      pgto.infoProcRet);
                                                              });
                                            });
                              Gerador.wGrupo(QStringLiteral("/ideEstab"));
                          });
}

bool TevtRetRec::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevt4080RetencaoRecebimento, QStringLiteral("evtRetRec"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        Gerador.wGrupo(QStringLiteral("ideEstab"));
        EscreverIdeEstabPagador(Gerador, VersaoDF, ideEstab);
        // An event holds a single source, not a list, so ideFont is opened once and
        // unconditionally, even when cnpjFont is empty or there is no income under it.
        const r4080::TideFont& fonte = ideEstab.ideFont;
        Gerador.wGrupo(QStringLiteral("ideFont"));
        EscreverCampos<r4080::TideFont>(fonte, ideFont::campos);
        EscreverLista(Gerador, VersaoDF, fonte.ideRend, ideRend::lista, [&](const r4080::TideRendCollectionItem& rend) {
            EscreverLista(Gerador, VersaoDF, rend.infoRec, infoRec::lista,
                          [&](const r4080::TinfoRecCollectionItem& rec) {
                // Runs once per infoRec, so each receipt carries its own lawsuits rather than
                // sharing those of its nature of income.
                escreverInfoProcRet(Gerador, VersaoDF, rec.infoProcRet);
            });
        });
        Gerador.wGrupo(QStringLiteral("/ideFont"));
        Gerador.wGrupo(QStringLiteral("/ideEstab"));
    });
}

}  // namespace fiscal::events::reinf
