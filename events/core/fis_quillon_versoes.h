#pragma once
// The vocabulary that ties the payroll events to their XML: the layout
// versions with their written codes, the event kinds with their codes, the
// schema kinds, the four service layouts, and the event matrix, a read-only
// table binding each event kind to the element that carries it and to the
// layouts in which it exists. Plain functions over constant tables; nothing
// here keeps state.

#include <QString>

namespace fiscal::events {

// Ordered as declared: "from" and "up to" compare in this order, so every
// S-1.x layout comes after every 2.x one (their numbers, 10.0 to 10.3, say
// the same).
enum class TVersaoQuillon {
    ve02_04_01,
    ve02_04_02,
    ve02_05_00,
    veS01_00_00,
    veS01_01_00,
    veS01_02_00,
    veS01_03_00,
};

// The code that ends an event's namespace and a schema file's name
// ("v02_05_00", "v_S_01_02_00").
QString VersaoQuillonToStrSchemas(TVersaoQuillon versao);
// The version whose code equals the text, case counting; any other text
// throws EFisException "Valor string inválido para TVersaoQuillon: <texto>".
TVersaoQuillon StrToVersaoQuillonSchemas(const QString& texto);
// 2.0401 .. 2.05 for the 2.x layouts, 10.0 .. 10.3 for the S-1.x ones.
double VersaoQuillonToDblEX(TVersaoQuillon versao);
// The value's own name ("veS01_02_00"), as the screens list the versions.
QString VersaoQuillonNome(TVersaoQuillon versao);

enum class TTipoEvento {
    teS1000, teS1005, teS1010, teS1020, teS1030, teS1035, teS1040, teS1050,
    teS1060, teS1070, teS1080, teS2100, teS1200, teS1202, teS1207, teS1210,
    teS1220, teS1250, teS1260, teS1270, teS1280, teS1295, teS1298, teS1299,
    teS1300, teS2190, teS2200, teS2205, teS2206, teS2210, teS2220, teS2230,
    teS2240, teS2245, teS2250, teS2260, teS2298, teS2299, teS2300, teS2305,
    teS2306, teS2399, teS2400, teS3000, teS4000, teS4999, teS2231, teS5002,
    teS5003, teS5011, teS5012, teS5013, teS2221, teS2405, teS2410, teS5001,
    teS2416, teS2418, teS2420, teS2500, teS2501, teS2555, teS3500, teS5501,
    teS5503, teS8299,
    teConsultaIdentEventos, teConsultaLoteEventos, teDownloadEventos,
    teEnvioLoteEventos, teErro, teRetornoEnvioLoteEventos, teRetornoEvento,
    teRetornoProcessamentoLote, teInsApo, teAdesao, teCadInicial, teASO,
    teNaoIdentificado,
};
inline constexpr int kQuantidadeTiposEvento = 79;

// "S-" and the four digits for the events ("S-2221"); the operational kinds
// have codes of their own ("S-ENVIOLOTEEVENTOS"); teNaoIdentificado has the
// empty code.
QString TipoEventoToStr(TTipoEvento tipo);
// The kind whose code equals the text ignoring case; Ok false and teS1000
// when none does. The empty text is the code of teNaoIdentificado.
TTipoEvento StrToTipoEvento(bool& ok, const QString& texto);
// The value's own name ("teS2220").
QString TipoEventoNome(TTipoEvento tipo);

enum class TQuillonSchema {
    schErro, schConsultaLoteEventos, schEnvioLoteEventos, schevtAdesao,
    schevtAdmissao, schevtAdmPrelim, schevtAfastTemp, schevtAltCadastral,
    schevtAltContratual, schevtAqProd, schevtAvPrevio, schevtBasesTrab,
    schevtCdBenefIn, schevtCadInicial, schevtCAT, schevtBenPrRP,
    schevtComProd, schevtContratAvNP, schevtContrSindPatr, schevtConvInterm,
    schevtCS, schevtDeslig, schevtExclusao, schevtExpRisco, schevtFechaEvPer,
    schevtInfoComplPer, schevtInfoEmpregador, schevtInsApo, schevtIrrf,
    schevtIrrfBenef, schevtMonit, schevtPgtos, schevtReabreEvper,
    schevtReintegr, schevtRemun, schevtRmnRPPS, schevtTabAmbiente,
    schevtTabCargo, schevtTabCarreira, schevtTabEstab, schevtTabFuncao,
    schevtTabHorTur, schevtTabLotacao, schevtTabOperPort, schevtTabProcesso,
    schevtTabRubrica, schevtTotConting, schevtTSVAltContr, schevtTSVInicio,
    schevtTSVTermino, schRetornoEnvioLoteEventos, schRetornoEvento,
    schRetornoProcessamentoLote, schConsultaIdentEventos, schDownloadEventos,
    schEvtToxic, schEvtTreiCap, schevtCdBenefAlt, schevtCdBenIn, schevtCessao,
    schevtCdBenAlt, schevtReativBen, schevtCdBenTerm, schNaoIdentificado,
    schevtProcTrab, schevtContProc, schEvtConsolidContProc, schevtInfoIR,
    schevtExcProcTrab, schevtCdBenPrRP,
};
inline constexpr int kQuantidadeSchemas = 70;

// The schema name, which starts a schema file's name: the value's name
// without its first three letters, case kept ("EvtToxic", "evtMonit").
QString SchemaQuillonToStr(TQuillonSchema schema);
// The schema a container validates an event kind against; kinds no
// container holds give schErro. S-1207 had another element up to the 2.x
// layouts.
TQuillonSchema TipoEventoToSchemaQuillon(TTipoEvento tipo, TVersaoQuillon versao);

enum class TLayOut {
    LayEnvioLoteEventos,
    LayConsultaLoteEventos,
    LayConsultaIdentEventos,
    LayDownloadEventos,
};

// The key of the service in the endpoint table ("EnviarLoteEventos").
QString LayOutQuillonToServico(TLayOut layout);
// The layout whose key equals the text ignoring case; Ok false and
// LayEnvioLoteEventos when none does.
TLayOut ServicoToLayOut(bool& ok, const QString& texto);
TQuillonSchema LayOutToSchema(TLayOut layout);

// One row of the event matrix.
struct TRecMatrixEventoInfo {
    TTipoEvento TipoEvento = TTipoEvento::teErro;
    QString TipoEventoString;
    TVersaoQuillon VersaoQuillonDe = TVersaoQuillon::veS01_00_00;
    TVersaoQuillon VersaoQuillonAte = TVersaoQuillon::veS01_00_00;
    QString Versao;
    // The element that carries the event, the one with the Id attribute.
    QString EventoString;
    TQuillonSchema Schema = TQuillonSchema::schErro;
    QString StrEventoToTipoEvento;
    QString Observacao;

