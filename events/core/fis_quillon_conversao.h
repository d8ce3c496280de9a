/*
 * Builds the enumerations, their name lists and their code tables from one set of list macros, so
 * that a member and its code are written down once. FIS_QN_ENUMERACOES_COM_CODIGO is expanded
 * twice, first to declare the enums and then to specialise TabelaQuillon for each; four small
 * templates fetch a table by type and build a converter from it. The named functions declared
 * after them are defined through those templates. The order is binding: the enums must exist
 * before the specialisations, and a specialisation before a template is instantiated for its type.
 */
#pragma once
// The enumerations of the payroll-event fields and their converters to and
// from the codes the XML carries. The writers turn a value into its code
// (ToStr), the readers a code back into a value: the flagged form (ok false
// and the first value when no code matches, letter case ignored) or the exact
// form, which counts letter case and raises EFisException instead. The names
// of the converters are those every event writer and reader already calls,
// irregular prefixes and casing included.
#include "fis_quillon_conversao_modelo.h"
#include "fis_quillon_conversao_tabelas.h"
#include "fis_quillon_empregador.h"

#include <QString>

#include <array>

namespace fiscal::events {

// Enumerations with no code of their own here: the messages of the four
// services, the component's state, the kind of identifier consultation and
// three choices the event writers spell themselves. The employer kind
// (TEmpregador) is the settings' own, in fis_quillon_empregador.h.

enum class TQuillonEventos {
    // Each request is followed by its answer, so with numbering from 0 the requests are even (0,
    // 2, 4, 6) and the answers odd (1, 3, 5, 7). Adding a new pair at the end keeps both this rule
    // and the present numbers.
    qneEnvioLote,
    qneRetornoLote,
    qneEnvioConsulta,
    qneRetornoConsulta,
    qneEnvioConsultaIdentEvt,
    qneRetornoConsultaIdentEvt,
    qneEnvioDownloadEvt,
    qneRetornoDownloadEvt,
};

// stIdle is 0, which is what a value-initialised state holds. The other four match the four
// request and answer pairs of TQuillonEventos, one state for a whole exchange, so the state does
// not tell whether the answer has arrived.
enum class TStatusFisQuillon {
    stIdle,
    stEnvLoteEventos,
    stConsultaLote,
    stConsultaIdentEvt,
    stDownloadEvt,
};

// This type has no specialisation of TabelaQuillon, so passing one of its members to CodigoQuillon
// stops at compile time and does not produce an empty or wrong text.
enum class tpMtvAlt {
    maPromocao,
    maReadaptacao,
    maAproveitamento,
    maOutros,
};

// The values 0 to 2 are only positions in this declaration and not codes. Code that turns a member
// into text should go by its name, so that reordering the members cannot change what is written.
enum class tpOrigemAltAfast {
    oaaPorIniciativaDoEmpregador,
    oaaRevisaoAdministrativa,
    oaaDeterminacaoJudicial,
};

// A value-initialised tpConsulta is tcEmpregador. Unlike tpIndSitBenef below, it has no member for
// a choice not yet made, so the caller has to set it on purpose.
enum class tpConsulta {
    tcEmpregador,
    tcTabela,
    tcTrabalhador,
};

// tpisbNenhum comes first, so a value-initialised field says that no situation applies; the three
// actual situations are 1 to 3. Putting another member in front would break that default.
enum class tpIndSitBenef {
    tpisbNenhum,
    tpisbBeneficioConcedidoPeloProprioOrgaoDeclarante,
    tpisbBeneficioTransferidoDeOutroOrgao,
    tpisbMudandaDeCPFDoBeneficiario,
};

// The enumerations with a code table, made from their lists.
#define FIS_QN_MEMBRO(membro, ...) membro,
// Each list macro takes two macros, the first for members with a code and the second for members
// without. Both are FIS_QN_MEMBRO here because the enum needs every member; its variadic tail
// swallows the code where there is one. The trailing comma it leaves is legal in an enum.
#define FIS_QN_DECLARA_ENUM(E) enum class E { FIS_QN_LISTA_##E(FIS_QN_MEMBRO, FIS_QN_MEMBRO) };
// Members are numbered from 0 in list order, with or without a code. In a list of A with a code, B
// without and C with one, A is 0, B is 1 and C is 2.
FIS_QN_ENUMERACOES_COM_CODIGO(FIS_QN_DECLARA_ENUM)
#undef FIS_QN_DECLARA_ENUM
#undef FIS_QN_MEMBRO

// An enumeration's name, its members' names in order and its code table.
template <typename E>
struct TabelaQuillon;

// Makes a string of the identifier itself, so renaming a member in its list also renames it in
// membros, with no second edit.
#define FIS_QN_NOME(membro, ...) #membro,
// The list passes only the member and its code, so the enumeration has to come from elsewhere:
// Tipo is resolved by the alias inside the struct where this expands. Without that alias the pairs
// would not compile.
#define FIS_QN_PAR(membro, codigo) CodigoEnum<Tipo>{Tipo::membro, codigo},
// Expands to nothing at all, not even a comma, so a member without a code leaves no empty entry
// among the pairs.
#define FIS_QN_SEM_PAR(membro)
// std::array deduces its element type and length from the initialisers, so both arrays follow the
// list without a count to maintain. membros has every member and codigos only those with a code:
// for the A, B, C list above the lengths are 3 and 2, and C sits at index 2 in the first but at 1
// in the second, so an index must not be carried from one to the other. A list needs at least one
// coded member, as an empty initialiser leaves codigos nothing to deduce from.
#define FIS_QN_DECLARA_TABELA(E)                                                                \
    template <>                                                                                 \
    struct TabelaQuillon<E> {                                                                   \
        using Tipo = E;                                                                         \
        static constexpr const char* nome = #E;                                                 \
        static constexpr std::array membros{FIS_QN_LISTA_##E(FIS_QN_NOME, FIS_QN_NOME)};        \
        static constexpr std::array codigos{FIS_QN_LISTA_##E(FIS_QN_PAR, FIS_QN_SEM_PAR)};      \
    };
// The primary template is declared but not defined, so asking for the table of a type outside the
// lists is a compile error. The static constexpr arrays are implicitly inline, which lets several
// source files include this header without duplicate definitions at link time.
FIS_QN_ENUMERACOES_COM_CODIGO(FIS_QN_DECLARA_TABELA)
#undef FIS_QN_DECLARA_TABELA
#undef FIS_QN_SEM_PAR
#undef FIS_QN_PAR
#undef FIS_QN_NOME

template <typename E>
constexpr ConversorCodigo<E> ConversorQuillon()
{
    // The table has static storage and outlives any converter built from it, so a new converter
    // can be made for each call. The table is constant as well, so one conversion cannot affect
    // another.
    return ConversorCodigo<E>(TabelaQuillon<E>::codigos);
}

// Accepts only enumerations that have a table. A plain integer does not compile either, since no
// TabelaQuillon<int> is defined; cast a number to its enumeration only when it is known to be one
// of the members.
template <typename E>
QString CodigoQuillon(E valor)
{
    return ConversorQuillon<E>().paraTexto(valor);
}

// Reads without raising: the outcome goes into ok and the value into the return. This suits text
// that may be wrong and whose failure the caller means to handle on the spot.
template <typename E>
E ValorQuillon(bool& ok, const QString& texto)
{
    return ConversorQuillon<E>().deTexto(ok, texto);
}

// E alone decides which table is searched. nomeNaMensagem is passed on just to name the
// enumeration in the exception, so it may differ from TabelaQuillon<E>::nome, which these
// templates do not consult.
template <typename E>
E ValorExatoQuillon(const QString& texto, const char* nomeNaMensagem)
{
    return ConversorQuillon<E>().deTextoExato(texto, nomeNaMensagem);
}

// The named converters. A flagged StrTo takes (ok, text); an exact one takes
// the text alone and raises. An enumeration offers only the sides listed.

// TModoLancamento
TModoLancamento QnStrToModoLancamento(bool& ok, const QString& texto);

// tpSimNao
QString QnSimNaoToStr(tpSimNao valor);
tpSimNao QnStrToSimNao(bool& ok, const QString& texto);

// TpProcEmi
QString QnprocEmiToStr(TpProcEmi valor);
TpProcEmi QnStrToprocEmi(bool& ok, const QString& texto);

// tpTpInsc
QString QnTpInscricaoToStr(tpTpInsc valor);
// ok is a non-const reference, so the caller must supply a bool variable; a literal or a temporary
// does not bind to it.
tpTpInsc QnStrToTpInscricao(bool& ok, const QString& texto);

// TpTpInscProp
QString QnTpInscPropToStr(TpTpInscProp valor);
TpTpInscProp QnStrToTpInscProp(bool& ok, const QString& texto);

// TpIndCoop
QString QnIndCooperativaToStr(TpIndCoop valor);
TpIndCoop QnStrToIndCooperativa(bool& ok, const QString& texto);

// TpIndConstr
QString QnIndConstrutoraToStr(TpIndConstr valor);
TpIndConstr QnStrToIndConstrutora(bool& ok, const QString& texto);

// TpIndDesFolha
QString QnIndDesFolhaToStr(TpIndDesFolha valor);
TpIndDesFolha QnStrToIndDesFolha(bool& ok, const QString& texto);

// TpIndOptRegEletron
QString QnIndOptRegEletronicoToStr(TpIndOptRegEletron valor);
TpIndOptRegEletron QnStrToIndOptRegEletronico(bool& ok, const QString& texto);

// TpIndOpcCP
QString QnIndOpcCPToStr(TpIndOpcCP valor);
TpIndOpcCP QnStrToIndOpcCP(bool& ok, const QString& texto);

// tpAliqRat
QString QnAliqRatToStr(tpAliqRat valor);
tpAliqRat QnStrToAliqRat(bool& ok, const QString& texto);

// tpTpProc
QString QnTpProcessoToStr(tpTpProc valor);
tpTpProc QnStrToTpProcesso(bool& ok, const QString& texto);

// tpIndAcordoIsencaoMulta
QString QnIndAcordoIsencaoMultaToStr(tpIndAcordoIsencaoMulta valor);
tpIndAcordoIsencaoMulta QnStrToIndAcordoIsencaoMulta(bool& ok, const QString& texto);

// TptpInscContratante
QString QntpInscContratanteToStr(TptpInscContratante valor);
TptpInscContratante QnStrTotpInscContratante(bool& ok, const QString& texto);

// tpCodIncCP
QString QnCodIncCPToStr(tpCodIncCP valor);
// The flagged readers share one parameter list, and C++ does not overload on the return type
// alone. That is why each enumeration needs a reader with a name of its own.
tpCodIncCP QnStrToCodIncCP(bool& ok, const QString& texto);

// tpCodIncIRRF
QString QnCodIncIRRFToStr(tpCodIncIRRF valor);
tpCodIncIRRF QnStrToCodIncIRRF(bool& ok, const QString& texto);

// tpCodIncCPRP
QString QnCodIncCPRPToStr(tpCodIncCPRP valor);
tpCodIncCPRP QnStrToCodIncCPRP(bool& ok, const QString& texto);

// tpCodIncPISPASEP
QString QnCodIncPISPASEPToStr(tpCodIncPISPASEP valor);
tpCodIncPISPASEP QnStrToCodIncPISPASEP(bool& ok, const QString& texto);

// tpCodIncFGTS
QString QnCodIncFGTSToStr(tpCodIncFGTS valor);
tpCodIncFGTS QnStrToCodIncFGTS(bool& ok, const QString& texto);

// tpExtDecisao
QString QnExtDecisaoToStr(tpExtDecisao valor);
tpExtDecisao QnStrToExtDecisao(bool& ok, const QString& texto);

// tpIndSubstPatronalObra
QString QnIndSubstPatronalObraToStr(tpIndSubstPatronalObra valor);
tpIndSubstPatronalObra QnStrToIndSubstPatronalObra(bool& ok, const QString& texto);

// tpindAutoria
QString QnindAutoriaToStr(tpindAutoria valor);
tpindAutoria QnStrToindAutoria(bool& ok, const QString& texto);

// tpIndMatProc
QString QnTpIndMatProcToStr(tpIndMatProc valor);
tpIndMatProc QnStrToTpIndMatProc(bool& ok, const QString& texto);

// tpIndRetificacao
QString QnIndRetificacaoToStr(tpIndRetificacao valor);
tpIndRetificacao QnStrToIndRetificacao(bool& ok, const QString& texto);

// tpIndApuracao
QString QnIndApuracaoToStr(tpIndApuracao valor);
tpIndApuracao QnStrToIndApuracao(bool& ok, const QString& texto);

// tpIndMV
QString QnIndMVToStr(tpIndMV valor);
tpIndMV QnStrToIndMV(bool& ok, const QString& texto);

// tpIndSimples
QString QnIndSimplesToStr(tpIndSimples valor);
tpIndSimples QnStrToIndSimples(bool& ok, const QString& texto);

// tpNatAtividade
QString QnNatAtividadeToStr(tpNatAtividade valor);
tpNatAtividade QnStrToNatAtividade(bool& ok, const QString& texto);

// tpTpTributo
QString QnTpTributoToStr(tpTpTributo valor);
tpTpTributo QnStrToTpTributo(bool& ok, const QString& texto);

// tpGrauExp
QString QnGrauExpToStr(tpGrauExp valor);
tpGrauExp QnStrToGrauExp(bool& ok, const QString& texto);

// tpIndNIF
QString QnIndNIFToStr(tpIndNIF valor);
tpIndNIF QnStrToIndNIF(bool& ok, const QString& texto);

// tpTpProcRRA
QString QnTpProcRRAToStr(tpTpProcRRA valor);
tpTpProcRRA QnStrToTpProcRRA(bool& ok, const QString& texto);

// tpTpProcRet
QString QntpTpProcRetToStr(tpTpProcRet valor);
tpTpProcRet QnStrTotpTpProcRet(bool& ok, const QString& texto);

// tpTpRubr
QString QnTpRubrToStr(tpTpRubr valor);
tpTpRubr QnStrToTpRubr(bool& ok, const QString& texto);

// tpAcumCargo
QString QnAcumCargoToStr(tpAcumCargo valor);
tpAcumCargo QnStrToAcumCargo(bool& ok, const QString& texto);

// tpContagemEsp
QString QnContagemEspToStr(tpContagemEsp valor);
tpContagemEsp QnStrToContagemEsp(bool& ok, const QString& texto);

// tpUtilizEPC
QString QntpUtilizEPCToStr(tpUtilizEPC valor);
tpUtilizEPC QnStrTotpUtilizEPC(bool& ok, const QString& texto);

// tpUtilizEPI
QString QntpUtilizEPIToStr(tpUtilizEPI valor);
tpUtilizEPI QnStrTotpUtilizEPI(bool& ok, const QString& texto);

// tpLocalAmb
QString QnLocalAmbToStr(tpLocalAmb valor);
tpLocalAmb QnStrToLocalAmb(bool& ok, const QString& texto);

// tpTpAcConv
QString QnTpAcConvToStr(tpTpAcConv valor);
tpTpAcConv QnStrToTpAcConv(bool& ok, const QString& texto);

// tpIndSusp
QString QnIndSuspToStr(tpIndSusp valor);
tpIndSusp QnStrToIndSusp(bool& ok, const QString& texto);

// tpCnh
tpCnh QnStrToCnh(bool& ok, const QString& texto);

// tpClassTrabEstrang
tpClassTrabEstrang QnStrToClassTrabEstrang(bool& ok, const QString& texto);

// tpTpDep
QString QntpDepToStr(tpTpDep valor);
tpTpDep QnStrToTpDep(bool& ok, const QString& texto);

// tpRelDep
QString QnTpRelDepToStr(tpRelDep valor);

// tpTpRegTrab
QString QnTpRegTrabToStr(tpTpRegTrab valor);
tpTpRegTrab QnStrToTpRegTrab(bool& ok, const QString& texto);

// tpTpRegPrev
QString QnTpRegPrevToStr(tpTpRegPrev valor);
tpTpRegPrev QnStrTotpRegPrev(bool& ok, const QString& texto);

// tpTpRegPrevFacultativo
QString QnTpRegPrevFacultativoToStr(tpTpRegPrevFacultativo valor);
tpTpRegPrevFacultativo QnStrTotpRegPrevFacultativo(bool& ok, const QString& texto);

// tpTpAdmissao
QString QnTpAdmissaoToStr(tpTpAdmissao valor);
tpTpAdmissao QnStrToTpAdmissao(bool& ok, const QString& texto);

// tpTpIndAdmissao
QString QnTpIndAdmissaoToStr(tpTpIndAdmissao valor);
tpTpIndAdmissao QnStrToTpIndAdmissao(bool& ok, const QString& texto);

// tpTpRegJor
QString QnTpRegJorToStr(tpTpRegJor valor);
tpTpRegJor QnStrToTpRegJor(bool& ok, const QString& texto);

// tpOpcFGTS
tpOpcFGTS QnStrToOpcFGTS(bool& ok, const QString& texto);

// tpIndProvim
tpIndProvim QnStrToIndProvim(bool& ok, const QString& texto);

// tpTpProv
QString QnTpProvToStr(tpTpProv valor);
tpTpProv QnStrToTpProv(bool& ok, const QString& texto);

// tpUndSalFixo
QString QnUndSalFixoToStr(tpUndSalFixo valor);
tpUndSalFixo QnStrToUndSalFixo(bool& ok, const QString& texto);

// tpTpContr
QString QnTpContrToStr(tpTpContr valor);
tpTpContr QnStrToTpContr(bool& ok, const QString& texto);

// tpTpContrS2500
QString QnTpContrS2500ToStr(tpTpContrS2500 valor);
tpTpContrS2500 QnStrToTpContrS2500(bool& ok, const QString& texto);

// tpTpJornada
QString QnTpJornadaToStr(tpTpJornada valor);
tpTpJornada QnStrToTpJornada(bool& ok, const QString& texto);

// tpTpDia
tpTpDia QnStrToTpDia(bool& ok, const QString& texto);

// tpTpExameOcup
QString QnTpExameOcupToStr(tpTpExameOcup valor);
tpTpExameOcup QnStrToTpExameOcup(bool& ok, const QString& texto);

// tpResAso
QString QnResAsoToStr(tpResAso valor);
tpResAso QnStrToResAso(bool& ok, const QString& texto);

// tpOrdExame
QString QnOrdExameToStr(tpOrdExame valor);
tpOrdExame QnStrToOrdExame(bool& ok, const QString& texto);

// tpIndResult
QString QnIndResultToStr(tpIndResult valor);
tpIndResult QnStrToIndResult(bool& ok, const QString& texto);

// tpTpCat
QString QnTpCatToStr(tpTpCat valor);
tpTpCat QnStrToTpCat(bool& ok, const QString& texto);

// tpIniciatCAT
QString QnIniciatCATToStr(tpIniciatCAT valor);
tpIniciatCAT QnStrToIniciatCAT(bool& ok, const QString& texto);

// tpTpLocal
QString QnTpLocalToStr(tpTpLocal valor);
tpTpLocal QnStrToTpLocal(bool& ok, const QString& texto);

// tpLateralidade
QString QnLateralidadeToStr(tpLateralidade valor);
tpLateralidade QnStrToLateralidade(bool& ok, const QString& texto);

// tpIdeOC
QString QnIdeOCToStrEX(tpIdeOC valor);
// Begins with es where its neighbours begin with Qn, so a search by prefix passes over it; look
// for the type name instead.
tpIdeOC esStrToIdeOCEX(const QString& texto);

// tpTpReint
QString QnTpReintToStr(tpTpReint valor);
tpTpReint QnStrToTpReint(bool& ok, const QString& texto);

// tpIndSubstPatr
QString QnIndSubstPatrStr(tpIndSubstPatr valor);
tpIndSubstPatr QnStrToIndSubstPatr(bool& ok, const QString& texto);

// tpIdAquis
QString QnIdAquisStr(tpIdAquis valor);
tpIdAquis QnStrToIdAquis(bool& ok, const QString& texto);

// tpIndComerc
QString QnIndComercStr(tpIndComerc valor);
tpIndComerc QnStrToIndComerc(bool& ok, const QString& texto);

// tpTpPgto
QString QnTpTpPgtoToStr(tpTpPgto valor);
tpTpPgto QnStrTotpTpPgto(bool& ok, const QString& texto);

// tpMotivosAfastamento
QString QntpMotivosAfastamentoToStr(tpMotivosAfastamento valor);
tpMotivosAfastamento QnStrTotpMotivosAfastamento(bool& ok, const QString& texto);

// tpTpAcidTransito
QString QntpTpAcidTransitoToStr(tpTpAcidTransito valor);
tpTpAcidTransito QnStrTotpTpAcidTransito(bool& ok, const QString& texto);

// tpInfOnus
QString tpInfOnusToStr(tpInfOnus valor);
tpInfOnus StrTotpInfOnus(bool& ok, const QString& texto);

// tpOnusRemun
QString tpOnusRemunToStr(tpOnusRemun valor);
tpOnusRemun StrTotpOnusRemun(bool& ok, const QString& texto);

// tpNatEstagio
QString QnTpNatEstagioToStr(tpNatEstagio valor);
tpNatEstagio QnStrToTpNatEstagio(bool& ok, const QString& texto);

// tpNivelEstagio
QString QnTpNivelEstagioToStr(tpNivelEstagio valor);
tpNivelEstagio QnStrTotpNivelEstagio(bool& ok, const QString& texto);

// tpCaepf
QString QnTpCaepfToStr(tpCaepf valor);
tpCaepf QnStrTotpCaepf(bool& ok, const QString& texto);

// tpPlanRP
QString QnTpPlanRPToStr(tpPlanRP valor);
tpPlanRP QnStrToTpPlanRP(bool& ok, const QString& texto);

// tpPensaoAlim
QString QnTpPensaoAlimToStr(tpPensaoAlim valor);
// Leaves ok false for the empty text and returns the first value. A caller that skips the test
// would take that for a kind the document stated.
tpPensaoAlim QnStrToTpPensaoAlim(bool& ok, const QString& texto);
// The reader to use where the empty text is a legitimate content of the field, since it searches
// the whole table; other unknown texts raise.
tpPensaoAlim QnStrToTpPensaoAlimEx(const QString& texto);

// tpCumprParcialAviso
tpCumprParcialAviso QnStrToTpCumprParcialAviso(bool& ok, const QString& texto);

// tpTpAval
QString tpAvalToStr(tpTpAval valor);
tpTpAval StrTotpAval(bool& ok, const QString& texto);

// tpModTreiCap
QString tpModTreiCapToStr(tpModTreiCap valor);
tpModTreiCap StrTotpModTreiCap(bool& ok, const QString& texto);

// tpTpTreiCap
QString tpTpTreiCapToStr(tpTpTreiCap valor);
tpTpTreiCap StrTotpTpTreiCap(bool& ok, const QString& texto);

// tpTpProf
QString tpTpProfToStr(tpTpProf valor);
tpTpProf StrTotpTpProf(bool& ok, const QString& texto);

// tpNacProf
QString tpNacProfToStr(tpNacProf valor);
tpNacProf StrTotpNacProf(bool& ok, const QString& texto);

// tpTmpParc
QString tpTmpParcToStr(tpTmpParc valor);
tpTmpParc StrTotpTmpParc(bool& ok, const QString& texto);

// tpClassTrib
QString tpClassTribToStr(tpClassTrib valor);
tpClassTrib StrTotpClassTrib(bool& ok, const QString& texto);

// tpSimNaoFacultativo
QString QnSimNaoFacultativoToStr(tpSimNaoFacultativo valor);
tpSimNaoFacultativo QnStrToSimNaoFacultativo(bool& ok, const QString& texto);

// tpSimFacultativo
QString QnSimFacultativoToStr(tpSimFacultativo valor);

// tpTmpResid
QString tpTmpResidToStr(tpTmpResid valor);
tpTmpResid StrTotpTmpResid(bool& ok, const QString& texto);

// tpCondIng
QString tpCondIngToStr(tpCondIng valor);
tpCondIng StrTotpCondIng(bool& ok, const QString& texto);

// tpIndApurIR
QString QnTpIndApurIRToStr(tpIndApurIR valor);
tpIndApurIR QnStrToTpindApurIR(bool& ok, const QString& texto);

// tpTpPenMorte
QString QntpTpPenMorteToStrEX(tpTpPenMorte valor);
// With no ok to forget, a failed read cannot pass unnoticed here, but the caller has to be ready
// for the exception at this point of the reading.
tpTpPenMorte QnStrTotpTpPenMorteEX(const QString& texto);

// tpMotCessBenef
QString QntpTpMotCessBenefToStrEX(tpMotCessBenef valor);
tpMotCessBenef QnStrToTpMotCessBenefEX(const QString& texto);

// tpSitHomolog
QString QntpTpSitHomologToStr(tpSitHomolog valor);

// tpTPDepInst
QString QntpTpDepInstToStr(tpTPDepInst valor);
tpTPDepInst QnStrTotpTpDepInst(const QString& texto);

// tpMtvSuspensao
QString QntpTpMtvSuspensaoToStr(tpMtvSuspensao valor);
tpMtvSuspensao QnStrToTpMtvSuspensao(bool& ok, const QString& texto);

// tpPercTransf
tpPercTransf QnStrToTpPercTransf(bool& ok, const QString& texto);

// tpIndRemun
QString TpIndRemunToStr(tpIndRemun valor);
tpIndRemun StrToTpIndRemun(bool& ok, const QString& texto);

// tpTpCCP
QString QnTpTpCCPToStr(tpTpCCP valor);
tpTpCCP QnStrToTpTpCCP(bool& ok, const QString& texto);

// tpRepercProc
QString QnTpTpRepercProcToStr(tpRepercProc valor);
tpRepercProc QnStrToTpRepercProc(bool& ok, const QString& texto);

// tpIndReperc
QString QnTpTpIndRepercToStr(tpIndReperc valor);

// tpOrigemProc
QString QnTpTpOrigemProcToStr(tpOrigemProc valor);
tpOrigemProc QnStrToTpOrigemProc(bool& ok, const QString& texto);

// tpTpPrev
QString QntpTpPrevToStr(tpTpPrev valor);
tpTpPrev QnStrTotpTpPrev(bool& ok, const QString& texto);

// tpIndAprend
QString QntpIndAprendToStr(tpIndAprend valor);
tpIndAprend QnStrTotpIndAprend(bool& ok, const QString& texto);

// tpIndTpDeducao
QString QntpTpIndTpDeducaoToStr(tpIndTpDeducao valor);
tpIndTpDeducao QnStrTotpIndTpDeducao(bool& ok, const QString& texto);

// tpIndTpDeducaoT
QString QntpTpIndTpDeducaoTToStr(tpIndTpDeducaoT valor);
tpIndTpDeducaoT QnStrTotpIndTpDeducaoT(bool& ok, const QString& texto);

// TtpDesc
TtpDesc QnStrToTtpDesc(const QString& texto);
// The reader of this type counts letter case, so text written here should be kept exactly as
// returned; changing its case on the way could make QnStrToTtpDesc raise.
QString QnTtpDescToStr(TtpDesc valor);

// TtpValorPisPasep
TtpValorPisPasep QnStrToTtpValorPisPasep(const QString& texto);

// Worker categories without an employment bond: their link group carries no
// registration number.
inline constexpr std::array<int, 28> TTrabalhadorSemVinculo{
    201, 202, 304, 305, 308, 311, 313, 401, 410, 501, 701, 711, 712, 721,
    722, 723, 731, 734, 738, 741, 751, 761, 771, 781, 901, 902, 903, 904,
};

// Whether the category code is one without an employment bond.
bool IntToTpProf(int categoria);

}  // namespace fiscal::events
