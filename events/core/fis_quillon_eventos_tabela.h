/*
 * Expands one macro list into a compile-time array of rows and offers a lookup by kind over it.
 * The list is expanded again wherever another set of declarations must match it, as the collection
 * types do, so adding a row changes the array, its size and those types together. Row order
 * matters twice: it is the order of the container operations, and the row's position serves as the
 * index of the event factories. Nothing here is built at run time, which lets templates check a
 * kind while compiling.
 */
#pragma once
// The 53 payroll event kinds the four containers hold, one row each, in the
// order of every container operation: the container, the property that
// names the kind's collection, the kind, the element the signature
// references, the schema the event is validated against, and whether the
// event reads its fields back from a text it takes in. This table is the
// one place that says which kinds exist and where they go: the collection
// types, the containers' properties and the lookups are all made from it.

#include "fis_quillon_versoes.h"

#include <iterator>

namespace fiscal::events {

// Names which container a row belongs to. The enumerators are spelled exactly like the first macro
// argument, because the row macro pastes that argument after TContainerQuillon:: and a different
// spelling would not compile.
enum class TContainerQuillon { Iniciais, Tabelas, NaoPeriodicos, Periodicos };

// X(container, property, kind, signing element, schema, read back)
#define FIS_QUILLON_EVENTOS_CONTAINERS(X)                                                       \
    X(Iniciais, S1000, teS1000, "evtInfoEmpregador", schevtInfoEmpregador, false)               \
    X(Iniciais, S1005, teS1005, "evtTabEstab", schevtTabEstab, false)                           \
    X(Tabelas, S1010, teS1010, "evtTabRubrica", schevtTabRubrica, true)                         \
    X(Tabelas, S1020, teS1020, "evtTabLotacao", schevtTabLotacao, false)                        \
    X(Tabelas, S1030, teS1030, "evtTabCargo", schevtTabCargo, false)                            \
    X(Tabelas, S1035, teS1035, "evtTabCarreira", schevtTabCarreira, false)                      \
    X(Tabelas, S1040, teS1040, "evtTabFuncao", schevtTabFuncao, false)                          \
    X(Tabelas, S1050, teS1050, "evtTabHorTur", schevtTabHorTur, false)                          \
    X(Tabelas, S1060, teS1060, "evtTabAmbiente", schevtTabAmbiente, true)                       \
    X(Tabelas, S1070, teS1070, "evtTabProcesso", schevtTabProcesso, false)                      \
    X(Tabelas, S1080, teS1080, "evtTabOperPort", schevtTabOperPort, false)                      \
    X(NaoPeriodicos, S2190, teS2190, "evtAdmPrelim", schevtAdmPrelim, false)                    \
    X(NaoPeriodicos, S2200, teS2200, "evtAdmissao", schevtAdmissao, true)                       \
    X(NaoPeriodicos, S2205, teS2205, "evtAltCadastral", schevtAltCadastral, false)              \
    X(NaoPeriodicos, S2206, teS2206, "evtAltContratual", schevtAltContratual, false)            \
    X(NaoPeriodicos, S2210, teS2210, "evtCAT", schevtCAT, true)                                 \
    X(NaoPeriodicos, S2220, teS2220, "evtMonit", schevtMonit, true)                             \
    X(NaoPeriodicos, S2221, teS2221, "evtToxic", schEvtToxic, false)                            \
    X(NaoPeriodicos, S2230, teS2230, "evtAfastTemp", schevtAfastTemp, false)                    \
    X(NaoPeriodicos, S2231, teS2231, "evtCessao", schevtCessao, false)                          \
    X(NaoPeriodicos, S2240, teS2240, "evtExpRisco", schevtExpRisco, true)                       \
    X(NaoPeriodicos, S2245, teS2245, "evtTreiCap", schEvtTreiCap, false)                        \
    X(NaoPeriodicos, S2250, teS2250, "evtAvPrevio", schevtAvPrevio, false)                      \
    X(NaoPeriodicos, S2260, teS2260, "evtConvInterm", schevtConvInterm, false)                  \
    X(NaoPeriodicos, S2298, teS2298, "evtReintegr", schevtReintegr, false)                      \
    X(NaoPeriodicos, S2299, teS2299, "evtDeslig", schevtDeslig, false)                          \
    X(NaoPeriodicos, S2300, teS2300, "evtTSVInicio", schevtTSVInicio, false)                    \
    X(NaoPeriodicos, S2306, teS2306, "evtTSVAltContr", schevtTSVAltContr, false)                \
    X(NaoPeriodicos, S2399, teS2399, "evtTSVTermino", schevtTSVTermino, false)                  \
    X(NaoPeriodicos, S2400, teS2400, "evtCdBenefIn", schevtCdBenefIn, false)                    \
    X(NaoPeriodicos, S2405, teS2405, "evtCdBenefAlt", schevtCdBenefAlt, false)                  \
    X(NaoPeriodicos, S2410, teS2410, "evtCdBenIn", schevtCdBenIn, false)                        \
    X(NaoPeriodicos, S2416, teS2416, "evtCdBenAlt", schevtCdBenAlt, false)                      \
    X(NaoPeriodicos, S2418, teS2418, "evtReativBen", schevtReativBen, false)                    \
    X(NaoPeriodicos, S2420, teS2420, "evtCdBenTerm", schevtCdBenTerm, false)                    \
    X(NaoPeriodicos, S2500, teS2500, "evtProcTrab", schevtProcTrab, false)                      \
    X(NaoPeriodicos, S2501, teS2501, "evtContProc", schevtContProc, false)                      \
    X(NaoPeriodicos, S2555, teS2555, "evtConsolidContProc", schEvtConsolidContProc, false)      \
    X(NaoPeriodicos, S3000, teS3000, "evtExclusao", schevtExclusao, false)                      \
    X(NaoPeriodicos, S3500, teS3500, "evtExcProcTrab", schevtExcProcTrab, false)                \
    X(Periodicos, S1200, teS1200, "evtRemun", schevtRemun, false)                               \
    X(Periodicos, S1202, teS1202, "evtRmnRPPS", schevtRmnRPPS, false)                           \
    X(Periodicos, S1207, teS1207, "evtBenPrRP", schevtBenPrRP, false)                           \
    X(Periodicos, S1210, teS1210, "evtPgtos", schevtPgtos, false)                               \
    X(Periodicos, S1220, teS1220, "evtInfoIR", schevtInfoIR, false)                             \
    X(Periodicos, S1250, teS1250, "evtAqProd", schevtAqProd, false)                             \
    X(Periodicos, S1260, teS1260, "evtComProd", schevtComProd, false)                           \
    X(Periodicos, S1270, teS1270, "evtContratAvNP", schevtContratAvNP, false)                   \
    X(Periodicos, S1280, teS1280, "evtInfoComplPer", schevtInfoComplPer, false)                 \
    X(Periodicos, S1295, teS1295, "evtTotConting", schevtTotConting, false)                     \
    X(Periodicos, S1298, teS1298, "evtReabreEvPer", schevtReabreEvper, false)                   \
    X(Periodicos, S1299, teS1299, "evtFechaEvPer", schevtFechaEvPer, false)                     \
    X(Periodicos, S1300, teS1300, "evtContrSindPatr", schevtContrSindPatr, false)

// One row as plain data with static lifetime. Collections keep a pointer to their row instead of a
// copy, which works because the array is never destroyed while the program runs.
struct TLinhaEventoContainer {
    TContainerQuillon Container;
    // Made by stringizing the macro's property argument, so it cannot drift from the name of the
    // collection type: S2220 gives "S2220" here and TS2220Collection there.
    const char* Propriedade;  // "S2220"
    TTipoEvento TipoEvento;
    // Name of the XML element the signature refers to, for example "evtMonit" for teS2220. It is
    // typed by hand in each row and, unlike the kind and the schema, no compiler check covers its
    // spelling.
    const char* ElementoAssinatura;
    TQuillonSchema Schema;
    // True in six rows: S1010, S1060, S2200, S2210, S2220 and S2240.
    bool LerXML;
};

// Turns one list entry into one initializer. The trailing comma separates it from the next row,
// and the kind and schema are qualified with their enums, so a misspelt enumerator stops the
// build.
#define FIS_QUILLON_LINHA_EVENTO(C, P, T, E, S, L) \
    TLinhaEventoContainer{TContainerQuillon::C, #P, TTipoEvento::T, E, TQuillonSchema::S, L},
// Being inline, the array is one object across all translation units. That matters because callers
// subtract its address from a row pointer to get an index, which is only meaningful within the
// same array.
inline constexpr TLinhaEventoContainer kEventosContainers[] = {FIS_QUILLON_EVENTOS_CONTAINERS(FIS_QUILLON_LINHA_EVENTO)};
#undef FIS_QUILLON_LINHA_EVENTO
inline constexpr int kQuantidadeEventosContainers = static_cast<int>(std::size(kEventosContainers));
// Guards against a row lost or added by accident: 2 initial, 9 table, 29 non-periodic and 13
// periodic rows make 53. A deliberate change to the list must change this number too.
static_assert(kQuantidadeEventosContainers == 53);

// The row of a kind; nullptr for a kind no container holds.
constexpr const TLinhaEventoContainer* LinhaEventoContainer(TTipoEvento tipo)
{
    // A linear scan that stops at the first match, so a kind listed twice would always answer its
    // first row. As a constexpr function it also runs in static_assert, where
    // TQuillonColecaoDoTipo rejects a kind without a row.
    for (const TLinhaEventoContainer& linha : kEventosContainers)
        if (linha.TipoEvento == tipo)
            return &linha;
    // Callers must test for this before using the row: posicao in the collection code turns it
    // into an exception.
    return nullptr;
}

}  // namespace fiscal::events
