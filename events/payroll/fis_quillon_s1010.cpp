/*
 * Builds the XML of the rubric table event from the groups a caller has filled. GerarXML hands
 * GerarDocumento a callback that writes the event and employer identification and then calls
 * GerarTabela, which is given one callback for the rubric's key and one for its data. The field
 * tables pair each tag with its size limits and the expression that reads its value, and their
 * order is the order of the fields in the XML. VersaoDF decides which fields and process groups
 * the layout has, so it must be set before GerarXML runs.
 */
#include "fis_quillon_s1010.h"

#include "fis_gerador_campos.h"
#include "fis_quillon_campos_folha.h"
#include "fis_quillon_conversao.h"

namespace fiscal::events {

namespace {

using enum TFisTipoCampo;
using V = TVersaoQuillon;

using namespace campos_folha;

namespace ideRubrica {
using G = TIdeRubrica;
// Both validity fields are text of exactly seven characters: "2024-01" fits, "2024-1" is one
// short. The start is marked as required (1) and the end as optional (0), so a rubric can stay
// open-ended.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "codRubr", 1, 30, 1, x.CodRubr),
    FR_C(tcStr, "ideTabRubr", 1, 8, 1, x.ideTabRubr),
    FR_C(tcStr, "iniValid", 7, 7, 1, x.iniValid),
    FR_C(tcStr, "fimValid", 7, 7, 0, x.fimValid),
};
}  // namespace ideRubrica

namespace dadosRubrica {
using G = TDadosRubrica;
// The three conditional fields need two things at once: a layout that knows the field and a value
// other than the "none" one. Below veS01_03_00 a filled codIncPisPasep is therefore left out
// without a warning.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "dscRubr", 1, 100, 1, x.dscRubr),
    FR_C(tcInt, "natRubr", 1, 4, 1, x.natRubr),
    FR_C(tcStr, "tpRubr", 1, 1, 1, cod(x.tpRubr)),
    FR_C(tcStr, "codIncCP", 2, 2, 1, cod(x.codIncCP)),
    // The schema types it as a number: "09" goes as 9, "00" as 0.
    FR_C(tcInt, "codIncIRRF", 1, 4, 1, cod(x.codIncIRRF)),
    FR_C(tcStr, "codIncFGTS", 2, 2, 1, cod(x.codIncFGTS)),
    FR_CS(tcStr, "codIncCPRP", 2, 2, 1, cod(x.codIncCPRP),
          v >= V::veS01_00_00 && x.codIncCPRP != tpCodIncCPRP::cicpNenhum),
    FR_CS(tcStr, "codIncPisPasep", 2, 2, 1, cod(x.codIncPisPasep),
          v >= V::veS01_03_00 && x.codIncPisPasep != tpCodIncPISPASEP::ciPISPASEPNenhum),
    FR_CS(tcStr, "tetoRemun", 1, 1, 1, cod(x.tetoRemun),
          v >= V::veS01_00_00 && x.tetoRemun != tpSimNaoFacultativo::snfNada),
    FR_C(tcStr, "observacao", 0, 255, 0, x.observacao),
};
}  // namespace dadosRubrica

namespace processoCP {
using G = TIdeProcessoCPCollectionItem;
// tpProc and ExtDecisao belong to the item itself; the number and the suspension code are
// inherited from TProcesso.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "tpProc", 1, 1, 1, cod(x.tpProc)),
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
    FR_C(tcStr, "extDecisao", 1, 1, 1, cod(x.ExtDecisao)),
    FR_C(tcStr, "codSusp", 1, 14, 1, x.codSusp),
};
}  // namespace processoCP

// An FGTS process is its number only from S-1.1 on: those schemas have no
// suspension code in it.
namespace processoFGTS {
using G = TProcesso;
// A codSusp filled in the item is not written through this table.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "nrProc", 1, 21, 1, x.nrProc),
};
}  // namespace processoFGTS

namespace processoPisPasep {
using G = TIdeProcessoPisPasepCollectionItem;
// The number is limited to 20 characters here, against 21 in the two tables above.
const TCampoDesc<G> campos[] = {
    FR_C(tcStr, "nrProc", 1, 20, 1, x.nrProc),
    FR_C(tcStr, "codSusp", 1, 14, 1, x.codSusp),
};
}  // namespace processoPisPasep

// Every item is written; the layout allows 99 per list.
void alertaProcessos(TGerador& g, int quantidade, const QString& tag, const QString& descricao)
{
    // Exactly 99 items pass in silence and 100 raise the warning. It comes after the items were
    // written, so it reports the excess and does not cut the list.
    if (quantidade > 99)
        g.wAlerta(QString(), tag, descricao, kMsgOcorrenciasMaior + QStringLiteral("99"));
}