    bool operator==(const TRecMatrixEventoInfo&) const = default;
};

// Which column a matrix lookup compares its key with. The kind and the
// schema are given by their value names ("teS2220", "schevtMonit") and
// compare ignoring case; the five text columns compare exactly.
enum class TMatrixEventoInfo {
    meiTipoEvento,
    meiTipoEventoString,
    meiVersao,
    meiEventoString,
    meiSchema,
    meiStrEventoToTipoEvento,
    meiObservacao,
};

// The first row, in table order, that matches the key and holds for the
// version; no such row gives the default row (teErro, schErro, empty texts,
// both versions veS01_00_00).
TRecMatrixEventoInfo GetMatrixEventoInfo(TMatrixEventoInfo chave, const QString& texto, TVersaoQuillon versao);
// How many rows the matrix holds, and one of them by index (from 0).
int QuantidadeLinhasMatrix();
TRecMatrixEventoInfo LinhaMatrix(int indice);

// The element that carries a kind under a version; empty for the kinds
// without a row and for every 2.x layout.
QString TipoEventoToStrEvento(TTipoEvento tipo, TVersaoQuillon versao);

// The kind of an event XML, from the element that carries the last
// `Id="` before the signature (the signature's own elements are not looked
// at). No such attribute, or no element before it: Ok false and
// teNaoIdentificado. An element the matrix does not hold for the version:
// Ok true and teErro.
TTipoEvento StringXMLToTipoEvento(bool& ok, const QString& xml, TVersaoQuillon versao);

}  // namespace fiscal::events
