#pragma once
// The vocabulary of the withholding (EFD-Reinf) events: every coded field of
// an event or return with the code that stands for each value in the XML, the
// event kinds with their codes, root elements and schemas, the layout
// versions with their text and numeric forms, and the two batch services.
// Plain functions over constant tables; nothing here keeps state or raises.
//
// The converters read the payroll events' one converter template: ToStr is
// the code at the value's position; StrTo compares without regard to letter
// case and without trimming, takes the first match, and otherwise gives ok
// false and the enumeration's first value for the caller to judge.
#include "fis_quillon_conversao.h"
#include "fis_quillon_conversao_modelo.h"
#include "fis_reinf_conversao_tabelas.h"

#include <QString>

#include <array>
#include <cstdint>

namespace fiscal::events::reinf {

#define FIS_RF_MEMBRO(membro, codigo) membro,
#define FIS_RF_DECLARA_ENUM(E, ...) enum class E : std::uint8_t { FIS_RF_LISTA_##E(FIS_RF_MEMBRO) };
FIS_RF_ENUMERACOES_COM_CODIGO(FIS_RF_DECLARA_ENUM)
FIS_RF_ENUMERACOES_SO_LEITURA(FIS_RF_DECLARA_ENUM)
#undef FIS_RF_DECLARA_ENUM
#undef FIS_RF_MEMBRO

// An enumeration's name, its members' names in order and its code table.
template <typename E>
struct TabelaReinf;

#define FIS_RF_NOME(membro, codigo) #membro,
#define FIS_RF_PAR(membro, codigo) CodigoEnum<Tipo>{Tipo::membro, codigo},
#define FIS_RF_DECLARA_TABELA(E, ...)                                                       \
    template <>                                                                             \
    struct TabelaReinf<E> {                                                                 \
        using Tipo = E;                                                                     \
        static constexpr const char* nome = #E;                                             \
        static constexpr std::array membros{FIS_RF_LISTA_##E(FIS_RF_NOME)};                 \
        static constexpr std::array codigos{FIS_RF_LISTA_##E(FIS_RF_PAR)};                  \
    };
FIS_RF_ENUMERACOES_COM_CODIGO(FIS_RF_DECLARA_TABELA)
FIS_RF_ENUMERACOES_SO_LEITURA(FIS_RF_DECLARA_TABELA)
#undef FIS_RF_DECLARA_TABELA
#undef FIS_RF_PAR
#undef FIS_RF_NOME

template <typename E>
constexpr ConversorCodigo<E> ConversorReinf()
{
    return ConversorCodigo<E>(TabelaReinf<E>::codigos);
}

// The named converters the event writers and return readers call.
#define FIS_RF_DECLARA_CONVERSORES(E, ToStr, StrTo) \
    QString ToStr(E valor);                               \
    E StrTo(bool& ok, const QString& texto);
#define FIS_RF_DECLARA_LEITOR(E, StrTo) E StrTo(bool& ok, const QString& texto);
FIS_RF_ENUMERACOES_COM_CODIGO(FIS_RF_DECLARA_CONVERSORES)
FIS_RF_ENUMERACOES_SO_LEITURA(FIS_RF_DECLARA_LEITOR)
#undef FIS_RF_DECLARA_LEITOR
#undef FIS_RF_DECLARA_CONVERSORES

// The contributor's tax classification ("00" ... "99"), one table with the
// payroll events'.
using TpClassTrib = fiscal::events::tpClassTrib;
using fiscal::events::StrTotpClassTrib;
using fiscal::events::tpClassTribToStr;

// The contributor kind of the general settings: it decides how the
// contributor's number enters the event Id and nrInsc.
enum class TContribuinte : std::uint8_t { tcPessoaJuridica, tcOrgaoPublico, tcPessoaFisica };

// The component's state while a service runs.
enum class TStatusReinf : std::uint8_t { stIdle, stEnvLoteEventos, stConsultaLote };

// The event kinds, in the order the kind finders search them.
enum class TTipoEvento : std::uint8_t {
    teR1000, teR2099, teR1070, teR2010, teR2020, teR2030, teR2040, teR2050, teR2055,
    teR2060, teR2070, teR2098, teR3010, teR5001, teR5011, teR9000, teR1050, teR4010,
    teR4020, teR4040, teR4080, teR4099, teR9001, teR9005, teR9011, teR9015,
};
inline constexpr int kQuantidadeTiposEventoReinf = 26;

enum class TReinfSchema : std::uint8_t {
    schevtInfoContribuinte, schevtFechamento, schevtTabProcesso, schevtTomadorServicos,
    schevtPrestadorServicos, schevtRecursoRecebidoAssociacao, schevtRecursoRepassadoAssociacao,
    schevtInfoProdRural, schevtAquisicaoProdRural, schevtInfoCPRB, schevtPgtosDivs,
    schevtReabreEvPer, schevtEspDesportivo, schevtTotalv1, schevtTotalConsolidv1, schevtExclusao,
    schErro, schConsultaLoteEventos, schEnvioLoteEventos, schevt1050TabLig,
    schevt4010PagtoBeneficiarioPF, schevt4020PagtoBeneficiarioPJ,
    schevt4040PagtoBenefNaoIdentificado, schevt4080RetencaoRecebimento,
    schevt4099FechamentoDirf, schevtTotal, schevtRet, schevtTotalConsolid, schevtRetConsolid,
};
inline constexpr int kQuantidadeSchemasReinf = 29;

// "R-2010" ...
QString TipoEventoToStr(TTipoEvento tipo);
// The root element of the kind's document ("evtServTom").
QString TipoEventoToStrEvento(TTipoEvento tipo);
TReinfSchema TipoEventiToSchemaReinf(TTipoEvento tipo);
// The schema's identifier without "sch" ("evtTomadorServicos", "Erro"): also
// the namespace name and the first part of the schema file's name.
QString SchemaReinfToStr(TReinfSchema schema);

// The kind whose "[" + root + "]" the settings text holds, first kind in the
// order above; none: ok false and teR1000.
TTipoEvento StringINIToTipoEvento(bool& ok, const QString& texto);
// The kind whose element opens in the XML text: "<" + root followed by a
// blank, ">" or "/", so that "<evtTotalContrib" is never taken for
// "evtTotal". First kind in the order above (R-5001 before R-9001, R-5011
// before R-9011, which share their roots); none: ok false and teR1000.
TTipoEvento StringXMLToTipoEvento(bool& ok, const QString& texto);

// Layout versions; later ones compare greater.
enum class TVersaoReinf : std::uint8_t { v1_03_00, v1_03_02, v1_04_00, v1_05_00, v1_05_01, v2_01_01, v2_01_02 };
inline constexpr int kQuantidadeVersoesReinf = 7;

// "1_05_01" ...; empty for a value outside the list.
QString VersaoReinfToStr(TVersaoReinf versao);
// The layout number the services' endpoints are looked up with: 1.3, 1.32,
// 1.4, 1.5, 1.51, 2.21, 2.22; 0 for a value outside the list.
double VersaoReinfToDbl(TVersaoReinf versao);
// The text in namespaces and schema file names: the version's own text,
// except v1_05_01, whose documents carry "2_01_02".
QString VersaoReinfToStrHibrido(TVersaoReinf versao);

// The two batch services.
enum class TLayOutReinf : std::uint8_t { LayEnvioLoteEventos, LayConsultaLoteEventos };

// "EnviarLoteEventos", "ConsultarLoteEventos".
QString LayOutReinfToServico(TLayOutReinf layout);
// The service name back (letter case ignored); none: ok false and the first.
TLayOutReinf ServicoToLayOut(bool& ok, const QString& texto);
// schEnvioLoteEventos, schConsultaLoteEventos; any other value schErro.
TReinfSchema LayOutReinfToSchema(TLayOutReinf layout);

}  // namespace fiscal::events::reinf
