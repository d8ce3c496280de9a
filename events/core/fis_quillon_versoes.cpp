/*
 * Converts layout versions, event kinds, schemas and services to and from their texts, and looks
 * up the matrix that ties an event kind to its XML element, its schema and the layouts it holds
 * for. Everything rests on constant tables; those for versions, kinds, schemas and services are
 * read by the numeric value of the enumeration, so their order must follow its declaration. The
 * matrix is turned once into records, and GetMatrixEventoInfo scans them by one column and a
 * layout. Going from an XML document to its kind, or from a kind to its element name, ends in that
 * same scan.
 */
#include "fis_quillon_versoes.h"

#include "fis_quillon_exception.h"

#include <array>
#include <iterator>
#include <vector>

namespace fiscal::events {

namespace {

using TE = TTipoEvento;
using SC = TQuillonSchema;
using VE = TVersaoQuillon;

// One layout version: its identifier, the code that StrToVersaoQuillonSchemas reads back, and a
// number that stands for it.
struct VersaoInfo {
    const char* nome;
    const char* codigo;
    double numero;
};

// The position of a row is the value of its enumerator, both when reading by version and when a
// found position is cast back, so a new layout must go where the enumeration declares it. The
// numbers rise with the layouts: 2.0402 is followed by 2.05, and the S layouts start at 10.0,
// above the whole 2.x series.
constexpr std::array<VersaoInfo, 7> kVersoes{{
    {"ve02_04_01", "v02_04_01", 2.0401},
    {"ve02_04_02", "v02_04_02", 2.0402},
    {"ve02_05_00", "v02_05_00", 2.05},
    {"veS01_00_00", "v_S_01_00_00", 10.0},
    {"veS01_01_00", "v_S_01_01_00", 10.1},
    {"veS01_02_00", "v_S_01_02_00", 10.2},
    {"veS01_03_00", "v_S_01_03_00", 10.3},
}};

// The identifier and the code of one event kind. The two are searched separately: StrToTipoEvento
// reads codes such as "S-2200", while the matrix lookup by kind expects identifiers such as
// "teS2200". The table has a fixed size, so one row too many does not compile, but a missing row
// does, and leaves null pointers at the end.
struct TipoInfo {
    const char* nome;
    const char* codigo;
};

// In declaration order; the code of every "teS" value is "S-" and its
// digits, written out here so that the table reads as the codes it gives.
constexpr std::array<TipoInfo, kQuantidadeTiposEvento> kTipos{{
    {"teS1000", "S-1000"}, {"teS1005", "S-1005"}, {"teS1010", "S-1010"}, {"teS1020", "S-1020"},
    {"teS1030", "S-1030"}, {"teS1035", "S-1035"}, {"teS1040", "S-1040"}, {"teS1050", "S-1050"},
    {"teS1060", "S-1060"}, {"teS1070", "S-1070"}, {"teS1080", "S-1080"}, {"teS2100", "S-2100"},
    {"teS1200", "S-1200"}, {"teS1202", "S-1202"}, {"teS1207", "S-1207"}, {"teS1210", "S-1210"},
    {"teS1220", "S-1220"}, {"teS1250", "S-1250"}, {"teS1260", "S-1260"}, {"teS1270", "S-1270"},
    {"teS1280", "S-1280"}, {"teS1295", "S-1295"}, {"teS1298", "S-1298"}, {"teS1299", "S-1299"},
    {"teS1300", "S-1300"}, {"teS2190", "S-2190"}, {"teS2200", "S-2200"}, {"teS2205", "S-2205"},
    {"teS2206", "S-2206"}, {"teS2210", "S-2210"}, {"teS2220", "S-2220"}, {"teS2230", "S-2230"},
    {"teS2240", "S-2240"}, {"teS2245", "S-2245"}, {"teS2250", "S-2250"}, {"teS2260", "S-2260"},
    {"teS2298", "S-2298"}, {"teS2299", "S-2299"}, {"teS2300", "S-2300"}, {"teS2305", "S-2305"},
    {"teS2306", "S-2306"}, {"teS2399", "S-2399"}, {"teS2400", "S-2400"}, {"teS3000", "S-3000"},
    {"teS4000", "S-4000"}, {"teS4999", "S-4999"}, {"teS2231", "S-2231"}, {"teS5002", "S-5002"},
    {"teS5003", "S-5003"}, {"teS5011", "S-5011"}, {"teS5012", "S-5012"}, {"teS5013", "S-5013"},
    {"teS2221", "S-2221"}, {"teS2405", "S-2405"}, {"teS2410", "S-2410"}, {"teS5001", "S-5001"},
    {"teS2416", "S-2416"}, {"teS2418", "S-2418"}, {"teS2420", "S-2420"}, {"teS2500", "S-2500"},
    {"teS2501", "S-2501"}, {"teS2555", "S-2555"}, {"teS3500", "S-3500"}, {"teS5501", "S-5501"},
    {"teS5503", "S-5503"}, {"teS8299", "S-8299"},
    {"teConsultaIdentEventos", "S-CONSULTAIDENTEVENTOS"},
    {"teConsultaLoteEventos", "S-CONSULTALOTEEVENTOS"},
    {"teDownloadEventos", "S-DOWNLOADEVENTOS"},
    {"teEnvioLoteEventos", "S-ENVIOLOTEEVENTOS"},
    {"teErro", "S-ERRO"},
    {"teRetornoEnvioLoteEventos", "S-RETORNOENVIOLOTEEVENTOS"},
    {"teRetornoEvento", "S-RETORNOEVENTO"},
    {"teRetornoProcessamentoLote", "S-RETORNOPROCESSAMENTOLOTE"},
    {"teInsApo", "S-EVTINSAPO"},
    {"teAdesao", "S-EVTADESAO"},
    {"teCadInicial", "S-EVTCADINICIAL"},
    {"teASO", "S-EVTASO"},
    {"teNaoIdentificado", ""},
}};

// Value names in declaration order; the schema name drops the "sch".
constexpr std::array<const char*, kQuantidadeSchemas> kSchemas{{
    "schErro", "schConsultaLoteEventos", "schEnvioLoteEventos", "schevtAdesao",
    "schevtAdmissao", "schevtAdmPrelim", "schevtAfastTemp", "schevtAltCadastral",
    "schevtAltContratual", "schevtAqProd", "schevtAvPrevio", "schevtBasesTrab",
    "schevtCdBenefIn", "schevtCadInicial", "schevtCAT", "schevtBenPrRP",
    "schevtComProd", "schevtContratAvNP", "schevtContrSindPatr", "schevtConvInterm",
    "schevtCS", "schevtDeslig", "schevtExclusao", "schevtExpRisco", "schevtFechaEvPer",
    "schevtInfoComplPer", "schevtInfoEmpregador", "schevtInsApo", "schevtIrrf",
    "schevtIrrfBenef", "schevtMonit", "schevtPgtos", "schevtReabreEvper",
    "schevtReintegr", "schevtRemun", "schevtRmnRPPS", "schevtTabAmbiente",
    "schevtTabCargo", "schevtTabCarreira", "schevtTabEstab", "schevtTabFuncao",
    "schevtTabHorTur", "schevtTabLotacao", "schevtTabOperPort", "schevtTabProcesso",
    "schevtTabRubrica", "schevtTotConting", "schevtTSVAltContr", "schevtTSVInicio",
    "schevtTSVTermino", "schRetornoEnvioLoteEventos", "schRetornoEvento",
    "schRetornoProcessamentoLote", "schConsultaIdentEventos", "schDownloadEventos",
    "schEvtToxic", "schEvtTreiCap", "schevtCdBenefAlt", "schevtCdBenIn", "schevtCessao",
    "schevtCdBenAlt", "schevtReativBen", "schevtCdBenTerm", "schNaoIdentificado",
    "schevtProcTrab", "schevtContProc", "schEvtConsolidContProc", "schevtInfoIR",
    "schevtExcProcTrab", "schevtCdBenPrRP",
}};

// Pairs the name of a service with the schema of its request. The value of the TLayOut is the
// position in the table, so the row itself does not name it.
struct LayOutInfo {
    const char* servico;
    TQuillonSchema schema;
};

// LayOutQuillonToServico and LayOutToSchema index this table directly, so exchanging two rows
// would change the service and the schema of both layouts without any compile error.
constexpr std::array<LayOutInfo, 4> kLayOuts{{
    {"EnviarLoteEventos", SC::schEnvioLoteEventos},
    {"ConsultarLoteEventos", SC::schConsultaLoteEventos},
    {"ConsultarIdentificadoresEventos", SC::schConsultaIdentEventos},
    {"DownloadEventos", SC::schDownloadEventos},
}};

// One matrix row as written in the source. It states only the first layout it holds for;
// paraRegistro adds the last one, the same for every row.
struct LinhaInfo {
    TTipoEvento tipo;
    TVersaoQuillon de;
    const char* evento;
    TQuillonSchema schema;
    const char* strEvento;  // nullptr: the same as `evento`
    const char* observacao;
};

// These notes are also searchable: a lookup by meiObservacao compares the whole text, and the
// first row carrying it wins. The note for operational events, for instance, leads to
// teConsultaIdentEventos, the first of them in the matrix.
constexpr const char* kNaoIdentificado = "Evento não identificado";
constexpr const char* kOperacional = "Evento operacional";
constexpr const char* kTotalizador = "TeventoString <> StrEventoToTipoEvento";

// Every row holds up to the newest layout; no row holds for a 2.x layout.
// Where two rows share an element ("NI") the first one wins.
constexpr LinhaInfo kMatriz[] = {
    {TE::teS2555, VE::veS01_03_00, "evtConsolidContProc", SC::schEvtConsolidContProc, nullptr, ""},
    {TE::teS2221, VE::veS01_02_00, "evtToxic", SC::schEvtToxic, nullptr, ""},
    {TE::teS2500, VE::veS01_01_00, "evtProcTrab", SC::schevtProcTrab, nullptr, ""},
    {TE::teS2501, VE::veS01_01_00, "evtContProc", SC::schevtContProc, nullptr, ""},
    {TE::teS3500, VE::veS01_01_00, "evtExcProcTrab", SC::schevtExcProcTrab, nullptr, ""},
    {TE::teS1000, VE::veS01_00_00, "evtInfoEmpregador", SC::schevtInfoEmpregador, nullptr, ""},
    {TE::teS1005, VE::veS01_00_00, "evtTabEstab", SC::schevtTabEstab, nullptr, ""},
    {TE::teS1010, VE::veS01_00_00, "evtTabRubrica", SC::schevtTabRubrica, nullptr, ""},
    {TE::teS1020, VE::veS01_00_00, "evtTabLotacao", SC::schevtTabLotacao, nullptr, ""},
    {TE::teS1070, VE::veS01_00_00, "evtTabProcesso", SC::schevtTabProcesso, nullptr, ""},
    {TE::teS1200, VE::veS01_00_00, "evtRemun", SC::schevtRemun, nullptr, ""},
    {TE::teS1202, VE::veS01_00_00, "evtRmnRPPS", SC::schevtRmnRPPS, nullptr, ""},
    {TE::teS1207, VE::veS01_00_00, "evtBenPrRP", SC::schevtBenPrRP, nullptr, "Até a v2.5 a tag era evtCdBenPrRP"},
    {TE::teS1210, VE::veS01_00_00, "evtPgtos", SC::schevtPgtos, nullptr, ""},
    {TE::teS1260, VE::veS01_00_00, "evtComProd", SC::schevtComProd, nullptr, ""},
    {TE::teS1270, VE::veS01_00_00, "evtContratAvNP", SC::schevtContratAvNP, nullptr, ""},
    {TE::teS1280, VE::veS01_00_00, "evtInfoComplPer", SC::schevtInfoComplPer, nullptr, ""},
    {TE::teS1298, VE::veS01_00_00, "evtReabreEvPer", SC::schevtReabreEvper, nullptr, ""},
    {TE::teS1299, VE::veS01_00_00, "evtFechaEvPer", SC::schevtFechaEvPer, nullptr, ""},
    {TE::teS2190, VE::veS01_00_00, "evtAdmPrelim", SC::schevtAdmPrelim, nullptr, ""},
    {TE::teS2200, VE::veS01_00_00, "evtAdmissao", SC::schevtAdmissao, nullptr, ""},
    {TE::teS2205, VE::veS01_00_00, "evtAltCadastral", SC::schevtAltCadastral, nullptr, ""},
    {TE::teS2206, VE::veS01_00_00, "evtAltContratual", SC::schevtAltContratual, nullptr, ""},
    {TE::teS2210, VE::veS01_00_00, "evtCAT", SC::schevtCAT, nullptr, ""},
    {TE::teS2220, VE::veS01_00_00, "evtMonit", SC::schevtMonit, nullptr, ""},
    {TE::teS2230, VE::veS01_00_00, "evtAfastTemp", SC::schevtAfastTemp, nullptr, ""},
    {TE::teS2231, VE::veS01_00_00, "evtCessao", SC::schevtCessao, nullptr, ""},
    {TE::teS2240, VE::veS01_00_00, "evtExpRisco", SC::schevtExpRisco, nullptr, ""},
    {TE::teS2298, VE::veS01_00_00, "evtReintegr", SC::schevtReintegr, nullptr, ""},
    {TE::teS2299, VE::veS01_00_00, "evtDeslig", SC::schevtDeslig, nullptr, ""},
    {TE::teS2300, VE::veS01_00_00, "evtTSVInicio", SC::schevtTSVInicio, nullptr, ""},
    {TE::teS2306, VE::veS01_00_00, "evtTSVAltContr", SC::schevtTSVAltContr, nullptr, ""},
    {TE::teS2399, VE::veS01_00_00, "evtTSVTermino", SC::schevtTSVTermino, nullptr, ""},
    {TE::teS2400, VE::veS01_00_00, "evtCdBenefIn", SC::schevtCdBenefIn, nullptr, ""},
    {TE::teS2405, VE::veS01_00_00, "evtCdBenefAlt", SC::schevtCdBenefAlt, nullptr, ""},
    {TE::teS2410, VE::veS01_00_00, "evtCdBenIn", SC::schevtCdBenIn, nullptr, ""},
    {TE::teS2416, VE::veS01_00_00, "evtCdBenAlt", SC::schevtCdBenAlt, nullptr, ""},
    {TE::teS2418, VE::veS01_00_00, "evtReativBen", SC::schevtReativBen, nullptr, ""},
    {TE::teS2420, VE::veS01_00_00, "evtCdBenTerm", SC::schevtCdBenTerm, nullptr, ""},
    {TE::teS3000, VE::veS01_00_00, "evtExclusao", SC::schevtExclusao, nullptr, ""},
    {TE::teS8299, VE::veS01_00_00, "evtBaixa", SC::schNaoIdentificado, nullptr, ""},
    {TE::teS1220, VE::veS01_00_00, "S-1220", SC::schNaoIdentificado, nullptr, kNaoIdentificado},
    {TE::teS2100, VE::veS01_00_00, "S-2100", SC::schNaoIdentificado, nullptr, kNaoIdentificado},
    {TE::teS2305, VE::veS01_00_00, "S-2305", SC::schNaoIdentificado, nullptr, kNaoIdentificado},
    {TE::teS4000, VE::veS01_00_00, "NI", SC::schNaoIdentificado, "S-4000", kNaoIdentificado},
    {TE::teS4999, VE::veS01_00_00, "NI", SC::schNaoIdentificado, "S-4999", kNaoIdentificado},
    {TE::teS5001, VE::veS01_00_00, "evtBasesTrab", SC::schevtBasesTrab, "S-5001", kTotalizador},
    {TE::teS5002, VE::veS01_00_00, "evtIrrfBenef", SC::schevtIrrfBenef, "S-5002", kTotalizador},
    {TE::teS5003, VE::veS01_00_00, "evtBasesFGTS", SC::schNaoIdentificado, "S-5003", kTotalizador},
    {TE::teS5011, VE::veS01_00_00, "evtCS", SC::schevtCS, "S-5011", kTotalizador},
    {TE::teS5013, VE::veS01_00_00, "evtFGTS", SC::schNaoIdentificado, "S-5013", kTotalizador},
    {TE::teASO, VE::veS01_00_00, "evtASO", SC::schNaoIdentificado, nullptr, kNaoIdentificado},
    {TE::teAdesao, VE::veS01_00_00, "evtAdesao", SC::schevtAdesao, nullptr, kNaoIdentificado},
    {TE::teCadInicial, VE::veS01_00_00, "evtCadInicial", SC::schevtCadInicial, nullptr, kNaoIdentificado},
    {TE::teConsultaIdentEventos, VE::veS01_00_00, "evtConsultaIdentEventos", SC::schConsultaIdentEventos, nullptr, kOperacional},
    {TE::teConsultaLoteEventos, VE::veS01_00_00, "evtConsultaLoteEventos", SC::schConsultaLoteEventos, nullptr, kOperacional},
    {TE::teDownloadEventos, VE::veS01_00_00, "evtDownloadEventos", SC::schDownloadEventos, nullptr, kOperacional},
    {TE::teEnvioLoteEventos, VE::veS01_00_00, "evtEnvioLoteEventos", SC::schEnvioLoteEventos, nullptr, kOperacional},
    {TE::teErro, VE::veS01_00_00, "evtErro", SC::schErro, nullptr, kOperacional},
    {TE::teInsApo, VE::veS01_00_00, "evtInsApo", SC::schevtInsApo, nullptr, kNaoIdentificado},
    {TE::teRetornoEnvioLoteEventos, VE::veS01_00_00, "evtRetornoEnvioLoteEventos", SC::schRetornoEnvioLoteEventos, nullptr, kOperacional},
    {TE::teRetornoEvento, VE::veS01_00_00, "evtRetornoEvento", SC::schRetornoEvento, nullptr, kOperacional},
    {TE::teRetornoProcessamentoLote, VE::veS01_00_00, "evtRetornoProcessamentoLote", SC::schRetornoProcessamentoLote, nullptr, kOperacional},
};
// The array takes its size from its rows, so without this check a row lost or pasted twice would
// still compile. Change the number together with the rows; it is also what QuantidadeLinhasMatrix
// returns.
static_assert(std::size(kMatriz) == 63);

// One kind and its schema, independent of the matrix. This table answers for kinds the matrix has
// no row for, such as teS1030, and takes no account of when a layout introduced the kind.
struct SchemaDoTipo {
    TTipoEvento tipo;
    TQuillonSchema schema;
};

// The 53 kinds the containers hold, each with the schema its container
// validates against. S-1207 is answered apart: its schema depends on the
// layout.
constexpr SchemaDoTipo kSchemaDoTipo[] = {
    {TE::teS1000, SC::schevtInfoEmpregador}, {TE::teS1005, SC::schevtTabEstab},
    {TE::teS1010, SC::schevtTabRubrica}, {TE::teS1020, SC::schevtTabLotacao},
    {TE::teS1030, SC::schevtTabCargo}, {TE::teS1035, SC::schevtTabCarreira},
    {TE::teS1040, SC::schevtTabFuncao}, {TE::teS1050, SC::schevtTabHorTur},
    {TE::teS1060, SC::schevtTabAmbiente}, {TE::teS1070, SC::schevtTabProcesso},
    {TE::teS1080, SC::schevtTabOperPort}, {TE::teS1200, SC::schevtRemun},
    {TE::teS1202, SC::schevtRmnRPPS}, {TE::teS1207, SC::schevtBenPrRP},
    {TE::teS1210, SC::schevtPgtos}, {TE::teS1220, SC::schevtInfoIR},
    {TE::teS1250, SC::schevtAqProd}, {TE::teS1260, SC::schevtComProd},
    {TE::teS1270, SC::schevtContratAvNP}, {TE::teS1280, SC::schevtInfoComplPer},
    {TE::teS1295, SC::schevtTotConting}, {TE::teS1298, SC::schevtReabreEvper},
    {TE::teS1299, SC::schevtFechaEvPer}, {TE::teS1300, SC::schevtContrSindPatr},
    {TE::teS2190, SC::schevtAdmPrelim}, {TE::teS2200, SC::schevtAdmissao},
    {TE::teS2205, SC::schevtAltCadastral}, {TE::teS2206, SC::schevtAltContratual},
    {TE::teS2210, SC::schevtCAT}, {TE::teS2220, SC::schevtMonit},
    {TE::teS2221, SC::schEvtToxic}, {TE::teS2230, SC::schevtAfastTemp},
    {TE::teS2231, SC::schevtCessao}, {TE::teS2240, SC::schevtExpRisco},
    {TE::teS2245, SC::schEvtTreiCap}, {TE::teS2250, SC::schevtAvPrevio},
    {TE::teS2260, SC::schevtConvInterm}, {TE::teS2298, SC::schevtReintegr},
    {TE::teS2299, SC::schevtDeslig}, {TE::teS2300, SC::schevtTSVInicio},
    {TE::teS2306, SC::schevtTSVAltContr}, {TE::teS2399, SC::schevtTSVTermino},
    {TE::teS2400, SC::schevtCdBenefIn}, {TE::teS2405, SC::schevtCdBenefAlt},
    {TE::teS2410, SC::schevtCdBenIn}, {TE::teS2416, SC::schevtCdBenAlt},
    {TE::teS2418, SC::schevtReativBen}, {TE::teS2420, SC::schevtCdBenTerm},
    {TE::teS2500, SC::schevtProcTrab}, {TE::teS2501, SC::schevtContProc},
    {TE::teS2555, SC::schEvtConsolidContProc}, {TE::teS3000, SC::schevtExclusao},
    {TE::teS3500, SC::schevtExcProcTrab},
};
// Guards the row count as for the matrix: a kind dropped by accident would otherwise go unnoticed
// and be answered with schErro.
static_assert(std::size(kSchemaDoTipo) == 53);

// Gives the table position of an enumerator. The callers index with the result unchecked, so the
// value must be one the enumeration declares.
template <typename E>
int ordinal(E value)
{
    return static_cast<int>(value);
}

// Expands a matrix row into the record handed to callers. The code of the kind comes from kTipos,
// so it is not repeated in the matrix.
TRecMatrixEventoInfo paraRegistro(const LinhaInfo& linha)
{
    TRecMatrixEventoInfo r;
    r.TipoEvento = linha.tipo;
    r.TipoEventoString = TipoEventoToStr(linha.tipo);
    r.VersaoQuillonDe = linha.de;
    // The last layout is fixed here for all rows. If a newer layout joins the enumeration after
    // this one, every lookup for it finds nothing until this value moves along with it.
    r.VersaoQuillonAte = VE::veS01_03_00;
    // Read as UTF-8 like the notes below, whose accented letters would come out garbled through
    // Latin-1.
    r.EventoString = QString::fromUtf8(linha.evento);
    r.Schema = linha.schema;
    // A null strEvento falls back to the element name. It is filled where the two differ: S-4000
    // and S-4999 share the element "NI" but keep "S-4000" and "S-4999" here, which tells them
    // apart in a lookup by this column.
    r.StrEventoToTipoEvento = QString::fromUtf8(linha.strEvento ? linha.strEvento : linha.evento);
    r.Observacao = QString::fromUtf8(linha.observacao);
    return r;
}

// A value named by its identifier, ignoring case; false for a name that is
// no value of the enumeration.
template <typename E, std::size_t N, typename NomeDe>
bool valorPeloNome(const std::array<NomeDe, N>& tabela, const char* NomeDe::*campo, const QString& nome, E& valor)
{
    // The member pointer selects the column, so one search serves identifiers, codes and service
    // names. The position found becomes the value: "s-1010" matches the third row of kTipos,
    // position 2, which is cast to teS1010. On failure the output is left untouched, so callers
    // set it beforehand.
    for (std::size_t i = 0; i < N; ++i) {
        if (nome.compare(QLatin1String(tabela[i].*campo), Qt::CaseInsensitive) == 0) {
            valor = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

// A search of its own because kSchemas holds plain strings, with no member to point to. It expects
// the full identifier: "schevtRemun" is found, but "evtRemun", the form SchemaQuillonToStr
// returns, is not.
bool schemaPeloNome(const QString& nome, TQuillonSchema& valor)
{
    for (std::size_t i = 0; i < kSchemas.size(); ++i) {
        if (nome.compare(QLatin1String(kSchemas[i]), Qt::CaseInsensitive) == 0) {
            valor = static_cast<TQuillonSchema>(i);
            return true;
        }
    }
    return false;
}

// The rows as the lookups hand them out, built once.
const std::vector<TRecMatrixEventoInfo>& linhas()
{
    static const std::vector<TRecMatrixEventoInfo> todas = [] {
        std::vector<TRecMatrixEventoInfo> v;
        v.reserve(std::size(kMatriz));
        for (const LinhaInfo& info : kMatriz)
            v.push_back(paraRegistro(info));
        return v;
    }();
    return todas;
}

// The key of a lookup, the kind and schema names resolved once.
struct Chave {
    TMatrixEventoInfo coluna;
    QString texto;
    TTipoEvento tipo = TTipoEvento::teErro;
    TQuillonSchema schema = TQuillonSchema::schErro;
};

// Compares one row with the key in the chosen column alone; the layout range is tested by the
// caller. Text columns must match exactly, including case, unlike the kind and schema names, which
// were resolved ignoring case.
bool linhaCasa(const TRecMatrixEventoInfo& linha, const Chave& chave)
{
    switch (chave.coluna) {
    case TMatrixEventoInfo::meiTipoEvento:
        return linha.TipoEvento == chave.tipo;
    case TMatrixEventoInfo::meiSchema:
        return linha.Schema == chave.schema;
    case TMatrixEventoInfo::meiTipoEventoString:
        return linha.TipoEventoString == chave.texto;
    case TMatrixEventoInfo::meiVersao:
        return linha.Versao == chave.texto;
    case TMatrixEventoInfo::meiEventoString:
        return linha.EventoString == chave.texto;
    case TMatrixEventoInfo::meiStrEventoToTipoEvento:
        return linha.StrEventoToTipoEvento == chave.texto;
    case TMatrixEventoInfo::meiObservacao:
        return linha.Observacao == chave.texto;
    }
    return false;
}

}  // namespace

QString VersaoQuillonToStrSchemas(TVersaoQuillon versao)
{
    return QString::fromLatin1(kVersoes[ordinal(versao)].codigo);
}

// The comparison respects case, and an unknown text raises EFisException instead of falling back
// to a default, unlike the conversions that report through ok. "v_S_01_02_00" stands at position 5
// and gives veS01_02_00.
TVersaoQuillon StrToVersaoQuillonSchemas(const QString& texto)
{
    for (std::size_t i = 0; i < kVersoes.size(); ++i) {
        if (texto == QLatin1String(kVersoes[i].codigo))
            return static_cast<TVersaoQuillon>(i);
    }
    throw EFisException(QStringLiteral("Valor string inválido para TVersaoQuillon: %1").arg(texto));
}

// Gives the layout as a number that can be compared or ordered, for example 2.05 for v02_05_00 and
// 10.2 for v_S_01_02_00.
double VersaoQuillonToDblEX(TVersaoQuillon versao)
{
    return kVersoes[ordinal(versao)].numero;
}

QString VersaoQuillonNome(TVersaoQuillon versao)
{
    return QString::fromLatin1(kVersoes[ordinal(versao)].nome);
}

QString TipoEventoToStr(TTipoEvento tipo)
{
    return QString::fromLatin1(kTipos[ordinal(tipo)].codigo);
}

// Takes the code, not the identifier, and ignores case. The value returned on failure, teS1000, is
// also a genuine answer, so only ok tells "S-1000" from an unknown text.
TTipoEvento StrToTipoEvento(bool& ok, const QString& texto)
{
    TTipoEvento tipo = TTipoEvento::teS1000;
    ok = valorPeloNome(kTipos, &TipoInfo::codigo, texto, tipo);
    return ok ? tipo : TTipoEvento::teS1000;
}

QString TipoEventoNome(TTipoEvento tipo)
{
    // The identifier returned here is the form GetMatrixEventoInfo expects as key for
    // meiTipoEvento.
    return QString::fromLatin1(kTipos[ordinal(tipo)].nome);
}

QString SchemaQuillonToStr(TQuillonSchema schema)
{
    // Moving the pointer 3 characters skips "sch", so "schevtRemun" gives "evtRemun". Every entry
    // of kSchemas must therefore begin with that prefix. The case of the rest is kept:
    // "schEvtToxic" gives "EvtToxic", with a capital letter.
    return QString::fromLatin1(kSchemas[ordinal(schema)] + 3);
}

TQuillonSchema TipoEventoToSchemaQuillon(TTipoEvento tipo, TVersaoQuillon versao)
{
    // Must come before the table, which also lists teS1207 and would answer schevtBenPrRP for
    // every layout. This is the only place where versao changes the result.
    if (tipo == TTipoEvento::teS1207 && versao < TVersaoQuillon::veS01_00_00)
        return TQuillonSchema::schevtCdBenPrRP;
    for (const SchemaDoTipo& s : kSchemaDoTipo) {
        if (s.tipo == tipo)
            return s.schema;
    }
    // Kinds outside the table end here, among them the totalizers: teS5001 gives schErro, although
    // its matrix row names schevtBasesTrab.
    return TQuillonSchema::schErro;
}

QString LayOutQuillonToServico(TLayOut layout)
{
    return QString::fromLatin1(kLayOuts[ordinal(layout)].servico);
}

// The counterpart of LayOutQuillonToServico, ignoring case. An unknown service returns
// LayEnvioLoteEventos, which is also a valid answer, so ok must be checked before the result is
// used.
TLayOut ServicoToLayOut(bool& ok, const QString& texto)
{
    TLayOut layout = TLayOut::LayEnvioLoteEventos;
    ok = valorPeloNome(kLayOuts, &LayOutInfo::servico, texto, layout);
    return ok ? layout : TLayOut::LayEnvioLoteEventos;
}

TQuillonSchema LayOutToSchema(TLayOut layout)
{
    return kLayOuts[ordinal(layout)].schema;
}

// The upper limit for LinhaMatrix: valid indexes run from 0 to this count minus one.
int QuantidadeLinhasMatrix()
{
    return static_cast<int>(std::size(kMatriz));
}

TRecMatrixEventoInfo LinhaMatrix(int indice)
{
    // The checked access raises std::out_of_range for an index past the end. A negative one
    // becomes a huge unsigned number in the cast and is refused in the same way.
    return linhas().at(static_cast<std::size_t>(indice));
}

// Finds the first row that holds for the layout and matches the text in the chosen column, and
// returns a copy of it, or a default record when there is none. With meiEventoString, "evtRemun"
// at veS01_00_00 gives the teS1200 row, while "evtToxic" at veS01_01_00 gives the default record,
// because its row starts at veS01_02_00.
TRecMatrixEventoInfo GetMatrixEventoInfo(TMatrixEventoInfo chave, const QString& texto, TVersaoQuillon versao)
{
    Chave c{chave, texto};
    // A name that is no value of its enumeration matches no row.
    if (chave == TMatrixEventoInfo::meiTipoEvento && !valorPeloNome(kTipos, &TipoInfo::nome, texto, c.tipo))
        return TRecMatrixEventoInfo{};
    if (chave == TMatrixEventoInfo::meiSchema && !schemaPeloNome(texto, c.schema))
        return TRecMatrixEventoInfo{};
    // Both ends of the layout range are included. Where several rows share a value the table order
    // decides: the schema schNaoIdentificado belongs to many rows and yields teS8299, the first of
    // them.
    for (const TRecMatrixEventoInfo& linha : linhas()) {
        if (linha.VersaoQuillonDe <= versao && versao <= linha.VersaoQuillonAte && linhaCasa(linha, c))
            return linha;
    }
    return TRecMatrixEventoInfo{};
}

QString TipoEventoToStrEvento(TTipoEvento tipo, TVersaoQuillon versao)
{
    // The kind travels as its identifier and is resolved back inside the lookup, which takes its
    // keys as text. A kind with no row for the layout, such as teS1030, gives the EventoString of
    // the default record, and teS4000 gives "NI".
    return GetMatrixEventoInfo(TMatrixEventoInfo::meiTipoEvento, TipoEventoNome(tipo), versao).EventoString;
}

// Identifies an event by the element that carries its Id, without parsing the XML. In
// <eSocial><evtRemun Id="ID1"> it finds the Id, goes back to the nearest "<" and takes "evtRemun",
// which the matrix maps to teS1200.
TTipoEvento StringXMLToTipoEvento(bool& ok, const QString& xml, TVersaoQuillon versao)
{
    ok = false;
    // The signature carries Id attributes of its own (and may carry more in
    // its objects): only the text before it names the event.
    QStringView regiao(xml);
    // The trailing space keeps elements such as SignatureValue from matching. When nothing
    // matches, the whole text is searched.
    const qsizetype assinatura = xml.lastIndexOf(QLatin1String("<Signature "));
    if (assinatura >= 0)
        regiao = regiao.left(assinatura + 1);
    // The last Id before the signature is taken, so when an enclosing element carries an Id too,
    // the inner element is the one that names the event. The "<" of the signature left in the
    // region does no harm, as the next search stops at this attribute.
    const qsizetype atributo = regiao.lastIndexOf(QLatin1String("Id=\""));
    if (atributo < 0)
        return TTipoEvento::teNaoIdentificado;
    const qsizetype abertura = regiao.left(atributo).lastIndexOf(QLatin1Char('<'));
    if (abertura < 0)
        return TTipoEvento::teNaoIdentificado;
    // Everything between "<" and the attribute becomes the name, so Id has to be the first
    // attribute of the element; another one before it would become part of the name and match no
    // row. Trimming removes the space or line break that separates the two.
    const QString elemento = regiao.mid(abertura + 1, atributo - abertura - 1).trimmed().toString();
    if (elemento.isEmpty())
        return TTipoEvento::teNaoIdentificado;
    // From here ok means only that an element with an Id was found. If the matrix has no row for
    // that name in this layout, the result is the TipoEvento of the default record, with ok still
    // true.
    ok = true;
    return GetMatrixEventoInfo(TMatrixEventoInfo::meiEventoString, elemento, versao).TipoEvento;
}

}  // namespace fiscal::events