// The callers name both template arguments, because G cannot be deduced from a plain array passed
// as a span.
template <typename Lista, typename G>
void escreverProcessos(TGerador& g, TVersaoQuillon v, const Lista& lista, const QString& tag,
                       std::span<const TCampoDesc<G>> campos, const QString& descricao)
{
    // Each item becomes a group of its own under the same tag, so an empty list writes nothing.
    for (const auto& item : lista)
        EscreverGrupo<G, TVersaoQuillon>(g, v, tag, item, campos);
    alertaProcessos(g, lista.Count(), tag, descricao);
}

}  // namespace

bool TEvtTabRubrica::GerarXML()
{
    return GerarDocumento(QStringLiteral("evtTabRubrica"), QStringLiteral("evtTabRubrica"), IdeEmpregador.NrInsc,
                          [this] {
                              GerarIdeEvento(IdeEvento);
                              GerarIdeEmpregador(IdeEmpregador);
                              // The new validity goes as a null pointer when it was never touched.
                              // Asking novaValidadInst first matters, since the getter would
                              // create the group just by being called.
                              GerarTabela(
                                  QStringLiteral("infoRubrica"),
                                  [this] {
                                      EscreverGrupo<TIdeRubrica, TVersaoQuillon>(
                                          Gerador, VersaoDF, QStringLiteral("ideRubrica"), InfoRubrica.ideRubrica,
                                          ideRubrica::campos);
                                  },
                                  [this] { gerarDadosRubrica(); },
                                  InfoRubrica.novaValidadInst() ? &InfoRubrica.novaValidade() : nullptr,
                                  TRegraNovaValidade::GrupoComInicio);
                          });
}

void TEvtTabRubrica::gerarDadosRubrica()
{
    // Reached through the getter: an untouched group is written with the
    // first value of each code.
    TDadosRubrica& dados = InfoRubrica.DadosRubrica();
    const TVersaoQuillon v = VersaoDF;
    const QString cp = QStringLiteral("ideProcessoCP");
    const QString irrf = QStringLiteral("ideProcessoIRRF");
    const QString fgts = QStringLiteral("ideProcessoFGTS");
    const QString pisPasep = QStringLiteral("ideProcessoPisPasep");
    // The processoCP and PIS/PASEP lists use this text as it is; the other two add their tag, as
    // in "Lista de Processos: ideProcessoIRRF".
    const QString lista = QStringLiteral("Lista de Processos");
    Gerador.wGrupo(QStringLiteral("dadosRubrica"));
    EscreverCampos<TDadosRubrica, TVersaoQuillon>(Gerador, v, dados, dadosRubrica::campos);
    // Each list is tested with its Inst method before its getter is used, so that building the XML
    // does not create lists the caller left alone.
    if (dados.ideProcessoCPInst())
        escreverProcessos<TIdeProcessoCPCollection, TIdeProcessoCPCollectionItem>(
            Gerador, v, dados.IdeProcessoCP(), cp, processoCP::campos, lista);
    if (dados.ideProcessoIRRFInst()) {
        for (const TProcesso& p : dados.IdeProcessoIRRF())
            GerarProcessoGenerico(irrf, p);
        alertaProcessos(Gerador, dados.IdeProcessoIRRF().Count(), irrf, lista + QStringLiteral(": ") + irrf);
    }
    if (dados.ideProcessoFGTSInst()) {
        for (const TProcesso& p : dados.IdeProcessoFGTS()) {
            // The version is the same for the whole loop: one document never mixes the two forms
            // of the FGTS process.
            if (v >= V::veS01_01_00)
                EscreverGrupo<TProcesso, TVersaoQuillon>(Gerador, v, fgts, p, processoFGTS::campos);
            else
                GerarProcessoGenerico(fgts, p);
        }
        alertaProcessos(Gerador, dados.IdeProcessoFGTS().Count(), fgts, lista + QStringLiteral(": ") + fgts);
    }
    // In an older layout the list is skipped together with its 99-item warning, even when it was
    // filled.
    if (v >= V::veS01_03_00 && dados.ideProcessoPisPasepInst())
        escreverProcessos<TIdeProcessoPisPasepCollection, TIdeProcessoPisPasepCollectionItem>(
            Gerador, v, dados.IdeProcessoPisPasep(), pisPasep, processoPisPasep::campos, lista);
    Gerador.wGrupo(QStringLiteral("/dadosRubrica"));
}

}  // namespace fiscal::events
